#pragma once

#include "support/EditorFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor in a real desktop window, the way a VST3 host shows it: the editor is the child of
// a plain top-level component that owns the X window (JUCE's VST3 wrapper does the same), and
// keys and mouse events enter through that window's peer, so keyboard focus moves as it does for
// a user. Needs an X display whose window-manager atoms were interned before JUCE connected
// (the test main does that).
namespace wendle::testing
{
    class DesktopWindow
    {
    public:
        explicit DesktopWindow (juce::Component& contentToHold) : content (contentToHold)
        {
            holder.setOpaque (true);
            holder.addAndMakeVisible (content);
            holder.setBounds (content.getLocalBounds());
            holder.addToDesktop (0);
            holder.setVisible (true);
        }

        ~DesktopWindow()
        {
            holder.removeChildComponent (&content);
            holder.removeFromDesktop();
        }

        // Maps the window and gives it the X keyboard focus, as a click into a host's plug-in
        // window does. False when the server never gave it (no display, or a broken one).
        bool takeKeyboard (int timeoutMs = 3000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (juce::Time::getMillisecondCounter() < end)
            {
                if (auto* peer = holder.getPeer())
                {
                    if (peer->isFocused())
                    {
                        pumpMessages (20);
                        return true;
                    }
                    peer->grabFocus();
                }
                pumpMessages (10);
            }
            return false;
        }

        // A key press as the window's peer hands it on: to the focused component, then up
        // through its parents until one takes it. The message loop runs a little afterwards,
        // so that focus changes the key caused have settled.
        bool press (const juce::KeyPress& key)
        {
            auto* peer = holder.getPeer();
            const auto used = peer != nullptr && peer->handleKeyPress (key);
            pumpMessages (20);
            return used;
        }

        // Types text into whatever has the keyboard, one character a key press.
        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress ((int) c, {}, c));
        }

        // A click of the left button at a point of target (its own coordinates), delivered to
        // the peer as mouse moves and button events.
        void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods = {})
        {
            const auto p = holder.getLocalPoint (&target, at);
            mouse (p, mods);
            mouse (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
            mouse (p, mods);
            pumpMessages (20);
        }

        void click (juce::Component& target) { click (target, target.getLocalBounds().toFloat().getCentre()); }

        // Two clicks at one point, close enough in time to be a double-click.
        void doubleClick (juce::Component& target, juce::Point<float> at)
        {
            const auto p = holder.getLocalPoint (&target, at);
            for (int i = 0; i < 2; ++i)
            {
                mouse (p, {});
                mouse (p, juce::ModifierKeys::leftButtonModifier);
                mouse (p, {});
            }
            pumpMessages (20);
        }

        void moveMouse (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods = {})
        {
            mouse (holder.getLocalPoint (&target, at), mods);
            pumpMessages (10);
        }

        // Press at from, move in steps to to with the button held, release there.
        void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 8)
        {
            const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            mouse (holder.getLocalPoint (&target, from), {});
            mouse (holder.getLocalPoint (&target, from), held);
            for (int i = 1; i <= steps; ++i)
                mouse (holder.getLocalPoint (&target, from + (to - from) * ((float) i / (float) steps)), held);
            mouse (holder.getLocalPoint (&target, to), {});
            pumpMessages (20);
        }

        juce::Component& getWindow() noexcept { return holder; }

    private:
        void mouse (juce::Point<float> positionInPeer, juce::ModifierKeys mods)
        {
            // The server's pointer goes there first: JUCE checks it now and then and sends the
            // window a move to wherever it really is. The move the server reports for the jump
            // carries the real (empty) modifier state, so it is let through before ours.
            const auto onScreen = holder.localPointToGlobal (positionInPeer).roundToInt();
            const bool jumped = juce::Desktop::getMousePosition() != onScreen;
            if (jumped)
            {
                // However busy the machine, that move must have come in before ours goes.
                juce::Desktop::setMousePosition (onScreen);
                pumpMessages (15);
                const auto mainMouse = juce::Desktop::getInstance().getMainMouseSource();
                const auto end = juce::Time::getMillisecondCounter() + 1000;
                while (mainMouse.getScreenPosition().roundToInt() != onScreen && juce::Time::getMillisecondCounter() < end)
                    pumpMessages (5);
            }

            // Mouse events take the keyboard's modifiers from JUCE's record of them, which the
            // peer keeps from the server's events.
            const auto send = [&]
            {
                juce::ModifierKeys::currentModifiers = mods;
                if (auto* peer = holder.getPeer())
                    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
            };
            send();

            // The server's event for the jump can still come after ours: Xlib keeps events it
            // read along with an answer, and JUCE takes them up only when the connection next
            // has something to read (the next painted frame's word from the server). It carries
            // the server's own keys and buttons: where ours differ, ours are given again once it
            // has had time to come.
            if (jumped && mods.getRawFlags() != 0)
            {
                pumpMessages (40);
                if (juce::ModifierKeys::currentModifiers.getRawFlags() != mods.getRawFlags())
                    send();
            }
        }

        juce::Component holder;
        juce::Component& content;
    };

    // The component that holds the keyboard focus now, or null.
    inline juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }
}
