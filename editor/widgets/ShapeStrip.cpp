/*
 * Runs the row of shape chips with its SAVE and LOAD buttons, and shows the outcome of saving and
 * loading in the space the chips occupy. SAVE and LOAD first ask through a replaceable function
 * object and carry on when the answer comes back, so those answers hold a SafePointer in case the
 * strip has gone by then. Shapes and loaded files both reach the curve editor through applyNamed,
 * which keeps each one a separate undo step. The message text doubles as the display state: while
 * it is non-empty the chips are hidden, and clearMessage brings them back.
 */
#include "editor/widgets/ShapeStrip.h"

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "editor/UiFont.h"
#include "editor/widgets/CurveEditor.h"
#include "editor/widgets/CurveFiles.h"

namespace
{
    // At the design width of 996, the caption, the two buttons and the spaces around them leave
    // 996 - 58 - 6 - 64 - 6 - 64 - 12 = 786 pixels for the chips.
    constexpr int captionWidth = 58;
    constexpr int buttonWidth = 64;
    constexpr int buttonHeight = 28;
    constexpr int chipHeight = 30;
    constexpr int gap = 6;
    constexpr int groupGap = 12;

    // Longest name the save prompt accepts: enough for a description, short enough for a menu.
    constexpr int maxNameLength = 64;

    constexpr int successMessageMs = 3000;
    constexpr int errorMessageMs = 8000;

    // The bytes are the UTF-8 forms of the curly quotation marks. They go through CharPointer_UTF8
    // because a plain char pointer given to juce::String is expected to hold ASCII.
    juce::String quoted (const juce::String& name)
    {
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name
             + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
    }
}

ShapeStrip::ShapeStrip (CurveEditor& editorToUse, juce::UndoManager& undoManagerToUse, std::function<void()> flushToUse)
    : curveEditor (editorToUse),
      undoManager (undoManagerToUse),
      flush (std::move (flushToUse)),
      captionFont (wendle::theme::makeUiFont (11.0f, true)),
      messageFont (wendle::theme::makeUiFont (13.0f))
{
    for (const auto& shape : FactoryShapes::getAll())
    {
        auto chip = std::make_unique<ShapeChip> (shape);
        chip->setAccentColour (accent);
        // The handler and the chip both keep a reference to the shape, so the list behind getAll()
        // has to outlive the strip.
        chip->onClick = [this, &shape] { applyShape (shape); };
        addAndMakeVisible (*chip);
        chips.push_back (std::move (chip));
    }

    saveButton.setTooltip ("Save this band's curve as a file");
    loadButton.setTooltip ("Load a saved curve into this band");
    saveButton.onClick = [this] { showSavePrompt(); };
    loadButton.onClick = [this] { showLoadMenu(); };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (loadButton);

    installDefaultDialogs();
}

// An open dialog is a child of the panel but owned here, so it leaves the panel's child list
// before its owner is destroyed. Dialogs waiting in closedDialogs have already been removed from
// their parent.
ShapeStrip::~ShapeStrip()
{
    stopTimer();

    // A question still open when the window closes goes with the strip.
    if (dialog != nullptr)
        if (auto* parent = dialog->getParentComponent())
            parent->removeChildComponent (dialog.get());
}

juce::Component* ShapeStrip::getDialogHost()
{
    // The panel that holds the strip, so the question covers the whole editor at its scale;
    // the strip itself when it stands alone.
    if (auto* parent = getParentComponent())
        return parent;

    return this;
}

void ShapeStrip::openDialog (std::unique_ptr<ShapeStripDialog> newDialog, std::function<void (bool, const juce::String&)> onAnswer)
{
    // One question at a time: a dialog still open is taken down without its onClose being called,
    // so its asker gets no answer.
    closeDialog();
    dialog = std::move (newDialog);

    // The dialog is closed before the answer is passed on, because the answer may open the next
    // one: a name that already exists leads straight to the replace question. In the other order,
    // closeDialog would take down that new question. The running handler belongs to the old
    // dialog, which closedDialogs keeps alive meanwhile.
    dialog->onClose = [this, onAnswer] (bool confirmed, const juce::String& name)
    {
        closeDialog();

        if (onAnswer != nullptr)
            onAnswer (confirmed, name);
    };

    auto* host = getDialogHost();
    // Focus comes last because a component can take the keyboard only once it is showing on
    // screen.
    host->addAndMakeVisible (*dialog);
    dialog->setBounds (host->getLocalBounds());
    dialog->toFront (false);
    dialog->takeFocus();
}

void ShapeStrip::closeDialog()
{
    if (dialog == nullptr)
        return;

    if (auto* parent = dialog->getParentComponent())
        parent->removeChildComponent (dialog.get());

    // Deleted once the click or key that answered it has finished with its button.
    closedDialogs.push_back (std::move (dialog));
    // If the strip is destroyed first, the vector goes with it and the queued call does nothing.
    // When several dialogs close before the call runs, the first call deletes them all and the
    // later ones find the vector empty.
    juce::Component::SafePointer<ShapeStrip> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->closedDialogs.clear();
    });
}

