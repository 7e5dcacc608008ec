/*
 * Cuts incoming audio blocks into points on a fixed time grid and keeps the newest ones in a ring
 * that another thread can copy without locking. blockStart works out where the grid falls inside
 * the block, the capture and trace calls stage values for the block, and blockEnd combines them,
 * writes the finished points to the slots and carries the unfinished one in partial. Point indices
 * run on across clear, and a point lives in the slot given by its index modulo pointsPerBand. The
 * calls must come in that order, because staging and writing both depend on the segments
 * blockStart leaves behind.
 */
#include "engine/ScopeHistory.h"

#include "engine/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr double fallbackSampleRate = 44100.0;

    // floor for the sample and point positions, which are never negative: the cast truncates.
    std::int64_t floorToInt (double x) noexcept
    {
        // 9.0e18 lies below 2^63, about 9.22e18, so the quick cast cannot overflow.
        return x >= 0.0 && x < 9.0e18 ? (std::int64_t) x : (std::int64_t) std::floor (x);
    }
}

ScopeHistory::ScopeHistory()
{
    // Before C++20 a default-constructed std::atomic holds no defined value, and unlike the
    // members of Slot these have no initialiser of their own.
    for (auto& level : sidechainSlots)
        level.store (0.0f, std::memory_order_relaxed);
}

void ScopeHistory::prepare (double sampleRate, int) noexcept
{
    // A zero, negative or non-finite rate would make samplesPerPoint useless as a divisor in
    // blockStart.
    const double rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : fallbackSampleRate;
    // This need not be whole: 48000 Hz gives 192 samples per point, 44100 Hz gives 176.4.
    samplesPerPoint = rate / pointsPerSecond;
    clear();
}

void ScopeHistory::clear() noexcept
{
    // Indices only ever grow, so a reader never mistakes old slots for new points: the points
    // before the present write index simply stop being valid.
    const auto now = writeIndex.load (std::memory_order_relaxed);
    // Readers start at validFrom, so raising it to the write index empties the history without
    // touching a slot.
    validFrom.store (now, std::memory_order_release);
    // The grid restarts here: boundaries are counted from this point and samplesSinceEpoch from
    // this moment, so a new samplesPerPoint never has to fit the old points.
    epochPoint = now;
    samplesSinceEpoch = 0;
    blockLength = 0;
    completedInBlock = 0;
    firstSegment = 0;
    numSegments = 0;
    partial.fill ({});
    blockValues.fill ({});
    partialSidechain = 0.0f;
}

// Multiplying from the epoch, rather than adding a rounded length per point, keeps the grid from
// drifting. At 176.4 samples per point the boundaries are 0, 176, 352, 529, so points are 176 or
// 177 samples long.
std::int64_t ScopeHistory::pointBoundary (std::int64_t pointsSinceEpoch) const noexcept
{
    return floorToInt ((double) pointsSinceEpoch * samplesPerPoint);
}

// Splits the block at the point boundaries inside it. At 44100 Hz a first block of 512 samples has
// boundaries at 176 and 352, which gives two finished points and an unfinished one, with bounds 0,
// 176, 352, 512. The next block starts at sample 512 inside point 2, whose boundary at 529 becomes
// bound 17.
void ScopeHistory::blockStart (int numSamples) noexcept
{
    blockValues.fill ({});
    blockLength = juce::jmax (0, numSamples);
    completedInBlock = 0;
    firstSegment = 0;
    numSegments = 0;

    if (blockLength == 0)
        return;

    // The unfinished point carried over from the block before, counted from the epoch; it is the
    // first one this block can add to.
    const auto open = writeIndex.load (std::memory_order_relaxed) - epochPoint;
    const auto endSample = samplesSinceEpoch + blockLength;

    // The last point that starts at or before the block's end; rounding of the estimate is
    // corrected against the exact boundaries.
    auto last = juce::jmax (open, floorToInt ((double) endSample / samplesPerPoint));
    while (pointBoundary (last + 1) <= endSample)
        ++last;
    while (last > open && pointBoundary (last) > endSample)
        --last;

    // A point that ends exactly at the block's end counts as finished, and the segment after it is
    // then empty. At 192 samples per point, a first block of 192 gives the bounds 0, 192, 192.
    completedInBlock = (int) (last - open);
    const int segmentsInBlock = completedInBlock + 1;
    // A block that finishes more points than the ring holds stages the newest ones. With 3000
    // finished points there are 3001 segments, so the first 952 are skipped and 2048 finished
    // points plus the open one remain.
    firstSegment = juce::jmax (0, segmentsInBlock - maxSegments);
    numSegments = segmentsInBlock - firstSegment;

    for (int i = 0; i <= numSegments; ++i)
    {
        // The open point usually began in an earlier block, which makes its start negative here;
        // the clamp below moves it to sample 0.
        const auto start = pointBoundary (open + firstSegment + i) - samplesSinceEpoch;
        segmentBounds[(size_t) i] = (int) juce::jlimit ((std::int64_t) 0, (std::int64_t) blockLength, start);
    }
    // The unfinished segment stops at the block's end, although its point runs on.
    segmentBounds[(size_t) numSegments] = blockLength;
}

