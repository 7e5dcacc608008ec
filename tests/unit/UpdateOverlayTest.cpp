/*
 * Drives the update banner through its own methods and button handlers: where the card sits, what
 * the labels and buttons show, and which way of closing stores the version as dismissed. Skip
 * stores first and then calls onClose; Later, Escape and a press outside the card only call
 * onClose. The owner deletes the overlay inside onClose, so after an action that closes it a test
 * may look only at the surrounding OwnedOverlay. Tests that touch the settings share a fixture
 * with a ScopedSettingsFolder.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "support/GuiTestSupport.h"
#include "update/UpdateOverlay.h"
#include "update/UpdateService.h"

#include <memory>

using namespace wendle::testing;
using wendle::update::UpdateEntry;

namespace
{
    // Each platform gets a different download link, so a test can tell which one was opened. The
    // default empty video link leaves the WATCH button hidden.
    UpdateEntry makeEntry (const juce::String& videoLink = {})
    {
        UpdateEntry entry;
        entry.version = "2026.09.3";
        entry.descriptionTitle = "Sidechain meters";
        entry.descriptionBody = "Detector meters now follow the sidechain input.";
        entry.descriptionVideoLink = videoLink;
        entry.macDownloadUrl = "https://orvo-synth.example/mac.pkg";
        entry.windowsDownloadUrl = "https://orvo-synth.example/win.exe";
        entry.linuxTarballDownloadUrl = "https://orvo-synth.example/linux.tar.gz";
        return entry;
    }

    // An overlay the way the editor owns it: onClose deletes it.
    struct OwnedOverlay
    {
        explicit OwnedOverlay (const UpdateEntry& entry, int width = 1020, int height = 662)
            : overlay (std::make_unique<UpdateOverlay> (entry))
        {
            overlay->setSize (width, height);
            // reset has to come last: it destroys the overlay and this lambda with it, so nothing
            // captured may be used afterwards. The captured this also means that an OwnedOverlay
            // must stay where it was built and not be moved.
            overlay->onClose = [this]
            {
                ++closes;
                // Read during the close and not after it, so a test can tell whether the version
                // was stored before onClose ran.
                dismissedAtClose = wendle::settings::loadDismissedVersion();
                overlay.reset();
            };
        }

        std::unique_ptr<UpdateOverlay> overlay;
        int closes = 0;
        juce::String dismissedAtClose;
    };

    // Some of these tests expect no settings file at their end, so each has to start without one.
    struct UpdateOverlayTest : ::testing::Test
    {
        ScopedSettingsFolder settings;
    };
}

TEST (UpdateOverlayCard, CentredAndClampedToTheOverlay)
{
    // The card is 420 by 260, shrunk where needed to leave 8 px on each side, and centred: 1020 /
    // 2 - 210 = 300 and 662 / 2 - 130 = 201. At a width of 10, 10 - 16 is negative, so the card's
    // width stops at 0 and its left edge at 8, while the height of 500 still has room for all 260
    // and y is 250 - 130 = 120.
    const struct
    {
        int width, height;
        juce::Rectangle<int> card;
    } cases[] = {
        { 1020, 662, { 300, 201, 420, 260 } },
        { 2040, 1324, { 810, 532, 420, 260 } },
        { 436, 276, { 8, 8, 420, 260 } },
        { 437, 277, { 8, 8, 420, 260 } },       // one spare pixel: W / 2 - 210 = 8 still
        { 300, 200, { 8, 8, 284, 184 } },       // smaller than 436 x 276: W - 16 by H - 16
        { 16, 16, { 8, 8, 0, 0 } },
        { 10, 500, { 8, 120, 0, 260 } },
        { 0, 0, { 8, 8, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        UpdateOverlay overlay (makeEntry());
        overlay.setSize (c.width, c.height);
        EXPECT_EQ (overlay.cardBounds(), c.card);
    }
}

TEST (UpdateOverlayText, TitleFallbackAndVersionChange)
{
    auto entry = makeEntry();
    entry.descriptionTitle = {};
    UpdateOverlay overlay (entry);

    EXPECT_EQ (overlay.getTitleLabel().getText(), "A new version is available");
    // The arrow is written as UTF-8 bytes and needs fromUTF8, since juce::String takes a plain
    // char literal as ASCII. The version on the left is not part of the entry, so this text has to
    // change whenever that version does.
    EXPECT_EQ (overlay.getVersionLabel().getText(), juce::String::fromUTF8 ("2026.08.140  \xe2\x86\x92  2026.09.3"));
    EXPECT_EQ (overlay.getBodyLabel().getText(), entry.descriptionBody);
    // A scale of 1 keeps JUCE from squeezing the letters together to make a long description fit.
    EXPECT_EQ (overlay.getBodyLabel().getMinimumHorizontalScale(), 1.0f);

    UpdateOverlay titled (makeEntry());
    EXPECT_EQ (titled.getTitleLabel().getText(), "Sidechain meters");
}

TEST (UpdateOverlayLayout, ButtonRowWithAndWithoutWatch)
{
    UpdateOverlay plain (makeEntry());
    UpdateOverlay withVideo (makeEntry ("https://orvo-synth.example/video"));

    for (auto* overlay : { &plain, &withVideo })
        overlay->setSize (1020, 662);

    const auto card = plain.cardBounds();
    // With the card at (300, 201) these come to left 316, right 704 and row 461 - 16 - 26 = 419.
    const int left = card.getX() + 16, right = card.getRight() - 16, row = card.getBottom() - 16 - 26;

    EXPECT_FALSE (plain.getWatchButton().isVisible());
    EXPECT_TRUE (withVideo.getWatchButton().isVisible());

    for (auto* overlay : { &plain, &withVideo })
    {
        EXPECT_EQ (overlay->getDownloadButton().getBounds(), juce::Rectangle<int> (left, row, 110, 26));
        EXPECT_EQ (overlay->getSkipButton().getBounds(), juce::Rectangle<int> (right - 130, row, 130, 26));
        EXPECT_EQ (overlay->getLaterButton().getRight(), right - 136) << "LATER sits 6 px left of SKIP";
        // Title and version share one line without a gap: the title runs from 316 to 554 and the
        // version from 554 to 704.
        EXPECT_EQ (overlay->getTitleLabel().getBounds(), juce::Rectangle<int> (left, card.getY() + 42, 238, 20));
        EXPECT_EQ (overlay->getVersionLabel().getBounds(), juce::Rectangle<int> (right - 150, card.getY() + 42, 150, 20));
        EXPECT_EQ (overlay->getBodyLabel().getBounds(), juce::Rectangle<int> (left, card.getY() + 68, 388, 140));
    }

    EXPECT_EQ (plain.getLaterButton().getWidth(), 64);
    EXPECT_EQ (withVideo.getWatchButton().getBounds(), juce::Rectangle<int> (left + 116, row, 72, 26))
        << "WATCH sits 6 px right of DOWNLOAD";
    // WATCH covers 432 to 504 and LATER ends at 568, so a LATER of the full 64 px would start
    // exactly where WATCH ends.
    EXPECT_GE (withVideo.getLaterButton().getX(), withVideo.getWatchButton().getRight())
        << "LATER only takes what WATCH left";
}

TEST (UpdateOverlayLayout, TinyOverlayGivesNoNegativeSizes)
{
    // A 60 by 40 overlay has a 44 by 24 card; insets of 16 px at top and bottom would leave a
    // height of -8 if nothing clamped it. At 200 by 90 the inner width is 152, short of the 240
    // that DOWNLOAD and SKIP take at full size.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (60, 40), juce::Point<int> (200, 90) })
    {
        SCOPED_TRACE (size.toString());
        UpdateOverlay overlay (makeEntry ("https://orvo-synth.example/video"));
        overlay.setSize (size.x, size.y);
        const auto card = overlay.cardBounds();

        for (auto* child : overlay.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
            // A child squeezed to nothing shows nothing, so its position does not matter.
            if (! child->getBounds().isEmpty())
            {
                EXPECT_TRUE (card.contains (child->getBounds())) << child->getName();
            }
        }
    }
}

TEST_F (UpdateOverlayTest, ClicksOutsideTheCardDismissWithoutStoring)
{
    // The card at (300, 201) covers x 300 to 719 and y 201 to 460, so 720 and 461 are already
    // outside. An empty card contains no point, so even a press on its corner closes the overlay.
    const struct
    {
        const char* name;
        int width, height;
        juce::Point<int> at;
        bool closes;
    } cases[] = {
        { "inside", 1020, 662, { 500, 300 }, false },
        { "top-left corner", 1020, 662, { 300, 201 }, false },
        { "last pixel inside", 1020, 662, { 719, 460 }, false },
        { "right edge", 1020, 662, { 720, 300 }, true },
        { "bottom edge", 1020, 662, { 500, 461 }, true },
        { "far outside", 1020, 662, { 10, 10 }, true },
        { "zero-sized card", 16, 16, { 8, 8 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OwnedOverlay owned (makeEntry(), c.width, c.height);
        // A press outside deletes the overlay during this call, so the checks below read only
        // owned.
        owned.overlay->mouseDown (mouseEventAt (*owned.overlay, c.at));

        EXPECT_EQ (owned.closes, c.closes ? 1 : 0);
        EXPECT_EQ (owned.overlay == nullptr, c.closes);
    }

    // The file may not even be created, which is stricter than finding no dismissed version in it.
    EXPECT_FALSE (wendle::settings::getSettingsFile().exists()) << "a click outside stores nothing";
}

TEST_F (UpdateOverlayTest, EscapeDismissesOtherKeysPassOn)
{
    OwnedOverlay owned (makeEntry());

    // Returning false tells JUCE the key was not used, so it can go on to other components.
    EXPECT_FALSE (owned.overlay->keyPressed (juce::KeyPress ('1')));
    EXPECT_FALSE (owned.overlay->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (owned.closes, 0);

    EXPECT_TRUE (owned.overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (owned.closes, 1);
    EXPECT_EQ (owned.overlay, nullptr);
    EXPECT_FALSE (wendle::settings::getSettingsFile().exists());
}

TEST_F (UpdateOverlayTest, SkipStoresTheVersionBeforeClosingLaterStoresNothing)
{
    // An unrelated setting goes in first, to show that Later leaves the file untouched and that
    // Skip adds to it instead of replacing it.
    ASSERT_TRUE (wendle::settings::saveSetting ("window", juce::var (juce::JSON::parse ("{\"width\": 1500}"))));
    const auto before = wendle::settings::getSettingsFile().loadFileAsString();

    {
        OwnedOverlay owned (makeEntry());
        // The handler is called directly because triggerClick only posts a message, and this test
        // runs no message loop.
        owned.overlay->getLaterButton().onClick();
        EXPECT_EQ (owned.closes, 1);
        EXPECT_EQ (wendle::settings::getSettingsFile().loadFileAsString(), before);
    }

    OwnedOverlay owned (makeEntry());
    owned.overlay->getSkipButton().onClick();
    EXPECT_EQ (owned.closes, 1);
    EXPECT_EQ (owned.dismissedAtClose, "2026.09.3") << "stored before onClose runs";
    EXPECT_EQ (wendle::settings::loadDismissedVersion(), "2026.09.3");
    EXPECT_EQ (wendle::settings::loadWindowWidth(), 1500) << "other keys survive";
}

TEST_F (UpdateOverlayTest, SkipWithoutOnCloseOnlyStores)
{
    UpdateOverlay overlay (makeEntry());
    overlay.setSize (1020, 662);
    // onClose is an empty std::function here and calling one throws, so dismiss has to check it
    // before the call.
    overlay.dismiss (true);
    EXPECT_EQ (wendle::settings::loadDismissedVersion(), "2026.09.3");

    // A press outside with nobody listening leaves the overlay as it is.
    overlay.mouseDown (mouseEventAt (overlay, { 1, 1 }));
    EXPECT_EQ (overlay.getWidth(), 1020);
}

TEST (UpdateOverlayLinks, OnlyLaunchableLinksAreOfferedAndOpened)
{
    const struct
    {
        const char* link;
        bool usable;
    } cases[] = {
        { "https://orvo-synth.example/file", true },
        { "javascript:alert(document.cookie)", false },
        { "file:///home/user/.ssh/id_rsa", false },
        { "http://orvo-synth.example/file", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        auto entry = makeEntry (c.link);
        // All three platforms get the same link, so each case means the same wherever the tests
        // run.
        entry.linuxTarballDownloadUrl = entry.macDownloadUrl = entry.windowsDownloadUrl = c.link;

        LaunchRecorder recorder;
        UpdateOverlay overlay (entry);
        overlay.setSize (1020, 662);

        EXPECT_EQ (overlay.getDownloadButton().isEnabled(), c.usable);
        EXPECT_EQ (overlay.getWatchButton().isVisible(), c.usable);

        // Even a click that reaches a refused button opens nothing.
        overlay.getDownloadButton().onClick();
        // Calling onClick goes past the enabled and visible state, so the handler has to refuse
        // the link itself. It also has to be set while WATCH is hidden, since an empty onClick
        // would throw.
        overlay.getWatchButton().onClick();
        EXPECT_EQ (recorder.launched.size(), c.usable ? 2u : 0u);
        for (const auto& launched : recorder.launched)
            EXPECT_EQ (launched, c.link);
    }
}

TEST (UpdateOverlayLinks, DownloadOpensThisPlatformsLink)
{
    LaunchRecorder recorder;
    const auto entry = makeEntry();
    UpdateOverlay overlay (entry);
    overlay.getDownloadButton().onClick();

    ASSERT_EQ (recorder.launched.size(), 1u);
    // The expected link comes from the service, so the test holds on each platform, and a wrong
    // pick shows because the entry's links differ.
    EXPECT_EQ (recorder.launched.front(), wendle::update::Service::getDownloadUrlForPlatform (entry));
}

TEST (UpdateOverlayPaint, CardAndColoursFollowTheTheme)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // Has to come before the overlay is built and coloured: the Palette values compared below
        // follow the theme.
        ScopedTheme theme (dark);

        UpdateOverlay overlay (makeEntry ("https://orvo-synth.example/video"));
        overlay.setSize (1020, 662);
        overlay.applyThemeColours();
        const auto card = overlay.cardBounds();

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshotOf (overlay, scale);
            // Takes overlay coordinates and scales them to image pixels: (40, 40) reads pixel (80,
            // 80) at 2x.
            const auto at = [&] (int x, int y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

            EXPECT_EQ (at (card.getRight() - 4, card.getY() + 3), Palette::accent) << "header strip";
            EXPECT_EQ (at (card.getRight() - 4, card.getY() + 34), Palette::surface) << "card face";
            EXPECT_EQ (at (card.getRight() + 2, card.getBottom() + 2), Palette::outline) << "shadow";
            // The overlay is drawn with nothing behind it, so this is the alpha of its own
            // dimming. Eight bits cannot hold 0.72 exactly (184 / 255 = 0.7216), hence the
            // tolerance.
            EXPECT_NEAR (at (40, 40).getFloatAlpha(), 0.72f, 0.01f) << "the editor shows dimmed";
        }

        const auto surface = Palette::surface;
        const auto text = wendle::theme::ensureContrast (wendle::theme::pickTextColour (surface), surface, 4.5f);
        EXPECT_EQ (overlay.getTitleLabel().findColour (juce::Label::textColourId), text);
        EXPECT_EQ (overlay.getBodyLabel().findColour (juce::Label::textColourId), text);
        // Only the contrast is fixed here, so the version text may differ in colour from the title
        // and body.
        EXPECT_GE (wendle::theme::contrastRatio (overlay.getVersionLabel().findColour (juce::Label::textColourId), surface), 4.5f);
        EXPECT_EQ (overlay.getDownloadButton().findColour (juce::TextButton::buttonColourId), Palette::accent);
        EXPECT_EQ (overlay.getSkipButton().findColour (juce::TextButton::buttonColourId), surface);
        EXPECT_EQ (overlay.getLaterButton().findColour (juce::TextButton::textColourOffId), text);
    }
}

// Not a check: writes the banner at 1x and 2x in both themes for a look by eye.
// Run with --gtest_also_run_disabled_tests (see writeReviewSnapshot for the folder).
TEST (UpdateOverlayPaint, DISABLED_WriteSnapshotsForReview)
{
    for (const bool dark : { true, false })
    {
        ScopedTheme theme (dark);
        UpdateOverlay overlay (makeEntry ("https://orvo-synth.example/video"));
        overlay.setSize (1020, 662);

        // Theme and scale both go into the name, giving four distinct ones such as
        // update-banner-dark-2x.
        for (const float scale : { 1.0f, 2.0f })
            writeReviewSnapshot (snapshotOf (overlay, scale), juce::String ("update-banner-") + (dark ? "dark-" : "light-")
                                                                  + juce::String ((int) scale) + "x");
    }
}
