#pragma once

#include "engine/CurveCore.h"

#include <vector>

// The curves the shape strip offers. Each is a list of at most 32 points sorted by x that ends
// below (1, 1), so every point stays a used point once written to a band. Pure data, no GUI.
class FactoryShapes
{
public:
    struct Shape
    {
        const char* name;
        std::vector<CurvePoint> points;
    };

    // The library in the order the strip shows it; built once, on first use.
    static const std::vector<Shape>& getAll();

    // The shape called name, or nullptr.
    static const Shape* find (const char* name);

    // Builders, public so that a test can check them on their own.

    // A pattern of flat steps on equal cells of the cycle, with vertical edges between cells
    // of different level. Adjacent equal cells merge; the last point sits at the cycle's end.
    static std::vector<CurvePoint> steps (const std::vector<float>& levels);

    // A smooth rise and fall (0.5 - 0.5 cos 2 pi x) from points at every 1/segments of the
    // cycle, each segment's curvature fitted to pass through the true value at its middle.
    static std::vector<CurvePoint> sineSwell (int segments);
};
