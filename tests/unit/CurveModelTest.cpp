/*
 * Checks CurveModel from two sides: as a view of one band's curve parameters in a host, and as
 * static functions that work on plain point lists. The fixture binds the model to the mid band;
 * tests write through the model and read the raw parameters, or set the parameters and read
 * through the model, so neither direction is checked against itself. A listener records the order
 * of gestures and changes the host sees. The evaluation and grid step tests need no host, apart
 * from the one that compares the model's curve with the engine's evaluateCurve.
 */
#include <gtest/gtest.h>

#include "editor/widgets/CurveModel.h"
#include "processor/ParameterLayout.h"
#include "support/ParameterHost.h"

#include <random>

namespace
{
    using PointList = CurveModel::PointList;

    // The host is declared before the model, so it is built first and destroyed last, and the
    // parameters outlive the model bound to them.
    struct CurveModelTest : ::testing::Test
    {
        ParameterHost host;
        CurveModel model;

        void SetUp() override { model.bind (host.apvts, Band::mid); }

        // Reads a slot straight from the parameters, bypassing the model, so a mistake shared by
        // setPoint and getPoint would still show.
        CurvePoint slot (int band, int i) const
        {
            return { host.raw (pointXId (i) + bandSuffix (band)), host.raw (pointYId (i) + bandSuffix (band)),
                     host.raw (pointCId (i) + bandSuffix (band)) };
        }
    };

    // Records gestures and value changes in the order the host would see them.
    struct GestureLog : juce::AudioProcessorListener
    {
        // The kind is 'b' for a gesture beginning, 'v' for a value change and 'e' for a gesture
        // ending; the index is the parameter's position in the processor.
        struct Event { char kind; int index; };
        std::vector<Event> events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'v', index }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }
    };

    juce::String idOf (juce::AudioProcessor& processor, int index)
    {
        // The cast result is used unchecked, so the index must belong to a RangedAudioParameter.
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    // Compares with a small tolerance because values pass through the parameters' normalised range
    // on the way.
    void expectPoint (CurvePoint actual, CurvePoint expected, const std::string& where)
    {
        EXPECT_NEAR (actual.x, expected.x, 1e-6f) << where;
        EXPECT_NEAR (actual.y, expected.y, 1e-6f) << where;
        EXPECT_NEAR (actual.c, expected.c, 1e-6f) << where;
    }
}

//==============================================================================
TEST_F (CurveModelTest, ApplyWritesTheFirst32PointsOfALongerList)
{
    // No y goes above 0.8, so none of these points looks like the end mark at (1, 1), and the
    // count checked at the end is the full 32.
    PointList points;
    for (int i = 0; i < 40; ++i)
        points.push_back ({ (float) i / 40.0f, (float) (i % 5) / 5.0f, (float) (i % 3) - 1.0f });

    model.applyPoints (points);

    for (int i = 0; i < 32; ++i)
        expectPoint (slot (Band::mid, i), points[(size_t) i], "slot " + std::to_string (i));

    EXPECT_EQ (model.getNumPoints(), 32);
}

TEST_F (CurveModelTest, ApplyParksTheSlotsPastAShortListAndClampsValues)
{
    // Five points are set first, so slots 3 and 4 hold old values that a shorter list has to
    // overwrite. If they stayed, the old points would reappear behind the new ones.
    host.setCurve (Band::mid, { { 0, 0.1f, 0.5f }, { 0.1f, 0.2f, 0 }, { 0.2f, 0.3f, 0 }, { 0.3f, 0.4f, 0 }, { 0.4f, 0.5f, 0 } });

    model.applyPoints ({ { -0.5f, 2.0f, -3.0f }, { 0.5f, 0.25f, 0.75f }, { 1.0f, 0.0f, 9.0f } });

    expectPoint (slot (Band::mid, 0), { 0.0f, 1.0f, -1.0f }, "slot 0 clamped");
    expectPoint (slot (Band::mid, 1), { 0.5f, 0.25f, 0.75f }, "slot 1");
    expectPoint (slot (Band::mid, 2), { 1.0f, 0.0f, 1.0f }, "slot 2 clamped");

    // Unused slots are parked at (1, 1, 0), the position that marks the end of the list.
    for (int i = 3; i < 32; ++i)
        expectPoint (slot (Band::mid, i), { 1.0f, 1.0f, 0.0f }, "slot " + std::to_string (i));

    // Only the bound band is written.
    expectPoint (slot (Band::low, 1), { DefaultCurve::x[1], DefaultCurve::y[1], DefaultCurve::c[1] }, "low band");
}

