// Cost of drawing the editor with JUCE's software renderer, with live content in the scope,
// the spectrum and the curve (a beat played through the processor first). Counters:
//   ms_per_frame     CPU milliseconds for one paint
//   share_of_frame   that time as a share of one 30 Hz frame (33.3 ms)
// EditorFullRepaint paints the whole window at the given width (content scaled by its
// transform, as a host shows it). EditorTick runs one 30 Hz refresh of the window and of the
// analyser (whose own timer runs at the same rate) after a tick's worth of audio, and paints
// what they asked to repaint, as the window's peer does: only those areas, at the window's
// scale. dirty_share is that area as a share of the window's. With the high band armed and
// edited, the scope's three lanes, the analyser, the detector view and the curve editor's
// playhead strips all move.

#include <benchmark/benchmark.h>

#include "tests/support/EditorFixture.h"
#include "tests/support/RepaintRecorder.h"

#include <memory>

namespace
{
    constexpr double frameMs = 1000.0 / 30.0;

    std::unique_ptr<EditorFixture> makeLiveEditor (int width)
    {
        auto fixture = std::make_unique<EditorFixture>();
        fixture->set ("band_low_active", 1.0f);
        fixture->set ("band_high_active", 1.0f);
        fixture->set ("wendle_trigger_high", 1.0f);
        auto& editor = fixture->openEditor();
        editor.setSize (width, juce::roundToInt (width * 662.0 / 1020.0));
        fixture->play (2.0);
        return fixture;
    }

    void paintInto (juce::Image& image, juce::Component& component, float scale,
                    juce::Rectangle<int> clip = {})
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        component.paintEntireComponent (g, true);
    }

    void report (benchmark::State& state, double seconds, int frames)
    {
        const auto ms = seconds * 1000.0 / juce::jmax (1, frames);
        state.counters["ms_per_frame"] = ms;
        state.counters["share_of_frame"] = ms / frameMs;
    }
}

static void EditorFullRepaint (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    auto fixture = makeLiveEditor (width);
    auto& editor = *fixture->getEditor();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    double seconds = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        paintInto (image, editor, 1.0f);
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        ++frames;
    }
    report (state, seconds, frames);
}
BENCHMARK (EditorFullRepaint)->Arg (1020)->Arg (2040)->Unit (benchmark::kMillisecond)->Iterations (40);

static void EditorTick (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    auto fixture = makeLiveEditor (width);
    auto& editor = *fixture->getEditor();
    // The armed high band is edited, so its detector view is live as well.
    editor.selectBand (2);

    auto& recorder = RepaintRecorder::attachTo (editor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintInto (image, editor, 1.0f);
    recorder.take();

    double seconds = 0.0, dirty = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        // One tick's worth of audio arrives between frames, outside the timing.
        state.PauseTiming();
        fixture->play (1.0 / 30.0, false, false);
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.refreshNow();
        editor.getAnalyser().refreshFromFifo();
        const auto areas = recorder.take();
        {
            juce::Graphics g (image);
            g.reduceClipRegion (areas);
            editor.paintEntireComponent (g, true);
        }
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        ++frames;

        for (const auto& r : areas)
            dirty += (double) r.getWidth() * r.getHeight();
    }
    report (state, seconds, frames);
    state.counters["dirty_share"] = dirty / juce::jmax (1, frames) / ((double) editor.getWidth() * editor.getHeight());
}
BENCHMARK (EditorTick)->Arg (1020)->Arg (2040)->Unit (benchmark::kMillisecond)->Iterations (120);
