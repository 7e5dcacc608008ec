#pragma once

#include "editor/ThemeConfig.h"
#include "update/UpdateService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "THEMES / SETTINGS" card laid over the editor.
class WendleThemePanel : public juce::Component, public juce::ChangeListener, private juce::Timer
{
public:
    WendleThemePanel (const wendle::theme::ThemeConfig& config, wendle::update::Service* service);
    ~WendleThemePanel() override;

    std::function<void (const wendle::theme::ThemeConfig&)> onThemeChanged;
    std::function<void()> onClose, onShowUpdate;
    std::function<bool()> onSaveDefault, onDeleteDefault, onHasDefault;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void timerCallback() override {}

    wendle::theme::ThemeConfig config;
    wendle::update::Service* service = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleThemePanel)
};
