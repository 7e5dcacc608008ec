#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// One point of a band's scope trace: what the scope draws for 1/250 s of audio.
struct ScopePoint
{
    // Flag bits: the band ran in this point (it has a level and a gain), its detector was armed.
    static constexpr std::uint8_t activeFlag = 1;
    static constexpr std::uint8_t armedFlag = 2;
    static constexpr std::uint8_t firedFlag = 4;

    float level = 0.0f;          // peak |x| of the band before shaping, all channels
    float gain = 1.0f;           // lowest linear gain the player applied (its minGain)
    float peakFlux = 0.0f;       // detector trace: highest peak flux of the blocks in the point
    float threshold = 0.0f;      // detector trace: threshold of the latest armed block
    float sidechainLevel = 0.0f; // peak |x| of the sidechain's first channel (same in every band)
    std::uint8_t flags = 0;

    bool isActive() const noexcept { return (flags & activeFlag) != 0; }
    bool isArmed() const noexcept { return (flags & armedFlag) != 0; }
    bool fired() const noexcept { return (flags & firedFlag) != 0; }
};

// The engine's store of scope traces: a ring of the newest points of each band, one point per
// sampleRate / 250 samples, all bands on the same time grid.
//
// Threading: the audio thread is the only writer (prepare, clear and the block calls); any one
// other thread may read with readLatest at any time. Nothing locks or allocates. The writer
// announces which points it is about to overwrite (claimIndex) before touching their slots and
// publishes finished points with writeIndex; a reader copies, then re-reads the claim and drops
// the oldest points whose slots may have been rewritten while it copied. What it returns is
// therefore always whole points in time order, newest last.
class ScopeHistory
{
public:
    static constexpr int pointsPerBand = 2048;
    static constexpr double pointsPerSecond = 250.0;
    static constexpr int numBands = 3;

    ScopeHistory();

    // Audio thread, not while a block is open. Starts a fresh, empty history at the new rate.
    void prepare (double sampleRate, int maximumBlockSize) noexcept;

    // Audio thread, not while a block is open. Forgets every point; readers see an empty history.
    void clear() noexcept;

    // Audio thread, per block, in this order: blockStart, then per band any of the captures and
    // detector traces, then blockEnd.
    void blockStart (int numSamples) noexcept;
    void captureBeforeShaping (int band, const juce::AudioBuffer<float>& bandSignal) noexcept;
    void captureAfterShaping (int band, float minGain) noexcept;
    // firePositions: where in the block the band's curve restarted (ascending, 0..block length);
    // each marks the point that holds that sample.
    void detectorTrace (int band, float peakFlux, float threshold, const int* firePositions = nullptr,
                        int numFires = 0) noexcept;
    // The sidechain as the host handed it; taken only when it has a channel and the whole block.
    void blockEnd (const juce::AudioBuffer<float>* sidechain) noexcept;

    // Any thread. Copies up to maxPoints of the newest points of the band into destination,
    // oldest first, and returns how many it copied. newestPointIndex, when given, receives the
    // running index of the newest copied point (it grows by 250 per second of audio; -1 when
    // nothing was copied), so a display can scroll by exactly the points that arrived.
    int readLatest (int band, ScopePoint* destination, int maxPoints,
                    std::int64_t* newestPointIndex = nullptr) const noexcept;

    // Any thread: the running index one past the newest finished point.
    std::int64_t getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    double getSamplesPerPoint() const noexcept { return samplesPerPoint; }

private:
    struct Slot
    {
        std::atomic<float> level { 0.0f };
        std::atomic<float> gain { 1.0f };
        std::atomic<float> peakFlux { 0.0f };
        std::atomic<float> threshold { 0.0f };
        std::atomic<std::uint8_t> flags { 0 };
    };

    // Values of one band gathered over the part of a point seen so far.
    struct Accumulator
    {
        float level = 0.0f;
        float gain = 1.0f;
        float peakFlux = 0.0f;
        float threshold = 0.0f;
        std::uint8_t flags = 0;
    };

    // Fire marks kept per band and block; further fires in one block mark nothing more.
    static constexpr int maxFireMarks = 64;

    // What one block told the history about one band.
    struct BlockValues
    {
        bool captured = false;
        bool shaped = false;
        bool traced = false;
        float gain = 1.0f;
        float peakFlux = 0.0f;
        float threshold = 0.0f;
        int numFires = 0;
        std::array<int, maxFireMarks> firePositions {}; // sample indices in the block
    };

    // A block covers at most this many segments that are written: the last pointsPerBand
    // finished points plus the unfinished one at its end.
    static constexpr int maxSegments = pointsPerBand + 1;

    static bool isValidBand (int band) noexcept { return band >= 0 && band < numBands; }
    std::int64_t pointBoundary (std::int64_t pointsSinceEpoch) const noexcept;
    void peaksPerSegment (const juce::AudioBuffer<float>& signal, int numChannels, float* peaks,
                          bool accumulate) const noexcept;
    static void merge (Accumulator& into, const Accumulator& from) noexcept;
    bool firesInSegment (const BlockValues& values, int segment) const noexcept;

    std::array<std::array<Slot, pointsPerBand>, numBands> slots;
    std::array<std::atomic<float>, pointsPerBand> sidechainSlots;

    std::atomic<std::int64_t> writeIndex { 0 }; // points before it are finished and visible
    std::atomic<std::int64_t> claimIndex { 0 }; // slots of points before it may be rewritten
    std::atomic<std::int64_t> validFrom { 0 };  // points before it were cleared

    // Audio thread only.
    double samplesPerPoint = 44100.0 / pointsPerSecond;
    std::int64_t epochPoint = 0;           // point index at which the present time grid starts
    std::int64_t samplesSinceEpoch = 0;    // first sample of the open block, from the epoch
    int blockLength = 0;
    int completedInBlock = 0;              // points that end inside the open block
    int firstSegment = 0;                  // segments before it are not staged (huge blocks)
    int numSegments = 0;                   // staged segments of the open block
    std::array<int, maxSegments + 1> segmentBounds {}; // staged segment i is [i, i + 1) of these
    std::array<std::array<float, maxSegments>, numBands> stagedLevels {};
    std::array<float, maxSegments> stagedSidechain {};
    std::array<BlockValues, numBands> blockValues {};
    std::array<Accumulator, numBands> partial {};
    float partialSidechain = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (ScopeHistory)
};
