/*
 * Drives a curve editor with simulated mouse input and checks what comes out: the stored points,
 * the parameter gestures, the undo steps and the painted pixels. A typical test writes a curve
 * with setCurve, turns curve coordinates into pixels with at(), plays a gesture and reads the
 * model back. Pixel numbers throughout rest on a plot of 960 by 213 px whose top left corner is
 * (12, 12), with level 0 at the bottom. Inside a test, later steps often start from what earlier
 * ones left behind, so their order matters.
 */
#include "support/CurveEditorFixture.h"

#include "editor/widgets/BandControlRow.h"

#include <functional>

namespace
{
    using CurveEditorTest = CurveEditorFixture;

    // Points are x, level and curvature. Segment 0 rises from 0.2 to 0.8 and segment 1 falls from
    // 0.8 to 0.3, so tests can aim at either slope; the points are 480 px apart, far beyond the
    // hit radius.
    const CurveModel::PointList threePoints { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 0.3f, 0.0f } };
}

//==============================================================================
TEST_F (CurveEditorTest, MapsBetweenCurveAndScreenInsideTheInsetPlot)
{
    EXPECT_EQ (editor->getPlotArea(), juce::Rectangle<float> (12.0f, 12.0f, 960.0f, 213.0f));
    EXPECT_EQ (at (0.0f, 0.0f), juce::Point<float> (12.0f, 225.0f));
    EXPECT_EQ (at (1.0f, 1.0f), juce::Point<float> (972.0f, 12.0f));
    // A position outside the plot is clamped to its edge, here the bottom left corner, so a drag
    // that leaves the editor still yields values from 0 to 1.
    EXPECT_EQ (editor->fromScreen ({ -50.0f, 500.0f }), juce::Point<float> (0.0f, 0.0f));
    // (252 - 12) / 960 = 0.25, and the top edge is level 1.
    EXPECT_EQ (editor->fromScreen ({ 252.0f, 12.0f }), juce::Point<float> (0.25f, 1.0f));

    // At 10 px the inset leaves no plot. The conversion has to return the origin instead of
    // dividing by a width or height of zero.
    editor->setBounds (0, 0, 10, 10);
    EXPECT_TRUE (editor->getPlotArea().isEmpty());
    EXPECT_EQ (editor->fromScreen ({ 5.0f, 5.0f }), juce::Point<float> (0.0f, 0.0f));
}

TEST_F (CurveEditorTest, GridDivisionsFollowTheGridParameter)
{
    // The position in this list is the value of the grid parameter, so setGrid (3) elsewhere means
    // 8 cells and setGrid (7) means 32.
    const int expected[] = { 1, 2, 4, 8, 12, 16, 24, 32 };
    for (int index = 0; index < 8; ++index)
    {
        setGrid (index);
        EXPECT_EQ (editor->getGridDivisions(), expected[index]);
    }
}

TEST_F (CurveEditorTest, HitTestTakesTheNearestPointWithin10Pixels)
{
    setCurve (Band::mid, threePoints);
    const auto middle = at (0.5f, 0.8f);

    EXPECT_EQ (editor->hitTestPoint (middle), 1);
    EXPECT_EQ (editor->hitTestPoint (middle + juce::Point<float> (6.0f, 7.0f)), 1);   // 9.2 px
    // sqrt (64 + 36) is 10, and the limit itself no longer counts as a hit.
    EXPECT_EQ (editor->hitTestPoint (middle + juce::Point<float> (8.0f, 6.0f)), -1);  // exactly 10 px
    // This spot lies on the curve, halfway between levels 0.2 and 0.8, but 240 px from the nearest
    // point. Being on the line is not a point hit.
    EXPECT_EQ (editor->hitTestPoint (at (0.25f, 0.5f)), -1);

    // Two points 6 px apart: the nearer one wins, the first on a tie.
    setCurve (Band::mid, { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 0.50625f, 0.5f, 0.0f } });
    // Halfway is 3 px from both points, so the lower index wins. One pixel to the right makes it 4
    // px against 2 px, and point 2 takes over.
    const auto between = (at (0.5f, 0.5f) + at (0.50625f, 0.5f)) * 0.5f;
    EXPECT_EQ (editor->hitTestPoint (between), 1);
    EXPECT_EQ (editor->hitTestPoint (between + juce::Point<float> (1.0f, 0.0f)), 2);
}

