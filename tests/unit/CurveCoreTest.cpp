/*
 * Checks the evaluation of a curve made of 32 points, joined by 31 segments that each have their
 * own curvature. A binding holds pointers to the live parameter values plus the index of the
 * segment used last. evaluateCurve() tries that segment first, scans when it does not hold the
 * phase, and stores the one it used. Tests therefore set the cached index before evaluating and
 * often check it afterwards.
 */
#include <gtest/gtest.h>

#include "engine/CurveCore.h"
#include "tests/support/ParameterHost.h"

#include <cmath>

namespace
{
    struct CurveCoreTest : public ::testing::Test
    {
        CurveCoreTest() { bindCurveParameters (binding, parameters.apvts, Band::mid); }

        // Sets the starting segment explicitly, so a result does not depend on what an earlier
        // evaluation left in the cache.
        float evaluateFresh (float phase, int cached = 0)
        {
            binding.cachedSegment.store (cached);
            return evaluateCurve (binding, phase);
        }

        ParameterHost parameters;
        CurveParameterBinding binding;
    };
}

TEST_F (CurveCoreTest, BindsTheBandsPointParametersInOrder)
{
    CurveParameterBinding high;
    bindCurveParameters (high, parameters.apvts, Band::high);
    EXPECT_EQ (high.points[10], parameters.apvts.getRawParameterValue ("wendle_point_x_10_high"));
    // The pointer array holds 32 x values, then 32 y values, then 32 curvatures. Point 10 thus has
    // its y at index 42, and point 31 its curvature at index 95.
    EXPECT_EQ (high.points[10 + 32], parameters.apvts.getRawParameterValue ("wendle_point_y_10_high"));
    EXPECT_EQ (high.points[31 + 64], parameters.apvts.getRawParameterValue ("wendle_point_c_31_high"));

    CurveParameterBinding stray;
    // Band 7 does not exist, and binding it falls back to the mid band.
    bindCurveParameters (stray, parameters.apvts, 7);
    EXPECT_EQ (stray.points[0], parameters.apvts.getRawParameterValue ("wendle_point_x_0_mid"));

    for (auto* pointer : binding.points)
        EXPECT_NE (pointer, nullptr);
}

TEST_F (CurveCoreTest, DefaultCurveAtKnownPhases)
{
    const auto riseStart = 0.02f;
    const auto riseEnd = 0.5322649f;
    // Halfway along the rise t is 0.5, so the expected value there is 0.5^8, about 0.0039.
    const auto midRise = 0.5f * (riseStart + riseEnd);

    const struct { float phase; float expected; } cases[] = {
        { 0.0f, 0.9904829f },
        { 0.01f, 0.5f * 0.9904829f },                                                  // straight dip
        { riseStart, 0.0f },
        { midRise, std::pow ((midRise - riseStart) / (riseEnd - riseStart), 8.0f) },  // c = -1: t^8
        { riseEnd, 1.0f },
        { 0.8f, 1.0f },
        { 1.0f, 1.0f },
        { -0.5f, 0.9904829f },                                                        // clamped to 0
        { 1.5f, 1.0f },                                                               // clamped to 1
    };

    // Starting from the first and from the last segment must give the same value, as the cache may
    // speed up the search but not change the result here.
    for (const auto& c : cases)
    {
        EXPECT_NEAR (evaluateFresh (c.phase), c.expected, 1.0e-6f) << "phase " << c.phase;
        EXPECT_NEAR (evaluateFresh (c.phase, 30), c.expected, 1.0e-6f) << "phase " << c.phase << " from segment 30";
    }
}

