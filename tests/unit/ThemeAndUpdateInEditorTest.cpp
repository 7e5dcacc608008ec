#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/SettingsStore.h"
#include "support/EditorFixture.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackServer.h"
#include "update/UpdateOverlay.h"
#include "update/UpdateService.h"

#include <functional>
#include <memory>

using namespace wendle::testing;
using wendle::update::Service;

namespace
{
    // Runs the editor's tick until the banner is there (or a second has gone).
    UpdateOverlay* bannerAfterTicks (OrvoWendleEditor& editor)
    {
        for (int i = 0; i < 30 && editor.getUpdateBanner() == nullptr; ++i)
        {
            pumpMessages (30);
            editor.refreshNow();
        }
        return editor.getUpdateBanner();
    }

    juce::String versionOf (const UpdateOverlay& banner)
    {
        return banner.getVersionLabel().getText().fromLastOccurrenceOf (" ", false, false);
    }
}

TEST (UpdateInEditor, BannerOncePerEditorSkipKeepsItAwayANewerVersionBringsItBack)
{
    LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
    ASSERT_TRUE (server.isListening());

    EditorFixture f;
    const auto service = installProcessService (server.getBaseAddress());
    ASSERT_EQ (f.getProcessor().getUpdateService(), service);

    auto* editor = &f.openEditor();
    waitForResult (*service);
    auto* banner = bannerAfterTicks (*editor);
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (versionOf (*banner), "2026.09.1");
    EXPECT_EQ (banner->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (banner->getDownloadButton().isEnabled());

    // LATER: gone for this editor, back in the next one; the check is not asked again.
    banner->getLaterButton().onClick();
    EXPECT_EQ (editor->getUpdateBanner(), nullptr);
    pumpMessages (100);
    editor->refreshNow();
    EXPECT_EQ (editor->getUpdateBanner(), nullptr) << "once per editor";

    editor = &f.openEditor();
    banner = bannerAfterTicks (*editor);
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (server.getRequestCount(), 1);

    // SKIP THIS VERSION: the next editor shows nothing for it.
    banner->getSkipButton().onClick();
    EXPECT_EQ (editor->getUpdateBanner(), nullptr);
    EXPECT_EQ (wendle::settings::loadDismissedVersion(), "2026.09.1");

    editor = &f.openEditor();
    EXPECT_EQ (bannerAfterTicks (*editor), nullptr);

    // DOWNLOAD in the panel for the skipped release: still no banner, but the download opens.
    {
        LaunchRecorder recorder;
        editor->toggleThemePanel();
        editor->getThemePanel()->refreshUpdateStatus();
        ASSERT_TRUE (editor->getThemePanel()->getDownloadButton().isEnabled());
        editor->getThemePanel()->getDownloadButton().onClick();
        EXPECT_EQ (editor->getThemePanel(), nullptr);
        EXPECT_EQ (editor->getUpdateBanner(), nullptr);
        ASSERT_EQ (recorder.launched.size(), 1u);
        EXPECT_EQ (recorder.launched.front(), "https://example.com/2026.09.1.tar.gz");
        EXPECT_EQ (wendle::settings::loadDismissedVersion(), "2026.09.1");
    }

    // A newer release, found by CHECK FOR UPDATES in the panel: the panel's DOWNLOAD brings the
    // banner for it at once, and the next editor shows it too.
    server.setReply ({ 200, answerJson ("[" + releaseJson ("2026.09.1") + "," + releaseJson ("2026.10.2") + "]") });
    editor->toggleThemePanel();
    auto* panel = editor->getThemePanel();
    ASSERT_NE (panel, nullptr);
    panel->getCheckButton().onClick();
    waitForResult (*service);
    panel->refreshUpdateStatus();
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Version 2026.10.2 is available");

    panel->getDownloadButton().onClick();
    EXPECT_EQ (editor->getThemePanel(), nullptr);
    ASSERT_NE (editor->getUpdateBanner(), nullptr);
    EXPECT_EQ (versionOf (*editor->getUpdateBanner()), "2026.10.2");

    editor = &f.openEditor();
    banner = bannerAfterTicks (*editor);
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (versionOf (*banner), "2026.10.2");

    f.closeEditor();
}

TEST (UpdateInEditor, UnreachableServerIsReportedAndNothingWaitsForIt)
{
    auto server = std::make_unique<LoopbackServer> (Reply { 200, answerJson (releaseJson ("2026.09.1")) });
    server->hold();
    Reply stalled { 200, answerJson (releaseJson ("2026.09.1")) };
    stalled.hangBeforeReply = true;
    server->setReply (stalled);
    ASSERT_TRUE (server->isListening());

    EditorFixture f;
    const auto service = installProcessService (server->getBaseAddress());
    auto& editor = f.openEditor();

    // The editor is up and its panel works while the request hangs.
    ASSERT_TRUE (waitUntil ([&] { return server->getRequestCount() == 1; }));
    editor.toggleThemePanel();
    auto* panel = editor.getThemePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Checking" + juce::String::charToString ((juce::juce_wchar) 0x2026));
    EXPECT_FALSE (panel->getCheckButton().isEnabled());
    panel->getLightButton().onClick();
    EXPECT_FALSE (wendle::theme::getThemeConfig().dark);

    // The server goes away without answering.
    server.reset();
    waitForResult (*service);
    pumpMessages (400);
    editor.refreshNow();

    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Could not reach the update server");
    EXPECT_TRUE (panel->getCheckButton().isEnabled());
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());
    EXPECT_EQ (editor.getUpdateBanner(), nullptr);

    // A retry against nothing fails the same way and can be tried again.
    panel->getCheckButton().onClick();
    waitForResult (*service);
    panel->refreshUpdateStatus();
    EXPECT_EQ (panel->getUpdateStatusLabel().getText(), "Could not reach the update server");
    EXPECT_TRUE (panel->getCheckButton().isEnabled());

    f.closeEditor();
}

