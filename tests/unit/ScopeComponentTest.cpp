/*
 * Feeds a ScopeHistory with synthetic blocks, draws a ScopeComponent over it into an image and
 * checks the pixels. The fixture owns both, and every test feeds the history first, then sets the
 * band states, then takes the snapshot or sends clicks. Expected positions come from the
 * component's own trace and lane bounds, and colours from the palette, so the tests do not repeat
 * the layout. The last test compares two scopes reading the same history.
 */
#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/ScopeComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A scope over a history filled with known points: each band at a steady level before
    // shaping and a steady gain, the high band armed and firing every quarter second.
    struct ScopeFixture
    {
        ScopeFixture()
        {
            wendle::theme::ThemeConfig().apply();
            history->prepare (sampleRate, blockSize);
            scope.setBounds (0, 0, 996, 100);
        }

        // Gives all three bands the same level and gain. Only whole blocks are fed and the
        // remainder is dropped: a block of 192 samples lasts 4 ms, so 2 seconds make 500 blocks.
        void feed (double seconds, float level, float gain)
        {
            juce::AudioBuffer<float> band (2, blockSize);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (band.getWritePointer (c), level, blockSize);

            const auto blocks = (int) (seconds * sampleRate / blockSize);
            for (int i = 0; i < blocks; ++i)
            {
                // Each block follows the same order: start, the captures of each band before and
                // after shaping, the detector's trace, end.
                history->blockStart (blockSize);
                for (int b = 0; b < 3; ++b)
                {
                    history->captureBeforeShaping (b, band);
                    history->captureAfterShaping (b, gain);
                }
                // blockCount lives in the fixture, so the spacing of the fires carries on from one
                // feed call to the next.
                const auto fired = (++blockCount % 47) == 0;
                // The list of fire offsets within the block. The last argument of detectorTrace
                // says how many entries count, so 0 makes a block without a fire.
                const int atTheStart[] { 0 };
                history->detectorTrace (2, fired ? 2.0f : 0.2f, 1.0f, atTheStart, fired ? 1 : 0);
                history->blockEnd (nullptr);
            }
        }

        // A tick's worth of blocks whose level and gain change from block to block, as music's do;
        // the high band's detector fires every 47 blocks.
        void feedMoving (double seconds)
        {
            juce::AudioBuffer<float> band (2, blockSize);
            const auto blocks = (int) (seconds * sampleRate / blockSize);
            for (int i = 0; i < blocks; ++i)
            {
                // t climbs from 0 to just under 1 over 160 blocks, or 0.64 seconds, and then jumps
                // back to 0. The level stays between 0.15 and 0.75.
                const auto t = (float) (blockCount % 160) / 160.0f;
                const auto level = 0.15f + 0.6f * std::abs (std::sin (17.0f * t)) * (0.5f + 0.5f * std::sin (3.0f * t));
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (band.getWritePointer (c), level, blockSize);

                history->blockStart (blockSize);
                for (int b = 0; b < 3; ++b)
                {
                    history->captureBeforeShaping (b, band);
                    // The gain rises at a different rate in each band, so the lanes do not look
                    // alike. At t = 0.5 the low band gets about 0.42 and the high band 0.65.
                    history->captureAfterShaping (b, 0.3f + 0.7f * t * (float) (b + 1) / 3.0f);
                }
                const auto fired = (++blockCount % 47) == 0;
                const int atTheStart[] { 0 };
                history->detectorTrace (2, fired ? 2.0f : 0.3f + level, 1.0f, atTheStart, fired ? 1 : 0);
                history->blockEnd (nullptr);
            }
        }

        void states (std::array<bool, 3> active, std::array<bool, 3> trigger = {}, std::array<bool, 3> enabled = { true, true, true })
        {
            scope.setBandStates (active, trigger, enabled);
        }

        // Draws without a window. At scale 1 an image pixel is a component pixel, so the trace and
        // lane bounds can index the image directly.
        juce::Image image() { return scope.createComponentSnapshot (scope.getLocalBounds(), true, 1.0f); }

        // How many pixels of a column range in a band's trace area are close to the colour.
        int countNear (const juce::Image& img, int band, juce::Colour colour, int columns = 40)
        {
            // Looks at the right end of the trace, where the newest points are. A pixel counts
            // when its red, green and blue differences add up to less than 40.
            const auto trace = scope.getTraceBounds (band);
            int n = 0;
            for (int x = trace.getRight() - columns; x < trace.getRight(); ++x)
                for (int y = trace.getY(); y < trace.getBottom(); ++y)
                {
                    const auto p = img.getPixelAt (x, y);
                    if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                        + std::abs (p.getBlue() - colour.getBlue()) < 40)
                        ++n;
                }
            return n;
        }

        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 192;
        // Must stay declared before the scope, which is built from a reference to it: members are
        // constructed in this order and destroyed in reverse.
        std::unique_ptr<ScopeHistory> history = std::make_unique<ScopeHistory>();
        ScopeComponent scope { *history };
        int blockCount = 0;
    };
}

