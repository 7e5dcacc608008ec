/*
 * Draws JUCE's standard widgets in a flat style with hard shadows, and supplies their fonts and
 * some of their layout. setPaletteColours, run by the constructor, copies Palette into JUCE's
 * colour ids. The painters then look some colours up by id and read others straight from Palette,
 * so after a palette change the ids must be copied again or the two sources disagree. Enabled
 * buttons and toggles share drawFlatFace, and a button's disabled background and text share
 * disabledFace. Slider text boxes are tagged when they are created, and that tag steers drawLabel
 * and getMouseCursorFor.
 */
#include "editor/OrvoWendleLookAndFeel.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

#include <cmath>

namespace
{
    using wendle::theme::ensureContrast;
    using wendle::theme::makeUiFont;
    using wendle::theme::pickTextColour;

    // A face drawn with its shadow: the face sits shadowOffset up and left of the shadow,
    // and sinks onto it while pressed, so a click reads as a key going down.
    void drawFlatFace (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour face,
                       juce::Colour outline, bool pressed, float outlineWidth)
    {
        // The shadow has to fit inside the bounds, so the face gives up the offset on its right
        // and bottom edges. With an offset of 2, a 100 x 30 button has a 98 x 28 face at (0, 0)
        // and a shadow that ends exactly at (100, 30).
        const auto offset = OrvoWendleLookAndFeel::shadowOffset;
        auto faceArea = bounds.withTrimmedRight (offset).withTrimmedBottom (offset);

        // Bounds no larger than the offset in either direction leave no face, so nothing is drawn,
        // not even a shadow.
        if (faceArea.isEmpty())
            return;

        // The shadow is painted first and stays put in both states, so the face covers all but its
        // right and bottom strips.
        g.setColour (Palette::shadow);
        g.fillRect (faceArea.translated (offset, offset));

        // Half the offset moves the face 1 px down and right, which leaves 1 px of shadow showing.
        // The button and toggle text shift by the same 1 px.
        if (pressed)
            faceArea = faceArea.translated (offset * 0.5f, offset * 0.5f);

        g.setColour (face);
        g.fillRect (faceArea);
        g.setColour (outline);
        g.drawRect (faceArea, outlineWidth);
    }

    // Matches only fonts still set to JUCE's default sans-serif name, so a label given a typeface
    // of its own keeps it.
    bool isDefaultFace (const juce::Font& font)
    {
        return font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName();
    }

    // A disabled button lies flat on an opaque face, its colour faded toward the window's (the
    // button's own, not the half-transparent one JUCE hands to the background).
    juce::Colour disabledFace (const juce::Button& button)
    {
        const auto face = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                     : juce::TextButton::buttonColourId);
        // The result is 45% the button's colour and 55% the window background. drawButtonText
        // measures its contrast against this same value, so background and text must both get the
        // face from here.
        return face.withAlpha (1.0f).interpolatedWith (Palette::background, 0.55f);
    }

    // Marks the labels this look and feel made for knobs.
    const juce::Identifier knobValueBoxProperty ("wendleKnobValueBox");
}

OrvoWendleLookAndFeel::OrvoWendleLookAndFeel()
{
    setPaletteColours();
}

