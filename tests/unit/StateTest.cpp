/*
 * Tests how a processor's state leaves it and comes back, both as the binary chunk exchanged with
 * a host and as the default-state.xml file in the user folder. Helpers build chunks from XML text,
 * fixture files or raw bytes, load passes them to a processor, and raw, ownParameters and
 * stateText read the outcome. Many tests first move the parameters away from their defaults, so
 * that a load that does nothing cannot be mistaken for one that works. The fixture class redirects
 * the user folder before a test body builds a processor, which matters because a new processor
 * already reads its default state from there.
 */
#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"
#include "processor/StateMigration.h"
#include "processor/StateXml.h"
#include "support/FileSizeLimit.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    // Adding or removing a parameter means changing this count, as several tests compare it with
    // the size of the parameter list or of the saved state.
    constexpr int numParameters = 329;

    // WENDLE_TEST_DATA_DIR has to be defined as a path string when this is compiled.
    juce::File stateDataDir() { return juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("state"); }

    // Text that does not parse gives an empty block rather than a failure here. The processor
    // ignores an empty chunk, so a missing or broken fixture shows up later as wrong parameter
    // values.
    juce::MemoryBlock chunkFromXmlText (const juce::String& text)
    {
        juce::MemoryBlock chunk;
        if (const auto xml = juce::parseXML (text))
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        return chunk;
    }

    juce::MemoryBlock chunkFromFixture (const char* name)
    {
        return chunkFromXmlText (stateDataDir().getChildFile (name).loadFileAsString());
    }

    // The size is cast because setStateInformation takes an int.
    void load (OrvoWendleProcessor& processor, const juce::MemoryBlock& chunk)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    // The result keeps the processor's own order, so the lists of two instances can be compared
    // index by index. Parameters that are not ranged are left out, because the tests need the
    // conversions between normalised and plain values.
    std::vector<juce::RangedAudioParameter*> ownParameters (OrvoWendleProcessor& processor)
    {
        std::vector<juce::RangedAudioParameter*> result;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                result.push_back (ranged);
        return result;
    }

    // Reads the plain value, not the normalised one. An unknown id gives -999, which matches none
    // of the expected values, so a mistyped id fails the expectation instead of dereferencing
    // null.
    float raw (OrvoWendleProcessor& processor, const juce::String& id)
    {
        auto* value = processor.apvts.getRawParameterValue (id);
        return value != nullptr ? value->load() : -999.0f;
    }

    // getDefaultValue is normalised, so it must be converted before it can be compared with what
    // raw returns.
    float rawDefault (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }

    // A normalised value that no parameter has as its default, whatever its step count.
    float awayFromDefault (juce::RangedAudioParameter& p) { return p.getDefaultValue() < 0.5f ? 0.875f : 0.125f; }

    // Snapped to the parameter's steps, as a host's automation would leave a choice or switch.
    void setEveryParameter (OrvoWendleProcessor& processor, const std::function<float (juce::RangedAudioParameter&, int)>& normalised)
    {
        int index = 0;
        for (auto* p : ownParameters (processor))
            p->setValueNotifyingHost (p->convertTo0to1 (p->convertFrom0to1 (normalised (*p, index++))));
    }

    // The block ends with the last character and holds no terminating zero. A zero byte inside the
    // text would cut it short, because the length comes from strlen.
    juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }

    // A chunk around any text, parsed or not.
    juce::MemoryBlock chunkFromText (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        // writeInt is little-endian, so this marker is stored as the bytes 56 43 32 21.
        out.writeInt (0x21324356);
        // The length counts the zero byte written after the text. Ten bytes of text give a stored
        // length of 11 and a block of 4 + 4 + 10 + 1 = 19 bytes.
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // A state whose root holds a chain of levels elements, then one PARAM.
    juce::String deeplyNested (int levels)
    {
        // The PARAM comes after the nested chain, so its value can arrive only if the reader got
        // through the whole chain. The root's band 0 differs from the band 1 of a new instance,
        // which makes an accepted load visible there too.
        juce::MemoryOutputStream text;
        text << "<OrvoWendleState selectedBand=\"0\">";
        for (int i = 0; i < levels; ++i)
            text << "<a>";
        for (int i = 0; i < levels; ++i)
            text << "</a>";
        text << "<PARAM id=\"wendle_depth_mid\" value=\"0.5\"/></OrvoWendleState>";
        return text.toString();
    }

    // Values pass through the normalised range (with its skew) on the way in: a few float steps.
    void expectClose (float actual, float expected, const juce::String& id)
    {
        // The tolerance grows with the value but does not shrink below 1.0e-5: an expected 0.5
        // allows 0.00001, an expected 20000 allows 0.2.
        EXPECT_NEAR (actual, expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << id;
    }

    // Goes through copyStateWithSelection, so comparing two of these texts covers the selected
    // band as well as the parameters.
    juce::String stateText (OrvoWendleProcessor& processor)
    {
        return processor.copyStateWithSelection().toXmlString();
    }

    // Every test instance reads and writes its user folder in a fresh temporary directory.
    class StateTest : public ::testing::Test
    {
    protected:
        // The user folder itself is deliberately not created. Tests can then check that nothing
        // was written, or put a file in its place.
        void SetUp() override
        {
            // A fresh name per test: ctest runs the tests as parallel processes.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("wendle-state-test-" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory());
            userFolder = folder.getChildFile ("orvo-wendle");
            wendle::settings::setSettingsFolderOverrideForTesting (userFolder);
        }

        void TearDown() override
        {
            // The override outlives a single test, so it is reset before the folder it points to
            // is deleted.
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        // This must name the same file that saveDefaultState writes, since tests both inspect it
        // and plant their own content in it.
        juce::File defaultFile() const { return userFolder.getChildFile ("default-state.xml"); }

        // folder is the temporary root that TearDown removes; userFolder lies inside it and so
        // disappears with it.
        juce::File folder, userFolder;
    };
}

//==============================================================================
TEST_F (StateTest, ChunkRoundTripRestoresEveryParameterAndTheBand)
{
    // The fractional part of i * 0.618034 jumps around between 0 and 1, and the scaling keeps the
    // result between 0.05 and 0.95. Index 1 gives 0.05 + 0.9 * 0.618 = 0.606, index 2 gives 0.05 +
    // 0.9 * 0.236 = 0.262.
    OrvoWendleProcessor source;
    // Spread values over the whole range, different for neighbouring parameters.
    setEveryParameter (source, [] (juce::RangedAudioParameter&, int i)
                       { return 0.05f + 0.9f * (float) std::fmod (i * 0.618034, 1.0); });
    // Band 2 is not what a new instance starts with, so finding it in the restored one proves that
    // it travelled in the chunk.
    source.selectedBand.store (2);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    OrvoWendleProcessor restored;
    load (restored, chunk);

    const auto sourceParams = ownParameters (source);
    const auto restoredParams = ownParameters (restored);
    // These sizes are asserted, not just expected, because the loop below indexes both lists with
    // one counter.
    ASSERT_EQ (sourceParams.size(), (size_t) numParameters);
    ASSERT_EQ (restoredParams.size(), sourceParams.size());

    int differingFromDefault = 0;
    for (size_t i = 0; i < sourceParams.size(); ++i)
    {
        const auto id = sourceParams[i]->getParameterID();
        ASSERT_EQ (restoredParams[i]->getParameterID(), id);
        expectClose (restoredParams[i]->getValue(), sourceParams[i]->getValue(), id);
        expectClose (raw (restored, id), raw (source, id), id);
        // Counts values that really moved. Parameters with few steps can snap back to their
        // default, so a full count cannot be demanded.
        differingFromDefault += raw (restored, id) != rawDefault (*restoredParams[i]) ? 1 : 0;
    }
    // Integer arithmetic makes the bound 329 * 3 / 4 = 246, so at least 247 parameters must
    // differ. Otherwise the comparison above would say little, as untouched defaults also match.
    EXPECT_GT (differingFromDefault, numParameters * 3 / 4);
    EXPECT_EQ (restored.selectedBand.load(), 2);
}

TEST_F (StateTest, ChunkIsTheXmlBlockOfTheStateTree)
{
    OrvoWendleProcessor processor;
    processor.selectedBand.store (0);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    // The project's own reader must give the same result as JUCE's for a well-formed chunk. The
    // false in the comparison makes the order of attributes count as well.
    const auto ownReading = parseStateChunk (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (ownReading, nullptr);
    EXPECT_TRUE (ownReading->isEquivalentTo (xml.get(), false));
    EXPECT_TRUE (xml->hasTagName ("OrvoWendleState"));
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    // The fallback of -1 tells a missing attribute from a stored band 0.
    EXPECT_EQ (xml->getIntAttribute ("selectedBand", -1), 0);
    EXPECT_EQ (xml->getNumChildElements(), numParameters);

    const auto* depth = xml->getChildByAttribute ("id", "wendle_depth_mid");
    ASSERT_NE (depth, nullptr);
    EXPECT_TRUE (depth->hasTagName ("PARAM"));
    EXPECT_FLOAT_EQ ((float) depth->getDoubleAttribute ("value"), 0.7f); // plain, not normalised
    const auto* freq = xml->getChildByAttribute ("id", "crossover_low");
    ASSERT_NE (freq, nullptr);
    EXPECT_FLOAT_EQ ((float) freq->getDoubleAttribute ("value"), 250.0f);

    // Taking the state for the host changes nothing in the live tree.
    EXPECT_FALSE (processor.apvts.state.hasProperty (StateIDs::selectedBand));
}

TEST_F (StateTest, LegacyChunkIsMigratedOnLoad)
{
    OrvoWendleProcessor processor;
    load (processor, chunkFromFixture ("legacy-v0.xml"));

    // The old state is expected to spread its sidechain settings over the bands, so the same
    // values are checked for each of them.
    for (int band = 0; band < numBands; ++band)
    {
        SCOPED_TRACE (bandDisplayName (band));
        EXPECT_FLOAT_EQ (raw (processor, bandParamId (ParamIDs::scSource, band)), 1.0f);
        EXPECT_FLOAT_EQ (raw (processor, bandParamId (ParamIDs::scSplit, band)), 0.0f);
        EXPECT_NEAR (raw (processor, bandParamId (ParamIDs::scFreq, band)), 316.23, 0.05);
        EXPECT_FLOAT_EQ (raw (processor, bandParamId (ParamIDs::scSize, band)), 1.0f);
        EXPECT_NEAR (raw (processor, bandParamId (ParamIDs::scSensitivity, band)), 0.3, 1.0e-6);
    }
    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_mid"), 0.25f);
    EXPECT_FLOAT_EQ (raw (processor, "crossover_low"), 180.0f);
    EXPECT_EQ (processor.selectedBand.load(), 0);

    const auto state = processor.copyStateWithSelection();
    EXPECT_EQ (getStateVersion (state), 1);
    // The fallback is -1, so reading -1 means the old ids without a band suffix are gone from the
    // migrated tree.
    EXPECT_FLOAT_EQ (getParamChildValue (state, "sc_filter", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "sc_source", -1.0f), -1.0f);
}

TEST_F (StateTest, ParametersMissingFromTheStateTakeTheirDefaults)
{
    OrvoWendleProcessor processor;
    setEveryParameter (processor, [] (juce::RangedAudioParameter& p, int) { return awayFromDefault (p); });
    // Starting from band 2 shows that the band 1 expected at the end is set by the load and not
    // left over.
    processor.selectedBand.store (2);

    load (processor, chunkFromFixture ("partial.xml"));

    for (auto* p : ownParameters (processor))
    {
        const auto id = p->getParameterID();
        float expected = rawDefault (*p);
        if (id == "wendle_depth_low")
            expected = 0.125f;
        else if (id == "crossover_high")
            expected = 4000.0f;
        else if (id == "band_high_active")
            expected = 1.0f;

        // The engine reads the raw value; the host reads the parameter: both must agree.
        expectClose (raw (processor, id), expected, id);
        // Converts the normalised value back to plain units, so that both reading paths can be
        // held against the same expected number.
        expectClose (p->convertFrom0to1 (p->getValue()), expected, id);
    }

    // No "selectedBand" in the state: the mid band.
    EXPECT_EQ (processor.selectedBand.load(), 1);

    // The state handed back holds the defaults, not the values the instance had before.
    const auto state = processor.copyStateWithSelection();
    // The fallback of -1 would show up here if the defaults were set on the parameters but not
    // written into the tree.
    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_depth_mid", -1.0f), 0.7f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "curve_grid", -1.0f), 2.0f);
}

TEST_F (StateTest, ResetMissingParametersTouchesOnlyTheAbsentOnes)
{
    OrvoWendleProcessor processor;
    setEveryParameter (processor, [] (juce::RangedAudioParameter& p, int) { return awayFromDefault (p); });

    juce::ValueTree state (StateIDs::stateType);
    setParamChildValue (state, "wendle_depth_mid", 0.5f);
    // This PARAM has an id but no value. It still counts as present, so curve_grid must keep what
    // it had.
    state.appendChild (juce::ValueTree (StateIDs::param, { { StateIDs::id, "curve_grid" } }), nullptr);
    // The id is right but the element type is not, so crossover_low counts as absent and is reset.
    state.appendChild (juce::ValueTree ("OTHER", { { StateIDs::id, "crossover_low" } }), nullptr);
    setParamChildValue (state, "WENDLE_RATE_MID", 0.5f); // ids compare case-sensitively

    resetMissingParameters (processor.apvts, state);

    for (auto* p : ownParameters (processor))
    {
        const auto id = p->getParameterID();
        const bool listed = id == "wendle_depth_mid" || id == "curve_grid";
        // Repeats the snapping done by setEveryParameter. Without it, a stepped parameter that was
        // left alone would seem to have changed.
        const float before = p->convertTo0to1 (p->convertFrom0to1 (awayFromDefault (*p)));
        expectClose (p->getValue(), listed ? before : p->getDefaultValue(), id);
    }

    // An invalid tree must not be treated as a state with nothing in it: that would send the depth
    // from 0.125 back to its default of 0.7.
    resetMissingParameters (processor.apvts, juce::ValueTree());
    expectClose (processor.apvts.getParameter ("wendle_depth_mid")->getValue(), 0.125f, "invalid tree");
}

// A host chunk is accepted under a different root name, whereas the default state file with this
// same content is ignored; see UnusableDefaultStateFilesAreIgnored.
TEST_F (StateTest, HostChunkIsTakenWhateverItsRootType)
{
    OrvoWendleProcessor processor;
    load (processor, chunkFromFixture ("other-root.xml"));

    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_mid"), 0.0625f);
    EXPECT_EQ (processor.selectedBand.load(), 0);
}

TEST_F (StateTest, BadChunksLeaveTheStateUnchanged)
{
    OrvoWendleProcessor processor;
    setEveryParameter (processor, [] (juce::RangedAudioParameter& p, int) { return awayFromDefault (p); });
    // Several bad chunks carry band 0, so a chunk taken by mistake would replace this 2.
    processor.selectedBand.store (2);
    const auto before = stateText (processor);

    juce::MemoryBlock good;
    processor.getStateInformation (good);

    // The raw bytes of text behind a block header of our choosing.
    const auto header = [] (juce::uint32 magic, juce::uint32 length, const char* text)
    {
        // Unlike chunkFromText, this writes the given length whether or not it fits the text, and
        // adds no zero byte at the end.
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text, std::strlen (text));
        return out.getMemoryBlock();
    };
    const juce::uint32 xmlMagic = 0x21324356;

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back ("empty", juce::MemoryBlock());
    // A correct marker and a length of 16, with no text behind them.
    cases.emplace_back ("eight bytes", juce::MemoryBlock ("\x56\x43\x32\x21\x10\x00\x00\x00", 8));
    cases.emplace_back ("plain text", bytesOf ("not a state at all"));
    cases.emplace_back ("raw XML without the block header", bytesOf ("<OrvoWendleState selectedBand=\"0\"/>"));
    // The text is well-formed here and in the next case, so the header alone has to cause the
    // rejection.
    cases.emplace_back ("wrong magic", header (0x12345678, 40, "<OrvoWendleState selectedBand=\"0\"/>"));
    cases.emplace_back ("zero length", header (xmlMagic, 0, "<OrvoWendleState selectedBand=\"0\"/>"));
    cases.emplace_back ("XML that does not parse", header (xmlMagic, 30, "<OrvoWendleState <PARAM/>"));
    cases.emplace_back ("unclosed element", header (xmlMagic, 60, "<OrvoWendleState selectedBand=\"0\"><PARAM id=\"x\">"));
    cases.emplace_back ("only a declaration", header (xmlMagic, 21, "<?xml version=\"1.0\"?>"));
    // Malformed UTF-8 right before a close tag once made JUCE's parser read past the text.
    cases.emplace_back ("invalid UTF-8", header (xmlMagic, 60, "<OrvoWendleState selectedBand=\"0\"></O\xff\xff\xff\xff\xff\xff\xff"));
    cases.emplace_back ("UTF-8 lead byte at the end", header (xmlMagic, 39, "<OrvoWendleState selectedBand=\"0\"/>\xf0"));
    // Half of a real chunk keeps its intact header, whose length now promises more text than there
    // is.
    cases.emplace_back ("truncated chunk", juce::MemoryBlock (good.getData(), good.getSize() / 2));
    // Six bytes are fewer than the eight that the marker and the length take up.
    cases.emplace_back ("header cut off", juce::MemoryBlock (good.getData(), 6));

    // Inputs on which JUCE's parser overflows the stack: an entity that expands into itself,
    // and nesting far deeper than any state (50000 levels overflow 8 MB).
    cases.emplace_back ("self-expanding entity", chunkFromText ("<!DOCTYPE a [<!ENTITY x \"&_x;\">]><OrvoWendleState>&x;</OrvoWendleState>"));
    cases.emplace_back ("deep nesting", chunkFromText (deeplyNested (100000)));
    // ... one that moves it past the end of the text ...
    cases.emplace_back ("hex reference at the end", chunkFromText ("<OrvoWendleState selectedBand=\"0\">&#x"));
    // ... and one on which it loops for ever.
    cases.emplace_back ("processing instruction before text", chunkFromText ("<OrvoWendleState selectedBand=\"0\"><?x?>text</OrvoWendleState>"));

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (1234);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    cases.emplace_back ("random bytes", garbage);

    // One processor takes the cases in turn and is not reset in between. After a first failure,
    // later names may be reported only because the state had already changed.
    for (const auto& [name, chunk] : cases)
    {
        load (processor, chunk);
        EXPECT_EQ (stateText (processor), before) << name;
        EXPECT_EQ (processor.selectedBand.load(), 2) << name;
    }

    // The data is valid here, so the negative size alone must stop the load.
    processor.setStateInformation (good.getData(), -1);
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateText (processor), before);

    // Nothing was written to the user folder.
    EXPECT_FALSE (userFolder.exists());
}

// The counterpart of the deep nesting case above: 100 levels must load, 100000 must not.
TEST_F (StateTest, NestingWithinTheLimitIsAccepted)
{
    OrvoWendleProcessor processor;
    load (processor, chunkFromText (deeplyNested (100)));

    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_mid"), 0.5f);
    EXPECT_EQ (processor.selectedBand.load(), 0);
}

TEST_F (StateTest, TextOutsideAsciiIsStillAccepted)
{
    OrvoWendleProcessor processor;
    // The note holds UTF-8 sequences of two, three and four bytes. The letter e is written as \x65
    // because a plain e after \x9f would be read as a further digit of that escape.
    load (processor, chunkFromXmlText (juce::String::fromUTF8 (
        "<OrvoWendleState stateVersion=\"1\" note=\"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x99\xaa \xf0\x9f\x8e\xb5\">"
        "<PARAM id=\"wendle_depth_mid\" value=\"0.5\"/></OrvoWendleState>")));

    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_mid"), 0.5f);
    // An attribute the processor has no use for is still kept as a property of the live tree.
    EXPECT_EQ (processor.apvts.state["note"].toString(), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x99\xaa \xf0\x9f\x8e\xb5"));
}

TEST_F (StateTest, NonFiniteAndOutOfRangeValuesNeverReachTheEngine)
{
    OrvoWendleProcessor processor;
    load (processor, chunkFromFixture ("non-finite.xml"));

    // The expected numbers are plain values, as raw returns them.
    const std::pair<const char*, float> expected[] = {
        { "wendle_depth_low", 0.7f },  // NaN: default
        { "sc_freq_low", 20.0f },      // NaN: default
        { "wendle_enabled_low", 1.0f }, // NaN: default on
        { "wendle_trigger_low", 0.0f }, // NaN: default "Free"
        { "wendle_depth_mid", 1.0f },  // inf: top of the range
        { "wendle_depth_high", 0.0f }, // -inf: bottom
        { "wendle_smooth_mid", 0.15f }, // text reads as 0, clamped
        { "crossover_low", 20000.0f },
        { "curve_grid", 0.0f },
        { "wendle_rate_low", 0.4f },   // NaN in a NOTPARAM child: default
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (raw (processor, id), value) << id;

    // Goes beyond the table: whatever the fixture did to a parameter, its plain value must end
    // inside its own range.
    for (auto* p : ownParameters (processor))
    {
        const auto id = p->getParameterID();
        const float value = raw (processor, id);
        const auto& range = p->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
        // The normalised value is checked separately because it is what the host reads.
        EXPECT_FALSE (std::isnan (p->getValue())) << id;
    }
}

TEST_F (StateTest, SelectedBandIsStoredAsReadAndShownWithinRange)
{
    // Each entry holds the text, the stored band and the band shown. A stored 7 or -1 stays as it
    // is, and getSelectedBandForDisplay gives the middle band 1 instead.
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        { "0", { 0, 0 } }, { "2", { 2, 2 } }, { "7", { 7, 1 } }, { "-1", { -1, 1 } },
    };

    OrvoWendleProcessor processor;
    for (const auto& [text, expected] : cases)
    {
        load (processor, chunkFromXmlText ("<OrvoWendleState stateVersion=\"1\" selectedBand=\"" + juce::String (text) + "\"/>"));
        EXPECT_EQ (processor.selectedBand.load(), expected.first) << text;
        EXPECT_EQ (processor.getSelectedBandForDisplay(), expected.second) << text;
    }
}

//==============================================================================
TEST_F (StateTest, DefaultStateIsSavedAndLoadedByANewInstance)
{
    {
        // The inner scope destroys this instance before the next one is built, leaving the file as
        // the link between them.
        OrvoWendleProcessor processor;
        EXPECT_FALSE (processor.hasDefaultState());
        setEveryParameter (processor, [] (juce::RangedAudioParameter& p, int) { return awayFromDefault (p); });
        processor.selectedBand.store (0);
        ASSERT_TRUE (processor.saveDefaultState());
        EXPECT_TRUE (processor.hasDefaultState());
    }

    ASSERT_TRUE (defaultFile().existsAsFile());
    // Read as raw bytes, because reading the file as a string can drop a byte-order mark and hide
    // it from the check below.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (defaultFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CR LF pairs taken out, a newline that remains had no carriage return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_TRUE (text.contains ("<OrvoWendleState"));

    // No load call is needed: constructing the processor picks up the saved default state.
    OrvoWendleProcessor fresh;
    for (auto* p : ownParameters (fresh))
        expectClose (p->getValue(), p->convertTo0to1 (p->convertFrom0to1 (awayFromDefault (*p))), p->getParameterID());
    EXPECT_EQ (ownParameters (fresh).size(), (size_t) numParameters);
    EXPECT_EQ (fresh.selectedBand.load(), 0);
    EXPECT_FLOAT_EQ (raw (fresh, "wendle_depth_mid"), 0.125f);
}

TEST_F (StateTest, DeletingTheDefaultStateSucceedsWithOrWithoutAFile)
{
    OrvoWendleProcessor processor;
    // Having no file to delete counts as success, here and again after the real deletion.
    EXPECT_TRUE (processor.deleteDefaultState());

    ASSERT_TRUE (processor.saveDefaultState());
    EXPECT_TRUE (processor.deleteDefaultState());
    EXPECT_FALSE (processor.hasDefaultState());
    EXPECT_FALSE (defaultFile().exists());
    EXPECT_TRUE (processor.deleteDefaultState());
}

TEST_F (StateTest, FailedSaveReportsFalseAndKeepsWhatWasThere)
{
    OrvoWendleProcessor processor;

    // A regular file where the user folder should be: the folder cannot be created.
    ASSERT_TRUE (userFolder.replaceWithText ("not a folder"));
    EXPECT_FALSE (processor.saveDefaultState());
    EXPECT_TRUE (userFolder.existsAsFile());
    EXPECT_EQ (userFolder.loadFileAsString(), "not a folder");
    EXPECT_FALSE (processor.hasDefaultState());

    // A non-empty folder in place of the file: nothing can be renamed over it.
    ASSERT_TRUE (userFolder.deleteFile());
    // create also makes the missing parent folders, so default-state.xml itself becomes a folder
    // with a file in it.
    ASSERT_TRUE (defaultFile().getChildFile ("keep.txt").create());
    EXPECT_FALSE (processor.saveDefaultState());
    EXPECT_TRUE (defaultFile().getChildFile ("keep.txt").existsAsFile());
    EXPECT_FALSE (processor.hasDefaultState());
    EXPECT_FALSE (processor.deleteDefaultState()) << "a folder that cannot be removed";
}

// A full disk, played by a file-size limit (root ignores permissions, not this limit): the write
// of the new text fails part-way. The old default state must survive and the save report false.
// Disabled: the settings store's replaceFileTextSafely does not yet notice a failed write of its
// temporary file and renames the truncated file over the old one, reporting success.
TEST_F (StateTest, SaveThatRunsOutOfSpaceKeepsTheOldDefaultState)
{
    OrvoWendleProcessor processor;
    ASSERT_TRUE (processor.saveDefaultState());
    const auto oldText = defaultFile().loadFileAsString();

    // Moves the depth away from its default of 0.7, so that the new text differs from the old and
    // an overwritten file can be told apart.
    processor.apvts.getParameter ("wendle_depth_mid")->setValueNotifyingHost (0.125f);

    bool saved = true;
    {
        // The braces lift the limit again before the file is read back and compared.
        const ScopedFileSizeLimit diskFull (1000);
        ASSERT_TRUE (diskFull.active());
        saved = processor.saveDefaultState();
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (defaultFile().loadFileAsString(), oldText);
}

TEST_F (StateTest, UnusableDefaultStateFilesAreIgnored)
{
    // Taken from an instance built while no default file exists, this is what each unusable file
    // must lead to.
    juce::String defaultsText;
    juce::String goodText;
    {
        OrvoWendleProcessor processor;
        defaultsText = stateText (processor);
        processor.selectedBand.store (2);
        setEveryParameter (processor, [] (juce::RangedAudioParameter& p, int) { return awayFromDefault (p); });
        ASSERT_TRUE (processor.saveDefaultState());
        // This text holds band 2 and values away from the defaults, so a truncated copy that was
        // partly applied would be noticed.
        goodText = defaultFile().loadFileAsString();
    }

    const auto textBlock = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // The binary case gives its length explicitly, because bytesOf would stop at the zero in its
    // third byte. The 11 bytes are the ten written out plus the literal's own terminating zero.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "not XML", bytesOf ("hello") },
        { "truncated", textBlock (goodText.substring (0, goodText.length() / 2)) },
        { "another root type", textBlock (stateDataDir().getChildFile ("other-root.xml").loadFileAsString()) },
        { "binary", juce::MemoryBlock ("\xff\xfe\x00\x01<\x00O\x00r\x00", 11) },
        { "self-expanding entity", bytesOf ("<!DOCTYPE a [<!ENTITY x \"&_x;\">]><OrvoWendleState>&x;</OrvoWendleState>") },
        { "deep nesting", textBlock (deeplyNested (100000)) },
        { "processing instruction before text", bytesOf ("<OrvoWendleState selectedBand=\"0\"><?x?>text</OrvoWendleState>") },
        { "not UTF-8, another root", bytesOf ("<Orvo\xffWendleState selectedBand=\"0\"></O\xff\xff\xff\xff\xff\xff") },
    };

    for (const auto& [name, content] : cases)
    {
        // (replaceWithData deletes the file for an empty block.)
        ASSERT_TRUE (defaultFile().deleteFile());
        ASSERT_TRUE (content.isEmpty() ? defaultFile().create() : defaultFile().replaceWithData (content.getData(), content.getSize())) << name;
        // Taken after the file is written and before the processor is built, so a rewrite during
        // construction can show up as a changed time.
        const auto modified = defaultFile().getLastModificationTime();

        OrvoWendleProcessor processor;
        EXPECT_EQ (stateText (processor), defaultsText) << name;
        EXPECT_EQ (processor.selectedBand.load(), 1) << name;

        juce::MemoryBlock after;
        defaultFile().loadFileAsData (after);
        EXPECT_EQ (after, content) << name;
        EXPECT_EQ (defaultFile().getLastModificationTime(), modified) << name;
        // Exactly one entry means that no backup or temporary file was left beside the bad one.
        EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << name;
    }

    // A folder of that name is no file at all.
    ASSERT_TRUE (defaultFile().deleteFile());
    ASSERT_TRUE (defaultFile().createDirectory());
    OrvoWendleProcessor processor;
    EXPECT_EQ (stateText (processor), defaultsText);
    EXPECT_FALSE (processor.hasDefaultState());
}

TEST_F (StateTest, DefaultStateIsMigratedAndCompletedLikeAChunk)
{
    const auto legacy = stateDataDir().getChildFile ("legacy-v0.xml");
    // SetUp leaves the user folder uncreated, so it has to exist before the fixture can be copied
    // into it.
    ASSERT_TRUE (userFolder.createDirectory());
    ASSERT_TRUE (legacy.copyFileTo (defaultFile()));

    OrvoWendleProcessor processor;
    EXPECT_FLOAT_EQ (raw (processor, "sc_source_high"), 1.0f);
    EXPECT_NEAR (raw (processor, "sc_freq_low"), 316.23, 0.05);
    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_mid"), 0.25f);
    // 0.7 is this parameter's default, while the 0.25 above comes from the old state.
    EXPECT_FLOAT_EQ (raw (processor, "wendle_depth_low"), 0.7f);
    EXPECT_EQ (processor.selectedBand.load(), 0);

    // Loading does not rewrite the file.
    EXPECT_TRUE (defaultFile().hasIdenticalContentTo (legacy));
}

//==============================================================================
// Inputs that once crashed, hung or overran the state reader (from the fuzzer, or found by
// reading the XML parser), kept so that they stay handled.
TEST_F (StateTest, FuzzRegressionInputsAreHandled)
{
    OrvoWendleProcessor processor;
    const auto fixtures = stateDataDir().getChildFile ("fuzz").findChildFiles (juce::File::findFiles, false);

    // With no fixtures the loop would not run and the test would pass without checking a thing.
    ASSERT_FALSE (fixtures.isEmpty());

    for (const auto& file : fixtures)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        // As the fuzzer fed it: the bytes as a chunk, then as the text inside a chunk header.
        juce::MemoryOutputStream wrapped;
        // The header is written by hand because the files hold arbitrary bytes, not necessarily
        // text. The length here leaves out the final zero byte, which chunkFromText counts.
        wrapped.writeInt (0x21324356);
        wrapped.writeInt ((int) bytes.getSize());
        wrapped << bytes;
        wrapped.writeByte (0);

        for (const auto& chunk : { bytes, wrapped.getMemoryBlock() })
        {
            // An input may be accepted or rejected, so no particular state is expected. The
            // processor is shared by the files, and its state carries over from one to the next.
            load (processor, chunk);

            juce::MemoryBlock out;
            processor.getStateInformation (out);
            // The state must still be writable afterwards, with something behind the eight header
            // bytes.
            EXPECT_GT (out.getSize(), 8u);

            for (auto* p : ownParameters (processor))
                EXPECT_TRUE (std::isfinite (raw (processor, p->getParameterID()))) << p->getParameterID();
        }
    }
}
