#pragma once

#include "Snapshot.h"

// `wendle-host cpu`: what the plug-in's editor costs while it is open in a desktop window with
// audio playing, as a producer's session runs it: the CPU share of the whole process and of its
// message thread (where the editor's timers, repaints and X events run) over a stretch of time.
namespace wendle::host
{
    struct CpuRequest
    {
        EditorSession session;
        double seconds = 8.0;       // measured time
        // Time after the editor opened and took its size, not measured: the whole-window paints
        // at the new size and the scope filling its first screen of history are not what an
        // open editor costs.
        double settleSeconds = 3.0;
    };

    // Shares of one core over a stretch of wall-clock time.
    struct CpuShares
    {
        double wallSeconds = 0.0;
        double processSeconds = 0.0, messageThreadSeconds = 0.0, audioThreadSeconds = 0.0;

        double share (double cpuSeconds) const noexcept
        {
            return wallSeconds > 0.0 ? 100.0 * cpuSeconds / wallSeconds : 0.0;
        }
    };

    // CPU time so far: of the whole process (all threads, user and system) and of the calling
    // thread, in seconds.
    double processCpuSeconds();
    double callingThreadCpuSeconds();

    // runWithEditorOpen: lets the editor settle, then runs the message loop for the measured
    // time and prints the shares ("process", "message-thread", "audio-thread", each a share of
    // one core in per cent), the window's size and the samples played. The X server's own work
    // is another process and not counted.
    CpuShares runEditorCpu (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead, const BlockRouting& routing,
                            const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& sidechain,
                            const CpuRequest& request);
}
