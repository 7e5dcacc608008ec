/*
 * Draws a parameter's choices as a row of segments and lets a click pick one. bind attaches the
 * row to a parameter; after that both clicks and outside changes end in showIndex, the one place
 * that moves the selection while bound. A click goes through setSelectedIndex, which writes the
 * parameter and is called back by it, and settingParameter keeps that round trip from notifying
 * twice. Painting and mouse handling share getSegmentBounds, so what is drawn and what is hit
 * agree.
 */
#include "editor/widgets/ChoiceButtons.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

#include <utility>

ChoiceButtons::ChoiceButtons()
{
    // A click must not take the keyboard focus from the component that has it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // setHoverIndex repaints when the segment under the mouse changes, so JUCE need not repaint on
    // every enter, exit and press.
    setRepaintsOnMouseActivity (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ChoiceButtons::~ChoiceButtons() = default;

void ChoiceButtons::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Clears the old binding first, so an unknown ID leaves an empty row rather than the previous
    // parameter's choices.
    unbind();

    parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        choices = choice->choices;
    else
        choices = parameter->getAllValueStrings();

    // Set directly, without onSelectionChanged, so the caller has to refresh whatever depends on
    // the choice. The inner jmax keeps the limits in order when the list is empty.
    selectedIndex = juce::jlimit (0, juce::jmax (0, choices.size() - 1),
                                  juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())));

    // The callback runs on the message thread: at once for changes made there, through an
    // async update for changes from the audio thread (automation).
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value) { followParameter (value); });
    repaint();
}

void ChoiceButtons::unbind()
{
    // Goes first, so no parameter callback can arrive while the rest is being cleared.
    attachment.reset();
    parameter = nullptr;
    choices.clear();
    selectedIndex = 0;
    hoverIndex = -1;
    pressedIndex = -1;
    repaint();
}

void ChoiceButtons::setSelectedIndex (int index, juce::NotificationType notification)
{
    if (choices.isEmpty())
        return;

    index = juce::jlimit (0, choices.size() - 1, index);
    const int before = selectedIndex;

    if (attachment != nullptr)
    {
        // The parameter calls back into followParameter at once; the notification is sent
        // below, once, whatever the parameter did.
        const juce::ScopedValueSetter<bool> quiet (settingParameter, true);
        // Takes the plain index, not a 0..1 value, and wraps the change in a begin and end gesture
        // for the host. The notification argument has no say here: the parameter is written even
        // with dontSendNotification.
        attachment->setValueAsCompleteGesture ((float) index);
    }

    // Does nothing when followParameter has already moved the selection. Going from 0 to 1, the
    // callback sets selectedIndex to 1 silently, this returns at once, and the comparison with
    // before (0) sends the one notification.
    showIndex (index, false);

    if (notification != juce::dontSendNotification && before != selectedIndex && onSelectionChanged)
        onSelectionChanged();
}

void ChoiceButtons::followParameter (float value)
{
    if (choices.isEmpty())
        return;

    // Notifies only for changes from outside, such as automation or a loaded state.
    showIndex (juce::jlimit (0, choices.size() - 1, juce::roundToInt (value)), ! settingParameter);
}

void ChoiceButtons::showIndex (int index, bool notify)
{
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    repaint();

    if (notify && onSelectionChanged)
        onSelectionChanged();
}

void ChoiceButtons::setHiddenEdges (int edgeFlags)
{
    if (hiddenEdges != edgeFlags)
    {
        hiddenEdges = edgeFlags;
        repaint();
    }
}

void ChoiceButtons::setAccentColour (juce::Colour colour)
{
    if (accent != colour)
    {
        accent = colour;
        repaint();
    }
}

//==============================================================================
juce::Rectangle<int> ChoiceButtons::getInnerBounds() const
{
    auto r = getLocalBounds();
    // A hidden edge gives its line's width to the segments, so they reach the component's border
    // on that side.
    r.removeFromLeft ((hiddenEdges & leftEdge) != 0 ? 0 : lineWidth);
    r.removeFromRight ((hiddenEdges & rightEdge) != 0 ? 0 : lineWidth);
    r.removeFromTop ((hiddenEdges & topEdge) != 0 ? 0 : lineWidth);
    r.removeFromBottom ((hiddenEdges & bottomEdge) != 0 ? 0 : lineWidth);
    return r;
}

juce::Rectangle<int> ChoiceButtons::getSegmentBounds (int index) const
{
    const int n = choices.size();
    // This also covers an empty list, so the divisions by n below never meet 0.
    if (index < 0 || index >= n)
        return {};

    const auto inner = getInnerBounds();
    const int content = juce::jmax (0, inner.getWidth() - lineWidth * (n - 1));
    // Both ends are computed from the whole width, so rounding never adds up and the last segment
    // ends flush. With content 100 and three choices the edges fall at 0, 33, 66 and 100, giving
    // widths of 33, 33 and 34.
    const int x0 = inner.getX() + index * lineWidth + (content * index) / n;
    const int x1 = inner.getX() + index * lineWidth + (content * (index + 1)) / n;
    return { x0, inner.getY(), x1 - x0, inner.getHeight() };
}

