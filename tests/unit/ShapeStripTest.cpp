/*
 * Drives the strip of shape chips with its SAVE and LOAD buttons against a real processor and
 * curve editor, and checks what reaches the band's parameters, the undo history, the curves folder
 * and the pixels. The first fixture builds a bare strip whose three question hooks fail the test
 * unless a test replaces them. The second builds on it, adds another strip inside a panel and
 * leaves that one's hooks alone, so its own dialogs open. The last two tests go through the whole
 * plug-in editor. Button clicks and dialog answers arrive through the message loop, so it has to
 * be pumped before a result is read.
 */
#include "support/CurveEditorFixture.h"
#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"

#include "editor/widgets/CurveFiles.h"
#include "editor/widgets/ShapeStrip.h"
#include "support/ChildProcessGuard.h"

#include <optional>

namespace
{
    // The strip works on the editor and the undo manager that the base fixture provides, which
    // fixes the order: base set-up, then strip, and the reverse on the way down.
    struct ShapeStripTest : CurveEditorFixture
    {
        std::unique_ptr<ShapeStrip> strip;
        // Counts calls of the callback given to the strip. The chip test asks for at least one,
        // since the exact number is not part of the contract.
        int flushes = 0;

        void SetUp() override
        {
            // Has to come first: the next statement dereferences editor and processor.
            CurveEditorFixture::SetUp();
            strip = std::make_unique<ShapeStrip> (*editor, processor->undoManager, [this]
            {
                // The copy is thrown away on purpose. JUCE writes pending parameter values into
                // the state tree before it copies the tree, and that side effect is what is wanted
                // here.
                ++flushes;
                (void) processor->apvts.copyState();
            });
            strip->setBounds (0, 0, 996, 38);

            // The real dialogs open desktop windows; every test says what the user answers.
            strip->askForName = [] (auto) { FAIL() << "unexpected name prompt"; };
            // The answer to a question goes through the callback in the last argument, so a hook
            // that never calls it leaves the question open. FAIL() returns only from the lambda:
            // the test is marked as failed but runs on.
            strip->askToReplace = [] (auto&, auto) { FAIL() << "unexpected replace prompt"; };
            strip->chooseCurveFile = [] (auto&, auto) { FAIL() << "unexpected file menu"; };
        }

        void TearDown() override
        {
            // Released while the editor it was built on still exists.
            strip.reset();
            CurveEditorFixture::TearDown();
        }

        juce::File curvesFolder() const { return wendle::settings::getCurvesFolder(); }

        // Compares as juce::String, so by text. The result points into the strip and is good only
        // as long as the strip is; an unknown name gives null, which callers check before use.
        ShapeChip* chipNamed (const char* name)
        {
            for (int i = 0; i < strip->getNumChips(); ++i)
                if (juce::String (strip->getChip (i).getShape().name) == name)
                    return &strip->getChip (i);
            return nullptr;
        }

        // Reads the band back through a model bound on the spot, so the comparison sees what the
        // parameters hold and not what the editor or the strip remembers. The size check must stay
        // an ASSERT: it leaves this helper before the loop could index past the end of a shorter
        // list.
        void expectBandCurve (int band, const std::vector<CurvePoint>& points)
        {
            CurveModel model;
            model.bind (processor->apvts, band);
            const auto actual = model.getPoints();
            ASSERT_EQ (actual.size(), points.size());
            for (size_t i = 0; i < points.size(); ++i)
            {
                EXPECT_NEAR (actual[i].x, points[i].x, 1e-6f) << i;
                EXPECT_NEAR (actual[i].y, points[i].y, 1e-6f) << i;
                EXPECT_NEAR (actual[i].c, points[i].c, 1e-6f) << i;
            }
        }

        // Counts pixels in the chip row that are close to colour.
        int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 10)
        {
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (near (image.getPixelAt (x, y), colour, tolerance))
                        ++count;
            return count;
        }

        // Uneven on purpose: no two points share an x or a y, and c is once positive, once
        // negative and once zero, so a dropped or swapped field shows in a comparison.
        const CurveModel::PointList userCurve { { 0.0f, 0.1f, 0.4f }, { 0.3f, 0.9f, -0.2f }, { 0.7f, 0.4f, 0.0f } };
    };
}

