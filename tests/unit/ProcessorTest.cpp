/*
 * Checks the plugin processor from the outside, as a host would see it: which bus layouts it
 * accepts, its fixed answers and default buses, and what processBlock does with buffers of
 * unexpected sizes. Each test builds its own processor, so no state passes between them. The tests
 * that process audio call prepareToPlay first, and two of them then read the fill level of the
 * analyser FIFOs to see what a block left there.
 */
#include <gtest/gtest.h>

#include "processor/OrvoWendleProcessor.h"

namespace
{
    using Set = juce::AudioChannelSet;

    // An empty optional leaves out the second input bus altogether, while Set::disabled() adds a
    // second bus that has no channels. The table below needs both forms.
    juce::AudioProcessor::BusesLayout makeLayout (Set in, Set out, std::optional<Set> sidechain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        if (sidechain)
            layout.inputBuses.add (*sidechain);
        return layout;
    }
}

TEST (Processor, AcceptsStereoMainWithAnyUsableSidechain)
{
    // `what` is printed when a row fails, since the loop alone would not tell which layout was
    // wrong.
    struct Row { Set in, out; std::optional<Set> sidechain; bool accepted; const char* what; };
    const Row rows[] = {
        { Set::stereo(), Set::stereo(), std::nullopt, true, "no sidechain bus" },
        { Set::stereo(), Set::stereo(), Set::disabled(), true, "sidechain disabled" },
        { Set::stereo(), Set::stereo(), Set::mono(), true, "mono sidechain" },
        { Set::stereo(), Set::stereo(), Set::stereo(), true, "stereo sidechain" },
        { Set::stereo(), Set::stereo(), Set::createLCR(), false, "three-channel sidechain" },
        { Set::mono(), Set::stereo(), std::nullopt, false, "mono input" },
        { Set::stereo(), Set::mono(), std::nullopt, false, "mono output" },
        { Set::mono(), Set::mono(), Set::mono(), false, "mono main" },
        { Set::disabled(), Set::stereo(), std::nullopt, false, "no main input" },
    };

    // isBusesLayoutSupported only answers a question and does not apply the layout, so one
    // processor can serve every row.
    OrvoWendleProcessor processor;
    for (const auto& r : rows)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (r.in, r.out, r.sidechain)), r.accepted) << r.what;
}

TEST (Processor, AnswersTheHostsFixedQuestions)
{
    OrvoWendleProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvo Wendle");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.selectedBand.load(), 1);

    // The input bus count is asserted, not just expected, because the lines after it dereference
    // bus 1.
    ASSERT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, ProcessesWhateverChannelsTheHostBufferHolds)
{
    // No layout is set, so the processor keeps its default one while the buffers bring 0, 1, 2 and
    // 4 channels. With 0 channels both sample loops are empty and the test only shows that
    // processBlock returns.
    OrvoWendleProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    for (int channels : { 0, 1, 2, 4 })
    {
        juce::AudioBuffer<float> buffer (channels, 256);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.25f);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
}

TEST (Processor, SidechainThatTheBufferDoesNotHoldIsAbsent)
{
    OrvoWendleProcessor processor;
    auto layout = processor.getBusesLayout();
    // Bus 1 is the sidechain. With it stereo, the full layout takes four channels, two main and
    // two sidechain.
    layout.inputBuses.getReference (1) = Set::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 128);
    juce::MidiBuffer midi;

    // Two channels cover only the main bus, so although the sidechain is enabled, nothing may
    // reach its FIFO.
    juce::AudioBuffer<float> mainOnly (2, 128);
    mainOnly.clear();
    processor.processBlock (mainOnly, midi);
    EXPECT_EQ (processor.engine.sidechainFifo.getNumReady(), 0);

    juce::AudioBuffer<float> withSidechain (4, 128);
    withSidechain.clear();
    processor.processBlock (withSidechain, midi);
    // The FIFO gains one entry per sample frame, not per channel: two sidechain channels of 128
    // samples give 128.
    EXPECT_EQ (processor.engine.sidechainFifo.getNumReady(), 128);
}

TEST (Processor, FullAnalyserFifoDropsTheRestAndProcessingGoesOn)
{
    OrvoWendleProcessor processor;
    processor.prepareToPlay (48000.0, 1000);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 1000);

    for (int block = 0; block < 6; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    // The FIFO counts as full at one less than its capacity.
    EXPECT_EQ (processor.outputFifo.getNumReady(), SampleFifo::capacity - 1);

    // Taking out 100 samples leaves room for 100 of the next 1000-sample block, so the count
    // returns to the same full level.
    std::vector<float> drained (100);
    EXPECT_EQ (processor.outputFifo.pop (drained.data(), 100), 100);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.outputFifo.getNumReady(), SampleFifo::capacity - 1);
}