TEST_F (CurveEditorTest, FindSegmentCoversEveryX)
{
    setCurve (Band::mid, threePoints);
    // A segment carries the index of its left point, so three points give segments 0 and 1.
    EXPECT_EQ (editor->findSegment (0.0f), 0);
    EXPECT_EQ (editor->findSegment (0.49f), 0);
    EXPECT_EQ (editor->findSegment (0.7f), 1);
    // The last point's own x belongs to the segment before it; an index of 2 would name a segment
    // with no right end.
    EXPECT_EQ (editor->findSegment (1.0f), 1);

    setCurve (Band::mid, { { 0.0f, 0.5f, 0.0f }, { 0.4f, 0.2f, 0.0f } });
    EXPECT_EQ (editor->findSegment (0.9f), 0) << "right of all points: the last segment";

    // With a single point there is no segment, yet the result is still 0 and not -1. Callers can't
    // use findSegment to learn whether there is something to bend; the mouse handling decides that
    // separately, as the test with 32 points shows.
    setCurve (Band::mid, { { 0.0f, 0.5f, 0.0f } });
    EXPECT_EQ (editor->findSegment (0.9f), 0);
}

//==============================================================================
TEST_F (CurveEditorTest, DraggingThePointKeepsTheFirstAtZeroAndOthersBetweenNeighbours)
{
    setCurve (Band::mid, threePoints);

    // The drag moves sideways as well as up, but the first point takes over just the level,
    // because the curve has to begin at x = 0.
    dragGesture (at (0.0f, 0.2f), at (0.3f, 0.6f));
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (0).x, 0.0f);
    EXPECT_NEAR (editor->getModel().getPoint (0).y, 0.6f, 0.01f);

    // Past its right neighbour the middle point stops at it; past its left one likewise.
    dragGesture (at (0.5f, 0.8f), at (0.9f + 0.5f, 0.4f));
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (1).x, 1.0f);
    // Both points now sit at x = 1, at levels 0.4 and 0.3, which is about 21 px apart. Pressing 3
    // px left of the upper one therefore picks point 1 again, and the drag sends it beyond the
    // left end.
    dragGesture (at (1.0f, 0.4f) + juce::Point<float> (-3.0f, 0.0f), at (-0.2f, 0.4f));
    EXPECT_EQ (editor->getNumPoints(), 3);

    // Curvature is kept while a point moves.
    setCurve (Band::mid, { { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, -0.6f }, { 1.0f, 0.3f, 0.0f } });
    dragGesture (at (0.5f, 0.8f), at (0.4f, 0.5f));
    // 0.002 of the plot width is just under 2 px, which leaves room for pixel rounding of the
    // mouse position.
    EXPECT_NEAR (editor->getModel().getPoint (1).x, 0.4f, 0.002f);
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (1).c, -0.6f);
}

TEST_F (CurveEditorTest, ALeftNeighbourBoundsTheDraggedPoint)
{
    setCurve (Band::mid, threePoints);
    dragGesture (at (1.0f, 0.3f), at (0.1f, 0.3f));
    // The point stops at its neighbour's x and not short of it. Equal x values are valid: two
    // points on one x form a vertical step, as in the square drawn further down.
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (2).x, 0.5f);
}

