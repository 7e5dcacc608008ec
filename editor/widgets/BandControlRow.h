#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/ChoiceButtons.h"
#include "editor/widgets/DetectorFilterView.h"
#include "editor/widgets/EnableScrim.h"
#include "editor/widgets/TriggerLed.h"

#include <atomic>
#include <functional>
#include <memory>

class OrvoWendleProcessor;

// The strip of controls for the selected band: on/off, depth, rate, smoothing, rate mode,
// trigger and envelope mode, the global curve grid, and the band's transient detection
// (source, split point, and the detector view for frequency, width and sensitivity).
// Re-bound to a band by setBand, coloured by setBandColour, ticked by the editor's 30 Hz
// timer for the trigger lamp and the detector view. Message thread only.
class BandControlRow : public juce::Component
{
public:
    // Design size: 996 x 132.
    explicit BandControlRow (OrvoWendleProcessor& processor);
    ~BandControlRow() override;

    // Called whenever the grid knob's value changes (the editor repaints the curve editor).
    std::function<void()> onGridChanged;

    void setBand (int band);
    int getBand() const noexcept { return band; }
    void setBandColour (juce::Colour bandColour, juce::Colour raisedColour);
    void applyLabelColours();
    void tick();
    // The lamp's step for the band's onset count at this tick: a flash on any change of the
    // count since the last tick, else one step of decay.
    void updateTriggerLamp (int onsetCount);

    // The rate knob's text for a rate value 0..1, under the band's present modes.
    juce::String formatRateText (double value) const;
    // The same rule for given choice indices: a Sync division name, a rate in Hz, or with
    // trigger "Transient" and envelope mode "Envelope" outside Sync, the one-shot's length.
    static juce::String formatRateText (double value, int rateModeIndex, int triggerIndex, int envModeIndex);

    void refreshRateText();
    void updateRateInterval();
    void updateEnvModeState();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Layout results, for the editor's tests and for painting.
    juce::Rectangle<int> getDetectionPanel() const noexcept { return detectionPanel; }
    juce::Rectangle<int> getHintArea() const noexcept { return hintArea; }

    // The children, for tests and the editor's own checks.
    juce::ToggleButton& getEnableButton() noexcept { return enableButton; }
    juce::Slider& getDepthKnob() noexcept { return depthKnob; }
    juce::Slider& getRateKnob() noexcept { return rateKnob; }
    juce::Slider& getSmoothingKnob() noexcept { return smoothingKnob; }
    juce::Slider& getGridKnob() noexcept { return gridKnob; }
    ChoiceButtons& getRateModeSelector() noexcept { return rateModeSelector; }
    ChoiceButtons& getTriggerSelector() noexcept { return triggerSelector; }
    ChoiceButtons& getEnvModeSelector() noexcept { return envModeSelector; }
    ChoiceButtons& getSourceSelector() noexcept { return sourceSelector; }
    ChoiceButtons& getSplitSelector() noexcept { return splitSelector; }
    DetectorFilterView& getDetectorView() noexcept { return detectorView; }
    TriggerLed& getTriggerLamp() noexcept { return triggerLamp; }
    EnableScrim& getArmScrim() noexcept { return armScrim; }
    juce::Label& getEnvModeCaption() noexcept { return envModeCaption; }
    juce::Label& getDetectionCaption() noexcept { return detectionCaption; }

private:
    static int readChoice (const juce::RangedAudioParameter* parameter) noexcept;
    void styleKnob (juce::Slider& knob);

    OrvoWendleProcessor& processor;
    int band = 1;

    juce::ToggleButton enableButton { "ON" };
    juce::Slider depthKnob, rateKnob, smoothingKnob;
    ChoiceButtons rateModeSelector, triggerSelector, envModeSelector;
    juce::Label depthCaption, rateCaption, smoothingCaption, rateModeCaption, triggerCaption, envModeCaption;

    std::unique_ptr<juce::ButtonParameterAttachment> enableAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> depthAttachment, rateAttachment, smoothingAttachment;

    juce::Slider gridKnob;
    juce::Label gridCaption;
    std::unique_ptr<juce::SliderParameterAttachment> gridAttachment;

    ChoiceButtons sourceSelector, splitSelector;
    DetectorFilterView detectorView;
    juce::Label detectionCaption;
    TriggerLed triggerLamp;
    EnableScrim armScrim;

    juce::Rectangle<int> detectionPanel;
    juce::Rectangle<int> hintArea;
    int lastOnsetCount = 0;

    // The band's mode parameters, read by the rate text (bound in setBand, never looked up by
    // string in a text or paint call). Read through the parameter objects, not the tree's raw
    // values: a parameter calls its listeners newest first, so inside a selector's callback the
    // tree's raw value may still hold the old choice.
    juce::RangedAudioParameter* rateModeParameter = nullptr;
    juce::RangedAudioParameter* triggerParameter = nullptr;
    juce::RangedAudioParameter* envModeParameter = nullptr;
    // The band's on switch ("band_low_active" / "band_high_active"); null for the mid band.
    juce::RangedAudioParameter* bandActiveParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlRow)
};
