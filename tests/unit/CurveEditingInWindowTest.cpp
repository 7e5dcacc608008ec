#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"

#include "editor/widgets/CurveEditor.h"
#include "editor/widgets/CurveFiles.h"
#include "editor/widgets/ShapeStrip.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Curve edits inside the real editor window, with mouse events handed out in the order JUCE
// delivers them: the widget's own handler first, then the window, which listens to every child
// (a new undo transaction on mouse-down, a flush on mouse-up); a double-click arrives after the
// second mouse-up. Undo and redo go through the window's keys, as the user would press them.
namespace
{
    struct CurveEditingInWindow : ::testing::Test
    {
        EditorFixture fixture;
        OrvoWendleEditor* window = nullptr;
        CurveEditor* curve = nullptr;
        juce::Point<float> downAt;

        void SetUp() override
        {
            window = &fixture.openEditor();
            window->setSize (1020, 662);
            curve = &window->getCurveEditor();
            ASSERT_EQ (curve->getBounds(), juce::Rectangle<int> (16, 417, 984, 237));

            // The window's own dialogs would open over the panel; the tests answer for the user.
            auto& strip = window->getShapeStrip();
            strip.askForName = [] (auto) { FAIL() << "unexpected name prompt"; };
            strip.askToReplace = [] (auto&, auto) { FAIL() << "unexpected replace prompt"; };

            CurveModel model;
            model.bind (processor().apvts, Band::mid);
            model.applyPoints ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 0.3f, 0.0f } });
            settle();
        }

        OrvoWendleProcessor& processor() { return fixture.getProcessor(); }

        void settle()
        {
            (void) processor().apvts.copyState();
            processor().undoManager.clearUndoHistory();
        }

        std::vector<float> midCurve()
        {
            std::vector<float> values;
            for (int i = 0; i < 32; ++i)
                for (const auto& id : { pointXId (i), pointYId (i), pointCId (i) })
                    values.push_back (processor().apvts.getParameter (id + bandSuffix (Band::mid))->getValue());
            return values;
        }

        juce::Point<float> at (float px, float py) const { return curve->toScreen (px, py); }

        juce::MouseEvent event (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1) const
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &target, &target, now, downAt, now, clicks, false };
        }

        void down (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
        {
            downAt = position;
            const auto e = event (*curve, position, mods.withFlags (juce::ModifierKeys::leftButtonModifier), clicks);
            curve->mouseDown (e);
            window->mouseDown (e.getEventRelativeTo (window));
        }

        void drag (juce::Point<float> position)
        {
            curve->mouseDrag (event (*curve, position, juce::ModifierKeys::leftButtonModifier));
        }

        void up (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
        {
            const auto e = event (*curve, position, mods, clicks);
            curve->mouseUp (e);
            window->mouseUp (e.getEventRelativeTo (window));
        }

        void doubleClick (juce::Point<float> position)
        {
            down (position);
            up (position);
            down (position, {}, 2);
            up (position, {}, 2);
            curve->mouseDoubleClick (event (*curve, position, {}, 2));
        }

        // A click somewhere in the window that the window sees only as a listener.
        void aroundClick (const std::function<void()> action)
        {
            const auto e = event (*window, { 500.0f, 310.0f }, juce::ModifierKeys::leftButtonModifier);
            window->mouseDown (e);
            action();
            window->mouseUp (e);
        }

        void undoKey() { EXPECT_TRUE (window->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0))); }
        void redoKey() { EXPECT_TRUE (window->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0))); }
    };
}

