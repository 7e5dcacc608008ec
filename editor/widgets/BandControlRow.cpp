/*
 * Drives the control strip for one band at a time. The constructor builds and wires the widgets
 * once; setBand then points them at a band's parameters through new attachments and selector
 * bindings, and keeps pointers to the mode parameters. Changes by the user or the host reach the
 * selectors' callbacks, which work out the dependent state again: the rate knob's step and text,
 * the envelope selector's enablement and the arm scrim. tick polls the engine's onset count for
 * the lamp, and resized stores the rectangles that paint draws from. The processor is held by
 * reference and must outlive the row.
 */
#include "editor/widgets/BandControlRow.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"
#include "engine/BandPlayer.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    // Sync division names by the rate knob's step (value * 15, rounded), slowest first; the
    // cycles per beat of each are the band player's.
    const char* const syncDivisionNames[syncDivisionCount] = {
        "4 bars", "2 bars", "1 bar", "1/2", "1/2.", "1/2T", "1/4", "1/4.",
        "1/4T", "1/8", "1/8.", "1/8T", "1/16", "1/16.", "1/16T", "1/32"
    };

    // Rate knob steps in Sync mode: 16 divisions on 0..1.
    constexpr double syncInterval = 1.0 / 15.0;

    // Free rate in Hz for a rate value 0..1: 0.01 Hz to 50 Hz, log.
    constexpr double minRateHz = 0.01;
    // The ratio of the fastest to the slowest rate: 0.01 Hz * 5000 = 50 Hz at value 1.
    constexpr double rateSpan = 5000.0;

    // One-shot lengths from this many ms up read in seconds.
    constexpr double secondsFromMs = 10000.0;

    // These four are choice indices and must follow the order of the choices in the parameters.
    // Index 0 is the other choice, and also what readChoice returns for a parameter that was not
    // found.
    constexpr int rateModeSync = 1;
    constexpr int triggerTransient = 1;
    constexpr int envModeEnvelope = 1;
    constexpr int sourceSidechain = 1;

    // Captions are drawn at this alpha while their control does not apply.
    constexpr float inactiveCaptionAlpha = 0.4f;

    const char* const armText = "TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND";

    // A number typed into a text box, in the parameter's units, with any unit after it
    // (" ms", "%": a per-cent figure on a 0..1 range). Text without a number keeps the value.
    double parseTypedValue (const juce::String& text, juce::Range<double> range, double current, bool percentOfUnit)
    {
        const auto trimmed = text.trim();
        if (! trimmed.containsAnyOf ("0123456789"))
            return current;

        // Reads the leading number and leaves the unit, so "12 ms" gives 12. With percentOfUnit,
        // "40%" becomes 40 * 0.01 = 0.4, while "0.4" is taken as it stands.
        double value = trimmed.getDoubleValue();
        if (percentOfUnit && trimmed.endsWithChar ('%'))
            value *= 0.01;

        // The finite test comes before the clip because comparisons with NaN are false, so
        // clipping would let it through to the knob.
        return std::isfinite (value) ? range.clipValue (value) : current;
    }
}