void ShapeStrip::installDefaultDialogs()
{
    askForName = [this] (std::function<void (const juce::String&)> onName)
    {
        // Offers the name of the last successful save, or "My curve" before there has been one.
        // Cancelling drops the request silently: onName is not called.
        openDialog (std::make_unique<ShapeStripDialog> ("Save curve", "Name of the curve file:", "Save", true,
                                                        lastSavedName.isNotEmpty() ? lastSavedName : juce::String ("My curve"),
                                                        maxNameLength),
                    [onName] (bool confirmed, const juce::String& name)
                    {
                        if (confirmed)
                            onName (name);
                    });
    };

    askToReplace = [this] (const juce::String& name, std::function<void (bool)> onAnswer)
    {
        // Unlike the name prompt, this one reports a refusal too, as onAnswer (false).
        openDialog (std::make_unique<ShapeStripDialog> ("Replace curve?",
                                                        "A curve called " + quoted (name) + " already exists. Replace it?",
                                                        "Replace", false),
                    [onAnswer] (bool confirmed, const juce::String&) { onAnswer (confirmed); });
    };

    chooseCurveFile = [this] (const juce::Array<juce::File>& files, std::function<void (const juce::File&)> onChosen)
    {
        juce::PopupMenu menu;
        // A menu window takes JUCE's default look unless told, even inside the editor.
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addSectionHeader ("Saved curves");

        if (files.isEmpty())
            menu.addItem (-1, "No saved curves yet", false);

        // Item ids start at 1 because a popup menu returns 0 when it is dismissed.
        for (int i = 0; i < files.size(); ++i)
            menu.addItem (i + 1, files.getReference (i).getFileNameWithoutExtension());

        auto options = juce::PopupMenu::Options().withTargetComponent (&loadButton);

        if (auto* host = getDialogHost())
            options = options.withParentComponent (host);

        // The list is captured by value, so a result still matches the entries that were shown
        // even if the folder changes while the menu is open. Result 3, for example, picks
        // files[2]; a dismissed menu falls outside the range and chooses nothing.
        menu.showMenuAsync (options, [files, onChosen] (int result)
                            {
                                if (result >= 1 && result <= files.size())
                                    onChosen (files[result - 1]);
                            });
    };
}

//==============================================================================
void ShapeStrip::setAccentColour (juce::Colour bandColour)
{
    accent = bandColour;

    for (auto& chip : chips)
        chip->setAccentColour (bandColour);

    repaint();
}

void ShapeStrip::refreshColours()
{
    for (auto& chip : chips)
        chip->repaint();

    saveButton.repaint();
    loadButton.repaint();
    repaint();
}

// The order matters: the new transaction separates this change from the previous one, and the
// flush hands the written values to the undo manager while that transaction is still current. Left
// for later, they could end up in another action's step.
void ShapeStrip::applyNamed (const juce::String& transactionName, const CurveModel::PointList& points)
{
    undoManager.beginNewTransaction (transactionName);
    curveEditor.applyPoints (points);

    if (flush != nullptr)
        flush();
}

void ShapeStrip::applyShape (const FactoryShapes::Shape& shape)
{
    // Brings the chips back if an earlier message is still covering them.
    clearMessage();
    applyNamed (juce::String ("Shape ") + shape.name, shape.points);
}

//==============================================================================
void ShapeStrip::showSavePrompt()
{
    if (askForName == nullptr)
        return;

    juce::Component::SafePointer<ShapeStrip> safeThis (this);
    askForName ([safeThis] (const juce::String& name)
    {
        if (safeThis != nullptr)
            safeThis->saveCurveNamed (name);
    });
}

// Checks run from folder to name to points to an existing file, and the first failure ends the
// attempt. False can also mean that the replace question is now open; the writing is then done by
// a second call with replaceConfirmed set. That call repeats every check and reads the points
// again, so it saves the curve as it is when the user answers.
bool ShapeStrip::saveCurveNamed (const juce::String& name, bool replaceConfirmed)
{
    const auto folder = wendle::settings::getCurvesFolder();

    if (! folder.isDirectory())
    {
        showMessage ("Could not create " + folder.getFullPathName(), true);
        return false;
    }

    juce::File file;
    juce::String error;

    if (! wendle::curves::getCurveFileForName (name, folder, file, error))
    {
        showMessage (error, true);
        return false;
    }

    // Messages and the saved curve use the name taken back from the file, so they agree with what
    // is on disk even if it differs from the typed text.
    const auto displayName = file.getFileNameWithoutExtension();
    const auto points = curveEditor.getPoints();

    if (points.empty())
    {
        showMessage ("There are no breakpoints to save.", true);
        return false;
    }

    if (file.exists() && ! replaceConfirmed)
    {
        if (askToReplace != nullptr)
        {
            juce::Component::SafePointer<ShapeStrip> safeThis (this);
            // Passes the name as it was typed, so the second call works out its file from the same
            // input. A refusal leaves the existing file alone and shows no message.
            askToReplace (displayName, [safeThis, name] (bool replace)
            {
                if (safeThis != nullptr && replace)
                    safeThis->saveCurveNamed (name, true);
            });
        }

        return false;
    }

    if (! wendle::curves::saveCurveFile (displayName, points, file, error))
    {
        showMessage (error, true);
        return false;
    }

    // Set only after a successful write, so a failed name is not offered by the next prompt.
    lastSavedName = displayName;
    showMessage ("Saved " + quoted (displayName) + ".", false);
    return true;
}

