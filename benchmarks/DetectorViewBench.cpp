// Message-thread cost of the detector view's paint per 30 Hz frame while its detector fires:
// a band listening to a click train every half second, its flux strip full of history and a
// new column of it each frame, painted at its size in the band row in the software renderer,
// at the window's design scale and at twice it. Only the paint is timed. Counters:
//   us_per_frame   CPU microseconds per paint
//   frame_share    that time as a share of the 33 ms frame budget

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "benchmarks/FrameTiming.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/DetectorFilterView.h"
#include "processor/OrvoWendleProcessor.h"

static void BM_DetectorViewPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 2.0f;
    wendle::theme::ThemeConfig {}.apply();
    OrvoWendleProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto& trigger = *processor.apvts.getParameter ("wendle_trigger_mid");
    trigger.setValueNotifyingHost (1.0f);

    DetectorFilterView view { processor };
    view.setBounds (0, 0, 366, 80);
    view.setColours (juce::Colour (0xff1a73ff), juce::Colour (0xff4d94ff));

    // Clicks over a little noise, a tick of the view a block: more blocks than the strip holds.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    int sample = 0;
    const auto nextBlock = [&]
    {
        for (int i = 0; i < 512; ++i, ++sample)
        {
            const auto x = (sample % 24000 < 64 ? 0.9f : 0.0f) + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
        view.tick();
    };
    for (int block = 0; block < 3 * DetectorFilterView::maxHistoryLength; ++block)
        nextBlock();

    juce::Image image (juce::Image::ARGB, juce::roundToInt (366.0f * scale), juce::roundToInt (80.0f * scale), true,
                       juce::SoftwareImageType());
    std::chrono::duration<double, std::micro> total {};
    for (auto _ : state)
    {
        state.PauseTiming();
        nextBlock();
        state.ResumeTiming();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto start = std::chrono::steady_clock::now();
        view.paint (g);
        total += std::chrono::steady_clock::now() - start;
    }
    frame_timing::setCounters (state, total);
}
// The argument is twice the scale: 1020, 1530 and 2040 wide.
BENCHMARK (BM_DetectorViewPaint)->Arg (2)->Arg (3)->Arg (4);
