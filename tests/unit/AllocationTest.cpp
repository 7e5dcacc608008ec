// Counts heap allocations made on the audio path. The test executable replaces the global
// operator new/delete and, on glibc, interposes malloc and its relatives (JUCE's HeapBlock,
// which backs AudioBuffer, allocates with malloc, not with new). Only allocations on a thread
// that armed the counter are counted, so other threads do not disturb a measurement.

#include <gtest/gtest.h>

#include "editor/widgets/BandControlRow.h"
#include "editor/widgets/SpectrumAnalyzerComponent.h"
#include "processor/OrvoWendleProcessor.h"
#include "support/ParameterHost.h"
#include "unit/EngineFixture.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

using namespace engine_fixtures;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizers bring their own allocator, which a second replacement of malloc would clash with.
 #define WENDLE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // Clang reports sanitizers through __has_feature. The check is nested because a preprocessor
  // without that macro could not parse the call.
  #define WENDLE_COUNT_ALLOCATIONS 0
 #endif
#endif
#if ! defined(WENDLE_COUNT_ALLOCATIONS) && defined(__GLIBC__)
 // __GLIBC__ is defined by the C library's headers, so this test has to stay below the includes.
 #define WENDLE_COUNT_ALLOCATIONS 1
#endif
#ifndef WENDLE_COUNT_ALLOCATIONS
 #define WENDLE_COUNT_ALLOCATIONS 0
#endif

namespace
{
    // Constant-initialised, so reading it inside malloc needs no allocation of its own.
    thread_local bool countingOnThisThread = false;
    // One total for the process; the thread-local flag decides who may add to it.
    std::atomic<long> allocationCount { 0 };

    // Runs inside malloc, so it must not allocate itself. Relaxed order is enough, since only the
    // number matters and no other data is published through it.
    inline void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }

    // Counts what the calling thread allocates while it is alive.
    struct AllocationScope
    {
        // Clears the total before arming the thread. Scopes must not nest or overlap: an inner one
        // would wipe the outer count, and its end would disarm the thread early.
        AllocationScope()
        {
            allocationCount.store (0);
            countingOnThisThread = true;
        }

        ~AllocationScope() { countingOnThisThread = false; }

        // Can be read while the scope is still counting; the value stays until the next scope
        // resets it.
        long count() const noexcept { return allocationCount.load(); }
    };
}

#if WENDLE_COUNT_ALLOCATIONS
// glibc's own entry points do the real work. Calling malloc from the replacements would recurse
// without end.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    // The overflow check on count times size is left to glibc.
    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counted on each call, even when the block shrinks or stays in place, because the caller
    // cannot rely on that.
    void* realloc (void* pointer, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    // Releases are passed on uncounted, so the totals cover allocations only.
    void free (void* pointer) noexcept { __libc_free (pointer); }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    // Reports failure through the return value and leaves the result pointer untouched, unlike the
    // functions above, which return null.
    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        if (void* pointer = __libc_memalign (alignment, size))
        {
            *result = pointer;
            return 0;
        }
        return ENOMEM;
    }
}

