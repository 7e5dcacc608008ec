#include <gtest/gtest.h>

#include "engine/ScopeHistory.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    // 25 kHz gives 100 samples per point, which keeps expected values easy to read.
    constexpr double gridRate = 25000.0;
    constexpr int gridSamplesPerPoint = 100;

    // One block of a single band: the band's signal holds the given samples on both channels.
    void writeBlock (ScopeHistory& scope, const std::vector<float>& samples, float minGain = 1.0f,
                     const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        juce::AudioBuffer<float> signal (2, (int) samples.size());
        for (int c = 0; c < 2; ++c)
            signal.copyFrom (c, 0, samples.data(), (int) samples.size());

        scope.blockStart ((int) samples.size());
        scope.captureBeforeShaping (1, signal);
        scope.captureAfterShaping (1, minGain);
        scope.blockEnd (sidechain);
    }

    std::vector<ScopePoint> readAll (const ScopeHistory& scope, int band, std::int64_t* newest = nullptr)
    {
        std::vector<ScopePoint> points (ScopeHistory::pointsPerBand);
        points.resize ((size_t) scope.readLatest (band, points.data(), (int) points.size(), newest));
        return points;
    }
}

TEST (ScopeHistory, WritesOnePointPerSampleRateOver250Samples)
{
    struct Case { double rate; std::vector<int> blocks; };
    for (const auto& c : { Case { 48000.0, { 64 } }, Case { 48000.0, { 1, 37, 512, 4096, 100 } },
                           Case { 44100.0, { 441 } }, Case { 44100.0, { 7, 2048, 333 } },
                           Case { 96000.0, { 32, 8192 } } })
    {
        auto scope = std::make_unique<ScopeHistory>();
        scope->prepare (c.rate, 8192);

        const auto total = (std::int64_t) (c.rate * 10.0);
        std::int64_t done = 0;
        for (size_t k = 0; done < total; ++k)
        {
            const int n = (int) juce::jmin ((std::int64_t) c.blocks[k % c.blocks.size()], total - done);
            scope->blockStart (n);
            scope->blockEnd (nullptr);
            done += n;

            // Point p ends at sample floor ((p + 1) * rate / 250): never more than a sample
            // early, never a whole point late.
            const double samplesPerPoint = c.rate / 250.0;
            ASSERT_LT ((double) scope->getWriteIndex(), (double) (done + 1) / samplesPerPoint) << c.rate;
            ASSERT_GT ((double) scope->getWriteIndex(), (double) done / samplesPerPoint - 1.0) << c.rate;
        }
        EXPECT_NEAR ((double) scope->getWriteIndex(), 2500.0, 1.0) << c.rate;
    }
}

TEST (ScopeHistory, ReadLatestGivesTheNewestPointsOldestFirst)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, 512);

    // A ramp over 3000 points in blocks that do not line up with them: each point's level is
    // its last sample, the ring keeps the newest 2048.
    constexpr int totalPoints = 3000;
    const auto sampleValue = [] (int i) { return (float) i / (float) gridSamplesPerPoint; };
    int written = 0;
    for (int k = 0; written < totalPoints * gridSamplesPerPoint; ++k)
    {
        const int n = juce::jmin (37 + (k % 5) * 61, totalPoints * gridSamplesPerPoint - written);
        std::vector<float> block ((size_t) n);
        for (int i = 0; i < n; ++i)
            block[(size_t) i] = sampleValue (written + i);
        writeBlock (*scope, block);
        written += n;
    }

    std::int64_t newest = 0;
    const auto all = readAll (*scope, 1, &newest);
    ASSERT_EQ ((int) all.size(), ScopeHistory::pointsPerBand);
    EXPECT_EQ (newest, totalPoints - 1);
    for (int j = 0; j < (int) all.size(); ++j)
    {
        const int point = totalPoints - ScopeHistory::pointsPerBand + j;
        ASSERT_FLOAT_EQ (all[(size_t) j].level, sampleValue (point * gridSamplesPerPoint + gridSamplesPerPoint - 1)) << j;
        ASSERT_TRUE (all[(size_t) j].isActive());
    }

    ScopePoint few[10];
    ASSERT_EQ (scope->readLatest (1, few, 10, &newest), 10);
    EXPECT_EQ (newest, totalPoints - 1);
    EXPECT_FLOAT_EQ (few[9].level, all.back().level);
    EXPECT_FLOAT_EQ (few[0].level, all[all.size() - 10].level);

    // Bands that never ran have points too, marked inactive.
    const auto low = readAll (*scope, 0);
    ASSERT_EQ ((int) low.size(), ScopeHistory::pointsPerBand);
    EXPECT_FALSE (low.back().isActive());
    EXPECT_EQ (low.back().level, 0.0f);

    EXPECT_EQ (scope->readLatest (3, few, 10), 0);
    EXPECT_EQ (scope->readLatest (-1, few, 10), 0);
    EXPECT_EQ (scope->readLatest (1, nullptr, 10), 0);
    EXPECT_EQ (scope->readLatest (1, few, 0), 0);
}

