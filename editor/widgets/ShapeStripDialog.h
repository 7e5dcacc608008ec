#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The shape strip's questions (a name for SAVE, whether to replace a file), drawn inside the
// plug-in's own window: a card in the middle of a dimmed cover that fills the panel it is put
// on and keeps clicks from the controls beneath while it is up. Not a desktop window, so no
// host can hide it behind its own, and it blocks nothing outside this editor. Return answers
// yes, Escape no. Message thread only.
class ShapeStripDialog : public juce::Component
{
public:
    // withNameField adds a one-line text field holding initialName (all selected), at most
    // maxNameLength characters.
    ShapeStripDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                      bool withNameField, const juce::String& initialName = {}, int maxNameLength = 64);

    // Called once with the answer (and the name field's text); the owner removes the dialog.
    std::function<void (bool confirmed, const juce::String& name)> onClose;

    void confirm();
    void cancel();

    juce::TextEditor* getNameField() noexcept { return nameField.get(); }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

    // Gives the name field, or the dialog itself, the keyboard focus.
    void takeFocus();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void close (bool confirmed);

    juce::String title, message;
    std::unique_ptr<juce::TextEditor> nameField;
    juce::TextButton confirmButton, cancelButton { "Cancel" };
    juce::Rectangle<int> card;
    juce::Font titleFont, messageFont;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStripDialog)
};
