#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

// The editor's tooltips in a real window. Its tooltip window follows the pointer with a timer
// and a global mouse listener, each asking the X server where the pointer is; it is there only
// while the pointer is over the editor, and a tip still shows where the pointer rests.
namespace
{
    juce::TooltipWindow* findTooltipWindow (juce::Component& editor)
    {
        return wendle::testing::firstChildOf<juce::TooltipWindow> (editor);
    }

    juce::Component* firstWidgetWithATip (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isShowing() || child->getWidth() < 8 || child->getHeight() < 8)
                continue;
            if (auto* found = firstWidgetWithATip (*child))
                return found;
            if (auto* client = dynamic_cast<juce::TooltipClient*> (child); client != nullptr && client->getTooltip().isNotEmpty())
                return child;
        }
        return nullptr;
    }

    bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (20);
        return done();
    }

    // Off the editor's window (at the screen's top left) on any screen the tests run on.
    const juce::Point<int> offTheWindow { 1500, 900 };
}

TEST (TooltipsInDesktopWindow, ATipShowsWhereThePointerRestsAndTheTooltipWindowGoesWithThePointer)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    juce::Desktop::setMousePosition (offTheWindow);
    wendle::testing::DesktopWindow window (editor);
    // JUCE shows tips only in the application that has the keyboard.
    ASSERT_TRUE (window.takeKeyboard());
    pumpMessages (300);
    ASSERT_NE (editor.getPeer(), nullptr);
    ASSERT_FALSE (window.getWindow().getScreenBounds().contains (offTheWindow));
    EXPECT_EQ (findTooltipWindow (editor), nullptr) << "a tooltip window follows a pointer that is not over the editor";

    auto* widget = firstWidgetWithATip (editor);
    ASSERT_NE (widget, nullptr);
    window.moveMouse (*widget, widget->getLocalBounds().toFloat().getCentre());
    EXPECT_TRUE (pumpUntil ([&] { auto* tips = findTooltipWindow (editor); return tips != nullptr && tips->isVisible(); }, 3000))
        << "no tip showed where the pointer rested on " << widget->getName();

    // The pointer leaves the window, as the server reports it to the window's peer.
    window.moveMouse (window.getWindow(), (offTheWindow - window.getWindow().getScreenPosition()).toFloat());
    EXPECT_TRUE (pumpUntil ([&] { return findTooltipWindow (editor) == nullptr; }, 3000))
        << "the tooltip window stayed after the pointer left the editor";
}
