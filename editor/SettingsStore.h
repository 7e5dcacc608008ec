#pragma once

#include <juce_core/juce_core.h>

// Declared only, so that the processor can use the paths without the graphics headers;
// callers of loadThemeConfig include editor/ThemeConfig.h.
namespace wendle::theme { struct ThemeConfig; }

// The per-user folder and the files in it, and the small JSON settings file "settings.json".
// Reading a path never creates the folder. Message thread only, and no lock: each write reads
// the whole file, replaces one top-level key and writes the whole file again, so two editors
// writing at the same moment can lose one another's key.
namespace wendle::settings
{
    // Top-level keys of the settings file.
    inline constexpr const char* themeKey = "theme";
    inline constexpr const char* updateKey = "update";
    inline constexpr const char* windowKey = "window";

    // user application data / "Orvo Synthesizer" / "orvo-wendle"
    juce::File getSettingsFolder();
    // user folder / "settings.json"
    juce::File getSettingsFile();
    // user folder / "default-state.xml"
    juce::File getDefaultStateFile();
    // user folder / "curves", created (with its parents) when missing
    juce::File getCurvesFolder();

    // Writes text as the whole new content of file: CRLF line ends, 8-bit, no byte-order mark,
    // after creating the parent folder. The text goes to a temporary file beside the target
    // first and is renamed over it, so a crash or a full disk never leaves a truncated file.
    // False when the folder cannot be created or the file cannot be written.
    bool replaceFileTextSafely (const juce::File& file, const juce::String& text);

    // The object held in settings.json, or a new empty object when there is no file or it
    // cannot be read as one: not a regular file (a FIFO or a device never blocks or floods the
    // read), over 1 MB, nested too deep for the reader, not a JSON object. Reading changes
    // nothing on disk.
    juce::var loadSettings();

    // Sets one top-level key and writes the whole file, keeping every other key found in it.
    // A value equal to the one in the file writes nothing (and gives true). A file that is
    // there but cannot be read is first renamed "settings.json.unreadable" (replacing an older
    // copy), so the first write does not destroy what it held. False when that rename fails,
    // the folder cannot be created or the file cannot be written; the file is then unchanged.
    bool saveSetting (const juce::Identifier& key, const juce::var& value);

    // The theme under "theme"; the defaults for whatever is absent or unusable.
    theme::ThemeConfig loadThemeConfig();

    // The version whose update banner the user chose to skip; empty when none.
    juce::String loadDismissedVersion();
    bool saveDismissedVersion (const juce::String& version);

    // The editor width saved when it last closed; 0 when none.
    int loadWindowWidth();
    bool saveWindowWidth (int width);

    // Test hook: points the user folder somewhere else for the life of the process (an empty
    // File restores the real one). The product never calls it.
    void setSettingsFolderOverrideForTesting (const juce::File& folder);
}
