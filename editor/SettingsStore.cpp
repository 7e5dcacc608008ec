#include "editor/SettingsStore.h"

#include "editor/JsonText.h"
#include "editor/ThemeConfig.h"
#include "editor/UserFileReader.h"
#include "update/JsonNesting.h"

#include <cmath>
#include <cstdio>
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

        // At most this many decimal places for numbers in the written JSON.
        constexpr int jsonDecimalPlaces = 15;

        // The file holds three small objects; a megabyte is far beyond any real one, and a
        // larger file is not read at all.
        constexpr juce::int64 maxSettingsBytes = 1024 * 1024;

        // Three levels are used (file, key, value); anything much deeper is not our file, and
        // JUCE's recursive JSON reader must never see a hundred thousand of them.
        constexpr int maxJsonNesting = 32;

        const char* const keptCopySuffix = ".unreadable";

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
    namespace
    {
        struct SettingsRead
        {
            juce::var object;          // always a JSON object
            bool unusable = false;     // a file is there, with content that could not be read as one
        };

        SettingsRead readSettingsFile()
        {
            const auto read = files::readRegularFile (getSettingsFile(), maxSettingsBytes);

            if (read.status == files::ReadStatus::missing)
                return { juce::var (new juce::DynamicObject()), false };

            if (read.ok())
            {
                auto parsed = json::parseIfSafe (read.asText(), maxJsonNesting);
                if (isJsonObject (parsed))
                    return { parsed, false };

                // An empty file holds nothing to keep.
                return { juce::var (new juce::DynamicObject()), read.bytes.getSize() > 0 };
            }

            return { juce::var (new juce::DynamicObject()), true };
        }

        // The file that could not be read moves aside, replacing an older copy, so that the
        // user's theme and colours in it are not lost to the first write.
        bool keepUnreadableFile()
        {
            const auto file = getSettingsFile();
            const auto kept = file.getSiblingFile (file.getFileName() + keptCopySuffix);

            // A rename moves a link or a FIFO as it is, without reading it, and replaces an older
            // copy in one step.
            return std::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0;
        }

        bool sameJson (const juce::var& a, const juce::var& b)
        {
            return juce::JSON::toString (a, true) == juce::JSON::toString (b, true);
        }
    }

    juce::var loadSettings()
    {
        return readSettingsFile().object;
    }

    bool saveSetting (const juce::Identifier& key, const juce::var& value)
    {
        auto current = readSettingsFile();
        auto* settings = current.object.getDynamicObject();

        // Nothing changed: the file stays as it is.
        if (! current.unusable && settings->hasProperty (key) && sameJson (settings->getProperty (key), value))
            return true;

        settings->setProperty (key, value);

        if (current.unusable && ! keepUnreadableFile())
            return false;

        // Creates the folder first; false, with nothing written, when it cannot.
        return replaceFileTextSafely (getSettingsFile(), json::toMultiLineText (current.object, jsonDecimalPlaces));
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