TEST_F (CurveEditorTest, APointDraggedIntoTheTopRightCornerStaysAPoint)
{
    setCurve (Band::mid, threePoints);
    // The extra 20 px push the mouse outside the plot, so clamping would put the point exactly on
    // (1, 1).
    dragGesture (at (1.0f, 0.3f), at (1.0f, 1.0f) + juce::Point<float> (20.0f, -20.0f));

    ASSERT_EQ (editor->getNumPoints(), 3);
    const auto last = editor->getModel().getPoint (2);
    EXPECT_FLOAT_EQ (last.y, 1.0f);
    // At full level x is held just below 1, which keeps the point off the corner itself and the
    // count at three. At level 0.4 a dragged point does reach x = 1, as the neighbour test above
    // shows.
    EXPECT_FLOAT_EQ (last.x, 0.999f);
}

TEST_F (CurveEditorTest, PointDragOpensAndClosesGesturesOnItsXAndY)
{
    setCurve (Band::mid, threePoints);

    press (at (0.5f, 0.8f));
    EXPECT_EQ (editor->getDraggedPoint(), 1);
    // The curvature parameter is absent from the set, since moving a point leaves it alone. The
    // IDs hold the point's index and the band.
    EXPECT_EQ (gestures.open, (std::set<juce::String> { "wendle_point_x_1_mid", "wendle_point_y_1_mid" }));

    // No drag came between press and release; the gestures opened by the press must be closed all
    // the same.
    release (at (0.5f, 0.8f));
    EXPECT_EQ (editor->getDraggedPoint(), -1);
    EXPECT_TRUE (gestures.open.empty());
}

TEST_F (CurveEditorTest, SegmentDragBendsTheCurveTheWayTheMouseMoves)
{
    // y0 and y1 are the levels at the two ends of the first segment. dy is in screen pixels, so a
    // negative value moves the mouse up.
    struct Case { const char* what; float y0, y1; float dy; float expected; };
    // 150 px of travel change the curvature by 1: 30 px give 0.2 and 15 px give 0.1. The sign
    // flips on a falling segment, so that the line follows the mouse there too. 600 px would give
    // 4 and end at the limit of 1.
    const Case cases[] = {
        { "rising, up", 0.2f, 0.8f, -30.0f, 0.2f },
        { "rising, down", 0.2f, 0.8f, 30.0f, -0.2f },
        { "falling, up", 0.8f, 0.2f, -30.0f, -0.2f },
        { "falling, down", 0.8f, 0.2f, 30.0f, 0.2f },
        { "flat counts as rising", 0.5f, 0.5f, -15.0f, 0.1f },
        { "clamped", 0.2f, 0.8f, -600.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        setCurve (Band::mid, { { 0.0f, c.y0, 0.0f }, { 0.5f, c.y1, 0.0f }, { 1.0f, 0.5f, 0.0f } });
        // Level 0.05 is well below the line. A segment is picked by the mouse's x alone, as long
        // as no point is within reach.
        const auto start = at (0.25f, 0.05f);

        press (start);
        EXPECT_EQ (editor->getDraggedSegment(), 0) << c.what;
        // The bend of a segment is stored as the curvature of its left point, so a single
        // parameter takes part in the gesture.
        EXPECT_EQ (gestures.open, (std::set<juce::String> { "wendle_point_c_0_mid" })) << c.what;
        dragTo (start + juce::Point<float> (0.0f, c.dy));
        release (start + juce::Point<float> (0.0f, c.dy));

        EXPECT_NEAR (editor->getModel().getPoint (0).c, c.expected, 1e-5f) << c.what;
        EXPECT_TRUE (gestures.open.empty()) << c.what;
    }
}

TEST_F (CurveEditorTest, PastTheLastOfThirtyTwoPointsNothingIsDragged)
{
    // Right of the last point the curve holds its level; no segment lies there to bend, and the
    // one before the last point stays as it is.
    CurveModel::PointList points;
    // The last point lands on 31 / 32 = 0.96875, which leaves a stretch to its right where the
    // level just holds.
    for (int i = 0; i < 32; ++i)
        points.push_back ({ (float) i / 32.0f, 0.3f, 0.0f });
    setCurve (Band::mid, points);

    editor->applyPoints (points);
    press (at (0.995f, 0.05f));
    EXPECT_EQ (editor->getDraggedSegment(), -1);
    dragTo (at (0.995f, 0.05f) + juce::Point<float> (0.0f, -60.0f));
    release (at (0.995f, 0.05f) + juce::Point<float> (0.0f, -60.0f));
    // Point 30 holds the bend of the last real segment, the one that findSegment would return for
    // this x.
    EXPECT_EQ (editor->getModel().getPoint (30).c, 0.0f);

    // 0.95 lies between 30 / 32 = 0.9375 and 0.96875, so this press does find a segment.
    press (at (0.95f, 0.05f));
    EXPECT_EQ (editor->getDraggedSegment(), 30);
    release (at (0.95f, 0.05f));
}

//==============================================================================
TEST_F (CurveEditorTest, DoubleClickAddsAPointInXOrder)
{
    setCurve (Band::mid, threePoints);
    doubleClick (at (0.25f, 0.9f));

    ASSERT_EQ (editor->getNumPoints(), 4);
    const auto added = editor->getModel().getPoint (1);
    EXPECT_NEAR (added.x, 0.25f, 0.002f);
    EXPECT_NEAR (added.y, 0.9f, 0.005f);
    EXPECT_FLOAT_EQ (added.c, 0.0f);
    // The former point 1 has moved up one slot to make room, and slot 4, the first after the four
    // points, is still free.
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (2).x, 0.5f);
    EXPECT_TRUE (CurveModel::isUnused (editor->getModel().getPoint (4)));
}

