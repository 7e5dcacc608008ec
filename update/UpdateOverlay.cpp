#include "update/UpdateOverlay.h"

#include "editor/Palette.h"

UpdateOverlay::UpdateOverlay (const wendle::update::UpdateEntry& e) : entry (e) {}

void UpdateOverlay::applyThemeColours() { repaint(); }

void UpdateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha (0.72f));
}

void UpdateOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClose)
        onClose();
}