void OrvoWendleLookAndFeel::setPaletteColours()
{
    // Text lying on an accent fill, such as a button that is on or a highlighted menu item, takes
    // a colour picked for the accent, not the general text colour.
    const auto accentText = pickTextColour (Palette::accent);

    // This must come before the setColour calls: setting the scheme makes LookAndFeel_V4 reset its
    // colour ids from the scheme, which would overwrite them. The nine values go by position:
    // window, widget and menu backgrounds, outline, default text, default fill, highlighted text,
    // highlighted fill, menu text.
    setColourScheme ({ Palette::background, Palette::surface, Palette::surface, Palette::outline,
                       Palette::text, Palette::accent, accentText, Palette::accent, Palette::textOnSurface });

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::DocumentWindow::textColourId, Palette::text);

    setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::buttonText);
    setColour (juce::TextButton::textColourOnId, accentText);

    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::accentOnBackground);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::textMuted);

    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textWhenEditingColourId, Palette::text);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::panel);
    setColour (juce::Label::outlineWhenEditingColourId, Palette::accentOnBackground);

    setColour (juce::Slider::rotarySliderFillColourId, Palette::accentOnBackground);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::track);
    setColour (juce::Slider::thumbColourId, Palette::handleFill);
    setColour (juce::Slider::trackColourId, Palette::accentOnBackground);
    setColour (juce::Slider::backgroundColourId, Palette::track);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, Palette::accent.withAlpha (0.35f));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    setColour (juce::TextEditor::textColourId, Palette::text);
    setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
    setColour (juce::TextEditor::outlineColourId, Palette::outline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::accentOnBackground);
    setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    setColour (juce::CaretComponent::caretColourId, Palette::text);

    setColour (juce::TooltipWindow::backgroundColourId, Palette::surface);
    setColour (juce::TooltipWindow::textColourId, Palette::textOnSurface);
    setColour (juce::TooltipWindow::outlineColourId, Palette::outline);

    setColour (juce::PopupMenu::backgroundColourId, Palette::surface);
    setColour (juce::PopupMenu::textColourId, Palette::textOnSurface);
    // Headers are the item colour moved 35% towards the surface. That fade costs contrast, so the
    // mix goes through ensureContrast against the surface it is drawn on.
    setColour (juce::PopupMenu::headerTextColourId, ensureContrast (Palette::textOnSurface.interpolatedWith (Palette::surface, 0.35f),
                                                                    Palette::surface, wendle::theme::textContrast));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, accentText);

    setColour (juce::ComboBox::backgroundColourId, Palette::surface);
    setColour (juce::ComboBox::textColourId, Palette::textOnSurface);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::arrowColourId, Palette::textOnSurface);
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::accent);

    setColour (juce::ListBox::backgroundColourId, Palette::panel);
    setColour (juce::ListBox::textColourId, Palette::text);
    setColour (juce::ListBox::outlineColourId, Palette::outline);

    setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ScrollBar::thumbColourId, Palette::track);
    setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    setColour (juce::AlertWindow::backgroundColourId, Palette::surface);
    setColour (juce::AlertWindow::textColourId, Palette::textOnSurface);
    setColour (juce::AlertWindow::outlineColourId, Palette::outline);

    setColour (juce::ColourSelector::backgroundColourId, Palette::surface);
    setColour (juce::ColourSelector::labelTextColourId, Palette::textOnSurface);

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
}