BandControlRow::BandControlRow (OrvoWendleProcessor& p) : processor (p), detectorView (p)
{
    // 1. Enable button and knobs.
    enableButton.setTooltip ("Shapes this band on or off (key 0)");
    addAndMakeVisible (enableButton);

    styleKnob (depthKnob);
    styleKnob (rateKnob);
    styleKnob (smoothingKnob);
    // Must follow styleKnob, which makes each text box editable. The rate text may be a division
    // name, a frequency or a length, and no function here turns such text back into a value.
    rateKnob.setTextBoxIsEditable (false);
    styleKnob (gridKnob);
    gridKnob.setTextBoxIsEditable (false);

    depthKnob.setTooltip ("How deep the curve cuts the band's level");
    rateKnob.setTooltip ("Curve rate: Hz, a tempo division in Sync, or the one-shot's length with an envelope trigger");
    smoothingKnob.setTooltip ("Smooths the gain changes, in ms");
    gridKnob.setTooltip ("Grid divisions of the curve editor");

    for (auto* selector : { &rateModeSelector, &triggerSelector, &envModeSelector, &sourceSelector, &splitSelector })
        addAndMakeVisible (*selector);

    rateModeSelector.setTooltip ("Free rate in Hz, or in step with the host tempo");
    triggerSelector.setTooltip ("Free-running, or restarted by each transient the detector finds");
    envModeSelector.setTooltip ("On a transient: restart the looping curve, or play it once as an envelope");
    sourceSelector.setTooltip ("Detect transients in the band's own audio or in the sidechain input");
    splitSelector.setTooltip ("Detect on the full signal (Pre) or on this band after the crossover (Post)");

    // 2. Callbacks.
    gridKnob.onValueChange = [this]
    {
        // Making gridAttachment below sets the knob and can run this callback before the owner has
        // assigned onGridChanged; calling an empty std::function would throw.
        if (onGridChanged)
            onGridChanged();
    };
    rateModeSelector.onSelectionChanged = [this]
    {
        // The range goes first: a step of 1/15 can move the knob, for example from 0.42 to 0.4
        // (step 6), and the text must be written from the value it ends on.
        updateRateInterval();
        refreshRateText();
    };
    rateKnob.onValueChange = [this] { refreshRateText(); };
    triggerSelector.onSelectionChanged = [this]
    {
        // The trigger also decides the unit of the rate text: with the envelope mode set and Sync
        // off, it changes between Hz and a length in ms or s.
        updateEnvModeState();
        refreshRateText();
    };
    envModeSelector.onSelectionChanged = [this] { refreshRateText(); };
    sourceSelector.onSelectionChanged = [this] { repaint(); };
    // Choosing the sidechain arms the band: a sidechain is only listened to in trigger mode.
    sourceSelector.onUserSelection = [this]
    {
        // ChoiceButtons calls onUserSelection after a click only, so automation or a change of
        // band that brings up the sidechain does not arm the band. Going back to the other source
        // leaves the trigger as it is.
        if (sourceSelector.getSelectedIndex() == sourceSidechain && triggerSelector.getSelectedIndex() != triggerTransient)
            triggerSelector.setSelectedIndex (triggerTransient, juce::sendNotificationSync);
    };
    splitSelector.onSelectionChanged = [this] { repaint(); };

    // 3. The source row runs across the detection panel; the split selector sits in its corner.
    sourceSelector.setHiddenEdges (ChoiceButtons::leftEdge | ChoiceButtons::rightEdge);
    // The source row keeps its top and bottom lines and this selector only its left one; the
    // panel's outline and the source row's top line close the other sides without doubling them.
    splitSelector.setHiddenEdges (ChoiceButtons::topEdge | ChoiceButtons::rightEdge | ChoiceButtons::bottomEdge);

    // 4. Detector view, lamp, scrim.
    addAndMakeVisible (detectorView);
    addAndMakeVisible (triggerLamp);
    armScrim.setText (armText);
    // Arming goes through the selector, so the parameter gets a complete gesture, and the
    // selector's own callback then hides the scrim and refreshes the rate text.
    armScrim.onClick = [this] { triggerSelector.setSelectedIndex (triggerTransient, juce::sendNotificationSync); };
    // Later children lie in front, so the scrim must be added after the selectors, the detector
    // view and the lamp to cover them.
    addAndMakeVisible (armScrim);

    // 5. Captions.
    const auto captionFont = wendle::theme::makeUiFont (11.0f, true);
    const std::pair<juce::Label*, const char*> captions[] = {
        { &depthCaption, "DEPTH" },        { &rateCaption, "RATE" },          { &smoothingCaption, "SMOOTH" },
        { &rateModeCaption, "MODE" },      { &triggerCaption, "TRIGGER" },    { &envModeCaption, "ENV MODE" },
        { &gridCaption, "GRID" },          { &detectionCaption, "TRANSIENT DETECTION" }
    };
    for (const auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (captionFont);
        label->setBorderSize ({});
        // The captions are added after the scrim and lie over it. Letting clicks through keeps the
        // detection caption from blocking a click meant for the scrim.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    for (auto* label : { &rateModeCaption, &triggerCaption, &envModeCaption })
        label->setJustificationType (juce::Justification::centredRight);
    detectionCaption.setJustificationType (juce::Justification::centredLeft);

    // 6. Colours; 7. the grid, which is global and never re-bound.
    applyLabelColours();

    if (auto* grid = processor.apvts.getParameter (ParamIDs::curveGrid))
        gridAttachment = std::make_unique<juce::SliderParameterAttachment> (*grid, gridKnob);

    // Comes last because binding sets knob values, which runs the callbacks installed above, and
    // its final updates touch the scrim, the captions and the detector view.
    setBand (Band::mid);
}

// The attachments are declared after the knobs and the button they listen to, so they are
// destroyed first, while those widgets still exist. Keep that order in the class.
BandControlRow::~BandControlRow() = default;

void BandControlRow::styleKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 16);
    addAndMakeVisible (knob);
}