namespace
{
    // Does no counting here, since std::malloc lands in the replacement above and a second note
    // would count one allocation twice. Size 0 becomes 1, because operator new must return a
    // non-null pointer even for an empty request.
    void* allocateOrThrow (std::size_t size)
    {
        if (void* pointer = std::malloc (size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }

    // Goes straight to glibc, past the counting replacements, so it has to note the allocation
    // itself.
    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        if (void* pointer = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms hand malloc's null to the caller instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

// Every form of new above takes its memory from glibc's heap, aligned or not, so free is the right
// partner for all the delete forms and the size and alignment arguments can be ignored.
void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
#endif

namespace
{
    // GTEST_SKIP returns only from the function it stands in, so each test must check IsSkipped
    // afterwards and return by itself.
    void skipWithoutCounting()
    {
       #if ! WENDLE_COUNT_ALLOCATIONS
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";
       #endif
    }
}

// Guards the other tests: if the replacements were not linked in, their zero counts would prove
// nothing.
TEST (AudioThreadAllocations, CounterSeesNewAndMalloc)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    long counted = 0;
    {
        AllocationScope scope;
        std::vector<int> viaNew (100);
        juce::HeapBlock<float> viaMalloc (100);
        juce::AudioBuffer<float> buffer (2, 100);
        counted = scope.count();
    }
    // One allocation each for the vector, the heap block and the audio buffer. The bound is a
    // minimum, as a container may allocate more than once.
    EXPECT_GE (counted, 3);
}

TEST (AudioThreadAllocations, EngineProcessAllocatesNothingOncePrepared)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    constexpr int maximumBlock = 512;
    EngineFixture f;
    // Prepared once for the whole test. Later parameter changes are not followed by another
    // prepare, so whatever process does in response to them is counted.
    f.engine->prepare (48000.0, maximumBlock);

    // Inputs prepared up front; process then runs on views into them.
    const auto mainSource = makeNoise (2, maximumBlock, 1);
    const auto stereoSidechain = makeNoise (2, maximumBlock, 2);
    const auto monoSidechain = makeNoise (1, maximumBlock, 3);
    juce::AudioBuffer<float> work (2, maximumBlock);

    struct Topology { bool lowOn, highOn; };
    struct Detection { int trigger, source, split; };
    const Topology topologies[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    // The first entry has trigger 0; the other four run trigger 1 through each pairing of source
    // and split.
    const Detection detections[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 1, 1, 0 }, { 1, 0, 1 }, { 1, 0, 0 } };
    const int blockSizes[] = { maximumBlock, 1, 17, 64, 3, 256, 511, maximumBlock, 128 };
    const juce::AudioBuffer<float>* sidechains[] = { nullptr, &monoSidechain, &stereoSidechain };

    long total = 0;
    int calls = 0;
    for (const auto& topology : topologies)
        for (const auto& detection : detections)
        {
            // Parameter changes are the host's business, outside the counted region.
            f.setBands (topology.lowOn, topology.highOn);
            for (int b = 0; b < numBands; ++b)
            {
                f.host.setBand (ParamIDs::wendleTrigger, b, (float) detection.trigger);
                f.host.setBand (ParamIDs::scSource, b, (float) detection.source);
                f.host.setBand (ParamIDs::scSplit, b, (float) detection.split);
            }
            f.host.set (ParamIDs::crossoverLow, calls % 2 == 0 ? 200.0f : 400.0f);

            AllocationScope scope;
            for (int channels = 1; channels <= 2; ++channels)
                for (const auto* sidechain : sidechains)
                    for (int n : blockSizes)
                    {
                        // Refills the working buffer from the source, so that each call starts
                        // from the same noise. The copy goes into existing memory and is free to
                        // sit in the counted region.
                        for (int c = 0; c < channels; ++c)
                            work.copyFrom (c, 0, mainSource, c, 0, n);
                        // Refers to the samples in work instead of owning any, and the few channel
                        // pointers fit inside the buffer object, so building the view does not
                        // allocate.
                        juce::AudioBuffer<float> main (work.getArrayOfWritePointers(), channels, 0, n);
                        if (sidechain != nullptr)
                        {
                            // The constructor for referring to outside memory takes writable
                            // pointers, while the source is const.
                            juce::AudioBuffer<float> sidechainView (const_cast<float* const*> (sidechain->getArrayOfReadPointers()),
                                                                    sidechain->getNumChannels(), 0, n);
                            f.engine->process (main, &sidechainView);
                        }
                        else
                        {
                            f.engine->process (main, nullptr);
                        }
                        ++calls;
                    }
            total += scope.count();
            // The count is read before any message is built, and the text is streamed only on
            // failure, so reporting cannot disturb it.
            EXPECT_EQ (scope.count(), 0) << "bands " << topology.lowOn << topology.highOn << ", trigger "
                                         << detection.trigger << " source " << detection.source << " split "
                                         << detection.split;
        }

    EXPECT_EQ (total, 0);
    // Shows that the loops really ran: 4 topologies, 5 detections, 2 channel counts, 3 sidechains
    // and 9 block sizes make 1080 calls.
    EXPECT_GT (calls, 500);
}

TEST (AudioThreadAllocations, RestartsInsideBlocksAndBadSamplesAllocateNothing)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    // Clicks that fire inside the blocks, several per block at the longest, and NaN and
    // infinities in the main input and the sidechain, so that the curves restart mid-block and
    // the sidechain is read from its cleaned copy.
    constexpr int maximumBlock = 2048;
    constexpr int length = 48000;
    auto main = makeNoise (2, length, 5);
    // Turns the noise down to a twentieth so that the 0.9 clicks stand out from it.
    main.applyGain (0.05f);
    juce::AudioBuffer<float> clicks (2, length);
    clicks.clear();
    // Places a click every 1700 samples from 1500 to 47400, which is 28 per channel.
    for (int c = 0; c < 2; ++c)
        for (int i = 1500; i < length; i += 1700)
        {
            main.setSample (c, i, 0.9f);
            clicks.setSample (c, i, 0.9f);
        }
    // The bad samples sit in different channels and seven samples apart, for example NaN at 333 in
    // the main input and infinity at 340 in the sidechain.
    for (const int i : { 333, 9000, 20000 })
    {
        main.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        clicks.setSample (1, i + 7, -std::numeric_limits<float>::infinity());
    }
    const int blockSizes[] = { 2048, 700, 64, 1, 1999, 256, 17 };

    struct Setup { bool lowOn, highOn; int source, split; };
    for (const auto& setup : { Setup { false, false, 0, 0 }, Setup { true, true, 0, 1 }, Setup { true, true, 1, 1 },
                               Setup { true, false, 1, 0 }, Setup { false, true, 1, 1 } })
    {
        // A fresh engine for each setup, so no detector state carries over. Here the parameters
        // are set before prepare.
        EngineFixture f;
        f.setBands (setup.lowOn, setup.highOn);
        for (int b = 0; b < numBands; ++b)
        {
            f.armBand (b, setup.source, setup.split);
            f.host.setBand (ParamIDs::wendleEnvMode, b, (float) (b % 2));
        }
        f.engine->prepare (48000.0, maximumBlock);

        // Copied outside the scope, because the copy allocates and processing overwrites it.
        auto work = main;
        long counted = 0;
        {
            AllocationScope scope;
            for (int start = 0, k = 0; start < length; ++k)
            {
                // Cycles through the seven sizes and cuts the last block to fit. One round covers
                // 5085 samples, so nine rounds reach 45765, then come 2048 and a final 187 in
                // place of 700.
                const int n = juce::jmin (blockSizes[k % 7], length - start);
                juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, start, n);
                juce::AudioBuffer<float> sidechainView (clicks.getArrayOfWritePointers(), 2, start, n);
                f.engine->process (view, &sidechainView);
                start += n;
            }
            counted = scope.count();
        }

        EXPECT_EQ (counted, 0) << "bands " << setup.lowOn << setup.highOn << ", source " << setup.source
                               << " split " << setup.split;
        // Without onsets the curves would not have restarted and a count of zero would say little.
        // More than 10 of the 28 clicks must have been detected.
        EXPECT_GT (f.engine->getDetectorMeterSnapshot (Band::mid).onsetCount, 10);
    }
}