//==============================================================================
void OrvoWendleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float startAngle, float endAngle,
                                              juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto diameter = juce::jmin (area.getWidth(), area.getHeight());

    // Below 8 px the minimum arc width and margins would leave no usable radius.
    if (diameter < 8.0f)
        return;

    const auto enabled = slider.isEnabled();
    // Includes the enabled check, so a disabled knob shows no hover colours on its cap or marker.
    const auto hot = enabled && (slider.isMouseOverOrDragging());
    const auto centre = area.getCentre();
    // Everything else in the knob is sized from this width. A 60 px knob gets a 5.1 px arc.
    const auto arcWidth = juce::jlimit (2.5f, 6.0f, diameter * 0.085f);
    // The stroke is centred on its path, so half its width comes off the radius, plus 1 px of
    // margin. For 60 px that is 30 - 2.55 - 1 = 26.45.
    const auto arcRadius = diameter * 0.5f - arcWidth * 0.5f - 1.0f;
    // The position is clamped to 0..1 so the arc, pointer and marker cannot run past the ends of
    // the track. JUCE measures these angles in radians clockwise from twelve o'clock.
    const auto angle = startAngle + juce::jlimit (0.0f, 1.0f, sliderPos) * (endAngle - startAngle);

    auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    auto track = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    // Only the value colour fades, to near grey at half its alpha. The track keeps its colour.
    if (! enabled)
        fill = fill.withSaturation (0.1f).withMultipliedAlpha (0.5f);

    juce::Path trackArc;
    trackArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (track);
    g.strokePath (trackArc, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // A bipolar control would start its arc at the centre; ours are all 0 to max.
    juce::Path valueArc;
    // Uses the track's centre, radius and start angle, so the value lies exactly over the track
    // and covers it up to the current angle.
    valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
    g.setColour (fill);
    g.strokePath (valueArc, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // The cap: a flat disc with an outline, lifted off a hard shadow like the buttons.
    const auto capRadius = arcRadius - arcWidth * 0.5f - juce::jmax (2.0f, diameter * 0.06f);
    // Small knobs show only the arc and marker: at 16 px the cap radius is 2.5 and it is left out,
    // at 20 px it is 4.5. The limit also keeps the pointer the right way round, since its outer
    // end at capRadius - 2 lies beyond its inner end at a quarter of the radius only above about
    // 2.7.
    if (capRadius > 3.0f)
    {
        const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
        g.setColour (Palette::shadow);
        g.fillEllipse (cap.translated (1.5f, 1.5f));
        g.setColour (hot ? Palette::surfaceHover : Palette::surface);
        g.fillEllipse (cap);
        g.setColour (Palette::outline.interpolatedWith (Palette::track, 0.35f));
        // Pulled in by half the line width so that the 1 px stroke stays within the cap's edge.
        g.drawEllipse (cap.reduced (0.5f), 1.0f);

        // The pointer runs from near the centre to the cap's rim.
        const auto pointerWidth = juce::jlimit (1.5f, 3.5f, diameter * 0.05f);
        // Because zero points up and screen y grows downwards, x takes +sin and y takes -cos. An
        // angle of 0 therefore points straight up, and a quarter turn points right.
        const juce::Point<float> inner (centre.x + capRadius * 0.25f * std::sin (angle),
                                        centre.y - capRadius * 0.25f * std::cos (angle));
        const juce::Point<float> outer (centre.x + (capRadius - 2.0f) * std::sin (angle),
                                        centre.y - (capRadius - 2.0f) * std::cos (angle));
        g.setColour (enabled ? Palette::text : Palette::textMuted);
        g.drawLine ({ inner, outer }, pointerWidth);
    }

    // The value end of the arc gets a small marker so the position reads at a glance.
    const juce::Point<float> tip (centre.x + arcRadius * std::sin (angle), centre.y - arcRadius * std::cos (angle));
    g.setColour (hot ? Palette::highlight : fill);
    // The marker is 1.35 times the arc width, so it stands out a little on both sides of the arc:
    // 6.9 px across on a 5.1 px arc.
    g.fillEllipse (juce::Rectangle<float> (arcWidth * 1.35f, arcWidth * 1.35f).withCentre (tip));
}

juce::Label* OrvoWendleLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and the slider takes ownership of the returned pointer. The
    // slider's style is not checked, so linear sliders get the same font and tag as knobs.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (makeUiFont (11.0f, true));
    label->setJustificationType (juce::Justification::centred);
    label->setMinimumHorizontalScale (0.8f);
    label->setBorderSize ({ 0, 1, 0, 1 });
    // drawLabel and getMouseCursorFor recognise the box by this tag alone. Without it the label
    // would fall back to the stock drawing and cursor.
    label->getProperties().set (knobValueBoxProperty, true);
    // The field's outline lights up under the mouse.
    label->setRepaintsOnMouseActivity (true);
    return label;
}

bool OrvoWendleLookAndFeel::isKnobValueBox (const juce::Component& component)
{
    // Tests that the property exists, not its value, so setting it to false would still count as
    // tagged.
    return component.getProperties().contains (knobValueBoxProperty);
}

