/*
 * Drives the editor window as a host and a user would and checks its size, layout, painting,
 * keyboard and undo behaviour, and what it writes to the settings file. The tests build an
 * EditorFixture, which holds the processor, opens and closes the editor and names the settings
 * folder, except one that lays out a bare header bar. State passes between window and processor
 * through the parameters, the undo manager and selectedBand, so tests write on one side and read
 * on the other. Button clicks arrive as messages and button states change on refreshNow, so a test
 * refreshes, clicks and pumps messages in that order before it checks the result.
 */
#include "support/EditorFixture.h"

#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    // A missing or unparsable file gives a void var rather than an error, so indexing into it
    // yields void again and a numeric read yields 0.
    juce::var readSettingsFile (const EditorFixture& f)
    {
        return juce::JSON::parse (f.getSettingsFolder().getChildFile ("settings.json").loadFileAsString());
    }

    // Collects the top-level names only. Without a settings object the list is empty, so a
    // comparison with an expected list also proves that the file was written.
    juce::StringArray settingsKeys (const EditorFixture& f)
    {
        juce::StringArray keys;
        const auto settings = readSettingsFile (f);
        if (auto* object = settings.getDynamicObject())
            for (const auto& property : object->getProperties())
                keys.add (property.name.toString());
        return keys;
    }

    // Reads the 0 to 1 form of the value that the host sees, so a switch is exactly 0.0f or 1.0f
    // and can be compared for equality. The id must exist, because getParameter returns null for
    // an unknown one.
    float normalisedValue (OrvoWendleProcessor& p, const juce::String& id)
    {
        return p.apvts.getParameter (id)->getValue();
    }

    // Builds a single, undragged click at (2, 2) with no modifiers. The event keeps a pointer to
    // the component, which must outlive it.
    juce::MouseEvent mouseEventOn (juce::Component& component)
    {
        const juce::Point<float> position (2.0f, 2.0f);
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
    }
}

// A width outside the limits is not clamped to the nearest one: 3000 and 500 both open at the
// default 1020. Heights follow the 1020 to 662 ratio, rounded to whole pixels: 1500 * 662 / 1020 =
// 973.5, hence 974. The cases 816 and 2040 show that these widths are themselves accepted.
TEST (EditorWindow, OpensAtTheSavedWidthWithinItsLimits)
{
    struct Case { int saved; int width; int height; };
    for (const auto c : { Case { 1500, 1500, 974 }, Case { 3000, 1020, 662 }, Case { 500, 1020, 662 },
                          Case { 0, 1020, 662 }, Case { 816, 816, 530 }, Case { 2040, 2040, 1324 } })
    {
        // A new fixture for each case, so that a width saved by one case is not what the next one
        // opens with.
        EditorFixture f;
        // Zero stands for no saved width here: nothing is written and the editor has to fall back
        // to its default.
        if (c.saved != 0)
            wendle::settings::saveWindowWidth (c.saved);
        auto& editor = f.openEditor();
        EXPECT_EQ (editor.getWidth(), c.width) << "saved " << c.saved;
        EXPECT_EQ (editor.getHeight(), c.height) << "saved " << c.saved;
    }
}

TEST (EditorWindow, CornerDragsNeverLeaveTheLimitsOrTheRatio)
{
    // The corner grip runs the editor's own constrainer on every drag step, in whole pixels.
    EditorFixture f;
    auto& editor = f.openEditor();
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const juce::Rectangle<int> old (0, 0, 1020, 662);
    // The sizes straddle the minimum of 816 x 530 on both axes, where the minimum and the ratio
    // could pull against each other: raising one side to its limit must not break the ratio of the
    // other.
    for (int w = 780; w <= 840; ++w)
        for (int h = 500; h <= 560; ++h)
        {
            juce::Rectangle<int> bounds (0, 0, w, h);
            // The four flags are top, left, bottom and right, so this is a drag of the bottom
            // right corner.
            constrainer->checkBounds (bounds, old, { 0, 0, 4000, 4000 }, false, false, true, true);
            ASSERT_GE (bounds.getWidth(), 816) << w << " x " << h;
            ASSERT_GE (bounds.getHeight(), 530) << w << " x " << h;
            // Half a pixel is the most that rounding the height may cost. At the minimum, 816 *
            // 662 / 1020 = 529.6, and 530 is 0.4 away.
            ASSERT_LE (std::abs (bounds.getHeight() - bounds.getWidth() * 662.0 / 1020.0), 0.5) << w << " x " << h;
        }
}