TEST_F (CurveModelTest, ApplyOfAnEmptyListWritesNothing)
{
    host.setCurve (Band::mid, { { 0, 0.3f, 0 }, { 0.5f, 0.6f, 0 } });
    GestureLog log;
    // The listener is added after the curve is set up, so the log would show nothing but what
    // applyPoints does.
    host.addListener (&log);

    model.applyPoints ({});

    host.removeListener (&log);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (model.getNumPoints(), 2);
}

TEST_F (CurveModelTest, ApplyOpensAGestureOnAll96ParametersInSlotOrderAroundTheWrites)
{
    GestureLog log;
    host.addListener (&log);
    model.applyPoints ({ { 0, 0.5f, 0 }, { 0.5f, 0.0f, 0 } });
    host.removeListener (&log);

    // 32 slots with three parameters each make 96, and each gets a begin, a change and an end. The
    // list has two points, so the parked slots must report as well.
    ASSERT_EQ (log.events.size(), 3u * 96u);

    for (int phase = 0; phase < 3; ++phase)
    {
        const char kind = "bve"[phase];

        for (int k = 0; k < 96; ++k)
        {
            // The log is three blocks of 96: all begins, then all changes, then all ends. Within a
            // block k / 3 is the slot and k % 3 the field, so event 100 is phase 1 with k = 4: the
            // change of y in slot 1.
            const auto& event = log.events[(size_t) (phase * 96 + k)];
            const auto slotIndex = k / 3;
            const juce::String expected = (k % 3 == 0 ? pointXId (slotIndex) : k % 3 == 1 ? pointYId (slotIndex)
                                                                                          : pointCId (slotIndex)) + "_mid";
            EXPECT_EQ (event.kind, kind) << "event " << phase * 96 + k;
            EXPECT_EQ (idOf (host, event.index), expected) << "event " << phase * 96 + k;
        }
    }
}

//==============================================================================
TEST_F (CurveModelTest, UsedPointsEndAtTheFirstSlotAtFullLevelAndPosition)
{
    struct Case { std::vector<std::array<float, 3>> slots; int used; };
    const Case cases[] = {
        { { { 0, 0, 0 }, { 1, 0.5f, 0 } }, 2 },                                  // x = 1 alone does not end the list
        { { { 0, 0, 0 }, { 0.5f, 1, 0 }, { 1, 1, 0 }, { 0.2f, 0.2f, 0 } }, 2 },  // y = 1 alone neither; hidden points stay hidden
        { { { 0, 0, 0 }, { 0.99995f, 0.99995f, 0 } }, 1 },                       // the mark is 0.9999, not exactly 1
        { { { 1, 1, 0 } }, 0 },
    };

    for (const auto& c : cases)
    {
        int i = 0;
        for (const auto& s : c.slots)
            host.setPoint (Band::mid, i++, s[0], s[1], s[2]);
        // Parks the remaining slots, so values from the previous case cannot add to the count.
        for (; i < 32; ++i)
            host.setPoint (Band::mid, i, 1, 1, 0);

        EXPECT_EQ (model.getNumPoints(), c.used);
        EXPECT_EQ ((int) model.getPoints().size(), c.used);
    }

    // Here x stops at 31/32 and y is 0.5, so no slot carries the end mark and the count must stop
    // at the last slot by itself.
    for (int i = 0; i < 32; ++i)
        host.setPoint (Band::mid, i, (float) i / 32.0f, 0.5f, 0.0f);
    EXPECT_EQ (model.getNumPoints(), 32);
}