bool OrvoWendleLookAndFeel::takesTyping (const juce::Label& valueBox)
{
    // A label counts as editable if either a single or a double click opens its editor. Drawing
    // and cursor both ask here, so the field look and the text cursor appear together.
    return valueBox.isEditable() && valueBox.isEnabled();
}

void OrvoWendleLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Ordinary labels keep the stock drawing.
    if (! isKnobValueBox (label))
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // While typing, the text editor inside draws the field.
    if (label.isBeingEdited())
        return;

    const auto bounds = label.getLocalBounds();
    auto textColour = label.findColour (juce::Label::textColourId);

    if (takesTyping (label))
    {
        g.setColour (Palette::panel);
        g.fillRect (bounds);
        // The true argument counts the mouse over child components too. The change shows on hover
        // because createSliderTextBox asked for repaints on mouse activity.
        g.setColour (label.isMouseOver (true) ? Palette::textMuted : Palette::outline);
        g.drawRect (bounds, 1);
        // The contrast is checked only here, where the panel colour has just been painted behind
        // the text. A read-only box has no fill, so its text keeps the label's colour.
        textColour = ensureContrast (textColour, Palette::panel, wendle::theme::textContrast);
    }

    g.setColour (textColour.withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (getLabelFont (label));
    // One line only: text that is too long is squeezed to the label's minimum scale, 0.8 as set in
    // createSliderTextBox, before it is shortened.
    g.drawFittedText (label.getText(), getLabelBorderSize (label).subtractedFrom (bounds),
                      label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

juce::MouseCursor OrvoWendleLookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // A tagged component that is not a Label fails the cast and falls through to the base class.
    if (isKnobValueBox (component))
        if (auto* label = dynamic_cast<juce::Label*> (&component))
            return takesTyping (*label) ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::NormalCursor;

    return LookAndFeel_V4::getMouseCursorFor (component);
}

juce::Slider::SliderLayout OrvoWendleLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The base layout decides the text box's size and horizontal position. Only rotary sliders
    // with the box below are rearranged, and everything else is returned unchanged.
    auto layout = LookAndFeel_V2::getSliderLayout (slider);

    // Knobs keep their text box directly under the arc rather than at the very bottom.
    if (slider.isRotary() && slider.getTextBoxPosition() == juce::Slider::TextBoxBelow)
    {
        const auto bounds = slider.getLocalBounds();
        const auto boxHeight = layout.textBoxBounds.getHeight();
        // The knob is the largest square that fits above the text box, and jmax stops its size
        // going negative.
        const auto knobSize = juce::jmax (0, juce::jmin (bounds.getWidth(), bounds.getHeight() - boxHeight));
        // Centres knob and box as one block. In an 80 x 100 slider with a 16 px box, knobSize is
        // min(80, 84) = 80, top is (100 - 80 - 16) / 2 = 2, and the box starts at y = 82.
        const auto top = bounds.getY() + (bounds.getHeight() - knobSize - boxHeight) / 2;
        layout.sliderBounds = { bounds.getCentreX() - knobSize / 2, top, knobSize, knobSize };
        layout.textBoxBounds = layout.textBoxBounds.withY (top + knobSize);
    }

    return layout;
}

