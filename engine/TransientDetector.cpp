/*
 * Watches one band's signal for onsets and publishes what it finds as meters that other threads
 * can read. process glides frequency and size towards their parameters, turns them into a
 * high-pass and a low-pass cut-off, filters a copy of the signal unless the range is full, and
 * passes the result to the onset detector. Its return value and the fire count describe the latest
 * block, while the onset and suppressed meters add up over time. prepare must come before process,
 * since it sizes the scratch buffer and sets up the filters.
 */
#include "engine/TransientDetector.h"

#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double fallbackSampleRate = 48000.0;
    constexpr double topFrequencyHz = 20000.0;
    // The filter design uses a tangent that grows without bound at half the sample rate, so the
    // edges stay one per cent below it: at 22050 Hz the top is 10914.75 Hz.
    constexpr double nyquistMargin = 0.99;

    constexpr float minFrequencyHz = 20.0f;
    constexpr float maxFrequencyHz = 20000.0f;
    // Half an octave at size 0 up to ten octaves at size 1.
    constexpr double minOctaves = 0.5;
    constexpr double octaveRange = 9.5;

    constexpr float defaultFrequencyHz = minFrequencyHz;
    constexpr float defaultSize = 1.0f;
    constexpr float defaultSensitivity = 0.5f;

    // sc_freq at its bottom with sc_size at its top is the whole spectrum: no filtering.
    constexpr float fullRangeMaxFrequency = 20.5f;
    constexpr float fullRangeMinSize = 0.999f;

    constexpr double glideSeconds = 0.02;
    // Even when prepared for 512 samples the scratch buffer holds 8192, so longer blocks up to
    // that length are still filtered.
    constexpr int minScratchSamples = 8192;
    constexpr int numScratchChannels = 2;

    double effectiveSampleRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    }
}

// Turns the lower edge and a width into two cut-offs that stay at least half an octave apart. At
// 48000 Hz, 1000 Hz with size 0.1 spans 1.45 octaves and ends near 2732 Hz; 20 Hz with size 1
// would reach 20480 Hz and is cut to 20000. Values that are not finite fall back to 20 Hz and full
// size.
std::pair<float, float> detectorBandEdges (float freq, float size, double sampleRate) noexcept
{
    const auto maxF = std::min (topFrequencyHz, effectiveSampleRate (sampleRate) * 0.5 * nyquistMargin);
    const auto sqrt2 = std::sqrt (2.0);

    const auto f = std::isfinite (freq) ? (double) freq : (double) minFrequencyHz;
    // The lower edge stops half an octave under the top, about 14142 Hz at 48000 Hz, which leaves
    // room for the narrowest band.
    const auto lo = std::min (std::max (f, (double) minFrequencyHz), maxF / sqrt2);

    const auto s = std::isfinite (size) ? std::clamp ((double) size, 0.0, 1.0) : 1.0;
    // At size 0 both terms of the maximum are lo times the square root of two; the second guards
    // the minimum width against rounding.
    const auto hi = std::min (std::max (lo * std::pow (2.0, s * octaveRange + minOctaves), lo * sqrt2), maxF);

    return { (float) lo, (float) hi };
}

//==============================================================================
void TransientDetector::bindParameters (juce::AudioProcessorValueTreeState& state, int band)
{
    // These point at values owned by the state, which must therefore outlive their use here.
    freqParameter = state.getRawParameterValue (bandParamId (ParamIDs::scFreq, band));
    sizeParameter = state.getRawParameterValue (bandParamId (ParamIDs::scSize, band));
    sensitivityParameter = state.getRawParameterValue (bandParamId (ParamIDs::scSensitivity, band));
}

void TransientDetector::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;

    onset.prepare (sampleRate);
    onset.reset();
    onset.setPreFilterFrequencyNow (OnsetDetector::minPreFilterHz);

    const auto scratchLength = std::max (minScratchSamples, blockSize);

    // Resizing can allocate, so it happens here and not in process, and only when the dimensions
    // differ.
    if (scratch.getNumChannels() != numScratchChannels || scratch.getNumSamples() != scratchLength)
        scratch.setSize (numScratchChannels, scratchLength);

    scratch.clear();

    // The filters run at the same rate the band edges assume, so an unknown rate stays sane.
    const juce::dsp::ProcessSpec processSpec { effectiveSampleRate (sampleRate),
                                        (juce::uint32) std::max (1, blockSize),
                                        (juce::uint32) numScratchChannels };
    lowEdgeFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highEdgeFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    // The filters need their sample rate before applyBandEdges sets a cut-off, because the
    // coefficients depend on both.
    lowEdgeFilter.prepare (processSpec);
    highEdgeFilter.prepare (processSpec);

    // 960 steps at 48000 Hz. With an unknown rate there are no steps, and a new target is taken at
    // once.
    glideSteps = sampleRate > 0.0 ? (int) std::floor (sampleRate * glideSeconds) : 0;
    frequency.reset (glideSteps);
    // Frequency and size start at their present parameter values, so playback does not begin with
    // a glide.
    frequency.setCurrentAndTargetValue (std::max (minFrequencyHz, readParam (freqParameter, defaultFrequencyHz)));
    size.reset (glideSteps);
    size.setCurrentAndTargetValue (readSize());

    // NaN equals nothing, so applyBandEdges cannot return early and computes the edges for the new
    // sample rate.
    edgesFrequency = std::numeric_limits<float>::quiet_NaN();
    applyBandEdges();
    lowEdgeFilter.reset();
    highEdgeFilter.reset();
    // The analysis is already clear, so a first disabled block has nothing to reset.
    idle = true;
}