// A window off the design ratio must still show the whole content undistorted, so both axes take
// the smaller of the two ratios.
TEST (EditorWindow, ContentIsScaledUniformlyToTheSmallerRatio)
{
    EditorFixture f;
    auto& editor = f.openEditor();

    // The width would allow 2040 / 1020 = 2, the height only 1000 / 662 = 1.5106, so the height
    // decides.
    editor.setSize (2040, 1000);
    EXPECT_NEAR (editor.getContentScale(), 1000.0f / 662.0f, 1e-5f);
    EXPECT_NEAR (editor.getContentPanel().getTransform().mat00, 1.5106f, 1e-4f);
    EXPECT_NEAR (editor.getContentPanel().getTransform().mat11, 1.5106f, 1e-4f);
    // Bounds are stated before the transform, so the panel keeps its design size however large it
    // is drawn.
    EXPECT_EQ (editor.getContentPanel().getBounds(), juce::Rectangle<int> (0, 0, 1020, 662));

    // A zero-sized window leaves the content as it was.
    editor.setSize (0, 0);
    EXPECT_NEAR (editor.getContentPanel().getTransform().mat00, 1.5106f, 1e-4f);
}

// Pins the layout in design coordinates. The analyser ends at y 416 and the curve editor starts at
// 417, which leaves one row between them, and both lie inside the card with a 4 pixel inset at the
// left.
TEST (EditorWindow, LaysOutEveryWidgetAtItsDesignRectangle)
{
    EditorFixture f;
    auto& editor = f.openEditor();

    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &editor.getHeaderBar(),  { 12, 0, 996, 34 } },
        { &editor.getScope(),      { 12, 46, 996, 100 } },
        { &editor.getBandRow(),    { 12, 156, 996, 132 } },
        { &editor.getShapeStrip(), { 12, 298, 996, 38 } },
        { &editor.getAnalyser(),   { 16, 354, 984, 62 } },
        { &editor.getCurveEditor(), { 16, 417, 984, 237 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    EXPECT_EQ (editor.getCardBounds(), juce::Rectangle<int> (12, 350, 996, 312));

    // The layout is the same at any window size: only the transform changes.
    editor.setSize (1900, 1233);
    EXPECT_EQ (editor.getCurveEditor().getBounds(), juce::Rectangle<int> (16, 417, 984, 237));
}

// The sampled columns lie outside the widgets on the card, which span x 16 to 999, so the pixels
// come from the card and the window rather than from the curve editor. This relies on the default
// size, where one design pixel is one image pixel.
TEST (EditorWindow, CardIsPaintedAroundThePlotArea)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // Shadow right of the face, the face's outline, the plot fill inside, and the divider
    // under the analyser.
    EXPECT_EQ (image.getPixelAt (1006, 500), Palette::shadow);
    EXPECT_EQ (image.getPixelAt (12, 500), Palette::outline);
    EXPECT_EQ (image.getPixelAt (14, 500), Palette::buttonFill);
    EXPECT_EQ (image.getPixelAt (8, 500), Palette::background);
}

TEST (EditorWindow, NumberKeysSelectActiveBandsOnly)
{
    EditorFixture f;
    auto& editor = f.openEditor();

    // The key counts as handled even though the low band is off and the selection stays on mid. A
    // false return would pass the key on.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('1')));
    EXPECT_EQ (editor.getSelectedBand(), 1) << "the low band is off";

    f.set ("band_low_active", 1.0f);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('1')));
    EXPECT_EQ (editor.getSelectedBand(), 0);
    // The processor holds the selection as well, which is how it outlives the window.
    EXPECT_EQ (f.getProcessor().selectedBand.load(), 0);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (editor.getSelectedBand(), 1);

    // With a modifier the number is not ours.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('1', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('q')));
}