TEST_F (CurveEditingInWindow, EveryCurveGestureIsOneUndoStepOfTheWindow)
{
    const auto curvesFolder = wendle::settings::getCurvesFolder();
    juce::String error;
    ASSERT_TRUE (wendle::curves::saveCurveFile ("Saved", { { 0.0f, 1.0f, 0.3f }, { 0.25f, 0.0f, 0.0f }, { 0.75f, 0.6f, 0.0f } },
                                                curvesFolder.getChildFile ("Saved.orwendle"), error)) << error;

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    const std::pair<const char*, std::function<void()>> gestures[] = {
        { "point drag", [&]
          {
              down (at (0.5f, 0.8f));
              for (int k = 1; k <= 5; ++k)
              {
                  drag (at (0.5f - 0.03f * (float) k, 0.8f - 0.1f * (float) k));
                  pumpMessages (5);  // the window's timer runs between mouse moves
              }
              up (at (0.35f, 0.3f));
          } },
        { "segment bend", [&]
          {
              down (at (0.25f, 0.05f));
              for (int k = 1; k <= 5; ++k)
                  drag (at (0.25f, 0.05f) + juce::Point<float> (0.0f, -10.0f * (float) k));
              up (at (0.25f, 0.05f) + juce::Point<float> (0.0f, -50.0f));
          } },
        { "double-click insert", [&] { doubleClick (at (0.75f, 0.9f)); } },
        { "double-click remove", [&] { doubleClick (at (0.5f, 0.8f)); } },
        { "Alt step", [&] { down (at (0.6f, 0.1f), alt); up (at (0.6f, 0.1f), alt); } },
        { "shape chip", [&]
          {
              aroundClick ([&]
              {
                  window->getShapeStrip().getChip (2).triggerClick();
                  pumpMessages (20);
              });
          } },
        { "load", [&]
          {
              window->getShapeStrip().chooseCurveFile = [] (const juce::Array<juce::File>& files, auto onChosen)
              {
                  ASSERT_EQ (files.size(), 1);
                  onChosen (files.getFirst());
              };
              aroundClick ([&] { window->getShapeStrip().showLoadMenu(); });
          } },
    };

    for (const auto& [what, gesture] : gestures)
    {
        SCOPED_TRACE (what);
        CurveModel model;
        model.bind (processor().apvts, Band::mid);
        model.applyPoints ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 0.3f, 0.0f } });
        settle();
        const auto before = midCurve();

        gesture();
        pumpMessages (40);
        const auto after = midCurve();
        ASSERT_NE (after, before) << "the gesture changed nothing";

        undoKey();
        EXPECT_EQ (midCurve(), before) << "one undo did not take the whole gesture back";
        EXPECT_FALSE (processor().undoManager.canUndo()) << "the gesture took more than one undo step";

        redoKey();
        EXPECT_EQ (midCurve(), after);
    }
}

TEST_F (CurveEditingInWindow, TheCurveEditorFollowsTheWindowsBandAndPlayhead)
{
    fixture.set (ParamIDs::bandHighActive, 1.0f);
    EXPECT_TRUE (window->keyPressed (juce::KeyPress ('3')));
    EXPECT_EQ (curve->getBand(), Band::high);

    // Shapes from the strip now land on the high band, and the strip takes the band's colour.
    window->getShapeStrip().applyShape (FactoryShapes::getAll().front());
    CurveModel high;
    high.bind (processor().apvts, Band::high);
    EXPECT_EQ (high.getNumPoints(), (int) FactoryShapes::getAll().front().points.size());
    EXPECT_EQ (window->getShapeStrip().getAccentColour(), Palette::bandHigh);

    // Switching the high band off moves the editor back to mid within a timer tick.
    fixture.set (ParamIDs::bandHighActive, 0.0f);
    pumpMessages (100);
    EXPECT_EQ (curve->getBand(), Band::mid);
}

// What the curve editor offers where the pointer is, in a real desktop window: what lights up
// is what a drag bends, and the corner's hint only offers what a click would do.
namespace
{
    struct CurveEditorInDesktopWindow : ::testing::Test
    {
        EditorFixture fixture;
        OrvoWendleEditor* window = nullptr;
        CurveEditor* curve = nullptr;
        std::unique_ptr<wendle::testing::DesktopWindow> desktop;

        void SetUp() override
        {
            window = &fixture.openEditor();
            curve = &window->getCurveEditor();
            desktop = std::make_unique<wendle::testing::DesktopWindow> (*window);
        }