//==============================================================================
void BandControlRow::setBand (int newBand)
{
    // Any value other than low or high falls back to mid, so band is a valid index for the IDs and
    // the engine's meters from here on.
    band = newBand == Band::low || newBand == Band::high ? newBand : Band::mid;

    // The old attachments must go before any new one is made. A new attachment sets its widget to
    // the new band's value, and an old one still listening would write that into its own
    // parameter: going from mid (depth 0.8) to low (0.3) would set mid to 0.3 as well.
    enableAttachment.reset();
    depthAttachment.reset();
    rateAttachment.reset();
    smoothingAttachment.reset();

    auto& state = processor.apvts;
    const auto parameter = [&] (const char* base) { return state.getParameter (bandParamId (base, band)); };

    // A parameter that is not found leaves its attachment null, so the control then drives nothing
    // rather than the previous band.
    if (auto* enabled = parameter (ParamIDs::wendleEnabled))
        enableAttachment = std::make_unique<juce::ButtonParameterAttachment> (*enabled, enableButton);
    if (auto* depth = parameter (ParamIDs::wendleDepth))
        depthAttachment = std::make_unique<juce::SliderParameterAttachment> (*depth, depthKnob);
    if (auto* rate = parameter (ParamIDs::wendleRate))
        rateAttachment = std::make_unique<juce::SliderParameterAttachment> (*rate, rateKnob);
    if (auto* smooth = parameter (ParamIDs::wendleSmooth))
        smoothingAttachment = std::make_unique<juce::SliderParameterAttachment> (*smooth, smoothingKnob);

    // The mid band always runs; the low and high bands have their switches.
    bandActiveParameter = band == Band::mid ? nullptr
                        : state.getParameter (band == Band::low ? ParamIDs::bandLowActive : ParamIDs::bandHighActive);
    // Making rateAttachment may already have written the rate text with the previous band's modes.
    // These pointers change before the text is written again below.
    rateModeParameter = parameter (ParamIDs::wendleRateMode);
    triggerParameter = parameter (ParamIDs::wendleTrigger);
    envModeParameter = parameter (ParamIDs::wendleEnvMode);

    // The attachments install the parameters' own text functions; ours replace them.
    smoothingKnob.textFromValueFunction = [] (double value) { return juce::String (value, value < 10.0 ? 2 : 1) + " ms"; };
    // The limits and the fallback are read from the knob when text is typed, so they fit the range
    // the attachment has set for the current band.
    smoothingKnob.valueFromTextFunction = [this] (const juce::String& text)
    {
        return parseTypedValue (text, { smoothingKnob.getMinimum(), smoothingKnob.getMaximum() }, smoothingKnob.getValue(), false);
    };
    // Replacing the function does not redraw text that is already shown. The new format gives two
    // decimals below 10 and one from there: 2.5 reads "2.50 ms", 12.5 reads "12.5 ms".
    smoothingKnob.updateText();

    depthKnob.textFromValueFunction = [] (double value) { return juce::String (value, 2); };
    depthKnob.valueFromTextFunction = [this] (const juce::String& text)
    {
        return parseTypedValue (text, { depthKnob.getMinimum(), depthKnob.getMaximum() }, depthKnob.getValue(), true);
    };
    depthKnob.updateText();

    // The function reads the modes on every call, so after a mode change updateText alone is
    // enough to show the right unit.
    rateKnob.textFromValueFunction = [this] (double value) { return formatRateText (value); };
    rateKnob.updateText();

    rateModeSelector.bind (state, bandParamId (ParamIDs::wendleRateMode, band));
    triggerSelector.bind (state, bandParamId (ParamIDs::wendleTrigger, band));
    envModeSelector.bind (state, bandParamId (ParamIDs::wendleEnvMode, band));
    sourceSelector.bind (state, bandParamId (ParamIDs::scSource, band));
    splitSelector.bind (state, bandParamId (ParamIDs::scSplit, band));

    detectorView.setBand (band);

    // Each band has its own count, so the new band's count becomes the baseline. If mid stood at
    // 12 and low at 7, the next tick would otherwise flash the lamp for an onset that never came.
    lastOnsetCount = processor.engine.getDetectorMeterSnapshot (band).onsetCount;
    triggerLamp.clear();

    // bind sets each selector's index without calling onSelectionChanged, so the dependent state
    // is worked out here by hand. The interval needs it too, because the new rateAttachment has
    // put the parameter's own range on the knob.
    updateEnvModeState();
    updateRateInterval();
    refreshRateText();
}