TEST (EditorWindow, ZeroTogglesTheSelectedBandAsOneUndoStep)
{
    EditorFixture f;
    auto& p = f.getProcessor();
    auto& editor = f.openEditor();

    // The undo and redo steps below only mean something if the band starts switched on.
    ASSERT_EQ (normalisedValue (p, "wendle_enabled_mid"), 1.0f);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('0')));
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_mid"), 0.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Toggle Mid wendle");

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_mid"), 1.0f);

    // The redo keys are tried in both forms, Ctrl+Shift+Z and Ctrl+Shift+Y. A capital Z without
    // Shift, as Caps Lock may give, must still undo, so Shift and not the letter's case tells undo
    // from redo.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_mid"), 0.0f);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_mid"), 1.0f);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_mid"), 0.0f);

    // Other bands are untouched.
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_low"), 1.0f);
    EXPECT_EQ (normalisedValue (p, "wendle_enabled_high"), 1.0f);
}

// The press and the release bound an undo step: whatever changes between them is undone together,
// and two gestures stay apart even when they move the same parameter. The editor's handlers are
// called directly, with the scope as the component the event belongs to.
TEST (EditorWindow, EachMouseGestureIsOneUndoStep)
{
    EditorFixture f;
    auto& p = f.getProcessor();
    auto& editor = f.openEditor();
    auto& child = editor.getScope();

    // Two gestures, each changing one parameter between its press and its release.
    editor.mouseDown (mouseEventOn (child));
    f.set ("wendle_depth_mid", 0.25f);
    editor.mouseUp (mouseEventOn (child));

    editor.mouseDown (mouseEventOn (child));
    f.set ("wendle_depth_mid", 0.75f);
    f.set ("wendle_smooth_mid", 20.0f);
    editor.mouseUp (mouseEventOn (child));

    auto depth = [&p] { return p.apvts.getRawParameterValue ("wendle_depth_mid")->load(); };
    auto smooth = [&p] { return p.apvts.getRawParameterValue ("wendle_smooth_mid")->load(); };

    // The header's buttons are enabled by the timer.
    editor.refreshNow();

    // triggerClick only posts the click, so messages must be pumped before the values are read. A
    // click that reaches a disabled button does nothing, which is why refreshNow comes before it.
    editor.getHeaderBar().getUndoButton().triggerClick();
    pumpMessages (20);
    EXPECT_FLOAT_EQ (depth(), 0.25f);
    // The second gesture changed depth and smooth, and a single undo must take back both.
    EXPECT_NE (smooth(), 20.0f);

    editor.refreshNow();
    editor.getHeaderBar().getUndoButton().triggerClick();
    pumpMessages (20);
    // The second undo takes back the first gesture, so depth returns to what it was before 0.25.
    EXPECT_NE (depth(), 0.25f);
    editor.refreshNow();

    editor.getHeaderBar().getRedoButton().triggerClick();
    pumpMessages (20);
    // One redo replays the first gesture alone: 0.25, not the 0.75 of the second.
    EXPECT_FLOAT_EQ (depth(), 0.25f);
}

TEST (EditorWindow, SelectionFollowsTheBandSwitches)
{
    {
        // A stored low band that is off opens on mid.
        EditorFixture f;
        // Set before the editor opens, because the stored band is what it starts from.
        f.getProcessor().selectedBand = 0;
        auto& editor = f.openEditor();
        EXPECT_EQ (editor.getSelectedBand(), 1);
    }
    {
        EditorFixture f;
        f.set ("band_low_active", 1.0f);
        f.getProcessor().selectedBand = 0;
        auto& editor = f.openEditor();
        EXPECT_EQ (editor.getSelectedBand(), 0);

        f.set ("band_low_active", 0.0f);
        // The selection leaves a band that was switched off when the editor refreshes, and the
        // processor's copy is corrected with it.
        editor.refreshNow();
        EXPECT_EQ (editor.getSelectedBand(), 1);
        EXPECT_EQ (f.getProcessor().selectedBand.load(), 1);
    }
    for (const int stored : { -4, 3, 99 })
    {
        // A stored band outside 0..2 opens on mid and never indexes past the bands.
        EditorFixture f;
        f.getProcessor().selectedBand = stored;
        auto& editor = f.openEditor();
        EXPECT_EQ (editor.getSelectedBand(), 1) << stored;
        // One refresh after opening also runs the periodic update with the corrected selection.
        editor.refreshNow();
    }
}

