/*
 * Unit tests for moving legacy plugin states, whose detector settings are global, to version 1,
 * where the settings are stored per band. Migration tests build a juce::ValueTree from an XML
 * fixture or an inline list, run migrateState on it in place, then read the PARAM children back
 * through the same lookup helpers that have their own tests further down. Expected band sizes come
 * from a formula restated here, so they do not depend on the conversion under test. The rest
 * covers the version property, the filter-to-band maths, the selected-band fallback and the check
 * that screens state XML before it is parsed.
 */
#include <gtest/gtest.h>

#include "processor/ParameterLayout.h"
#include "processor/StateMigration.h"
#include "processor/StateXml.h"

#include <cmath>
#include <limits>

namespace
{
    // A missing or malformed fixture gives an invalid tree, not a crash. Callers must therefore
    // assert isValid() first, because migrateState ignores an invalid tree and the later
    // expectations would fail for a misleading reason.
    juce::ValueTree loadFixture (const char* name)
    {
        const auto file = juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("state").getChildFile (name);
        const auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    // Builds a state without a version property. That reads as version 0, so migrateState treats
    // the result as legacy.
    juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, float>> values)
    {
        juce::ValueTree state (StateIDs::stateType);
        for (const auto& [id, value] : values)
            setParamChildValue (state, id, value);
        return state;
    }

    // Tests for presence directly, because getParamChildValue returns its fallback for an absent
    // key and so cannot tell "removed" from "stored with that same value".
    bool hasParamChild (const juce::ValueTree& state, const juce::String& id)
    {
        for (const auto& child : state)
            if (child.hasType (StateIDs::param) && child[StateIDs::id].toString() == id)
                return true;
        return false;
    }

    // Non-finite inputs for the tables: NaN is expected to give a default, while an infinity
    // stored in a state is expected to clamp to the nearer end of the range.
    constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // Size of the detector band 20 Hz .. hi, straight from its definition: 0.5 octave at size 0,
    // 9.5 more at size 1.
    double sizeForTop (double hi) { return (std::log2 (hi / 20.0) - 0.5) / 9.5; }

    // The values expected in every band after migration. They are the same for all bands because
    // one global detector is copied into each; frequency is in Hz, the others run from 0 to 1.
    struct DetectorExpectation
    {
        float source, freq, size, sensitivity;
    };

    // Also requires scSplit to be 0 in every band, which is why the split has no field in
    // DetectorExpectation.
    void expectEveryBandDetector (const juce::ValueTree& state, const DetectorExpectation& e)
    {
        for (int band = 0; band < numBands; ++band)
        {
            SCOPED_TRACE (bandDisplayName (band));
            // The fallback -99 lies outside every expected value, so a parameter that migration
            // failed to write shows up as a mismatch instead of passing by accident.
            const auto value = [&] (const char* base) { return getParamChildValue (state, bandParamId (base, band), -99.0f); };
            EXPECT_FLOAT_EQ (value (ParamIDs::scSource), e.source);
            EXPECT_FLOAT_EQ (value (ParamIDs::scSplit), 0.0f);
            // Frequency and size come out of powers and logarithms, so they get an absolute
            // tolerance; the neighbouring values are expected to match to float precision.
            EXPECT_NEAR (value (ParamIDs::scFreq), e.freq, 0.01);
            EXPECT_NEAR (value (ParamIDs::scSize), e.size, 1.0e-4);
            EXPECT_FLOAT_EQ (value (ParamIDs::scSensitivity), e.sensitivity);
        }
    }

    // Migration must remove the old global keys, not merely stop using them.
    void expectLegacyKeysGone (const juce::ValueTree& state)
    {
        for (auto id : { "sc_source", "sc_filter", "sc_sensitivity" })
            EXPECT_FALSE (hasParamChild (state, id)) << id;
    }
}

