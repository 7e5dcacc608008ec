/*
 * Drives the spectrum strip with synthetic mouse events, keys and audio blocks, then checks its
 * answers, the host parameters and the drawn pixels. Plain tests cover the static axis, label and
 * level arithmetic. Fixture tests share one parameter host, one sample FIFO and one analyser:
 * audio goes in through the FIFO and shows up after a drain, while edits go in through mouse calls
 * and are read back from the host. A recorder turns host callbacks into short strings such as
 * "[vv]", so the order and nesting of gestures can be compared. The last tests repeat the main
 * paths inside a real editor and a desktop window, where undo steps and repaints count too.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/SpectrumAnalyzerComponent.h"
#include "support/DesktopWindow.h"
#include "support/EditorFixture.h"
#include "support/ParameterHost.h"
#include "support/RepaintRecorder.h"

#include <cmath>
#include <map>
#include <vector>

using Analyzer = SpectrumAnalyzerComponent;

namespace
{
    // The same width the analyser gets in the editor at design size, where a later test asserts
    // 984, so pixel distances found here hold there too.
    constexpr int analyserWidth = 984;
    constexpr int analyserHeight = 62;
    const juce::Colour bandColour { 0xff1a73ff };

    // The press position equals the current position in every event and the dragged flag is false,
    // so the event itself carries no drag distance. A drag made of these events works only if the
    // component remembers what its own mouseDown grabbed.
    juce::MouseEvent makeEvent (juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                                 clicks, false);
    }

    const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    // What the host sees of each parameter: gestures and value changes, in order.
    class HostRecorder : public juce::AudioProcessorParameter::Listener
    {
    public:
        // Callbacks carry a parameter index and no ID, so the index is mapped back to its ID here.
        // The parameter pointers are kept for unregistering, which means the tree must outlive the
        // recorder; the tests get this by declaring the recorder after the host.
        explicit HostRecorder (juce::AudioProcessorValueTreeState& tree)
        {
            for (const char* id : { ParamIDs::crossoverLow, ParamIDs::crossoverHigh, ParamIDs::bandLowActive,
                                    ParamIDs::bandHighActive })
            {
                auto* parameter = tree.getParameter (id);
                parameter->addListener (this);
                names[parameter->getParameterIndex()] = id;
                watched.push_back (parameter);
            }
        }

        ~HostRecorder() override
        {
            for (auto* parameter : watched)
                parameter->removeListener (this);
        }

        // Values are not kept, just the fact of a change, because the checks are about order and
        // nesting. There is no lock, so the parameters have to be changed on the thread that reads
        // the log.
        void parameterValueChanged (int index, float) override { log[names[index]] += "v"; }
        void parameterGestureChanged (int index, bool starting) override { log[names[index]] += starting ? "[" : "]"; }

        // "[vv]": one gesture holding every change.
        std::string of (const std::string& id) { return log[id]; }
        // Names and registrations stay, so recording goes on. Call it after a test sets a
        // parameter through the host, since such a write would otherwise appear as a "v" outside
        // any gesture.
        void clear() { log.clear(); }

    private:
        std::map<int, std::string> names;
        std::map<std::string, std::string> log;
        std::vector<juce::AudioProcessorParameter*> watched;
    };

    // "[v+]" as a check: one gesture, at least one change inside, nothing outside.
    ::testing::AssertionResult oneGesture (const std::string& log)
    {
        // The length test demands at least one change, so "[]" fails. Everything between the outer
        // brackets must be "v", so two gestures in a row, "[v][v]", fail on the inner "]".
        if (log.size() >= 3 && log.front() == '[' && log.back() == ']'
            && log.substr (1, log.size() - 2).find_first_not_of ('v') == std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "host saw \"" << log << "\"";
    }

    // Gestures never nest and every change lies inside one: "[v][]" passes, "[[v]]" and "v" fail.
    ::testing::AssertionResult wellFormed (const std::string& log)
    {
        bool open = false;
        for (char c : log)
        {
            // The first comparison catches "[" while a gesture is open and "]" while none is. For
            // "[v][]" the flag goes open, open, closed, open, closed and passes; for "[[v]]" the
            // second "[" meets an open flag and fails. An empty log passes, so a caller that needs
            // a change must ask for it separately.
            if ((c == '[') == open || (c == 'v' && ! open))
                return ::testing::AssertionFailure() << "host saw \"" << log << "\"";
            if (c != 'v')
                open = c == '[';
        }
        if (open)
            return ::testing::AssertionFailure() << "host saw \"" << log << "\", left open";
        return ::testing::AssertionSuccess();
    }

    struct AnalyzerFixture : public ::testing::Test
    {
        AnalyzerFixture()
        {
            // The rate is fetched through this callback rather than stored, so a test changes the
            // axis just by assigning sampleRate. Pixel positions worked out before such a change
            // are stale.
            analyser.getSampleRate = [this] { return sampleRate; };
            analyser.onBandSelected = [this] (Band band) { selections.push_back ((int) band); };
            analyser.setParameterTree (&host.apvts);
            analyser.setBounds (0, 0, analyserWidth, analyserHeight);
        }

        // Values are written through the host exactly as given, with no ordering or spacing
        // applied, so a test can build a crossed state such as low 20000 and high 2500. The
        // selected band is not set here; tests that depend on it set it after this call.
        void layout (bool lowOn, bool highOn, float lowHz = 250.0f, float highHz = 2500.0f)
        {
            host.set (ParamIDs::bandLowActive, lowOn ? 1.0f : 0.0f);
            host.set (ParamIDs::bandHighActive, highOn ? 1.0f : 0.0f);
            host.set (ParamIDs::crossoverLow, lowHz);
            host.set (ParamIDs::crossoverHigh, highHz);
        }

        float low() const { return host.raw (ParamIDs::crossoverLow); }
        float high() const { return host.raw (ParamIDs::crossoverHigh); }
        bool lowOn() const { return host.raw (ParamIDs::bandLowActive) >= 0.5f; }
        bool highOn() const { return host.raw (ParamIDs::bandHighActive) >= 0.5f; }
        // Depends on the analyser's present width and rate, so call it again after either changes.
        float xOf (double hz) const { return analyser.frequencyToX (hz); }

        // The release comes at the last listed position, which is read from the end of the list,
        // so toX must not be empty. Positions outside the strip are allowed and act as a pointer
        // dragged past its edge.
        void drag (float fromX, std::initializer_list<float> toX)
        {
            analyser.mouseDown (makeEvent (analyser, { fromX, 30.0f }));
            for (float x : toX)
                analyser.mouseDrag (makeEvent (analyser, { x, 30.0f }));
            analyser.mouseUp (makeEvent (analyser, { *(toX.end() - 1), 30.0f }));
        }

        // As JUCE delivers one: a click, then a second press that counts two clicks, its
        // release, and the double-click.
        void doubleClick (float x)
        {
            // Both presses use the same x, even if the first click changes the layout. The second
            // press therefore meets whatever is under that spot by then, just as with a real
            // pointer that has not moved.
            const auto first = makeEvent (analyser, { x, 30.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1);
            analyser.mouseDown (first);
            analyser.mouseUp (first);
            const auto event = makeEvent (analyser, { x, 30.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2);
            analyser.mouseDown (event);
            analyser.mouseUp (event);
            analyser.mouseDoubleClick (event);
        }

        double sampleRate = 44100.0;
        // The host and the FIFO are declared before the analyser, which refers to both. Members
        // are destroyed in reverse order, so the analyser goes first and can still close an open
        // gesture on a living tree.
        ParameterHost host;
        SampleFifo fifo;
        Analyzer analyser { fifo, bandColour };
        std::vector<int> selections;
    };

    // The phase starts at zero on each call, so two calls do not join into one smooth tone. The
    // number of samples accepted is not checked, and a count beyond the free room in the ring
    // loses its tail.
    void pushSine (SampleFifo& fifo, double frequency, double rate, float amplitude, int count)
    {
        std::vector<float> samples ((size_t) count);
        for (int i = 0; i < count; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
        fifo.push (samples.data(), count);
    }

    // The first of several equal maxima wins. Neighbouring points at the low end can read the same
    // bin, so the result may be the lowest point of a flat top; compare bins, or allow a margin,
    // instead of expecting one exact point.
    int loudestPoint (const std::array<float, Analyzer::numDisplayPoints>& levels)
    {
        return (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    }
}

//==============================================================================
// Axis and text rules

TEST (SpectrumAxis, FrequencyAndPositionAreInversesAcrossTheAxis)
{
    // Steps of a thirty-seventh of the width land on fractional pixels, about 26.6 apart at 984,
    // so a conversion that rounds to whole pixels would miss the 0.001 px tolerance.
    for (double nyquist : { 22050.0, 24000.0, 48000.0, 96000.0 })
        for (float width : { 984.0f, 300.0f })
            for (float x = 0.0f; x <= width; x += width / 37.0f)
            {
                const double f = Analyzer::xToFrequency (x, nyquist, width);
                EXPECT_NEAR (Analyzer::frequencyToX (f, nyquist, width), x, 1.0e-3f)
                    << "nyquist " << nyquist << " width " << width << " x " << x;
            }

    EXPECT_FLOAT_EQ (Analyzer::frequencyToX (20.0, 24000.0, 984.0f), 0.0f);
    EXPECT_FLOAT_EQ (Analyzer::frequencyToX (24000.0, 24000.0, 984.0f), 984.0f);
    EXPECT_NEAR (Analyzer::xToFrequency (984.0f, 24000.0, 984.0f), 24000.0, 1.0e-6);
}

TEST (SpectrumAxis, ClampsOutsideTheAxisAndNeverDividesByZero)
{
    // A pointer can leave the strip during a drag, so both directions clamp: 5 Hz sits at the left
    // edge, and 2000 px reads as Nyquist.
    EXPECT_FLOAT_EQ (Analyzer::frequencyToX (5.0, 24000.0, 984.0f), 0.0f);
    EXPECT_FLOAT_EQ (Analyzer::frequencyToX (30000.0, 24000.0, 984.0f), 984.0f);
    EXPECT_NEAR (Analyzer::xToFrequency (-40.0f, 24000.0, 984.0f), 20.0, 1.0e-9);
    EXPECT_NEAR (Analyzer::xToFrequency (2000.0f, 24000.0, 984.0f), 24000.0, 1.0e-6);

    // A Nyquist at or below 20 Hz still leaves an axis (20 .. 40 Hz).
    for (double nyquist : { 0.0, 10.0, 20.0 })
    {
        EXPECT_TRUE (std::isfinite (Analyzer::frequencyToX (1000.0, nyquist, 984.0f)));
        EXPECT_NEAR (Analyzer::xToFrequency (984.0f, nyquist, 984.0f), 40.0, 1.0e-9);
    }

    // With no width, every frequency maps to 0. The inverse has no meaningful answer there but
    // must still be finite, because its result can end up in a crossover parameter.
    EXPECT_FLOAT_EQ (Analyzer::frequencyToX (1000.0, 24000.0, 0.0f), 0.0f);
    EXPECT_TRUE (std::isfinite (Analyzer::xToFrequency (3.0f, 24000.0, 0.0f)));
}

TEST (SpectrumAxis, NyquistFollowsTheRateAndFallsBackTo24kWhenUnknown)
{
    // No rate callback is set yet, so this first check covers the fallback when nobody can be
    // asked. The later ones cover a callback that answers with zero, a negative number or NaN.
    SampleFifo fifo;
    Analyzer analyser { fifo, bandColour };
    EXPECT_DOUBLE_EQ (analyser.getNyquist(), 24000.0);

    double rate = 0.0;
    // Captures the variable by reference, so assigning it in the loop is enough: the next
    // getNyquist call must see the new rate without being notified.
    analyser.getSampleRate = [&rate] { return rate; };
    const std::vector<std::pair<double, double>> cases { { 0.0, 24000.0 }, { -44100.0, 24000.0 },
                                                         { std::nan (""), 24000.0 }, { 44100.0, 22050.0 },
                                                         { 96000.0, 48000.0 } };
    for (auto [r, nyquist] : cases)
    {
        rate = r;
        EXPECT_DOUBLE_EQ (analyser.getNyquist(), nyquist) << "rate " << r;
    }
}

TEST (SpectrumText, CrossoverLabelsUseHzBelowOneKilohertzAndTrimmedKilohertzAbove)
{
    // The unit changes at 1000 Hz. Below it the value is shown in whole hertz, so 999.4 gives "999
    // Hz". From there it has up to two decimals with trailing zeros dropped: 1250 gives "1.25
    // kHz", 2500 "2.5 kHz" and 1000.4 just "1 kHz".
    const std::vector<std::pair<double, const char*>> cases {
        { 20.0, "20 Hz" },      { 250.0, "250 Hz" },    { 999.0, "999 Hz" },     { 999.4, "999 Hz" },
        { 1000.0, "1 kHz" },    { 1000.4, "1 kHz" },    { 1250.0, "1.25 kHz" },  { 2500.0, "2.5 kHz" },
        { 9990.0, "9.99 kHz" }, { 10000.0, "10 kHz" },  { 10500.0, "10.5 kHz" }, { 12000.0, "12 kHz" },
        { 20000.0, "20 kHz" },
    };
    for (auto [hz, text] : cases)
        EXPECT_EQ (Analyzer::formatCrossoverLabel (hz), juce::String (text)) << hz;
}

TEST (SpectrumText, BandLettersGrowWithTheBandAndVanishBelowTwentyPixels)
{
    struct Case
    {
        int band;
        bool enabled;
        float width;
        const char* text;
    };
    // The pairs straddle each width limit. A band that is on shows its letter from 20 px and adds
    // its number from 38 px. One that is off shows the letter from 20, adds OFF from 38 and fits
    // the number in from 62. A negative width, possible when crossovers are crossed, counts as no
    // room.
    const std::vector<Case> cases {
        { 0, true, 19.9f, "" },      { 0, true, 20.0f, "L" },         { 0, true, 37.9f, "L" },
        { 0, true, 38.0f, "L [1]" }, { 1, true, 500.0f, "M [2]" },     { 2, true, 40.0f, "H [3]" },
        { 2, false, 19.0f, "" },     { 2, false, 30.0f, "H" },        { 2, false, 38.0f, "H OFF" },
        { 2, false, 61.9f, "H OFF" }, { 2, false, 62.0f, "H [3] OFF" }, { 1, false, 0.0f, "" },
        { 1, true, -50.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Analyzer::bandLetterText (c.band, c.enabled, c.width), juce::String (c.text))
            << "band " << c.band << " enabled " << c.enabled << " width " << c.width;
}

TEST (SpectrumText, CrossoverLabelsArePushedApartAroundTheMidpointAndKeptInside)
{
    // "250 Hz" and "300 Hz": 6 characters, boxes 39 px wide.
    const auto apart = Analyzer::placeCrossoverLabels (400.0f, 420.0f, 6, 6, true, 984.0f, 62.0f);
    // Centred on their lines the boxes would span 380.5 to 419.5 and 400.5 to 439.5, overlapping
    // by 19 px. They are moved to either side of the midpoint, 410, with a 3 px gap between them.
    // Vertically an 11 px box in 62 px starts at (62 - 11) / 2 = 25.5.
    EXPECT_FLOAT_EQ (apart.low.getWidth(), 39.0f);
    EXPECT_FLOAT_EQ (apart.low.getRight(), 410.0f - 1.5f);
    EXPECT_FLOAT_EQ (apart.high.getX(), 410.0f + 1.5f);
    EXPECT_FLOAT_EQ (apart.low.getY(), 25.5f);
    EXPECT_FLOAT_EQ (apart.low.getHeight(), 11.0f);

    // Far apart: each centred on its line.
    const auto centred = Analyzer::placeCrossoverLabels (200.0f, 700.0f, 6, 7, true, 984.0f, 62.0f);
    EXPECT_FLOAT_EQ (centred.low.getCentreX(), 200.0f);
    EXPECT_FLOAT_EQ (centred.high.getCentreX(), 700.0f);

    // Only one shown: no push even where the hidden one would overlap.
    const auto single = Analyzer::placeCrossoverLabels (400.0f, 405.0f, 6, 6, false, 984.0f, 62.0f);
    EXPECT_FLOAT_EQ (single.low.getCentreX(), 400.0f);

    // Held inside at both ends; a strip narrower than the box pins it at 0.
    const auto edges = Analyzer::placeCrossoverLabels (2.0f, 983.0f, 6, 6, true, 984.0f, 62.0f);
    // Centred on 2 px the box would start at -17.5, and centred on 983 it would end at 1002.5, so
    // both are shifted back inside.
    EXPECT_FLOAT_EQ (edges.low.getX(), 0.0f);
    EXPECT_FLOAT_EQ (edges.high.getRight(), 984.0f);
    const auto narrow = Analyzer::placeCrossoverLabels (5.0f, 8.0f, 6, 6, true, 10.0f, 62.0f);
    // In a 10 px strip the highest start that keeps a 39 px box inside is -29, below the lowest
    // allowed start of 0. The lower bound has to win, or the text would begin off the left edge.
    EXPECT_FLOAT_EQ (narrow.low.getX(), 0.0f);
    EXPECT_FLOAT_EQ (narrow.high.getX(), 0.0f);
}

//==============================================================================
// Spectrum feed

TEST (SpectrumLevels, MagnitudesMapMinus80To0DecibelsRelativeToTheFullSumOntoZeroToOne)
{
    // The level is (dB + 80) / 80, with dB taken relative to a sum of 1024, the block length. A
    // hundredth of that is -40 dB and gives 0.5; a ten-thousandth is -80 dB and gives 0. NaN must
    // fall to the floor and infinity to the top, so that neither reaches the drawing code.
    const std::vector<std::pair<float, float>> cases {
        { 1024.0f, 1.0f },          { 1024.0f * 0.01f, 0.5f }, { 1024.0f * 1.0e-4f, 0.0f }, { 1.0e-9f, 0.0f },
        { 0.0f, 0.0f },             { -3.0f, 0.0f },           { 1.0e9f, 1.0f },            { std::nanf (""), 0.0f },
        { INFINITY, 1.0f },
    };
    for (auto [magnitude, level] : cases)
        EXPECT_NEAR (Analyzer::displayLevelForMagnitude (magnitude), level, 1.0e-5f) << magnitude;
}

TEST (SpectrumLevels, DisplayPointsSpanTwentyHertzToNyquistOnNearestBins)
{
    EXPECT_NEAR (Analyzer::displayPointFrequency (0, 24000.0), 20.0, 1.0e-9);
    EXPECT_NEAR (Analyzer::displayPointFrequency (255, 24000.0), 24000.0, 1.0e-6);
    // At this Nyquist a bin is 24000 / 512 = 46.875 Hz wide. 3000 Hz is bin 64 exactly, and 20 Hz
    // is less than half a bin, so bin 0. Nyquist itself would be bin 512, one past the last usable
    // index, and is held at 511. A Nyquist of zero must give bin 0 rather than divide by it.
    EXPECT_EQ (Analyzer::binForFrequency (24000.0, 24000.0), 511);
    EXPECT_EQ (Analyzer::binForFrequency (3000.0, 24000.0), 64);
    EXPECT_EQ (Analyzer::binForFrequency (20.0, 24000.0), 0);
    EXPECT_EQ (Analyzer::binForFrequency (1000.0, 0.0), 0);
}

TEST_F (AnalyzerFixture, ASineReachesTheDisplayAtItsFrequency)
{
    struct Case
    {
        double rate;
        int point;
    };
    // Each tone sits on the centre of the bin that display point reads, from low to near Nyquist.
    for (const auto& c : { Case { 48000.0, 150 }, Case { 44100.0, 60 }, Case { 44100.0, 230 }, Case { 96000.0, 245 } })
    {
        sampleRate = c.rate;
        const double nyquist = c.rate / 2.0;
        const int bin = Analyzer::binForFrequency (Analyzer::displayPointFrequency (c.point, nyquist), nyquist);
        // Moving the tone to the centre of its bin gives a whole number of cycles in the block, so
        // its energy stays in that bin and the two beside it. Bin 28 at 48 kHz, for instance, is
        // 1312.5 Hz. The level check depends on this: a tone between two bins would read lower.
        const double frequency = bin * c.rate / Analyzer::fftSize;
        pushSine (fifo, frequency, c.rate, 0.5f, Analyzer::fftSize);
        ASSERT_TRUE (analyser.drainOutputFifo());

        const auto& levels = analyser.getDisplayLevels();
        const int peak = loudestPoint (levels);
        // Bins are compared, not points, because several points can read the same bin and the
        // loudest one found is the first of them.
        EXPECT_EQ (Analyzer::binForFrequency (Analyzer::displayPointFrequency (peak, nyquist), nyquist), bin)
            << frequency << " Hz at " << c.rate << " peaks at point " << peak << " instead of near " << c.point;
        // Half scale through the normalised Hann window: -6 dB for the window, -6 for the amplitude.
        EXPECT_NEAR (levels[(size_t) peak], (80.0f - 12.04f) / 80.0f, 0.01f) << frequency << " Hz at " << c.rate;

        // The peak is drawn where the axis puts the tone's bin (bins are wide at the low end).
        const float width = (float) analyserWidth;
        const float drawnX = (float) peak / 255.0f * width;
        const double binWidth = c.rate / Analyzer::fftSize;
        const float onePoint = width / 255.0f;
        // The allowed range is the tone's bin, half a bin either way, plus one display point of
        // about 3.9 px for the spacing of the points themselves.
        EXPECT_GE (drawnX, Analyzer::frequencyToX ((bin - 0.5) * binWidth, nyquist, width) - onePoint) << frequency;
        EXPECT_LE (drawnX, Analyzer::frequencyToX ((bin + 0.5) * binWidth, nyquist, width) + onePoint) << frequency;

        // Two octaves off the tone the display is near the floor.
        for (int point = 0; point < Analyzer::numDisplayPoints; ++point)
            if (std::abs (std::log2 (Analyzer::displayPointFrequency (point, nyquist) / frequency)) > 2.0)
            {
                // A level of 0.25 is -60 dB, about 48 dB under the tone's own peak.
                EXPECT_LT (levels[(size_t) point], 0.25f) << "point " << point << " for " << frequency << " Hz";
            }
    }
}

TEST_F (AnalyzerFixture, EachBlockReplacesTheLastAndPartialBlocksWait)
{
    sampleRate = 48000.0;
    // At 48 kHz the two tones of this test are the centres of bins 64 and 8, three octaves apart,
    // so the old peak lies well clear of the new one when it is checked for having gone.
    pushSine (fifo, 3000.0, sampleRate, 0.5f, Analyzer::fftSize);
    ASSERT_TRUE (analyser.drainOutputFifo());
    const int first = loudestPoint (analyser.getDisplayLevels());

    pushSine (fifo, 375.0, sampleRate, 0.5f, Analyzer::fftSize - 1);
    // The samples so far must wait without touching the display: no part-filled block is shown,
    // and the earlier levels stay up.
    EXPECT_FALSE (analyser.drainOutputFifo()) << "a block short of 1024 samples reached the display";
    EXPECT_EQ (loudestPoint (analyser.getDisplayLevels()), first);

    // The generator starts again at phase zero, so this last sample is 0 instead of about -0.025.
    // It falls at the very end of the block, where the Hann window is almost zero, and leaves no
    // mark on the spectrum.
    pushSine (fifo, 375.0, sampleRate, 0.5f, 1);
    ASSERT_TRUE (analyser.drainOutputFifo());
    const auto& levels = analyser.getDisplayLevels();
    EXPECT_LT (levels[(size_t) first], 0.25f) << "the earlier block still shows";
    // The exact position of 375 Hz is about point 105.4. A few points around it read bin 8 and the
    // first of them is reported, which is why the margin is wider than one point.
    EXPECT_NEAR (loudestPoint (levels), 255.0 * std::log (375.0 / 20.0) / std::log (24000.0 / 20.0), 1.5);
}

TEST_F (AnalyzerFixture, AnOverflowedFifoIsDrainedWholeAndRefillsAtOnce)
{
    // The editor was closed or the host stalled: the writer found the ring full and dropped.
    pushSine (fifo, 1000.0, sampleRate, 0.5f, 3 * SampleFifo::capacity);
    // The ring keeps one slot free to tell full from empty, so it holds one sample less than its
    // capacity. The rest of the triple push is dropped on the writer's side.
    ASSERT_EQ (fifo.getNumReady(), SampleFifo::capacity - 1);

    EXPECT_TRUE (analyser.drainOutputFifo());
    // What is left is not a whole number of blocks, yet the ring must end up empty. The remainder
    // has to be taken out as well, or the writer would find less room than a full refill needs.
    EXPECT_EQ (fifo.getNumReady(), 0);

    std::vector<float> block ((size_t) SampleFifo::capacity, 0.25f);
    EXPECT_EQ (fifo.push (block.data(), SampleFifo::capacity), SampleFifo::capacity - 1);
    EXPECT_TRUE (analyser.drainOutputFifo());
    EXPECT_EQ (fifo.getNumReady(), 0);
    for (float level : analyser.getDisplayLevels())
        EXPECT_TRUE (level >= 0.0f && level <= 1.0f);
}

TEST_F (AnalyzerFixture, BrokenSamplesAndRateChangesKeepTheLevelsInRange)
{
    // One bad sample reaches every bin of a transform, so this block spoils the whole spectrum at
    // once. The range check below also catches NaN, since both of its comparisons are false for
    // it.
    std::vector<float> broken ((size_t) Analyzer::fftSize, std::nanf (""));
    broken[7] = INFINITY;
    fifo.push (broken.data(), (int) broken.size());
    ASSERT_TRUE (analyser.drainOutputFifo());
    for (float level : analyser.getDisplayLevels())
        EXPECT_TRUE (level >= 0.0f && level <= 1.0f) << level;

    for (double rate : { 0.0, 96000.0, 8000.0, 44100.0 })
    {
        sampleRate = rate;
        // The tone is generated at 44100 whatever rate is reported, so the samples are the same
        // each time and just their reading changes. A rate of zero falls back to a Nyquist of 24
        // kHz.
        pushSine (fifo, 300.0, 44100.0, 0.8f, Analyzer::fftSize);
        ASSERT_TRUE (analyser.drainOutputFifo());
        for (float level : analyser.getDisplayLevels())
            EXPECT_TRUE (level >= 0.0f && level <= 1.0f) << level << " at " << rate;
    }
}

TEST (SampleFifoRead, ReadAllHandsBothRunsOfAWrappedRingInOrder)
{
    SampleFifo fifo;
    std::vector<float> ramp (3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    // Writing and reading 3000 samples moves both positions to 3000 without leaving data behind.
    // The ring has 4096 slots, so the next 2000 samples have to wrap.
    fifo.push (ramp.data(), 3000);
    std::vector<float> out (3000);
    ASSERT_EQ (fifo.pop (out.data(), 3000), 3000);

    fifo.push (ramp.data(), 2000); // 1096 samples to the end, 904 from the start
    std::vector<float> seen;
    int runs = 0;
    // The reader is called once per contiguous stretch, so a caller must append what it gets and
    // not assume one block. The return value is the total over both runs.
    const int read = fifo.readAll ([&] (const float* samples, int count)
                                   {
                                       ++runs;
                                       seen.insert (seen.end(), samples, samples + count);
                                   });
    EXPECT_EQ (read, 2000);
    EXPECT_EQ (runs, 2);
    ASSERT_EQ (seen.size(), 2000u);
    // The ramp makes each sample equal to its index, so a swapped, repeated or shifted run shows
    // at the first wrong element.
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ (seen[i], (float) i);
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (fifo.readAll ([&] (const float*, int) { ++runs; }), 0);
    EXPECT_EQ (runs, 2) << "an empty ring called the reader";
}

//==============================================================================
// Crossover drags

class CrossoverDrag : public AnalyzerFixture, public ::testing::WithParamInterface<double>
{
};

TEST_P (CrossoverDrag, PushesTheOtherCrossoverOneHertzApartWithinTheLimits)
{
    sampleRate = GetParam();
    // At 32 kHz the limit is 0.98 of Nyquist, 15680 Hz. At 44.1 and 96 kHz that product is above
    // 20 kHz, so the fixed limit applies. The chosen rates exercise both branches.
    const float limit = (float) std::min (0.98 * sampleRate / 2.0, 20000.0);
    layout (true, true, 250.0f, 2500.0f);

    // Low dragged past the high crossover pushes it along.
    drag (xOf (250.0), { xOf (1000.0), xOf (5000.0) });
    // The first move, to 1000 Hz, stays below the high crossover and pushes nothing. The second
    // passes 2500 Hz and carries it along to 1 Hz above.
    EXPECT_NEAR (low(), 5000.0f, 5.0f);
    EXPECT_NEAR (high() - low(), 1.0f, 0.01f);

    // Past the right end: both stop at the limit, still 1 Hz apart.
    drag (xOf (low()), { (float) analyserWidth + 200.0f });
    EXPECT_FLOAT_EQ (high(), limit);
    EXPECT_FLOAT_EQ (low(), limit - 1.0f);

    // Back down: the low crossover never pulls the high one.
    drag (xOf (low()), { -50.0f });
    EXPECT_FLOAT_EQ (low(), 20.0f);
    EXPECT_FLOAT_EQ (high(), limit);

    // High dragged below the low crossover pushes it down, never under 20 Hz.
    host.set (ParamIDs::crossoverLow, 400.0f);
    // At 100 Hz the low crossover is pushed to 99. Past the left edge the pointer reads 20 Hz, but
    // the low crossover cannot go below 20, so the high one has to stop at 21 to keep the gap.
    drag (xOf (high()), { xOf (100.0), -80.0f });
    EXPECT_FLOAT_EQ (low(), 20.0f);
    EXPECT_FLOAT_EQ (high(), 21.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, CrossoverDrag, ::testing::Values (32000.0, 44100.0, 96000.0));

TEST_F (AnalyzerFixture, ADragIsOneGesturePerParameterItMoves)
{
    layout (true, true, 250.0f, 2500.0f);
    HostRecorder recorder { host.apvts };

    analyser.mouseDown (makeEvent (analyser, { xOf (250.0), 30.0f }));
    // The press opens the gesture without writing a value, so the log holds the bracket and no
    // "v".
    EXPECT_EQ (recorder.of (ParamIDs::crossoverLow), "[") << "the press did not open the gesture";
    // The first two positions lie below the high crossover and the last two beyond it, so pushing
    // begins in mid-drag. The pushed parameter needs a gesture of its own, opened once and held
    // until the release.
    for (double hz : { 600.0, 1800.0, 4000.0, 6000.0 })
        analyser.mouseDrag (makeEvent (analyser, { xOf (hz), 30.0f }));
    EXPECT_EQ (recorder.of (ParamIDs::crossoverLow).back(), 'v') << "the gesture ended before the release";
    analyser.mouseUp (makeEvent (analyser, { xOf (6000.0), 30.0f }));

    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverLow)));
    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverHigh))) << "the pushed crossover";
    EXPECT_EQ (analyser.getDragTarget(), 0);

    // A drag that pushes nothing leaves the other crossover alone.
    host.set (ParamIDs::crossoverLow, 250.0f);
    recorder.clear();
    drag (xOf (high()), { xOf (9000.0), xOf (12000.0) });
    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverHigh)));
    EXPECT_EQ (recorder.of (ParamIDs::crossoverLow), "");
}

TEST_F (AnalyzerFixture, AGestureLeftOpenIsClosedWhenTheTreeGoesOrTheAnalyserCloses)
{
    layout (true, true, 250.0f, 2500.0f);
    HostRecorder recorder { host.apvts };

    analyser.mouseDown (makeEvent (analyser, { xOf (250.0), 30.0f }));
    analyser.mouseDrag (makeEvent (analyser, { xOf (400.0), 30.0f }));
    // The gesture has to end while the tree can still be reached. The later move and release must
    // then add nothing to the log, neither a change nor a second "]".
    analyser.setParameterTree (nullptr);
    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverLow)));
    analyser.mouseDrag (makeEvent (analyser, { xOf (800.0), 30.0f }));
    analyser.mouseUp (makeEvent (analyser, { xOf (800.0), 30.0f }));
    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverLow)));

    recorder.clear();
    {
        Analyzer second { fifo, bandColour };
        second.setParameterTree (&host.apvts);
        second.setBounds (0, 0, analyserWidth, analyserHeight);
        // The first drag left the low crossover near 400 Hz, so its handle is there. This analyser
        // has no rate callback and uses a Nyquist of 24 kHz, so positions must come from its own
        // axis; the fixture's xOf would be off.
        second.mouseDown (makeEvent (second, { second.frequencyToX (400.0), 30.0f }));
        second.mouseDrag (makeEvent (second, { second.frequencyToX (500.0), 30.0f }));
    }
    EXPECT_TRUE (oneGesture (recorder.of (ParamIDs::crossoverLow)));
}

TEST_F (AnalyzerFixture, HandlesAnswerWithinSixPixelsAndTheLowOneWinsWhereBothAreNear)
{
    // At a Nyquist of 22050 Hz these are about 5.5 px apart. The position of the high line is
    // therefore still within 6 px of the low one and answers 1. Six pixels to its right is 11.5
    // from the low line, and the high handle answers alone.
    layout (true, true, 1000.0f, 1040.0f);
    const float xl = xOf (1000.0), xh = xOf (1040.0);
    ASSERT_LT (xh - xl, 6.0f);

    const std::vector<std::pair<float, int>> cases { { xl - 6.0f, 1 }, { xl - 6.5f, 0 }, { xh, 1 },
                                                     { xh + 6.0f, 2 }, { xh + 7.0f, 0 } };
    for (auto [x, target] : cases)
    {
        analyser.mouseMove (makeEvent (analyser, { x, 40.0f }, {}));
        EXPECT_EQ (analyser.getHoverTarget(), target) << "x " << x;
    }

    analyser.mouseExit (makeEvent (analyser, { -1.0f, 40.0f }, {}));
    EXPECT_EQ (analyser.getHoverTarget(), 0);

    // A hidden band's crossover is no handle.
    host.set (ParamIDs::bandLowActive, 0.0f);
    // The pointer is on the low line, 5.5 px from the high one. With the low handle gone, the high
    // one must answer instead of being blocked by it.
    analyser.mouseMove (makeEvent (analyser, { xl, 40.0f }, {}));
    EXPECT_EQ (analyser.getHoverTarget(), 2);
}

//==============================================================================
// Band split

TEST_F (AnalyzerFixture, DoubleClickSplitsOffTheMissingBand)
{
    struct Case
    {
        const char* name;
        bool lowOn, highOn;
        float lowHz, highHz;
        double clickHz;
        float expectLow, expectHigh;
        int expectBand;
    };
    // The missing band's crossover goes to the click. If that crosses the existing one, the
    // existing one gives way by 1 Hz: a click at 400 Hz below a low crossover of 1000 leaves 399
    // and 400. At 20 Hz there is no room below, so the new one moves up to 21. With neither outer
    // band on, the half of the strip that was clicked decides which band appears.
    const std::vector<Case> cases {
        { "only low, above it", true, false, 250.0f, 2500.0f, 1000.0, 250.0f, 1000.0f, 2 },
        { "only low, below it", true, false, 1000.0f, 2500.0f, 400.0, 399.0f, 400.0f, 2 },
        { "only low, at 20 Hz", true, false, 1000.0f, 2500.0f, 20.0, 20.0f, 21.0f, 2 },
        { "only high, below it", false, true, 250.0f, 2500.0f, 400.0, 400.0f, 2500.0f, 0 },
        { "only high, above it", false, true, 250.0f, 1000.0f, 3000.0, 3000.0f, 3001.0f, 0 },
        { "neither, left half", false, false, 250.0f, 2500.0f, 300.0, 300.0f, 2500.0f, 0 },
        { "neither, right half", false, false, 250.0f, 2500.0f, 5000.0, 250.0f, 5000.0f, 2 },
    };

    for (const auto& c : cases)
    {
        layout (c.lowOn, c.highOn, c.lowHz, c.highHz);
        analyser.setSelectedBand (1);
        // Setting the band from code does not call onBandSelected, so what is dropped here is the
        // report of the previous case. The recorder is created after the layout for a similar
        // reason: setup writes stay out of its log.
        selections.clear();
        HostRecorder recorder { host.apvts };

        doubleClick (c.clickHz <= 20.0 ? 0.0f : xOf (c.clickHz));

        EXPECT_NEAR (low(), c.expectLow, 0.3f) << c.name;
        EXPECT_NEAR (high(), c.expectHigh, 0.3f) << c.name;
        // Of these two checks, the one for the expected band demands that its switch is on; the
        // other passes without looking.
        EXPECT_TRUE (lowOn() || c.expectBand == 2) << c.name;
        EXPECT_TRUE (highOn() || c.expectBand == 0) << c.name;
        EXPECT_EQ (analyser.getSelectedBand(), c.expectBand) << c.name;
        ASSERT_FALSE (selections.empty()) << c.name;
        EXPECT_EQ (selections.back(), c.expectBand) << c.name;

        for (const char* id : { ParamIDs::crossoverLow, ParamIDs::crossoverHigh, ParamIDs::bandLowActive,
                                ParamIDs::bandHighActive })
        {
            const auto log = recorder.of (id);
            // A parameter the split did not need may have an empty log. One that was touched must
            // show a single gesture, although a double-click delivers two presses.
            if (! log.empty())
            {
                EXPECT_TRUE (oneGesture (log)) << c.name << ": " << id;
            }
        }
    }
}

TEST_F (AnalyzerFixture, DoubleClickOnAHandleOrACloseBoxIsNoSplit)
{
    // A double-click on a handle is a user's "reset" habit; on a close box it is an impatient
    // click. Neither may split a band next to it (a 1 Hz mid band) or bring one back.
    struct Case { const char* name; bool lowOn, highOn; float (*x) (const AnalyzerFixture&); bool lowAfter, highAfter; };
    // The x of each case is a function because positions exist only after the layout has been
    // applied. The offsets keep the targets apart: 2 px left of the low line is right of its close
    // box, which ends 3 px before the line, and the centre of that box is 7.5 px away, beyond the
    // handle's reach of 6.
    const Case cases[] = {
        { "low handle", true, false, [] (const AnalyzerFixture& f) { return f.xOf (1000.0) - 2.0f; }, true, false },
        { "high handle", false, true, [] (const AnalyzerFixture& f) { return f.xOf (2500.0) + 3.0f; }, false, true },
        { "low close box", true, false, [] (const AnalyzerFixture& f) { return f.analyser.getCloseBoxBounds (0).getCentreX(); }, false, false },
        { "high close box", false, true, [] (const AnalyzerFixture& f) { return f.analyser.getCloseBoxBounds (2).getCentreX(); }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layout (c.lowOn, c.highOn, 1000.0f, 2500.0f);
        HostRecorder recorder { host.apvts };

        // The close box sits at the top of the strip; the handles answer at any height.
        const auto at = juce::Point<float> (c.x (*this), analyser.getCloseBoxBounds (c.lowOn ? 0 : 2).getCentreY());
        // The first click on a close box removes the band, and its box with it, so the point is
        // fixed beforehand. The second press and the double-click then land on a strip with
        // neither band on, the very state in which a double-click elsewhere would add one.
        const auto first = makeEvent (analyser, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1);
        analyser.mouseDown (first);
        analyser.mouseUp (first);
        const auto second = makeEvent (analyser, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2);
        analyser.mouseDown (second);
        analyser.mouseUp (second);
        analyser.mouseDoubleClick (second);

        EXPECT_EQ (lowOn(), c.lowAfter);
        EXPECT_EQ (highOn(), c.highAfter);
        EXPECT_FLOAT_EQ (low(), 1000.0f);
        EXPECT_FLOAT_EQ (high(), 2500.0f);
        // Two presses on a handle may leave two separate gestures, so the check asks for
        // well-formed logs here, not for a single gesture.
        for (const char* id : { ParamIDs::crossoverLow, ParamIDs::crossoverHigh, ParamIDs::bandLowActive, ParamIDs::bandHighActive })
            EXPECT_TRUE (recorder.of (id).empty() || wellFormed (recorder.of (id))) << id;
    }

    // A double-click a little way off the handle still splits.
    layout (true, false, 1000.0f, 2500.0f);
    doubleClick (xOf (1000.0) + 40.0f);
    EXPECT_TRUE (highOn());
}

TEST_F (AnalyzerFixture, DoubleClickWithBothBandsOnOnlySelects)
{
    layout (true, true, 250.0f, 2500.0f);
    HostRecorder recorder { host.apvts };

    for (auto [hz, band] : std::vector<std::pair<double, int>> { { 60.0, 0 }, { 800.0, 1 }, { 9000.0, 2 } })
    {
        doubleClick (xOf (hz));
        EXPECT_EQ (analyser.getSelectedBand(), band) << hz;
    }
    // Joining the four logs checks them at once: no gesture was opened and no value written, not
    // even an unchanged one.
    EXPECT_EQ (recorder.of (ParamIDs::crossoverLow) + recorder.of (ParamIDs::crossoverHigh)
                   + recorder.of (ParamIDs::bandLowActive) + recorder.of (ParamIDs::bandHighActive),
               "");
}

//==============================================================================
// Band removal and selection

TEST_F (AnalyzerFixture, ClicksSelectTheBandUnderThePointer)
{
    layout (true, false, 250.0f, 2500.0f);
    // With the high band off, the mid band runs to the right end, so 15 kHz belongs to it.
    const std::vector<std::pair<double, int>> cases { { 40.0, 0 }, { 800.0, 1 }, { 15000.0, 1 } };
    for (auto [hz, band] : cases)
    {
        analyser.mouseDown (makeEvent (analyser, { xOf (hz), 40.0f }));
        analyser.mouseUp (makeEvent (analyser, { xOf (hz), 40.0f }));
        EXPECT_EQ (analyser.getSelectedBand(), band) << hz;
    }
    // There is one report per press, including the last, where the band was already selected. A
    // listener must therefore accept a repeated value.
    EXPECT_EQ (selections, (std::vector<int> { 0, 1, 1 }));
}

TEST_F (AnalyzerFixture, RemovingTheSelectedBandSelectsMid)
{
    // In the close box cases atHz is not a frequency but picks the box: 0.0 for the low band, any
    // other value for the high one.
    struct Case
    {
        const char* name;
        int selected;
        double atHz;
        bool useCloseBox;
        bool expectLow, expectHigh;
        int expectBand;
    };
    // The selection moves to mid only if the removed band was the selected one; removing another
    // band leaves it alone. Mid itself cannot be removed, so a right-click there changes no
    // switch.
    const std::vector<Case> cases {
        { "right-click low, low selected", 0, 60.0, false, false, true, 1 },
        { "right-click high, low selected", 0, 9000.0, false, true, false, 0 },
        { "right-click mid", 1, 800.0, false, true, true, 1 },
        { "close box low, high selected", 2, 0.0, true, false, true, 2 },
        { "close box high, high selected", 2, 1.0, true, true, false, 1 },
    };

    for (const auto& c : cases)
    {
        layout (true, true, 250.0f, 2500.0f);
        analyser.setSelectedBand (c.selected);
        HostRecorder recorder { host.apvts };

        if (c.useCloseBox)
        {
            const auto box = analyser.getCloseBoxBounds (c.atHz == 0.0 ? 0 : 2);
            ASSERT_FALSE (box.isEmpty()) << c.name;
            // No release is sent in either branch, so the removal and its complete gesture have to
            // happen on the press.
            analyser.mouseDown (makeEvent (analyser, box.getCentre()));
        }
        else
        {
            analyser.mouseDown (makeEvent (analyser, { xOf (c.atHz), 40.0f }, rightButton));
        }

        EXPECT_EQ (lowOn(), c.expectLow) << c.name;
        EXPECT_EQ (highOn(), c.expectHigh) << c.name;
        EXPECT_EQ (analyser.getSelectedBand(), c.expectBand) << c.name;
        for (const char* id : { ParamIDs::bandLowActive, ParamIDs::bandHighActive })
            if (! recorder.of (id).empty())
            {
                EXPECT_TRUE (oneGesture (recorder.of (id))) << c.name;
            }
    }
}

TEST_F (AnalyzerFixture, CloseBoxesNeedABandOfAtLeast24Pixels)
{
    for (auto [span, expectBox] : std::vector<std::pair<float, bool>> { { 22.0f, false }, { 26.0f, true }, { 100.0f, true } })
    {
        // Puts the low crossover at span pixels and the high one as far from the right end, so
        // both outer bands are equally wide. Spans of 22 and 26 lie clearly on either side of the
        // limit and do not depend on rounding in the trip through hertz.
        layout (true, true, (float) analyser.xToFrequency (span), (float) analyser.xToFrequency ((float) analyserWidth - span));
        const auto lowBox = analyser.getCloseBoxBounds (0);
        const auto highBox = analyser.getCloseBoxBounds (2);
        EXPECT_EQ (! lowBox.isEmpty(), expectBox) << span;
        EXPECT_EQ (! highBox.isEmpty(), expectBox) << span;
        if (expectBox)
        {
            // The box starts 12 px before the right edge of its band and is 9 wide, which leaves 3
            // px to the line. For the high band that edge is the end of the strip.
            EXPECT_NEAR (lowBox.getX(), xOf (low()) - 12.0f, 1.0e-3f);
            EXPECT_FLOAT_EQ (highBox.getX(), (float) analyserWidth - 12.0f);
            EXPECT_FLOAT_EQ (highBox.getY(), 2.0f);
            EXPECT_FLOAT_EQ (highBox.getWidth(), 9.0f);
        }
    }

    layout (false, true);
    EXPECT_TRUE (analyser.getCloseBoxBounds (0).isEmpty()) << "a band that is off";
    EXPECT_TRUE (analyser.getCloseBoxBounds (1).isEmpty()) << "the mid band";
}

TEST_F (AnalyzerFixture, DeleteAndBackspaceRemoveOnlyTheLowOrHighBand)
{
    struct Case
    {
        int selected;
        int key;
        bool consumed;
        bool expectLow, expectHigh;
    };
    const std::vector<Case> cases {
        { 0, juce::KeyPress::deleteKey, true, false, true },
        { 2, juce::KeyPress::backspaceKey, true, true, false },
        { 1, juce::KeyPress::deleteKey, false, true, true },
        { 1, juce::KeyPress::backspaceKey, false, true, true },
        { 0, 'x', false, true, true },
    };
    for (const auto& c : cases)
    {
        layout (true, true);
        analyser.setSelectedBand (c.selected);
        // Returning false lets JUCE offer the key to the parent components, so a key that removes
        // nothing must not be swallowed: another part of the editor may want it.
        EXPECT_EQ (analyser.keyPressed (juce::KeyPress (c.key)), c.consumed) << c.selected << " " << c.key;
        EXPECT_EQ (lowOn(), c.expectLow);
        EXPECT_EQ (highOn(), c.expectHigh);
        if (c.consumed)
        {
            EXPECT_EQ (analyser.getSelectedBand(), 1);
        }
    }
}

//==============================================================================
// Without a tree, without a size, without a rate

TEST_F (AnalyzerFixture, WithoutATreeNothingReactsAndNothingBreaks)
{
    layout (true, true);
    // Chosen before the tree is taken away, so the Delete key further down has a removable band to
    // refuse. The recorder listens to the host's tree directly and would see any write made
    // through a reference the analyser had kept.
    analyser.setSelectedBand (0);
    analyser.setParameterTree (nullptr);
    HostRecorder recorder { host.apvts };

    const float x = xOf (250.0);
    analyser.mouseMove (makeEvent (analyser, { x, 30.0f }, {}));
    analyser.mouseDown (makeEvent (analyser, { x, 30.0f }));
    analyser.mouseDrag (makeEvent (analyser, { x + 100.0f, 30.0f }));
    analyser.mouseUp (makeEvent (analyser, { x + 100.0f, 30.0f }));
    analyser.mouseDown (makeEvent (analyser, { 5.0f, 30.0f }, rightButton));
    doubleClick (600.0f);
    EXPECT_FALSE (analyser.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));

    EXPECT_EQ (analyser.getHoverTarget(), 0);
    EXPECT_TRUE (selections.empty());
    EXPECT_TRUE (analyser.getCloseBoxBounds (0).isEmpty());
    EXPECT_TRUE (lowOn() && highOn());
    EXPECT_EQ (recorder.of (ParamIDs::crossoverLow), "");

    // Painting must cope without a tree too, since a component can be drawn before it is
    // connected.
    const auto image = analyser.createComponentSnapshot (analyser.getLocalBounds());
    EXPECT_EQ (image.getWidth(), analyserWidth);
}

TEST_F (AnalyzerFixture, ZeroWidthAndUnknownRateDoNotBreakPaintingOrEditing)
{
    layout (true, true);
    sampleRate = 0.0;
    pushSine (fifo, 1000.0, 48000.0, 0.5f, 2 * Analyzer::fftSize);
    analyser.drainOutputFifo();

    for (int width : { 0, 1, 10 })
    {
        analyser.setSize (width, analyserHeight);
        // The image is 16 px wide whatever the width of the component, so paint runs even for
        // width 0, where a component snapshot would have nothing to draw on.
        juce::Image image (juce::Image::ARGB, 16, analyserHeight, true);
        juce::Graphics g (image);
        analyser.paint (g);

        analyser.mouseMove (makeEvent (analyser, { 0.0f, 30.0f }, {}));
        // Parameter values carry over from one width to the next. Exact results would depend on
        // that, so the checks below ask just for finite, ordered values within the limits.
        drag (0.0f, { 5.0f, 50.0f });
        doubleClick (0.0f);
        EXPECT_TRUE (std::isfinite (low()) && std::isfinite (high())) << width;
        EXPECT_LE (low(), high()) << width;
        EXPECT_GE (low(), 20.0f);
        EXPECT_LE (high(), 0.98f * 24000.0f);
    }
}

//==============================================================================
// What is drawn

namespace
{
    float distance (juce::Colour a, juce::Colour b)
    {
        // The sum over three channels, from 0 to 3, with alpha ignored. A threshold of 0.05 is
        // about 13 steps of 255 in one channel.
        return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
             + std::abs (a.getFloatBlue() - b.getFloatBlue());
    }

    // Columns within 3 px of x in row y unlike both what lies left and what lies right of the
    // line (a band region may end at the line): the line's width in device pixels, counting
    // half-covered columns too.
    int lineWidthAt (const juce::Image& image, int y, int x)
    {
        // Both reference pixels must lie in plain areas: keep 4 px from the image edges and choose
        // a row without text or boxes near the line. Since a column has to differ from both sides,
        // a bare edge between two flat colours counts as 0.
        const auto left = image.getPixelAt (x - 4, y);
        const auto right = image.getPixelAt (x + 4, y);
        int count = 0;
        for (int column = x - 3; column <= x + 3; ++column)
        {
            const auto pixel = image.getPixelAt (column, y);
            if (distance (pixel, left) > 0.05f && distance (pixel, right) > 0.05f)
                ++count;
        }
        return count;
    }

    struct ThemeScope
    {
        // Saves the whole configuration, changes one field and applies it; the destructor puts the
        // old one back even when an assertion leaves the test early. Create it before reading
        // Palette colours, so that the expected colours and the painted ones belong to the same
        // theme.
        explicit ThemeScope (bool dark) : saved (wendle::theme::getThemeConfig())
        {
            auto config = saved;
            config.dark = dark;
            config.apply();
        }
        ~ThemeScope() { saved.apply(); }
        wendle::theme::ThemeConfig saved;
    };
}

class AnalyzerLook : public AnalyzerFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P (AnalyzerLook, SelectedBandBarAndCrossoverLinesSitWhereTheBandsAre)
{
    ThemeScope theme { GetParam() };
    analyser.setBackgroundColour (Palette::panel);
    analyser.setDisplayColour (Palette::bandLow);
    layout (true, true, 250.0f, 2500.0f);
    analyser.setSelectedBand (0);

    const auto image = analyser.createComponentSnapshot (analyser.getLocalBounds());
    // The floor gives the pixel column that contains the line's position, which is where a line
    // snapped to whole pixels is expected.
    const int xl = (int) std::floor (xOf (250.0));
    const int xh = (int) std::floor (xOf (2500.0));
    const auto bar = Palette::panel.overlaidWith (Palette::bandLow.withAlpha (0.9f));

    // The row two pixels above the bottom edge lies inside the selection bar, and half of xl is
    // the middle of the low band, away from its line.
    EXPECT_LT (distance (image.getPixelAt (xl / 2, analyserHeight - 2), bar), 0.06f) << "no bar under the low band";
    EXPECT_LT (distance (image.getPixelAt ((xl + xh) / 2, analyserHeight - 2), Palette::panel), 0.02f)
        << "a bar under an unselected band";
    EXPECT_LT (distance (image.getPixelAt (xl / 2, 2), Palette::panel), 0.06f) << "the gradient starts clear at the top";

    // The crossover lines are one device pixel wide at 1x, from top to bottom, and stand out.
    for (int x : { xl, xh })
        for (int row : { 0, 18, 45 })
        {
            EXPECT_EQ (lineWidthAt (image, row, x), 1) << "line at " << x << " row " << row;
            EXPECT_GE (wendle::theme::contrastRatio (image.getPixelAt (x, row), image.getPixelAt (x + 4, row)), 1.8f)
                << "line at " << x << " row " << row << " barely shows";
        }
}

TEST_P (AnalyzerLook, CrossedCrossoversAreShownAndHandledWhereTheNetworkSplits)
{
    // A loaded state may hold the low crossover above the high one; the network then splits at
    // the high one and 1 Hz below it. The display, the handles and the clicks follow that, not
    // the stored numbers.
    ThemeScope theme { GetParam() };
    analyser.setBackgroundColour (Palette::panel);
    analyser.setDisplayColour (Palette::bandMid);
    layout (true, true, 20000.0f, 2500.0f);
    analyser.setSelectedBand (2);

    const auto image = analyser.createComponentSnapshot (analyser.getLocalBounds());
    const int heard = (int) std::floor (xOf (2500.0));
    const int stored = (int) std::floor (xOf (20000.0));
    // The effective crossovers, 2499 and 2500 Hz, are about 0.06 px apart. They usually share a
    // column but may fall on either side of a pixel boundary, so at least one column is required
    // rather than exactly one. The row, 43, is below the crossover labels.
    EXPECT_GE (lineWidthAt (image, analyserHeight / 2 + 12, heard), 1) << "no line where the bands split";
    EXPECT_EQ (lineWidthAt (image, analyserHeight / 2 + 12, stored), 0) << "a line at the stored low crossover";

    const auto bar = Palette::panel.overlaidWith (Palette::bandMid.withAlpha (0.9f));
    // Samples midway between the two stored values. If the stored low crossover were taken as the
    // band's left edge, this point would have no bar.
    EXPECT_LT (distance (image.getPixelAt ((heard + stored) / 2, analyserHeight - 2), bar), 0.06f)
        << "the high band's bar does not start at the split";

    // Between the two values is the high band; a press at the stored low value grabs nothing.
    analyser.mouseDown (makeEvent (analyser, { xOf (8000.0), 30.0f }));
    EXPECT_EQ (analyser.getSelectedBand(), 2);
    analyser.mouseMove (makeEvent (analyser, { (float) stored, 30.0f }));
    EXPECT_EQ (analyser.getHoverTarget(), 0);
    EXPECT_NEAR (analyser.getCloseBoxBounds (0).getRight(), xOf (2499.0) - 3.0f, 0.5f);
}

TEST_P (AnalyzerLook, LinesStayCrispAtTwiceTheScale)
{
    ThemeScope theme { GetParam() };
    analyser.setBackgroundColour (Palette::panel);
    layout (true, false, 250.0f, 2500.0f);
    // Selects a band that is off, so the low band has no selection bar. Its rows would otherwise
    // be added to the count of the centre line below.
    analyser.setSelectedBand (2);

    const auto image = analyser.createComponentSnapshot (analyser.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (image.getWidth(), 2 * analyserWidth);
    // Doubling comes before the floor because device pixels are finer: the line is at about
    // 354.77, which gives column 709, while flooring first would give 708.
    const int x = (int) std::floor (2.0f * xOf (250.0));

    // Two device pixels of line and nothing half-covered beside them.
    EXPECT_EQ (lineWidthAt (image, 40, x), 2);

    // The silent centre line is two whole rows.
    const int column = 2 * (int) xOf (100.0);
    int rows = 0;
    // Nothing was pushed into the FIFO, so the spectrum is flat and just its centre line differs
    // from the plain background sampled at row 4. A blurred line would spread over a third row and
    // fail.
    for (int y = 0; y < 2 * analyserHeight; ++y)
        if (distance (image.getPixelAt (column, y), image.getPixelAt (column, 4)) > 0.05f)
            ++rows;
    EXPECT_EQ (rows, 2);
}

TEST_P (AnalyzerLook, HoverThickensTheHandleAndTintsTheCloseBox)
{
    ThemeScope theme { GetParam() };
    analyser.setBackgroundColour (Palette::panel);
    layout (true, true, 250.0f, 2500.0f);
    analyser.setSelectedBand (1);
    const int xh = (int) std::floor (xOf (2500.0));
    const int row = 18;

    // Taken before the first move, because hovering changes the analyser's state. Row 18 is used
    // for the comparison as it is above the crossover labels.
    const auto idle = analyser.createComponentSnapshot (analyser.getLocalBounds());
    analyser.mouseMove (makeEvent (analyser, { xOf (2500.0) + 3.0f, 40.0f }, {}));
    ASSERT_EQ (analyser.getHoverTarget(), 2);
    const auto hovered = analyser.createComponentSnapshot (analyser.getLocalBounds());

    EXPECT_EQ (lineWidthAt (idle, row, xh), 1);
    EXPECT_EQ (lineWidthAt (hovered, row, xh), 2);
    EXPECT_GT (distance (idle.getPixelAt (xh, row), hovered.getPixelAt (xh, row)), 0.02f) << "the line does not brighten";

    const auto box = analyser.getCloseBoxBounds (2);
    ASSERT_FALSE (box.isEmpty());
    // Inside the box, away from the cross.
    const juce::Point<int> probe { (int) box.getCentreX(), (int) box.getY() };
    const auto before = idle.getPixelAt (probe.x, probe.y);
    // The box is at the far right of the strip, well away from the line. Moving into it must clear
    // the handle's hover state as well as tint the box.
    analyser.mouseMove (makeEvent (analyser, box.getCentre(), {}));
    EXPECT_EQ (analyser.getHoverTarget(), 0) << "the close box shows as a handle";
    const auto after = analyser.createComponentSnapshot (analyser.getLocalBounds()).getPixelAt (probe.x, probe.y);
    EXPECT_GT (distance (before, after), 0.05f) << "no hover feedback on the close box";
}

INSTANTIATE_TEST_SUITE_P (Themes, AnalyzerLook, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& theme) { return theme.param ? "Dark" : "Light"; });

//==============================================================================
// Inside the editor

namespace
{
    // The editor at design width with the given bands on; its analyser.
    SpectrumAnalyzerComponent& openAtDesignWidth (EditorFixture& fixture, bool highOn)
    {
        // The switches and the low crossover are set before the editor opens, so it starts from
        // them; the high crossover keeps its present value. The returned reference belongs to the
        // fixture's editor and is valid while that stays open.
        fixture.set (ParamIDs::bandLowActive, 1.0f);
        fixture.set (ParamIDs::bandHighActive, highOn ? 1.0f : 0.0f);
        fixture.set (ParamIDs::crossoverLow, 250.0f);
        auto& editor = fixture.openEditor();
        editor.setSize (1020, 662);
        return editor.getAnalyser();
    }
}

TEST (AnalyzerInEditor, ShowsTheProcessedOutputAndReportsSelectionsToTheEditor)
{
    EditorFixture fixture;
    auto& analyser = openAtDesignWidth (fixture, true);
    auto& editor = *fixture.getEditor();
    ASSERT_EQ (analyser.getWidth(), 984);
    EXPECT_DOUBLE_EQ (analyser.getNyquist(), EditorFixture::sampleRate / 2.0);

    fixture.play (0.5);
    const auto& levels = analyser.getDisplayLevels();
    // A level of 0.3 is -56 dB, enough to show that the output travelled from the processor to the
    // display.
    EXPECT_GT (*std::max_element (levels.begin(), levels.end()), 0.3f) << "the output never reached the display";

    // Pixels of the spectrum above the centre line in the analyser's strip, in the window.
    const auto image = fixture.snapshot();
    const auto strip = analyser.getBoundsInParent();
    int marked = 0;
    // Starts 12 px below the top of the strip and stops 3 px short of the centre, so neither the
    // close boxes' top edge nor the centre line is counted. Every third column is enough for the
    // small number required.
    for (int x = strip.getX() + 2; x < strip.getRight() - 2; x += 3)
        for (int y = strip.getY() + 12; y < strip.getCentreY() - 3; ++y)
            if (distance (image.getPixelAt (x, y), Palette::panel) > 0.3f)
                ++marked;
    EXPECT_GT (marked, 20) << "no spectrum drawn in the window";

    // Calling a handler directly bypasses JUCE's dispatch, so the editor would hear nothing of a
    // click on its child. The same event is therefore handed to both, with the editor first on the
    // press and last on the release.
    const auto click = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto event = makeEvent (analyser, at, mods);
        editor.mouseDown (event);
        analyser.mouseDown (event);
        analyser.mouseUp (event);
        editor.mouseUp (event);
    };
    click ({ analyser.frequencyToX (60.0), 40.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (fixture.getProcessor().selectedBand.load(), 0);

    click ({ analyser.frequencyToX (60.0), 40.0f }, rightButton);
    EXPECT_FALSE (fixture.getProcessor().isBandActive (0));
    EXPECT_EQ (fixture.getProcessor().selectedBand.load(), 1);
}

TEST (AnalyzerInEditor, AWholeCrossoverDragIsOneUndoStep)
{
    EditorFixture fixture;
    auto& analyser = openAtDesignWidth (fixture, false);
    auto& editor = *fixture.getEditor();
    auto& processor = fixture.getProcessor();
    // The parameter tree stores changed values with a delay, and copyState forces them in.
    // Clearing the history afterwards makes the drag the first thing that can be undone; in the
    // opposite order, the setup could still land in it.
    processor.apvts.copyState();
    processor.undoManager.clearUndoHistory();

    const auto at = [&] (double hz) { return makeEvent (analyser, { analyser.frequencyToX (hz), 30.0f }); };
    editor.mouseDown (at (250.0));
    analyser.mouseDown (at (250.0));
    for (double hz : { 300.0, 420.0, 700.0, 1000.0 })
    {
        analyser.mouseDrag (at (hz));
        // Lets timers and messages run between moves, so values reach the tree in several portions
        // during the drag. They must still join into one undo step.
        pumpMessages (20);
    }
    analyser.mouseUp (at (1000.0));
    editor.mouseUp (at (1000.0));
    EXPECT_NEAR (processor.apvts.getRawParameterValue (ParamIDs::crossoverLow)->load(), 1000.0f, 5.0f);

    ASSERT_TRUE (processor.undoManager.undo());
    processor.apvts.copyState();
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::crossoverLow)->load(), 250.0f)
        << "one undo did not take the whole drag back";
}

TEST (AnalyzerInDesktopWindow, ADoubleClickOnACloseBoxRemovesTheBandInOneUndoStep)
{
    // Through a real window, whose peer turns two quick presses into a double-click.
    EditorFixture fixture;
    fixture.set (ParamIDs::bandHighActive, 1.0f);
    fixture.set (ParamIDs::crossoverHigh, 2500.0f);
    auto& editor = fixture.openEditor();
    auto& analyser = editor.getAnalyser();
    wendle::testing::DesktopWindow window (editor);
    auto& p = fixture.getProcessor();
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();

    const auto raw = [&p] (const char* id) { return p.apvts.getRawParameterValue (id)->load(); };
    const auto box = analyser.getCloseBoxBounds (Band::high);
    ASSERT_FALSE (box.isEmpty());
    // The first press removes the band, and the second lands on the same spot with both outer
    // bands off. Treated as a split there, it would bring the high band straight back.
    window.doubleClick (analyser, box.getCentre());

    EXPECT_LT (raw (ParamIDs::bandHighActive), 0.5f) << "the band was not removed";
    EXPECT_LT (raw (ParamIDs::bandLowActive), 0.5f) << "the second click split a band";
    EXPECT_FLOAT_EQ (raw (ParamIDs::crossoverHigh), 2500.0f);

    // Pushes pending values into the tree, so that the removal is in the undo history before the
    // undo is asked for.
    p.apvts.copyState();
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_GE (raw (ParamIDs::bandHighActive), 0.5f);
    // The history was empty before the double-click, so a single undo must use it up.
    EXPECT_FALSE (p.undoManager.canUndo()) << "the double-click took more than one undo step";
}

TEST_F (AnalyzerFixture, IsDrawnAgainOnlyWhenTheLevelsChange)
{
    // The window repaints the strip on the timer's word: a silent output, or the same block
    // again, draws the same picture and asks for nothing.
    auto& recorder = RepaintRecorder::attachTo (analyser);
    const std::vector<float> silence ((size_t) Analyzer::fftSize, 0.0f);
    const auto step = [&] (bool expectRepaint, const char* what)
    {
        // The return value and the recorded repaint are checked against the same expectation, so
        // the analyser can neither claim a repaint it did not ask for nor ask without saying so.
        // Taking the record also empties it for the next step.
        const auto asked = analyser.refreshFromFifo();
        EXPECT_EQ (asked, expectRepaint) << what;
        EXPECT_EQ (! recorder.take().isEmpty(), expectRepaint) << what;
    };

    // The levels start at the floor, so a first block of silence is new data with an unchanged
    // picture. The decision has to come from comparing levels, not from a block having arrived.
    fifo.push (silence.data(), (int) silence.size());
    step (false, "silence after silence");

    pushSine (fifo, 1000.0, sampleRate, 0.5f, Analyzer::fftSize);
    step (true, "a tone");
    step (false, "no new block");

    fifo.push (silence.data(), (int) silence.size());
    step (true, "silence after the tone");
    fifo.push (silence.data(), (int) silence.size());
    step (false, "silence again");
}