TEST (EditorWindow, HeaderNamesTheSelectedBandInItsRaisedColour)
{
    EditorFixture f;
    f.set ("band_high_active", 1.0f);
    auto& editor = f.openEditor();
    // Bands count from 0 as low, mid and high, so 2 is the high band, switched on above so that it
    // can be selected.
    editor.selectBand (2);

    auto& header = editor.getHeaderBar();
    EXPECT_EQ (header.getBandLabel().getText(), "EDITING: HIGH");
    EXPECT_GE (wendle::theme::contrastRatio (header.getTitleColour(), Palette::background), 4.5f);

    // Both arguments are awkward: 7 is no band and falls back to mid, and a near-black colour
    // would hardly show on a dark background, so the title colour has to be raised until it
    // reaches 4.5:1.
    header.setBand (7, juce::Colour (0xff101010));
    EXPECT_EQ (header.getBandLabel().getText(), "EDITING: MID");
    EXPECT_GE (wendle::theme::contrastRatio (header.getTitleColour(), Palette::background), 4.5f);
    EXPECT_EQ (header.getBandLabel().findColour (juce::Label::textColourId), header.getTitleColour());
}

TEST (EditorWindow, HeaderButtonsFollowTheUndoHistory)
{
    EditorFixture f;
    auto& p = f.getProcessor();
    // Cleared before the editor opens, so that both buttons start from an empty history.
    p.undoManager.clearUndoHistory();
    auto& editor = f.openEditor();
    editor.refreshNow();
    EXPECT_FALSE (editor.getHeaderBar().getUndoButton().isEnabled());
    EXPECT_FALSE (editor.getHeaderBar().getRedoButton().isEnabled());

    editor.keyPressed (juce::KeyPress ('0'));
    editor.refreshNow();
    EXPECT_TRUE (editor.getHeaderBar().getUndoButton().isEnabled());
    EXPECT_FALSE (editor.getHeaderBar().getRedoButton().isEnabled());
}

// The positions are built leftwards from the 300 wide text column at the right edge: 996 - 300 =
// 696, a gap of 10 puts the end of the themes button at 686 and its start at 554, then a gap of 6
// to redo and 4 to undo.
TEST (EditorWindow, HeaderButtonsSitRightOfCentreAndShiftWhenCrowded)
{
    WendleHeaderBar header;
    header.setBounds (0, 0, 996, 34);
    EXPECT_EQ (header.getThemesButton().getBounds(), juce::Rectangle<int> (554, 6, 132, 22));
    EXPECT_EQ (header.getRedoButton().getBounds(), juce::Rectangle<int> (494, 6, 54, 22));
    EXPECT_EQ (header.getUndoButton().getBounds(), juce::Rectangle<int> (436, 6, 54, 22));
    EXPECT_EQ (header.getBandLabel().getBounds(), juce::Rectangle<int> (696, 2, 300, 18));
    EXPECT_EQ (header.getHintLabel().getBounds(), juce::Rectangle<int> (696, 20, 300, 14));

    // 380 wide: 80 left of the column; the themes button gets 70 of its 132 and moves left
    // by half of the 62 it lacks; nothing is left for the others.
    header.setBounds (0, 0, 380, 34);
    EXPECT_EQ (header.getThemesButton().getBounds(), juce::Rectangle<int> (-31, 6, 132, 22));
    // With no room left, the 54 wide button is centred on x 0, hence -27.
    EXPECT_EQ (header.getRedoButton().getBounds(), juce::Rectangle<int> (-27, 6, 54, 22));

    // Unset callbacks do nothing.
    header.getThemesButton().triggerClick();
    header.getUndoButton().triggerClick();
    pumpMessages (10);
}

// The two writers of the settings file must keep to their own keys: closing the window stores the
// width, closing the theme panel stores the theme.
TEST (EditorWindow, ClosingTheThemePanelWritesTheThemeAndTheEditorOnlyItsWidth)
{
    EditorFixture f;
    {
        auto& editor = f.openEditor();
        editor.setSize (1200, 779);
        f.closeEditor();
    }
    // Compares the whole list of keys, so an unasked-for theme entry would fail here too.
    EXPECT_EQ (settingsKeys (f), juce::StringArray ("window"));
    EXPECT_EQ ((int) readSettingsFile (f)["window"]["width"], 1200);

    auto& editor = f.openEditor();
    EXPECT_EQ (editor.getWidth(), 1200);
    editor.toggleThemePanel();
    ASSERT_NE (editor.getThemePanel(), nullptr);
    EXPECT_EQ (editor.getThemePanel()->getBounds(), editor.getLocalBounds());
    EXPECT_FALSE (settingsKeys (f).contains ("theme")) << "opening the panel writes nothing";

    wendle::theme::ThemeConfig light;
    light.dark = false;
    // Takes the place of a pick in the panel. The file is checked once the panel has closed.
    editor.getThemePanel()->onThemeChanged (light);
    editor.toggleThemePanel();
    EXPECT_EQ (editor.getThemePanel(), nullptr);
    EXPECT_EQ (readSettingsFile (f)["theme"]["mode"].toString(), "light");
}

