#include "editor/widgets/FactoryShapes.h"

#include <cmath>
#include <cstring>

namespace
{
    // The last point of a shape that ends at full level: a point at (1, 1) would read as an
    // unused slot and drop out of the band's list.
    constexpr float fullLevelEnd = 0.999f;

    CurvePoint endPoint (float level) noexcept
    {
        return { level >= 1.0f ? fullLevelEnd : 1.0f, level, 0.0f };
    }

    // The curvature c that makes a segment from 0 to 1 pass through `middle` at its centre:
    // 0.5^(8^-c) = middle, so 8^-c = log(middle) / log(0.5).
    float curvatureThroughMiddle (float middle) noexcept
    {
        const auto exponent = std::log (middle) / std::log (0.5f);
        return std::fmax (-1.0f, std::fmin (1.0f, -std::log (exponent) / std::log (8.0f)));
    }

    std::vector<FactoryShapes::Shape> buildLibrary()
    {
        using S = FactoryShapes;
        std::vector<FactoryShapes::Shape> shapes;

        shapes.push_back ({ "Ramp Up", { { 0.0f, 0.0f, 0.0f }, endPoint (1.0f) } });
        shapes.push_back ({ "Ramp Down", { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } });

        // Sidechain-style ducks: silent on the beat, recovering with a curve that leaves the
        // floor fast (c > 0) and settles into full level.
        shapes.push_back ({ "Duck Fast", { { 0.0f, 0.0f, 0.55f }, { 0.28f, 1.0f, 0.0f }, endPoint (1.0f) } });
        shapes.push_back ({ "Duck Slow", { { 0.0f, 0.0f, 0.3f }, { 0.8f, 1.0f, 0.0f }, endPoint (1.0f) } });

        // Quiet on the beat, swelling into full level on the off-beat and held there, then
        // let down late (c < 0 holds the start level) towards the next beat.
        shapes.push_back ({ "Off-Beat Pump", { { 0.0f, 0.0f, -0.35f }, { 0.5f, 1.0f, 0.0f },
                                               { 0.7f, 1.0f, -0.5f }, { 1.0f, 0.0f, 0.0f } } });

        shapes.push_back ({ "Gate 1/8", S::steps ({ 1, 0, 1, 0, 1, 0, 1, 0 }) });
        shapes.push_back ({ "Gate 1/16", S::steps ({ 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 }) });
        shapes.push_back ({ "Stutter", S::steps ({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0 }) });
        shapes.push_back ({ "Square", S::steps ({ 1, 0 }) });
        shapes.push_back ({ "Stairs", S::steps ({ 0.25f, 0.5f, 0.75f, 1.0f }) });

        shapes.push_back ({ "Triangle", { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } });
        shapes.push_back ({ "Sine Swell", S::sineSwell (16) });

        // Rises late and steeply (c < 0 stays low, then moves) and is cut just before the
        // cycle ends, like a reversed tail.
        shapes.push_back ({ "Reverse Swell", { { 0.0f, 0.0f, -0.65f }, { 0.92f, 1.0f, 0.0f },
                                               { 0.96f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } });

        shapes.push_back ({ "Flat", { { 0.0f, 1.0f, 0.0f }, endPoint (1.0f) } });

        return shapes;
    }
}

std::vector<CurvePoint> FactoryShapes::steps (const std::vector<float>& levels)
{
    std::vector<CurvePoint> points;

    if (levels.empty())
        return points;

    const auto n = (float) levels.size();
    points.push_back ({ 0.0f, levels.front(), 0.0f });

    for (size_t k = 1; k < levels.size(); ++k)
    {
        if (levels[k] == levels[k - 1])
            continue;

        const auto edge = (float) k / n;
        points.push_back ({ edge, levels[k - 1], 0.0f });
        points.push_back ({ edge, levels[k], 0.0f });
    }

    points.push_back (endPoint (levels.back()));
    return points;
}

std::vector<CurvePoint> FactoryShapes::sineSwell (int segments)
{
    const auto value = [] (float x) { return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * x); };

    std::vector<CurvePoint> points;

    for (int i = 0; i <= segments; ++i)
    {
        const auto x0 = (float) i / (float) segments;
        CurvePoint point { x0, value (x0), 0.0f };

        if (i < segments)
        {
            const auto x1 = (float) (i + 1) / (float) segments;
            const auto y1 = value (x1);
            const auto span = y1 - point.y;

            if (std::abs (span) > 1.0e-6f)
                point.c = curvatureThroughMiddle ((value (0.5f * (x0 + x1)) - point.y) / span);
        }

        points.push_back (point);
    }

    return points;
}

const std::vector<FactoryShapes::Shape>& FactoryShapes::getAll()
{
    static const auto library = buildLibrary();
    return library;
}

const FactoryShapes::Shape* FactoryShapes::find (const char* name)
{
    for (const auto& shape : getAll())
        if (std::strcmp (shape.name, name) == 0)
            return &shape;

    return nullptr;
}