void BandControlRow::setBandColour (juce::Colour bandColour, juce::Colour raisedColour)
{
    for (auto* knob : { &depthKnob, &rateKnob, &smoothingKnob, &gridKnob })
        knob->setColour (juce::Slider::rotarySliderFillColourId, raisedColour);
    enableButton.setColour (juce::ToggleButton::tickColourId, raisedColour);

    for (auto* selector : { &rateModeSelector, &triggerSelector, &envModeSelector, &sourceSelector, &splitSelector })
        selector->setAccentColour (bandColour);

    armScrim.setScrimColour (bandColour);
    triggerLamp.setLampColour (bandColour);
    detectorView.setColours (bandColour, raisedColour);
}

void BandControlRow::applyLabelColours()
{
    // A label keeps the colour it was given, so this has to run again for a palette change to
    // show; paint reads the palette itself and needs only the repaint.
    for (auto* label : { &depthCaption, &rateCaption, &smoothingCaption, &rateModeCaption, &triggerCaption,
                         &envModeCaption, &gridCaption, &detectionCaption })
        label->setColour (juce::Label::textColourId, Palette::textMuted);

    detectorView.repaint();
    repaint();
}

//==============================================================================
void BandControlRow::tick()
{
    const auto meters = processor.engine.getDetectorMeterSnapshot (band);

    // The processor's own isBandActive / isTriggerMode, read through parameters bound in
    // setBand: no ID strings are built or looked up 30 times a second.
    const bool bandActive = bandActiveParameter == nullptr || paramIsOn (bandActiveParameter->getValue());
    // A null bandActiveParameter means the mid band, which counts as on. For the other bands both
    // the band switch and the transient trigger must be set.
    triggerLamp.setActive (bandActive && readChoice (triggerParameter) == triggerTransient);

    updateTriggerLamp (meters.onsetCount);

    detectorView.tick();
    // Reads the trigger parameter directly, so the scrim and the envelope selector are brought
    // into line at the next tick even if a selector callback is still on its way.
    updateEnvModeState();
}

void BandControlRow::updateTriggerLamp (int onsetCount)
{
    // Any change counts, also a smaller count (the engine's counters after a reset).
    if (onsetCount == lastOnsetCount)
    {
        triggerLamp.decay();
    }
    else
    {
        // Several onsets between two ticks make one flash: a count going from 5 to 8 is seen as a
        // single change.
        lastOnsetCount = onsetCount;
        triggerLamp.flash();
    }
}

int BandControlRow::readChoice (const juce::RangedAudioParameter* parameter) noexcept
{
    // getValue is normalised to 0..1, so it is converted to the parameter's own range before it is
    // read as an index.
    return parameter != nullptr ? paramChoiceIndex (parameter->convertFrom0to1 (parameter->getValue())) : 0;
}

juce::String BandControlRow::formatRateText (double value) const
{
    return formatRateText (value, readChoice (rateModeParameter), readChoice (triggerParameter), readChoice (envModeParameter));
}

