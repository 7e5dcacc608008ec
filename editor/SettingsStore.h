#pragma once

#include <juce_core/juce_core.h>

// The per-user folder and the files in it. Reading a path never creates the folder.
namespace wendle::settings
{
    // user application data / "Orvo Synthesizer" / "orvo-wendle"
    juce::File getSettingsFolder();
    // user folder / "settings.json"
    juce::File getSettingsFile();
    // user folder / "default-state.xml"
    juce::File getDefaultStateFile();

    // Writes text as the whole new content of file: CRLF line ends, 8-bit, no byte-order mark,
    // after creating the parent folder. The text goes to a temporary file beside the target
    // first and is renamed over it, so a crash or a full disk never leaves a truncated file.
    // False when the folder cannot be created or the file cannot be written.
    bool replaceFileTextSafely (const juce::File& file, const juce::String& text);

    // Test hook: points the user folder somewhere else for the life of the process (an empty
    // File restores the real one). The product never calls it.
    void setSettingsFolderOverrideForTesting (const juce::File& folder);
}
