// libFuzzer target for a state chunk as a DAW hands it back: every input goes to the plug-in's
// VST3 component through IComponent::setState, so it passes the VST3 wrapper's trailer handling
// (the private data with the Bypass value) before our own state reader. The wrapper is linked in
// as the bundle compiles it, mended copy included. After each load the component's state is taken
// back, and it must end in a trailer that fits and hold a state our reader accepts, every
// parameter value finite.
//
// Run: Vst3StateFuzz [libFuzzer flags] CORPUS... ; Vst3StateFuzz --write-seeds=DIR writes the
// component chunks of real states into DIR and exits.

#include "editor/SettingsStore.h"
#include "processor/JucePrivateData.h"
#include "processor/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
    using namespace Steinberg;

    struct Harness
    {
        Harness()
        {
            // Never the real user folder: a default state found there would be loaded.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("wendle-vst3-state-fuzz", {}, false);
            wendle::settings::setSettingsFolderOverrideForTesting (folder);

            factory = GetPluginFactory();
            for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
            {
                PClassInfo info;
                if (factory->getClassInfo (i, &info) == kResultOk
                    && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
            }
            if (component == nullptr || component->initialize (nullptr) != kResultOk)
                __builtin_trap();
        }

        ~Harness()
        {
            component->terminate();
            component->release();
            factory->release();
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        juce::File folder;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
    };

    Harness& harness()
    {
        static Harness instance;
        return instance;
    }

    void setState (const void* data, size_t size)
    {
        // The stream reads the bytes in place; a DAW's stream is as long as the chunk it stored.
        MemoryStream stream (const_cast<void*> (data), (TSize) size);
        harness().component->setState (&stream);
    }

    juce::MemoryBlock getState()
    {
        MemoryStream stream;
        if (harness().component->getState (&stream) != kResultOk)
            return {};
        return { stream.getData(), (size_t) stream.getSize() };
    }

    // The state the component gives back after any load is one it would load again.
    void checkSavedState()
    {
        const auto chunk = getState();
        const auto size = chunk.getSize();
        if (size < wendle::jucetrailer::overhead)
            __builtin_trap();

        const auto* bytes = static_cast<const char*> (chunk.getData());
        if (std::memcmp (bytes + size - wendle::jucetrailer::identifierSize, "JUCEPrivateData",
                         wendle::jucetrailer::identifierSize) != 0)
            __builtin_trap();

        std::uint64_t privateSize = 0;
        std::memcpy (&privateSize, bytes + size - wendle::jucetrailer::identifierSize - sizeof (privateSize),
                     sizeof (privateSize));
        if (! wendle::jucetrailer::fitsInChunk (privateSize, size))
            __builtin_trap();

        const auto inner = (int) (size - wendle::jucetrailer::overhead - privateSize);
        const auto xml = parseStateChunk (bytes, inner);
        if (xml == nullptr)
            __builtin_trap();

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (! std::isfinite ((double) param->getDoubleAttribute ("value")))
                __builtin_trap();
    }

    void writeSeeds (const juce::File& dir)
    {
        dir.createDirectory();
        const auto write = [&dir] (const juce::String& name, const juce::MemoryBlock& block)
        { dir.getChildFile (name).replaceWithData (block.getData(), block.getSize()); };

        const auto defaults = getState();
        write ("default.vst3chunk", defaults);

        // The same chunk with the trailer's stored size wrong in each of the ways that once
        // crashed the wrapper or made it read outside the chunk.
        const std::uint64_t sizes[] = { 0, 1, defaults.getSize(), 0xFFFFFFF0ull, 0xFFFFFFFF00001000ull,
                                        0xFFFFFFFFFFFF0000ull, ~0ull };
        for (const auto storedSize : sizes)
        {
            auto corrupt = defaults;
            std::memcpy (static_cast<char*> (corrupt.getData()) + corrupt.getSize()
                             - wendle::jucetrailer::identifierSize - sizeof (storedSize),
                         &storedSize, sizeof (storedSize));
            write ("trailer-" + juce::String::toHexString ((juce::int64) storedSize) + ".vst3chunk", corrupt);
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // libFuzzer ignores flags that start with "--", so the harness can take its own.
    for (int i = 1; i < *argc; ++i)
    {
        const juce::String arg ((*argv)[i]);
        if (arg.startsWith ("--write-seeds="))
        {
            writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false)));
            std::exit (0);
        }
    }

    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The wrapper refuses streams of 100 MB and more before reading them.
    if (size == 0 || size > (size_t) 64 * 1024 * 1024)
        return 0;

    setState (data, size);
    checkSavedState();
    return 0;
}