// Finds the peak magnitude of each staged segment over the first numChannels channels. With
// accumulate set, the values already in peaks act as a floor, so repeated calls keep the highest.
// An empty segment, or one past the end of a short signal, adds nothing.
void ScopeHistory::peaksPerSegment (const juce::AudioBuffer<float>& signal, int numChannels,
                                    float* peaks, bool accumulate) const noexcept
{
    const int available = signal.getNumSamples();

    for (int i = 0; i < numSegments; ++i)
    {
        const int start = segmentBounds[(size_t) i];
        const int end = juce::jmin (segmentBounds[(size_t) i + 1], available);
        float peak = accumulate ? peaks[i] : 0.0f;

        // A buffer marked clear holds silence, whatever its memory says.
        if (end > start && ! signal.hasBeenCleared())
        {
            const auto* const* channels = signal.getArrayOfReadPointers();

            // Channels in pairs, one pass over each pair.
            for (int channel = 0; channel < numChannels; channel += 2)
                peak = vector_math::peakMagnitude (channels[channel] + start,
                                                   channel + 1 < numChannels ? channels[channel + 1] + start : nullptr,
                                                   end - start, peak);
        }

        peaks[i] = peak;
    }
}

// May be called more than once per band in a block: the first call overwrites what an earlier
// block staged, later ones keep the higher peak. Without an open block there are no segments and
// the call is ignored.
void ScopeHistory::captureBeforeShaping (int band, const juce::AudioBuffer<float>& bandSignal) noexcept
{
    if (! isValidBand (band) || numSegments == 0 || bandSignal.getNumChannels() <= 0)
        return;

    auto& values = blockValues[(size_t) band];
    peaksPerSegment (bandSignal, bandSignal.getNumChannels(), stagedLevels[(size_t) band].data(),
                     values.captured);
    values.captured = true;
}

void ScopeHistory::captureAfterShaping (int band, float minGain) noexcept
{
    if (! isValidBand (band))
        return;

    auto& values = blockValues[(size_t) band];
    // The first call replaces the default of 1, so a gain above 1 is kept too; later calls can
    // only lower it. blockEnd uses this gain only if the band was also captured.
    values.gain = values.shaped ? juce::jmin (values.gain, minGain) : minGain;
    values.shaped = true;
}

void ScopeHistory::detectorTrace (int band, float peakFlux, float threshold, const int* firePositions,
                                  int numFires) noexcept
{
    if (! isValidBand (band))
        return;

    auto& values = blockValues[(size_t) band];
    // The highest flux of the block's calls wins, while the threshold is that of the last call.
    values.peakFlux = values.traced ? juce::jmax (values.peakFlux, peakFlux) : peakFlux;
    values.threshold = threshold;
    values.traced = true;

    // Positions from several calls are appended until maxFireMarks is reached.
    for (int k = 0; firePositions != nullptr && k < numFires && values.numFires < maxFireMarks; ++k)
        values.firePositions[(size_t) values.numFires++] = firePositions[k];
}

