// libFuzzer target for the curve file reader: every input is written to a curve file and loaded
// the way the LOAD menu loads it. A load either succeeds with 1 to 32 points, each inside its
// range and sorted by x, and a name, or fails with one of the reader's messages and no points.
// A successful load is saved and loaded again and must give the same points back.
//
// Run: CurveFileFuzz [libFuzzer flags] CORPUS... ; CurveFileFuzz --write-seeds=DIR writes the
// factory shapes as curve files into DIR and exits.

#include "editor/widgets/CurveFiles.h"
#include "editor/widgets/FactoryShapes.h"
#include "fuzz/SeedFlag.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    struct Harness
    {
        Harness()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("wendle-curve-fuzz", {}, false);
            folder.createDirectory();
            input = folder.getChildFile ("input.orwendle");
            copy = folder.getChildFile ("copy.orwendle");
        }

        ~Harness() { folder.deleteRecursively(); }

        juce::File folder, input, copy;
    };

    Harness& harness()
    {
        static Harness instance;
        return instance;
    }

    bool isKnownFailure (const juce::String& error, const juce::File& file)
    {
        return error == "Not a valid .orwendle file (unreadable JSON)."
            || error == "That curve file is too large (over 1 MB)."
            || error == "Not an Orvo Wendle curve file."
            || error == "This curve was saved by a newer version of Orvo Wendle."
            || error == "That curve file has no breakpoints."
            || error == "That curve file has no usable breakpoints."
            || error == "File not found: " + file.getFullPathName();
    }

    bool inRange (float value, float low, float high) { return std::isfinite (value) && value >= low && value <= high; }

    void check (const wendle::curves::CurveLoadResult& result, const juce::File& file)
    {
        if (! result.success)
        {
            if (! result.points.empty() || ! isKnownFailure (result.error, file))
                __builtin_trap();
            return;
        }

        if (result.points.empty() || result.points.size() > (size_t) curvePointCount || result.name.isEmpty())
            __builtin_trap();

        for (size_t i = 0; i < result.points.size(); ++i)
        {
            const auto& p = result.points[i];
            if (! inRange (p.x, 0.0f, 1.0f) || ! inRange (p.y, 0.0f, 1.0f) || ! inRange (p.c, -1.0f, 1.0f))
                __builtin_trap();
            if (i > 0 && result.points[i - 1].x > p.x)
                __builtin_trap();
        }
    }

    void writeSeeds (const juce::File& dir)
    {
        dir.createDirectory();
        juce::String error;

        for (const auto& shape : FactoryShapes::getAll())
            wendle::curves::saveCurveFile (shape.name, shape.points,
                                           dir.getChildFile (juce::File::createLegalFileName (shape.name) + ".orwendle"), error);
    }
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    wendle::fuzz::handleWriteSeedsFlag (*argc, *argv, writeSeeds);

    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();

    if (! h.input.replaceWithData (data, size))
        return 0;

    const auto result = wendle::curves::loadCurveFile (h.input);
    check (result, h.input);

    if (result.success)
    {
        juce::String error;
        if (! wendle::curves::saveCurveFile (result.name, result.points, h.copy, error))
            __builtin_trap();

        const auto again = wendle::curves::loadCurveFile (h.copy);
        check (again, h.copy);

        if (! again.success || again.points.size() != result.points.size())
            __builtin_trap();

        for (size_t i = 0; i < result.points.size(); ++i)
            if (again.points[i].x != result.points[i].x || again.points[i].y != result.points[i].y
                || again.points[i].c != result.points[i].c)
                __builtin_trap();
    }

    return 0;
}
