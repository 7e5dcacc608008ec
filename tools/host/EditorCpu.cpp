/*
 * Measures CPU use by reading running counters before and after a stretch of message loop and
 * taking the differences. The readings happen inside the callback given to runWithEditorOpen,
 * while audio plays, and the results come back through captured variables. The callback has to run
 * on the thread that runs the message loop, because one counter belongs to whichever thread reads
 * it. The report is printed once the session has ended.
 */
#include "EditorCpu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>
#include <iostream>
#include <sys/resource.h>

namespace wendle::host
{
    namespace
    {
        // The two overloads differ in the unit of the fraction: 2 s and 500000 microseconds give
        // 2.5 here, the timespec one counts nanoseconds.
        double seconds (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; }
        double seconds (const timespec& t) { return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9; }

        juce::String percent (double value) { return juce::String (value, 2) + " %"; }
    }

    double processCpuSeconds()
    {
        rusage usage {};
        // A failed reading counts as zero, so a difference built on it says nothing about CPU use.
        if (getrusage (RUSAGE_SELF, &usage) != 0)
            return 0.0;
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double callingThreadCpuSeconds()
    {
        timespec t {};
        // This clock belongs to the thread that asks, so both readings of a difference must come
        // from the same thread.
        if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) != 0)
            return 0.0;
        return seconds (t);
    }

    CpuShares runEditorCpu (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead, const BlockRouting& routing,
                            const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& sidechain,
                            const CpuRequest& request)
    {
        CpuShares shares;
        juce::Rectangle<int> windowBounds;

        const auto played = runWithEditorOpen (plugin, playHead, routing, input, sidechain, request.session,
                                               [&] (const OpenEditor& open)
                                               {
                                                   // Settling runs before the first counter is read, so
                                                   // its cost stays out of all the differences.
                                                   runMessageLoopFor (request.settleSeconds * 1000.0);

                                                   // The wall clock is read first here and last below,
                                                   // so its interval encloses the CPU intervals and the
                                                   // shares lean low rather than high.
                                                   const auto wallStart = juce::Time::getMillisecondCounterHiRes();
                                                   const auto processStart = processCpuSeconds();
                                                   const auto threadStart = callingThreadCpuSeconds();
                                                   const auto audioStart = open.audioThreadCpuSeconds();

                                                   runMessageLoopFor (request.seconds * 1000.0);

                                                   shares.audioThreadSeconds = open.audioThreadCpuSeconds() - audioStart;
                                                   shares.messageThreadSeconds = callingThreadCpuSeconds() - threadStart;
                                                   shares.processSeconds = processCpuSeconds() - processStart;
                                                   shares.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
                                                   windowBounds = open.window.getBounds();
                                               });

        // The shares are already in per cent: 1.2 s of CPU over 8 s of wall time prints as 15.00
        // %.
        std::cout << "cpu\t" << juce::String (shares.wallSeconds, 2) << " s measured\t" << windowBounds.getWidth()
                  << " x " << windowBounds.getHeight() << '\n'
                  << "editor\t" << (request.session.showEditor ? "open" : "none") << '\n'
                  << "process\t" << percent (shares.share (shares.processSeconds)) << "\tof one core\t"
                  << juce::String (shares.processSeconds, 3) << " s CPU\n"
                  << "message-thread\t" << percent (shares.share (shares.messageThreadSeconds)) << "\tof one core\t"
                  << juce::String (shares.messageThreadSeconds, 3) << " s CPU\n"
                  << "audio-thread\t" << percent (shares.share (shares.audioThreadSeconds)) << "\tof one core\t"
                  << juce::String (shares.audioThreadSeconds, 3) << " s CPU\n"
                  << "played\t" << juce::String (played) << " samples\n";
        return shares;
    }
}
