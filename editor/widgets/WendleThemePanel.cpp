#include "editor/widgets/WendleThemePanel.h"

#include "editor/Palette.h"

WendleThemePanel::WendleThemePanel (const wendle::theme::ThemeConfig& c, wendle::update::Service* s)
    : config (c), service (s)
{
    setWantsKeyboardFocus (true);
}

WendleThemePanel::~WendleThemePanel() { stopTimer(); }

void WendleThemePanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha (0.72f));
}

void WendleThemePanel::mouseDown (const juce::MouseEvent&)
{
    if (onClose)
        onClose();
}

bool WendleThemePanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (onClose)
        onClose();
    return true;
}

void WendleThemePanel::changeListenerCallback (juce::ChangeBroadcaster*) {}