//==============================================================================
TEST_F (ShapeStripTest, AChipClickAppliesItsShapeAsOneNamedUndoStep)
{
    setCurve (Band::mid, userCurve);
    auto* chip = chipNamed ("Duck Fast");
    ASSERT_NE (chip, nullptr);

    expectOneUndoStep (Band::mid, [chip]
    {
        // A real click: the button posts it to the message loop.
        chip->triggerClick();
        pumpMessages (20);
    });

    // Going back and forth once more means the points and the description checked below are those
    // that redo restores, not just those the click left behind.
    processor->undoManager.undo();
    processor->undoManager.redo();
    expectBandCurve (Band::mid, FactoryShapes::find ("Duck Fast")->points);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Shape Duck Fast");
    EXPECT_GE (flushes, 1);
}

TEST_F (ShapeStripTest, ShapesGoToTheCurveEditorsBand)
{
    // Both bands start from the same curve and the editor then moves to high. A shape sent to the
    // wrong band would therefore show up twice: missing in high and present in mid.
    setCurve (Band::high, userCurve);
    setCurve (Band::mid, userCurve);
    editor->setBand (Band::high);

    strip->applyShape (*FactoryShapes::find ("Gate 1/16"));

    expectBandCurve (Band::high, FactoryShapes::find ("Gate 1/16")->points);
    expectBandCurve (Band::mid, userCurve);
}

TEST_F (ShapeStripTest, EveryChipShowsItsShapeWithATooltip)
{
    ASSERT_EQ (strip->getNumChips(), (int) FactoryShapes::getAll().size());

    for (int i = 0; i < strip->getNumChips(); ++i)
    {
        auto& chip = strip->getChip (i);
        EXPECT_EQ (chip.getTooltip(), juce::String (chip.getShape().name));
        EXPECT_GE (chip.getWidth(), 40) << chip.getShape().name;
        EXPECT_TRUE (strip->getLocalBounds().contains (chip.getBounds())) << chip.getShape().name;
        if (i > 0)
        {
            // getRight() is the first column past a chip, so the strict comparison demands a free
            // column: after a chip with getRight() 50 the next one may start at 51, but not at 50.
            EXPECT_GT (chip.getX(), strip->getChip (i - 1).getRight()) << "chips do not touch";
        }
    }

    // From left to right: the last chip, SAVE, LOAD, each with a gap, and all within the width of
    // 996 that SetUp gives the strip.
    EXPECT_LT (strip->getChip (strip->getNumChips() - 1).getRight(), strip->getSaveButton().getX());
    EXPECT_LT (strip->getSaveButton().getRight(), strip->getLoadButton().getX());
    EXPECT_LE (strip->getLoadButton().getRight(), 996);
}

TEST_F (ShapeStripTest, ChipsDrawInTheAccentColourAndLightUpOnHover)
{
    auto& chip = strip->getChip (0);
    // The chips are expected to draw the accent as ensureContrast adjusts it against their face,
    // not the raw colour, so the test puts its two accents through the same call before it looks
    // for them.
    const auto pink = wendle::theme::ensureContrast (juce::Colour (0xffff2d78), Palette::surface, 3.0f);
    const auto green = wendle::theme::ensureContrast (juce::Colour (0xff00cc44), Palette::surface, 3.0f);

    strip->setAccentColour (juce::Colour (0xffff2d78));
    auto image = chip.createComponentSnapshot (chip.getLocalBounds());
    EXPECT_GT (pixelsNear (image, pink), 20);
    EXPECT_EQ (pixelsNear (image, green), 0);

    // The same chip is recoloured in place. Zero pixels of the former accent shows that nothing
    // was left drawn in the old colour.
    strip->setAccentColour (juce::Colour (0xff00cc44));
    image = chip.createComponentSnapshot (chip.getLocalBounds());
    EXPECT_GT (pixelsNear (image, green), 20);
    EXPECT_EQ (pixelsNear (image, pink), 0);

    // The chip's face: surface at rest, lighter on hover, pressed darker still.
    const juce::Point<int> face (3, chip.getHeight() / 2 - 8);
    EXPECT_EQ (chip.createComponentSnapshot (chip.getLocalBounds()).getPixelAt (face.x, face.y), Palette::surface);
    chip.setState (juce::Button::buttonOver);
    EXPECT_EQ (chip.createComponentSnapshot (chip.getLocalBounds()).getPixelAt (face.x, face.y), Palette::surfaceHover);
    chip.setState (juce::Button::buttonDown);
    EXPECT_EQ (chip.createComponentSnapshot (chip.getLocalBounds()).getPixelAt (face.x, face.y), Palette::surfacePressed);
}

