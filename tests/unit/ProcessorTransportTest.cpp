#include <gtest/gtest.h>

#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    // A play head whose answer each test scripts: no position at all, or a position with or
    // without PPQ and tempo.
    struct ScriptedPlayHead : juce::AudioPlayHead
    {
        bool hasPosition = true;
        std::optional<double> ppq, bpm;
        bool playing = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};
            PositionInfo info;
            if (ppq)
                info.setPpqPosition (*ppq);
            if (bpm)
                info.setBpm (*bpm);
            info.setIsPlaying (playing);
            return info;
        }
    };

    constexpr double rate = 48000.0;
    constexpr int blockLength = 4801;

    // With the defaults the mid band runs in Sync mode, one cycle per quarter note, locked to
    // the host: after a block of n samples its phase is frac(ppq + (n - 1) * bpm / 60 / rate).
    double expectedPhase (double ppq, double bpm)
    {
        const double cycles = ppq + (blockLength - 1) * bpm / 60.0 / rate;
        return cycles - std::floor (cycles);
    }

    struct TransportFixture : ::testing::Test
    {
        OrvoWendleProcessor processor;
        ScriptedPlayHead playHead;
        juce::AudioBuffer<float> buffer { 2, blockLength };
        juce::MidiBuffer midi;

        void SetUp() override
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (rate, blockLength);
        }

        float runBlock()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            return processor.engine.getPlayheadSnapshot (Band::mid).phase;
        }
    };
}

TEST_F (TransportFixture, PlayersFollowTheHostPositionAndTempo)
{
    playHead.ppq = 3.25;
    playHead.bpm = 90.0;
    EXPECT_NEAR (runBlock(), expectedPhase (3.25, 90.0), 1e-5);
}

TEST_F (TransportFixture, MissingPpqAndTempoReadAsZeroAnd120)
{
    playHead.ppq = 7.5;
    playHead.bpm = 140.0;
    runBlock();

    playHead.ppq.reset();
    playHead.bpm.reset();
    EXPECT_NEAR (runBlock(), expectedPhase (0.0, 120.0), 1e-5);
}

TEST_F (TransportFixture, TempoOfOneBpmOrLessKeepsThePreviousTempo)
{
    playHead.ppq = 2.0;
    playHead.bpm = 100.0;
    runBlock();

    for (const double bad : { 1.0, 0.0, -20.0 })
    {
        playHead.bpm = bad;
        playHead.ppq = 5.0;
        EXPECT_NEAR (runBlock(), expectedPhase (5.0, 100.0), 1e-5) << bad;
    }
}

TEST_F (TransportFixture, WithoutAPositionThePlayersKeepTheirTransport)
{
    playHead.ppq = 1.5;
    playHead.bpm = 150.0;
    runBlock();

    // No position: the players keep ppq 1.5 and 150 bpm, so the same block plays again.
    playHead.hasPosition = false;
    EXPECT_NEAR (runBlock(), expectedPhase (1.5, 150.0), 1e-5);

    processor.setPlayHead (nullptr);
    EXPECT_NEAR (runBlock(), expectedPhase (1.5, 150.0), 1e-5);
}