//==============================================================================
void OrvoWendleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour& backgroundColour,
                                                  bool isMouseOver, bool isButtonDown)
{
    auto face = backgroundColour;
    // Returns before the hover and press tints and ignores the colour passed in. The face sits
    // half the offset in, where a pressed face would be, which is why drawButtonText shifts the
    // text of disabled and pressed buttons alike.
    if (! button.isEnabled())
    {
        // A disabled button lies flat: no shadow, a faded face and outline.
        const auto bounds = button.getLocalBounds().toFloat()
                                .withTrimmedRight (shadowOffset).withTrimmedBottom (shadowOffset)
                                .translated (shadowOffset * 0.5f, shadowOffset * 0.5f);
        g.setColour (disabledFace (button));
        g.fillRect (bounds);
        g.setColour (Palette::outline.interpolatedWith (Palette::background, 0.6f));
        g.drawRect (bounds, 1.0f);
        return;
    }

    // Light faces darken and dark ones brighten, so the change shows on either. Pressed is tested
    // first because the mouse is usually over the button then too, and its tint is twice as strong
    // or nearly so.
    if (isButtonDown)
        face = face.getPerceivedBrightness() > 0.5f ? face.darker (0.12f) : face.brighter (0.22f);
    else if (isMouseOver)
        face = face.getPerceivedBrightness() > 0.5f ? face.darker (0.06f) : face.brighter (0.12f);

    drawFlatFace (g, button.getLocalBounds().toFloat(), face, Palette::outline, isButtonDown, 1.5f);
}

void OrvoWendleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
    {
        // Faded with the face, but still readable: at least an accent's contrast against it.
        const auto face = disabledFace (button);
        // The caption moves 40% towards the face, which can leave it too faint, so the contrast is
        // enforced after the mix and not before.
        colour = ensureContrast (colour.interpolatedWith (face, 0.4f), face, wendle::theme::accentContrast);
    }
    g.setColour (colour);

    // Trims the shadow strips so the caption is centred on the face and not on the whole
    // component.
    auto area = button.getLocalBounds().withTrimmedRight ((int) shadowOffset).withTrimmedBottom ((int) shadowOffset);
    // This whole pixel equals half of shadowOffset. If the offset changes, this shift must change
    // with it or the text will drift from the face.
    if (! button.isEnabled() || isButtonDown)
        area = area.translated (1, 1);

    g.drawFittedText (button.getButtonText(), area.reduced (4, 0), juce::Justification::centred, 1, 0.85f);
}

juce::Font OrvoWendleLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button's height, held between 8 and 13: a 20 px button gets 10, and from 26 px up
    // the size stays at 13.
    return makeUiFont (juce::jlimit (8.0f, 13.0f, (float) buttonHeight * 0.5f), true);
}

void OrvoWendleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                              bool isMouseOver, bool isButtonDown)
{
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();
    const auto bounds = button.getLocalBounds().toFloat();
    // A disabled toggle that is on is filled with the disabled tick colour, so it still looks
    // different from one that is off.
    const auto tick = button.findColour (enabled ? juce::ToggleButton::tickColourId
                                                 : juce::ToggleButton::tickDisabledColourId);

    // A square power key: lit in the band colour when on, a plain face when off.
    auto face = on ? tick : Palette::surface;
    // Hover and press exclude each other here, and neither applies when disabled. An on key shades
    // its own colour, while an off key swaps to a palette surface.
    if (enabled && isMouseOver && ! isButtonDown)
        face = on ? face.brighter (0.12f) : Palette::surfaceHover;
    if (enabled && isButtonDown)
        face = on ? face.darker (0.1f) : Palette::surfacePressed;

    drawFlatFace (g, bounds, face, Palette::outline, isButtonDown && enabled, 1.5f);

    auto textArea = bounds.withTrimmedRight (shadowOffset).withTrimmedBottom (shadowOffset);
    if (isButtonDown && enabled)
        textArea = textArea.translated (1.0f, 1.0f);

    // Picked from the final face, after any hover or press shading, so the caption suits the
    // colour actually behind it.
    const auto textColour = on ? pickTextColour (face) : Palette::textMuted;
    g.setColour (enabled ? textColour : textColour.withMultipliedAlpha (0.5f));
    g.setFont (makeUiFont (juce::jlimit (8.0f, 12.0f, textArea.getHeight() * 0.36f), true));
    // The button's own text shows only while it is on; off replaces it with a fixed word.
    g.drawFittedText (on ? button.getButtonText() : juce::String ("OFF"), textArea.toNearestInt(),
                      juce::Justification::centred, 1, 0.8f);
}

