#include "SignalGenerator.h"

#include <cmath>

namespace wendle::host
{
    namespace
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;

        // A sine whose pitch falls quickly from 150 to 45 Hz with a short decay: a kick drum.
        // It fades out over its last 50 ms instead of stopping dead, so that its end makes no
        // click of its own.
        void addKick (float* out, int start, int numSamples, double sampleRate, float gain)
        {
            const double lengthSeconds = 0.35, fadeSeconds = 0.05;
            const int length = (int) (sampleRate * lengthSeconds);
            double phase = 0.0;
            for (int i = 0; i < length && start + i < numSamples; ++i)
            {
                const double t = i / sampleRate;
                const double freq = 45.0 + 105.0 * std::exp (-t * 60.0);
                const double fade = juce::jlimit (0.0, 1.0, (lengthSeconds - t) / fadeSeconds);
                phase += twoPi * freq / sampleRate;
                out[start + i] += gain * (float) (std::sin (phase) * std::exp (-t * 9.0) * fade * fade);
            }
        }

        // Short bursts of noise; the hi-hat is high-passed by a first difference.
        void addNoiseHit (float* out, int start, int numSamples, double sampleRate, float gain,
                          double decay, bool highPassed, juce::Random& random)
        {
            const int length = (int) (sampleRate * 5.0 / decay);
            float previous = 0.0f;
            for (int i = 0; i < length && start + i < numSamples; ++i)
            {
                const float noise = random.nextFloat() * 2.0f - 1.0f;
                const float sample = highPassed ? (noise - previous) * 0.5f : noise;
                previous = noise;
                out[start + i] += gain * sample * (float) std::exp (-(i / sampleRate) * decay);
            }
        }

        void makeDrums (double sampleRate, double bpm, int numSamples, float* out, bool kicksOnly)
        {
            juce::Random random (1234);
            const double samplesPerBeat = sampleRate * 60.0 / bpm;
            for (int beat = 0;; ++beat)
            {
                const int start = (int) std::llround (beat * samplesPerBeat);
                if (start >= numSamples)
                    break;

                addKick (out, start, numSamples, sampleRate, 0.8f);
                if (kicksOnly)
                    continue;

                if (beat % 2 == 1)
                    addNoiseHit (out, start, numSamples, sampleRate, 0.35f, 25.0, false, random);
                const int offBeat = start + (int) std::llround (samplesPerBeat * 0.5);
                addNoiseHit (out, offBeat, numSamples, sampleRate, 0.2f, 60.0, true, random);
            }
        }

        void makeClicks (double sampleRate, double bpm, int numSamples, float* out)
        {
            const double samplesPerBeat = sampleRate * 60.0 / bpm;
            for (int beat = 0;; ++beat)
            {
                const int start = (int) std::llround (beat * samplesPerBeat);
                if (start >= numSamples)
                    break;
                out[start] = 0.9f;
            }
        }

        // Paul Kellet's economy pink filter over white noise.
        void makePink (int numSamples, float* out)
        {
            juce::Random random (99);
            float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
            for (int i = 0; i < numSamples; ++i)
            {
                const float white = random.nextFloat() * 2.0f - 1.0f;
                b0 = 0.99765f * b0 + white * 0.0990460f;
                b1 = 0.96300f * b1 + white * 0.2965164f;
                b2 = 0.57000f * b2 + white * 1.0526913f;
                out[i] = (b0 + b1 + b2 + white * 0.1848f) * 0.12f;
            }
        }

        void makeSweep (double sampleRate, int numSamples, float* out)
        {
            const double f0 = 20.0, f1 = 20000.0;
            const double duration = numSamples / sampleRate;
            const double k = std::log (f1 / f0);
            for (int i = 0; i < numSamples; ++i)
            {
                const double t = i / sampleRate;
                const double phase = twoPi * f0 * duration / k * (std::exp (t / duration * k) - 1.0);
                out[i] = 0.5f * (float) std::sin (phase);
            }
        }
    }

    juce::StringArray signalNames()
    {
        return { "drums", "kick", "clicks", "tone", "pink", "white", "sweep", "impulse", "silence" };
    }

    bool makeSignal (const juce::String& name, double sampleRate, double bpm, int numSamples,
                     juce::AudioBuffer<float>& out)
    {
        out.setSize (2, numSamples);
        out.clear();
        auto* left = out.getWritePointer (0);

        if (name == "drums" || name == "kick")
            makeDrums (sampleRate, bpm, numSamples, left, name == "kick");
        else if (name == "clicks")
            makeClicks (sampleRate, bpm, numSamples, left);
        else if (name == "tone")
            for (int i = 0; i < numSamples; ++i)
                left[i] = 0.5f * (float) std::sin (twoPi * 220.0 * i / sampleRate);
        else if (name == "pink")
            makePink (numSamples, left);
        else if (name == "white")
        {
            juce::Random random (7);
            for (int i = 0; i < numSamples; ++i)
                left[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        }
        else if (name == "sweep")
            makeSweep (sampleRate, numSamples, left);
        else if (name == "impulse")
        {
            if (numSamples > 0)
                left[0] = 1.0f;
        }
        else if (name != "silence")
            return false;

        out.copyFrom (1, 0, out, 0, 0, numSamples);
        return true;
    }
}
