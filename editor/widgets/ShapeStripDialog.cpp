/*
 * Shows one question on a card and turns a button click or a key press into a single answer. Both
 * buttons, and Return and Escape whether the name field or the dialog has the focus, lead through
 * confirm or cancel to close, which calls onClose. The owner sets onClose, adds the dialog to a
 * parent, gives it bounds and then calls takeFocus. It must not delete the dialog inside onClose,
 * because the button or text field that raised the answer is still running its callback.
 */
#include "editor/widgets/ShapeStripDialog.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

namespace
{
    constexpr int cardWidth = 400;
    constexpr int accentBar = 6;
    constexpr int padding = 20;
    constexpr int titleHeight = 24;
    constexpr int messageHeight = 36;  // two lines: a long name wraps
    constexpr int fieldHeight = 28;
    constexpr int buttonWidth = 96;
    constexpr int buttonHeight = 30;
    constexpr int gap = 12;
}

ShapeStripDialog::ShapeStripDialog (const juce::String& titleText, const juce::String& messageText,
                                    const juce::String& confirmText, bool withNameField,
                                    const juce::String& initialName, int maxNameLength)
    : title (titleText),
      message (messageText),
      confirmButton (confirmText),
      titleFont (wendle::theme::makeUiFont (17.0f, true)),
      messageFont (wendle::theme::makeUiFont (14.0f))
{
    setWantsKeyboardFocus (true);
    setTitle (title);

    if (withNameField)
    {
        nameField = std::make_unique<juce::TextEditor> ("name");
        nameField->setInputRestrictions (maxNameLength);
        nameField->setFont (wendle::theme::makeUiFont (15.0f));
        nameField->setIndents (8, 5);
        // False means the text is set without a change notification.
        nameField->setText (initialName, false);
        nameField->setSelectAllWhenFocused (true);
        nameField->setTitle (message);
        // A focused text editor uses up Return and Escape itself, so they would not reach the
        // dialog's keyPressed.
        nameField->onReturnKey = [this] { confirm(); };
        nameField->onEscapeKey = [this] { cancel(); };
        addAndMakeVisible (*nameField);
    }

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
}

void ShapeStripDialog::confirm() { close (true); }
void ShapeStripDialog::cancel()  { close (false); }

void ShapeStripDialog::close (bool confirmed)
{
    // One answer only: a second Return while the owner tidies up changes nothing.
    if (std::exchange (closed, true))
        return;

    // The text is passed on as typed, with a cancelled answer as well, and is empty when there is
    // no field. The closed flag is never reset, so each question needs a new dialog.
    if (onClose != nullptr)
        onClose (confirmed, nameField != nullptr ? nameField->getText() : juce::String());
}

void ShapeStripDialog::takeFocus()
{
    if (nameField != nullptr)
    {
        nameField->grabKeyboardFocus();
        nameField->selectAll();
    }
    else
    {
        grabKeyboardFocus();
    }
}

// Also receives keys that a focused child has not used, since JUCE offers those to its parents in
// turn.
bool ShapeStripDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        confirm();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }

    // Nothing gets through to the window's own keys while the question is up.
    return true;
}

void ShapeStripDialog::resized()
{
    // This comes to 202 pixels with the name field and 162 without. The card shrinks to the panel
    // when there is less room.
    const auto height = accentBar + padding + titleHeight + 6 + messageHeight
                      + (nameField != nullptr ? gap + fieldHeight : 0) + padding + buttonHeight + padding;
    card = getLocalBounds().withSizeKeepingCentre (juce::jmin (cardWidth, getWidth()), juce::jmin (height, getHeight()));

    auto r = card.reduced (padding, 0).withTrimmedTop (accentBar + padding);
    // Skips the space that paint fills with the title and message; the two must use the same
    // heights, or the text would run into the field or buttons.
    r.removeFromTop (titleHeight + 6 + messageHeight);

    if (nameField != nullptr)
    {
        r.removeFromTop (gap);
        nameField->setBounds (r.removeFromTop (fieldHeight));
    }

    r.removeFromTop (padding);
    auto buttons = r.removeFromTop (buttonHeight);
    // The pair is 2 * 96 + 12 = 204 wide, so on a full-width card it sits 78 pixels in from each
    // side of the 360-pixel column.
    buttons = buttons.withSizeKeepingCentre (2 * buttonWidth + gap, buttonHeight);
    confirmButton.setBounds (buttons.removeFromLeft (buttonWidth));
    buttons.removeFromLeft (gap);
    cancelButton.setBounds (buttons.removeFromLeft (buttonWidth));
}

void ShapeStripDialog::paint (juce::Graphics& g)
{
    // The cover: the panel beneath stays in view, dimmed, so it is plain what is being saved.
    g.fillAll (Palette::background.withAlpha (0.6f));

    // Painted from back to front: the shadow shows only where it sticks out 4 pixels to the right
    // and below, and the outline goes last so the accent bar does not cover it.
    g.setColour (Palette::shadow);
    g.fillRect (card.translated (4, 4));
    g.setColour (Palette::surface);
    g.fillRect (card);
    g.setColour (Palette::accent);
    g.fillRect (card.withHeight (accentBar));
    g.setColour (Palette::outline);
    g.drawRect (card, 2);

    auto text = card.reduced (padding, 0).withTrimmedTop (accentBar + padding);
    g.setColour (Palette::textOnSurface);
    g.setFont (titleFont);
    g.drawText (title, text.removeFromTop (titleHeight), juce::Justification::centred, true);
    text.removeFromTop (6);
    g.setFont (messageFont);
    g.drawFittedText (message, text.removeFromTop (messageHeight), juce::Justification::centred, 2, 0.9f);
}
