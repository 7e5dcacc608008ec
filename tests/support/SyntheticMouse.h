/*
 * Builds mouse events by hand and calls a component's mouse handlers with them directly, so a
 * gesture has run to its end when the helper returns. The single steps share one event builder;
 * the click and drag helpers string press, movement and release together and hand the press
 * position on, so that handlers can measure their distance from it. A separate listener counts the
 * parameter gestures a processor reports, which lets a test check that a widget opens and closes
 * them in pairs.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Mouse events made up for widget tests, delivered straight to a component's handlers (no
// desktop window, so they run headless). Positions are in the component's own coordinates.
namespace synthetic
{
    // Press time and event time are the same instant, so handlers see a press of zero length. The
    // dragged flag is taken from the caller, not worked out from the positions.
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::Point<float> downPosition, juce::ModifierKeys modifiers = {},
                                        int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, downPosition, now, clicks, dragged);
    }

    inline void move (juce::Component& component, juce::Point<float> position)
    {
        component.mouseMove (mouseEvent (component, position, position));
    }

    inline void press (juce::Component& component, juce::Point<float> position)
    {
        component.mouseDown (mouseEvent (component, position, position, juce::ModifierKeys::leftButtonModifier));
    }

    // Whether this ends a drag follows from the two positions: pressed and released at (10, 10) it
    // is a click, released at (30, 10) it is a drag.
    inline void release (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition)
    {
        component.mouseUp (mouseEvent (component, position, downPosition, {}, 1, position != downPosition));
    }

    inline void click (juce::Component& component, juce::Point<float> position)
    {
        press (component, position);
        release (component, position, position);
    }

    // Press at from, drag in steps to to, release there.
    inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps = 8)
    {
        press (component, from);
        for (int i = 1; i <= steps; ++i)
        {
            // Counting from 1 avoids repeating the press position and lands the last step on the
            // target: x from 0 to 80 in 8 steps gives 10, 20 and so on up to 80.
            const auto at = from + (to - from) * ((float) i / (float) steps);
            component.mouseDrag (mouseEvent (component, at, from, juce::ModifierKeys::leftButtonModifier, 1, true));
        }
        release (component, to, from);
    }

    inline void wheel (juce::Component& component, juce::Point<float> position, float deltaY)
    {
        // MouseWheelDetails has no default values, so each field is set here.
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        component.mouseWheelMove (mouseEvent (component, position, position), details);
    }

    // Counts the change gestures the host would see, per parameter index.
    struct GestureCounter : juce::AudioProcessorListener
    {
        // Registered for the counter's whole life, so the processor must outlive it.
        explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

        int beginsOf (const juce::RangedAudioParameter& parameter) const { return countOf (begins, parameter); }
        int endsOf (const juce::RangedAudioParameter& parameter) const { return countOf (ends, parameter); }
        int totalBegins() const { int n = 0; for (auto& [i, c] : begins) n += c; return n; }
        int totalEnds() const { int n = 0; for (auto& [i, c] : ends) n += c; return n; }

    private:
        // Uses find because operator[] would insert and does not work on a const map. A parameter
        // without gestures gives 0. Indices are unique only within one processor, so the parameter
        // must belong to the watched one.
        static int countOf (const std::map<int, int>& counts, const juce::RangedAudioParameter& parameter)
        {
            const auto found = counts.find (parameter.getParameterIndex());
            return found != counts.end() ? found->second : 0;
        }

        juce::AudioProcessor& processor;
        std::map<int, int> begins, ends;
    };
}
