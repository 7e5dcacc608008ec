#pragma once

#include "editor/widgets/StaticLayer.h"
#include "engine/ScopeHistory.h"
#include "processor/ParameterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

// The scope strip: one lane per band, stacked low to high, each showing the last couple of
// seconds of the band's level before shaping (grey), what is let through after shaping (band
// colour) and the gain being applied (a line on the same scale). Armed bands add the detector's
// flux against its threshold and a marker at each fire. Inactive bands are dimmed; a click on
// an active band's lane selects it.
//
// Message thread only. It reads the engine's ScopeHistory on the editor's timer, into buffers
// it keeps, and repaints only what changed: a lane's traces when its points moved, the whole
// strip when a flag changed. What does not move is kept in a picture of its own.
class ScopeComponent : public juce::Component
{
public:
    explicit ScopeComponent (ScopeHistory& history);
    ~ScopeComponent() override;

    std::function<void (Band)> onBandSelected;

    // The band the editor shows: its lane is marked.
    void setBand (int band);

    // Called by the editor's timer: the three flags of each band. Reads the newest scope
    // points; repaints the whole strip when a flag changed, else the trace area of each active
    // lane whose points changed, else nothing.
    void setBandStates (const std::array<bool, 3>& active, const std::array<bool, 3>& trigger,
                        const std::array<bool, 3>& enabled);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    // Geometry, in local pixels: the lane of a band, and its trace area right of the caption.
    juce::Rectangle<int> getLaneBounds (int band) const;
    juce::Rectangle<int> getTraceBounds (int band) const;
    // The band whose lane holds y, or -1.
    int laneAt (juce::Point<int> position) const;

    int getNumPointsShown (int band) const noexcept
    {
        return juce::jmin (pointsWanted, numPoints[(size_t) juce::jlimit (0, 2, band)]);
    }

    // How many scope points one lane shows: a point every two pixels, at most the whole history.
    static int pointsForWidth (int tracePixels) noexcept;

    static constexpr int captionWidth = 64;

private:
    void readHistory();
    // The dashes of a dashed one-pixel line, as one path.
    static void addDashes (juce::Path& path, juce::Line<float> line, const float (&dashes)[2]);
    // Whether two runs of points draw the same traces.
    static bool samePoints (const ScopePoint* a, int countA, const ScopePoint* b, int countB) noexcept;
    // What does not move: frame, lane faces, captions and flags, baselines, dimmed lanes.
    void paintFrameAndLanes (juce::Graphics& g);
    void paintLane (juce::Graphics& g, int band);
    // The live part of an active lane, from one point to another: level, output, an armed
    // band's flux and fires, and the gain.
    void paintTraces (juce::Graphics& g, int band, int firstPoint, int lastPoint);
    // An armed lane's dashed threshold, over its traces.
    void paintThreshold (juce::Graphics& g, int band);
    // The threshold's dashed line across an armed lane (a rectangle of no height).
    juce::Rectangle<float> getThresholdLine (int band) const noexcept;
    bool hasTraces (int band) const;
    // The traces' vertical scale (the loudest point shown reaches the top), whether any shown
    // point is armed, the distance between points and where the first one sits.
    float levelScaleOf (int band) const noexcept;
    bool isArmedInView (int band) const noexcept;
    float traceStep (int band) const noexcept;
    float traceStart (int band) const noexcept;

    // Brings the lane's picture of its traces up to the present points; false when the lane
    // has no area on the device.
    bool updateLaneTraces (int band);
    // Draws the background and the traces into the lane's picture within a strip of its pixels.
    void drawLaneTraces (int band, juce::Rectangle<int> strip);

    ScopeHistory& history;
    int selectedBand = 1;
    int hoverBand = -1;
    std::array<bool, 3> active { false, true, false }, trigger {}, enabled { true, true, true };

    std::array<std::array<ScopePoint, ScopeHistory::pointsPerBand>, 3> points {};
    // What the points were before the latest read, to tell whether a lane moved.
    std::array<std::array<ScopePoint, ScopeHistory::pointsPerBand>, 3> previousPoints {};
    // The points read: those shown, and before them up to hiddenPoints more that lie left of
    // the lane, so that its traces run out of it as they do once they have moved along.
    static constexpr int hiddenPoints = 2;
    std::array<int, 3> numPoints {};
    std::array<std::int64_t, 3> newestIndex { -1, -1, -1 };
    int pointsWanted = 0;
    // The first point read that lies in the lane.
    int firstShown (int band) const noexcept { return juce::jmax (0, numPoints[(size_t) band] - pointsWanted); }

    juce::Path inputPath, outputPath, gainPath, fluxPath, markerPath;
    // The threshold's dashes, kept for the line they were made for.
    juce::Path dashPath;
    juce::Rectangle<float> dashedLine;

    StaticLayer staticLayer;
    StaticLayer::Key layerKey, laneKey;

    // A lane's traces as last drawn, with the background under them, on the static layer's
    // pixel grid: as points arrive the picture moves left and only what it uncovers is drawn.
    struct LaneTraces
    {
        juce::Image image;
        juce::Rectangle<int> pixels;
        StaticLayer::Key key;
        std::int64_t newest = -1;
        int count = 0;
        float levelScale = 0.0f;
        bool armed = false;
        bool valid = false;
    };
    std::array<LaneTraces, 3> laneTraces;
    juce::Image stripImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeComponent)
};