void ShapeStrip::showLoadMenu()
{
    const auto folder = wendle::settings::getCurvesFolder();

    if (! folder.isDirectory())
    {
        showMessage ("Could not create " + folder.getFullPathName(), true);
        return;
    }

    if (chooseCurveFile == nullptr)
        return;

    juce::Component::SafePointer<ShapeStrip> safeThis (this);
    chooseCurveFile (wendle::curves::findCurveFiles (folder), [safeThis] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->loadCurveFromFile (file);
    });
}

bool ShapeStrip::loadCurveFromFile (const juce::File& file)
{
    const auto result = wendle::curves::loadCurveFile (file);

    // Returns before applyNamed, so a file that cannot be read adds no undo step either.
    if (! result.success)
    {
        showMessage (result.error, true);
        return false;
    }

    applyNamed ("Load curve " + result.name, result.points);
    showMessage ("Loaded " + quoted (result.name) + ".", false);
    return true;
}

//==============================================================================
void ShapeStrip::showMessage (const juce::String& text, bool isError)
{
    message = text;
    messageIsError = isError;

    // Hidden chips also stop taking the mouse, so a click on the message reaches the strip's own
    // mouseUp.
    for (auto& chip : chips)
        chip->setVisible (false);

    // Starting a running timer restarts its countdown, so a message that replaces another gets its
    // full time.
    startTimer (isError ? errorMessageMs : successMessageMs);
    repaint();
}

void ShapeStrip::clearMessage()
{
    // JUCE timers repeat until stopped; stopping here makes each message's timer fire once at
    // most.
    stopTimer();

    if (message.isEmpty())
        return;

    message.clear();
    messageIsError = false;

    for (auto& chip : chips)
        chip->setVisible (true);

    repaint();
}

void ShapeStrip::timerCallback()
{
    clearMessage();
}

void ShapeStrip::mouseUp (const juce::MouseEvent& event)
{
    // A click on the message puts the chips back at once.
    if (message.isNotEmpty() && messageArea.contains (event.getPosition()))
        clearMessage();
}

//==============================================================================
void ShapeStrip::resized()
{
    auto r = getLocalBounds();
    const auto centreY = r.getCentreY();

    captionArea = r.removeFromLeft (captionWidth);
    r.removeFromLeft (gap);

    const auto placeButton = [&] (juce::TextButton& button)
    {
        auto column = r.removeFromRight (buttonWidth);
        button.setBounds (column.withSizeKeepingCentre (buttonWidth, juce::jmin (buttonHeight, column.getHeight())));
    };

    // Space is taken from the right edge inwards, so LOAD ends up outermost with SAVE to its left.
    placeButton (loadButton);
    r.removeFromRight (gap);
    placeButton (saveButton);
    r.removeFromRight (groupGap);

    messageArea = r.withSizeKeepingCentre (r.getWidth(), juce::jmin (chipHeight, r.getHeight()));

    // Equal chips across the space left; edges rounded so each chip sits on whole pixels.
    const auto count = (int) chips.size();
    // With seven chips in 786 pixels, each gets (786 - 6 * 6) / 7, about 107.14. The lower limits
    // keep an empty strip from dividing by zero.
    const auto width = (float) (r.getWidth() - gap * juce::jmax (0, count - 1)) / (float) juce::jmax (1, count);
    const auto height = juce::jmin (chipHeight, r.getHeight());

    for (int i = 0; i < count; ++i)
    {
        // Both edges are rounded from the exact position, so rounding errors do not add up along
        // the row. In the seven-chip example, chip 3 runs from 339.43 to 446.57 and is placed at
        // 339 to 447, one pixel wider than chip 0, and the last chip still ends exactly at 786.
        const auto left = r.getX() + juce::roundToInt ((float) i * (width + (float) gap));
        const auto right = r.getX() + juce::roundToInt ((float) i * (width + (float) gap) + width);
        chips[(size_t) i]->setBounds (left, centreY - height / 2, juce::jmax (0, right - left), height);
    }
}

void ShapeStrip::paint (juce::Graphics& g)
{
    g.setColour (Palette::textMuted);
    g.setFont (captionFont);
    g.drawText ("SHAPES", captionArea, juce::Justification::centredLeft, false);

    if (message.isEmpty())
        return;

    // Half a pixel in, the one-pixel outline covers whole pixels and stays inside the area.
    const auto box = messageArea.toFloat().reduced (0.5f);
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (messageIsError ? Palette::error : Palette::grid);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setColour (messageIsError ? Palette::error : Palette::textOnSurface);
    g.setFont (messageFont);
    // A long message is squeezed to 85% of its width at most, then cut short with an ellipsis.
    g.drawFittedText (message, messageArea.reduced (12, 0), juce::Justification::centredLeft, 1, 0.85f);
}
