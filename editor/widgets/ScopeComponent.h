#pragma once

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
// it keeps, and repaints only when new points arrived or a flag changed.
class ScopeComponent : public juce::Component
{
public:
    explicit ScopeComponent (ScopeHistory& history);
    ~ScopeComponent() override;

    std::function<void (Band)> onBandSelected;

    // The band the editor shows: its lane is marked.
    void setBand (int band);

    // Called by the editor's timer: the three flags of each band. Reads the newest scope
    // points and repaints when anything changed.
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

    int getNumPointsShown (int band) const noexcept { return numPoints[(size_t) juce::jlimit (0, 2, band)]; }

    // How many scope points one lane shows: two pixels a point, at most the whole history.
    static int pointsForWidth (int tracePixels) noexcept;

    static constexpr int captionWidth = 64;

private:
    void readHistory();
    void paintLane (juce::Graphics& g, int band);

    ScopeHistory& history;
    int selectedBand = 1;
    int hoverBand = -1;
    std::array<bool, 3> active { false, true, false }, trigger {}, enabled { true, true, true };

    std::array<std::array<ScopePoint, ScopeHistory::pointsPerBand>, 3> points {};
    std::array<int, 3> numPoints {};
    std::array<std::int64_t, 3> newestIndex { -1, -1, -1 };
    int pointsWanted = 0;

    juce::Path inputPath, outputPath, gainPath, fluxPath, markerPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeComponent)
};
