#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/CurveModel.h"
#include "editor/widgets/ShapeChip.h"
#include "editor/widgets/ShapeStripDialog.h"

#include <functional>
#include <memory>
#include <vector>

class CurveEditor;

// The row of curve presets above the display: one chip per factory shape, and SAVE and LOAD
// for the user's own curve files. Applying a shape or a file is one named undo step on the
// selected band (the curve editor's band): a transaction is opened, the points are written,
// and the parameter tree is flushed into the undo manager. Every failure shows its message in
// the strip. Design size 996 x 38. Message thread only.
class ShapeStrip : public juce::Component, private juce::Timer
{
public:
    ShapeStrip (CurveEditor& curveEditor, juce::UndoManager& undoManager, std::function<void()> flush);
    ~ShapeStrip() override;

    // The selected band's colour, for the chips.
    void setAccentColour (juce::Colour bandColour);
    juce::Colour getAccentColour() const noexcept { return accent; }
    // Repaints from the palette after a theme change.
    void refreshColours();

    // Writes a shape to the selected band as one undo step named after it.
    void applyShape (const FactoryShapes::Shape& shape);

    // SAVE: asks for a name, then saveCurveNamed. LOAD: offers the curve files, then
    // loadCurveFromFile.
    void showSavePrompt();
    void showLoadMenu();

    // Saves the selected band's curve as name in the curves folder. When a file of that name
    // exists and replacing has not been confirmed, asks first (askToReplace). The outcome,
    // success or the reason for failure, is shown in the strip; true when written.
    bool saveCurveNamed (const juce::String& name, bool replaceConfirmed = false);
    // Applies a curve file to the selected band as one undo step; failures change nothing.
    bool loadCurveFromFile (const juce::File& file);

    // The dialogs. The defaults put a ShapeStripDialog over the panel that holds the strip and
    // open a PopupMenu inside it (asynchronously); a test may replace them to answer for the user.
    std::function<void (std::function<void (const juce::String&)> onName)> askForName;
    std::function<void (const juce::String& name, std::function<void (bool)> onAnswer)> askToReplace;
    std::function<void (const juce::Array<juce::File>& files, std::function<void (const juce::File&)> onChosen)> chooseCurveFile;

    // The message on show (empty when none) and whether it reports a failure.
    const juce::String& getMessage() const noexcept { return message; }
    bool isMessageAnError() const noexcept { return messageIsError; }
    void showMessage (const juce::String& text, bool isError);
    void clearMessage();

    int getNumChips() const noexcept { return (int) chips.size(); }
    ShapeChip& getChip (int index) { return *chips[(size_t) index]; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::Rectangle<int> getMessageArea() const noexcept { return messageArea; }
    // The question on show (SAVE's name, or whether to replace), or nullptr.
    ShapeStripDialog* getOpenDialog() noexcept { return dialog.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void installDefaultDialogs();
    juce::Component* getDialogHost();
    // Puts a question over the strip's panel; onAnswer gets the answer once it is closed.
    void openDialog (std::unique_ptr<ShapeStripDialog> dialog, std::function<void (bool, const juce::String&)> onAnswer);
    void closeDialog();
    void applyNamed (const juce::String& transactionName, const CurveModel::PointList& points);

    CurveEditor& curveEditor;
    juce::UndoManager& undoManager;
    std::function<void()> flush;

    std::vector<std::unique_ptr<ShapeChip>> chips;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton loadButton { "LOAD" };

    juce::Colour accent { 0xffff2d78 };
    juce::Rectangle<int> captionArea;
    juce::Rectangle<int> messageArea;
    juce::String message;
    bool messageIsError = false;
    juce::String lastSavedName;
    std::unique_ptr<ShapeStripDialog> dialog;
    std::vector<std::unique_ptr<ShapeStripDialog>> closedDialogs;
    juce::Font captionFont;
    juce::Font messageFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};
