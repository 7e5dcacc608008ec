#include <gtest/gtest.h>

#include "tools/host/SignalGenerator.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// The host tool's sustained test signal: chords that change on every bar, band-limited.
namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    juce::AudioBuffer<float> chords (double rate, double bpm, double seconds)
    {
        juce::AudioBuffer<float> out;
        EXPECT_TRUE (wendle::host::makeSignal ("chords", rate, bpm, (int) (rate * seconds), out));
        return out;
    }

    // Power of one channel in [start, start + length) at a frequency, through a Hann window
    // (Goertzel).
    double powerAt (const juce::AudioBuffer<float>& b, int start, int length, double hz, double rate)
    {
        const double w = 2.0 * pi * hz / rate, coefficient = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * pi * i / (length - 1));
            const double s0 = window * b.getSample (0, start + i) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }

    double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
}

TEST (ChordsSignal, EachBarCarriesItsOwnChordRoot)
{
    // Am, F, C, G: the bass notes A2, F2, C3, G2. In each bar the bar's own root must stand far
    // above the roots of the other three chords; a progression stuck on one chord, or changing
    // off the bar line, fails.
    const int roots[] = { 45, 41, 48, 43 };
    for (const double bpm : { 120.0, 90.0 })
    {
        SCOPED_TRACE (bpm);
        const double rate = 48000.0, barSeconds = 240.0 / bpm;
        const auto signal = chords (rate, bpm, 4 * barSeconds);

        for (int bar = 0; bar < 4; ++bar)
        {
            SCOPED_TRACE (bar);
            // The middle of the bar, clear of the fades at its edges.
            const int start = (int) ((bar + 0.15) * barSeconds * rate);
            const int length = (int) (0.7 * barSeconds * rate);
            const double own = powerAt (signal, start, length, midiToHz (roots[bar]), rate);
            for (int other = 0; other < 4; ++other)
            {
                if (other == bar)
                    continue;

                EXPECT_GT (own, 100.0 * powerAt (signal, start, length, midiToHz (roots[other]), rate))
                    << "root of chord " << other << " is as strong as this bar's own";
            }
        }
    }
}

TEST (ChordsSignal, NothingAboveItsTopPartialAtAnyRate)
{
    // A naive or only partly band-limited saw leaves partials and their aliases all the way up
    // to Nyquist; these chords stop at 12 kHz, or 0.45 of the rate when that is lower.
    const int order = 14, size = 1 << order;
    for (const double rate : { 22050.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto signal = chords (rate, 120.0, 1.5);
        const double limitHz = std::min (12000.0, 0.45 * rate) + 400.0;

        std::vector<float> frame ((size_t) size * 2, 0.0f);
        const int start = (int) (0.5 * rate);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = signal.getSample (0, start + i)
                                * (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / (size - 1)));
        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        double total = 0.0, above = 0.0;
        for (int k = 1; k < size / 2; ++k)
        {
            const double power = (double) frame[(size_t) k] * frame[(size_t) k];
            total += power;
            if (k * rate / size > limitHz)
                above += power;
        }
        ASSERT_GT (total, 0.0);
        EXPECT_LT (above / total, 1e-10) << "energy above " << limitHz << " Hz";
    }
}

TEST (ChordsSignal, PeaksAtMinusTwelveDecibelsWithFiniteSamplesAndNoClicks)
{
    const double rate = 44100.0;
    const auto signal = chords (rate, 128.0, 8.0);
    ASSERT_EQ (signal.getNumChannels(), 2);

    float peak = 0.0f, largestStep = 0.0f;
    int notFinite = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const float x = signal.getSample (c, i);
            notFinite += std::isfinite (x) ? 0 : 1;
            peak = std::max (peak, std::abs (x));
            if (i > 0)
                largestStep = std::max (largestStep, std::abs (x - signal.getSample (c, i - 1)));
        }
    EXPECT_EQ (notFinite, 0);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), -12.0f, 0.1f);
    // A chord cut off or started at full level jumps by a large part of the peak in one sample;
    // the low-passed saws never move more than a fifth of it.
    EXPECT_LT (largestStep, 0.2f * peak);
}