juce::Font OrvoWendleLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    // Only the height and bold flag carry over to the replacement font. Italic, underline or other
    // settings on a default-face label are dropped.
    return isDefaultFace (font) ? makeUiFont (font.getHeight(), font.isBold()) : font;
}

juce::Font OrvoWendleLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return makeUiFont (juce::jlimit (9.0f, 13.0f, (float) box.getHeight() * 0.5f), true);
}

//==============================================================================
void OrvoWendleLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void OrvoWendleLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor has no outline at all, just its background.
    if (! editor.isEnabled())
        return;

    // The true argument counts focus held by a child component. A read-only editor can take focus
    // for selecting text but keeps the plain 1 px outline, as it accepts no typing.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
}

//==============================================================================
namespace
{
    // Tooltip text: at most this wide, with this margin to the box on each side.
    constexpr float tooltipTextWidth = 400.0f;
    constexpr int tooltipMarginX = 9, tooltipMarginY = 6;

    // The one layout a tooltip is both measured and drawn with, so the box always holds it.
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.append (text, makeUiFont (12.0f), colour);

        juce::TextLayout layout;
        // Lines break at 400 px at most, and are then evened out so a long tip does not end in one
        // short word. The box can therefore be narrower than the limit.
        layout.createLayoutWithBalancedLineLengths (s, tooltipTextWidth);
        return layout;
    }
}

juce::Rectangle<int> OrvoWendleLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the measurements, so any will do here.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    float widest = 0.0f;
    for (int i = 0; i < layout.getNumLines(); ++i)
        widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getEnd());

    // Rounded up so that a fraction of a pixel is not cut off. A widest line of 182.3 gives 183 +
    // 18 = 201.
    const auto w = (int) std::ceil (widest) + 2 * tooltipMarginX;
    const auto h = (int) std::ceil (layout.getHeight()) + 2 * tooltipMarginY;

    // The tip opens towards the middle of the parent area: left of the pointer in the right half,
    // above it in the lower half. With w = 201 in an area from 0 to 1000, a pointer at x = 800
    // puts the box at 587, and one at x = 100 puts it at 124. The result is then moved inside the
    // area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void OrvoWendleLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds (width, height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1);

    // Laid out again from the same text, so the line breaks match those getTooltipBounds measured.
    const auto layout = layoutTooltip (text, findColour (juce::TooltipWindow::textColourId));
    // The full text width is passed, not the box's. The text is left-justified, so it still starts
    // at the margin.
    layout.draw (g, juce::Rectangle<float> ((float) tooltipMarginX, (float) tooltipMarginY, tooltipTextWidth, layout.getHeight()));
}

//==============================================================================
void OrvoWendleLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                      const juce::Path& path, juce::Image&)
{
    // Shadow, fill and outline go on in this order so the box hides all of the shadow but its
    // lower right edge.
    g.setColour (Palette::shadow.withAlpha (0.6f));
    g.fillPath (path, juce::AffineTransform::translation (3.0f, 3.0f));
    g.setColour (box.findColour (juce::AlertWindow::backgroundColourId));
    g.fillPath (path);
    g.setColour (Palette::outline);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

int OrvoWendleLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // The space around the content, in which the arrow, the outline and the 3 px shadow are drawn.
    return 16;
}

