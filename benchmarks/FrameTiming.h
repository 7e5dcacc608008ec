#pragma once

// Message-thread costs per 30 Hz frame of the editor's widgets, for their benchmarks. Counters:
//   us_per_frame   CPU microseconds per call
//   frame_share    that time as a share of the 33 ms frame budget

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace frame_timing
{
    inline void setCounters (benchmark::State& state, std::chrono::duration<double, std::micro> total)
    {
        const double perFrame = total.count() / (double) state.iterations();
        state.counters["us_per_frame"] = perFrame;
        state.counters["frame_share"] = perFrame / (1.0e6 / 30.0);
    }

    // Times paint (a widget's paint into a Graphics) in the software renderer, into an image of
    // the widget's size at the given scale, once an iteration.
    template <typename Paint>
    void timePaints (benchmark::State& state, juce::Rectangle<int> size, float scale, Paint&& paint)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) size.getWidth() * scale),
                           juce::roundToInt ((float) size.getHeight() * scale), true, juce::SoftwareImageType());
        std::chrono::duration<double, std::micro> total {};
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            const auto start = std::chrono::steady_clock::now();
            paint (g);
            total += std::chrono::steady_clock::now() - start;
        }
        setCounters (state, total);
    }
}