TEST_F (ShapeStripTest, RecoloursOnAThemeChange)
{
    auto& chip = strip->getChip (0);
    // The pixel is compared exactly, so the point has to lie where neither the border nor the
    // drawn curve covers the face: 3 in from the left and 8 above the middle.
    const juce::Point<int> face (3, chip.getHeight() / 2 - 8);

    wendle::theme::ThemeConfig light;
    light.dark = false;
    light.apply();
    // Applying a theme changes the palette; the strip is then told to take its colours from it
    // again. The expected white is written out instead of read from Palette, so the test also
    // notices if the palette itself did not switch.
    strip->refreshColours();

    EXPECT_EQ (chip.createComponentSnapshot (chip.getLocalBounds()).getPixelAt (face.x, face.y), juce::Colour (0xffffffff));
}

//==============================================================================
TEST_F (ShapeStripTest, SaveAsksForANameAndWritesTheBandsCurve)
{
    setCurve (Band::mid, userCurve);
    // The raw name has blanks at both ends, a right-to-left override character (U+202E) and a
    // slash. Dropping the last two leaves double blanks inside, which must shrink to one, and the
    // ends are trimmed: "Big pump 2".
    strip->askForName = [] (auto onName) { onName (juce::CharPointer_UTF8 ("  Big \xe2\x80\xae pump / 2  ")); };

    strip->showSavePrompt();

    const auto file = curvesFolder().getChildFile ("Big pump 2.orwendle");
    ASSERT_TRUE (file.existsAsFile()) << strip->getMessage();
    EXPECT_FALSE (strip->isMessageAnError());
    EXPECT_TRUE (strip->getMessage().contains ("Big pump 2"));

    const auto loaded = wendle::curves::loadCurveFile (file);
    ASSERT_TRUE (loaded.success);
    EXPECT_EQ (loaded.name, "Big pump 2");
    ASSERT_EQ (loaded.points.size(), userCurve.size());
    for (size_t i = 0; i < userCurve.size(); ++i)
        EXPECT_NEAR (loaded.points[i].y, userCurve[i].y, 1e-6f);
}

TEST_F (ShapeStripTest, SaveAsksBeforeReplacingAFileOfThatName)
{
    setCurve (Band::mid, userCurve);
    // No file of that name exists yet, so the failing replace hook from SetUp must not be called
    // here.
    ASSERT_TRUE (strip->saveCurveNamed ("Pump"));
    const auto file = curvesFolder().getChildFile ("Pump.orwendle");
    const auto first = file.loadFileAsString();

    // Changes the curve, so that a second save would write different text. Otherwise comparing the
    // file with its first content could not tell a kept file from a replaced one.
    strip->applyShape (*FactoryShapes::find ("Square"));

    juce::String askedAbout;
    bool answer = false;
    // The hook holds answer by reference, so setting the variable later changes the reply without
    // a new hook. It replies before it returns, which lets saveCurveNamed already report the
    // refusal in its result.
    strip->askToReplace = [&] (const juce::String& name, std::function<void (bool)> onAnswer)
    {
        askedAbout = name;
        onAnswer (answer);
    };

    EXPECT_FALSE (strip->saveCurveNamed ("Pump"));
    EXPECT_EQ (askedAbout, "Pump");
    EXPECT_EQ (file.loadFileAsString(), first) << "declined: the old file stays";

    answer = true;
    strip->saveCurveNamed ("Pump");
    EXPECT_NE (file.loadFileAsString(), first);
    EXPECT_EQ (wendle::curves::loadCurveFile (file).points.size(), FactoryShapes::find ("Square")->points.size());
}