        void TearDown() override
        {
            desktop.reset();
            fixture.closeEditor();
        }

        void applyMid (const CurveModel::PointList& points)
        {
            CurveModel model;
            model.bind (fixture.getProcessor().apvts, Band::mid);
            model.applyPoints (points);
            (void) fixture.getProcessor().apvts.copyState();
            fixture.getProcessor().undoManager.clearUndoHistory();
        }

        juce::Point<float> at (float px, float py) const { return curve->toScreen (px, py); }

        // The stored points as flat numbers, to compare whole curves.
        std::vector<float> flat (const CurveModel::PointList& points) const
        {
            std::vector<float> values;
            for (const auto& p : points)
                values.insert (values.end(), { p.x, p.y, p.c });
            return values;
        }
    };

    TEST_F (CurveEditorInDesktopWindow, PastTheLastPointNothingLightsUpOrBends)
    {
        applyMid ({ { 0.0f, 0.2f, 0.0f }, { 0.3f, 0.8f, 0.0f }, { 0.6f, 0.3f, 0.0f } });
        const auto before = curve->getPoints();

        // Over the second segment: it lights up and the hint offers the bend.
        desktop->moveMouse (*curve, at (0.45f, 0.1f));
        EXPECT_EQ (curve->getHoveredSegment(), 1);
        EXPECT_TRUE (curve->getReadoutText().startsWith ("Drag up or down to bend"));

        // Past the last point the level only holds: nothing lights up, the hint says so.
        desktop->moveMouse (*curve, at (0.8f, 0.1f));
        EXPECT_EQ (curve->getHoveredSegment(), -1);
        EXPECT_TRUE (curve->getReadoutText().contains ("nothing to bend")) << curve->getReadoutText();

        // And a drag there changes nothing, not even the segment before the last point.
        desktop->drag (*curve, at (0.8f, 0.1f), at (0.8f, 0.1f) + juce::Point<float> (0.0f, -80.0f));
        EXPECT_EQ (flat (curve->getPoints()), flat (before));
        EXPECT_EQ (curve->getDraggedSegment(), -1);
        EXPECT_FALSE (fixture.getProcessor().undoManager.canUndo());

        // The same drag over a segment does bend it.
        desktop->drag (*curve, at (0.45f, 0.1f), at (0.45f, 0.1f) + juce::Point<float> (0.0f, -80.0f));
        EXPECT_NE (curve->getPoints()[1].c, before[1].c);
    }

    TEST_F (CurveEditorInDesktopWindow, AltOverAFullCurveSaysThereIsNoRoomAndPaintsNothing)
    {
        // 32 points, one in each of the 32 grid cells: every step would need more.
        fixture.set (ParamIDs::curveGrid, 7.0f);
        ASSERT_EQ (curve->getGridDivisions(), 32);
        CurveModel::PointList full { { 0.0f, 0.5f, 0.0f } };
        for (int i = 1; i < CurveModel::numSlots; ++i)
            full.push_back ({ ((float) i + 0.5f) / 32.0f, i % 2 == 0 ? 0.2f : 0.8f, 0.0f });
        applyMid (full);
        ASSERT_EQ (curve->getNumPoints(), 32);

        const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
        desktop->moveMouse (*curve, at (0.4f, 0.9f), alt);
        EXPECT_TRUE (curve->getReadoutText().contains ("no more to add")) << curve->getReadoutText();
        EXPECT_FALSE (curve->getReadoutText().startsWith ("Click to paint")) << curve->getReadoutText();

        desktop->click (*curve, at (0.4f, 0.9f), alt);
        EXPECT_EQ (flat (curve->getPoints()), flat (full));

        // With room for it, the same Alt-hover offers the step again.
        applyMid ({ { 0.0f, 0.2f, 0.0f }, { 1.0f, 0.3f, 0.0f } });
        desktop->moveMouse (*curve, at (0.45f, 0.9f), alt);
        EXPECT_TRUE (curve->getReadoutText().startsWith ("Click to paint")) << curve->getReadoutText();
    }
}