juce::String BandControlRow::formatRateText (double value, int rateModeIndex, int triggerIndex, int envModeIndex)
{
    // NaN or infinity must not reach the cast to int below, which is undefined for them; they read
    // as value 0.
    if (! std::isfinite (value))
        value = 0.0;

    // Sync is tested first and so wins over the envelope mode. A value of 0.4 gives 0.4 * 15 = 6,
    // "1/4"; the clamp keeps a value outside 0..1 within the table.
    if (rateModeIndex == rateModeSync)
        return syncDivisionNames[juce::jlimit (0, syncDivisionCount - 1, (int) std::round (value * (syncDivisionCount - 1)))];

    // Equal knob steps multiply the rate by equal factors: 0 gives 0.01 Hz, 0.5 gives 0.01 *
    // sqrt(5000) = 0.71 Hz, and 1 gives 50 Hz.
    const double hz = minRateHz * std::pow (rateSpan, juce::jlimit (0.0, 1.0, value));

    if (triggerIndex == triggerTransient && envModeIndex == envModeEnvelope && hz > 0.0)
    {
        // The one-shot lasts one period of the rate. Value 0.5 gives 1000 / 0.7071 = "1414 ms";
        // value 0.25 gives 0.0841 Hz, about 11892 ms, which is past the limit and reads "11.89 s".
        const double ms = 1000.0 / hz;
        if (ms >= secondsFromMs)
            return juce::String (ms / 1000.0, 2) + " s";
        return juce::String (juce::roundToInt (ms)) + " ms";
    }

    return juce::String (hz, 2) + " Hz";
}

void BandControlRow::refreshRateText()
{
    // Runs the knob's text function again without touching its value, which a change of mode alone
    // may leave as it was.
    rateKnob.updateText();
}

void BandControlRow::updateRateInterval()
{
    const double interval = readChoice (rateModeParameter) == rateModeSync ? syncInterval : 0.0;
    // An interval of 0 makes the knob continuous. The limits are compared as well as the step, so
    // setRange runs only when something differs.
    if (rateKnob.getInterval() != interval || rateKnob.getMinimum() != 0.0 || rateKnob.getMaximum() != 1.0)
        rateKnob.setRange (0.0, 1.0, interval);
}

void BandControlRow::updateEnvModeState()
{
    const bool transient = readChoice (triggerParameter) == triggerTransient;

    // All four follow the one flag: outside transient mode the envelope choice has no effect, and
    // the scrim lies over the detection controls.
    envModeSelector.setEnabled (transient);
    envModeCaption.setAlpha (transient ? 1.0f : inactiveCaptionAlpha);
    armScrim.setVisible (! transient);
    detectorView.setCovered (! transient);
}

