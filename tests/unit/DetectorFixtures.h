#pragma once

// Small generated signals for the onset and transient detector tests.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace detector_fixtures
{
    inline constexpr double testRate = 48000.0;

    inline int samplesFor (double seconds, double sampleRate = testRate)
    {
        return (int) std::lround (seconds * sampleRate);
    }

    // A sine that is silent before startSample and has the amplitude envelope gain (sample
    // index relative to the start) from there on.
    template <typename Gain>
    std::vector<float> shapedSine (int length, int startSample, double hz, Gain&& gain,
                                   double sampleRate = testRate)
    {
        std::vector<float> out ((size_t) length, 0.0f);

        for (int i = startSample; i < length; ++i)
        {
            const auto t = i - startSample;
            out[(size_t) i] = (float) (gain (t) * std::sin (juce::MathConstants<double>::twoPi * hz * t / sampleRate));
        }

        return out;
    }

    // Silence, then a steady sine from startSample on.
    inline std::vector<float> sineStep (int length, int startSample, double hz, double amplitude)
    {
        return shapedSine (length, startSample, hz, [amplitude] (int) { return amplitude; });
    }

    // Single-sample clicks of the given amplitude.
    inline std::vector<float> clickTrain (int length, int firstClick, int spacing, float amplitude)
    {
        std::vector<float> out ((size_t) length, 0.0f);

        for (int i = firstClick; i < length; i += spacing)
            out[(size_t) i] = amplitude;

        return out;
    }

    // White noise, the same for the same seed.
    inline std::vector<float> noise (int length, float amplitude, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> out ((size_t) length);

        for (auto& x : out)
            x = amplitude * (random.nextFloat() * 2.0f - 1.0f);

        return out;
    }

    struct DrumLoop
    {
        std::vector<float> samples;
        std::vector<int> kickStarts;
        std::vector<int> hatStarts;
    };

    // A kick drum (a 120 -> 60 Hz pitch drop, 40 ms decay) on every beat at 120 bpm, and a
    // bright hi-hat (differentiated noise, 15 ms decay) on the three sixteenths between kicks,
    // the hats louder than the kick so that a full-range detector hears them.
    inline DrumLoop kickUnderHats (double seconds, double sampleRate = testRate)
    {
        DrumLoop loop;
        const auto length = samplesFor (seconds, sampleRate);
        loop.samples.assign ((size_t) length, 0.0f);

        const auto beat = samplesFor (0.5, sampleRate);
        const auto sixteenth = beat / 4;
        const auto first = samplesFor (0.1, sampleRate);

        juce::Random random (1234);

        for (int beatStart = first; beatStart < length; beatStart += beat)
        {
            loop.kickStarts.push_back (beatStart);

            double phase = 0.0;

            for (int i = 0; i < samplesFor (0.3, sampleRate) && beatStart + i < length; ++i)
            {
                const auto t = i / sampleRate;
                const auto hz = 60.0 + 60.0 * std::exp (-t / 0.01);
                phase += juce::MathConstants<double>::twoPi * hz / sampleRate;
                loop.samples[(size_t) (beatStart + i)] += (float) (0.6 * std::exp (-t / 0.04) * std::sin (phase));
            }

            for (int h = 1; h < 4; ++h)
            {
                const auto hatStart = beatStart + h * sixteenth;

                if (hatStart >= length)
                    break;

                loop.hatStarts.push_back (hatStart);
                float previous = 0.0f;

                for (int i = 0; i < samplesFor (0.08, sampleRate) && hatStart + i < length; ++i)
                {
                    const auto t = i / sampleRate;
                    const auto white = random.nextFloat() * 2.0f - 1.0f;
                    loop.samples[(size_t) (hatStart + i)] += (float) (0.5 * std::exp (-t / 0.015)) * (white - previous);
                    previous = white;
                }
            }
        }

        return loop;
    }
}
