#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// What the host hands the plug-in every block, shared by the offline render and the real-time
// player: the transport it reports and how the main and sidechain signals fill the block buffer.
namespace wendle::host
{
    // A transport that plays from a start position at a fixed tempo in 4/4. samplePosition is
    // set by whichever thread calls processBlock, before the call; the plug-in reads it inside.
    class FixedPlayHead : public juce::AudioPlayHead
    {
    public:
        double bpm = 120.0, sampleRate = 48000.0, startPpq = 0.0;
        bool playing = false;
        juce::int64 samplePosition = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            const double seconds = (double) samplePosition / sampleRate;
            const double ppq = startPpq + (playing ? seconds * bpm / 60.0 : 0.0);
            info.setBpm (bpm);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
            info.setTimeInSamples (playing ? samplePosition : 0);
            info.setTimeInSeconds (playing ? seconds : 0.0);
            info.setIsPlaying (playing);
            return info;
        }
    };

    // Where the plug-in's buses sit in its process buffer, read once after the layout is set.
    struct BlockRouting
    {
        int mainIns = 0, mainOuts = 0, sideIns = 0, sideOffset = 0, channels = 0;

        static BlockRouting of (juce::AudioPluginInstance& p, bool withSidechain)
        {
            BlockRouting r;
            r.mainIns = p.getChannelCountOfBus (true, 0);
            r.mainOuts = p.getChannelCountOfBus (false, 0);
            r.sideIns = withSidechain ? p.getChannelCountOfBus (true, 1) : 0;
            r.sideOffset = withSidechain ? p.getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
            r.channels = juce::jmax (r.mainIns + r.sideIns, r.mainOuts);
            return r;
        }

        // Clears the block and copies n samples of each stereo source from pos on. The sources
        // repeat when pos runs past their end, so a short file can feed a long real-time run.
        // No allocation: safe on the audio thread once block has its size.
        void fill (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input,
                   const juce::AudioBuffer<float>& sidechain, juce::int64 pos, int n) const
        {
            block.clear();
            for (int c = 0; c < juce::jmin (mainIns, 2); ++c)
                copyLooped (block, c, input, c, pos, n);
            for (int c = 0; c < juce::jmin (sideIns, 2); ++c)
                copyLooped (block, sideOffset + c, sidechain, c, pos, n);
        }

    private:
        static void copyLooped (juce::AudioBuffer<float>& dest, int destChannel,
                                const juce::AudioBuffer<float>& source, int sourceChannel, juce::int64 pos, int n)
        {
            const int length = source.getNumSamples();
            if (length <= 0 || sourceChannel >= source.getNumChannels())
                return;

            for (int done = 0; done < n;)
            {
                const int from = (int) ((pos + done) % length);
                const int count = juce::jmin (n - done, length - from);
                dest.copyFrom (destChannel, done, source, sourceChannel, from, count);
                done += count;
            }
        }
    };
}