int ChoiceButtons::getSegmentAt (juce::Point<int> position) const
{
    if (! getLocalBounds().contains (position))
        return -1;

    // A click on a divider goes to the nearer segment, so the row has no dead pixels.
    const int n = choices.size();
    for (int i = 0; i < n - 1; ++i)
        if (position.x < getSegmentBounds (i).getRight() + lineWidth / 2)
            return i;

    // Takes in everything right of the last divider. With no choices the loop does not run and
    // this gives -1, no segment.
    return n - 1;
}

juce::Font ChoiceButtons::getSegmentFont() const
{
    // An inner height of 18 gives 10.8; 22 would give 13.2 and is held at 12.
    return wendle::theme::makeUiFont (juce::jlimit (10.0f, 12.0f, (float) getInnerBounds().getHeight() * 0.6f), true);
}

void ChoiceButtons::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (bounds.isEmpty())
        return;

    const bool enabled = isEnabled();
    const int n = choices.size();

    g.setColour (Palette::outline);
    // The whole area is filled with the outline colour first; the borders and dividers are what
    // the segments leave uncovered.
    g.fillRect (bounds);

    const auto inner = getInnerBounds();
    g.setFont (getSegmentFont());

    if (n == 0)
    {
        g.setColour (Palette::surface);
        g.fillRect (inner);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto segment = getSegmentBounds (i);
        const bool chosen = i == selectedIndex;
        const bool hovered = enabled && i == hoverIndex;
        // The pressed look needs the mouse over the pressed segment, so it goes when the mouse is
        // dragged off and comes back on return, just as mouseUp will judge the click.
        const bool pressed = hovered && i == pressedIndex;

        juce::Colour fill, textColour;

        if (chosen)
        {
            fill = enabled ? accent : Palette::track;
            if (pressed)
                fill = fill.darker (0.15f);
            else if (hovered)
                fill = fill.brighter (0.12f);
            // Picked after the fill has been darkened or brightened, so the text suits the colour
            // that is really behind it.
            textColour = wendle::theme::pickTextColour (fill);
            if (! enabled)
                textColour = textColour.withMultipliedAlpha (0.6f);
        }
        else
        {
            fill = pressed ? Palette::surfacePressed : (hovered ? Palette::surfaceHover : Palette::surface);
            textColour = enabled ? (hovered ? Palette::text : Palette::textOnSurface)
                                 : Palette::textMuted.withMultipliedAlpha (0.6f);
        }

        g.setColour (fill);
        g.fillRect (segment);

        // A thin accent line under the hovered choice that a click would select.
        if (hovered && ! chosen && segment.getHeight() > 6)
        {
            g.setColour (accent.withAlpha (0.8f));
            g.fillRect (segment.withTrimmedTop (segment.getHeight() - 2).reduced (4, 0));
        }

        g.setColour (textColour);
        g.drawFittedText (choices[i], segment.reduced (3, 0), juce::Justification::centred, 1, 0.8f);
    }
}

//==============================================================================
void ChoiceButtons::setHoverIndex (int index)
{
    if (hoverIndex != index)
    {
        hoverIndex = index;
        repaint();
    }
}

void ChoiceButtons::mouseMove (const juce::MouseEvent& event)  { setHoverIndex (getSegmentAt (event.getPosition())); }
void ChoiceButtons::mouseEnter (const juce::MouseEvent& event) { setHoverIndex (getSegmentAt (event.getPosition())); }
void ChoiceButtons::mouseExit (const juce::MouseEvent&)        { setHoverIndex (-1); }

void ChoiceButtons::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    pressedIndex = getSegmentAt (event.getPosition());
    setHoverIndex (pressedIndex);
    // Needed even after setHoverIndex, which does not repaint when the mouse was already over this
    // segment.
    repaint();
}

void ChoiceButtons::mouseDrag (const juce::MouseEvent& event)
{
    // JUCE sends mouseDrag instead of mouseMove while a button is down, so the hover has to be
    // followed here too.
    setHoverIndex (getSegmentAt (event.getPosition()));
}

void ChoiceButtons::mouseUp (const juce::MouseEvent& event)
{
    // Clears the press on every path, including the early return below.
    const int pressed = std::exchange (pressedIndex, -1);
    const int released = getSegmentAt (event.getPosition());
    setHoverIndex (released);
    repaint();

    // A click counts only when pressed and released on the same segment, so dragging off cancels
    // it. Clicking the current choice changes nothing and calls nothing.
    if (! isEnabled() || pressed < 0 || pressed != released || pressed == selectedIndex)
        return;

    setSelectedIndex (pressed, juce::sendNotificationSync);

    // Runs after onSelectionChanged, and only if the choice still stands, since that callback may
    // have moved the selection.
    if (selectedIndex == pressed && onUserSelection)
        onUserSelection();
}

void ChoiceButtons::enablementChanged()
{
    hoverIndex = -1;
    // Forgets a press in progress, so a release after the row is enabled again selects nothing.
    pressedIndex = -1;
    repaint();
}
