/*
 * Tests a row of buttons bound to a choice parameter of a real processor, in both directions.
 * Clicks and setSelectedIndex() travel from the buttons to the parameter, while undo and host
 * automation travel back and move the selection. A change made on another thread reaches the
 * buttons once the message loop has run, so those tests pump it explicitly. The remaining tests
 * read segment geometry and snapshot pixels.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/ChoiceButtons.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"
#include "support/MessageLoop.h"
#include "support/SyntheticMouse.h"

#include <memory>
#include <thread>

namespace
{
    // Each test gets a fresh processor and a 132 by 26 row bound to a two-choice parameter whose
    // default is index 1. Tests that need something else rebind or resize the row.
    struct ChoiceButtonsTest : ::testing::Test
    {
        ChoiceButtonsTest()
        {
            // Applied before anything is painted, because the colour tests compare pixels with
            // Palette entries.
            wendle::theme::ThemeConfig {}.apply();
            buttons.setBounds (0, 0, 132, 26);
            buttons.setAccentColour (accent);
            buttons.bind (processor.apvts, "wendle_rate_mode_mid");
        }

        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
        int indexOf (const juce::String& id) { return paramChoiceIndex (processor.apvts.getRawParameterValue (id)->load()); }

        // A click in the middle of a segment, as the user makes it inside the editor: the
        // editor opens an undo transaction on mouse-down and flushes on mouse-up.
        void clickSegment (int index)
        {
            processor.undoManager.beginNewTransaction();
            synthetic::click (buttons, buttons.getSegmentBounds (index).getCentre().toFloat());
            // Called for its side effect: the state tree receives the parameter values still
            // waiting to be written, which lets the undo manager record the click in the
            // transaction opened above. The returned copy is dropped.
            processor.apvts.copyState();
        }

        // Takes the plain value, here a choice index, and normalises it as a host would. Joining
        // the thread means the parameter already holds the new value on return, while the update
        // for the buttons still waits for runMessageLoop().
        void setFromAnotherThread (const juce::String& id, float plainValue)
        {
            auto& p = parameter (id);
            std::thread host ([&] { p.setValueNotifyingHost (p.convertTo0to1 (plainValue)); });
            host.join();
        }

        static void runMessageLoop() { deliverPendingMessages(); }

        juce::Colour pixel (juce::Point<int> at)
        {
            return buttons.createComponentSnapshot (buttons.getLocalBounds(), true, 1.0f).getPixelAt (at.x, at.y);
        }

        const juce::Colour accent { 0xff1a73ff };
        // Declared before the buttons, so it is destroyed after them and the parameter they are
        // bound to outlives the binding.
        OrvoWendleProcessor processor;
        ChoiceButtons buttons;
    };
}

TEST_F (ChoiceButtonsTest, ShowsTheChoiceTextsOfItsParameter)
{
    EXPECT_EQ (buttons.getChoices(), juce::StringArray ("Hz", "Sync"));
    EXPECT_EQ (buttons.getSelectedIndex(), 1);  // "Sync" is the default

    buttons.bind (processor.apvts, "sc_source_low");
    EXPECT_EQ (buttons.getChoices(), juce::StringArray ("Audio Input", "External Sidechain"));
    EXPECT_EQ (buttons.getSelectedIndex(), 0);

    // An unknown ID must also drop the previous binding, leaving no choices and a null parameter.
    buttons.bind (processor.apvts, "no_such_parameter");
    EXPECT_TRUE (buttons.getChoices().isEmpty());
    EXPECT_EQ (buttons.getParameter(), nullptr);
}

TEST_F (ChoiceButtonsTest, AClickIsOneGestureAndOneUndoStep)
{
    synthetic::GestureCounter gestures (processor);
    int changes = 0, userChanges = 0;
    buttons.onSelectionChanged = [&] { ++changes; };
    buttons.onUserSelection = [&] { ++userChanges; };

    clickSegment (0);

    EXPECT_EQ (indexOf ("wendle_rate_mode_mid"), 0);
    EXPECT_EQ (buttons.getSelectedIndex(), 0);
    EXPECT_EQ (gestures.beginsOf (parameter ("wendle_rate_mode_mid")), 1);
    EXPECT_EQ (gestures.endsOf (parameter ("wendle_rate_mode_mid")), 1);
    // The total covers the whole processor, so a count of 1 shows that no other parameter was
    // touched by the click.
    EXPECT_EQ (gestures.totalBegins(), 1);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (userChanges, 1);

    // The selection is expected to follow at once, without running the message loop. It goes back
    // from 0 to 1, which raises the general change count to 2 but leaves the user count at 1.
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (indexOf ("wendle_rate_mode_mid"), 1);
    EXPECT_EQ (buttons.getSelectedIndex(), 1) << "the buttons follow an undo";
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (userChanges, 1) << "an undo is not a user choice";
    EXPECT_FALSE (processor.undoManager.canUndo()) << "the click was a single undo step";

    ASSERT_TRUE (processor.undoManager.redo());
    EXPECT_EQ (buttons.getSelectedIndex(), 0);
}

TEST_F (ChoiceButtonsTest, ClicksThatChooseNothingNewChangeNothing)
{
    synthetic::GestureCounter gestures (processor);
    int changes = 0;
    buttons.onSelectionChanged = [&] { ++changes; };

    // The chosen segment again; a press on one segment released over the other; a disabled row.
    clickSegment (1);
    // Segment 1 is already chosen, so a widget that acted on the press alone would switch to 0 and
    // fail the checks below.
    synthetic::press (buttons, buttons.getSegmentBounds (0).getCentre().toFloat());
    synthetic::release (buttons, buttons.getSegmentBounds (1).getCentre().toFloat(), buttons.getSegmentBounds (0).getCentre().toFloat());
    buttons.setEnabled (false);
    clickSegment (0);

    EXPECT_EQ (indexOf ("wendle_rate_mode_mid"), 1);
    EXPECT_EQ (gestures.totalBegins(), 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (ChoiceButtonsTest, FollowsHostAutomationOnTheMessageThread)
{
    int changes = 0;
    buttons.onSelectionChanged = [&] { ++changes; };
    int userChanges = 0;
    buttons.onUserSelection = [&] { ++userChanges; };

    // The default is 1, so writing 0 is a real change. The getter must still report 1 until the
    // message loop has run.
    setFromAnotherThread ("wendle_rate_mode_mid", 0.0f);
    EXPECT_EQ (buttons.getSelectedIndex(), 1) << "nothing is touched on the host's thread";

    runMessageLoop();
    EXPECT_EQ (buttons.getSelectedIndex(), 0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (userChanges, 0);
}

TEST_F (ChoiceButtonsTest, ARebindLeavesTheOldParameterBehind)
{
    auto other = std::make_unique<OrvoWendleProcessor>();
    buttons.bind (other->apvts, "wendle_trigger_low");
    buttons.bind (processor.apvts, "wendle_trigger_high");

    // A pending update of the old parameter must not reach the buttons, and the old
    // processor may go away while the buttons live on.
    auto* old = other->apvts.getParameter ("wendle_trigger_low");
    // The normalised value 1.0 selects the last choice of the old parameter, which differs from
    // the 0 expected of the new one. An update that leaked through would therefore be visible.
    std::thread host ([&] { old->setValueNotifyingHost (1.0f); });
    host.join();
    // Destroyed before the loop runs, so a queued update that still referred to the old parameter
    // would reach freed memory.
    other.reset();
    runMessageLoop();
    EXPECT_EQ (buttons.getSelectedIndex(), 0);

    // The click has to land on the newly bound parameter and leave the other band's trigger alone.
    clickSegment (1);
    EXPECT_EQ (indexOf ("wendle_trigger_high"), 1);
    EXPECT_EQ (indexOf ("wendle_trigger_low"), 0);
}

TEST_F (ChoiceButtonsTest, SetSelectedIndexWritesTheParameterAndNotifiesOnlyWhenAsked)
{
    int changes = 0;
    buttons.onSelectionChanged = [&] { ++changes; };

    buttons.setSelectedIndex (0, juce::dontSendNotification);
    EXPECT_EQ (indexOf ("wendle_rate_mode_mid"), 0);
    EXPECT_EQ (changes, 0);

    buttons.setSelectedIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (indexOf ("wendle_rate_mode_mid"), 1);
    EXPECT_EQ (changes, 1);

    // Index 7 becomes 1, which is already selected, so no notification is sent even though one was
    // asked for.
    buttons.setSelectedIndex (7, juce::sendNotificationSync);  // clamped to the last choice
    EXPECT_EQ (buttons.getSelectedIndex(), 1);
    EXPECT_EQ (changes, 1);
}

TEST_F (ChoiceButtonsTest, FillsTheChosenSegmentWithTheAccent)
{
    // A point 3 pixels in from the corner shows the segment's fill rather than its outline.
    const auto inside = [&] (int index) { return buttons.getSegmentBounds (index).getTopLeft() + juce::Point<int> (3, 3); };

    EXPECT_EQ (pixel (inside (1)), accent);
    EXPECT_EQ (pixel (inside (0)), Palette::surface);

    buttons.setSelectedIndex (0, juce::dontSendNotification);
    EXPECT_EQ (pixel (inside (0)), accent);
    EXPECT_EQ (pixel (inside (1)), Palette::surface);

    // Disabled: the choice still shows, but not in the accent.
    buttons.setEnabled (false);
    EXPECT_NE (pixel (inside (0)), accent);
    EXPECT_EQ (pixel (inside (0)), Palette::track);
}

TEST_F (ChoiceButtonsTest, HoverMarksTheSegmentUnderThePointer)
{
    // Segment 0 is the unselected one here, so its resting fill differs from the accent and the
    // hover colour can show.
    const auto at = buttons.getSegmentBounds (0).getTopLeft() + juce::Point<int> (3, 3);
    const auto before = pixel (at);
    synthetic::move (buttons, buttons.getSegmentBounds (0).getCentre().toFloat());
    EXPECT_EQ (pixel (at), Palette::surfaceHover);
    EXPECT_NE (pixel (at), before);

    buttons.mouseExit (synthetic::mouseEvent (buttons, { -5.0f, -5.0f }, { -5.0f, -5.0f }));
    EXPECT_EQ (pixel (at), before);
}

TEST_F (ChoiceButtonsTest, HiddenEdgesDrawNoOutlineAndGiveTheSegmentsTheRoom)
{
    // The mask names the edges to hide, and each flag says whether that edge's outline should
    // still be drawn.
    struct Row { int hidden; bool left, right, top, bottom; };
    const Row rows[] = {
        { 0, true, true, true, true },
        { ChoiceButtons::leftEdge | ChoiceButtons::rightEdge, false, false, true, true },
        { ChoiceButtons::topEdge | ChoiceButtons::rightEdge | ChoiceButtons::bottomEdge, true, false, false, false },
    };

    for (const auto& r : rows)
    {
        buttons.setHiddenEdges (r.hidden);
        const int w = buttons.getWidth(), h = buttons.getHeight();
        // Probe the outer pixel of each edge away from the text and the divider.
        EXPECT_EQ (pixel ({ 0, 3 }) == Palette::outline, r.left) << r.hidden;
        EXPECT_EQ (pixel ({ w - 1, 3 }) == Palette::outline, r.right) << r.hidden;
        EXPECT_EQ (pixel ({ 6, 0 }) == Palette::outline, r.top) << r.hidden;
        EXPECT_EQ (pixel ({ 6, h - 1 }) == Palette::outline, r.bottom) << r.hidden;

        // A drawn edge takes lineWidth pixels from the neighbouring segment. A hidden one lets the
        // segment reach the component's border.
        EXPECT_EQ (buttons.getSegmentBounds (0).getX(), r.left ? ChoiceButtons::lineWidth : 0);
        EXPECT_EQ (buttons.getSegmentBounds (1).getRight(), r.right ? w - ChoiceButtons::lineWidth : w);
    }
}

TEST_F (ChoiceButtonsTest, SegmentsShareTheWidthAndEveryPixelHitsOne)
{
    buttons.bind (processor.apvts, "curve_grid");  // eight choices
    buttons.setBounds (0, 0, 101, 20);

    int covered = 0;
    for (int i = 0; i < 8; ++i)
    {
        const auto segment = buttons.getSegmentBounds (i);
        // Two outer lines and seven dividers of 2 pixels leave 83 of the 101 pixels, or 10.375 per
        // segment. Whole widths must therefore be 10 or 11.
        EXPECT_NEAR (segment.getWidth(), (101 - 4 - 7 * 2) / 8.0, 1.0) << i;
        covered += segment.getWidth();
    }
    // The widths must add up exactly, so the rounding remainder is shared out and no pixel is lost
    // or counted twice.
    EXPECT_EQ (covered + 7 * ChoiceButtons::lineWidth + 2 * ChoiceButtons::lineWidth, 101);

    int previous = 0;
    // Walking across the row, the hit may stay or rise by one. Starting from 0, this also rules
    // out -1, so outlines and dividers belong to a segment too.
    for (int x = 0; x < 101; ++x)
    {
        const int hit = buttons.getSegmentAt ({ x, 10 });
        EXPECT_GE (hit, previous) << x;
        EXPECT_LE (hit - previous, 1) << x;
        previous = hit;
    }
    EXPECT_EQ (previous, 7);
    // The row spans x = 0 to 100, making 101 the first position outside.
    EXPECT_EQ (buttons.getSegmentAt ({ 101, 10 }), -1);
}
