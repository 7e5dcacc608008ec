#pragma once

#include "Transport.h"

#include <functional>

// `wendle-host snapshot`: the plug-in's own editor, opened through the VST3 interface in a
// desktop window while audio plays through the plug-in in real time, written out as a PNG.
namespace wendle::host
{
    // A home folder of the process's own for the life of the object, holding only a
    // settings.json with the given theme ("dark" or "light"). The plug-in finds its settings
    // under $HOME/.config (JUCE 7 ignores XDG_CONFIG_HOME), and its editor writes the window
    // width there when it closes, so the user's real settings are never read or touched.
    // Construct before the plug-in is loaded. XAUTHORITY is pointed at the real home's
    // .Xauthority first when it is unset, so X connections opened later still authenticate.
    class PrivateSettingsHome
    {
    public:
        explicit PrivateSettingsHome (const juce::String& themeMode);
        ~PrivateSettingsHome();

    private:
        juce::File home;
        JUCE_DECLARE_NON_COPYABLE (PrivateSettingsHome)
    };

    // How the editor is opened for a run with it on the screen.
    struct EditorSession
    {
        int width = 0;  // 0 keeps the size the editor opens at
        int band = -1;  // -1 keeps the band in the plug-in's state
        int block = 512;
        // false: the window holds a blank area of the editor's size instead of the plug-in's
        // view, for what the process costs with the editor closed.
        bool showEditor = true;
    };

    // What a run with the editor open hands its caller: the host's top-level window holding
    // the plug-in's view, and the CPU time the audio thread has used so far, in seconds.
    struct OpenEditor
    {
        juce::Component& window;
        std::function<double()> audioThreadCpuSeconds;
    };

    // Plays input (and sidechain, as routed) through the prepared plug-in in real time on an
    // audio thread of its own, with playHead as its transport (blocks at the pace of a sound
    // card), opens the plug-in's editor in a top-level window, asks it for the session's width
    // through the plug-in view's resize path, and calls whileOpen on the message thread with
    // the open window; whileOpen runs the message loop for as long as it wants the
    // editor shown. The editor is deleted and the playback stopped before this returns (also
    // when whileOpen throws, which is passed on). Returns the samples played. Throws
    // std::runtime_error when the editor cannot be shown.
    // Needs desktop::openDisplay() to have run before JUCE touched the display.
    juce::int64 runWithEditorOpen (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead,
                                   const BlockRouting& routing, const juce::AudioBuffer<float>& input,
                                   const juce::AudioBuffer<float>& sidechain, const EditorSession& session,
                                   const std::function<void (const OpenEditor&)>& whileOpen);

    // Runs the message loop (the plug-in's view, its X events and its timers all run on it
    // through the host's run loop) for the given time.
    void runMessageLoopFor (double milliseconds);

    struct SnapshotRequest
    {
        juce::File out;
        EditorSession session;
        double seconds = 3.0; // real-time playback before the picture is taken
    };

    // runWithEditorOpen for the playback time, then captures the window from the X server and
    // writes the PNG. Prints a "snapshot" line (size and file) and the band the plug-in's state
    // holds after the editor closed. Throws std::runtime_error when the editor cannot be shown
    // or captured.
    void runSnapshot (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead, const BlockRouting& routing,
                      const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& sidechain,
                      const SnapshotRequest& request);

    // The editor's height for a width: the editor keeps the aspect ratio 1020:662.
    int editorHeightForWidth (int width);
}
