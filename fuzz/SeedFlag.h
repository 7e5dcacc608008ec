#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace wendle::fuzz
{
    // libFuzzer ignores flags that start with "--", so a harness can take its own:
    // --write-seeds=DIR writes the harness's seed files into DIR (relative to the working folder)
    // and ends the process before any fuzzing starts.
    template <typename WriteSeeds>
    void handleWriteSeedsFlag (int argc, char** argv, WriteSeeds&& writeSeeds)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (argv[i]);
            if (arg.startsWith ("--write-seeds="))
            {
                writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false)));
                std::exit (0);
            }
        }
    }
}
