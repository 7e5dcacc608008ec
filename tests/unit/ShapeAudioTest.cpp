#include "support/CurveEditorFixture.h"

#include "editor/widgets/ShapeStrip.h"

#include <cmath>

namespace
{
    // A host at 120 bpm, playing from the top: one beat is 24000 samples at 48 kHz.
    struct SteadyPlayHead : juce::AudioPlayHead
    {
        double ppq = 0.0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setPpqPosition (ppq);
            info.setBpm (120.0);
            info.setIsPlaying (true);
            return info;
        }
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int samplesPerBeat = 24000;

    struct ShapeAudioTest : CurveEditorFixture
    {
        SteadyPlayHead playHead;

        // Plays beats of a 1 kHz sine at amplitude 0.5 through the processor (mid band, the
        // default one cycle per quarter note, full depth) and returns the output of channel 0.
        std::vector<float> play (int beats)
        {
            processor->setPlayHead (&playHead);
            processor->prepareToPlay (sampleRate, blockSize);
            auto* depth = processor->apvts.getParameter ("wendle_depth_mid");
            depth->setValueNotifyingHost (1.0f);

            std::vector<float> output;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            int n = 0;

            while ((int) output.size() < beats * samplesPerBeat)
            {
                playHead.ppq = (double) n / samplesPerBeat;
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (n + i) / sampleRate);
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, s);
                }
                processor->processBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
                n += blockSize;
            }

            return output;
        }

        // Peak level between two phases of a beat, over every beat after the first.
        static float peak (const std::vector<float>& audio, double fromPhase, double toPhase)
        {
            float level = 0.0f;
            for (size_t beat = 1; (beat + 1) * samplesPerBeat <= audio.size(); ++beat)
                for (auto i = (size_t) (fromPhase * samplesPerBeat); i < (size_t) (toPhase * samplesPerBeat); ++i)
                    level = juce::jmax (level, std::abs (audio[beat * samplesPerBeat + i]));
            return level;
        }

        void applyThroughTheStrip (const char* name)
        {
            ShapeStrip strip (*editor, processor->undoManager, [this] { (void) processor->apvts.copyState(); });
            strip.applyShape (*FactoryShapes::find (name));
        }
    };
}

TEST_F (ShapeAudioTest, DuckShapeCutsRightAfterEachBeatAndRecoversBeforeTheNext)
{
    applyThroughTheStrip ("Duck Fast");
    const auto audio = play (4);

    // 4 to 10 ms after the beat the duck holds the level at less than half (past the 1.5 ms
    // gain smoothing of the drop), and from 0.3 of the beat on the signal is untouched.
    EXPECT_LT (peak (audio, 0.008, 0.02), 0.5f * 0.5f);
    EXPECT_NEAR (peak (audio, 0.35, 0.98), 0.5f, 0.01f);
    EXPECT_GT (peak (audio, 0.15, 0.2), peak (audio, 0.008, 0.02)) << "recovering";
}

TEST_F (ShapeAudioTest, GateShapeSilencesEveryOtherEighthOfTheBeat)
{
    applyThroughTheStrip ("Gate 1/8");
    const auto audio = play (3);

    for (int cell = 0; cell < 8; ++cell)
    {
        // Clear of each edge by more than the gain smoothing.
        const auto level = peak (audio, (cell + 0.2) / 8.0, (cell + 0.8) / 8.0);
        if (cell % 2 == 0)
            EXPECT_NEAR (level, 0.5f, 0.01f) << "cell " << cell;
        else
            EXPECT_LT (level, 0.005f) << "cell " << cell;
    }
}

TEST_F (ShapeAudioTest, FlatShapeLeavesTheSignalAlone)
{
    applyThroughTheStrip ("Flat");
    const auto audio = play (3);
    EXPECT_NEAR (peak (audio, 0.0, 1.0), 0.5f, 0.01f);
    EXPECT_NEAR (peak (audio, 0.005, 0.05), 0.5f, 0.01f);
}
