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

    // Test hook: points the user folder somewhere else for the life of the process (an empty
    // File restores the real one). The product never calls it.
    void setSettingsFolderOverrideForTesting (const juce::File& folder);
}
