#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "editor/ThemeConfig.h"
#include "editor/ThemePresets.h"
#include "update/UpdateService.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The "THEMES / SETTINGS" card the editor lays over its whole window (unscaled): theme presets,
// band colours and mode, the user default state, and the version line with the update status.
// It edits a working copy of the theme and hands every change to onThemeChanged at once (there
// is no cancel); DONE, Escape or a click outside the card end in onClose, after which the editor
// saves the theme and deletes the panel. Message thread only; the update status is polled from
// the service's snapshot on a 4 Hz timer.
class WendleThemePanel : public juce::Component,
                         public juce::ChangeListener,
                         private juce::Timer
{
public:
    // service may be null: the status then reads "Not checked yet" and the check does nothing.
    WendleThemePanel (const wendle::theme::ThemeConfig& config, wendle::update::Service* service);
    ~WendleThemePanel() override;

    std::function<void (const wendle::theme::ThemeConfig&)> onThemeChanged;
    std::function<void()> onClose, onShowUpdate;
    std::function<bool()> onSaveDefault, onDeleteDefault, onHasDefault;
    // Whether a new instance would load the saved default; unset counts as yes. When a file is
    // there but cannot be read, the line says so (and CLEAR stays live to remove it).
    std::function<bool()> onCanReadDefault;

    // One preset as a small clickable preview: the three band colours on the mode's background.
    class PresetChip : public juce::Component
    {
    public:
        explicit PresetChip (const wendle::theme::ThemePreset& preset);

        std::function<void()> onClick;

        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        const juce::String& getPresetName() const noexcept { return name; }

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }

    private:
        juce::Colour low, mid, high;
        bool dark = true;
        juce::String name;
        bool selected = false;
        juce::Font nameFont;
    };

    // The support page the SUPPORT button opens (the WENDLE_SUPPORT_URL build setting).
    static juce::String getSupportLink();

    void applyPreset (int index);
    void setDarkMode (bool shouldBeDark);
    void resetToDefaults();
    void openColourPicker (int swatchIndex);

    void refreshSelection();
    void refreshButtonColours();
    void refreshUpdateStatus();
    void refreshDefaultState();

    const wendle::theme::ThemeConfig& getConfig() const noexcept { return config; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

    // For tests and the editor's checks: the parts as they stand.
    int getNumPresetChips() const noexcept { return (int) presetChips.size(); }
    PresetChip& getPresetChip (int index) { return *presetChips[(size_t) index]; }
    juce::TextButton& getSwatchButton (int index) { return swatches[(size_t) index].button; }
    juce::TextButton& getDarkButton() noexcept { return darkButton; }
    juce::TextButton& getLightButton() noexcept { return lightButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getDoneButton() noexcept { return doneButton; }
    juce::TextButton& getSupportButton() noexcept { return supportButton; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getSetDefaultButton() noexcept { return setDefaultButton; }
    juce::TextButton& getClearDefaultButton() noexcept { return clearDefaultButton; }
    const juce::Label& getAboutLabel() const noexcept { return aboutLabel; }
    const juce::Label& getUpdateStatusLabel() const noexcept { return updateStatusLabel; }
    const juce::Label& getDefaultStateLabel() const noexcept { return defaultStateLabel; }
    // The selector of the open colour picker, or null.
    juce::ColourSelector* getOpenColourSelector() const noexcept { return colourSelector.getComponent(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // A band colour as a flat face filling its bounds, its hex code on it; the panel rings it.
    class SwatchButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    };

    struct Swatch
    {
        const char* bandLabel;
        juce::Colour* target;
        SwatchButton button;
    };

    void setupSwatches();
    void setupDefaultStateSection();
    void setupAboutSection();
    void notifyThemeChanged();
    void themeEdited();
    void closeColourPicker();
    void styleColourSelector (juce::ColourSelector& selector);
    void timerCallback() override;

    wendle::theme::ThemeConfig config;
    juce::Rectangle<int> card;

    std::array<Swatch, 3> swatches {{ { "LOW", &config.low, {} },
                                      { "MID", &config.mid, {} },
                                      { "HIGH", &config.high, {} } }};
    std::vector<std::unique_ptr<PresetChip>> presetChips;

    juce::TextButton darkButton { "DARK" }, lightButton { "LIGHT" }, resetButton { "RESET" },
                     doneButton { "DONE" }, supportButton { "SUPPORT" },
                     checkButton { "CHECK FOR UPDATES" }, downloadButton { "DOWNLOAD" },
                     setDefaultButton { "SET FROM CURRENT" }, clearDefaultButton { "CLEAR" };

    juce::Label aboutLabel, updateStatusLabel, defaultStateLabel;

    wendle::update::Service* const service;

    // Empty unless the last SET FROM CURRENT or CLEAR failed.
    juce::String defaultStateMessage;

    int pickerSwatch = -1;
    juce::Component::SafePointer<juce::ColourSelector> colourSelector;
    juce::Component::SafePointer<juce::CallOutBox> callOutBox;

    juce::Font titleFont, headingFont, bandLabelFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleThemePanel)
};