TEST_F (CurveEditorTest, DoubleClickRemovesAPointButNeverTheFirstOrBelowTwo)
{
    setCurve (Band::mid, threePoints);

    doubleClick (at (0.0f, 0.2f));
    EXPECT_EQ (editor->getNumPoints(), 3) << "the first point stays";

    doubleClick (at (0.5f, 0.8f));
    ASSERT_EQ (editor->getNumPoints(), 2);
    // The point behind the removed one moves down into slot 1 with its values intact, leaving no
    // gap in the slots.
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (1).x, 1.0f);
    EXPECT_FLOAT_EQ (editor->getModel().getPoint (1).y, 0.3f);

    doubleClick (at (1.0f, 0.3f));
    EXPECT_EQ (editor->getNumPoints(), 2) << "a curve keeps two points";
}

TEST_F (CurveEditorTest, DoubleClickWith32PointsAddsNothing)
{
    CurveModel::PointList points;
    // All 32 slots are taken. The levels stay at 0.3 or below, so the double-click at 0.9 is more
    // than 100 px from the points and asks for an insert, not a removal.
    for (int i = 0; i < 32; ++i)
        points.push_back ({ (float) i / 32.0f, i % 2 == 0 ? 0.1f : 0.3f, 0.0f });
    setCurve (Band::mid, points);
    const auto before = bandValues (Band::mid);

    doubleClick (at (0.51f, 0.9f));
    EXPECT_EQ (bandValues (Band::mid), before);
}

//==============================================================================
TEST_F (CurveEditorTest, AltClickPaintsAStepIntoTheGridCell)
{
    setCurve (Band::mid, { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.8f, 0.0f } });
    setGrid (3);  // 8 cells
    // Taken before the click, because getPoints returns the painted curve afterwards. With 8
    // cells, x = 0.3 falls into cell 2, from 0.25 to 0.375.
    const auto expected = CurveModel::paintGridStep (editor->getPoints(), 8, 0.3f, 0.9f);

    altClick (at (0.3f, 0.9f));

    const auto points = editor->getPoints();
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1e-6f) << i;
        // 2e-3 of the level range is a little under half a pixel of the plot height.
        EXPECT_NEAR (points[i].y, expected[i].y, 2e-3f) << i;
    }

    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Square");
    // An Alt click paints and is done: it must not also grab a point or segment that a following
    // mouse move would change.
    EXPECT_EQ (editor->getDraggedPoint(), -1);
    EXPECT_EQ (editor->getDraggedSegment(), -1);
}