bool ScopeHistory::firesInSegment (const BlockValues& values, int segment) const noexcept
{
    const int start = segmentBounds[(size_t) segment];
    const int end = segmentBounds[(size_t) segment + 1];

    // A restart just after the block's last sample is marked on the point of that last sample.
    for (int k = 0; k < values.numFires; ++k)
    {
        // In a block of 512 a position of 512 becomes 511. This also keeps the mark out of an
        // empty last segment, whose start equals its end.
        const int position = juce::jlimit (0, blockLength - 1, values.firePositions[(size_t) k]);
        if (position >= start && position < end)
            return true;
    }

    return false;
}

// Adds later values to earlier ones of the same point, so the order of the arguments matters: the
// threshold comes from the later side. Level and flux keep the maximum and gain the minimum.
// Without the flag checks, the default gain of 1 from an idle stretch would hide a gain above 1.
void ScopeHistory::merge (Accumulator& into, const Accumulator& from) noexcept
{
    // A value counts only from the blocks in which the band ran or its detector was armed.
    const bool intoActive = (into.flags & ScopePoint::activeFlag) != 0;
    const bool intoArmed = (into.flags & ScopePoint::armedFlag) != 0;

    if ((from.flags & ScopePoint::activeFlag) != 0)
    {
        into.level = intoActive ? juce::jmax (into.level, from.level) : from.level;
        into.gain = intoActive ? juce::jmin (into.gain, from.gain) : from.gain;
    }

    if ((from.flags & ScopePoint::armedFlag) != 0)
    {
        into.peakFlux = intoArmed ? juce::jmax (into.peakFlux, from.peakFlux) : from.peakFlux;
        into.threshold = from.threshold;
    }

    into.flags = (std::uint8_t) (into.flags | from.flags);
}