TEST_F (CurveModelTest, SetPointWritesRealUnitsAndGetPointReadsThemBack)
{
    model.setPoint (5, { 0.25f, 0.75f, -0.5f });

    expectPoint (slot (Band::mid, 5), { 0.25f, 0.75f, -0.5f }, "raw values");
    expectPoint (model.getPoint (5), { 0.25f, 0.75f, -0.5f }, "getPoint");
    // c is stored normalised from -1..1: 0.25 on the parameter.
    EXPECT_NEAR (host.apvts.getParameter ("wendle_point_c_5_mid")->getValue(), 0.25f, 1e-6f);
}

TEST (CurveModelBinding, AMissingParameterReadsAsOne)
{
    // Every field of a missing parameter reads as 1, which makes slot 0 look like the end mark, so
    // an unbound model counts as empty.
    CurveModel unbound;
    expectPoint (unbound.getPoint (3), { 1.0f, 1.0f, 1.0f }, "unbound slot");
    EXPECT_EQ (unbound.getNumPoints(), 0);
    unbound.applyPoints ({ { 0, 0, 0 } });  // nothing to write to, and nothing breaks
}

//==============================================================================
TEST_F (CurveModelTest, EvaluatePointsAgreesWithTheEngineOnTheSameCurve)
{
    // A fixed seed gives the same curves on each run, so a failure can be repeated.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    CurveParameterBinding binding;
    bindCurveParameters (binding, host.apvts, Band::mid);

    for (int trial = 0; trial < 20; ++trial)
    {
        PointList points;
        float x = 0.0f;
        const int count = 2 + trial % 12;

        for (int i = 0; i < count; ++i)
        {
            points.push_back ({ x, unit (random), unit (random) * 2.0f - 1.0f });
            // Every third gap is a vertical step.
            x = juce::jmin (0.999f, x + (i % 3 == 2 ? 0.0f : unit (random) * 0.15f));
        }

        model.applyPoints (points);

        for (int k = 0; k <= 200; ++k)
        {
            const auto phase = (float) k / 200.0f;
            // The engine's evaluation keeps a segment in the binding. Resetting it makes each
            // phase start from the same state, not from where the previous phase or trial ended.
            binding.cachedSegment = 0;
            EXPECT_NEAR (CurveModel::evaluatePoints (points, phase), evaluateCurve (binding, phase), 1e-5f)
                << "trial " << trial << " phase " << phase;
        }
    }
}