TEST (EditorWindow, AThemePickedInThePanelSurvivesTheHostClosingTheWindowOverIt)
{
    EditorFixture f;
    {
        auto& editor = f.openEditor();
        editor.toggleThemePanel();
        wendle::theme::ThemeConfig light;
        light.dark = false;
        light.low = juce::Colour (0xff2266cc);
        editor.getThemePanel()->onThemeChanged (light);
        // The panel is still open here, so closing the window has to store the theme in the
        // panel's place.
        f.closeEditor();
    }
    EXPECT_EQ (readSettingsFile (f)["theme"]["mode"].toString(), "light");

    // The next window comes up in it, even after the process forgot it.
    wendle::theme::ThemeConfig().apply();
    auto& editor = f.openEditor();
    EXPECT_FALSE (wendle::theme::getThemeConfig().dark);
    EXPECT_EQ (wendle::theme::getThemeConfig().low, juce::Colour (0xff2266cc));
    EXPECT_EQ (editor.getThemePanel(), nullptr);
}

TEST (EditorWindow, ThemeChangeRecoloursTheWholeWindow)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    const auto darkImage = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    wendle::theme::ThemeConfig light;
    light.dark = false;
    editor.onThemeChanged (light);
    const auto lightImage = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // x 6 lies in the margin left of the widgets, which start at x 12, so this samples the
    // window's own background.
    EXPECT_EQ (darkImage.getPixelAt (6, 200), juce::Colour (0xff141414));
    EXPECT_EQ (lightImage.getPixelAt (6, 200), juce::Colour (0xffefede8));
    // Colours held by the look and feel and by the buttons do not change with a repaint alone, so
    // they are compared with the palette separately.
    EXPECT_EQ (editor.getWendleLookAndFeel().findColour (juce::TextButton::buttonColourId), Palette::buttonFill);
    EXPECT_EQ (editor.getHeaderBar().getUndoButton().findColour (juce::TextButton::textColourOffId), Palette::buttonText);
}

// A stress run: audio blocks are processed on a second thread while this one opens, resizes,
// paints and closes the editor. It has few checks of its own and mainly has to finish without a
// crash or a hang. The fixed seeds repeat the same widths, bands and noise on every run.
TEST (EditorWindow, SurvivesBeingOpenedAndClosedWhileAudioRuns)
{
    EditorFixture f;
    auto& p = f.getProcessor();
    f.set ("band_low_active", 1.0f);
    f.set ("band_high_active", 1.0f);

    std::atomic<bool> running { true };
    std::thread audio ([&p, &running]
    {
        juce::AudioBuffer<float> buffer (2, EditorFixture::blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
            p.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    std::mt19937 random (3);
    for (int round = 0; round < 24; ++round)
    {
        wendle::theme::ThemeConfig theme;
        theme.dark = (round % 2) == 0;
        theme.save();
        // The range reaches below the smallest accepted width of 816, so some rounds may open from
        // a rejected setting.
        wendle::settings::saveWindowWidth (std::uniform_int_distribution<int> (700, 2100) (random));
        // Gives -1 to 3, one past the bands at either end. The cast comes before the subtraction
        // because the generator is unsigned and 0 - 1 would wrap round.
        p.selectedBand = (int) (random() % 5) - 1;

        auto& editor = f.openEditor();
        // An empty window, a single pixel, a shape far from the ratio and a large regular size,
        // each followed by a refresh while audio runs.
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (817, 3000),
                                 juce::Point<int> (2040, 1324) })
        {
            editor.setSize (size.x, size.y);
            editor.refreshNow();
        }
        // Every third round closes the window with the theme panel still open over it.
        if (round % 3 == 0)
            editor.toggleThemePanel();
        pumpMessages (15);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds().withSizeKeepingCentre (400, 300), true, 0.5f);
        // EXPECT rather than ASSERT, because an ASSERT would return from the test before the join,
        // and destroying a thread that is still joinable ends the process.
        EXPECT_TRUE (image.isValid());
        f.closeEditor();
    }

    // The flag must be cleared before the join, or the audio loop never ends.
    running = false;
    audio.join();
}