// Closes the block: publishes the points that ended in it, then keeps the rest for the next one.
// An empty block returns early and leaves the unfinished point as it was.
void ScopeHistory::blockEnd (const juce::AudioBuffer<float>* sidechain) noexcept
{
    if (blockLength == 0)
        return;

    // A sidechain shorter than the block counts as silence as a whole, so no point mixes real
    // samples with missing ones.
    const bool sidechainUsable = sidechain != nullptr && sidechain->getNumChannels() > 0
                                 && sidechain->getNumSamples() >= blockLength;
    if (sidechainUsable)
        peaksPerSegment (*sidechain, 1, stagedSidechain.data(), false);
    else
        std::fill (stagedSidechain.begin(), stagedSidechain.begin() + numSegments, 0.0f);

    // What band b contributes to staged segment i of this block.
    const auto segmentValues = [this] (int b, int i)
    {
        const auto& values = blockValues[(size_t) b];
        Accumulator a;
        if (values.captured)
        {
            a.level = stagedLevels[(size_t) b][(size_t) i];
            a.gain = values.gain;
            a.flags |= ScopePoint::activeFlag;
        }
        if (values.traced)
        {
            a.peakFlux = values.peakFlux;
            a.threshold = values.threshold;
            a.flags |= ScopePoint::armedFlag;
            // A fire is marked where it restarted the curve.
            if (values.numFires > 0 && firesInSegment (values, i))
                a.flags |= ScopePoint::firedFlag;
        }
        return a;
    };

    // The audio thread is the sole writer of this index, so it can read its own value relaxed.
    const auto base = writeIndex.load (std::memory_order_relaxed);

    if (completedInBlock > 0)
    {
        // Announce the slots about to be rewritten before touching them; the release fence
        // pairs with the reader's acquire fence, so a reader that saw any new slot value also
        // sees this claim and drops that point.
        claimIndex.store (base + completedInBlock, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        // The last staged segment is left out because its point is not finished.
        for (int i = 0; i < numSegments - 1; ++i)
        {
            const auto point = base + firstSegment + i;
            const auto slotIndex = (size_t) (point % pointsPerBand);
            // Only the block's first segment can belong to a point begun earlier. When early
            // segments were skipped, that point is too old for the ring and is dropped.
            const bool continuesPartial = firstSegment + i == 0;

            for (int b = 0; b < numBands; ++b)
            {
                Accumulator a = segmentValues (b, i);
                if (continuesPartial)
                {
                    Accumulator carried = partial[(size_t) b];
                    merge (carried, a);
                    a = carried;
                }

                auto& slot = slots[(size_t) b][slotIndex];
                slot.level.store (a.level, std::memory_order_relaxed);
                slot.gain.store (a.gain, std::memory_order_relaxed);
                slot.peakFlux.store (a.peakFlux, std::memory_order_relaxed);
                slot.threshold.store (a.threshold, std::memory_order_relaxed);
                slot.flags.store (a.flags, std::memory_order_relaxed);
            }

            const float sidechainLevel = continuesPartial ? juce::jmax (partialSidechain, stagedSidechain[(size_t) i])
                                                          : stagedSidechain[(size_t) i];
            sidechainSlots[slotIndex].store (sidechainLevel, std::memory_order_relaxed);
        }

        // The release makes the relaxed slot stores above visible to a reader that acquires this
        // index. It also counts skipped points, so the index keeps pace with the audio.
        writeIndex.store (base + completedInBlock, std::memory_order_release);
    }

    // The unfinished point at the block's end carries over into the next block.
    const int last = numSegments - 1;
    // An empty segment still gets the block's gain, flux and threshold from segmentValues; without
    // this check they would leak into a point that holds none of the block's samples.
    const bool lastIsEmpty = segmentBounds[(size_t) last] >= segmentBounds[(size_t) last + 1];

    for (int b = 0; b < numBands; ++b)
    {
        // No boundary fell in this block, so its single segment extends the same point.
        if (completedInBlock == 0)
            merge (partial[(size_t) b], segmentValues (b, last));
        else
            partial[(size_t) b] = lastIsEmpty ? Accumulator {} : segmentValues (b, last);
    }

    if (completedInBlock == 0)
        partialSidechain = juce::jmax (partialSidechain, stagedSidechain[(size_t) last]);
    else
        partialSidechain = lastIsEmpty ? 0.0f : stagedSidechain[(size_t) last];

    samplesSinceEpoch += blockLength;
    // With no open block, a second blockEnd does nothing and a late captureBeforeShaping is
    // ignored.
    blockLength = 0;
    numSegments = 0;
}

int ScopeHistory::readLatest (int band, ScopePoint* destination, int maxPoints,
                              std::int64_t* newestPointIndex) const noexcept
{
    if (newestPointIndex != nullptr)
        *newestPointIndex = -1;

    if (! isValidBand (band) || destination == nullptr || maxPoints <= 0)
        return 0;

    // Acquiring the index makes the values of all points before it visible to the loads below.
    const auto end = writeIndex.load (std::memory_order_acquire);
    const auto wanted = (std::int64_t) juce::jmin (maxPoints, pointsPerBand);
    const auto begin = juce::jmax (validFrom.load (std::memory_order_acquire), end - wanted);
    if (begin >= end)
        return 0;

    const auto& bandSlots = slots[(size_t) band];
    int count = (int) (end - begin);

    for (int i = 0; i < count; ++i)
    {
        const auto slotIndex = (size_t) ((begin + i) % pointsPerBand);
        const auto& slot = bandSlots[slotIndex];
        auto& point = destination[i];
        point.level = slot.level.load (std::memory_order_relaxed);
        point.gain = slot.gain.load (std::memory_order_relaxed);
        point.peakFlux = slot.peakFlux.load (std::memory_order_relaxed);
        point.threshold = slot.threshold.load (std::memory_order_relaxed);
        point.flags = slot.flags.load (std::memory_order_relaxed);
        point.sidechainLevel = sidechainSlots[slotIndex].load (std::memory_order_relaxed);
    }

    // Points whose slots the writer may have started rewriting while we copied are dropped.
    std::atomic_thread_fence (std::memory_order_acquire);
    // Point p shares its slot with p + pointsPerBand, so a claim up to index c endangers the
    // points before c - 2048. If the copy began at 1000 and the claim has reached 3050, points
    // 1000 and 1001 are dropped.
    const auto firstIntact = claimIndex.load (std::memory_order_relaxed) - pointsPerBand;
    const auto torn = juce::jmax ((std::int64_t) 0, firstIntact - begin);

    if (torn >= count)
        return 0;

    if (torn > 0)
    {
        count -= (int) torn;
        // The ranges overlap, which rules out memcpy. Dropping from the front leaves the newest
        // point last, so its index is still end - 1.
        std::memmove (destination, destination + torn, (size_t) count * sizeof (ScopePoint));
    }

    if (newestPointIndex != nullptr)
        *newestPointIndex = end - 1;

    return count;
}
