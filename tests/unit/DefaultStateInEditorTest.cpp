/*
 * Puts a default state file on disk, opens a real editor over it and checks the depth the
 * processor started with, the text of the theme panel's default state line and whether its clear
 * button can be used. The file has to be written before openEditor, since the starting values come
 * from it. Later changes reach the panel through its buttons, its timer or refreshDefaultState.
 */
#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "support/ChildProcessGuard.h"
#include "support/EditorFixture.h"
#include "support/GuiTestSupport.h"

#include <sys/stat.h>

#include <functional>
#include <optional>

// The saved default state as the theme panel reports it, with the real processor and editor:
// the line under DEFAULT STATE must say what a new instance will do.

namespace
{
    const char* const cannotRead = "Your saved default can't be read: new instances use the factory setup";

    // One way to spoil the file. make returns false when it could not create it, which stops the
    // test before an editor opens.
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        bool fifo = false;
    };

    // No byte order mark and no change of line breaks, so the file holds just the text the test
    // gave.
    bool writeText (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }

    // Depth 0.25 differs from the factory's 0.7, so the depth alone tells which of the two an
    // instance started from.
    const juce::String validState ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<OrvoWendleState stateVersion=\"1\"><PARAM id=\"wendle_depth_mid\" value=\"0.25\"/></OrvoWendleState>\n");

    float midDepth (OrvoWendleProcessor& processor) { return processor.apvts.getRawParameterValue ("wendle_depth_mid")->load(); }
}

TEST (DefaultStateInEditor, AFileThatCannotBeReadIsReportedAndClearStillRemovesIt)
{
    // The 60 characters kept by the second row are the 39 of the XML declaration with its line
    // break and 21 of the root tag, which ends inside the name stateVersion. The fourth row is
    // valid XML made too long by trailing spaces alone, 16 << 20 = 16777216 of them.
    const Case cases[] = {
        { "not XML", [] (const juce::File& f) { return writeText (f, "hello"); } },
        { "cut short", [] (const juce::File& f) { return writeText (f, validState.substring (0, 60)); } },
        { "another root type", [] (const juce::File& f) { return writeText (f, "<OtherPlugin><PARAM id=\"x\" value=\"1\"/></OtherPlugin>"); } },
        { "over the 16 MB cap", [] (const juce::File& f) { return writeText (f, validState + juce::String::repeatedString (" ", 16 << 20)); } },
        { "a FIFO", [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        const auto file = wendle::settings::getDefaultStateFile();
        ASSERT_TRUE (c.make (file));

        // A FIFO would hold the processor's constructor for good; the watchdog frees it.
        std::optional<wendle::testing::FifoWatchdog> watchdog;
        if (c.fifo)
            watchdog.emplace (file, 3000);

        auto& editor = f.openEditor();
        EXPECT_NEAR (midDepth (f.getProcessor()), 0.7f, 1e-6f) << "the factory depth";

        editor.toggleThemePanel();
        auto* panel = editor.getThemePanel();
        ASSERT_NE (panel, nullptr);
        pumpMessages (300);   // the panel's own timer refreshes the line too

        if (watchdog)
        {
            EXPECT_FALSE (watchdog->fired()) << "reading the default state blocked";
        }

        EXPECT_EQ (panel->getDefaultStateLabel().getText(), cannotRead);
        EXPECT_TRUE (panel->getClearDefaultButton().isEnabled());

        // Calls the handler itself, with no mouse event, so its effect can be checked on the next
        // line without pumping messages.
        panel->getClearDefaultButton().onClick();
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances use the factory setup");
        EXPECT_FALSE (panel->getClearDefaultButton().isEnabled());

        // SET FROM CURRENT over it works as ever.
        if (watchdog)
            watchdog.reset();
        // The clear above has removed the path, which mkfifo needs: it fails if anything exists
        // there.
        ASSERT_TRUE (c.make (file));
        panel->getSetDefaultButton().onClick();
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances load your saved default");
    }
}

TEST (DefaultStateInEditor, AReadableFileIsReportedAsLoadedAndAChangeOnDiskIsNoticed)
{
    EditorFixture f;
    const auto file = wendle::settings::getDefaultStateFile();
    ASSERT_TRUE (writeText (file, validState));

    auto& editor = f.openEditor();
    EXPECT_NEAR (midDepth (f.getProcessor()), 0.25f, 1e-6f);
    editor.toggleThemePanel();
    auto* panel = editor.getThemePanel();
    ASSERT_NE (panel, nullptr);
    panel->refreshDefaultState();
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances load your saved default");

    // Another instance, or the user, spoils the file while the panel is open.
    ASSERT_TRUE (writeText (file, "<OrvoWendleState stateVersion=\"1\"><PARAM"));
    // No refreshDefaultState here: the panel has to notice the change by itself within this wait.
    pumpMessages (600);
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), cannotRead);

    ASSERT_TRUE (writeText (file, validState));
    pumpMessages (600);
    EXPECT_EQ (panel->getDefaultStateLabel().getText(), "New instances load your saved default");
}

TEST (DefaultStateInEditor, TheMessageFitsItsLine)
{
    EditorFixture f;
    ASSERT_TRUE (writeText (wendle::settings::getDefaultStateFile(), "hello"));
    auto& editor = f.openEditor();
    editor.toggleThemePanel();
    auto* panel = editor.getThemePanel();
    ASSERT_NE (panel, nullptr);
    panel->refreshDefaultState();

    const auto& label = panel->getDefaultStateLabel();
    ASSERT_EQ (label.getText(), cannotRead);
    // The width left for text is the label's less its border, so the check follows the panel's
    // layout instead of a fixed number.
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()), (float) textArea.getWidth())
        << "the label would squeeze or cut the text";
}