TEST (ScopeHistory, PointsCombineTheBlocksTheySpan)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, 512);

    // Point 0 from two blocks of 50: the gain is the lower, the flux the higher, the threshold
    // the later one, and a fire in either marks it.
    scope->blockStart (50);
    scope->detectorTrace (2, 0.7f, 0.3f);
    scope->captureAfterShaping (2, 0.5f);
    scope->blockEnd (nullptr);
    EXPECT_EQ (scope->getWriteIndex(), 0);

    const int nearTheStart[] { 10 };
    scope->blockStart (50);
    scope->detectorTrace (2, 0.2f, 0.4f, nearTheStart, 1);
    scope->captureAfterShaping (2, 0.8f);
    scope->blockEnd (nullptr);
    ASSERT_EQ (scope->getWriteIndex(), 1);

    // One block over points 1 to 3 and half of 4: a fire is marked on the point that holds the
    // sample where it restarted the curve; one just after the block's last sample on the point
    // of that last sample, finished by the next block.
    const int insideAndAtTheEnd[] { 150, 350 };
    scope->blockStart (350);
    scope->detectorTrace (2, 0.9f, 0.1f, insideAndAtTheEnd, 2);
    scope->blockEnd (nullptr);
    ASSERT_EQ (scope->getWriteIndex(), 4);
    scope->blockStart (50);
    scope->blockEnd (nullptr);
    ASSERT_EQ (scope->getWriteIndex(), 5);

    const auto points = readAll (*scope, 2);
    ASSERT_EQ (points.size(), (size_t) 5);
    EXPECT_TRUE (points[0].isArmed());
    EXPECT_FLOAT_EQ (points[0].peakFlux, 0.7f);
    EXPECT_FLOAT_EQ (points[0].threshold, 0.4f);
    EXPECT_TRUE (points[0].fired());
    EXPECT_FALSE (points[1].fired());
    EXPECT_TRUE (points[2].fired());
    EXPECT_FALSE (points[3].fired());
    EXPECT_TRUE (points[4].fired());
    for (int p = 1; p < 4; ++p)
    {
        EXPECT_FLOAT_EQ (points[(size_t) p].peakFlux, 0.9f);
        EXPECT_FLOAT_EQ (points[(size_t) p].threshold, 0.1f);
    }
    // A gain without a captured signal is not drawn: the band did not run.
    EXPECT_FALSE (points[0].isActive());
    EXPECT_EQ (points[0].gain, 1.0f);

    // Band 1 with a signal: gains combine as the minimum.
    auto other = std::make_unique<ScopeHistory>();
    other->prepare (gridRate, 512);
    writeBlock (*other, std::vector<float> (50, 0.25f), 0.5f);
    writeBlock (*other, std::vector<float> (50, -0.5f), 0.8f);
    const auto mid = readAll (*other, 1);
    ASSERT_EQ (mid.size(), (size_t) 1);
    EXPECT_FLOAT_EQ (mid[0].level, 0.5f);
    EXPECT_FLOAT_EQ (mid[0].gain, 0.5f);
}

TEST (ScopeHistory, SidechainLevelOnlyFromAWholeSidechain)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, 512);

    juce::AudioBuffer<float> sidechain (1, 100);
    sidechain.clear();
    sidechain.setSample (0, 40, -0.6f);
    writeBlock (*scope, std::vector<float> (100, 0.1f), 1.0f, &sidechain);

    juce::AudioBuffer<float> shortSidechain (1, 99);
    shortSidechain.clear();
    shortSidechain.setSample (0, 10, 0.9f);
    writeBlock (*scope, std::vector<float> (100, 0.1f), 1.0f, &shortSidechain);

    const auto points = readAll (*scope, 0);
    ASSERT_EQ (points.size(), (size_t) 2);
    EXPECT_FLOAT_EQ (points[0].sidechainLevel, 0.6f);
    EXPECT_EQ (points[1].sidechainLevel, 0.0f);
}

