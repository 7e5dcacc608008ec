/*
 * Drives a BandControlRow with synthetic clicks, direct slider changes and host-style parameter
 * writes, then compares parameter values, widget state and rendered pixels with fixed
 * expectations. Data is followed both ways: a click or knob change has to reach the processor's
 * parameters, and a parameter change has to come back to the controls once pending messages are
 * delivered and, for the scrim and the lamp, once tick() has run. Palette colours are shared
 * between tests, so the fixture starts by applying the default theme. The last part repeats the
 * interaction inside a complete editor, whose own mouse handling opens and closes the undo
 * transactions.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/BandControlRow.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"
#include "support/EditorFixture.h"
#include "support/GuiTestSupport.h"
#include "support/MessageLoop.h"
#include "support/SyntheticMouse.h"

#include <cmath>
#include <map>

namespace
{
    // These numbers serve both as choice parameter values and as segment numbers in the selectors:
    // clicking segment rateModeHz (0) must leave the parameter at index 0. Reordering the choices
    // means changing both together.
    constexpr int rateModeHz = 0, rateModeSync = 1;
    constexpr int triggerFree = 0, triggerTransient = 1;
    constexpr int envRetrigger = 0, envEnvelope = 1;

    // The text in a knob's text box.
    juce::String shownText (juce::Slider& knob)
    {
        auto* box = wendle::testing::firstChildOf<juce::Label> (knob);
        // A knob without a label gives an empty string, so the comparison in the test fails with a
        // readable message instead of dereferencing null.
        return box != nullptr ? box->getText() : juce::String();
    }

    struct BandControlRowTest : ::testing::Test
    {
        BandControlRowTest()
        {
            // The members are already built when this body runs. Applying the default theme here
            // keeps a palette left behind by another test from changing the colours that the pixel
            // checks compare.
            wendle::theme::ThemeConfig {}.apply();
            // The layout and pixel expectations further down are measured at this size of 996 by
            // 132; a test that needs another size sets its own bounds.
            row.setBounds (0, 0, 996, 132);
            row.setBandColour (bandColour, raisedColour);
        }

        // getParameter returns null for an unknown id and the result is dereferenced at once, so
        // an id passed here has to exist in the layout.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
        float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
        int choice (const juce::String& id) { return paramChoiceIndex (raw (id)); }

        // Takes the value in the parameter's own units and normalises it, because
        // setValueNotifyingHost expects 0 to 1. For a choice that matters: set ("curve_grid",
        // 1.0f) selects index 1, not the last entry. It opens no undo transaction, so it stands
        // for a change made by the host.
        void set (const juce::String& id, float plain)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // A click as the user makes it in the editor: one undo transaction, flushed on release.
        void click (juce::Component& component, juce::Point<int> at)
        {
            processor.undoManager.beginNewTransaction();
            synthetic::click (component, at.toFloat());
            // copyState writes the current parameter values into the state tree, which is where
            // the undo manager records them. Without it the change would wait for the tree's own
            // timer, and an undo() right after the click could find nothing to revert.
            processor.apvts.copyState();
        }

        // The target is taken from the selector's own segment bounds, so these clicks keep hitting
        // the intended choice when the layout moves.
        void clickSegment (ChoiceButtons& selector, int index) { click (selector, selector.getSegmentBounds (index).getCentre()); }

        std::map<juce::String, float> allValues()
        {
            // Values are normalised and keyed by id. Comparing two of these maps therefore shows a
            // change in a parameter the test did not think of, not just in the ones it names.
            std::map<juce::String, float> values;
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    values[ranged->getParameterID()] = ranged->getValue();
            return values;
        }

        const juce::Colour bandColour { 0xffff2d78 }, raisedColour { 0xffff5a96 };
        // Order matters: row is constructed from processor, so processor has to be declared first.
        // Members are destroyed in reverse, which also takes the row down while the processor it
        // works on still exists.
        OrvoWendleProcessor processor;
        BandControlRow row { processor };
    };
}

//==============================================================================
TEST_F (BandControlRowTest, ScrimAndEnvelopeModeFollowTheTrigger)
{
    // A new band is "Free": the scrim covers the detection area and the envelope mode is off.
    ASSERT_EQ (choice ("wendle_trigger_mid"), triggerFree);
    EXPECT_TRUE (row.getArmScrim().isVisible());
    EXPECT_FALSE (row.getEnvModeSelector().isEnabled());
    EXPECT_FLOAT_EQ (row.getEnvModeCaption().getAlpha(), 0.4f);
    // At the design size the union is (532, 3, 366, 124): the split selector gives the top at 3,
    // the detector view the bottom at 127, and the source selector and the view the full width.
    EXPECT_EQ (row.getArmScrim().getBounds(), row.getDetectorView().getBounds().getUnion (row.getSourceSelector().getBounds())
                                                  .getUnion (row.getSplitSelector().getBounds()));

    click (row.getArmScrim(), row.getArmScrim().getLocalBounds().getCentre());

    // Neither tick() nor a message delivery comes between the click and these checks, so the row
    // has to uncover the area and enable the selector during the click itself.
    EXPECT_EQ (choice ("wendle_trigger_mid"), triggerTransient);
    EXPECT_FALSE (row.getArmScrim().isVisible());
    EXPECT_TRUE (row.getEnvModeSelector().isEnabled());
    EXPECT_FLOAT_EQ (row.getEnvModeCaption().getAlpha(), 1.0f);
    EXPECT_EQ (row.getTriggerSelector().getSelectedIndex(), triggerTransient);

    // Back to "Free" by the host: the next tick covers the area again.
    set ("wendle_trigger_mid", (float) triggerFree);
    deliverPendingMessages();
    row.tick();
    EXPECT_TRUE (row.getArmScrim().isVisible());
    EXPECT_FALSE (row.getEnvModeSelector().isEnabled());
}

TEST_F (BandControlRowTest, ChoosingTheSidechainArmsTheBandInOneUndoStep)
{
    auto& source = row.getSourceSelector();
    clickSegment (source, 1);

    EXPECT_EQ (choice ("sc_source_mid"), 1);
    EXPECT_EQ (choice ("wendle_trigger_mid"), triggerTransient);
    EXPECT_FALSE (row.getArmScrim().isVisible());

    // A single undo() has to take back both the source and the trigger. If arming the band opened
    // a transaction of its own, one of the two would still stand at 1 afterwards.
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (choice ("sc_source_mid"), 0);
    EXPECT_EQ (choice ("wendle_trigger_mid"), triggerFree);
}

TEST_F (BandControlRowTest, ChoosingTheSidechainWhenArmedChangesNothingElse)
{
    // The trigger starts at Transient, so the click has nothing to arm. The other two modes are
    // given known values, so the comparison would show the click resetting them.
    set ("wendle_trigger_mid", (float) triggerTransient);
    set ("wendle_env_mode_mid", (float) envRetrigger);
    set ("wendle_rate_mode_mid", (float) rateModeHz);
    deliverPendingMessages();

    auto before = allValues();
    clickSegment (row.getSourceSelector(), 1);
    auto after = allValues();

    EXPECT_EQ (choice ("sc_source_mid"), 1);
    // The source is the one value meant to differ, so it is removed from both maps. What is left
    // has to match exactly, id by id and float by float.
    before.erase ("sc_source_mid");
    after.erase ("sc_source_mid");
    EXPECT_EQ (before, after);
}

TEST_F (BandControlRowTest, TheSidechainFromTheHostDoesNotArmTheBand)
{
    // Automation, an undo or a loaded state may hold the sidechain with a free trigger:
    // the row leaves such a state as it is.
    set ("sc_source_mid", 1.0f);
    deliverPendingMessages();
    // Both update paths are run, the delivered messages and the tick, because arming from either
    // one would overwrite a state the host had set on purpose.
    row.tick();

    EXPECT_EQ (row.getSourceSelector().getSelectedIndex(), 1);
    EXPECT_EQ (choice ("wendle_trigger_mid"), triggerFree);
}

//==============================================================================
TEST_F (BandControlRowTest, SyncSnapsTheRateKnobToSixteenNamedSteps)
{
    auto& rate = row.getRateKnob();
    ASSERT_EQ (choice ("wendle_rate_mode_mid"), rateModeSync);
    // Sixteen steps spread over 0 to 1 have fifteen gaps between them, hence an interval of 1/15
    // and not 1/16.
    EXPECT_DOUBLE_EQ (rate.getInterval(), 1.0 / 15.0);

    rate.setValue (0.49, juce::sendNotificationSync);
    // 0.49 * 15 = 7.35, which rounds to step 7, so both knob and parameter land on 7/15 = 0.4667.
    // Step 7 is the one named "1/4.", while steps 0 and 15 give the two end names.
    EXPECT_NEAR (rate.getValue(), 7.0 / 15.0, 1e-9);
    EXPECT_NEAR (raw ("wendle_rate_mid"), 7.0f / 15.0f, 1e-6f);
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/4.");
    EXPECT_EQ (rate.getTextFromValue (0.0), "4 bars");
    EXPECT_EQ (rate.getTextFromValue (1.0), "1/32");

    clickSegment (row.getRateModeSelector(), rateModeHz);
    EXPECT_EQ (choice ("wendle_rate_mode_mid"), rateModeHz);
    // An interval of 0 makes a juce::Slider continuous, so the 0.49 that snapped above now has to
    // stay 0.49.
    EXPECT_DOUBLE_EQ (rate.getInterval(), 0.0);

    rate.setValue (0.49, juce::sendNotificationSync);
    EXPECT_NEAR (rate.getValue(), 0.49, 1e-6);
    EXPECT_TRUE (rate.getTextFromValue (rate.getValue()).endsWith (" Hz"));

    // Back to Sync by the host: the knob snaps again.
    set ("wendle_rate_mode_mid", (float) rateModeSync);
    // No tick() here: the delivered messages alone have to bring the snapping back.
    deliverPendingMessages();
    EXPECT_DOUBLE_EQ (rate.getInterval(), 1.0 / 15.0);
}

TEST (BandControlRowRateText, FollowsTheModes)
{
    // Hz text is 0.01 * 5000^value with the value clamped to 0..1. With Transient and Envelope
    // together the text is the period instead: 0.5 gives 0.7071 Hz and so 1000 / 0.7071 = 1414 ms,
    // and 0.0 gives 1 / 0.01 = 100 s. In Sync the step is the value times 15, rounded: 0.5 gives
    // 7.5 and so step 8, "1/4T", and 0.6 gives step 9, "1/8". Sync ignores the trigger and
    // envelope modes.
    struct Row { double value; int rateMode, trigger, envMode; const char* text; };
    const Row rows[] = {
        { 0.5, rateModeHz, triggerFree, envEnvelope, "0.71 Hz" },          // 0.01 * 5000^0.5 = 0.7071
        { 0.0, rateModeHz, triggerFree, envEnvelope, "0.01 Hz" },
        { 1.0, rateModeHz, triggerFree, envEnvelope, "50.00 Hz" },
        { 1.7, rateModeHz, triggerFree, envRetrigger, "50.00 Hz" },         // clamped
        { 0.5, rateModeHz, triggerTransient, envEnvelope, "1414 ms" },     // the one-shot's length
        { 0.0, rateModeHz, triggerTransient, envEnvelope, "100.00 s" },
        { 1.0, rateModeHz, triggerTransient, envEnvelope, "20 ms" },
        { 0.5, rateModeHz, triggerTransient, envRetrigger, "0.71 Hz" },    // a looping curve keeps Hz
        { 0.5, rateModeHz, triggerFree, envEnvelope, "0.71 Hz" },
        { 0.0, rateModeSync, triggerFree, envEnvelope, "4 bars" },
        { 2.0 / 15.0, rateModeSync, triggerFree, envEnvelope, "1 bar" },
        { 0.5, rateModeSync, triggerTransient, envEnvelope, "1/4T" },      // Sync names win
        { 0.6, rateModeSync, triggerFree, envEnvelope, "1/8" },
        { 1.0, rateModeSync, triggerFree, envEnvelope, "1/32" },
        { -3.0, rateModeSync, triggerFree, envEnvelope, "4 bars" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (BandControlRow::formatRateText (r.value, r.rateMode, r.trigger, r.envMode), juce::String (r.text))
            << r.value << " " << r.rateMode << r.trigger << r.envMode;
}

TEST_F (BandControlRowTest, RateTextReadsTheShownBandsModes)
{
    set ("wendle_rate_mode_mid", (float) rateModeHz);
    set ("wendle_trigger_mid", (float) triggerTransient);
    set ("wendle_env_mode_mid", (float) envEnvelope);
    set ("wendle_rate_mid", 0.5f);
    deliverPendingMessages();

    // The one-argument form takes the modes from the band on show, while the next line checks that
    // the knob's own text box was refreshed with the same result.
    EXPECT_EQ (row.formatRateText (0.5), "1414 ms");
    EXPECT_EQ (shownText (row.getRateKnob()), "1414 ms");

    // The shown text follows a mode change without the knob moving.
    set ("wendle_env_mode_mid", (float) envRetrigger);
    // The rate value stays at 0.5 throughout. A slider does not redraw its text when just the mode
    // behind it changes, so the row has to refresh the box itself.
    deliverPendingMessages();
    EXPECT_EQ (shownText (row.getRateKnob()), "0.71 Hz");

    // The low band keeps its defaults (Sync), whatever the mid band does.
    row.setBand (Band::low);
    // 0.4 * 15 = 6, the step named "1/4". A row still reading the mid band's modes would answer in
    // Hz here.
    EXPECT_EQ (row.formatRateText (0.4), "1/4");
}

TEST_F (BandControlRowTest, KnobTextsAndTypedValues)
{
    auto& smooth = row.getSmoothingKnob();
    auto& depth = row.getDepthKnob();

    // The number of decimals depends on the size: 0.15 and 1.5 are shown with two, 12.3 with one.
    // Depth has no unit and shows two.
    EXPECT_EQ (smooth.getTextFromValue (1.5), "1.50 ms");
    EXPECT_EQ (smooth.getTextFromValue (12.3), "12.3 ms");
    EXPECT_EQ (smooth.getTextFromValue (0.15), "0.15 ms");
    EXPECT_EQ (depth.getTextFromValue (0.7), "0.70");

    struct Typed { juce::Slider* knob; const char* text; double expected; };
    // Units and surrounding spaces are ignored, and "70%" counts as 0.7. Numbers outside the range
    // are clamped: 100 becomes 30 ms, while 0.01 and -4 become 0.15 ms. Text without a number
    // gives 1.5 ms or 0.7 and never 0, so a slip while typing does not push the knob to its lower
    // end.
    const Typed typed[] = {
        { &smooth, "12 ms", 12.0 }, { &smooth, " 7.25ms ", 7.25 }, { &smooth, "100", 30.0 },
        { &smooth, "0.01", 0.15 },  { &smooth, "-4 ms", 0.15 },    { &smooth, "ms", 1.5 },
        { &depth, "0.5", 0.5 },     { &depth, "70%", 0.7 },        { &depth, "2", 1.0 },
        { &depth, "", 0.7 },        { &depth, "abc", 0.7 },
    };
    for (const auto& t : typed)
        EXPECT_NEAR (t.knob->getValueFromText (t.text), t.expected, 1e-5) << t.text;

    EXPECT_TRUE (smooth.isTextBoxEditable());
    EXPECT_TRUE (depth.isTextBoxEditable());
    EXPECT_FALSE (row.getRateKnob().isTextBoxEditable());
    EXPECT_FALSE (row.getGridKnob().isTextBoxEditable());
}

//==============================================================================
TEST_F (BandControlRowTest, LampDecaysOnAnUnchangedCountAndFlashesOnAnyChange)
{
    auto& lamp = row.getTriggerLamp();
    // A count that differs from the last one sets the level to 1, and a repeated count takes 0.13
    // off: 1.0, 0.87, 0.74.
    row.updateTriggerLamp (5);
    EXPECT_FLOAT_EQ (lamp.getLevel(), 1.0f);

    row.updateTriggerLamp (5);
    EXPECT_NEAR (lamp.getLevel(), 0.87f, 1e-6f);
    row.updateTriggerLamp (5);
    EXPECT_NEAR (lamp.getLevel(), 0.74f, 1e-6f);

    // The lamp has to compare for "different", not "greater". Otherwise it would stay dark after a
    // reset until the count had passed its old value.
    row.updateTriggerLamp (2);  // a smaller count, as after an engine reset
    EXPECT_FLOAT_EQ (lamp.getLevel(), 1.0f);

    // Eight repeats already bring the level down, as 8 * 0.13 = 1.04. The other two show that it
    // stops at 0 and does not go negative.
    for (int i = 0; i < 10; ++i)
        row.updateTriggerLamp (2);
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f);

    // A band change clears the lamp.
    row.updateTriggerLamp (9);
    // The row already shows the mid band, so even selecting the same band again has to clear the
    // level of 1 that the new count just caused.
    row.setBand (Band::mid);
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f);
}

TEST_F (BandControlRowTest, LampFlashesOnOnsetsTheEngineDetects)
{
    processor.prepareToPlay (48000.0, 512);
    set ("wendle_trigger_mid", (float) triggerTransient);

    // Clicks every half second in silence: each is an onset.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // sample runs on across the blocks, so the clicks keep their distance of 24000 samples
    // whatever the block size. 200 * 512 = 102400 samples hold five clicks of 64 samples, at 0,
    // 24000, 48000, 72000 and 96000.
    int flashes = 0, sample = 0;
    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        for (int i = 0; i < 512; ++i, ++sample)
            if (sample % 24000 < 64)
                buffer.setSample (0, i, 0.9f), buffer.setSample (1, i, 0.9f);
        processor.processBlock (buffer, midi);

        row.tick();
        EXPECT_TRUE (row.getTriggerLamp().isActive());
        // Exactly 1.0 appears just in the tick that saw a new count; the next tick with the same
        // count is already at 0.87. With one tick per block, an onset is therefore not counted
        // twice.
        if (row.getTriggerLamp().getLevel() == 1.0f)
            ++flashes;
    }
    EXPECT_GE (flashes, 2);
    EXPECT_EQ (processor.engine.getDetectorMeterSnapshot (Band::mid).onsetCount > 0, true);

    set ("wendle_trigger_mid", (float) triggerFree);
    // No block is processed in between: the tick has to notice the trigger parameter itself, not
    // wait for the engine to report something.
    row.tick();
    EXPECT_FALSE (row.getTriggerLamp().isActive());
}

TEST_F (BandControlRowTest, TheLampIsLitOnlyForAnActiveBandInTriggerMode)
{
    struct Case { int band; const char* activeId; float active; float trigger; bool lit; };
    // One row serves all cases, but each case writes both of its parameters, so it does not depend
    // on what the case before left behind. The last one switches the low band off while mid is
    // shown, which must not affect mid's lamp.
    const Case cases[] = {
        { Band::low, "band_low_active", 0.0f, (float) triggerTransient, false },  // switched off
        { Band::low, "band_low_active", 1.0f, (float) triggerTransient, true },
        { Band::low, "band_low_active", 1.0f, (float) triggerFree, false },
        { Band::high, "band_high_active", 0.0f, (float) triggerTransient, false },
        { Band::high, "band_high_active", 1.0f, (float) triggerTransient, true },
        { Band::mid, "band_low_active", 0.0f, (float) triggerTransient, true },   // mid always runs
    };

    for (const auto& c : cases)
    {
        row.setBand (c.band);
        set (c.activeId, c.active);
        set (bandParamId (ParamIDs::wendleTrigger, c.band), c.trigger);
        row.tick();
        EXPECT_EQ (row.getTriggerLamp().isActive(), c.lit) << "band " << c.band << " active " << c.active << " trigger " << c.trigger;
    }
}

//==============================================================================
TEST_F (BandControlRowTest, LaysOutTheColumnsAtTheDesignSize)
{
    EXPECT_EQ (row.getEnableButton().getBounds(), juce::Rectangle<int> (6, 49, 34, 34));
    EXPECT_EQ (row.getHintArea(), juce::Rectangle<int> (6, 87, 34, 11));
    // The enable column takes 46 + 6, so the first knob starts at 52. A knob column is 76 + 6 = 82
    // wide, which puts the next two at 134 and 216.
    EXPECT_EQ (row.getDepthKnob().getBounds(), juce::Rectangle<int> (52, 33, 76, 80));
    EXPECT_EQ (row.getRateKnob().getBounds().getX(), 134);
    EXPECT_EQ (row.getSmoothingKnob().getBounds().getX(), 216);
    EXPECT_EQ (row.getRateModeSelector().getBounds(), juce::Rectangle<int> (376, 23, 132, 26));
    EXPECT_EQ (row.getTriggerSelector().getBounds().getY(), 53);
    EXPECT_EQ (row.getEnvModeSelector().getBounds().getY(), 83);
    EXPECT_EQ (row.getGridKnob().getBounds(), juce::Rectangle<int> (920, 33, 76, 80));
    EXPECT_EQ (row.getDetectionPanel(), juce::Rectangle<int> (528, 0, 376, 132));
    // The sums start from the panel face at 530 with 2 px of padding and 366 px of content. The
    // split selector is aligned right at 786, and the lamp sits left of it at 764. Split, source
    // and view then stack without gaps at y 3, 25 and 47.
    EXPECT_EQ (row.getSplitSelector().getBounds(), juce::Rectangle<int> (530 + 2 + 366 - 112, 3, 112, 22));
    EXPECT_EQ (row.getTriggerLamp().getBounds(), juce::Rectangle<int> (530 + 2 + 366 - 112 - 8 - 14, 8, 12, 12));
    EXPECT_EQ (row.getSourceSelector().getBounds(), juce::Rectangle<int> (532, 25, 366, 22));
    EXPECT_EQ (row.getDetectorView().getBounds(), juce::Rectangle<int> (532, 47, 366, 80));
}

TEST_F (BandControlRowTest, EveryChoiceTextFitsItsSegment)
{
    for (auto* selector : { &row.getRateModeSelector(), &row.getTriggerSelector(), &row.getEnvModeSelector(),
                            &row.getSourceSelector(), &row.getSplitSelector() })
    {
        const auto font = selector->getSegmentFont();
        // The lower limit on the font height keeps the width check honest: without it, the texts
        // could be made to fit by shrinking them until nobody can read them.
        EXPECT_GE (font.getHeight(), 10.0f);
        for (int i = 0; i < selector->getChoices().size(); ++i)
            EXPECT_LE (font.getStringWidthFloat (selector->getChoices()[i]), (float) selector->getSegmentBounds (i).getWidth() - 6.0f)
                << selector->getChoices()[i];
    }
}

TEST_F (BandControlRowTest, ANarrowRowGivesLaterColumnsNoWidthAndDrawsNoEmptyPanel)
{
    // Enable 46 + 6, three knob columns of 76 + 6: 298 px leave nothing for the rest.
    row.setBounds (0, 0, 298, 132);

    EXPECT_TRUE (row.getDetectionPanel().isEmpty());
    EXPECT_EQ (row.getGridKnob().getWidth(), 0);
    EXPECT_EQ (row.getDetectorView().getWidth(), 0);
    EXPECT_EQ (row.getSourceSelector().getWidth(), 0);
    EXPECT_EQ (row.getEnvModeSelector().getWidth(), 0);
    EXPECT_EQ (row.getSmoothingKnob().getWidth(), 76);

    // Nothing of a panel at the right end: the row draws only what its columns hold.
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    // The third knob ends at 216 + 76 = 292, so these last six pixels are just the gap after its
    // column and have to stay fully transparent. Looking at one pixel in four downwards is enough
    // to meet a panel edge or its shadow.
    for (int x = 292; x < 298; ++x)
        for (int y = 0; y < 132; y += 4)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // A column cut short keeps what is left of it.
    row.setBounds (0, 0, 320, 132);
    EXPECT_EQ (row.getRateModeSelector().getWidth(), 0);  // 22 px: the caption's 72 take them
    EXPECT_EQ (row.getDetectionPanel().getWidth(), 0);

    // Smaller than the enable button in both directions: rectangles may come out empty or cut, and
    // painting must still get through.
    row.setBounds (0, 0, 10, 20);
    EXPECT_TRUE (row.getHintArea().isEmpty() || row.getHintArea().getWidth() <= 10);
    EXPECT_LE (row.getEnableButton().getHeight(), 20);
    EXPECT_NO_FATAL_FAILURE (row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f));
}

TEST_F (BandControlRowTest, DrawsTheDetectionPanelAsAFlatBoxWithAHardShadow)
{
    // At a scale of 1.0 an image pixel is one component pixel, so layout coordinates can be read
    // straight from the image. The face covers x 530 to 899 and y 1 to 128. The shadow shows
    // beyond that, up to the panel's end at 904 and 132, and the strips to the left and above stay
    // transparent.
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    // The panel (528, 0, 376, 132); its face (530, 1, 370, 128).
    EXPECT_EQ (image.getPixelAt (530, 60), Palette::outline);       // face outline
    EXPECT_EQ (image.getPixelAt (899, 60), Palette::outline);
    EXPECT_EQ (image.getPixelAt (901, 60), Palette::shadow);        // shadow to the right
    EXPECT_EQ (image.getPixelAt (700, 130), Palette::shadow);       // and below
    EXPECT_EQ (image.getPixelAt (529, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (700, 0).getAlpha(), 0);
}

//==============================================================================
TEST_F (BandControlRowTest, SetBandRebindsEveryControl)
{
    row.setBand (Band::low);
    EXPECT_EQ (row.getBand(), (int) Band::low);

    const auto depthMid = raw ("wendle_depth_mid");
    // sendNotificationSync makes the slider tell its listeners before setValue returns, so the
    // parameters can be read below without delivering messages.
    row.getDepthKnob().setValue (0.25, juce::sendNotificationSync);
    row.getSmoothingKnob().setValue (9.0, juce::sendNotificationSync);
    row.getRateKnob().setValue (0.8, juce::sendNotificationSync);
    row.getEnableButton().setToggleState (false, juce::sendNotificationSync);
    clickSegment (row.getRateModeSelector(), rateModeHz);
    clickSegment (row.getEnvModeSelector(), envRetrigger);  // disabled while "Free": no change
    clickSegment (row.getSplitSelector(), 1);

    EXPECT_FLOAT_EQ (raw ("wendle_depth_low"), 0.25f);
    EXPECT_NEAR (raw ("wendle_smooth_low"), 9.0f, 1e-4f);
    // The low band is still in Sync when this knob moves, so the value may be snapped. The
    // tolerance of 0.04 is wider than half a step, 1/30 = 0.033; 0.8 is itself step 12.
    EXPECT_NEAR (raw ("wendle_rate_low"), 0.8f, 0.04f);
    EXPECT_FLOAT_EQ (raw ("wendle_enabled_low"), 0.0f);
    EXPECT_EQ (choice ("wendle_rate_mode_low"), rateModeHz);
    EXPECT_EQ (choice ("wendle_env_mode_low"), envEnvelope);
    EXPECT_EQ (choice ("sc_split_low"), 1);

    EXPECT_FLOAT_EQ (raw ("wendle_depth_mid"), depthMid);
    EXPECT_FLOAT_EQ (raw ("wendle_enabled_mid"), 1.0f);
    EXPECT_EQ (choice ("wendle_rate_mode_mid"), rateModeSync);
    EXPECT_EQ (choice ("sc_split_mid"), 0);
    EXPECT_EQ (row.getDetectorView().getBand(), (int) Band::low);

    // The old attachments are gone: the mid band's parameters no longer move the controls.
    set ("wendle_depth_mid", 0.9f);
    // The mid band starts in Sync, so it first goes to Hz. Setting it to Sync afterwards is then a
    // real change, away from the Hz that the low band shows, and a leftover attachment would move
    // the selector.
    set ("wendle_rate_mode_mid", (float) rateModeHz);
    deliverPendingMessages();
    EXPECT_DOUBLE_EQ (row.getDepthKnob().getValue(), 0.25);
    set ("wendle_rate_mode_mid", (float) rateModeSync);
    deliverPendingMessages();
    EXPECT_EQ (row.getRateModeSelector().getSelectedIndex(), rateModeHz);

    // And the new ones follow the low band.
    set ("wendle_depth_low", 0.6f);
    deliverPendingMessages();
    EXPECT_NEAR (row.getDepthKnob().getValue(), 0.6, 1e-6);
}

TEST_F (BandControlRowTest, TheGridIsGlobalAndReportsItsChanges)
{
    int changes = 0;
    row.onGridChanged = [&] { ++changes; };

    row.setBand (Band::high);
    row.getGridKnob().setValue (5.0, juce::sendNotificationSync);
    // The count is 1 after setBand and one knob move, so changing the band alone must not report a
    // grid change. Knob value 5 is a choice index; its text "16" is the grid that index stands
    // for.
    EXPECT_EQ (choice ("curve_grid"), 5);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (row.getGridKnob().getTextFromValue (5.0), "16");

    // A change from the host has to be reported once as well, when its message is delivered.
    set ("curve_grid", 1.0f);
    deliverPendingMessages();
    EXPECT_EQ (changes, 2);
    EXPECT_DOUBLE_EQ (row.getGridKnob().getValue(), 1.0);
}

TEST_F (BandControlRowTest, ColoursGoToTheirControls)
{
    // These differ from the colours the fixture has already set, so a control that kept its first
    // colour fails. Knobs and the enable tick take the raised colour; the selectors, the scrim and
    // the lamp take the band colour.
    const juce::Colour band { 0xff00cc44 }, raised { 0xff33dd66 };
    row.setBandColour (band, raised);

    for (auto* knob : { &row.getDepthKnob(), &row.getRateKnob(), &row.getSmoothingKnob(), &row.getGridKnob() })
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), raised);
    EXPECT_EQ (row.getEnableButton().findColour (juce::ToggleButton::tickColourId), raised);
    for (auto* selector : { &row.getRateModeSelector(), &row.getSourceSelector(), &row.getSplitSelector() })
        EXPECT_EQ (selector->getAccentColour(), band);
    EXPECT_EQ (row.getArmScrim().getScrimColour(), band);
    EXPECT_EQ (row.getTriggerLamp().getLampColour(), band);

    wendle::theme::ThemeConfig light;
    light.dark = false;
    light.apply();
    // The labels hold a copy of their colour, so after a theme change they have to be given the
    // new palette value explicitly.
    row.applyLabelColours();
    EXPECT_EQ (row.getEnvModeCaption().findColour (juce::Label::textColourId), Palette::textMuted);
    EXPECT_EQ (row.getDetectionCaption().findColour (juce::Label::textColourId), Palette::textMuted);
    // The palette outlives this test, so the default theme is put back for the ones that run after
    // it.
    wendle::theme::ThemeConfig {}.apply();
}

//==============================================================================
// Inside the editor: JUCE hands a press and a release first to the widget, then to the
// editor, which listens to every child (a press opens an undo transaction, a release
// flushes the values into it).
namespace
{
    // The editor receives the very same event objects as the widget, with the widget as their
    // component. A drag is sent just when the two points differ, and the release carries no button
    // because it is already up.
    void editorGesture (OrvoWendleEditor& editor, juce::Component& widget, juce::Point<float> from, juce::Point<float> to)
    {
        const auto down = synthetic::mouseEvent (widget, from, from, juce::ModifierKeys::leftButtonModifier);
        widget.mouseDown (down);
        editor.mouseDown (down);
        if (to != from)
            widget.mouseDrag (synthetic::mouseEvent (widget, to, from, juce::ModifierKeys::leftButtonModifier, 1, true));
        const auto up = synthetic::mouseEvent (widget, to, from, {}, 1, to != from);
        widget.mouseUp (up);
        editor.mouseUp (up);
    }

    void editorClick (OrvoWendleEditor& editor, juce::Component& widget, juce::Point<float> at)
    {
        editorGesture (editor, widget, at, at);
    }
}

TEST (BandRowInTheEditor, EachClickOrDragIsOneUndoStep)
{
    EditorFixture f;
    auto& p = f.getProcessor();
    auto& editor = f.openEditor();
    auto& row = editor.getBandRow();
    // Anything recorded while the editor opened is dropped here. The canUndo() check at the end
    // can then prove that four gestures made exactly four steps.
    p.undoManager.clearUndoHistory();

    const auto value = [&p] (const char* id) { return p.apvts.getRawParameterValue (id)->load(); };
    const float sensitivityBefore = value ("sc_sensitivity_mid");

    // 1. Rate mode to Hz. 2. The scrim arms the band (trigger to Transient). 3. The sidechain as
    // source. 4. A click on the flux strip near its top moves the threshold line.
    auto& rateMode = row.getRateModeSelector();
    editorClick (editor, rateMode, rateMode.getSegmentBounds (0).getCentre().toFloat());
    ASSERT_EQ (paramChoiceIndex (value ("wendle_rate_mode_mid")), 0);

    auto& scrim = row.getArmScrim();
    editorClick (editor, scrim, scrim.getLocalBounds().getCentre().toFloat());
    ASSERT_EQ (paramChoiceIndex (value ("wendle_trigger_mid")), 1);
    ASSERT_FALSE (scrim.isVisible());

    auto& source = row.getSourceSelector();
    editorClick (editor, source, source.getSegmentBounds (1).getCentre().toFloat());
    ASSERT_EQ (paramChoiceIndex (value ("sc_source_mid")), 1);

    auto& view = row.getDetectorView();
    const auto flux = view.getFluxArea();
    // The press is 4 px below the top of the strip and the release 2 px below it, so this is a
    // real drag. Its press and its move both have to end up in the same undo step.
    editorGesture (editor, view, { flux.getCentreX(), flux.getY() + 4.0f }, { flux.getCentreX(), flux.getY() + 2.0f });
    ASSERT_NE (value ("sc_sensitivity_mid"), sensitivityBefore);

    // Undone one step at a time, newest first; the row follows each.
    const auto undo = [&]
    {
        // Values not yet in the state tree are written first, so undo() works on a complete
        // history. The messages and the tick then let the controls and the scrim catch up before
        // the checks.
        p.apvts.copyState();
        p.undoManager.undo();
        deliverPendingMessages();
        row.tick();
    };

    undo();
    EXPECT_FLOAT_EQ (value ("sc_sensitivity_mid"), sensitivityBefore);
    EXPECT_EQ (paramChoiceIndex (value ("sc_source_mid")), 1);

    undo();
    EXPECT_EQ (paramChoiceIndex (value ("sc_source_mid")), 0);
    EXPECT_EQ (row.getSourceSelector().getSelectedIndex(), 0);
    // The band was armed by the scrim before the sidechain was chosen, so that click recorded the
    // source alone and undoing it leaves the trigger at Transient.
    EXPECT_EQ (paramChoiceIndex (value ("wendle_trigger_mid")), 1);

    undo();
    EXPECT_EQ (paramChoiceIndex (value ("wendle_trigger_mid")), 0);
    EXPECT_TRUE (row.getArmScrim().isVisible());
    EXPECT_FALSE (row.getEnvModeSelector().isEnabled());
    EXPECT_EQ (paramChoiceIndex (value ("wendle_rate_mode_mid")), 0);

    undo();
    EXPECT_EQ (paramChoiceIndex (value ("wendle_rate_mode_mid")), 1);
    EXPECT_DOUBLE_EQ (row.getRateKnob().getInterval(), 1.0 / 15.0);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (BandRowInTheEditor, OnlyTheValueBoxesThatTakeTypingLookAndActLikeFields)
{
    // DEPTH and SMOOTH take a typed value; RATE and GRID only read theirs out. A read-out drawn
    // like a field invites typing, and the typed "0" then reaches the window's keys.
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        EditorFixture f;
        // The theme has to be saved before the editor opens, as this is the mode the editor is
        // expected to come up in.
        f.saveThemeMode (dark);
        auto& editor = f.openEditor();
        auto& row = editor.getBandRow();
        auto& lookAndFeel = editor.getWendleLookAndFeel();
        // The whole content panel is drawn, not just the row, so that the pixels behind a read-out
        // are in the image. Box positions are therefore converted to the panel's coordinates
        // below.
        const auto image = editor.getContentPanel().createComponentSnapshot (editor.getContentPanel().getLocalBounds());

        struct Knob { juce::Slider* slider; bool typed; };
        for (const auto& knob : { Knob { &row.getDepthKnob(), true }, Knob { &row.getSmoothingKnob(), true },
                                  Knob { &row.getRateKnob(), false }, Knob { &row.getGridKnob(), false } })
        {
            juce::Label* box = nullptr;
            for (auto* child : knob.slider->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    box = label;
            ASSERT_NE (box, nullptr);
            SCOPED_TRACE (box->getText());

            EXPECT_EQ (box->isEditable(), knob.typed);
            EXPECT_EQ (lookAndFeel.getMouseCursorFor (*box) == juce::MouseCursor::IBeamCursor, knob.typed);

            // Inside the box, beside the text: the field's own face, or just the row behind it.
            const auto area = editor.getContentPanel().getLocalArea (box, box->getLocalBounds());
            // Column 0 of the box is its outline, column 2 lies on the face and column -3 is
            // outside. A typed box shows outline and panel colours there; for a read-out all three
            // have to look the same.
            const auto inside = image.getPixelAt (area.getX() + 2, area.getCentreY());
            const auto edge = image.getPixelAt (area.getX(), area.getCentreY());
            const auto outside = image.getPixelAt (area.getX() - 3, area.getCentreY());
            if (knob.typed)
            {
                EXPECT_EQ (inside, Palette::panel);
                EXPECT_EQ (edge, Palette::outline);
            }
            else
            {
                EXPECT_EQ (inside, outside);
                EXPECT_EQ (edge, outside);
            }
        }
        f.closeEditor();
    }
}