TEST_F (CurveCoreTest, CurvatureIsEightToTheMinusC)
{
    // The exponent applied to t is 8^-c. For c = 0.5 that is 1 / sqrt (8), about 0.354, which
    // lifts t = 0.25 to roughly 0.613.
    const struct { float c; float t; float expected; } cases[] = {
        { -1.0f, 0.5f, 0.00390625f },                // t^8
        { 0.0f, 0.5f, 0.5f },                        // straight line
        { 1.0f, 0.5f, std::pow (0.5f, 0.125f) },     // t^(1/8)
        { 0.5f, 0.25f, std::pow (0.25f, 1.0f / std::sqrt (8.0f)) },
        { -1.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // One segment from (0.2, 0.1) to (0.6, 0.9): value = 0.1 + 0.8 * t^(8^-c).
        parameters.setCurve (Band::mid, { { 0.0f, 0.1f, 0.0f }, { 0.2f, 0.1f, c.c }, { 0.6f, 0.9f, 0.0f } });
        EXPECT_NEAR (evaluateFresh (0.2f + 0.4f * c.t), 0.1f + 0.8f * c.expected, 2.0e-6f) << "c " << c.c;
    }
}

TEST_F (CurveCoreTest, PhaseLeftOfTheFirstPointUsesTheLastSegment)
{
    parameters.setCurve (Band::mid, { { 0.3f, 0.2f, 0.0f }, { 0.6f, 0.8f, 0.0f } });
    // Point 30 starts the last segment, and its y of 0.25 makes a fallback to that segment
    // recognisable.
    parameters.setPoint (Band::mid, 30, 1.0f, 0.25f, 0.0f);

    EXPECT_FLOAT_EQ (evaluateFresh (0.1f), 0.25f);
    EXPECT_EQ (binding.cachedSegment.load(), 30);
    // Halfway between 0.3 and 0.6, so the straight line from 0.2 to 0.8 gives 0.5. The search must
    // also recover from the cached 30 left by the fallback.
    EXPECT_FLOAT_EQ (evaluateFresh (0.45f), 0.5f);
    EXPECT_EQ (binding.cachedSegment.load(), 0);
}

TEST_F (CurveCoreTest, VerticalStepsAndNarrowSegments)
{
    // A step at 0.5 from 0.2 up to 0.9, and a segment 5e-7 wide at 0.8 down to 0.
    parameters.setCurve (Band::mid, { { 0.0f, 0.2f, 0.0f },
                                      { 0.5f, 0.2f, 0.0f },
                                      { 0.5f, 0.9f, 0.0f },
                                      { 0.8f, 0.9f, 0.0f },
                                      { 0.8000005f, 0.0f, 0.0f } });

    // Both ends of a segment count as inside it, so phase 0.5 belongs to segments 0, 1 and 2 at
    // once. The cached index decides between them, and segment 10 does not hold 0.5, which forces
    // the scan.
    const struct { float phase; int cached; float expected; int segmentUsed; } cases[] = {
        { 0.4999f, 0, 0.2f, 0 },
        { 0.5f, 0, 0.2f, 0 },         // on the step: the segment used last wins
        { 0.5f, 2, 0.9f, 2 },
        { 0.5f, 10, 0.2f, 0 },        // full scan: the lowest segment that holds it
        { 0.5001f, 0, 0.9f, 2 },
        { 0.8f, 3, 0.9f, 3 },         // narrower than 1e-6: y0, no division
        { 0.8000002f, 3, 0.9f, 3 },
        { 0.9f, 0, 0.5f, 4 },         // halfway up to the parked point (1, 1)
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (evaluateFresh (c.phase, c.cached), c.expected, 2.0e-6f) << "phase " << c.phase << " cached " << c.cached;
        EXPECT_EQ (binding.cachedSegment.load(), c.segmentUsed) << "phase " << c.phase << " cached " << c.cached;
    }
}

TEST_F (CurveCoreTest, CachedIndexOutOfRangeIsClampedBeforeUse)
{
    // Valid segments run from 0 to 30. 31 is a valid point but has no following point to form a
    // segment with, and the integer limits would read far outside the array if used unclamped.
    for (const auto cached : { -5, 31, 99, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        EXPECT_NEAR (evaluateFresh (0.01f, cached), 0.5f * 0.9904829f, 1.0e-6f) << cached;
        EXPECT_EQ (binding.cachedSegment.load(), 0) << cached;
    }
}

TEST (CurveCoreUnbound, DefaultsAreAnEvenLineAtZero)
{
    CurveParameterBinding unbound;

    // With no parameters bound, point i sits at x = i / 31 with y and curvature 0.
    const auto segment = getCurveSegment (unbound, 5);
    EXPECT_FLOAT_EQ (segment.x0, 5.0f / 31.0f);
    EXPECT_FLOAT_EQ (segment.x1, 6.0f / 31.0f);
    EXPECT_EQ (segment.y0, 0.0f);
    EXPECT_EQ (segment.y1, 0.0f);
    EXPECT_EQ (segment.c, 0.0f);

    // NaN compares unequal to everything, so this also proves that a NaN phase yields 0 rather
    // than passing through.
    for (const auto phase : { 0.0f, 0.3f, 0.999f, 1.0f, std::nanf ("") })
        EXPECT_EQ (evaluateCurve (unbound, phase), 0.0f) << phase;
}
