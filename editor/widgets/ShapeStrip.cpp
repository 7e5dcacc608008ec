#include "editor/widgets/ShapeStrip.h"

ShapeStrip::ShapeStrip (CurveEditor& editor, juce::UndoManager& undo, std::function<void()> flushFunction)
    : curveEditor (editor), undoManager (undo), flush (std::move (flushFunction))
{
}

void ShapeStrip::setAccentColour (juce::Colour bandColour)
{
    accent = bandColour;
    repaint();
}

void ShapeStrip::refreshColours()
{
    repaint();
}