TEST (ScopeComponent, ShowsTheLastCoupleOfSecondsRightAligned)
{
    // Four seconds is more than the trace can show, so its width sets the number of points and not
    // the length of the history.
    ScopeFixture f;
    f.feed (4.0, 0.5f, 1.0f);
    f.states ({ true, true, true });

    // Two pixels a point over the trace width: a little under two seconds of history.
    const auto shown = f.scope.getNumPointsShown (1);
    EXPECT_EQ (shown, ScopeComponent::pointsForWidth (f.scope.getTraceBounds (1).getWidth()));
    EXPECT_GT (shown / ScopeHistory::pointsPerSecond, 1.5);
    EXPECT_LT (shown / ScopeHistory::pointsPerSecond, 2.5);
}

TEST (ScopeComponent, GainLineSitsAtTheAppliedGain)
{
    ScopeFixture f;
    // The level of 0.8 is kept well away from the gain of 0.25, so the two do not share a height
    // in the trace.
    f.feed (2.0, 0.8f, 0.25f);
    f.states ({ true, true, true });
    const auto img = f.image();

    const auto trace = f.scope.getTraceBounds (1);
    // The line is looked for in the band colour after its contrast with the panel has been
    // ensured, not in the plain palette colour.
    const auto line = wendle::theme::ensureContrast (Palette::bandMid, Palette::panel, 3.0f);
    const auto top = (float) trace.getY() + 1.0f;
    const auto height = (float) trace.getHeight() - 2.0f;
    // Gain 1 lies at the top and 0 at the bottom of the trace, less one pixel at each edge. In a
    // trace 82 pixels high, 0.25 gives 1 + 80 - 20 = 61 rows below its top.
    const auto expectedY = juce::roundToInt (top + height - height * 0.25f);

    // Finds the row with the most line-coloured pixels among 50 columns, leaving out the last 10
    // at the right edge. More than 30 must match, so a few stray pixels cannot pass for the line.
    int bestRow = -1, bestCount = 0;
    for (int y = trace.getY(); y < trace.getBottom(); ++y)
    {
        int count = 0;
        for (int x = trace.getRight() - 60; x < trace.getRight() - 10; ++x)
        {
            const auto p = img.getPixelAt (x, y);
            if (std::abs (p.getRed() - line.getRed()) + std::abs (p.getGreen() - line.getGreen())
                + std::abs (p.getBlue() - line.getBlue()) < 60)
                ++count;
        }
        if (count > bestCount)
        {
            bestCount = count;
            bestRow = y;
        }
    }
    EXPECT_GT (bestCount, 30);
    EXPECT_NEAR (bestRow, expectedY, 1);
}

TEST (ScopeComponent, InactiveBandsAreDimmedAndNotSelectable)
{
    ScopeFixture f;
    f.feed (2.0, 0.8f, 0.5f);
    f.states ({ false, true, false });
    const auto img = f.image();

    // The active band proves that the count finds a full-strength trace; only then do the zeros
    // for the other two show dimming.
    EXPECT_GT (f.countNear (img, 1, Palette::bandMid), 20);
    EXPECT_EQ (f.countNear (img, 0, Palette::bandLow), 0);
    EXPECT_EQ (f.countNear (img, 2, Palette::bandHigh), 0);

    // -1 is no band, so it shows that the callback has not run.
    int selected = -1;
    f.scope.onBandSelected = [&selected] (Band band) { selected = band; };

    // Calls mouseDown directly with a made-up event, so no window or message loop is needed.
    auto clickAt = [&f] (juce::Point<int> position)
    {
        const auto pos = position.toFloat();
        f.scope.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), pos, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &f.scope, &f.scope, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false });
    };

    clickAt (f.scope.getLaneBounds (0).getCentre());
    EXPECT_EQ (selected, -1);
    clickAt (f.scope.getLaneBounds (1).getCentre());
    EXPECT_EQ (selected, 1);

    // The same lanes answer once their bands are active, so it was the state that blocked the
    // click and not the position.
    f.states ({ true, true, true });
    clickAt (f.scope.getLaneBounds (2).getCentre());
    EXPECT_EQ (selected, 2);
    clickAt (f.scope.getLaneBounds (0).getCentre());
    EXPECT_EQ (selected, 0);
}