//==============================================================================
void OrvoWendleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (Palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void OrvoWendleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted,
                                               bool isTicked, bool hasSubMenu, const juce::String& text,
                                               const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                               const juce::Colour* textColour)
{
    // A separator is a 1 px line across the middle of its row, inset 8 px at each end; the other
    // arguments are ignored.
    if (isSeparator)
    {
        g.setColour (Palette::outline.withAlpha (0.4f));
        g.fillRect (area.reduced (8, 0).withHeight (1).withCentre (area.getCentre()));
        return;
    }

    auto textArea = area.reduced (10, 0);
    // An item may bring its own colour; null means the menu's default. Highlighting replaces
    // either one, since a custom colour was not chosen to be read on the accent.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area.reduced (2, 1));
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // Comes after the colour is settled, so a custom colour is dimmed as well.
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.45f);

    g.setColour (colour);
    g.setFont (getPopupMenuFont());

    // This column is taken from each item, ticked or not, so that all the texts line up. In a 200
    // x 24 row, 180 px remain after the side margins, the column takes 18, and the text gets 162.
    const auto tickArea = textArea.removeFromLeft (area.getHeight() * 3 / 4);
    // A tick takes the place of an icon when an item has both.
    if (isTicked)
        g.fillEllipse (tickArea.toFloat().withSizeKeepingCentre (6.0f, 6.0f));
    else if (icon != nullptr)
        icon->drawWithin (g, tickArea.toFloat().reduced (3.0f), juce::RectanglePlacement::centred, 1.0f);

    if (hasSubMenu)
    {
        // The arrow's strip is removed from the text area before the text and shortcut are drawn,
        // so a shortcut ends to the left of the arrow.
        const auto arrow = textArea.removeFromRight (12).toFloat();
        juce::Path p;
        p.addTriangle (arrow.getX() + 3.0f, arrow.getCentreY() - 4.0f, arrow.getX() + 3.0f,
                       arrow.getCentreY() + 4.0f, arrow.getRight() - 2.0f, arrow.getCentreY());
        g.fillPath (p);
    }

    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (getPopupMenuFont().withHeight (11.0f));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::Font OrvoWendleLookAndFeel::getPopupMenuFont()
{
    // JUCE's default item sizing measures text with this font too, so a change here alters the
    // menu's width as well as its look.
    return makeUiFont (14.0f, true);
}

//==============================================================================
void OrvoWendleLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                          const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto bounds = alert.getLocalBounds();
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (Palette::accent);
    g.fillRect (bounds.withHeight (6));
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // Drawn after the accent band so that the outline runs over the band's edges unbroken.
    g.drawRect (bounds, 2);

    // Starts the text lower by the height of the accent band. The two sixes must stay equal.
    layout.draw (g, textArea.withTrimmedTop (6).toFloat());
}

juce::Font OrvoWendleLookAndFeel::getAlertWindowTitleFont() { return makeUiFont (17.0f, true); }
juce::Font OrvoWendleLookAndFeel::getAlertWindowMessageFont() { return makeUiFont (14.0f); }
juce::Font OrvoWendleLookAndFeel::getAlertWindowFont() { return makeUiFont (13.0f); }

//==============================================================================
void OrvoWendleLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    juce::Rectangle<int> thumb;
    // The thumb is inset 2 px on each side across the bar, so the default width of 10 gives a 6 px
    // thumb. Along the bar it uses the start and size it is given.
    if (vertical)
        thumb = { x + 2, thumbStart, width - 4, thumbSize };
    else
        thumb = { thumbStart, y + 2, thumbSize, height - 4 };

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver || isMouseDown)
        colour = Palette::textMuted;
    g.setColour (colour);
    g.fillRect (thumb);
}

void OrvoWendleLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto size = (float) juce::jmin (w, h);
    g.setColour ((isMouseOver || isMouseDragging) ? Palette::text : Palette::textMuted.withAlpha (0.7f));

    // Three short diagonals in the corner, the usual grip.
    for (int i = 1; i <= 3; ++i)
    {
        // The lines start a quarter, a half and three quarters of the size from the corner: 4, 8
        // and 12 px for a 16 px grip. Each ends 2 px inside the right and bottom edges.
        const auto d = size * (float) i / 4.0f;
        g.drawLine ((float) w - d, (float) h - 2.0f, (float) w - 2.0f, (float) h - d, 1.2f);
    }
}