TEST_F (ShapeStripTest, SaveRefusesNamesWithNothingLeftAndReportsFailures)
{
    setCurve (Band::mid, userCurve);

    // Each of these comes down to an empty name once dots, blanks and characters that file names
    // cannot hold are gone.
    for (const auto* name : { "..", ".", "   ", "/\\:*?", "" })
    {
        EXPECT_FALSE (strip->saveCurveNamed (name)) << name;
        EXPECT_TRUE (strip->isMessageAnError()) << name;
        EXPECT_TRUE (strip->getMessage().isNotEmpty()) << name;
    }
    // Counts folders as well as files, so a name that was turned into a directory would be noticed
    // too.
    EXPECT_EQ (curvesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The curves folder cannot be made: a file stands in its place.
    curvesFolder().deleteRecursively();
    ASSERT_TRUE (settingsFolder.getChildFile ("curves").replaceWithText ("in the way"));
    EXPECT_FALSE (strip->saveCurveNamed ("Pump"));
    EXPECT_EQ (strip->getMessage(), "Could not create " + settingsFolder.getChildFile ("curves").getFullPathName());
    EXPECT_TRUE (strip->isMessageAnError());

    // LOAD needs the folder as well and reports the same failure. If it went on to offer files,
    // the hook from SetUp would fail the test.
    strip->showLoadMenu();
    EXPECT_EQ (strip->getMessage(), "Could not create " + settingsFolder.getChildFile ("curves").getFullPathName());
}

TEST_F (ShapeStripTest, AFailedWriteIsShownAndKeepsTheOldFile)
{
    setCurve (Band::mid, userCurve);
    ASSERT_TRUE (strip->saveCurveNamed ("Keep"));
    const auto file = curvesFolder().getChildFile ("Keep.orwendle");

    // The file's name now belongs to a folder with content: the rename over it fails.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    ASSERT_TRUE (file.getChildFile ("inside").replaceWithText ("x"));
    // Says yes to replacing, so the refusal below can come only from the write itself.
    strip->askToReplace = [] (auto&, auto onAnswer) { onAnswer (true); };

    EXPECT_FALSE (strip->saveCurveNamed ("Keep"));
    EXPECT_EQ (strip->getMessage(), "Could not write " + file.getFullPathName());
    EXPECT_TRUE (strip->isMessageAnError());
    EXPECT_EQ (file.getChildFile ("inside").loadFileAsString(), "x");
}

TEST_F (ShapeStripTest, ANameStartingWithADotSavesAFileThatLoadLists)
{
    setCurve (Band::mid, userCurve);

    // A hidden file would be saved, reported as saved, and never offered by LOAD.
    struct Case { const char* name; const char* file; };
    // A null file marks a name of which nothing is left. In "../../escape" the leading dots and
    // slashes all go, so the file is escape.orwendle directly in the curves folder; in " . .
    // hidden" blanks and dots alternate and must be stripped together, not one kind after the
    // other.
    const Case cases[] = {
        { ".dotted", "dotted.orwendle" },
        { "../../escape", "escape.orwendle" },
        { " . . hidden", "hidden.orwendle" },
        { "...", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool saved = strip->saveCurveNamed (c.name);

        if (c.file == nullptr)
        {
            EXPECT_FALSE (saved);
            EXPECT_TRUE (strip->isMessageAnError());
            continue;
        }

        ASSERT_TRUE (saved) << strip->getMessage();
        const auto file = curvesFolder().getChildFile (c.file);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (strip->isMessageAnError());
        EXPECT_TRUE (strip->getMessage().startsWith ("Saved ")) << strip->getMessage();
        EXPECT_TRUE (strip->getMessage().contains (file.getFileNameWithoutExtension())) << strip->getMessage();
        EXPECT_TRUE (wendle::curves::findCurveFiles (curvesFolder()).contains (file));
    }

    // Nothing hidden was written.
    EXPECT_EQ (curvesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

//==============================================================================
TEST_F (ShapeStripTest, LoadOffersTheCurveFilesAndAppliesTheChoiceAsOneUndoStep)
{
    setCurve (Band::mid, userCurve);
    // Saved in the reverse of the expected order, so the list cannot pass just by following the
    // order in which the files were made.
    ASSERT_TRUE (strip->saveCurveNamed ("b curve"));
    ASSERT_TRUE (strip->saveCurveNamed ("A curve"));
    // Must not be offered: the list is expected to hold .orwendle files only.
    ASSERT_TRUE (curvesFolder().getChildFile ("notes.txt").replaceWithText ("not a curve"));

    strip->applyShape (*FactoryShapes::find ("Triangle"));
    settle();

    juce::StringArray offered;
    strip->chooseCurveFile = [&] (const juce::Array<juce::File>& files, std::function<void (const juce::File&)> onChosen)
    {
        for (const auto& f : files)
            offered.add (f.getFileName());
        onChosen (files.getFirst());
    };

    expectOneUndoStep (Band::mid, [this] { strip->showLoadMenu(); });

    EXPECT_EQ (offered, juce::StringArray ({ "A curve.orwendle", "b curve.orwendle" }));
    expectBandCurve (Band::mid, userCurve);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Load curve A curve");

    // One undo leads back to Triangle and no further, so the load is a step of its own and was not
    // merged with the shape applied before it.
    processor->undoManager.undo();
    expectBandCurve (Band::mid, FactoryShapes::find ("Triangle")->points);
}

TEST_F (ShapeStripTest, AFileThatDoesNotLoadShowsWhyAndChangesNothing)
{
    setCurve (Band::mid, userCurve);
    const auto before = bandValues (Band::mid);

    struct Case { const char* text; const char* message; };
    // The second file is both too new and without a usable point, and the version is what gets
    // reported. The third has no version at all and still gets as far as its points, so a missing
    // version is not an error by itself.
    const Case cases[] = {
        { "{ broken", "Not a valid .orwendle file (unreadable JSON)." },
        { "{\"type\": \"orwendle.curve\", \"version\": 3, \"points\": [{}]}", "This curve was saved by a newer version of Orvo Wendle." },
        { "{\"type\": \"orwendle.curve\", \"points\": [true]}", "That curve file has no usable breakpoints." },
    };

    for (const auto& c : cases)
    {
        const auto file = curvesFolder().getChildFile ("bad.orwendle");
        ASSERT_TRUE (file.replaceWithText (c.text));

        asOneStep ([&] { EXPECT_FALSE (strip->loadCurveFromFile (file)); });

        EXPECT_EQ (strip->getMessage(), c.message);
        EXPECT_TRUE (strip->isMessageAnError());
        EXPECT_EQ (bandValues (Band::mid), before);
        // Equal band values alone would not reveal a step that was recorded without changing
        // anything.
        EXPECT_FALSE (processor->undoManager.canUndo());
    }

    const auto gone = curvesFolder().getChildFile ("gone.orwendle");
    strip->loadCurveFromFile (gone);
    EXPECT_EQ (strip->getMessage(), "File not found: " + gone.getFullPathName());
}

TEST_F (ShapeStripTest, LoadingAFifoOrAnOversizedFileShowsWhyWithoutBlocking)
{
    setCurve (Band::mid, userCurve);
    const auto before = bandValues (Band::mid);

    // A FIFO in the curves folder is listed like a file; opening it to read would wait for a
    // writer for good. The watchdog frees such a wait and tells that it had to.
    {
        wendle::testing::ScopedFifo fifo (curvesFolder().getChildFile ("pipe.orwendle"));
        ASSERT_TRUE (fifo.made);
        ASSERT_TRUE (wendle::curves::findCurveFiles (curvesFolder()).contains (fifo.file));

        // Declared after the pipe, so it is destroyed first, while the pipe still exists.
        wendle::testing::FifoWatchdog watchdog (fifo.file, 3000);
        strip->chooseCurveFile = [&] (const juce::Array<juce::File>&, std::function<void (const juce::File&)> onChosen)
        {
            onChosen (fifo.file);
        };
        strip->showLoadMenu();

        EXPECT_FALSE (watchdog.fired()) << "LOAD blocked on the FIFO";
        EXPECT_EQ (strip->getMessage(), "Not a valid .orwendle file (unreadable JSON).");
        EXPECT_TRUE (strip->isMessageAnError());
        EXPECT_EQ (bandValues (Band::mid), before);
    }

    // A well-formed curve padded past the size cap: the message says it was too large.
    const auto big = curvesFolder().getChildFile ("big.orwendle");
    // Blanks after the closing brace are valid JSON, so size is the only reason to refuse this
    // file. 1 << 20 is 1048576 bytes of padding, and the curve's own text takes the total just
    // over that.
    ASSERT_TRUE (big.replaceWithText ("{\"type\": \"orwendle.curve\", \"version\": 1, \"points\": [{\"x\": 0}]}"
                                      + juce::String::repeatedString (" ", 1 << 20)));
    EXPECT_FALSE (strip->loadCurveFromFile (big));
    EXPECT_EQ (strip->getMessage(), "That curve file is too large (over 1 MB).");
    EXPECT_EQ (bandValues (Band::mid), before);
}

TEST_F (ShapeStripTest, AMessageHidesTheChipsUntilItIsDismissed)
{
    strip->showMessage ("Could not write /nowhere", true);
    EXPECT_FALSE (strip->getChip (0).isVisible());

    const auto image = strip->createComponentSnapshot (strip->getLocalBounds());
    // The tolerance is wider than the default of 10 because letters are thin and their edges blend
    // into the background.
    EXPECT_GT (pixelsNear (image, Palette::error, 40), 30) << "the message is drawn in the error colour";

    strip->mouseUp (event (strip->getMessageArea().getCentre().toFloat(), {}, 1, strip.get()));
    EXPECT_TRUE (strip->getMessage().isEmpty());
    EXPECT_TRUE (strip->getChip (0).isVisible());

    // A message also goes on its own after a while.
    strip->showMessage ("Saved", false);
    // Has to outlast the time the strip keeps a message up. If that time is made longer, this wait
    // must grow with it.
    pumpMessages (3300);
    EXPECT_TRUE (strip->getMessage().isEmpty());
}

//==============================================================================
// SAVE's own questions, as the user answers them: drawn over the panel that holds the strip.
namespace
{
    // The inherited strip is still built but is not part of the panel; these tests use ownStrip,
    // whose hooks are left as constructed. The panel is declared before it and so outlives it.
    struct ShapeStripDialogTest : ShapeStripTest
    {
        juce::Component panel;
        std::unique_ptr<ShapeStrip> ownStrip;

        void SetUp() override
        {
            ShapeStripTest::SetUp();
            panel.setSize (1020, 662);
            panel.setVisible (true);
            ownStrip = std::make_unique<ShapeStrip> (*editor, processor->undoManager, [this] { (void) processor->apvts.copyState(); });
            panel.addAndMakeVisible (*ownStrip);
            ownStrip->setBounds (12, 298, 996, 38);
            setCurve (Band::mid, userCurve);
        }

        void TearDown() override
        {
            // The strip goes before the base fixture takes down the editor and processor it uses.
            // A JUCE component leaves its parent when it is deleted, so the panel keeps no pointer
            // to it.
            ownStrip.reset();
            ShapeStripTest::TearDown();
        }

        // triggerClick only posts the click; the dialog exists once the pump has run.
        void clickSave()
        {
            ownStrip->getSaveButton().triggerClick();
            pumpMessages (20);
        }

        // Fetch the dialog again for each question: the reference is good only until that question
        // is answered.
        ShapeStripDialog& openDialog()
        {
            auto* dialog = ownStrip->getOpenDialog();
            EXPECT_NE (dialog, nullptr);
            return *dialog;
        }

        // The button belongs to the dialog that its click closes, so it is not touched again after
        // the pump.
        void answer (juce::Button& button)
        {
            button.triggerClick();
            pumpMessages (20);
        }
    };
}

TEST_F (ShapeStripDialogTest, SaveAsksForANameOverThePanelAndWritesTheFile)
{
    clickSave();
    auto& dialog = openDialog();
    EXPECT_EQ (dialog.getParentComponent(), &panel);
    EXPECT_EQ (dialog.getBounds(), panel.getLocalBounds()) << "the cover keeps clicks from the controls beneath";
    // A chip's bounds are relative to the strip, so the strip's position is added to get panel
    // coordinates: with the strip at (12, 298), a chip centre of (30, 19) is (42, 317) in the
    // panel.
    EXPECT_EQ (panel.getComponentAt (ownStrip->getChip (0).getBounds().getCentre() + ownStrip->getPosition()), &dialog);

    ASSERT_NE (dialog.getNameField(), nullptr);
    // The suggestion while nothing has been saved under another name yet.
    EXPECT_EQ (dialog.getNameField()->getText(), "My curve");
    dialog.getNameField()->setText ("Night pump");
    answer (dialog.getConfirmButton());

    EXPECT_EQ (ownStrip->getOpenDialog(), nullptr);
    // Only the address is compared. The dialog is closed by now and must not be used through this
    // reference.
    EXPECT_FALSE (panel.getChildren().contains (&dialog));
    EXPECT_TRUE (curvesFolder().getChildFile ("Night pump.orwendle").existsAsFile());
    EXPECT_EQ (ownStrip->getMessage(), juce::String (juce::CharPointer_UTF8 ("Saved \xe2\x80\x9cNight pump\xe2\x80\x9d.")));

    // The next SAVE offers the name last saved.
    clickSave();
    EXPECT_EQ (openDialog().getNameField()->getText(), "Night pump");
    answer (openDialog().getCancelButton());
}

TEST_F (ShapeStripDialogTest, CancelOrEscapeWritesNothing)
{
    clickSave();
    openDialog().getNameField()->setText ("Never");
    answer (openDialog().getCancelButton());
    EXPECT_EQ (ownStrip->getOpenDialog(), nullptr);

    clickSave();
    openDialog().getNameField()->setText ("Never");
    // The key goes straight to the dialog, without needing keyboard focus. The true result means
    // the dialog consumed it, so it would not travel on to a parent.
    EXPECT_TRUE (openDialog().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpMessages (20);

    EXPECT_EQ (ownStrip->getOpenDialog(), nullptr);
    EXPECT_FALSE (curvesFolder().getChildFile ("Never.orwendle").exists());
    EXPECT_TRUE (ownStrip->getMessage().isEmpty());
}

TEST_F (ShapeStripDialogTest, ASecondSaveOfANameAsksBeforeReplacing)
{
    ASSERT_TRUE (ownStrip->saveCurveNamed ("Pump"));
    const auto file = curvesFolder().getChildFile ("Pump.orwendle");
    const auto first = file.loadFileAsString();
    ownStrip->applyShape (*FactoryShapes::find ("Square"));

    // The name question is answered with Return, then the replace question with Cancel.
    clickSave();
    openDialog().getNameField()->setText ("Pump");
    EXPECT_TRUE (openDialog().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMessages (20);

    // The second question takes the place of the first in getOpenDialog(). Having no name field is
    // what tells the two apart.
    auto& replace = openDialog();
    EXPECT_EQ (replace.getNameField(), nullptr);
    EXPECT_EQ (replace.getConfirmButton().getButtonText(), "Replace");
    answer (replace.getCancelButton());
    EXPECT_EQ (file.loadFileAsString(), first);

    // And again, this time replacing.
    clickSave();
    openDialog().getNameField()->setText ("Pump");
    answer (openDialog().getConfirmButton());
    // Not a repeat of the line above: openDialog() now finds the replace question, and this
    // confirms that one.
    answer (openDialog().getConfirmButton());
    EXPECT_EQ (ownStrip->getOpenDialog(), nullptr);
    EXPECT_EQ (wendle::curves::loadCurveFile (file).points.size(), FactoryShapes::find ("Square")->points.size());
}

TEST_F (ShapeStripDialogTest, TheQuestionIsLegibleInBothThemes)
{
    for (const auto dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        wendle::theme::ThemeConfig theme;
        theme.dark = dark;
        theme.apply();

        clickSave();
        // Opened after the theme was applied, so it is drawn from that palette. The cancel at the
        // end of the round makes room for the next theme's dialog.
        auto& dialog = openDialog();
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        const auto card = dialog.getCardBounds();

        // Two exact samples: 8 in from the left at half height is bare card, and 2 below the top
        // edge lies in the accent stripe.
        EXPECT_EQ (image.getPixelAt (card.getX() + 8, card.getCentreY()), Palette::surface);
        EXPECT_EQ (image.getPixelAt (card.getCentreX(), card.getY() + 2), Palette::accent);

        // The title and the message are drawn in the text colour for the card.
        int textPixels = 0;
        for (int y = card.getY() + 26; y < card.getY() + 90; ++y)
            for (int x = card.getX() + 20; x < card.getRight() - 20; ++x)
                if (near (image.getPixelAt (x, y), Palette::textOnSurface, 40))
                    ++textPixels;
        EXPECT_GT (textPixels, 100);
        EXPECT_GE (wendle::theme::contrastRatio (Palette::textOnSurface, Palette::surface), 4.5f);

        answer (dialog.getCancelButton());
    }
}

TEST (ShapeStripInWindow, ClosingTheWindowWithAQuestionOpenTakesItAlong)
{
    EditorFixture fixture;
    auto& window = fixture.openEditor();
    auto& strip = window.getShapeStrip();

    strip.getSaveButton().triggerClick();
    pumpMessages (20);
    ASSERT_NE (strip.getOpenDialog(), nullptr);
    // As a child of the editor's own content panel the question lives inside the window and is not
    // a window of its own, which is why closing the editor can take it along.
    EXPECT_EQ (strip.getOpenDialog()->getParentComponent(), &window.getContentPanel());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "nothing outside this editor is blocked";

    fixture.closeEditor();
    // Gives anything still queued for the closed editor the chance to run and do harm before the
    // next one opens.
    pumpMessages (20);
    fixture.openEditor();
    // Asks the fixture for the new editor: window and strip refer to the one that was closed.
    EXPECT_EQ (fixture.getEditor()->getShapeStrip().getOpenDialog(), nullptr);
}

TEST (ShapeStripInDesktopWindow, TheLoadListTakesThePalette)
{
    // The list of saved curves opens over the real window in the editor's own colours, like
    // every other popup, in either theme.
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // A new fixture for each theme, and the mode is saved before the editor opens, so the
        // editor starts in it instead of being switched later.
        EditorFixture fixture;
        fixture.saveThemeMode (dark);
        juce::String error;
        // LOAD needs at least one saved curve to have something to list.
        ASSERT_TRUE (wendle::curves::saveCurveFile ("Pump", { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } },
                                                    wendle::settings::getCurvesFolder().getChildFile ("Pump.orwendle"), error)) << error;

        auto& editor = fixture.openEditor();
        wendle::testing::DesktopWindow window (editor);
        auto& content = editor.getContentPanel();
        // A copy, not a reference: the list is found below as the visible child that was not there
        // before the click, and a live view of the children would already contain it.
        const auto before = content.getChildren();

        window.click (editor.getShapeStrip().getLoadButton());
        pumpMessages (50);

        juce::Component* list = nullptr;
        for (auto* child : content.getChildren())
            if (! before.contains (child) && child->isVisible())
                list = child;
        ASSERT_NE (list, nullptr) << "no list opened";

        EXPECT_EQ (&list->getLookAndFeel(), &editor.getWendleLookAndFeel());
        const auto image = list->createComponentSnapshot (list->getLocalBounds());
        // Close to the right edge at half height, clear of the item's text, so an exact match with
        // the background can be expected.
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 3, image.getHeight() / 2), Palette::surface);

        // The list is closed and the loop pumped while the editor still exists; window and fixture
        // go at the end of the round.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }
}