TEST (EditorWindow, DisabledButtonsLookDisabledButStayReadable)
{
    // UNDO and REDO with no history, and in the theme panel DOWNLOAD with no update and CLEAR
    // with no saved default: flat and faded, their text still at least 3:1 against the face.
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        EditorFixture f;
        // Saved before the editor opens, so that the window comes up in this mode.
        f.saveThemeMode (dark);
        auto& editor = f.openEditor();
        f.getProcessor().undoManager.clearUndoHistory();
        editor.refreshNow();
        editor.toggleThemePanel();
        auto& panel = *editor.getThemePanel();

        for (auto* button : { &editor.getHeaderBar().getUndoButton(), &editor.getHeaderBar().getRedoButton(),
                              &panel.getDownloadButton(), &panel.getClearDefaultButton() })
        {
            SCOPED_TRACE (button->getButtonText());
            ASSERT_FALSE (button->isEnabled());
            const auto image = button->createComponentSnapshot (button->getLocalBounds());
            // A point inside the outline and clear of the text, taken as the face colour that the
            // text is measured against.
            const auto face = image.getPixelAt (4, 4);

            // 1.0 is the ratio of a colour to itself. The maximum is taken because the smoothed
            // edges of letters blend into the face, and only the solid parts show the text's real
            // contrast.
            float strongest = 1.0f;
            for (int y = 4; y < image.getHeight() - 4; ++y)
                for (int x = 4; x < image.getWidth() - 4; ++x)
                    strongest = std::max (strongest, wendle::theme::contrastRatio (image.getPixelAt (x, y), face));
            EXPECT_GE (strongest, 3.0f);
            // Still plainly not a live button: its text is quieter than an enabled one's would be.
            EXPECT_LT (strongest, wendle::theme::contrastRatio (button->findColour (juce::TextButton::textColourOffId),
                                                                button->findColour (juce::TextButton::buttonColourId)));
        }
        editor.toggleThemePanel();
    }
}

TEST (EditorWindow, EveryTooltipBoxHoldsItsWholeText)
{
    // Each tooltip of the window, drawn in the box the look and feel asks for: the text keeps a
    // margin inside the outline at top and bottom, however many lines it wraps to.
    EditorFixture f;
    auto& editor = f.openEditor();
    auto& lookAndFeel = editor.getWendleLookAndFeel();

    juce::StringArray tips;
    // A std::function rather than auto, because the lambda calls itself to walk down the component
    // tree.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            tips.addIfNotAlreadyThere (client->getTooltip());
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (editor);
    tips.removeEmptyStrings();
    // Guards the loop below, which would pass without checking anything if no tooltips were found.
    ASSERT_GT (tips.size(), 20);

    const auto background = lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId);
    for (const auto& tip : tips)
    {
        SCOPED_TRACE (tip);
        const auto box = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, { 0, 0, 1920, 1080 });
        ASSERT_GT (box.getWidth(), 20);
        // Starts out transparent, so a pixel that drawTooltip leaves unpainted differs from the
        // background and counts as ink.
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        {
            // The Graphics object ends with this block, so that drawing is complete before the
            // pixels are read.
            juce::Graphics g (image);
            lookAndFeel.drawTooltip (g, tip, box.getWidth(), box.getHeight());
        }

        int inked = 0;
        // The outermost pixel on each side is left out as the outline. Ink in the next two rows or
        // columns fails, so text must keep at least 3 pixels from the edge of the box.
        for (int y = 1; y < image.getHeight() - 1; ++y)
            for (int x = 1; x < image.getWidth() - 1; ++x)
                if (image.getPixelAt (x, y) != background)
                {
                    ++inked;
                    ASSERT_GE (y, 3) << "text cut at the top";
                    ASSERT_LT (y, image.getHeight() - 3) << "text cut at the bottom";
                    ASSERT_GE (x, 3) << "text cut at the left";
                    ASSERT_LT (x, image.getWidth() - 3) << "text cut at the right";
                }
        EXPECT_GT (inked, 20) << "no text drawn";
    }
}