// Clears the analysis and the level meters but not the glides or the running onset and suppressed
// counts.
void TransientDetector::reset()
{
    resetAnalysis();
    idle = true;
    numFires = 0;

    clearLevelMeters();
    meters.fromSidechain.store (false, std::memory_order_relaxed);
    meters.enabled.store (false, std::memory_order_relaxed);
}

void TransientDetector::setRefractoryMs (float ms) noexcept
{
    onset.setRefractoryMs (ms);
}

//==============================================================================
bool TransientDetector::process (const juce::AudioBuffer<float>& signal, bool fromSidechain, bool enabled) noexcept
{
    meters.enabled.store (enabled, std::memory_order_relaxed);
    numFires = 0;

    if (! enabled)
    {
        // Only the first disabled block after running clears the analysis, so that a band
        // switched back on starts from an empty history instead of a stale one.
        if (! idle)
        {
            resetAnalysis();
            idle = true;
        }

        clearLevelMeters();
        meters.fromSidechain.store (false, std::memory_order_relaxed);
        return false;
    }

    // Set before the check for an empty block, so a later disabled block still clears the
    // analysis.
    idle = false;

    const auto numSamples = signal.getNumSamples();
    const auto numChannels = signal.getNumChannels();

    // An empty block moves no glide and leaves the level meters at their last values.
    if (numChannels <= 0 || numSamples <= 0)
        return false;

    meters.fromSidechain.store (fromSidechain, std::memory_order_relaxed);

    const float* left = signal.getReadPointer (0);
    const float* right = numChannels >= 2 ? signal.getReadPointer (1) : nullptr;

    // Must come before isFullRange and the filtering, which both use the values it moves.
    updateGlides (numSamples);

    // A block longer than prepared for is analysed unfiltered rather than growing the scratch
    // buffer on the audio thread.
    if (! isFullRange() && numSamples <= scratch.getNumSamples())
    {
        filterIntoScratch (left, right, numSamples);
        left = scratch.getReadPointer (0);

        if (right != nullptr)
            right = scratch.getReadPointer (1);
    }

    // Sensitivity is not glided: the parameter's present value holds for the whole block.
    onset.setSensitivity (readSensitivity());

    if (right != nullptr)
        onset.processStereo (left, right, numSamples);
    else
        onset.processMono (left, numSamples);

    meters.envelope.store (onset.getEnvelope(), std::memory_order_relaxed);
    meters.peakFlux.store (onset.getPeakFlux(), std::memory_order_relaxed);
    meters.threshold.store (onset.getThreshold(), std::memory_order_relaxed);
    meters.rearmLevel.store (onset.getRearmLevel(), std::memory_order_relaxed);

    // Adding instead of overwriting means that a reader slower than the block rate still sees the
    // onsets of blocks it missed. The level meters above show the latest block only.
    if (const auto onsets = onset.getOnsetCount(); onsets > 0)
        meters.onsetCount.fetch_add (onsets, std::memory_order_relaxed);

    if (const auto suppressed = onset.getSuppressedCount(); suppressed > 0)
        meters.suppressedCount.fetch_add (suppressed, std::memory_order_relaxed);

    numFires = onset.getNumFiresInBlock();
    return onset.hasFiredInBlock();
}