TEST_F (CurveEditorTest, AltClickThatWouldNeedTooManyPointsChangesNothing)
{
    CurveModel::PointList points;
    // 31 points leave one free slot, which is not enough for the edges of a new step in one of the
    // 32 cells.
    for (int i = 0; i < 31; ++i)
        points.push_back ({ (float) i / 31.0f, (float) (i % 2), 0.0f });
    setGrid (7);  // 32 cells
    setCurve (Band::mid, points);
    const auto before = bandValues (Band::mid);

    asOneStep ([this] { altClick (at (0.5f, 0.5f)); });

    EXPECT_EQ (bandValues (Band::mid), before);
    // A refused step must not leave an empty entry behind, or the user's next undo would appear to
    // do nothing.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

//==============================================================================
TEST_F (CurveEditorTest, EveryGestureIsOneUndoStep)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "point drag", [this] { dragGesture (at (0.5f, 0.8f), at (0.4f, 0.3f)); } },
        { "segment drag", [this] { dragGesture (at (0.25f, 0.05f), at (0.25f, 0.05f) + juce::Point<float> (0, -40)); } },
        { "double-click insert", [this] { doubleClick (at (0.75f, 0.9f)); } },
        { "double-click remove", [this] { doubleClick (at (0.5f, 0.8f)); } },
        { "Alt step", [this] { altClick (at (0.6f, 0.1f)); } },
    };

    for (const auto& [what, gesture] : cases)
    {
        SCOPED_TRACE (what);
        // The curve is written anew for each case, since the gestures aim at fixed points; after
        // the removal case, for example, the middle point would be gone.
        setCurve (Band::mid, threePoints);
        expectOneUndoStep (Band::mid, gesture);
    }
}

TEST_F (CurveEditorTest, EditsGoToTheSelectedBandOnly)
{
    setCurve (Band::low, threePoints);
    setCurve (Band::mid, threePoints);
    // Kept from before the switch, to show that an edit on the low band leaves the mid band's
    // values alone.
    const auto mid = bandValues (Band::mid);

    editor->setBand (Band::low);
    EXPECT_EQ (editor->getBand(), 0);
    doubleClick (at (0.75f, 0.9f));

    EXPECT_EQ (bandValues (Band::mid), mid);
    EXPECT_EQ (editor->getNumPoints(), 4);

    editor->setBand (9);
    EXPECT_EQ (editor->getBand(), 1) << "any other band reads as mid";
    // The low band has four points after the insert, so three shows that the mid curve was read
    // again after the change of band.
    EXPECT_EQ (editor->getNumPoints(), 3);
}

TEST_F (CurveEditorTest, ChangingBandMidDragEndsTheOpenGesture)
{
    setCurve (Band::mid, threePoints);
    press (at (0.5f, 0.8f));
    ASSERT_TRUE (gestures.isOpen ("wendle_point_x_1_mid"));

    // The open gestures belong to mid band parameters, so they have to end as part of the switch.
    // The mouse is still down at this point, and no release follows in this test.
    editor->setBand (Band::high);
    EXPECT_TRUE (gestures.open.empty());
    EXPECT_EQ (editor->getDraggedPoint(), -1);
}

