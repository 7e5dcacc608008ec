#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackServer.h"

#include "processor/ParameterLayout.h"
#include "update/UpdateService.h"

#include <gtest/gtest.h>

// The editor's keys in a real desktop window: whatever the user clicked or typed last, the keys
// keep working while the window has the keyboard, and a text box being edited keeps its own.
using namespace wendle::testing;

namespace
{
    juce::Label* valueBoxOf (juce::Slider& slider)
    {
        return firstChildOf<juce::Label> (slider);
    }

    struct KeysInDesktopWindow : ::testing::Test
    {
        EditorFixture fixture;
        OrvoWendleEditor* editor = nullptr;
        std::unique_ptr<DesktopWindow> window;

        void SetUp() override
        {
            editor = &fixture.openEditor();
            window = std::make_unique<DesktopWindow> (*editor);
            ASSERT_TRUE (window->takeKeyboard()) << "the window never got the X keyboard focus";
            window->click (editor->getScope());
            fixture.getProcessor().undoManager.clearUndoHistory();
        }

        void TearDown() override
        {
            window.reset();
            fixture.closeEditor();
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            return *fixture.getProcessor().apvts.getParameter (id);
        }

        bool midEnabled() { return parameter ("wendle_enabled_mid").getValue() >= 0.5f; }
        float midDepth() { return parameter ("wendle_depth_mid").convertFrom0to1 (parameter ("wendle_depth_mid").getValue()); }

        // "0" switches the mid band's shaping; the editor takes it whoever had the keyboard.
        void expectZeroToggles (const char* after)
        {
            const auto before = midEnabled();
            EXPECT_TRUE (window->press (juce::KeyPress ('0'))) << after;
            EXPECT_NE (midEnabled(), before) << "\"0\" did nothing " << after;
        }

        void typeIntoDepthBox (const juce::String& text)
        {
            auto* box = valueBoxOf (editor->getBandRow().getDepthKnob());
            ASSERT_NE (box, nullptr);
            window->click (*box);
            ASSERT_TRUE (box->isBeingEdited());
            window->type (text);
        }
    };

    TEST_F (KeysInDesktopWindow, KeysWorkAfterATypedValueIsEntered)
    {
        for (const auto* closeKey : { "Return", "Escape" })
        {
            SCOPED_TRACE (closeKey);
            typeIntoDepthBox ("0.25");
            window->press (juce::String (closeKey) == "Return" ? juce::KeyPress (juce::KeyPress::returnKey)
                                                               : juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_FALSE (valueBoxOf (editor->getBandRow().getDepthKnob())->isBeingEdited());

            expectZeroToggles ("after the depth box closed");
            expectZeroToggles ("a second time");

            // Undo comes back to the keys too.
            EXPECT_TRUE (window->press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
        }
    }

    TEST_F (KeysInDesktopWindow, ATextBoxBeingEditedKeepsItsOwnKeys)
    {
        const auto enabledBefore = midEnabled();
        typeIntoDepthBox ("0.30");
        EXPECT_EQ (midEnabled(), enabledBefore) << "the typed \"0\" reached the editor";
        window->press (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_NEAR (midDepth(), 0.30f, 1e-4f);
        EXPECT_EQ (midEnabled(), enabledBefore);
    }

    TEST_F (KeysInDesktopWindow, KeysWorkAfterTheClickedButtonGreysOut)
    {
        // Two steps of history, undone by clicks on UNDO until it greys out, then redone by keys.
        expectZeroToggles ("first");
        expectZeroToggles ("second");
        const auto afterBoth = midEnabled();

        auto& undoButton = editor->getHeaderBar().getUndoButton();
        for (int i = 0; i < 4 && undoButton.isEnabled(); ++i)
        {
            window->click (undoButton);
            editor->refreshNow();
            pumpMessages (20);
        }
        ASSERT_FALSE (undoButton.isEnabled());

        EXPECT_TRUE (window->press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_TRUE (window->press (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_EQ (midEnabled(), afterBoth) << "Ctrl+Y did not redo after UNDO greyed out";

        // And the same from the other side: REDO clicked until it greys out, then Ctrl+Z.
        auto& redoButton = editor->getHeaderBar().getRedoButton();
        window->press (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
        editor->refreshNow();
        ASSERT_TRUE (redoButton.isEnabled());
        window->click (redoButton);
        editor->refreshNow();
        pumpMessages (20);
        ASSERT_FALSE (redoButton.isEnabled());
        expectZeroToggles ("after REDO greyed out");
    }
}

// Escape closes the theme panel whatever was closed over it before.
namespace
{
    struct ThemePanelKeysInDesktopWindow : KeysInDesktopWindow
    {
        WendleThemePanel& openPanel()
        {
            window->click (editor->getHeaderBar().getThemesButton());
            auto* panel = editor->getThemePanel();
            EXPECT_NE (panel, nullptr);
            return *panel;
        }

        void expectEscapeClosesThePanel (const char* after)
        {
            ASSERT_NE (editor->getThemePanel(), nullptr) << after;
            EXPECT_TRUE (window->press (juce::KeyPress (juce::KeyPress::escapeKey))) << after;
            EXPECT_EQ (editor->getThemePanel(), nullptr) << "Escape left the panel open " << after;
        }
    };

    TEST_F (ThemePanelKeysInDesktopWindow, EscapeClosesThePanelAfterItsColourPickerClosedWithEscape)
    {
        auto& panel = openPanel();
        window->click (panel.getSwatchButton (1));
        // A call-out box ignores an Escape in its first 200 ms while the pointer is on the
        // button that opened it; nobody is that quick.
        pumpMessages (300);
        ASSERT_NE (panel.getOpenColourSelector(), nullptr);

        window->press (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpMessages (50);
        ASSERT_EQ (panel.getOpenColourSelector(), nullptr) << "Escape should close the picker first";
        expectEscapeClosesThePanel ("after the colour picker");

        // The window's own keys are back once the panel has gone.
        expectZeroToggles ("after the panel closed");
    }

    TEST_F (ThemePanelKeysInDesktopWindow, EscapeClosesThePanelAfterTheBannerOverItClosedWithEscape)
    {
        LoopbackServer server ({ 200, answerJson (releaseJson ("2026.09.1")) });
        ASSERT_TRUE (server.isListening());

        // A processor of its own that shares the service asking the loopback server.
        window.reset();
        fixture.closeEditor();
        const auto service = installProcessService (server.getBaseAddress());
        EditorFixture own;
        editor = &own.openEditor();
        window = std::make_unique<DesktopWindow> (*editor);
        ASSERT_TRUE (window->takeKeyboard());
        window->click (editor->getScope());

        openPanel();
        waitForResult (*service);
        for (int i = 0; i < 30 && editor->getUpdateBanner() == nullptr; ++i)
        {
            pumpMessages (30);
            editor->refreshNow();
        }
        ASSERT_NE (editor->getUpdateBanner(), nullptr);
        ASSERT_NE (editor->getThemePanel(), nullptr);

        window->press (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_EQ (editor->getUpdateBanner(), nullptr) << "Escape should close the banner first";
        expectEscapeClosesThePanel ("after the banner");

        window.reset();
        own.closeEditor();
    }
}
