#pragma once

#include "update/VersionInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The banner that offers a newer release, laid over the whole editor.
class UpdateOverlay : public juce::Component
{
public:
    explicit UpdateOverlay (const wendle::update::UpdateEntry& entry);

    std::function<void()> onClose;
    void applyThemeColours();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    wendle::update::UpdateEntry entry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};