TEST (ThemeInEditor, PanelChangesRecolourEverythingAtOnceAndTheNextEditorOpensWithThem)
{
    LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
    ASSERT_TRUE (server.isListening());

    EditorFixture f;
    const auto service = installProcessService (server.getBaseAddress());
    auto* editor = &f.openEditor();
    waitForResult (*service);
    auto* banner = bannerAfterTicks (*editor);
    ASSERT_NE (banner, nullptr);

    // The themes button in the header opens the panel over everything, banner included.
    editor->getHeaderBar().getThemesButton().onClick();
    auto* panel = editor->getThemePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_GT (editor->getIndexOfChildComponent (panel), editor->getIndexOfChildComponent (banner));

    const auto& presets = wendle::theme::getThemePresets();
    panel->getPresetChip (6).mouseUp (mouseEventAt (panel->getPresetChip (6), { 5, 5 }));
    const auto paper = wendle::theme::toThemeConfig (presets[6]);
    EXPECT_EQ (wendle::theme::getThemeConfig(), paper);

    // Every part took the new palette: the editor's background, the banner's texts, the
    // panel's own buttons.
    const auto image = f.snapshot();
    EXPECT_EQ (Palette::bandMid, paper.mid);
    EXPECT_EQ (banner->getTitleLabel().findColour (juce::Label::textColourId),
               wendle::theme::ensureContrast (wendle::theme::pickTextColour (Palette::surface), Palette::surface, 4.5f));
    EXPECT_EQ (banner->getDownloadButton().findColour (juce::TextButton::buttonColourId), Palette::accent);
    EXPECT_EQ (panel->getDoneButton().findColour (juce::TextButton::buttonColourId), Palette::accent);
    EXPECT_EQ (panel->getLightButton().findColour (juce::TextButton::buttonColourId), Palette::accent);
    EXPECT_EQ (panel->getDarkButton().findColour (juce::TextButton::buttonColourId), Palette::surface);
    const auto card = panel->getCardBounds();
    EXPECT_EQ (image.getPixelAt (card.getRight() - 4, card.getY() + 4), Palette::accent);
    EXPECT_EQ (image.getPixelAt (card.getRight() - 4, card.getBottom() - 4), Palette::surface);

    // DONE saves the theme; an editor opened later reads it back, whatever the process holds.
    panel->getDoneButton().onClick();
    EXPECT_EQ (editor->getThemePanel(), nullptr);
    EXPECT_EQ (wendle::settings::loadThemeConfig(), paper);

    f.closeEditor();
    wendle::theme::ThemeConfig().apply();
    editor = &f.openEditor();
    EXPECT_EQ (wendle::theme::getThemeConfig(), paper);
    EXPECT_EQ (Palette::bandMid, paper.mid);

    f.closeEditor();
}