//==============================================================================
TEST (StateMigration, LegacyStateMovesTheGlobalDetectorIntoEveryBand)
{
    auto state = loadFixture ("legacy-v0.xml");
    ASSERT_TRUE (state.isValid());

    migrateState (state);

    // 0.6 rounds to the external sidechain; filter 0.5 is a high-pass from 20 * 250^0.5 Hz.
    expectEveryBandDetector (state, { 1.0f, 20.0f * std::sqrt (250.0f), 1.0f, 0.3f });
    // A literal check beside the formula: 20 * sqrt(250) is about 316.23, within 0.05 of 316.2. It
    // would catch a mistake shared by the formula and the code.
    EXPECT_NEAR (getParamChildValue (state, "sc_freq_mid", 0.0f), 316.2, 0.05);
    expectLegacyKeysGone (state);
    EXPECT_EQ (getStateVersion (state), 1);
    // Reads the raw property as well, to show that the version was really written to the tree and
    // not just reported by the helper.
    EXPECT_EQ ((int) state[StateIDs::stateVersion], 1);

    // Everything outside the detector is kept as stored.
    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_depth_mid", 0.0f), 0.25f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "crossover_low", 0.0f), 180.0f);
    EXPECT_EQ ((int) state[StateIDs::selectedBand], 0);
}

TEST (StateMigration, LegacyLowPassBecomesABandFromTwentyHertz)
{
    auto state = loadFixture ("legacy-v0-lowpass.xml");
    ASSERT_TRUE (state.isValid());

    migrateState (state);

    // The low-pass edge falls from 20 kHz by a factor of 0.003 over the full travel of the filter,
    // so half travel gives the square root of that factor.
    const double top = 20000.0 * std::sqrt (0.003); // ~1095.4 Hz
    expectEveryBandDetector (state, { 0.0f, 20.0f, (float) sizeForTop (top), 0.8f });
    // Worked through: log2(1095.4 / 20) is about 5.775 octaves; less 0.5 and divided by 9.5 that
    // gives 0.555.
    EXPECT_NEAR (getParamChildValue (state, "sc_size_low", 0.0f), 0.555, 0.001);
    expectLegacyKeysGone (state);
    EXPECT_EQ (getStateVersion (state), 1);
}

// A version 0 state is migrated even when it holds no global keys. Per-band values already in it
// do not count, since they are replaced by the defaults.
TEST (StateMigration, MissingLegacyKeysGiveTheDetectorDefaults)
{
    auto state = loadFixture ("legacy-v0-no-keys.xml");
    ASSERT_TRUE (state.isValid());

    migrateState (state);

    // The stale per-band values (sc_freq_mid 1234, sc_sensitivity_high 0.1) are overwritten.
    expectEveryBandDetector (state, { 0.0f, 20.0f, 1.0f, 0.5f });
    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_rate_low", 0.0f), 0.9f);
    EXPECT_EQ (getStateVersion (state), 1);
}

TEST (StateMigration, CurrentAndNewerStatesAreLeftAlone)
{
    auto state = loadFixture ("version1.xml");
    ASSERT_TRUE (state.isValid());
    // A ValueTree is a handle to shared data, so plain assignment would compare the tree with
    // itself. createCopy takes a real snapshot.
    const auto before = state.createCopy();

    migrateState (state);
    EXPECT_TRUE (state.isEquivalentTo (before));
    // The old key survives here, which shows that the version alone decides whether migration
    // runs, not the presence of legacy keys.
    EXPECT_FLOAT_EQ (getParamChildValue (state, "sc_source", 0.0f), 1.0f);

    // A version above the current one must be neither migrated nor lowered to 1, so a state from a
    // newer release keeps its data and its number.
    state.setProperty (StateIDs::stateVersion, 5, nullptr);
    const auto newer = state.createCopy();
    migrateState (state);
    EXPECT_TRUE (state.isEquivalentTo (newer));
    EXPECT_EQ ((int) state[StateIDs::stateVersion], 5);
}

TEST (StateMigration, InvalidTreeIsIgnored)
{
    juce::ValueTree invalid;
    migrateState (invalid);
    EXPECT_FALSE (invalid.isValid());
}

