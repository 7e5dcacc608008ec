/*
 * Builds the strip from child labels and buttons and passes button clicks on to callbacks the
 * owner sets. Title and subtitle are drawn directly in paint, while resized places the children.
 * Label and button colours are copied in by setBand and applyColours, so they stay as they were
 * until those run again; the subtitle reads the palette at each paint.
 */
#include "editor/widgets/WendleHeaderBar.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

#include <cmath>

WendleHeaderBar::WendleHeaderBar()
{
    // The callbacks are looked up at click time, so the owner may set them after construction or
    // leave them empty.
    themesButton.onClick = [this] { if (onThemes) onThemes(); };
    undoButton.onClick = [this] { if (onUndo) onUndo(); };
    redoButton.onClick = [this] { if (onRedo) onRedo(); };

    themesButton.setTooltip ("Themes, band colours, default state and updates");
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    redoButton.setTooltip ("Redo (Ctrl+Shift+Z or Ctrl+Y)");

    for (auto* button : { &themesButton, &undoButton, &redoButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    bandLabel.setFont (wendle::theme::makeUiFont (13.0f, true));
    hintLabel.setFont (wendle::theme::makeUiFont (10.0f));
    for (auto* label : { &bandLabel, &hintLabel })
    {
        label->setJustificationType (juce::Justification::centredRight);
        label->setBorderSize ({ 0, 0, 0, 0 });
        // Clicks on the label texts fall through to the bar itself.
        label->setInterceptsMouseClicks (false, false);
    }
    hintLabel.setText ("double-click the spectrum to split off a band", juce::dontSendNotification);

    for (auto* child : std::initializer_list<juce::Component*> { &bandLabel, &hintLabel, &themesButton, &undoButton, &redoButton })
        addAndMakeVisible (child);

    setBand (1, Palette::bandMid);
    applyColours();
}

WendleHeaderBar::~WendleHeaderBar() = default;

void WendleHeaderBar::setBand (int band, juce::Colour colour)
{
    const auto name = band == 0 ? "LOW" : band == 2 ? "HIGH" : "MID";
    bandLabel.setText (juce::String ("EDITING: ") + name, juce::dontSendNotification);
    titleColour = wendle::theme::ensureContrast (colour, Palette::background, wendle::theme::textContrast);
    bandLabel.setColour (juce::Label::textColourId, titleColour);
    repaint();
}

void WendleHeaderBar::setUndoRedoEnabled (bool canUndo, bool canRedo)
{
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);
}

// Leaves the title and band label alone: their contrast was worked out against the background at
// the last setBand, so after a palette change that has to be called again too.
void WendleHeaderBar::applyColours()
{
    hintLabel.setColour (juce::Label::textColourId, Palette::textMuted.withAlpha (0.6f));
    for (auto* button : { &themesButton, &undoButton, &redoButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
        button->setColour (juce::TextButton::textColourOffId, Palette::buttonText);
    }
    repaint();
}

void WendleHeaderBar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    const auto titleFont = wendle::theme::makeUiFont (22.0f, true);
    g.setFont (titleFont);
    g.setColour (titleColour);
    g.drawText (title, bounds, juce::Justification::centredLeft, false);

    // Rounded up so that the subtitle, 8 pixels further right, cannot start under the title's last
    // fraction of a pixel.
    const auto t = (int) std::ceil (titleFont.getStringWidthFloat (title));
    g.setFont (wendle::theme::makeUiFont (11.0f));
    g.setColour (Palette::textMuted);
    g.drawText (subtitle,
                juce::Rectangle<int> (bounds.getX() + t + 8, bounds.getY() + 4,
                                      juce::jmax (bounds.getWidth() - t - 8, 0), bounds.getHeight()),
                juce::Justification::centredLeft, true);
}

void WendleHeaderBar::resized()
{
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    const auto columnWidth = juce::jmin (w, 300);
    const auto columnX = x + w - columnWidth;
    // The band line takes its height first and the hint gets the rest: at h = 24 they are 18 and 4
    // pixels high, at h = 40 they are 18 and 14.
    const auto bandHeight = juce::jmax (0, juce::jmin (18, h - 2));
    bandLabel.setBounds (columnX, y + 2, columnWidth, bandHeight);
    hintLabel.setBounds (columnX, y + 2 + bandHeight, columnWidth, juce::jmax (0, juce::jmin (14, h - 2 - bandHeight)));

    // The buttons take their place from the right of what is still free; a button that does
    // not fit keeps its width and moves left by half of what is missing.
    auto free = w - columnWidth;
    // Each call uses up part of free, so the order of calls is the order from right to left. With
    // w = 800, free starts at 500 and the buttons land at x + 358, x + 298 and x + 240.
    auto place = [&] (juce::TextButton& button, int gap, int width)
    {
        free -= juce::jmin (gap, free);
        const auto taken = juce::jmin (width, free);
        free -= taken;
        const auto missing = width - taken;
        button.setBounds (x + free - missing / 2, y + (h - 22) / 2, width, 22);
    };

    place (themesButton, 10, 132);
    place (redoButton, 6, 54);
    place (undoButton, 4, 54);
}
