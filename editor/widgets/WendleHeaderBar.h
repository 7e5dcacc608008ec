#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip at the top of the editor: title, subtitle, the band being edited, a hint and the
// themes, undo and redo buttons. It keeps no undo state: the editor tells it what is possible.
class WendleHeaderBar : public juce::Component
{
public:
    WendleHeaderBar();
    ~WendleHeaderBar() override;

    std::function<void()> onThemes, onUndo, onRedo;

    // "EDITING: LOW" / "MID" / "HIGH" (any band other than 0 and 2 reads as mid), and the title
    // in the band colour raised to text contrast against the background.
    void setBand (int band, juce::Colour colour);
    void setUndoRedoEnabled (bool canUndo, bool canRedo);
    void applyColours();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Colour getTitleColour() const noexcept { return titleColour; }
    const juce::Label& getBandLabel() const noexcept { return bandLabel; }
    const juce::Label& getHintLabel() const noexcept { return hintLabel; }
    juce::TextButton& getThemesButton() noexcept { return themesButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getRedoButton() noexcept { return redoButton; }

    static constexpr const char* title = "ORVO WENDLE";
    static constexpr const char* subtitle = "3-band volume wendle";

private:
    juce::Colour titleColour { 0xffededed };
    juce::Label bandLabel, hintLabel;
    juce::TextButton themesButton { "THEMES / SETTINGS" }, undoButton { "UNDO" }, redoButton { "REDO" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleHeaderBar)
};