//==============================================================================
TEST_F (CurveEditorTest, HoverMarksThePointOrSegmentAndSetsTheCursor)
{
    setCurve (Band::mid, threePoints);

    moveTo (at (0.5f, 0.8f) + juce::Point<float> (3.0f, 2.0f));
    EXPECT_EQ (editor->getHoveredPoint(), 1);
    EXPECT_EQ (editor->getHoveredSegment(), -1);
    EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // The text counts points from 1, so index 1 reads as "Point 2". It shows the stored place: the
    // mouse is 3 px to the right, which would read as 0.503.
    EXPECT_TRUE (editor->getReadoutText().startsWith ("Point 2   0.500   80 %")) << editor->getReadoutText();
    EXPECT_TRUE (editor->getReadoutText().contains ("double-click to remove"));

    // The first point moves only up and down and is never removed.
    moveTo (at (0.0f, 0.2f));
    EXPECT_TRUE (editor->getReadoutText().contains ("drag up or down"));
    EXPECT_FALSE (editor->getReadoutText().contains ("remove"));

    moveTo (at (0.7f, 0.1f));
    EXPECT_EQ (editor->getHoveredPoint(), -1);
    EXPECT_EQ (editor->getHoveredSegment(), 1);
    EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_TRUE (editor->getReadoutText().startsWith ("Drag up or down to bend"));

    // Dragging shows what changes: the curvature of the bent segment, then a point's place.
    press (at (0.7f, 0.1f));
    dragTo (at (0.7f, 0.1f) + juce::Point<float> (0.0f, 30.0f));
    // 30 px / 150 = 0.2, positive because this segment falls from 0.8 to 0.3.
    EXPECT_EQ (editor->getReadoutText(), "Curve +0.20");  // a falling segment dragged down
    release (at (0.7f, 0.1f) + juce::Point<float> (0.0f, 30.0f));

    moveTo (at (0.7f, 0.1f), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    // With Alt held a click would paint instead of bend, so the segment under the mouse must not
    // light up. The percentage is the level at the mouse.
    EXPECT_EQ (editor->getHoveredSegment(), -1);
    EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    EXPECT_EQ (editor->getReadoutText(), "Click to paint this cell at 10 %");

    editor->mouseExit (event (at (0.7f, 0.1f)));
    EXPECT_EQ (editor->getHoveredPoint(), -1);
    EXPECT_EQ (editor->getHoveredSegment(), -1);
    EXPECT_TRUE (editor->getReadoutText().isEmpty());
}

//==============================================================================
TEST_F (CurveEditorTest, PaintsGridCurvePlayheadAndHandles)
{
    setCurve (Band::mid, { { 0.0f, 0.5f, 0.0f }, { 0.999f, 0.5f, 0.0f } });
    setGrid (3);
    editor->setPlayhead (0.7f, 0.5f);

    const auto image = snapshot();
    // The line isn't drawn in the plain band colour but in one adjusted for contrast with the
    // panel, so the test derives it the same way.
    const auto line = wendle::theme::ensureContrast (Palette::bandMid, Palette::panel, 3.0f);

    // The flat curve at half level: y = 12 + 213 / 2, drawn 2 px wide.
    const auto curveY = (int) at (0.3f, 0.5f).y;
    EXPECT_TRUE (near (image.getPixelAt ((int) at (0.3f, 0.5f).x, curveY), line))
        << image.getPixelAt ((int) at (0.3f, 0.5f).x, curveY).toString();

    // A vertical grid line every eighth, panel in between above the curve.
    EXPECT_EQ (image.getPixelAt (12 + 120, 40), Palette::grid);
    EXPECT_EQ (image.getPixelAt (12 + 125, 40), Palette::panel);
    EXPECT_EQ (image.getPixelAt (12 + 240, 40), Palette::grid);

    // Below the curve the band colour tints the panel.
    const auto under = image.getPixelAt (12 + 125, 200);
    EXPECT_NE (under, Palette::panel);
    EXPECT_TRUE (near (under, Palette::panel.interpolatedWith (Palette::bandMid, 0.12f), 6));

    // The playhead line, off the grid lines.
    const auto playheadX = (int) std::floor (at (0.7f, 0.0f).x);
    EXPECT_NE (image.getPixelAt (playheadX, 40), Palette::panel);
    EXPECT_TRUE (near (image.getPixelAt (playheadX, 40), Palette::panel.interpolatedWith (Palette::playhead, 0.35f), 6));

    // Handles: the centre of the first point is the handle fill.
    const auto handle = at (0.0f, 0.5f);
    // The curve starts at this same spot. Seeing the fill and not the line colour means that
    // handles are painted on top of the curve.
    EXPECT_TRUE (near (image.getPixelAt ((int) handle.x, (int) handle.y), Palette::handleFill, 12));
}

TEST_F (CurveEditorTest, AHoveredPointGetsARing)
{
    setCurve (Band::mid, threePoints);
    const auto centre = at (0.5f, 0.8f);
    // 9 px to the right is outside a plain handle but within the ring. The falling curve is
    // already about 2 px lower there, so without hover the pixel shows the bare panel.
    const auto probe = juce::Point<int> ((int) centre.x + 9, (int) centre.y);

    const auto plain = snapshot().getPixelAt (probe.x, probe.y);
    moveTo (centre);
    const auto hovered = snapshot().getPixelAt (probe.x, probe.y);

    EXPECT_EQ (plain, Palette::panel);
    EXPECT_NE (hovered, plain);
}

TEST_F (CurveEditorTest, VerticalStepsDrawVertical)
{
    // A square: the edge at x = 0.5 must not lean into the next pixel column.
    setCurve (Band::mid, { { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } });
    const auto image = snapshot();
    const auto edgeX = (int) at (0.5f, 0.0f).x;
    const auto midY = (int) at (0.0f, 0.5f).y;

    EXPECT_NE (image.getPixelAt (edgeX, midY), Palette::panel);
    // The tolerance of 60 makes this check stricter, not looser: even a colour that only roughly
    // resembles the line fails it.
    EXPECT_FALSE (near (image.getPixelAt (edgeX + 3, midY), wendle::theme::ensureContrast (Palette::bandMid, Palette::panel, 3.0f), 60));
}

TEST_F (CurveEditorTest, LightThemeDrawsFromTheLightPalette)
{
    wendle::theme::ThemeConfig light;
    light.dark = false;
    // apply() changes the colours that Palette hands out, so it has to run before the snapshot and
    // before the comparisons.
    light.apply();

    setCurve (Band::mid, threePoints);
    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (2, 2), Palette::panel);
    // Comparing the picture with Palette alone would also pass in the dark theme; the fixed colour
    // proves that the light one is active.
    EXPECT_EQ (Palette::panel, juce::Colour (0xfffcfbf8));
    EXPECT_EQ (image.getPixelAt (12 + 240, 30), Palette::grid);
}

