#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Test signals made in-process, so that no sample file is needed to exercise the plug-in.
namespace wendle::host
{
    // Names accepted by makeSignal, for the usage text.
    juce::StringArray signalNames();

    // Fills a stereo buffer of the given length with the named signal at the tempo; false when
    // the name is unknown. Percussive signals put their hits on the beat grid (ppq 0 at sample 0);
    // "chords" changes chord at every bar line of 4/4.
    bool makeSignal (const juce::String& name, double sampleRate, double bpm, int numSamples,
                     juce::AudioBuffer<float>& out);
}
