#include "editor/SettingsStore.h"

#include "editor/ThemeConfig.h"

#include <cmath>
#include <limits>

namespace wendle::settings
{
    namespace
    {
        juce::File& folderOverride()
        {
            static juce::File folder;
            return folder;
        }

        const char* const dismissedVersionKey = "dismissedVersion";
        const char* const widthKey = "width";

        // At most this many decimal places for numbers in the written JSON. JUCE 7 ignores the
        // figure and writes the shortest text that reads back as the same double.
        constexpr int jsonDecimalPlaces = 15;

        // A JSON object. var::isObject() is not enough: JUCE 7 says true for arrays too.
        bool isJsonObject (const juce::var& value)
        {
            return value.getDynamicObject() != nullptr;
        }

        juce::var makeObject (const char* key, const juce::var& value)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty (key, value);
            return juce::var (object);
        }

        // A JSON number of any size, or numeric text, as an int. Out-of-range values are
        // clamped rather than cast, which would be undefined for a double.
        int toIntSafely (const juce::var& value)
        {
            if (value.isDouble() || value.isInt64())
            {
                const auto d = static_cast<double> (value);

                if (! std::isfinite (d))
                    return 0;

                return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(), d);
            }

            return static_cast<int> (value);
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

    juce::File getCurvesFolder()
    {
        auto folder = getSettingsFolder().getChildFile ("curves");
        folder.createDirectory();
        return folder;
    }
}

namespace wendle::settings
{
    bool replaceFileTextSafely (const juce::File& file, const juce::String& text)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::MemoryOutputStream bytes;
        bytes.writeText (text, false, false, "\r\n");

        juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temp.getFile());

            if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
                return false;

            // flush() writes the buffer and syncs the file to disk; a failed sync shows in
            // the status, but a short write of the buffer does not, hence the size check below.
            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        if (temp.getFile().getSize() != (juce::int64) bytes.getDataSize())
            return false;

        return temp.overwriteTargetFileWithTemporary();
    }
}

namespace wendle::settings
{
    juce::var loadSettings()
    {
        const auto file = getSettingsFile();

        if (file.existsAsFile())
        {
            auto parsed = juce::JSON::parse (file.loadFileAsString());

            if (isJsonObject (parsed))
                return parsed;
        }

        return juce::var (new juce::DynamicObject());
    }

    bool saveSetting (const juce::Identifier& key, const juce::var& value)
    {
        auto settings = loadSettings();
        settings.getDynamicObject()->setProperty (key, value);

        // Creates the folder first; false, with nothing written, when it cannot.
        return replaceFileTextSafely (getSettingsFile(),
                                      juce::JSON::toString (settings, false, jsonDecimalPlaces));
    }

    theme::ThemeConfig loadThemeConfig()
    {
        return theme::ThemeConfig::fromVar (loadSettings()[themeKey]);
    }

    juce::String loadDismissedVersion()
    {
        const auto update = loadSettings()[updateKey];
        return isJsonObject (update) ? update[dismissedVersionKey].toString() : juce::String();
    }

    bool saveDismissedVersion (const juce::String& version)
    {
        return saveSetting (updateKey, makeObject (dismissedVersionKey, version));
    }

    int loadWindowWidth()
    {
        const auto window = loadSettings()[windowKey];
        return isJsonObject (window) ? toIntSafely (window[widthKey]) : 0;
    }

    bool saveWindowWidth (int width)
    {
        return saveSetting (windowKey, makeObject (widthKey, width));
    }
}
