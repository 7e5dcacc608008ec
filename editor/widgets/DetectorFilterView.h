#pragma once

#include "engine/RealFrameTransform.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/StaticLayer.h"

#include <array>
#include <atomic>
#include <vector>

class OrvoWendleProcessor;

// The selected band's detector, as the user sets it and as it hears its signal.
//
// Left, over a log frequency axis (20 Hz to 20 kHz): the live spectrum of the signal the
// detector takes (input or sidechain, before or after the split, from the engine's FIFOs) and
// the detection band from detectorBandEdges. Dragging the band moves sc_freq, dragging its low
// edge moves sc_freq with the high edge held, dragging its high edge sets sc_size; the wheel
// widens or narrows it. Right, a strip of the last seconds of the detector's flux envelope
// relative to its running mean, with its re-arm level and a tick at each onset, and the
// threshold line at the factor sensitivityToThresholdFactor gives sc_sensitivity: dragging the
// strip moves the line. The detector fires when the flux rises above the line.
//
// Every drag is one change gesture per parameter it moves. The FIFOs are drained on tick (the
// editor's 30 Hz timer, message thread) into buffers sized once; paint only reads members.
class DetectorFilterView : public juce::Component,
                           public juce::TooltipClient
{
public:
    static constexpr float minFrequencyHz = 20.0f;
    static constexpr float maxFrequencyHz = 20000.0f;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    // Ticks of flux history the strip shows: one a pixel of its width (nearly four seconds at
    // 30 Hz at the design size), so that it moves by whole pixels; at most this many.
    static constexpr int maxHistoryLength = 141;
    // The flux strip's scale: flux relative to its running mean, log from 0.05 to 100. The
    // threshold factor (0.1 at sensitivity 1 to 50 at sensitivity 0) sits inside it.
    static constexpr float minFluxRatio = 0.05f;
    static constexpr float maxFluxRatio = 100.0f;

    enum class Target
    {
        none,
        band,
        lowEdge,
        highEdge,
        threshold
    };

    explicit DetectorFilterView (OrvoWendleProcessor& processor);
    ~DetectorFilterView() override;

    void setBand (int band);
    int getBand() const noexcept { return band; }
    void setColours (juce::Colour bandColour, juce::Colour raisedColour);

    // Drains the FIFOs and takes the band's meters; repaints what changed (the spectrum, the
    // flux strip, or all of it when the band, the threshold or the notice moved).
    void tick();

    // While the band's arm veil lies over the view (its detector is off and the veil hides all
    // but a trace of it), the spectrum rests: the FIFOs are still drained on every tick, but the
    // spectrum is neither analysed nor drawn again until the view shows.
    void setCovered (bool isCovered) noexcept { covered = isCovered; }
    bool isCovered() const noexcept { return covered; }

    // 0 at 20 Hz to 1 at 20 kHz on a log scale, and back.
    static float frequencyToProportion (float hz) noexcept;
    static float proportionToFrequency (float proportion) noexcept;
    // The sc_size that puts the high edge at hi for a low edge lo (0..1).
    static float sizeForEdges (float lo, float hi) noexcept;
    // Height 0..1 in the flux strip of a flux ratio, and the sensitivity whose threshold
    // factor sits at a height.
    static float fluxRatioToProportion (float ratio) noexcept;
    static float proportionToSensitivity (float proportion) noexcept;

    int getHistoryLength() const noexcept { return historyLength; }

    juce::Rectangle<float> getSpectrumArea() const noexcept { return spectrumArea; }
    juce::Rectangle<float> getFluxArea() const noexcept { return fluxArea; }
    // The band's drawn edges in local x, from the band's parameters and the sample rate.
    juce::Range<float> getBandXRange() const;
    float getThresholdY() const;
    Target getTargetAt (juce::Point<float> position) const;
    Target getHoverTarget() const noexcept { return hoverTarget; }
    // The spectrum's shown level 0..1 at a frequency (its pixel column).
    float getSpectrumLevelAt (float hz) const noexcept;

    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    struct FluxColumn
    {
        float envelope = 0.0f;  // ratios to the running mean flux
        float peak = 0.0f;
        float rearm = 0.0f;
        bool enabled = false;
        bool onset = false;

        bool operator== (const FluxColumn& other) const noexcept
        {
            return envelope == other.envelope && peak == other.peak && rearm == other.rearm && enabled == other.enabled
                && onset == other.onset;
        }
    };

    // What a tick can move in the picture besides the traces.
    struct ShownState
    {
        float bandStart = -1.0f, bandEnd = -1.0f, thresholdY = -1.0f;
        bool sidechainMissing = false;

        bool operator== (const ShownState& other) const noexcept
        {
            return bandStart == other.bandStart && bandEnd == other.bandEnd && thresholdY == other.thresholdY
                && sidechainMissing == other.sidechainMissing;
        }
    };

    float readFrequency() const noexcept;
    float readSize() const noexcept;
    float readSensitivity() const noexcept;
    double effectiveSampleRate() const noexcept;
    float xForFrequency (float hz) const noexcept;
    float frequencyForX (float x) const noexcept;

    void drainFifos();
    void updateSpectrum (bool haveNewSamples);
    // Adds this tick's column; true when the strip's picture changed.
    bool pushFluxColumn();
    void mapColumnsToBins();

    void beginDrag (Target target);
    void endDrag();
    void dragTo (juce::Point<float> position);
    void setHoverTarget (Target target);
    static void setPlain (juce::RangedAudioParameter* parameter, float value);
    // The parameter's present value in its own units; fallback when unbound.
    static float readPlain (const juce::RangedAudioParameter* parameter, float fallback) noexcept;

    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> bandRect) const;
    // The flux strip's own picture brought up to date; false when it has no pixels. New ticks
    // move it left by whole pixels where they can, and only what they uncover is drawn.
    bool updateFluxPicture();
    void drawFluxStrip (juce::Rectangle<int> strip);
    // The strip's traces for history columns first to last (oldest 0).
    void paintFluxTraces (juce::Graphics& g, int first, int last) const;
    // The threshold line over the strip, its grab tab and, while it is grabbed, its reading.
    void paintThreshold (juce::Graphics& g) const;
    float fluxStep() const noexcept;
    // History column j, oldest 0.
    const auto& columnAt (int j) const noexcept { return history[(size_t) ((historyWrite + j) % historyLength)]; }
    void clearHistory();
    // The band's tint over the spectrum area, stronger while the band is grabbed.
    juce::Colour getBandTint() const;
    // Height in the flux strip of a flux ratio, in local pixels.
    float fluxY (float ratio) const noexcept;

    OrvoWendleProcessor& processor;
    int band = 1;
    juce::Colour bandColour { 0xffff2d78 }, raisedColour { 0xffff2d78 };

    juce::RangedAudioParameter* freqParameter = nullptr;
    juce::RangedAudioParameter* sizeParameter = nullptr;
    juce::RangedAudioParameter* sensitivityParameter = nullptr;
    juce::RangedAudioParameter* sourceParameter = nullptr;
    juce::RangedAudioParameter* splitParameter = nullptr;

    // Signal the detector hears: the newest fftSize samples, oldest at ringWrite.
    RealFrameTransform transform { fftOrder };
    std::array<float, fftSize> window {};
    std::array<float, fftSize> ring {};
    // The magnitudes of bins 0 .. fftSize / 2.
    std::array<float, fftSize / 2 + 1> fftData {};
    std::array<float, 4096> drainScratch {};
    int ringWrite = 0;
    int listenedFifo = -1;

    // Per pixel column of the spectrum area: the FFT bin span it covers and its level 0..1.
    std::vector<juce::Range<float>> columnBins;
    std::vector<float> columnLevels, previousLevels;
    double mappedSampleRate = 0.0;

    std::array<FluxColumn, maxHistoryLength> history {};
    int historyLength = maxHistoryLength;
    int historyWrite = 0;
    juce::int64 pushedColumns = 0;
    int historyGeneration = 0;  // moves on whenever the history is cleared
    int lastOnsetCount = 0;
    bool detectorEnabled = false;
    bool sidechainMissing = false;
    bool covered = false;
    ShownState requestedState;

    juce::Rectangle<float> spectrumArea, fluxArea;
    mutable juce::Path spectrumPath, fluxPath, fluxLinePath;
    mutable juce::RectangleList<float> fluxDashes, fluxOnsets;

    StaticLayer staticLayer;
    StaticLayer::Key layerKey;

    // The flux strip's traces over the layer, on its pixel grid at fluxPixels; what they showed
    // (besides the columns) and how many columns had been pushed when they were drawn.
    juce::Image fluxImage, stripImage;
    juce::Rectangle<int> fluxPixels;
    StaticLayer::Key fluxKey, shownFluxKey;
    juce::int64 shownColumns = -1;

    Target hoverTarget = Target::none;
    Target dragTarget = Target::none;
    float dragStartX = 0.0f;
    float dragStartLo = 0.0f, dragStartHi = 0.0f;
    bool freqGesture = false, sizeGesture = false, sensitivityGesture = false;
    juce::uint32 lastWheelTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorFilterView)
};