// A widget that keeps a colour from before the change shows up as a difference between the
// editor that was recoloured live and one opened afresh on the saved theme.
TEST (ThemeInEditor, ALiveChangeLooksExactlyLikeAnEditorOpenedWithTheTheme)
{
    const auto& presets = wendle::theme::getThemePresets();
    const struct
    {
        const char* name;
        wendle::theme::ThemeConfig start;
        std::function<void (WendleThemePanel&)> change;
    } cases[] = {
        { "dark to the Paper preset", wendle::theme::ThemeConfig {},
          [] (WendleThemePanel& panel) { panel.getPresetChip (6).mouseUp (mouseEventAt (panel.getPresetChip (6), { 5, 5 })); } },
        { "Daylight to DARK", wendle::theme::toThemeConfig (presets[7]),
          [] (WendleThemePanel& panel) { panel.getDarkButton().onClick(); } },
        { "a picked band colour", wendle::theme::ThemeConfig {},
          [] (WendleThemePanel& panel)
          {
              panel.openColourPicker (1);
              panel.getOpenColourSelector()->setCurrentColour (juce::Colour (0xffc8a000));
              pumpMessages (30);
              panel.openColourPicker (-1);   // closes the picker
              pumpMessages (30);
          } },
    };

    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
        ASSERT_TRUE (server.isListening());
        EditorFixture f;
        const auto service = installProcessService (server.getBaseAddress());
        c.start.save();

        // Live: banner up, the panel changes the theme over it, then closes.
        auto* editor = &f.openEditor();
        waitForResult (*service);
        ASSERT_NE (bannerAfterTicks (*editor), nullptr);
        editor->toggleThemePanel();
        ASSERT_NE (editor->getThemePanel(), nullptr);
        c.change (*editor->getThemePanel());
        ASSERT_NE (wendle::theme::getThemeConfig(), c.start);
        const auto livePanel = f.snapshot();
        editor->getThemePanel()->getDoneButton().onClick();
        const auto liveBanner = f.snapshot();
        f.closeEditor();

        // Fresh: an editor whose every part is built while the saved theme is already the
        // process's, as in a new session.
        const auto saved = wendle::settings::loadThemeConfig();
        EXPECT_EQ (saved, wendle::theme::getThemeConfig());
        saved.apply();
        editor = &f.openEditor();
        ASSERT_NE (bannerAfterTicks (*editor), nullptr);
        const auto freshBanner = f.snapshot();
        editor->toggleThemePanel();
        const auto freshPanel = f.snapshot();

        EXPECT_EQ (differingPixels (liveBanner, freshBanner), 0) << "editor with the banner";
        EXPECT_EQ (differingPixels (livePanel, freshPanel), 0) << "editor with the panel";

        editor->toggleThemePanel();
        f.closeEditor();
    }
}

TEST (ThemeInEditor, ColourPickerTakesTheEditorsColours)
{
    EditorFixture f;
    wendle::theme::ThemeConfig light;
    light.dark = false;
    light.save();
    auto& editor = f.openEditor();

    editor.toggleThemePanel();
    editor.getThemePanel()->openColourPicker (2);
    auto* selector = editor.getThemePanel()->getOpenColourSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->findParentComponentOfClass<OrvoWendleEditor>(), &editor);

    // The value boxes of the selector's sliders were built before it had a parent; in the light
    // theme JUCE's default white text would vanish on the light call-out box.
    int valueBoxes = 0;
    for (auto* child : selector->getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->isVisible())
            for (auto* part : slider->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (part))
                {
                    ++valueBoxes;
                    EXPECT_EQ (label->findColour (juce::Label::textColourId), Palette::text);
                }
    EXPECT_EQ (valueBoxes, 3);

    // The sliders' knobs stand out from the selector's light face.
    const auto face = selector->findColour (juce::ColourSelector::backgroundColourId);
    for (auto* child : selector->getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->isVisible())
        {
            EXPECT_GE (wendle::theme::contrastRatio (slider->findColour (juce::Slider::thumbColourId), face), 3.0f);
        }
    }

    editor.toggleThemePanel();
    pumpMessages (50);
    f.closeEditor();
}

// Not a check: the real editor with the panel and with the banner, at 1020 and 2040 wide, in
// both themes, for a look by eye. Run with --gtest_also_run_disabled_tests (see
// writeReviewSnapshot for the folder).
TEST (ThemeInEditor, DISABLED_WriteSnapshotsForReview)
{
    const juce::String release ("{\"version\":\"2026.09.1\",\"descriptionTitle\":\"Sidechain meters and smoother curves\","
                                "\"descriptionBody\":\"The detector meters now follow the sidechain input, curve segments "
                                "bend more evenly at high curvature, and the spectrum display keeps its peaks a little longer "
                                "so transients are easier to read.\",\"descriptionVideoLink\":\"https://example.com/video\","
                                "\"linuxTarballDownloadUrl\":\"https://example.com/2026.09.1.tar.gz\"}");
    LoopbackServer server ({ 200, answerJson (release) });
    EditorFixture f;
    const auto service = installProcessService (server.getBaseAddress());

    for (const bool dark : { true, false })
        for (const int width : { 1020, 2040 })
        {
            wendle::theme::ThemeConfig theme;
            theme.dark = dark;
            theme.save();
            wendle::settings::saveWindowWidth (width);
            auto& editor = f.openEditor();
            f.play (0.5);

            const auto write = [&] (const juce::String& what)
            {
                writeReviewSnapshot (f.snapshot(), "editor-" + what + "-" + (dark ? "dark-" : "light-") + juce::String (width));
            };

            waitForResult (*service);
            if (bannerAfterTicks (editor) != nullptr)
                write ("banner");

            editor.toggleThemePanel();
            write ("panel");
            editor.getThemePanel()->openColourPicker (1);
            write ("picker");
            editor.toggleThemePanel();
            pumpMessages (50);
            f.closeEditor();
        }
}
