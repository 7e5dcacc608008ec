#pragma once

#include "editor/OrvoWendleLookAndFeel.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/BandControlRow.h"
#include "editor/widgets/CurveEditor.h"
#include "editor/widgets/ScopeComponent.h"
#include "editor/widgets/ShapeStrip.h"
#include "editor/widgets/SpectrumAnalyzerComponent.h"
#include "editor/widgets/WendleHeaderBar.h"
#include "editor/widgets/WendleThemePanel.h"
#include "update/UpdateOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class OrvoWendleProcessor;

// The plug-in's window. Every widget lives in one content panel of a fixed design size that
// is scaled to the window by a transform, so a resize costs no layout. A 30 Hz timer moves
// the engine's published state into the widgets; every mouse gesture anywhere is one undo
// step. Message thread only.
class OrvoWendleEditor : public juce::AudioProcessorEditor, private juce::Timer, private juce::AsyncUpdater,
                         private juce::FocusChangeListener
{
public:
    static constexpr int designWidth = 1020;
    static constexpr int designHeight = 662;
    static constexpr double aspectRatio = 1.540785498489426;
    static constexpr int minWidth = 816, minHeight = 530, maxWidth = 2040, maxHeight = 1324;

    // Holds every widget at design size; paints the display card behind the analyser and the
    // curve editor.
    class ContentPanel : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> paintContent;
        std::function<void()> layoutContent;

        void paint (juce::Graphics& g) override;
        void resized() override;
    };

    explicit OrvoWendleEditor (OrvoWendleProcessor& processor);
    ~OrvoWendleEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void selectBand (int band);
    void applyBandColour (int band);
    void onThemeChanged (const wendle::theme::ThemeConfig& config);
    void toggleThemePanel();
    void toggleSelectedBandEnabled();
    void showUpdateBannerIfNeeded();

    // w when it lies within the window's limits, else the design width.
    static int clampSavedWidth (int width) noexcept;

    int getSelectedBand() const noexcept { return selectedBand; }
    float getContentScale() const noexcept;
    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }

    // For tests and tools: the widgets as the editor holds them.
    ContentPanel& getContentPanel() noexcept { return content; }
    WendleHeaderBar& getHeaderBar() noexcept { return headerBar; }
    SpectrumAnalyzerComponent& getAnalyser() noexcept { return analyser; }
    CurveEditor& getCurveEditor() noexcept { return curveEditor; }
    ShapeStrip& getShapeStrip() noexcept { return shapeStrip; }
    BandControlRow& getBandRow() noexcept { return bandRow; }
    ScopeComponent& getScope() noexcept { return scope; }
    WendleThemePanel* getThemePanel() noexcept { return themePanel.get(); }
    UpdateOverlay* getUpdateBanner() noexcept { return updateBanner.get(); }
    OrvoWendleLookAndFeel& getWendleLookAndFeel() noexcept { return lookAndFeel; }

    // Runs one tick of the 30 Hz refresh now (tests and benchmarks drive it by hand).
    void refreshNow() { timerCallback(); }

    // Where the keys go while the window has the keyboard: the update banner when shown, else the
    // theme panel when open, else the editor itself.
    juce::Component& getKeyboardHome() noexcept;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void updateTooltipWindow();
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void layoutContent();
    void paintContent (juce::Graphics& g);
    void flushParameters();
    void undo();
    void redo();

    OrvoWendleProcessor& processor;
    OrvoWendleLookAndFeel lookAndFeel;
    int selectedBand = 1;
    ContentPanel content;
    WendleHeaderBar headerBar;
    SpectrumAnalyzerComponent analyser;
    CurveEditor curveEditor;
    ShapeStrip shapeStrip;
    BandControlRow bandRow;
    ScopeComponent scope;
    static constexpr int tooltipDelayMs = 700;
    // Made while the pointer is over the editor only: it follows the pointer with a timer and
    // a global mouse listener of its own, each asking the X server where the pointer is about
    // ten times a second.
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::unique_ptr<WendleThemePanel> themePanel;
    std::unique_ptr<UpdateOverlay> updateBanner;
    bool bannerShown = false;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;

    juce::Rectangle<int> cardBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoWendleEditor)
};
