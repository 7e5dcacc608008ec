#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/CurveModel.h"
#include "editor/widgets/StaticLayer.h"

class OrvoWendleProcessor;

// Draws the selected band's curve over the grid and edits its breakpoints with the mouse:
// drag a point to move it, drag between points to bend the segment, double-click to add or
// remove a point, Alt-click to paint a flat step into the grid cell under the mouse. The
// editor window opens an undo transaction on every mouse-down and flushes the parameter tree
// on every mouse-up, so each gesture is one undo step. Message thread only.
class CurveEditor : public juce::Component
{
public:
    explicit CurveEditor (OrvoWendleProcessor& processor);
    ~CurveEditor() override;

    // Ends open gestures, then shows and edits band (0 low, 1 mid, 2 high; others read as mid).
    void setBand (int band);
    int getBand() const noexcept { return band; }

    // Where the band's player is in its cycle and the curve's value there; the editor window
    // feeds it every timer tick and repaints.
    void setPlayhead (float phase, float curveValue);

    // The window timer's repaint. Host automation and undo change the curve without telling the
    // editor, so what the plot shows is compared with what was last painted whole: while only the
    // playhead moved, just the strips under its old and new place are repainted, otherwise all.
    // Returns the area it asked to repaint (empty when nothing moved).
    juce::Rectangle<int> repaintForTick();
    // The pixels the playhead's line and dot cover at its present place.
    juce::Rectangle<int> getPlayheadArea() const;

    // Divisions of the grid (curve_grid): 1, 2, 4, 8, 12, 16, 24 or 32; 4 without the parameter.
    int getGridDivisions() const;

    // Local bounds inset by 12 px on each side.
    juce::Rectangle<float> getPlotArea() const;
    juce::Point<float> toScreen (float px, float py) const;
    // Back from screen to curve units, each clamped to 0..1.
    juce::Point<float> fromScreen (juce::Point<float> position) const;

    // The used point nearest to position within 10 px (the first on a tie), else -1.
    int hitTestPoint (juce::Point<float> position) const;
    // The segment whose x range holds px; the last one right of all, 0 with fewer than 2 points.
    int findSegment (float px) const;
    // The segment a drag at px would bend: findSegment's, or -1 right of the last point, where
    // the curve only holds that point's level.
    int bendableSegmentAt (float px) const;

    CurveModel::PointList getPoints() const { return model.getPoints(); }
    int getNumPoints() const { return model.getNumPoints(); }
    const CurveModel& getModel() const noexcept { return model; }

    // Writes a whole list to the band (one gesture on each of the 96 parameters), clears any
    // drag and repaints. An empty list changes nothing.
    void applyPoints (const CurveModel::PointList& points);

    // The band's rate as the band row shows it ("1/4", "0.71 Hz", or the one-shot's length in
    // transient envelope mode), and the caption that goes with it; drawn in the top-right corner.
    juce::String getRateText();
    juce::String getRateCaption() const;

    // What the top-left corner says: the dragged or hovered point's place and level, the bent
    // segment's curvature, or what the mouse can do where it is. Empty when the mouse is away.
    juce::String getReadoutText() const;

    int getDraggedPoint() const noexcept { return draggedPoint; }
    int getDraggedSegment() const noexcept { return draggedSegment; }
    int getHoveredPoint() const noexcept { return hoveredPoint; }
    int getHoveredSegment() const noexcept { return hoveredSegment; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

private:
    void endOpenGestures();
    void clearDrag();
    void updateHover (juce::Point<float> position, juce::ModifierKeys modifiers);
    void updateCursor();
    void paintStepAt (juce::Point<float> position);
    void dragPoint (juce::Point<float> position);
    void dragSegment (int mouseY);
    // Double-click edits: the list written to all 32 slots with notification, no gestures.
    void rewriteSlots (const CurveModel::PointList& points);
    void flushToUndoManager();

    juce::Colour getLineColour() const;
    void paintGrid (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintStepPreview (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour line) const;
    void paintCurve (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour band, juce::Colour line);
    void paintHoveredSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour band, juce::Colour line);
    void paintPlayhead (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintPoints (juce::Graphics& g, juce::Colour line) const;
    // Keeps a point written by the mouse a used point: (1, 1) would end the list.
    static juce::Point<float> keepUsed (juce::Point<float> point, float lowestX) noexcept;
    void paintReadout (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintRate (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour line);
    int readChoice (const juce::RangedAudioParameter* parameter) const;

    OrvoWendleProcessor& processor;
    int band = 1;
    CurveModel model;
    // The band player's own binding: the curve on screen is the one the engine plays.
    const CurveParameterBinding* playerBinding = nullptr;
    juce::RangedAudioParameter* gridParameter = nullptr;
    juce::RangedAudioParameter* rateParameter = nullptr;
    juce::RangedAudioParameter* rateModeParameter = nullptr;
    juce::RangedAudioParameter* triggerParameter = nullptr;
    juce::RangedAudioParameter* envModeParameter = nullptr;

    // The rate text is built again only when what it shows changes, not on every frame.
    struct RateKey
    {
        float value = -1.0f;
        int mode = -1, trigger = -1, envMode = -1;
        bool operator== (const RateKey& other) const noexcept
        {
            return value == other.value && mode == other.mode && trigger == other.trigger && envMode == other.envMode;
        }
    };
    RateKey shownRate;
    juce::String rateText;

    float playheadPhase = 0.0f;
    float playheadValue = 1.0f;

    // What the last paint of the whole editor showed, for repaintForTick.
    bool plotChangedSinceFullPaint();
    bool hasPaintedWhole = false;
    std::array<CurvePoint, curvePointCount> wholePaintPoints {};
    int wholePaintNumPoints = 0;
    int wholePaintGrid = 0;
    RateKey wholePaintRate;
    juce::Rectangle<int> paintedPlayheadArea, requestedPlayheadArea;

    int draggedPoint = -1;
    int draggedSegment = -1;
    float curvatureAtDragStart = 0.0f;
    int mouseDownY = 0;

    int hoveredPoint = -1;
    int hoveredSegment = -1;
    bool stepPreview = false;
    // Whether the step under an Alt-hover fits in the 32 points (what a click would paint).
    bool stepFits = true;
    // The pointer is past the last point, where the level holds and nothing bends.
    bool pastLastPoint = false;
    juce::Point<float> hoverPosition;

    // Reused every paint, so drawing allocates nothing once the paths have grown.
    juce::Path curveLine;
    juce::Path curveFill;
    juce::Path segmentLine;
    std::array<CurvePoint, curvePointCount> shownPoints {};
    int numShownPoints = 0;
    StaticLayer staticLayer;
    StaticLayer::Key layerKey;
    juce::Font readoutFont;
    juce::Font rateCaptionFont;
    juce::Font rateFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