// Each row varies one legacy key around neutral values, apart from the NaN row, which spoils all
// three. Source is rounded and limited to 0 or 1: 0.49 gives 0, 0.6 gives 1, 7 gives 1 and -3
// gives 0.
TEST (StateMigration, LegacyValuesAreRoundedAndClamped)
{
    struct Case
    {
        float source, filter, sensitivity;
        DetectorExpectation expected;
    };

    const Case cases[] = {
        { 0.6f, 0.0f, 0.5f, { 1.0f, 20.0f, 1.0f, 0.5f } },
        { 7.0f, 0.0f, 0.5f, { 1.0f, 20.0f, 1.0f, 0.5f } },
        { -3.0f, 0.0f, 0.5f, { 0.0f, 20.0f, 1.0f, 0.5f } },
        { 0.49f, 0.0f, 0.5f, { 0.0f, 20.0f, 1.0f, 0.5f } },
        { inf, 0.0f, 0.5f, { 1.0f, 20.0f, 1.0f, 0.5f } },
        // A filter beyond the ends acts like the end: high-pass from 5 kHz, low-pass to 60 Hz.
        { 0.0f, 3.0f, 0.5f, { 0.0f, 5000.0f, 1.0f, 0.5f } },
        { 0.0f, -inf, 0.5f, { 0.0f, 20.0f, (float) sizeForTop (60.0), 0.5f } },
        { 0.0f, 0.0f, 2.0f, { 0.0f, 20.0f, 1.0f, 1.0f } },
        { 0.0f, 0.0f, -1.0f, { 0.0f, 20.0f, 1.0f, 0.0f } },
        // NaN has no place in a range: each key falls back to its default.
        { qnan, qnan, qnan, { 0.0f, 20.0f, 1.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        // Names the three inputs in a failure message, since the expectations themselves run
        // inside a shared helper.
        SCOPED_TRACE (juce::String (c.source) + " / " + juce::String (c.filter) + " / " + juce::String (c.sensitivity));
        auto state = stateWith ({ { "sc_source", c.source }, { "sc_filter", c.filter }, { "sc_sensitivity", c.sensitivity } });
        migrateState (state);
        expectEveryBandDetector (state, c.expected);
        expectLegacyKeysGone (state);
    }
}

TEST (StateMigration, VersionReadsAsZeroWhenAbsentOrNotPositive)
{
    // The string rows matter because ValueTree::fromXml stores attributes as text, so a version
    // loaded from a file arrives as "2" and not as the integer 2.
    const std::pair<juce::var, int> cases[] = {
        { juce::var(), 0 }, { 0, 0 }, { -3, 0 }, { 1, 1 }, { 7, 7 }, { "2", 2 }, { "junk", 0 },
    };

    for (const auto& [stored, expected] : cases)
    {
        juce::ValueTree state (StateIDs::stateType);
        // A void entry stands for "property absent", so it must not be set at all.
        if (! stored.isVoid())
            state.setProperty (StateIDs::stateVersion, stored, nullptr);
        EXPECT_EQ (getStateVersion (state), expected) << stored.toString();
    }

    juce::ValueTree state (StateIDs::stateType);
    setStateVersion (state);
    EXPECT_EQ ((int) state[StateIDs::stateVersion], 1);
}

//==============================================================================
TEST (DetectorBandFromLegacyFilter, MatchesClosedForm)
{
    // One filter setting with the lower edge in Hz and the size it should convert to.
    struct Case
    {
        float filter, freq, size;
    };

    // Positive settings raise the lower edge and keep size 1; negative ones keep 20 Hz and shrink
    // the size. For -0.25 the top is 20000 * 0.003^0.25, about 4681 Hz, giving a size near 0.776.
    // Infinity passed in directly gives the fully open band, unlike an infinite value stored in a
    // state, which acts like the end of the range.
    const Case cases[] = {
        { 0.0f, 20.0f, 1.0f },
        { 1.0f, 5000.0f, 1.0f },
        { 0.5f, 20.0f * std::sqrt (250.0f), 1.0f },
        { -1.0f, 20.0f, (float) sizeForTop (60.0) },
        { -0.5f, 20.0f, (float) sizeForTop (20000.0 * std::sqrt (0.003)) },
        { -0.25f, 20.0f, (float) sizeForTop (20000.0 * std::pow (0.003, 0.25)) },
        { qnan, 20.0f, 1.0f },
        { inf, 20.0f, 1.0f },
        { -9.0f, 20.0f, (float) sizeForTop (60.0) },
    };

    for (const auto& c : cases)
    {
        const auto band = legacyFilterToDetectorBand (c.filter);
        EXPECT_NEAR (band.freq, c.freq, 0.01) << c.filter;
        EXPECT_NEAR (band.size, c.size, 1.0e-5) << c.filter;
    }
}

TEST (DetectorBandFromLegacyFilter, SizeFromEdges)
{
    struct Case
    {
        float lo, hi, size;
    };

    // A top edge of 20 kHz must give exactly 1, although the formula alone yields about 0.9964;
    // 19999 Hz still follows the formula. The 1e-5 tolerance is tight enough to tell the two
    // apart. A NaN lower edge counts as 20 Hz and a NaN upper edge as fully open.
    const Case cases[] = {
        { 20.0f, 20000.0f, 1.0f },
        { 1000.0f, 1.0e9f, 1.0f },
        { 20.0f, 60.0f, (float) sizeForTop (60.0) },
        { 20.0f, 19999.0f, (float) sizeForTop (19999.0) },
        // Narrower than half an octave, or below 20 Hz: the narrowest band.
        { 100.0f, 120.0f, 0.0f },
        { 5.0f, 10.0f, 0.0f },
        { qnan, qnan, 1.0f },
        { qnan, 60.0f, (float) sizeForTop (60.0) },
        { -inf, inf, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (detectorSizeFromEdges (c.lo, c.hi), c.size, 1.0e-5) << c.lo << " .. " << c.hi;
}

//==============================================================================
TEST (ParamChildren, LookupIsExactAndTakesTheFirstMatch)
{
    // The children are decoys in a fixed order: index 0 has the right id but the wrong type, 1 and
    // 2 share an id, and 3 has no value. The index checks below depend on this order.
    juce::ValueTree state (StateIDs::stateType);
    state.appendChild (juce::ValueTree ("NOTPARAM", { { StateIDs::id, "wendle_depth_mid" }, { StateIDs::value, 0.9 } }), nullptr);
    state.appendChild (juce::ValueTree (StateIDs::param, { { StateIDs::id, "wendle_depth_mid" }, { StateIDs::value, 0.1 } }), nullptr);
    state.appendChild (juce::ValueTree (StateIDs::param, { { StateIDs::id, "wendle_depth_mid" }, { StateIDs::value, 0.2 } }), nullptr);
    state.appendChild (juce::ValueTree (StateIDs::param, { { StateIDs::id, "no_value" } }), nullptr);

    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_depth_mid", -1.0f), 0.1f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "Wendle_Depth_Mid", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_depth", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ (getParamChildValue (state, "no_value", -1.0f), -1.0f);

    // Setting an existing id changes the first match in place and leaves the duplicate and the
    // other type alone.
    setParamChildValue (state, "wendle_depth_mid", 0.3f);
    EXPECT_FLOAT_EQ ((float) state.getChild (1)[StateIDs::value], 0.3f);
    EXPECT_FLOAT_EQ ((float) state.getChild (2)[StateIDs::value], 0.2f);
    EXPECT_FLOAT_EQ ((float) state.getChild (0)[StateIDs::value], 0.9f);

    // An unknown id is appended as a new PARAM child at the end, making five. The count is
    // asserted before index 4 is read.
    setParamChildValue (state, "sc_size_low", 0.5f);
    ASSERT_EQ (state.getNumChildren(), 5);
    EXPECT_TRUE (state.getChild (4).hasType (StateIDs::param));
    EXPECT_EQ (state.getChild (4)[StateIDs::id].toString(), "sc_size_low");
    EXPECT_FLOAT_EQ ((float) state.getChild (4)[StateIDs::value], 0.5f);

    // Only the first match goes, so the duplicate holding 0.2 becomes visible to the lookup.
    // Removing an absent id changes nothing, which leaves four children.
    removeParamChild (state, "wendle_depth_mid");
    EXPECT_FLOAT_EQ (getParamChildValue (state, "wendle_depth_mid", -1.0f), 0.2f);
    removeParamChild (state, "absent");
    EXPECT_EQ (state.getNumChildren(), 4);
    EXPECT_TRUE (state.getChild (0).hasType ("NOTPARAM"));
}

// Out-of-range values go to band 1, not to the nearest valid band: 3 gives 1, not 2.
TEST (SelectedBandDisplay, OutOfRangeReadsAsMid)
{
    const std::pair<int, int> cases[] = {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { -1, 1 }, { 3, 1 }, { 7, 1 },
        { std::numeric_limits<int>::min(), 1 }, { std::numeric_limits<int>::max(), 1 },
    };

    for (const auto& [stored, shown] : cases)
        EXPECT_EQ (sanitiseBand (stored), shown) << stored;
}

//==============================================================================
TEST (StateXmlText, StatesAsJuceWritesThemAreSafeToParse)
{
    // Guards against the screening being too strict: a large, flat state with awkward text in a
    // property must be accepted and survive the round trip unchanged.
    juce::ValueTree state (StateIDs::stateType);
    state.setProperty (StateIDs::selectedBand, 1, nullptr);
    for (int i = 0; i < 400; ++i)
        setParamChildValue (state, "p" + juce::String (i), 0.5f);
    // Values holding markup are written escaped and add no tags.
    state.setProperty ("note", juce::String::fromUTF8 ("<a><b><c>/> <!DOCTYPE x> <?x?> &#x; \xe2\x99\xaa\n\t"), nullptr);

    const auto text = state.toXmlString();
    EXPECT_TRUE (isStateXmlSafeToParse (text));
    const auto xml = parseStateXml (text);
    // Stops here on a failed parse, because the next line dereferences the pointer.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*xml).isEquivalentTo (state));
}

TEST (StateXmlText, RefusesDeclarationsAndDeepNesting)
{
    // Repeats an opening tag without closing it. The "at the limit" row is still accepted, so the
    // check judges tags and references, not whether the document is well formed.
    const auto nested = [] (int levels, const char* open)
    {
        juce::String text;
        for (int i = 0; i < levels; ++i)
            text << open;
        return text;
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool safe;
    };

    // The number rows sit on the edges of Unicode: 1114111 is 0x10FFFF, the highest code point,
    // and is accepted, while 1114112 is refused. The hex row with eight Fs also probes a value
    // that fills 32 bits. The quoted "/>" row requires the scan to follow attribute quotes, or an
    // opening tag would pass as self-closing and escape the count.
    const Case cases[] = {
        { "flat", "<a x=\"1\"><b/><c y=\"/\"/></a>", true },
        { "at the limit", nested (maxStateXmlContainerTags, "<a>"), true },
        { "over the limit", nested (maxStateXmlContainerTags + 1, "<a>"), false },
        { "self-closing tags do not count", nested (10000, "<a/>"), true },
        { "'/>' inside a value does not hide an opening tag", nested (maxStateXmlContainerTags + 1, "<a x=\"/>\">"), false },
        { "DTD", "<!DOCTYPE a []><a/>", false },
        { "DTD in lower case", "<!doctype a><a/>", false },
        { "DTD after the declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", false },
        { "leading declaration", "  <?xml version=\"1.0\"?>\n<a><b/></a>", true },
        { "processing instruction inside an element", "<a><?x?>b</a>", false },
        { "second processing instruction", "<?xml version=\"1.0\"?><?x?><a/>", false },
        { "character references", "<a b=\"&#252;&#x1F3B5;&#X41;&#1114111;&#10;\">&#9834;&amp;&lt;</a>", true },
        { "hex reference cut off", "<a>&#x", false },
        { "hex reference without digits", "<a>&#x;</a>", false },
        { "decimal reference with a letter", "<a>&#1a;</a>", false },
        { "reference beyond Unicode", "<a b=\"&#1114112;\"/>", false },
        { "hex reference beyond Unicode", "<a>&#xFFFFFFFF;</a>", false },
        { "reference to NUL", "<a>&#0;</a>", false },
        { "reference without a semicolon", "<a>&#65 </a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isStateXmlSafeToParse (c.text), c.safe) << c.name;
}
