#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Runs the wendle-host tool against the bundle of this build, the way the end-to-end tests load
// the real plug-in: in its own process, through its module exports.
namespace wendle::test
{
    struct HostResult
    {
        int exitCode = -1;
        juce::String output;
    };

    inline juce::File bundlePath() { return juce::File (WENDLE_BUNDLE_PATH); }

    inline HostResult runHost (juce::StringArray args, int timeoutMs = 120000)
    {
        args.insert (0, WENDLE_HOST_BINARY);
        juce::ChildProcess child;
        HostResult result;
        if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        result.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (timeoutMs))
            result.exitCode = (int) child.getExitCode();
        else
            child.kill();
        return result;
    }

    // What is wrong with a run that should have refused its arguments: exit code 2 and a single
    // line "wendle-host: ..." of output. Empty when it did just that.
    inline juce::String whyNotRefused (const HostResult& result)
    {
        if (result.exitCode != 2)
            return "exit code " + juce::String (result.exitCode) + ", output: " + result.output;
        if (! result.output.startsWith ("wendle-host: ")
            || juce::StringArray::fromLines (result.output.trim()).size() != 1)
            return "not one line starting 'wendle-host: ': " + result.output;
        return {};
    }

    // A scratch folder removed at the end of the test.
    struct ScratchFolder
    {
        juce::File folder = juce::File::createTempFile ("wendle-test");
        ScratchFolder() { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
    };

    inline bool readWav (const juce::String& path, juce::AudioBuffer<float>& out, double* sampleRate = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (juce::File (path).createInputStream().release(), true));
        if (reader == nullptr)
            return false;
        out.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&out, 0, (int) reader->lengthInSamples, 0, true, true);
        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;
        return true;
    }

    // Writes the buffer as a 32-bit float WAV, bit for bit (a NaN stays a NaN).
    inline bool writeWav (const juce::String& path, const juce::AudioBuffer<float>& in, double sampleRate)
    {
        juce::File file (path);
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) in.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer (in, 0, in.getNumSamples());
    }

    // Lines of the host's output that start with the given tag, split at tabs.
    inline std::vector<juce::StringArray> taggedLines (const juce::String& output, const juce::String& tag)
    {
        std::vector<juce::StringArray> rows;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (tag + "\t"))
                rows.push_back (juce::StringArray::fromTokens (line, "\t", ""));
        return rows;
    }
}
