/*
 * Checks the built-in curve shapes as data, as curves evaluated at chosen positions, and as output
 * of the step builder. Shapes come from FactoryShapes, as the whole list or one by name, and
 * CurveModel::evaluatePoints turns their points into a level at x, so a fault in the evaluation
 * fails these tests too. The tests share no state of their own and can run in any order.
 */
#include <gtest/gtest.h>

#include "editor/widgets/CurveModel.h"
#include "editor/widgets/FactoryShapes.h"

#include <cmath>
#include <set>
#include <string>

TEST (FactoryShapes, EveryShapeIsAValidCurveOfAtMost32UsedPoints)
{
    const auto& shapes = FactoryShapes::getAll();
    ASSERT_GE (shapes.size(), 12u);

    std::set<std::string> names;

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        EXPECT_TRUE (names.insert (shape.name).second) << "names are unique";

        // Must stop the test when it fails: front() below needs at least one point.
        ASSERT_GE (shape.points.size(), 2u);
        ASSERT_LE (shape.points.size(), 32u);
        EXPECT_EQ (shape.points.front().x, 0.0f) << "a band's first point sits at x = 0";

        for (size_t i = 0; i < shape.points.size(); ++i)
        {
            const auto& p = shape.points[i];
            EXPECT_TRUE (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f && p.c >= -1.0f && p.c <= 1.0f) << i;
            // A point at (1, 1) would read as an unused slot and cut the shape short.
            EXPECT_FALSE (CurveModel::isUnused (p)) << i;
            if (i > 0)
            {
                // Equal x is allowed, because two points at the same x form a vertical edge; only
                // a step backwards fails.
                EXPECT_LE (shape.points[i - 1].x, p.x) << i;
            }
        }
    }

    for (const auto* name : { "Ramp Up", "Ramp Down", "Duck Fast", "Duck Slow", "Gate 1/8", "Gate 1/16", "Triangle",
                              "Sine Swell", "Square", "Stutter", "Reverse Swell", "Off-Beat Pump" })
        EXPECT_NE (FactoryShapes::find (name), nullptr) << name;

    EXPECT_EQ (FactoryShapes::find ("No such shape"), nullptr);
}

TEST (FactoryShapes, ShapesSoundTheWayTheyAreNamed)
{
    // Needs a name that find knows, since the pointer is dereferenced directly. The test above
    // checks that each name used here exists.
    const auto value = [] (const char* name, float x) { return CurveModel::evaluatePoints (FactoryShapes::find (name)->points, x); };

    EXPECT_LT (value ("Ramp Up", 0.1f), value ("Ramp Up", 0.9f));
    EXPECT_GT (value ("Ramp Down", 0.1f), value ("Ramp Down", 0.9f));

    // Ducks: down on the beat, back up well before the next; the fast one recovers sooner.
    for (const auto* duck : { "Duck Fast", "Duck Slow" })
    {
        EXPECT_LT (value (duck, 0.01f), 0.5f) << duck;
        EXPECT_NEAR (value (duck, 0.95f), 1.0f, 1e-6f) << duck;
    }
    EXPECT_GT (value ("Duck Fast", 0.2f), value ("Duck Slow", 0.2f));
    EXPECT_NEAR (value ("Duck Fast", 0.3f), 1.0f, 1e-6f);

    // Gates: open and shut on alternate cells of 1/8 or 1/16 of the cycle.
    for (int cell = 0; cell < 8; ++cell)
        EXPECT_FLOAT_EQ (value ("Gate 1/8", ((float) cell + 0.5f) / 8.0f), cell % 2 == 0 ? 1.0f : 0.0f) << cell;
    // Reads at cell centres, clear of the vertical edges: cell 3 is read at 3.5 / 16 = 0.21875
    // and, being odd, must be shut.
    for (int cell = 0; cell < 16; ++cell)
        EXPECT_FLOAT_EQ (value ("Gate 1/16", ((float) cell + 0.5f) / 16.0f), cell % 2 == 0 ? 1.0f : 0.0f) << cell;

    EXPECT_FLOAT_EQ (value ("Square", 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (value ("Square", 0.75f), 0.0f);
    EXPECT_FLOAT_EQ (value ("Stutter", 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (value ("Stutter", 0.6f), 0.0f);
    EXPECT_FLOAT_EQ (value ("Triangle", 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (value ("Triangle", 0.25f), 0.5f);
    EXPECT_LT (value ("Off-Beat Pump", 0.05f), 0.1f);
    EXPECT_FLOAT_EQ (value ("Off-Beat Pump", 0.6f), 1.0f);
    EXPECT_LT (value ("Reverse Swell", 0.3f), value ("Reverse Swell", 0.85f));
    EXPECT_FLOAT_EQ (value ("Reverse Swell", 0.98f), 0.0f);
}

TEST (FactoryShapes, SineSwellFollowsTheCosineWithinAPercent)
{
    const auto points = FactoryShapes::find ("Sine Swell")->points;
    ASSERT_EQ (points.size(), 17u);

    // 401 positions against 17 points, so the error is measured between the points as well as on
    // them, and at both ends of the cycle.
    for (int k = 0; k <= 400; ++k)
    {
        const auto x = (float) k / 400.0f;
        // A raised cosine: 0 at x = 0, 0.5 at 0.25, 1 at 0.5 and back to 0 at 1.
        const auto expected = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * x);
        EXPECT_NEAR (CurveModel::evaluatePoints (points, x), expected, 0.01f) << x;
    }
}

TEST (FactoryShapes, StepsMergeEqualCellsAndKeepEdgesVertical)
{
    const auto points = FactoryShapes::steps ({ 0.5f, 0.5f, 0.0f, 1.0f });

    // Cells of a quarter: one edge at 0.5 and one at 0.75, each two points at the same x;
    // full level at the end closes at 0.999.
    const std::vector<CurvePoint> expected { { 0, 0.5f, 0 }, { 0.5f, 0.5f, 0 }, { 0.5f, 0, 0 },
                                             { 0.75f, 0, 0 }, { 0.75f, 1, 0 }, { 0.999f, 1, 0 } };
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_FLOAT_EQ (points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ (points[i].y, expected[i].y) << i;
    }

    // Sixteen alternating cells are the worst case for that count: a first point, two for each of
    // the 15 edges and a last one make 1 + 30 + 1 = 32, just the limit the first test sets for a
    // shape.
    EXPECT_EQ (FactoryShapes::steps ({ 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 }).size(), 32u);
    EXPECT_TRUE (FactoryShapes::steps ({}).empty());
}
