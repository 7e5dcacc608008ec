// libFuzzer target for the saved-state loader: every input goes to one live processor as a host
// chunk, and again as the XML text inside a well-formed chunk header (so that mutations reach the
// XML parser, the migration and the parameter tree, not only the header check). After each load
// the state is taken back, and every raw parameter value, which the engine reads, must be a
// finite number inside its parameter's range.
//
// Run: StateFuzz [libFuzzer flags] CORPUS... ; StateFuzz --write-seeds=DIR writes chunks of real
// states (defaults, every parameter moved, a migrated legacy state) into DIR and exits.

#include "editor/SettingsStore.h"
#include "fuzz/SeedFlag.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    struct Harness
    {
        Harness()
        {
            // Never the real user folder: a default state found there would be loaded.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("wendle-state-fuzz", {}, false);
            wendle::settings::setSettingsFolderOverrideForTesting (folder);
            processor = std::make_unique<OrvoWendleProcessor>();
        }

        ~Harness()
        {
            processor.reset();
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::File folder;
        std::unique_ptr<OrvoWendleProcessor> processor;
    };

    Harness& harness()
    {
        static Harness instance;
        return instance;
    }

    void checkRawValues (OrvoWendleProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const float value = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            if (! std::isfinite (value) || value < range.start || value > range.end)
                __builtin_trap();
        }
    }

    juce::MemoryBlock chunkOf (OrvoWendleProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    // The header JUCE's binary XML block starts with: magic, then the text length, little-endian.
    juce::MemoryBlock wrapAsXmlChunk (const uint8_t* data, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (data, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    const char* legacyState = R"(<OrvoWendleState selectedBand="0">
  <PARAM id="wendle_depth_mid" value="0.25"/>
  <PARAM id="sc_source" value="0.6"/>
  <PARAM id="sc_filter" value="-0.5"/>
  <PARAM id="sc_sensitivity" value="0.3"/>
</OrvoWendleState>)";

    void writeSeeds (const juce::File& dir)
    {
        dir.createDirectory();
        auto& processor = *harness().processor;
        const auto write = [&dir] (const char* name, const juce::MemoryBlock& block)
        { dir.getChildFile (name).replaceWithData (block.getData(), block.getSize()); };

        write ("default.chunk", chunkOf (processor));

        int index = 0;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost ((float) std::fmod (0.3 + 0.618034 * index++, 1.0));
        processor.selectedBand.store (2);
        write ("every-parameter.chunk", chunkOf (processor));

        write ("legacy.chunk", wrapAsXmlChunk (reinterpret_cast<const uint8_t*> (legacyState), std::strlen (legacyState)));
        const auto legacy = juce::ValueTree::fromXml (legacyState);
        if (auto xml = legacy.createXml())
        {
            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            write ("migrated.chunk", chunkOf (processor));
            const auto text = processor.copyStateWithSelection().toXmlString();
            write ("migrated.xml", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    wendle::fuzz::handleWriteSeedsFlag (*argc, *argv, writeSeeds);

    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() / 2)
        return 0;

    auto& processor = *harness().processor;

    processor.setStateInformation (data, (int) size);
    checkRawValues (processor);

    const auto wrapped = wrapAsXmlChunk (data, size);
    processor.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    checkRawValues (processor);

    const auto chunk = chunkOf (processor);
    if (chunk.getSize() <= 8)
        __builtin_trap();

    return 0;
}