TEST (ScopeHistory, ClearAndPrepareStartEmpty)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, 512);
    for (int k = 0; k < 10; ++k)
        writeBlock (*scope, std::vector<float> (100, 0.5f));
    ASSERT_EQ (readAll (*scope, 1).size(), (size_t) 10);

    // A half point before the clear is not carried into the first point after it.
    writeBlock (*scope, std::vector<float> (50, 0.9f));
    scope->clear();
    EXPECT_TRUE (readAll (*scope, 1).empty());

    writeBlock (*scope, std::vector<float> (100, 0.25f));
    std::int64_t newest = 0;
    const auto after = readAll (*scope, 1, &newest);
    ASSERT_EQ (after.size(), (size_t) 1);
    EXPECT_FLOAT_EQ (after[0].level, 0.25f);
    EXPECT_EQ (newest, 10); // indices keep growing across a clear

    scope->prepare (48000.0, 512);
    EXPECT_TRUE (readAll (*scope, 1).empty());
    EXPECT_DOUBLE_EQ (scope->getSamplesPerPoint(), 192.0);
}

TEST (ScopeHistory, BlockLongerThanTheRingKeepsItsNewestPoints)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, 512);

    constexpr int points = 3000;
    std::vector<float> block ((size_t) points * gridSamplesPerPoint);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (float) (i / gridSamplesPerPoint);
    writeBlock (*scope, block);

    std::int64_t newest = 0;
    const auto all = readAll (*scope, 1, &newest);
    ASSERT_EQ ((int) all.size(), ScopeHistory::pointsPerBand);
    EXPECT_EQ (newest, points - 1);
    for (int j = 0; j < (int) all.size(); ++j)
        ASSERT_EQ (all[(size_t) j].level, (float) (points - ScopeHistory::pointsPerBand + j)) << j;
}

// A writer as fast as it can go against a reader that asks for the whole ring: every point the
// reader gets must be whole (all fields from the same point) and in order.
TEST (ScopeHistory, ConcurrentReaderNeverSeesTornPoints)
{
    auto scope = std::make_unique<ScopeHistory>();
    scope->prepare (gridRate, gridSamplesPerPoint);

    std::atomic<bool> writerDone { false };
    constexpr int blocksToWrite = 300000;

    std::thread writer ([&]
    {
        juce::AudioBuffer<float> signal (1, gridSamplesPerPoint);
        for (int k = 0; k < blocksToWrite; ++k)
        {
            // Point k encodes k in every field; exactly one block per point.
            const float value = (float) (k % 1000000) + 1.0f;
            signal.clear();
            signal.setSample (0, 0, value);
            scope->blockStart (gridSamplesPerPoint);
            const int atTheStart[] { 0 };
            scope->detectorTrace (1, value, value, atTheStart, (k & 1) != 0 ? 1 : 0);
            scope->captureBeforeShaping (1, signal);
            scope->captureAfterShaping (1, value);
            scope->blockEnd (&signal);
        }
        writerDone.store (true);
    });

    std::vector<ScopePoint> points (ScopeHistory::pointsPerBand);
    int reads = 0, pointsChecked = 0;
    bool ok = true;
    while (ok && (! writerDone.load() || reads == 0))
    {
        std::int64_t newest = -1;
        const int count = scope->readLatest (1, points.data(), (int) points.size(), &newest);
        ++reads;
        for (int j = 0; j < count && ok; ++j)
        {
            const auto& p = points[(size_t) j];
            const auto index = newest - (count - 1 - j);
            const float expected = (float) (index % 1000000) + 1.0f;
            ok = p.level == expected && p.gain == expected && p.peakFlux == expected && p.threshold == expected
                 && p.sidechainLevel == expected && p.fired() == ((index & 1) != 0) && p.isArmed() && p.isActive();
            EXPECT_TRUE (ok) << "point " << index << " read " << reads << ": level " << p.level << " gain " << p.gain
                             << " flux " << p.peakFlux << " expected " << expected;
            ++pointsChecked;
        }
    }
    writer.join();

    EXPECT_GT (reads, 10);
    EXPECT_GT (pointsChecked, 1000);
}