// Each value is loaded on its own, so a snapshot taken while process runs can mix values from two
// neighbouring blocks.
DetectorMeterSnapshot TransientDetector::getMeterSnapshot() const noexcept
{
    DetectorMeterSnapshot snapshot;
    snapshot.envelope = meters.envelope.load (std::memory_order_relaxed);
    snapshot.peakFlux = meters.peakFlux.load (std::memory_order_relaxed);
    snapshot.threshold = meters.threshold.load (std::memory_order_relaxed);
    snapshot.rearmLevel = meters.rearmLevel.load (std::memory_order_relaxed);
    snapshot.fromSidechain = meters.fromSidechain.load (std::memory_order_relaxed);
    snapshot.enabled = meters.enabled.load (std::memory_order_relaxed);
    snapshot.onsetCount = meters.onsetCount.load (std::memory_order_relaxed);
    snapshot.suppressedCount = meters.suppressedCount.load (std::memory_order_relaxed);
    return snapshot;
}

//==============================================================================
void TransientDetector::resetAnalysis() noexcept
{
    onset.reset();
    lowEdgeFilter.reset();
    highEdgeFilter.reset();
}

void TransientDetector::clearLevelMeters() noexcept
{
    meters.envelope.store (0.0f, std::memory_order_relaxed);
    meters.peakFlux.store (0.0f, std::memory_order_relaxed);
    meters.threshold.store (0.0f, std::memory_order_relaxed);
}

// Moves both values on by one block. At 48000 Hz a glide lasts 960 samples, so with blocks of 512
// it is partly done after the first and complete after the second.
void TransientDetector::updateGlides (int numSamples) noexcept
{
    const auto frequencyTarget = readFrequency();
    const auto sizeTarget = readSize();

    // A target that has not moved must not start the glide again.
    if (! juce::approximatelyEqual (frequencyTarget, frequency.getTargetValue()))
        frequency.setTargetValue (frequencyTarget);

    if (! juce::approximatelyEqual (sizeTarget, size.getTargetValue()))
        size.setTargetValue (sizeTarget);

    // The glide moves in whole blocks: the band edges change once per block.
    frequency.skip (numSamples);
    size.skip (numSamples);

    applyBandEdges();
}

void TransientDetector::applyBandEdges() noexcept
{
    // The edges follow the glided values alone: while they hold still there is nothing to redo.
    const auto f = frequency.getCurrentValue();
    const auto s = size.getCurrentValue();

    // Exact comparison is intended: a held value is the same float from block to block.
    if (f == edgesFrequency && s == edgesSize)
        return;

    edgesFrequency = f;
    edgesSize = s;

    const auto [lo, hi] = detectorBandEdges (f, s, sampleRate);
    // Redesigning a filter for the cut-off it already has gives the same filter: skip the tangent.
    if (lo != lowEdgeFilter.getCutoffFrequency())
        lowEdgeFilter.setCutoffFrequency (lo);
    if (hi != highEdgeFilter.getCutoffFrequency())
        highEdgeFilter.setCutoffFrequency (hi);
}

// Tests the glided values, not the parameters, so filtering goes on until both have come close
// enough to their ends. Both conditions must hold, since a low frequency with a smaller size still
// cuts the top.
bool TransientDetector::isFullRange() const noexcept
{
    return frequency.getCurrentValue() <= fullRangeMaxFrequency && size.getCurrentValue() >= fullRangeMinSize;
}

// Runs the high-pass at the lower edge and then the low-pass at the upper edge. The first argument
// of processSample selects the channel's own filter memory, so left and right must keep 0 and 1.
// The caller has checked that numSamples fits the scratch buffer.
void TransientDetector::filterIntoScratch (const float* left, const float* right, int numSamples) noexcept
{
    auto* outLeft = scratch.getWritePointer (0);

    if (right != nullptr)
    {
        // Both channels in one loop: their recursions are independent, so they overlap instead of
        // one waiting for the other, with the same arithmetic per channel.
        auto* outRight = scratch.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            outLeft[i] = highEdgeFilter.processSample (0, lowEdgeFilter.processSample (0, left[i]));
            outRight[i] = highEdgeFilter.processSample (1, lowEdgeFilter.processSample (1, right[i]));
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            outLeft[i] = highEdgeFilter.processSample (0, lowEdgeFilter.processSample (0, left[i]));
    }

    // Sample-by-sample processing leaves denormal protection to the caller.
    lowEdgeFilter.snapToZero();
    // Very small leftovers in the filter memory would otherwise become denormals during silence
    // and slow the audio thread.
    highEdgeFilter.snapToZero();
}

// Supplies the glide target, limited to the range that detectorBandEdges expects, with the bottom
// frequency as the default.
float TransientDetector::readFrequency() const noexcept
{
    return juce::jlimit (minFrequencyHz, maxFrequencyHz, readParam (freqParameter, defaultFrequencyHz));
}

float TransientDetector::readSize() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, readParam (sizeParameter, defaultSize));
}

float TransientDetector::readSensitivity() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, readParam (sensitivityParameter, defaultSensitivity));
}