//==============================================================================
TEST_F (CurveEditorTest, RateReadoutFollowsTheBandsRateModeAndTrigger)
{
    // Takes a value in the parameter's own range and converts it to 0..1 for the host call. It
    // writes to the low band whichever band the editor shows.
    const auto set = [this] (const char* base, float value)
    {
        auto* parameter = processor->apvts.getParameter (bandParamId (base, Band::low));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // A null text means that the wording is checked just against the band row, without a fixed
    // string.
    struct Case { float rate; int mode, trigger, env; const char* text; const char* caption; };
    // Mode 1 is synced and gives note lengths. In free mode the rate runs from 0.01 Hz to 50 Hz on
    // a logarithmic scale, so 0.5 is sqrt (0.01 * 50) = 0.71 Hz. The caption turns to LENGTH, and
    // the text to the duration of one pass, when a free rate meets both trigger and env at 1.
    const Case cases[] = {
        { 0.4f, 1, 0, 1, "1/4", "RATE" },
        { 0.0f, 1, 0, 1, "4 bars", "RATE" },
        { 1.0f, 1, 1, 1, "1/32", "RATE" },  // a synced rate stays a note value when triggered
        { 0.5f, 0, 0, 1, "0.71 Hz", "RATE" },
        { 0.5f, 0, 1, 0, "0.71 Hz", "RATE" },
        { 0.5f, 0, 1, 1, nullptr, "LENGTH" },      // 1414 ms, in the band row's words
        { 1.0f, 0, 1, 1, "20 ms", "LENGTH" },      // 50 Hz
        { 0.0f, 0, 1, 1, "100.00 s", "LENGTH" },
    };

    editor->setBand (Band::low);

    for (const auto& c : cases)
    {
        set (ParamIDs::wendleRate, c.rate);
        set (ParamIDs::wendleRateMode, (float) c.mode);
        set (ParamIDs::wendleTrigger, (float) c.trigger);
        set (ParamIDs::wendleEnvMode, (float) c.env);

        // The read-out is the band row's rate text, word for word.
        EXPECT_EQ (editor->getRateText(), BandControlRow::formatRateText (c.rate, c.mode, c.trigger, c.env));
        if (c.text != nullptr)
        {
            EXPECT_EQ (editor->getRateText(), c.text);
        }
        EXPECT_EQ (editor->getRateCaption(), c.caption) << editor->getRateText();
    }

    // The read-out is the selected band's: the mid band still has its default synced quarter.
    editor->setBand (Band::mid);
    EXPECT_EQ (editor->getRateText(), "1/4");
}

TEST_F (CurveEditorTest, ATickRepaintsOnlyThePlayheadWhileTheCurveStandsStill)
{
    setCurve (Band::mid, { { 0.0f, 0.2f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 0.999f, 0.2f, 0.0f } });
    // The playhead is set before the paint, so that the first tick afterwards finds nothing new to
    // show.
    editor->setPlayhead (0.25f, 0.6f);
    (void) snapshot(); // the window's first paint is always whole

    // Nothing moved: nothing to repaint.
    EXPECT_TRUE (editor->repaintForTick().isEmpty());

    // The playhead moved: the strips under its old and new place, full plot height, and no more.
    const auto before = editor->getPlayheadArea();
    editor->setPlayhead (0.3f, 0.7f);
    const auto after = editor->getPlayheadArea();
    const auto asked = editor->repaintForTick();
    // The result is one rectangle around both strips. The playhead moved 0.05 * 960 = 48 px, so it
    // stays well under an eighth of the editor's width.
    EXPECT_EQ (asked, before.getUnion (after));
    EXPECT_TRUE (asked.contains (juce::Rectangle<int> ((int) at (0.25f, 0.0f).x, (int) at (0.0f, 1.0f).y, 1,
                                                       (int) (at (0.0f, 0.0f).y - at (0.0f, 1.0f).y))));
    EXPECT_LT (asked.getWidth(), editor->getWidth() / 8);

    // What hosts and undo change behind the editor's back brings back a whole repaint: a point, the
    // grid, the rate read-out. Each is seen on the first tick after it, and the picture then follows.
    const auto table = std::vector<std::function<void()>> {
        [this] { setCurve (Band::mid, { { 0.0f, 0.2f, 0.0f }, { 0.6f, 1.0f, 0.0f }, { 0.999f, 0.2f, 0.0f } }); },
        [this] { setGrid (5); },
        [this] {
            auto* rate = processor->apvts.getParameter (bandParamId (ParamIDs::wendleRate, Band::mid));
            // Jumps to the other half of the range, so the value is sure to change whatever the
            // default is.
            rate->setValueNotifyingHost (rate->getValue() < 0.5f ? 0.8f : 0.2f);
        },
    };

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (i);
        table[i]();
        // A whole repaint is asked for on the tick, and the request is settled by a full paint:
        // after the snapshot the next tick is empty again.
        EXPECT_EQ (editor->repaintForTick(), editor->getLocalBounds());
        (void) snapshot();
        EXPECT_TRUE (editor->repaintForTick().isEmpty());
    }

    // A paint of only a strip does not count as showing a change made meanwhile.
    setCurve (Band::mid, { { 0.0f, 0.9f, 0.0f }, { 0.999f, 0.1f, 0.0f } });
    {
        juce::Image strip (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (strip);
        // The clip restricts this paint to the playhead's strip, as when the window redraws just
        // that part. If it counted as a full paint, the new curve would stay invisible outside the
        // strip.
        g.reduceClipRegion (editor->getPlayheadArea());
        editor->paintEntireComponent (g, true);
    }
    EXPECT_EQ (editor->repaintForTick(), editor->getLocalBounds());
}
