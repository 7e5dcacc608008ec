#pragma once

#include "engine/RealFrameTransform.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/StaticLayer.h"
#include "engine/SampleFifo.h"
#include "processor/ParameterLayout.h"

#include <array>
#include <functional>

// The wide strip above the curve editor: the spectrum of the processed output, mirrored about
// its centre line, with the band layout laid over it. The two crossovers are dragged as
// vertical handles; a double-click splits off a band, a close box, a right-click, Delete or
// Backspace removes the low or high band, a click selects a band. The spectrum is drained from
// the processor's output FIFO on a 30 Hz timer, one 1024-sample block per FFT, with no
// smoothing, and drawn again only when its levels change. What lies under the spectrum (the
// background, the centre line, the selected band's gradient) is kept as a picture. Message
// thread only.
class SpectrumAnalyzerComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numDisplayPoints = 256;

    // The frequency axis starts here; crossovers never go below it.
    static constexpr double minimumFrequency = 20.0;
    // Crossovers stop at this fraction of the Nyquist frequency.
    static constexpr double crossoverNyquistFraction = 0.98;
    // Nyquist frequency used while the sample rate is unknown.
    static constexpr double fallbackNyquist = 24000.0;
    // A crossover handle answers the pointer within this many pixels of its line.
    static constexpr float handleReach = 6.0f;
    // Bands narrower than this have no close box.
    static constexpr float minimumCloseBoxSpan = 24.0f;

    SpectrumAnalyzerComponent (SampleFifo& outputFifo, juce::Colour displayColour);
    ~SpectrumAnalyzerComponent() override;

    std::function<void (Band)> onBandSelected;
    std::function<double()> getSampleRate;

    // Null turns the band overlay and every mouse and key action off. The tree must outlive
    // this component or be replaced first.
    void setParameterTree (juce::AudioProcessorValueTreeState* tree);
    // Starts the feed's timer again from now. Started in the same moment as another 30 Hz timer
    // (the editor's), the two fall due together and run in one wake-up of the message thread
    // instead of two.
    void restartTimer();
    void setSelectedBand (int band);
    void setDisplayColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);

    int getSelectedBand() const noexcept { return selectedBand; }
    int getHoverTarget() const noexcept { return hoverTarget; }
    int getDragTarget() const noexcept { return dragTarget; }

    // Drains the output FIFO into the analyser as the timer does; true when at least one new
    // block reached the display.
    bool drainOutputFifo();
    // The timer's step: drains the FIFO and repaints when the levels or the band layout differ
    // from the ones last asked to be drawn. True when it asked for a repaint.
    bool refreshFromFifo();
    const std::array<float, numDisplayPoints>& getDisplayLevels() const noexcept { return scopeData; }

    double getNyquist() const;
    float frequencyToX (double frequency) const;
    double xToFrequency (float x) const;
    // Empty when the band has no close box.
    juce::Rectangle<float> getCloseBoxBounds (int band) const;

    // The pure rules, for the view and for tests.
    // Log axis from 20 Hz to max(nyquist, 40) across width.
    static float frequencyToX (double frequency, double nyquist, float width);
    static double xToFrequency (float x, double nyquist, float width);
    // "250 Hz", "1 kHz", "2.5 kHz", "12 kHz".
    static juce::String formatCrossoverLabel (double hertz);
    // Centre frequency of display point j: 20 Hz .. nyquist, log spaced.
    static double displayPointFrequency (int point, double nyquist);
    // FFT bin (0 .. fftSize / 2 - 1) nearest to a frequency.
    static int binForFrequency (double frequency, double nyquist);
    // 0 .. 1 for an FFT magnitude from -80 dB to 0 dB relative to a full-size sum of 1.
    static float displayLevelForMagnitude (float magnitude);
    // The band letter text for a band of the given width, or empty when it does not fit.
    static juce::String bandLetterText (int band, bool wendleEnabled, float bandWidth);

    struct LabelBoxes
    {
        juce::Rectangle<float> low, high;
    };
    // The two crossover label boxes, centred on their lines, pushed apart around the lines'
    // midpoint when both are shown and would overlap, each kept inside 0 .. width.
    static LabelBoxes placeCrossoverLabels (float lowX, float highX, int lowChars, int highChars,
                                            bool bothShown, float width, float height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void pushSample (float sample) noexcept;
    void analyseBlock() noexcept;

    // Parameter access through pointers bound once per tree.
    float readValue (const std::atomic<float>* raw) const noexcept;
    bool readSwitch (const std::atomic<float>* raw) const noexcept;
    bool isLowOn() const noexcept;
    bool isHighOn() const noexcept;
    double crossoverLowHz() const noexcept;
    double crossoverHighHz() const noexcept;
    bool isBandWendleEnabled (int band) const noexcept;

    // One complete host change: gesture, value, end of gesture.
    void setParameter (juce::RangedAudioParameter* parameter, double hertz);
    void setSwitch (juce::RangedAudioParameter* parameter, bool on);
    void setNormalised (juce::RangedAudioParameter* parameter, float normalised);
    bool isInDragGesture (const juce::RangedAudioParameter* parameter) const noexcept;
    // Drag changes: the gesture stays open until the release.
    void setDuringDrag (int crossover, double hertz);
    void endDragGestures();

    // The selected band's span on the strip and the colour of its gradient and bar.
    struct SelectedRegion
    {
        float left = 0.0f, right = 0.0f;
        bool shown = false;
        juce::Colour colour;
    };
    SelectedRegion getSelectedRegion() const;

    void pickBand (int band);
    void removeBand (int band);
    int bandAt (float x) const noexcept;
    int handleAt (float x) const noexcept;
    int closeBoxAt (juce::Point<float> position) const noexcept;
    double maximumCrossover() const;
    void splitAt (float x);
    void updateHover (juce::Point<float> position);

    struct BoundParameter
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* raw = nullptr;
    };
    BoundParameter bind (const juce::String& id) const;

    SampleFifo& outputFifo;
    juce::Colour displayColour;
    juce::Colour backgroundColour;
    juce::AudioProcessorValueTreeState* parameters = nullptr;

    BoundParameter crossoverLow, crossoverHigh, lowActive, highActive;
    std::array<BoundParameter, numBands> wendleEnabled;

    int selectedBand = 1;
    int dragTarget = 0;
    int hoverTarget = 0;
    // The band (0 or 2) whose close box is under the pointer, or -1.
    int hoverCloseBox = -1;
    // Whether a press of the current click sequence landed on a close box or a handle: a
    // double-click there is a click on that control, not a split.
    bool clicksHitAControl = false;
    // Whether a drag holds the change gesture of the low / high crossover open.
    std::array<bool, 2> dragGestureOpen { false, false };

    RealFrameTransform transform { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize,
                                                 juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    std::array<float, fftSize> fifo {};
    // The magnitudes of bins 0 .. fftSize / 2.
    std::array<float, fftSize / 2 + 1> fftData {};
    std::array<float, numDisplayPoints> scopeData {};
    std::array<float, numDisplayPoints> requestedLevels {};
    // What the band layout drawn last showed: bands on, crossovers, bands shaping. The host can
    // change it with nothing playing.
    std::array<double, 7> requestedLayout {};
    std::array<double, 7> currentLayout() const noexcept;
    // Repaints the areas where the spectrum line drawn last and the new one lie.
    void repaintSpectrumChange();
    int fifoIndex = 0;
    bool nextBlockReady = false;

    // Crossover label texts, rebuilt only when the crossover moves.
    struct CachedLabel
    {
        double hertz = -1.0;
        juce::String text;
    };
    std::array<CachedLabel, 2> labelCache;
    const juce::String& labelFor (int crossover, double hertz);

    juce::Path spectrumPath, spectrumStroke;
    juce::Font labelFont;

    StaticLayer staticLayer;
    StaticLayer::Key layerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerComponent)
};
