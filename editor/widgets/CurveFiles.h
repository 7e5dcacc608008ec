#pragma once

#include <juce_core/juce_core.h>

#include "engine/CurveCore.h"

#include <vector>

// User curves: JSON files "<name>.orwendle" in the curves folder of the settings folder. A file
// holds "type" (kCurveFileType), "version" 1, "name" and "points", an array of {"x", "y", "c"};
// it is written multi-line with numbers to at most 15 decimal places and CRLF line ends (files
// with more places read just as well). Message thread only.
namespace wendle::curves
{
    inline constexpr const char* kCurveFileType = "orwendle.curve";
    inline constexpr const char* curveFileExtension = ".orwendle";
    inline constexpr int curveFileVersion = 1;

    // A curve file larger than this is not read at all (a curve of 32 points is a few KiB); the
    // load then says it is too large.
    inline constexpr juce::int64 maxCurveFileBytes = 1024 * 1024;

    struct CurveLoadResult
    {
        bool success = false;
        juce::String error;
        juce::String name;
        std::vector<CurvePoint> points;
    };

    // A name fit for a file name and a menu: control characters, the byte-order mark and the
    // invisible format marks (zero-width spaces, bidi embeddings and overrides) dropped, runs of
    // any kind of white space trimmed at the ends and folded to one space inside, and the
    // characters \ / : * ? " < > | removed. It never starts with a dot (a hidden file).
    juce::String sanitiseCurveName (const juce::String& text);

    // The file in folder for a curve called name: the sanitised name plus the extension. Fails,
    // with a message for the user in error, when nothing usable is left of the name ("", "."
    // or "..") or the result would not be a file directly inside folder.
    bool getCurveFileForName (const juce::String& name, const juce::File& folder, juce::File& file,
                              juce::String& error);

    // Writes points (x, y, c as given) and name to file, replacing it whole through a temporary
    // file in the same folder, so a failed write leaves an older file intact. False, with the
    // message for the user in error, when there is nothing to save or the write fails.
    bool saveCurveFile (const juce::String& name, const std::vector<CurvePoint>& points,
                        const juce::File& file, juce::String& error);

    // Reads a curve file: at most 32 points, clamped to their ranges and sorted by x (stable).
    // A missing, unreadable or foreign file gives success false and the message for the user;
    // only a regular file is read (a FIFO or a device in its place is unreadable, not waited on).
    CurveLoadResult loadCurveFile (const juce::File& file);

    // The curve files in folder, sorted by name (case-insensitive). Hidden files are left out:
    // among them the temporary file of a save that was cut short.
    juce::Array<juce::File> findCurveFiles (const juce::File& folder);
}
