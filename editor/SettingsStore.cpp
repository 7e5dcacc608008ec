#include "editor/SettingsStore.h"

namespace wendle::settings
{
    namespace
    {
        juce::File& folderOverride()
        {
            static juce::File folder;
            return folder;
        }
    }

    void setSettingsFolderOverrideForTesting (const juce::File& folder)
    {
        folderOverride() = folder;
    }

    juce::File getSettingsFolder()
    {
        if (folderOverride() != juce::File())
            return folderOverride();

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Orvo Synthesizer")
            .getChildFile ("orvo-wendle");
    }

    juce::File getSettingsFile() { return getSettingsFolder().getChildFile ("settings.json"); }

    juce::File getDefaultStateFile() { return getSettingsFolder().getChildFile ("default-state.xml"); }
}

namespace wendle::settings
{
    bool replaceFileTextSafely (const juce::File& file, const juce::String& text)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
        if (! temp.getFile().replaceWithText (text, false, false, "\r\n"))
            return false;

        return temp.overwriteTargetFileWithTemporary();
    }
}
