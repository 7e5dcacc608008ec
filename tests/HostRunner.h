#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/ChildProcessGuard.h"

extern char** environ;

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

    // Runs the host with home as its home folder (so the plug-in's user folder is
    // home/.config/Orvo Synthesizer/orvo-wendle), the rest of this process's environment
    // unchanged, for at most timeoutMs and 1 GB of address space (the host needs a few hundred
    // MB): a plug-in that hangs or grows without bound is killed, and the result says so.
    struct GuardedHostResult
    {
        wendle::testing::ChildEnd end;
        juce::String output;
        bool succeeded() const { return end.exited && end.exitCode == 0; }
        juce::String describe() const { return end.describe() + ", output:\n" + output; }
    };

    inline GuardedHostResult runHostWithHome (const juce::File& home, juce::StringArray args, int timeoutMs = 30000)
    {
        juce::StringArray environment;
        for (auto** e = environ; *e != nullptr; ++e)
            if (! juce::String (*e).startsWith ("HOME="))
                environment.add (*e);
        environment.add ("HOME=" + home.getFullPathName());

        args.insert (0, WENDLE_HOST_BINARY);
        const auto outputFile = home.getSiblingFile (home.getFileName() + "-host-output.txt");

        GuardedHostResult result;
        result.end = wendle::testing::runProgram (args, environment, outputFile, timeoutMs, (rlim_t) 1 << 30);
        result.output = outputFile.loadFileAsString();
        outputFile.deleteFile();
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
