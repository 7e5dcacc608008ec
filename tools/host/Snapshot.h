#pragma once

#include "Transport.h"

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

    struct SnapshotRequest
    {
        juce::File out;
        int width = 0;       // 0 keeps the size the editor opens at
        int band = -1;       // -1 keeps the band in the plug-in's state
        double seconds = 3.0; // real-time playback before the picture is taken
        int block = 512;
    };

    // Plays input (and sidechain, as routed) through the prepared plug-in in real time on an
    // audio thread of its own, with playHead as its transport, opens the plug-in's editor in a
    // top-level window, asks it for the requested width through the plug-in view's resize path,
    // runs the message loop for the playback time, then captures the window from the X server
    // and writes the PNG. The editor is deleted before this returns. Prints a "snapshot" line
    // (size and file) and the band the plug-in's state holds after the editor closed. Throws
    // std::runtime_error when the editor cannot be shown or captured.
    // Needs desktop::openDisplay() to have run before JUCE touched the display.
    void runSnapshot (juce::AudioPluginInstance& plugin, FixedPlayHead& playHead, const BlockRouting& routing,
                      const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& sidechain,
                      const SnapshotRequest& request);

    // The editor's height for a width: the editor keeps the aspect ratio 1020:662.
    int editorHeightForWidth (int width);
}