TEST (ScopeComponent, ArmedBandsShowTheirFires)
{
    ScopeFixture f;
    f.feed (2.0, 0.8f, 1.0f);
    f.states ({ true, true, true }, { false, false, true });
    const auto img = f.image();

    // Fire markers are full-height columns in the highlight colour, only in the armed lane.
    auto columnsWithMarker = [&] (int band)
    {
        const auto trace = f.scope.getTraceBounds (band);
        int columns = 0;
        for (int x = trace.getX(); x < trace.getRight(); ++x)
        {
            // The top 6 and bottom 2 rows are left out, which leaves height - 8 rows. At least
            // height - 12 must be bright, so a marker may miss up to four.
            int n = 0;
            for (int y = trace.getY() + 6; y < trace.getBottom() - 2; ++y)
                if (img.getPixelAt (x, y).getPerceivedBrightness() > 0.8f)
                    ++n;
            if (n >= trace.getHeight() - 12)
                ++columns;
        }
        return columns;
    };

    // The 500 blocks hold 10 fires, one every 47 blocks or 188 ms. Asking for four leaves room for
    // those that have scrolled out of view.
    EXPECT_GE (columnsWithMarker (2), 4);
    EXPECT_EQ (columnsWithMarker (1), 0);
}

TEST (ScopeComponent, SurvivesAnyGeometry)
{
    ScopeFixture f;
    f.feed (0.5, 0.5f, 0.5f);
    // The sizes run from nothing, through lanes too small for a useful trace, to a width that asks
    // for far more points than the half second of history holds.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 3), juce::Point<int> (40, 12),
                             juce::Point<int> (4000, 400) })
    {
        f.scope.setSize (size.x, size.y);
        f.states ({ true, true, true }, { true, true, true }, { false, true, false });
        // A snapshot of an empty area is a null image, so the first size only tests resizing and
        // setting the states.
        if (size.x > 0 && size.y > 0)
        {
            EXPECT_TRUE (f.image().isValid());
        }
    }
}

TEST (ScopeComponent, TracesMovedAlongAsPointsArriveMatchADrawingFromScratch)
{
    // The scope keeps each lane's traces as a picture and moves it left as points arrive,
    // drawing only what the move uncovers. After many ticks the picture must be what a scope
    // drawing everything afresh shows: no seams where the strips meet, nothing left behind.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        ScopeFixture f;
        f.feedMoving (3.0);
        const std::array<bool, 3> on { true, true, true }, armed { false, false, true };
        // The snapshot that follows gives the scope a picture to move; without it the first tick
        // would have to draw everything.
        f.states (on, armed);
        (void) f.scope.createComponentSnapshot (f.scope.getLocalBounds(), true, scale);

        juce::Image moved;
        for (int tick = 0; tick < 40; ++tick)
        {
            // A tick of 1/30 second comes to 8 whole blocks, so 40 ticks move the traces along by
            // 320 blocks, or 1.28 seconds.
            f.feedMoving (1.0 / 30.0);
            f.states (on, armed);
            moved = f.scope.createComponentSnapshot (f.scope.getLocalBounds(), true, scale);
        }

        // This scope has no earlier picture to reuse. It reads the same history, which is not fed
        // again before the comparison, and takes the same bounds and states, so any difference
        // comes from the moving.
        ScopeComponent fresh { *f.history };
        fresh.setBounds (f.scope.getBounds());
        fresh.setBandStates (on, armed, { true, true, true });
        const auto whole = fresh.createComponentSnapshot (fresh.getLocalBounds(), true, scale);

        // Stops here if the sizes differ, as the loop reads both images at the same coordinates.
        ASSERT_EQ (moved.getBounds(), whole.getBounds());
        int differing = 0, largest = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = moved.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                           std::abs (a.getBlue() - b.getBlue()));
                largest = juce::jmax (largest, d);
                differing += d > 0 ? 1 : 0;
            }

        // A point's position is worked out anew at each place it takes, and the float rounding
        // can move a line's edge coverage by a level or two here and there.
        EXPECT_LE (largest, 2);
        // Even such tiny differences must stay rare, under one pixel in 200: fewer than 498 of the
        // 99600 at scale 1.
        EXPECT_LT (differing, whole.getWidth() * whole.getHeight() / 200);
    }
}
