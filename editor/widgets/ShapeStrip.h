#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurveEditor;

// The row of factory curve shapes and the curve file actions above the displays.
class ShapeStrip : public juce::Component
{
public:
    ShapeStrip (CurveEditor& curveEditor, juce::UndoManager& undoManager, std::function<void()> flush);

    void setAccentColour (juce::Colour bandColour);
    void refreshColours();

private:
    CurveEditor& curveEditor;
    juce::UndoManager& undoManager;
    std::function<void()> flush;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};
