// What the files of the user folder cost on the message thread (Time: one call).
// NewInstance builds a processor (its last step loads the saved default state) with no default
// state, a real one (every parameter away from its default, about 30 KB), and a 3 GB file
// (sparse: no disk space), which is refused by its size without being read: the third must cost
// what the first does. DefaultStatePoll is the theme panel's 4 Hz question whether the saved
// default can be read, for an unchanged file (a file status, not a read). SaveUnchangedSetting
// is the write of a window width the file already holds (a read, and no write).

#include <benchmark/benchmark.h>

#include "editor/SettingsStore.h"
#include "processor/OrvoWendleProcessor.h"

#include <unistd.h>

#include <memory>

namespace
{
    struct ScopedUserFolder
    {
        ScopedUserFolder()
        {
            root.createDirectory();
            wendle::settings::setSettingsFolderOverrideForTesting (root.getChildFile ("orvo-wendle"));
            wendle::settings::getSettingsFolder().createDirectory();
        }

        ~ScopedUserFolder()
        {
            wendle::settings::setSettingsFolderOverrideForTesting ({});
            root.deleteRecursively();
        }

        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("wendle-bench-" + juce::Uuid().toString());
    };

    void saveRealDefaultState()
    {
        OrvoWendleProcessor processor;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.37f);
        processor.saveDefaultState();
    }

}

static void NewInstance (benchmark::State& state)
{
    const ScopedUserFolder folder;
    const auto file = wendle::settings::getDefaultStateFile();

    if (state.range (0) == 1)
        saveRealDefaultState();
    else if (state.range (0) == 2 && (! file.replaceWithText ("<OrvoWendleState>")
                                      || truncate (file.getFullPathName().toRawUTF8(), (off_t) 3 << 30) != 0))
        state.SkipWithError ("could not make the 3 GB file");

    for (auto _ : state)
        benchmark::DoNotOptimize (std::make_unique<OrvoWendleProcessor>());
}
BENCHMARK (NewInstance)->ArgName ("default_none0_real1_3gb2")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void DefaultStatePoll (benchmark::State& state)
{
    const ScopedUserFolder folder;
    saveRealDefaultState();
    OrvoWendleProcessor processor;
    processor.canReadDefaultState();

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.canReadDefaultState());
}
BENCHMARK (DefaultStatePoll)->Unit (benchmark::kMicrosecond);

static void SaveUnchangedSetting (benchmark::State& state)
{
    const ScopedUserFolder folder;
    wendle::settings::saveWindowWidth (1200);

    for (auto _ : state)
        benchmark::DoNotOptimize (wendle::settings::saveWindowWidth (1200));
}
BENCHMARK (SaveUnchangedSetting)->Unit (benchmark::kMicrosecond);