TEST (CurveModelEvaluate, ClampsPhaseAndHandlesShortLists)
{
    const PointList rising { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.0f } };

    // Phases outside 0..1 are clamped, so -3 reads the start of the curve and 7 the end. An empty
    // list is nothing but padding and gives full level.
    EXPECT_FLOAT_EQ (CurveModel::evaluatePoints (rising, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ (CurveModel::evaluatePoints (rising, 0.25f), 0.25f);
    // Padded with (1, 1): the list rises on to full level at x = 1.
    EXPECT_FLOAT_EQ (CurveModel::evaluatePoints (rising, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ (CurveModel::evaluatePoints (rising, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ (CurveModel::evaluatePoints ({}, 0.3f), 1.0f);

    // Curvature c gives the exponent 8^-c: c = 1 leaves the start fast.
    const PointList bent { { 0.0f, 0.0f, 1.0f }, { 1.0f, 0.5f, 0.0f } };
    // The exponent is 1/8, and 0.5 to that power is about 0.917, so halfway along the segment the
    // level is about 0.459 where a straight line would give 0.25.
    EXPECT_NEAR (CurveModel::evaluatePoints (bent, 0.5f), 0.5f * std::pow (0.5f, 0.125f), 1e-6f);
}

//==============================================================================
TEST (CurveModelStep, LastCellAtFullLevelClosesBelowTheUnusedMark)
{
    const PointList ramp { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.0f } };
    // With four cells, 0.9 falls in the last one, 0.75 to 1. A closing point at exactly (1, 1)
    // would be read as the end of the list and lost, so it is placed at x 0.999.
    const auto result = CurveModel::paintGridStep (ramp, 4, 0.9f, 1.0f);

    ASSERT_FALSE (result.empty());
    expectPoint (result.back(), { 0.999f, 1.0f, 0.0f }, "closing point");
    EXPECT_FALSE (CurveModel::isUnused (result.back()));

    // Below full level the step runs to x = 1 itself.
    expectPoint (CurveModel::paintGridStep (ramp, 4, 0.9f, 0.4f).back(), { 1.0f, 0.4f, 0.0f }, "closing below 1");
}

TEST (CurveModelStep, AStepReplacesOnlyItsCellOnAStraightCurve)
{
    const PointList ramp { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.8f, 0.0f } };
    const auto result = CurveModel::paintGridStep (ramp, 8, 0.3f, 0.9f);  // cell 2: 0.25 .. 0.375

    ASSERT_FALSE (result.empty());

    for (int k = 0; k <= 100; ++k)
    {
        const auto x = (float) k / 100.0f;
        // The edges of the step are vertical, so the value right at an edge could be either
        // side's. The margin leaves out such samples; here that is x = 0.25.
        const auto inside = x > 0.25f + 1e-3f && x < 0.375f - 1e-3f;
        const auto outside = x < 0.25f - 1e-3f || x > 0.375f + 1e-3f;

        if (inside)
        {
            EXPECT_NEAR (CurveModel::evaluatePoints (result, x), 0.9f, 1e-6f) << x;
        }
        else if (outside)
        {
            EXPECT_NEAR (CurveModel::evaluatePoints (result, x), 0.8f * x, 1e-3f) << x;
        }
    }

    for (size_t i = 1; i < result.size(); ++i)
        EXPECT_LE (result[i - 1].x, result[i].x) << "points stay sorted";
}

TEST (CurveModelStep, RefusesWhatItCannotPaint)
{
    // 31 points: painting a middle cell of 32 adds the step's four corners minus none it
    // replaces, so the result would need more than 32.
    PointList dense;
    for (int i = 0; i < 31; ++i)
        dense.push_back ({ (float) i / 31.0f, (float) (i % 2), 0.0f });

    EXPECT_TRUE (CurveModel::paintGridStep (dense, 32, 0.5f, 0.5f).empty());
    // A grid of zero or fewer cells has nothing to paint. Refusal is signalled by an empty list,
    // so callers must test for that before they apply or index the result.
    EXPECT_TRUE (CurveModel::paintGridStep (dense, 0, 0.5f, 0.5f).empty());
    EXPECT_TRUE (CurveModel::paintGridStep (dense, -4, 0.5f, 0.5f).empty());
}

TEST (CurveModelStep, FirstCellStartsAtZeroWithoutAJoiningPoint)
{
    const PointList flat { { 0.0f, 0.6f, 0.0f }, { 0.999f, 0.6f, 0.0f } };
    const auto result = CurveModel::paintGridStep (flat, 4, 0.1f, 0.2f);

    ASSERT_GE (result.size(), 3u);
    // There is no curve to the left of x 0 to join, so the old point at (0, 0.6) is replaced and
    // not kept under the step. On the right, two points share x 0.25: the first ends the step and
    // the second returns to the old level of 0.6.
    expectPoint (result[0], { 0.0f, 0.2f, 0.0f }, "step start");
    expectPoint (result[1], { 0.25f, 0.2f, 0.0f }, "step end");
    expectPoint (result[2], { 0.25f, 0.6f, 0.0f }, "back to the curve");
}