TEST (AudioThreadAllocations, ProcessorBlockAllocatesNothingOncePrepared)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    auto processor = std::make_unique<OrvoWendleProcessor>();
    // Widens the second input bus, if there is one, to stereo. This has to happen before
    // preparing, and before the channel count is read for the buffer.
    auto layout = processor->getBusesLayout();
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor->setBusesLayout (layout));
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    // Counts the channels of all input buses, since processBlock receives them side by side in one
    // buffer.
    auto buffer = makeNoise (processor->getTotalNumInputChannels(), 512, 4);
    juce::MidiBuffer midi;

    long counted = 0;
    {
        AllocationScope scope;
        for (int n : { 512, 64, 1, 300, 512 })
        {
            // Each view starts at sample 0 again, so later calls run over what earlier ones left
            // there. Only the allocations matter, not the sound.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, n);
            processor->processBlock (view, midi);
        }
        counted = scope.count();
    }
    EXPECT_EQ (counted, 0);
}

TEST (EditorFrameAllocations, AnalyserFeedAllocatesNothing)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    ParameterHost host;
    SampleFifo fifo;
    SpectrumAnalyzerComponent analyser { fifo, juce::Colours::orange };
    analyser.getSampleRate = [] { return 44100.0; };
    analyser.setParameterTree (&host.apvts);
    analyser.setBounds (0, 0, 984, 62);

    std::vector<float> samples ((size_t) SampleFifo::capacity, 0.3f);
    long counted = 0;
    // Starts with a full capacity's worth of samples, then smaller amounts. No drain goes
    // uncounted, so even the first may not allocate.
    for (int n : { SampleFifo::capacity, 1000, 30, 2048 })
    {
        // Pushed before the scope opens, so that only the reading side is measured.
        fifo.push (samples.data(), n);
        AllocationScope scope;
        analyser.drainOutputFifo();
        counted += scope.count();
    }
    EXPECT_EQ (counted, 0);
    // Confirms that the drain consumed the samples; one that returned early would also have
    // counted zero.
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (EditorFrameAllocations, BandRowTickAllocatesNothing)
{
    skipWithoutCounting();
    if (IsSkipped())
        return;

    auto processor = std::make_unique<OrvoWendleProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    // Holds on to the processor by reference, so it is declared after it and destroyed first.
    BandControlRow row { *processor };
    row.setBounds (0, 0, 996, 132);

    auto buffer = makeNoise (processor->getTotalNumInputChannels(), 512, 9);
    juce::MidiBuffer midi;
    // Takes the plain choice index and converts it, as setValueNotifyingHost expects a value from
    // 0 to 1.
    const auto setChoice = [&] (const char* id, float index)
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (index));
    };

    // Each tick drains every detector feed, runs the spectrum and steps the lamp; the one the
    // view listens to moves with the trigger, the source and the split.
    long counted = 0;
    int ticks = 0;
    for (const auto& [trigger, split] : { std::pair { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f } })
    {
        setChoice ("wendle_trigger_mid", trigger);
        setChoice ("sc_split_mid", split);
        row.tick();  // settles the mode state outside the count

        // Twelve blocks of 512 are 6144 samples per mode, and three modes make 36 counted ticks.
        for (int block = 0; block < 12; ++block)
        {
            // Processing works in place, so each block gets its own copy of the noise. Both the
            // copy and the processing stay outside the scope, leaving the tick alone to be
            // counted.
            juce::AudioBuffer<float> copy (buffer);
            processor->processBlock (copy, midi);

            AllocationScope scope;
            row.tick();
            // Added up per tick, because each new scope resets the total.
            counted += scope.count();
            ++ticks;
        }
    }
    EXPECT_EQ (counted, 0) << "over " << ticks << " ticks";
}
