#include "SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

        // One chord of the progression: a bass note and three upper voices, as MIDI notes.
        struct Chord
        {
            int bass, voices[3];
        };

        // i - VI - III - VII in A minor (Am, F, C, G), voiced so that the upper voices move by a
        // step or not at all from chord to chord.
        constexpr Chord progression[] = {
            { 45, { 64, 69, 72 } }, // A2 | E4 A4 C5
            { 41, { 65, 69, 72 } }, // F2 | F4 A4 C5
            { 48, { 64, 67, 72 } }, // C3 | E4 G4 C5
            { 43, { 62, 67, 71 } }, // G2 | D4 G4 B4
        };

        // Each note is two saws detuned by this much either way, one louder on each side.
        constexpr double detuneCents = 7.0;
        // The gentle low-pass: a second-order Butterworth magnitude at this corner.
        constexpr double lowPassHz = 1800.0;
        // No partial is made above this, nor above 0.45 of the sample rate: nothing can alias.
        constexpr double highestPartialHz = 12000.0;
        constexpr double attackSeconds = 0.03, releaseSeconds = 0.25;
        constexpr float peakLevel = 0.25f; // -12 dBFS

        double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

        // Adds a band-limited, low-passed sawtooth to out[start, end) with the given gain
        // envelope: the partials are summed directly (sin (k x) / k), so the wave holds nothing
        // above highestPartialHz. sin (k x) comes from the Chebyshev recurrence
        // sin ((k + 1) x) = 2 cos x sin (k x) - sin ((k - 1) x), one multiply-add per partial.
        void addSaw (float* out, int start, int end, double sampleRate, double hz, float gain,
                     double phase, int attack, int releaseStart, int release)
        {
            const double topHz = std::min (highestPartialHz, 0.45 * sampleRate);
            const int partials = (int) std::floor (topHz / hz);
            if (partials < 1)
                return;

            std::vector<double> amplitude ((size_t) partials + 1);
            for (int k = 1; k <= partials; ++k)
            {
                const double ratio = k * hz / lowPassHz;
                amplitude[(size_t) k] = 1.0 / (k * std::sqrt (1.0 + ratio * ratio * ratio * ratio));
            }

            const double step = twoPi * hz / sampleRate;
            for (int i = start; i < end; ++i)
            {
                const double x = phase + step * (i - start);
                const double s1 = std::sin (x), c2 = 2.0 * std::cos (x);
                double previous = 0.0, current = s1, sum = 0.0;
                for (int k = 1; k <= partials; ++k)
                {
                    sum += amplitude[(size_t) k] * current;
                    const double next = c2 * current - previous;
                    previous = current;
                    current = next;
                }

                float envelope = 1.0f;
                if (i - start < attack)
                    envelope = (float) (i - start) / (float) attack;
                if (i >= releaseStart)
                    envelope *= juce::jmax (0.0f, 1.0f - (float) (i - releaseStart) / (float) release);
                out[i] += gain * envelope * (float) sum;
            }
        }

        // A new chord on every bar of 4/4 (ppq 0 at sample 0); each chord's notes fade in over
        // 30 ms and ring 250 ms into the next bar, so the changes do not click. Stereo: the two
        // saws of a note are panned apart. Scaled to a peak of -12 dBFS.
        void makeChords (double sampleRate, double bpm, int numSamples, juce::AudioBuffer<float>& out)
        {
            const double samplesPerBar = sampleRate * 240.0 / bpm;
            const int attack = juce::jmax (1, (int) (attackSeconds * sampleRate));
            const int release = juce::jmax (1, (int) (releaseSeconds * sampleRate));
            const double detune = std::pow (2.0, detuneCents / 1200.0);
            auto* left = out.getWritePointer (0);
            auto* right = out.getWritePointer (1);

            for (int bar = 0;; ++bar)
            {
                const int start = (int) std::llround (bar * samplesPerBar);
                if (start >= numSamples)
                    break;
                const int barEnd = (int) std::llround ((bar + 1) * samplesPerBar);
                const int end = juce::jmin (numSamples, barEnd + release);
                const auto& chord = progression[bar % 4];

                const auto addNote = [&] (int note, float gain, double phase)
                {
                    const double hz = midiToHz (note);
                    // Louder saw on one side, quieter on the other, and the reverse for its twin.
                    addSaw (left, start, end, sampleRate, hz / detune, gain, phase, attack, barEnd, release);
                    addSaw (right, start, end, sampleRate, hz / detune, gain * 0.5f, phase, attack, barEnd, release);
                    addSaw (left, start, end, sampleRate, hz * detune, gain * 0.5f, phase + 1.0, attack, barEnd, release);
                    addSaw (right, start, end, sampleRate, hz * detune, gain, phase + 1.0, attack, barEnd, release);
                };

                addNote (chord.bass, 1.0f, 0.0);
                for (int v = 0; v < 3; ++v)
                    addNote (chord.voices[v], 0.6f, 0.7 * (v + 1));
            }

            const float peak = out.getMagnitude (0, numSamples);
            if (peak > 0.0f)
                out.applyGain (peakLevel / peak);
        }
    }

    juce::StringArray signalNames()
    {
        return { "drums", "kick", "chords", "clicks", "tone", "pink", "white", "sweep", "impulse", "silence" };
    }

    bool makeSignal (const juce::String& name, double sampleRate, double bpm, int numSamples,
                     juce::AudioBuffer<float>& out)
    {
        out.setSize (2, numSamples);
        out.clear();
        auto* left = out.getWritePointer (0);

        if (name == "chords")
        {
            makeChords (sampleRate, bpm, numSamples, out);
            return true;
        }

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
