#include "editor/widgets/CurveFiles.h"

#include "editor/JsonText.h"
#include "editor/SettingsStore.h"
#include "editor/UserFileReader.h"
#include "update/JsonNesting.h"

#include <algorithm>
#include <cmath>

namespace wendle::curves
{
    namespace
    {
        // A curve file needs three levels (file, "points", point); deeper text is not a curve,
        // and JUCE's recursive JSON reader must never see a million of them.
        constexpr int maxJsonNesting = 32;

        constexpr int jsonDecimalPlaces = 15;

        const char* const unreadableMessage = "Not a valid .orwendle file (unreadable JSON).";
        const char* const tooLargeMessage = "That curve file is too large (over 1 MB).";

        bool isDroppedCharacter (juce::juce_wchar c) noexcept
        {
            return (c <= 8) || (c >= 10 && c <= 31) || (c >= 127 && c <= 159)
                || c == 0xFEFF
                || (c >= 0x200B && c <= 0x200F)
                || (c >= 0x202A && c <= 0x202E);
        }

        bool isWhiteSpace (juce::juce_wchar c) noexcept
        {
            return c == '\t' || c == ' ' || c == 0x00A0 || c == 0x1680
                || (c >= 0x2000 && c <= 0x200A)
                || c == 0x202F || c == 0x205F || c == 0x3000;
        }

        bool isForbiddenInFileName (juce::juce_wchar c) noexcept
        {
            return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?'
                || c == '"' || c == '<' || c == '>' || c == '|';
        }

        // A JSON number as a double, or fallback for anything else (text, objects, absent).
        double numberOr (const juce::var& value, double fallback)
        {
            if (value.isInt() || value.isInt64() || value.isDouble())
            {
                const auto d = static_cast<double> (value);
                return std::isnan (d) ? fallback : d;
            }

            return fallback;
        }

        float clampedNumber (const juce::var& value, double fallback, double low, double high)
        {
            return (float) juce::jlimit (low, high, numberOr (value, fallback));
        }

        CurveLoadResult failure (const juce::String& message)
        {
            CurveLoadResult result;
            result.error = message;
            return result;
        }
    }

    juce::String sanitiseCurveName (const juce::String& text)
    {
        juce::String folded;
        bool pendingSpace = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (isDroppedCharacter (c))
                continue;

            if (isWhiteSpace (c))
            {
                // Leading runs are dropped, inner runs become one space, a trailing run never
                // gets written.
                pendingSpace = folded.isNotEmpty();
                continue;
            }

            if (pendingSpace)
                folded << ' ';

            pendingSpace = false;
            folded << juce::String::charToString (c);
        }

        juce::String result;

        for (auto p = folded.getCharPointer(); ! p.isEmpty(); ++p)
            if (! isForbiddenInFileName (*p))
                result << juce::String::charToString (*p);

        // A name that starts with a dot makes a hidden file, which LOAD does not list (it skips
        // the temporary files of saves cut short): leading dots go, with the blanks among them.
        if (result.trimStart().startsWithChar ('.'))
            result = result.trimCharactersAtStart (". ");

        return result;
    }

    bool getCurveFileForName (const juce::String& name, const juce::File& folder, juce::File& file,
                              juce::String& error)
    {
        // Removing characters can leave blanks at the ends or side by side ("a / b" gives
        // "a  b"); a file name gets one space at most between words.
        auto stem = sanitiseCurveName (name).trim();
        while (stem.contains ("  "))
            stem = stem.replace ("  ", " ");

        if (stem.isEmpty() || stem == "." || stem == "..")
        {
            error = "Please enter a name made of letters, digits or spaces.";
            return false;
        }

        // Not getChildFile: it reads a name that starts with "~" as a home folder elsewhere.
        const juce::File candidate (folder.getFullPathName() + juce::File::getSeparatorString()
                                    + stem + curveFileExtension);

        if (candidate.getParentDirectory() != folder)
        {
            error = "That name cannot be used for a curve file.";
            return false;
        }

        file = candidate;
        return true;
    }

    bool saveCurveFile (const juce::String& name, const std::vector<CurvePoint>& points,
                        const juce::File& file, juce::String& error)
    {
        if (points.empty())
        {
            error = "There are no breakpoints to save.";
            return false;
        }

        juce::Array<juce::var> list;

        for (const auto& point : points)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("x", (double) point.x);
            object->setProperty ("y", (double) point.y);
            object->setProperty ("c", (double) point.c);
            list.add (juce::var (object));
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("type", kCurveFileType);
        root->setProperty ("version", curveFileVersion);
        root->setProperty ("name", name);
        root->setProperty ("points", list);
        const juce::var document (root);

        const auto folder = file.getParentDirectory();

        if (! folder.createDirectory())
        {
            error = "Could not create " + folder.getFullPathName();
            return false;
        }

        // The temporary file sits beside the target and is renamed over it: a failed write
        // leaves the older curve of that name as it was.
        if (! settings::replaceFileTextSafely (file, json::toMultiLineText (document, jsonDecimalPlaces)))
        {
            error = "Could not write " + file.getFullPathName();
            return false;
        }

        return true;
    }

    CurveLoadResult loadCurveFile (const juce::File& file)
    {
        const auto read = files::readRegularFile (file, maxCurveFileBytes);

        switch (read.status)
        {
            case files::ReadStatus::ok:         break;
            case files::ReadStatus::missing:    return failure ("File not found: " + file.getFullPathName());
            case files::ReadStatus::tooLarge:   return failure (tooLargeMessage);
            case files::ReadStatus::notRegular:
            case files::ReadStatus::unreadable: return failure (unreadableMessage);
        }

        const auto document = json::parseIfSafe (read.asText(), maxJsonNesting);

        // var::isObject() is not enough: JUCE 7 says true for arrays as well.
        auto* root = document.getDynamicObject();
        if (root == nullptr)
            return failure (unreadableMessage);

        const auto& type = root->getProperty ("type");
        if (! type.isString() || type.toString() != kCurveFileType)
            return failure ("Not an Orvo Wendle curve file.");

        if (numberOr (root->getProperty ("version"), 0.0) >= 2.0)
            return failure ("This curve was saved by a newer version of Orvo Wendle.");

        const auto* list = root->getProperty ("points").getArray();
        if (list == nullptr || list->isEmpty())
            return failure ("That curve file has no breakpoints.");

        CurveLoadResult result;

        for (const auto& element : *list)
        {
            if ((int) result.points.size() >= curvePointCount)
                break;

            if (auto* object = element.getDynamicObject())
            {
                result.points.push_back ({ clampedNumber (object->getProperty ("x"), 0.0, 0.0, 1.0),
                                           clampedNumber (object->getProperty ("y"), 1.0, 0.0, 1.0),
                                           clampedNumber (object->getProperty ("c"), 0.0, -1.0, 1.0) });
            }
        }

        if (result.points.empty())
            return failure ("That curve file has no usable breakpoints.");

        std::stable_sort (result.points.begin(), result.points.end(),
                          [] (const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

        const auto& name = root->getProperty ("name");
        result.name = name.isString() ? name.toString() : juce::String();

        if (result.name.isEmpty())
            result.name = file.getFileNameWithoutExtension();

        result.success = true;
        return result;
    }

    juce::Array<juce::File> findCurveFiles (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                          juce::String ("*") + curveFileExtension);

        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName()) < 0;
        });

        return files;
    }
}