//==============================================================================
void BandControlRow::resized()
{
    auto r = getLocalBounds();
    const int rowHeight = r.getHeight();

    // r is what is left of the row, and each call cuts a column off it, so the order of the calls
    // is the layout. At 996 px the left columns and gaps take 528 and the grid column 92, which
    // leaves 376 for the detection panel. The jmin limits keep widths from going negative in a
    // narrow row.
    const auto takeLeft = [&r] (int width) { return r.removeFromLeft (juce::jmin (width, r.getWidth())); };
    const auto takeRight = [&r] (int width) { return r.removeFromRight (juce::jmin (width, r.getWidth())); };
    const auto centred = [rowHeight] (juce::Rectangle<int> column, int height)
    {
        return column.withSizeKeepingCentre (column.getWidth(), juce::jmin (height, rowHeight));
    };
    const auto takeTop = [] (juce::Rectangle<int>& area, int height)
    {
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    };

    // 1. Enable column with the key hint under the button.
    const auto enableColumn = takeLeft (46);
    const auto button = juce::Rectangle<int> (34, 34).withCentre (enableColumn.getCentre()).getIntersection (enableColumn);
    enableButton.setBounds (button);
    hintArea = juce::Rectangle<int> (button.getX(), button.getBottom() + 4, button.getWidth(), 11).getIntersection (getLocalBounds());
    takeLeft (6);

    // 2. Knob columns.
    const std::pair<juce::Label*, juce::Slider*> knobColumns[] = {
        { &depthCaption, &depthKnob }, { &rateCaption, &rateKnob }, { &smoothingCaption, &smoothingKnob }
    };
    for (const auto& [caption, knob] : knobColumns)
    {
        // 94 is the 14 px caption plus 80 for the knob with its text box.
        auto column = centred (takeLeft (76), 94);
        caption->setBounds (takeTop (column, 14));
        knob->setBounds (column);
        takeLeft (6);
    }

    // 3. Selector column.
    {
        // 86 is three rows of 26 with two gaps of 4. The gap taken after the third row finds
        // nothing left and takes 0.
        auto column = centred (takeLeft (210), 86);
        takeLeft (10);

        const std::pair<juce::Label*, ChoiceButtons*> rows[] = {
            { &rateModeCaption, &rateModeSelector }, { &triggerCaption, &triggerSelector }, { &envModeCaption, &envModeSelector }
        };
        for (const auto& [caption, selector] : rows)
        {
            auto row = takeTop (column, 26);
            takeTop (column, 4);
            caption->setBounds (row.removeFromLeft (juce::jmin (72, row.getWidth())));
            row.removeFromLeft (juce::jmin (6, row.getWidth()));
            selector->setBounds (row);
        }
    }
    takeLeft (10);

    // 4. Grid column at the right end.
    {
        // Cut from the right before the panel is set, because the panel takes whatever remains.
        auto column = centred (takeRight (76), 94);
        gridCaption.setBounds (takeTop (column, 14));
        gridKnob.setBounds (column);
        takeRight (16);
    }

    // 5. The detection panel gets the rest. Its children sit inside the face's outline
    // (the face, less its 2 px line), so none of them covers the line.
    detectionPanel = r;
    // The same sums as in paint, so change both together. The face stops 4 px short of the panel
    // at the right and 3 px at the bottom, so the shadow, shifted by 2, still fits inside.
    const auto face = juce::Rectangle<int> (r.getX() + 2, r.getY() + 1, juce::jmax (0, r.getWidth() - 6), juce::jmax (0, r.getHeight() - 4));
    // scrimArea copies this before the header is cut off, so the scrim covers the header and
    // source row as well as the detector view.
    auto inner = juce::Rectangle<int> (face.getX() + 2, face.getY() + 2, juce::jmax (0, face.getWidth() - 4), juce::jmax (0, face.getHeight() - 4));
    const auto scrimArea = inner;

    {
        auto header = takeTop (inner, 22);
        splitSelector.setBounds (header.removeFromRight (juce::jmin (112, header.getWidth())));
        header.removeFromRight (juce::jmin (8, header.getWidth()));
        const auto lampSlot = header.removeFromRight (juce::jmin (16, header.getWidth()));
        triggerLamp.setBounds (juce::Rectangle<int> (12, 12).withCentre (lampSlot.getCentre()).getIntersection (lampSlot));

        const int captionLeft = scrimArea.getX() + 4;
        // The caption fills the space from 4 px inside the panel to 4 px before the lamp. In a
        // narrow panel that difference can go negative, hence the limit at 0.
        detectionCaption.setBounds (captionLeft, header.getY(), juce::jmax (0, lampSlot.getX() - 4 - captionLeft), header.getHeight());
    }

    sourceSelector.setBounds (takeTop (inner, 22));
    // What is left under the two 22 px rows: 80 px at the design height of 132.
    detectorView.setBounds (inner);
    armScrim.setBounds (scrimArea);
}

void BandControlRow::paint (juce::Graphics& g)
{
    const auto panel = detectionPanel;
    // The panel is empty until resized has run, and in a row too narrow to leave it any room.
    if (panel.getWidth() > 0 && panel.getHeight() > 0)
    {
        const auto face = juce::Rectangle<int> (panel.getX() + 2, panel.getY() + 1,
                                                juce::jmax (0, panel.getWidth() - 6), juce::jmax (0, panel.getHeight() - 4));
        g.setColour (Palette::shadow);
        // The shadow is drawn first, so the face covers all of it but the strip at the right and
        // bottom.
        g.fillRect (face.translated (2, 2));
        g.setColour (Palette::buttonFill);
        g.fillRect (face);
        g.setColour (Palette::outline);
        g.drawRect (face, 2);
        g.setColour (Palette::panel);
        g.fillRect (face.reduced (2));
    }

    if (hintArea.getWidth() > 0 && hintArea.getHeight() > 0)
    {
        g.setFont (wendle::theme::makeUiFont (9.0f, true));
        g.setColour (wendle::theme::ensureContrast (Palette::textMuted, Palette::background, wendle::theme::textContrast));
        g.drawText (juce::String ("[") + "0" + "]", hintArea, juce::Justification::centred, false);
    }
}
