#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

// One JUCE runtime for the whole run. Editor, analyser and parameter-tree benchmarks need the message
// manager; owning it here tears it down at the end of main, while JUCE's own statics are still alive,
// instead of during static destruction in whatever order the linker chose.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
