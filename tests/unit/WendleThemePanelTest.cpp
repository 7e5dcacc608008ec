/*
 * Drives the theme panel through its accessors and callbacks: a click is a direct call to a
 * button's onClick or to a mouse handler, and the result is read back from bounds, colours, label
 * texts or painted pixels. The fixture gives each test a new panel, logs the themes it announces
 * and destroys it when it asks to close. Several outcomes arrive late, through change messages or
 * the panel's timer, so those tests run the message loop before they look. The default-state and
 * update tests move from stubbed callbacks to a real processor and to a real update service
 * talking to a loopback server.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "editor/ThemePresets.h"
#include "editor/widgets/WendleThemePanel.h"
#include "processor/OrvoWendleProcessor.h"
#include "support/FileSizeLimit.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackServer.h"
#include "update/LaunchableLink.h"
#include "update/UpdateService.h"

#include <memory>
#include <vector>

using namespace wendle::testing;
using wendle::theme::ThemeConfig;

namespace
{
    // Built from its code point because juce::String's const char* constructor is meant for plain
    // ASCII text.
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    // A panel as the editor holds it: every callback counted, onClose deletes it.
    struct PanelFixture : ::testing::Test
    {
        // Starts with the default theme and no update service; a test that needs something else
        // calls makePanel again and replaces this panel.
        void SetUp() override { makePanel (ThemeConfig {}); }

        // Replaces any panel already held, which dies only once its successor has been
        // constructed. The callbacks are attached after construction, so nothing announced by the
        // constructor would be logged. The log and the close counter carry over from the previous
        // panel, hence the tests that reset closes themselves.
        void makePanel (const ThemeConfig& config, wendle::update::Service* service = nullptr)
        {
            panel = std::make_unique<WendleThemePanel> (config, service);
            panel->setSize (1020, 662);
            panel->onThemeChanged = [this] (const ThemeConfig& c) { notified.push_back (c); };
            // The count goes up first: reset() destroys the panel and with it the function object
            // stored in onClose, so the captured this must not be relied on afterwards.
            panel->onClose = [this] { ++closes; panel.reset(); };
        }

        // Turns a position relative to the card into panel coordinates. The card is asked for its
        // place at each call, so the result stays right after a resize: at 1020 x 662 the card
        // sits at (335, 81), and at (14, 48, 76, 44) gives (349, 129, 76, 44).
        juce::Rectangle<int> at (int x, int y, int w, int h) const
        {
            const auto card = panel->getCardBounds();
            return { card.getX() + x, card.getY() + y, w, h };
        }

        // Declared before the panel because members are destroyed in reverse order: the panel goes
        // while the settings folder object still exists.
        ScopedSettingsFolder settings;
        std::unique_ptr<WendleThemePanel> panel;
        // Oldest first. Tests that replace onThemeChanged leave this untouched.
        std::vector<ThemeConfig> notified;
        int closes = 0;
    };

    using ThemePanelTest = PanelFixture;
}

//==============================================================================
TEST_F (ThemePanelTest, CardCentredAtEverySizeWithTheSameInnerGeometry)
{
    // The expected corner is half the space left over: (1020 - 350) / 2 = 335 and (662 - 500) / 2
    // = 81, while a 300 wide panel gives (300 - 350) / 2 = -25. Every difference here is even, so
    // the table says nothing about how an odd one is rounded.
    const struct
    {
        int width, height;
        juce::Point<int> card;
    } cases[] = {
        { 1020, 662, { 335, 81 } },
        { 2040, 1324, { 845, 412 } },
        { 350, 500, { 0, 0 } },
        { 300, 400, { -25, -50 } },   // smaller than the card: negative offsets, still centred
        { 0, 0, { -175, -250 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        panel->setSize (c.width, c.height);
        EXPECT_EQ (panel->getCardBounds(), juce::Rectangle<int> (c.card.x, c.card.y, 350, 500));

        // Chips stand four to a row, 76 x 44 with gaps of 6, so columns are 82 apart and rows 50.
        // Chip 5 is column 1 of row 1, and chip 7 is column 3, ending at 14 + 246 + 76 = 336,
        // which leaves the same margin of 14 on the right.
        EXPECT_EQ (panel->getPresetChip (0).getBounds(), at (14, 48, 76, 44));
        EXPECT_EQ (panel->getPresetChip (5).getBounds(), at (14 + 82, 48 + 50, 76, 44));
        EXPECT_EQ (panel->getPresetChip (7).getBounds(), at (14 + 3 * 82, 98, 76, 44));
        // Swatches are 26 apart, 20 high plus a gap of 6: the third starts at 167 + 2 * 26 = 219.
        EXPECT_EQ (panel->getSwatchButton (0).getBounds(), at (204, 167, 132, 20));
        EXPECT_EQ (panel->getSwatchButton (2).getBounds(), at (204, 219, 132, 20));
        // Paired buttons share the inner width of 322 with a gap of 6: (322 - 6) / 2 = 158, so the
        // second starts at 14 + 158 + 6 = 178.
        EXPECT_EQ (panel->getDarkButton().getBounds(), at (14, 266, 158, 22));
        EXPECT_EQ (panel->getLightButton().getBounds(), at (178, 266, 158, 22));
        EXPECT_EQ (panel->getDefaultStateLabel().getBounds(), at (14, 312, 322, 16));
        EXPECT_EQ (panel->getSetDefaultButton().getBounds(), at (14, 330, 158, 22));
        EXPECT_EQ (panel->getClearDefaultButton().getBounds(), at (178, 330, 158, 22));
        EXPECT_EQ (panel->getAboutLabel().getBounds(), at (14, 376, 322, 16));
        EXPECT_EQ (panel->getUpdateStatusLabel().getBounds(), at (14, 392, 322, 16));
        // Three buttons and two gaps do not divide evenly: (322 - 12) / 3 is 103.33, cut to 103.
        // The starts are 109 apart, and the last button ends at 335, one pixel short of the
        // others' right edge.
        EXPECT_EQ (panel->getSupportButton().getBounds(), at (14, 410, 103, 22));
        EXPECT_EQ (panel->getCheckButton().getBounds(), at (123, 410, 103, 22));
        EXPECT_EQ (panel->getDownloadButton().getBounds(), at (232, 410, 103, 22));
        EXPECT_EQ (panel->getResetButton().getBounds(), at (14, 444, 158, 28));
        EXPECT_EQ (panel->getDoneButton().getBounds(), at (178, 444, 158, 28));
    }
}

//==============================================================================
TEST_F (ThemePanelTest, PresetsApplySelectAndAlwaysNotify)
{
    const auto& presets = wendle::theme::getThemePresets();
    ASSERT_EQ (panel->getNumPresetChips(), (int) presets.size());

    // The default theme is the first preset.
    EXPECT_TRUE (panel->getPresetChip (0).isSelected());

    for (int i = 0; i < panel->getNumPresetChips(); ++i)
    {
        SCOPED_TRACE (presets[(size_t) i].name);
        auto& chip = panel->getPresetChip (i);
        EXPECT_EQ (chip.getPresetName(), presets[(size_t) i].name);
        EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // The chip acts on the release, so no press is sent first; (10, 10) lies well inside its
        // 76 x 44.
        chip.mouseUp (mouseEventAt (chip, { 10, 10 }));

        const auto expected = wendle::theme::toThemeConfig (presets[(size_t) i]);
        EXPECT_EQ (panel->getConfig(), expected);
        // Matters most in the first round: chip 0 is already the theme then, so the log would
        // still be empty if a click on the current preset were ignored.
        ASSERT_FALSE (notified.empty());
        EXPECT_EQ (notified.back(), expected);

        // Exactly one chip may be selected, so the previous choice has to be dropped as well.
        for (int j = 0; j < panel->getNumPresetChips(); ++j)
            EXPECT_EQ (panel->getPresetChip (j).isSelected(), i == j) << j;

        for (int s = 0; s < 3; ++s)
            EXPECT_EQ (panel->getSwatchButton (s).findColour (juce::TextButton::buttonColourId),
                       s == 0 ? expected.low : s == 1 ? expected.mid : expected.high);
    }

    // The preset that is already the theme: nothing changes, but the editor hears of it.
    const auto count = notified.size();
    // The loop ended on the last chip, so that preset is the current theme here.
    const auto before = panel->getConfig();
    panel->getPresetChip (panel->getNumPresetChips() - 1).mouseUp (mouseEventAt (panel->getPresetChip (0), { 5, 5 }));
    EXPECT_EQ (notified.size(), count + 1);
    EXPECT_EQ (panel->getConfig(), before);

    // A press that is dragged off the chip and let go outside chooses nothing.
    auto& chip = panel->getPresetChip (1);
    // x = 200 is far beyond the chip's width of 76 while y = 10 is within its height, so the
    // release counts as outside.
    chip.mouseUp (mouseEventAt (chip, { 200, 10 }));
    EXPECT_EQ (notified.size(), count + 1);
    EXPECT_EQ (panel->getConfig(), before);
}

TEST_F (ThemePanelTest, SameColoursInTheOtherModeSelectNoChip)
{
    // Selection has to compare the mode along with the three colours. The test relies on preset 2
    // being a dark one: if it were light, clearing dark would change nothing and its chip would
    // rightly be selected.
    auto config = wendle::theme::toThemeConfig (wendle::theme::getThemePresets()[2]);
    config.dark = false;
    makePanel (config);

    for (int i = 0; i < panel->getNumPresetChips(); ++i)
        EXPECT_FALSE (panel->getPresetChip (i).isSelected()) << i;
}

TEST_F (ThemePanelTest, ModeButtonsNotifyOnlyOnAChange)
{
    // The default theme is dark, so the four clicks below bring the log to 0, 1, 1 and 2 entries.
    panel->getDarkButton().onClick();
    EXPECT_TRUE (notified.empty()) << "DARK while dark";

    panel->getLightButton().onClick();
    ASSERT_EQ (notified.size(), 1u);
    EXPECT_FALSE (notified.back().dark);
    EXPECT_EQ (notified.back().low, ThemeConfig {}.low);

    panel->getLightButton().onClick();
    EXPECT_EQ (notified.size(), 1u);

    panel->getDarkButton().onClick();
    ASSERT_EQ (notified.size(), 2u);
    EXPECT_TRUE (notified.back().dark);
}

TEST_F (ThemePanelTest, ResetRestoresTheFactoryThemeAndIsOnlyLiveWhenItWouldChangeSomething)
{
    EXPECT_FALSE (panel->getResetButton().isEnabled());

    // The second round begins where the first reset ended, so it also shows the button coming back
    // to life after it went dead.
    for (const int preset : { 3, 7 })
    {
        panel->applyPreset (preset);
        EXPECT_TRUE (panel->getResetButton().isEnabled());

        panel->getResetButton().onClick();
        EXPECT_EQ (panel->getConfig(), ThemeConfig {});
        EXPECT_EQ (notified.back(), ThemeConfig {});
        EXPECT_FALSE (panel->getResetButton().isEnabled());
        EXPECT_TRUE (panel->getPresetChip (0).isSelected());
    }

    // The default colours in light mode differ from the factory theme too.
    panel->setDarkMode (false);
    EXPECT_TRUE (panel->getResetButton().isEnabled());
}

TEST_F (ThemePanelTest, ButtonColoursFollowTheModeAndTheNewPalette)
{
    // The editor rebuilds the palette when told of a change: the panel's colours must come from
    // the new palette, not from the one before the change.
    ScopedTheme restore (true);
    // Takes the place of the fixture's logging callback. The panel must call it before it
    // recolours its buttons, as only the call brings Palette up to date.
    panel->onThemeChanged = [] (const ThemeConfig& c) { c.apply(); };

    // Light comes first because the panel starts dark: that way both rounds are a real change of
    // mode.
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        panel->setDarkMode (dark);

        // Read after setDarkMode, since the callback has replaced the palette's values by then;
        // copies taken earlier would be the old colours.
        const auto accent = Palette::accent, surface = Palette::surface;
        auto& on = dark ? panel->getDarkButton() : panel->getLightButton();
        auto& off = dark ? panel->getLightButton() : panel->getDarkButton();

        EXPECT_EQ (on.findColour (juce::TextButton::buttonColourId), accent);
        EXPECT_EQ (on.findColour (juce::TextButton::textColourOffId), wendle::theme::pickTextColour (accent));
        EXPECT_EQ (off.findColour (juce::TextButton::buttonColourId), surface);
        EXPECT_EQ (panel->getDoneButton().findColour (juce::TextButton::buttonOnColourId), accent);
        EXPECT_EQ (panel->getDownloadButton().findColour (juce::TextButton::buttonColourId), accent);
        EXPECT_EQ (panel->getCheckButton().findColour (juce::TextButton::buttonColourId), surface);
        EXPECT_EQ (panel->getClearDefaultButton().findColour (juce::TextButton::textColourOnId), wendle::theme::pickTextColour (surface));

        // The label text may differ from theme to theme, so the check is on its contrast with the
        // card and not on a fixed colour.
        for (const auto* label : { &panel->getAboutLabel(), &panel->getUpdateStatusLabel(), &panel->getDefaultStateLabel() })
            EXPECT_GE (wendle::theme::contrastRatio (label->findColour (juce::Label::textColourId), surface), 4.5f);
    }
}

//==============================================================================
TEST_F (ThemePanelTest, PickedColourIsStoredOpaque)
{
    // The picker's call-out box goes on the top-level component: a stand-in for the editor.
    juce::Component editor;
    editor.setSize (1020, 662);
    // This makes the panel a child of the editor without handing over ownership, which stays with
    // the fixture's unique_ptr.
    editor.addAndMakeVisible (*panel);

    panel->getSwatchButton (1).onClick();
    auto* selector = panel->getOpenColourSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), ThemeConfig {}.mid);
    EXPECT_EQ (selector->getName(), "MID");
    EXPECT_EQ (selector->getWidth(), 300);
    EXPECT_EQ (selector->getHeight(), 280);
    EXPECT_NE (selector->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (selector->findParentComponentOfClass<juce::CallOutBox>()->getParentComponent(), &editor);

    // The picked colour has alpha 0x33. Only its red, green and blue may reach the theme, so
    // 0x3312ab34 has to be stored as 0xff12ab34.
    selector->setCurrentColour (juce::Colour (0x3312ab34));
    // A ColourSelector reports its change asynchronously, so the panel hears of it only once the
    // message loop has run.
    pumpMessages (30);

    EXPECT_EQ (panel->getConfig().mid, juce::Colour (0xff12ab34));
    ASSERT_FALSE (notified.empty());
    EXPECT_EQ (notified.back().mid, juce::Colour (0xff12ab34));
    EXPECT_EQ (notified.back().low, ThemeConfig {}.low);
    EXPECT_EQ (panel->getSwatchButton (1).findColour (juce::TextButton::buttonColourId), juce::Colour (0xff12ab34));

    // Opening another swatch's picker closes the first: the old selector no longer edits.
    juce::Component::SafePointer<juce::ColourSelector> first (selector);
    panel->openColourPicker (0);
    auto* second = panel->getOpenColourSelector();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getCurrentColour(), ThemeConfig {}.low);
    // The first selector can live on until its call-out box has been deleted. While it does, white
    // is pushed into it: if the panel still listened, that would turn up in mid, or in low if it
    // were taken for the new picker's colour.
    if (first != nullptr)
        first->setCurrentColour (juce::Colours::white);
    pumpMessages (30);
    EXPECT_EQ (panel->getConfig().mid, juce::Colour (0xff12ab34));
    EXPECT_EQ (panel->getConfig().low, ThemeConfig {}.low);
    EXPECT_EQ (first, nullptr) << "the first call-out box is gone";

    // Closing the panel with a picker open takes the picker with it.
    juce::Component::SafePointer<juce::ColourSelector> open (second);
    panel.reset();
    // The call-out box is a child of the editor, not of the panel, so it does not vanish merely
    // because its parent went. The panel has to dismiss it, and the loop runs to let a deferred
    // deletion happen.
    pumpMessages (30);
    EXPECT_EQ (open, nullptr);
}

//==============================================================================
TEST_F (ThemePanelTest, EscapeDoneAndClicksOutsideClose)
{
    // False tells JUCE the key was not used, so it can travel on to other components.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 0);
    // onClose destroys the panel inside this call, so keyPressed must not touch a member after it
    // and can only return its result.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (panel, nullptr);

    // The card's bounds are half open: with a size of 350 x 500, x = 350 is the first column
    // outside and y = 500 the first row below.
    const struct
    {
        const char* name;
        juce::Point<int> position;   // relative to the card
        // The expected outcome; it shares its name with the fixture's counter, which is read
        // without the c. prefix.
        bool closes;
    } clicks[] = {
        { "inside the card", { 20, 300 }, false },
        { "left of the card", { -1, 100 }, true },
        { "on the right edge", { 350, 100 }, true },
        { "below the card", { 100, 500 }, true },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.name);
        // A press outside destroys the panel, so each round needs a new one.
        makePanel (ThemeConfig {});
        closes = 0;
        panel->mouseDown (mouseEventAt (*panel, panel->getCardBounds().getPosition() + c.position));
        EXPECT_EQ (closes, c.closes ? 1 : 0);
    }

    makePanel (ThemeConfig {});
    closes = 0;
    panel->getDoneButton().onClick();
    EXPECT_EQ (closes, 1);
}

TEST_F (ThemePanelTest, SupportOpensTheSupportPage)
{
    // Has to exist before the click, as it collects the links launched from then on.
    LaunchRecorder recorder;
    EXPECT_TRUE (wendle::update::isLaunchableLink (WendleThemePanel::getSupportLink()));
    EXPECT_TRUE (panel->getSupportButton().isEnabled());

    panel->getSupportButton().onClick();
    ASSERT_EQ (recorder.launched.size(), 1u);
    EXPECT_EQ (recorder.launched.front(), WendleThemePanel::getSupportLink());
    EXPECT_EQ (panel->getAboutLabel().getText(), "Orvo Wendle 2026.08.140");
}

//==============================================================================
TEST_F (ThemePanelTest, DefaultStateTextsFollowTheCallbacks)
{
    // has plays the part of the saved file. The other two make an operation fail and leave has as
    // it was, just as a failed write or removal leaves the file.
    bool has = false, saveWorks = true, deleteWorks = true;
    panel->onHasDefault = [&] { return has; };
    panel->onSaveDefault = [&] { if (saveWorks) has = true; return saveWorks; };
    panel->onDeleteDefault = [&] { if (deleteWorks) has = false; return deleteWorks; };

    const auto text = [&] { return panel->getDefaultStateLabel().getText(); };

    // The callbacks were attached after construction, so the panel must be told to ask them again.
    panel->refreshDefaultState();
    EXPECT_EQ (text(), "New instances use the factory setup");
    EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());

    panel->getSetDefaultButton().onClick();
    EXPECT_EQ (text(), "New instances load your saved default");
    EXPECT_TRUE (panel->getClearDefaultButton().isEnabled());

    deleteWorks = false;
    panel->getClearDefaultButton().onClick();
    EXPECT_EQ (text(), "Couldn't remove the default file");
    EXPECT_TRUE (panel->getClearDefaultButton().isEnabled());

    // The message stays through the timer's refreshes until a SET or CLEAR succeeds.
    pumpMessages (600);
    // The wait spans two ticks of a 4 Hz timer, at 250 and 500 ms. A refresh that simply rewrote
    // the text from onHasDefault would have shown the saved-default text by now.
    EXPECT_EQ (text(), "Couldn't remove the default file");

    deleteWorks = true;
    panel->getClearDefaultButton().onClick();
    EXPECT_EQ (text(), "New instances use the factory setup");
    EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());

    saveWorks = false;
    panel->getSetDefaultButton().onClick();
    EXPECT_EQ (text(), "Couldn't write the default file");

    // The timer notices a default that appears from elsewhere (another instance saved one).
    saveWorks = true;
    // A save that succeeds is needed first: it ends the failure message, which would otherwise
    // hold through the timer's refreshes.
    panel->getSetDefaultButton().onClick();
    // The state changes with no click on the panel, so only the timer's next call to onHasDefault
    // can reveal it.
    has = false;
    pumpMessages (600);
    EXPECT_EQ (text(), "New instances use the factory setup");
    EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());
}

TEST_F (ThemePanelTest, MissingDefaultStateCallbacksCountAsFailures)
{
    // Calling an empty std::function throws, so the panel must test each callback first and treat
    // a missing one as having returned false.
    panel->getSetDefaultButton().onClick();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "Couldn't write the default file");
    // Calling onClick directly runs the handler even when the button is disabled.
    panel->getClearDefaultButton().onClick();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "Couldn't remove the default file");
    EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());
}

// The processor's real default-state functions behind the buttons, with writes that fail.
TEST_F (ThemePanelTest, FailedDefaultStateWriteKeepsTheOldFile)
{
    OrvoWendleProcessor processor;
    panel->onSaveDefault = [&] { return processor.saveDefaultState(); };
    panel->onDeleteDefault = [&] { return processor.deleteDefaultState(); };
    panel->onHasDefault = [&] { return processor.hasDefaultState(); };

    panel->getSetDefaultButton().onClick();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances load your saved default");
    const auto file = wendle::settings::getDefaultStateFile();
    const auto oldText = file.loadFileAsString();
    // Makes sure there is real content to compare with later; two empty strings would be equal as
    // well.
    ASSERT_TRUE (oldText.contains ("OrvoWendleState"));

    // A full disk.
    processor.apvts.getParameter ("wendle_depth_mid")->setValueNotifyingHost (0.125f);
    {
        // The limit lasts for this block only, and the saved state must be larger than it for the
        // write to fail. The parameter was moved beforehand so that a write which got through
        // after all would leave a different text.
        const ScopedFileSizeLimit diskFull (1000);
        // Without the limit in force the save would succeed and the checks below would prove
        // nothing, so the test stops here.
        ASSERT_TRUE (diskFull.active());
        panel->getSetDefaultButton().onClick();
    }

    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "Couldn't write the default file");
    // The failed save must neither truncate nor replace the file that was there.
    EXPECT_EQ (file.loadFileAsString(), oldText);
    EXPECT_TRUE (panel->getClearDefaultButton().isEnabled()) << "the old default is still there";

    // A regular file where the user folder should be: nothing can be written or removed.
    ASSERT_TRUE (panel->getClearDefaultButton().isEnabled());
    panel->getClearDefaultButton().onClick();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances use the factory setup");
    // The folder has to go before a file can take its path.
    ASSERT_TRUE (settings.folder.deleteRecursively());
    ASSERT_TRUE (settings.folder.replaceWithText ("not a folder"));
    panel->getSetDefaultButton().onClick();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "Couldn't write the default file");
    // The failed save must not clear the obstacle out of its way either.
    EXPECT_EQ (settings.folder.loadFileAsString(), "not a folder");
    EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());
}

//==============================================================================
TEST_F (ThemePanelTest, UpdateStatusTextsAndButtonsDuringAndAfterACheck)
{
    // No service: nothing checked, nothing to download.
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Not checked yet");
    EXPECT_TRUE (panel->getCheckButton().isEnabled());
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());

    // Both releases are in one answer, and the panel is expected to offer 2027.01.2, the higher
    // version.
    Reply stalled { 200, answerJson ("[" + releaseJson ("2026.09.1") + "," + releaseJson ("2027.01.2") + "]") };
    // Holds the answer back until release(), so the checks on the "Checking" state cannot race
    // with the reply.
    stalled.hangBeforeReply = true;
    LoopbackServer server (stalled);
    ASSERT_TRUE (server.isListening());
    // Declared after the server and therefore destroyed before it, so the server is there for as
    // long as the service is.
    wendle::update::Service service (server.getBaseAddress());

    makePanel (ThemeConfig {}, &service);
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Not checked yet");

    panel->getCheckButton().onClick();
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Checking" + ellipsis);
    EXPECT_FALSE (panel->getCheckButton().isEnabled());
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());

    server.release();
    // Waits for the service only; the panel still shows the old text until it next polls, which
    // the 400 ms below leaves time for.
    waitForResult (service);
    pumpMessages (400);    // the 4 Hz timer picks the result up
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Version 2027.01.2 is available");
    EXPECT_TRUE (panel->getCheckButton().isEnabled());
    EXPECT_TRUE (panel->getDownloadButton().isEnabled());

    // DOWNLOAD hands over to the editor's banner when it can, else opens the link itself.
    {
        LaunchRecorder recorder;
        panel->getDownloadButton().onClick();
        ASSERT_EQ (recorder.launched.size(), 1u);
        EXPECT_EQ (recorder.launched.front(), "https://example.com/2027.01.2.tar.gz");

        int shown = 0;
        // The callback destroys the panel, and the clicked button with it, in the middle of the
        // click, so the handler must be finished with both when it calls this.
        panel->onShowUpdate = [&] { ++shown; panel.reset(); };
        panel->getDownloadButton().onClick();
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (panel, nullptr);
        // Still the one launch from the first click: with onShowUpdate set, the panel no longer
        // opens the link itself.
        EXPECT_EQ (recorder.launched.size(), 1u);
    }

    const struct
    {
        const char* name;
        Reply reply;
        const char* text;
        // False for all three: the first two yield no release to fetch, and the last has one whose
        // link may not be opened. That answer carries the same script link for Linux, Windows and
        // macOS, so the outcome does not depend on the platform.
        bool download;
    } outcomes[] = {
        { "up to date", { 304, "" }, "Up to date", false },
        { "server error", { 500, "oops" }, "Could not reach the update server", false },
        { "newer release with a script link",
          { 200, answerJson ("{\"version\":\"2026.09.1\",\"linuxTarballDownloadUrl\":\"javascript:alert(1)\","
                             "\"windowsDownloadUrl\":\"javascript:alert(1)\",\"macDownloadUrl\":\"javascript:alert(1)\"}") },
          "Version 2026.09.1 is available", false },
    };

    for (const auto& c : outcomes)
    {
        SCOPED_TRACE (c.name);
        // The service keeps talking to the same server, so the reply must be swapped before the
        // click that asks for it.
        server.setReply (c.reply);
        makePanel (ThemeConfig {}, &service);
        panel->getCheckButton().onClick();
        waitForResult (service);
        // Reads the result at once instead of waiting for the timer's next tick.
        panel->refreshUpdateStatus();

        EXPECT_EQ (panel->getUpdateStatusLabel().getText(), c.text);
        EXPECT_TRUE (panel->getCheckButton().isEnabled()) << "a check can always be retried";
        EXPECT_EQ (panel->getDownloadButton().isEnabled(), c.download);

        LaunchRecorder recorder;
        // The disabled state does not stop a direct onClick, so this shows that the handler itself
        // refuses to launch anything.
        panel->getDownloadButton().onClick();
        EXPECT_TRUE (recorder.launched.empty());
    }
}

//==============================================================================
TEST_F (ThemePanelTest, PaintsTheCardChipsAndSwatchesInBothThemes)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // Set up before the panel is made, since the next line takes its config from the theme in
        // force.
        ScopedTheme theme (dark);
        makePanel (wendle::theme::getThemeConfig());

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshotOf (*panel, scale);
            // Takes a panel position and scales it to image pixels. The empty rectangles below
            // only supply the card's origin: with the card at (335, 81), offset (340, 4) is panel
            // point (675, 85), which is pixel (1350, 170) at 2x.
            const auto pixel = [&] (juce::Rectangle<int> r, int dx, int dy)
            { return image.getPixelAt ((int) ((r.getX() + dx) * scale), (int) ((r.getY() + dy) * scale)); };

            EXPECT_EQ (pixel (at (0, 0, 0, 0), 340, 4), Palette::accent) << "header strip";
            EXPECT_EQ (pixel (at (0, 0, 0, 0), 345, 490), Palette::surface) << "card face";
            // Two pixels beyond the card's bottom right corner at (350, 500), so this point
            // belongs to the shadow alone.
            EXPECT_EQ (pixel (at (0, 0, 0, 0), 352, 502), Palette::outline) << "shadow";
            EXPECT_NEAR (image.getPixelAt (10, 10).getFloatAlpha(), 0.72f, 0.01f) << "the editor shows dimmed";

            // The chosen preset's chip has the thick border in its mid colour; the others a thin one.
            const auto selected = panel->getPresetChip (dark ? 0 : 6).getBounds();
            const auto other = panel->getPresetChip (1).getBounds();
            // The selected chip's own fill, light for preset 6, against which the border colour is
            // adjusted for contrast.
            const juce::Colour chipFill (dark ? 0xff141414 : 0xffefede8);
            if (! dark)
                panel->applyPreset (6);
            // Taken anew because applyPreset may have changed the chips and swatches since the
            // first picture. The fixture's callback only logs the theme, so it does not rebuild
            // Palette.
            const auto selectedImage = snapshotOf (*panel, scale);
            // One pixel in from the left edge falls inside a thick border but already past a thin
            // one, and half height keeps clear of the corners.
            EXPECT_EQ (selectedImage.getPixelAt ((int) ((selected.getX() + 1) * scale), (int) ((selected.getCentreY()) * scale)),
                       wendle::theme::ensureContrast (juce::Colour (wendle::theme::getThemePresets()[dark ? 0u : 6u].mid), chipFill, 3.0f));
            // Chip 1 keeps its dark fill in both rounds, so a chip's fill does not follow the
            // panel's mode.
            EXPECT_EQ (selectedImage.getPixelAt ((int) ((other.getX() + 1) * scale), (int) ((other.getCentreY()) * scale)),
                       juce::Colour (0xff141414)) << "a thin border leaves the fill one pixel in";

            // The swatch shows its band colour (as the look and feel shades a button face),
            // ringed in the outline colour.
            const auto swatch = panel->getSwatchButton (2).getBounds();
            EXPECT_EQ (selectedImage.getPixelAt ((int) ((swatch.getX() - 1) * scale), (int) (swatch.getCentreY() * scale)), Palette::outline);
            // Sampled near the top right, where the look and feel may shade the face, hence the
            // tolerance of 24 per channel.
            const auto face = selectedImage.getPixelAt ((int) ((swatch.getRight() - 6) * scale), (int) ((swatch.getY() + 4) * scale));
            const auto high = panel->getConfig().high;
            EXPECT_NEAR (face.getRed(), high.getRed(), 24);
            EXPECT_NEAR (face.getGreen(), high.getGreen(), 24);
            EXPECT_NEAR (face.getBlue(), high.getBlue(), 24);

            // The face fills the swatch to its corners, so the ring around it is unbroken.
            for (const auto corner : { swatch.getTopLeft(), swatch.getTopRight() - juce::Point<int> (1, 0),
                                       swatch.getBottomLeft() - juce::Point<int> (0, 1), swatch.getBottomRight() - juce::Point<int> (1, 1) })
                EXPECT_EQ (selectedImage.getPixelAt ((int) (corner.x * scale), (int) (corner.y * scale)), high) << corner.toString();
        }
    }
}

// Not a check: writes the panel at 1x and 2x in both themes for a look by eye.
// Run with --gtest_also_run_disabled_tests (see writeReviewSnapshot for the folder).
TEST_F (ThemePanelTest, DISABLED_WriteSnapshotsForReview)
{
    for (const bool dark : { true, false })
    {
        ScopedTheme theme (dark);
        makePanel (wendle::theme::getThemeConfig());
        // Set after makePanel, which would have discarded it with the old panel; the pictures then
        // show the saved-default text.
        panel->onHasDefault = [] { return true; };
        panel->refreshDefaultState();

        for (const float scale : { 1.0f, 2.0f })
            writeReviewSnapshot (snapshotOf (*panel, scale), juce::String ("theme-panel-") + (dark ? "dark-" : "light-")
                                                                 + juce::String ((int) scale) + "x");
    }
}
