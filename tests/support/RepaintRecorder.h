#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Collects what a component and everything inside it ask to repaint, the way a window's peer
// collects the dirty areas it paints on its next frame, in the component's own coordinates.
// Attach it to the top-level component under test (it must not sit in a window): repaints
// then stop there instead of reaching a peer, and painting the component is not affected.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // The component owns the recorder from here on (JUCE deletes it with the component, or when
    // another cached image replaces it). The component is made visible, since JUCE drops the
    // repaints of hidden components.
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setVisible (true);
        component.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    // The areas asked for since the last call, merged.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        areas.clear();
        return taken;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (component.getLocalBounds()));
        return false;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    juce::Component& component;
    juce::RectangleList<int> areas;
};
