/*
 * Drives a real DetectorFilterView on a real processor and checks it from both sides: synthetic
 * mouse and wheel events must end up in the band's parameters, and parameter values and audio must
 * show in the view's geometry, pixels and spectrum levels. Geometry follows a parameter at once,
 * while signal data moves on when tick() is called, after samples were pushed into the engine's
 * FIFOs or sent through processBlock. Expected band positions come from the tests' own log axis
 * and from detectorBandEdges, so the picture is held to the band the detector uses.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/DetectorFilterView.h"
#include "engine/OnsetDetector.h"
#include "engine/TransientDetector.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"
#include "support/RepaintRecorder.h"
#include "support/SyntheticMouse.h"

#include <cmath>
#include <vector>

namespace
{
    using Target = DetectorFilterView::Target;

    // Members are built in the order written and destroyed in reverse, so the processor outlives
    // the view that was given a reference to it. The view shows the mid band until setBand picks
    // another, which is why the tests mostly set the mid parameters.
    struct DetectorFilterViewTest : ::testing::Test
    {
        DetectorFilterViewTest()
        {
            wendle::theme::ThemeConfig {}.apply();
            // prepareToPlay does not store the rate in the JUCE base class; this call does, and
            // code that asks getSampleRate depends on it.
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            view.setBounds (0, 0, 366, 80);  // its size in the band row
            view.setColours (bandColour, raisedColour);
        }

        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
        float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }
        // Goes the way of host automation, with no begin or end of a gesture, so a GestureCounter
        // sees only what the view starts.
        void set (const juce::String& id, float value) { auto& p = parameter (id); p.setValueNotifyingHost (p.convertTo0to1 (value)); }

        // Where a frequency lies on the spectrum area's log axis, worked out here on its own.
        float expectedX (float hz) const
        {
            const auto area = view.getSpectrumArea();
            // 20 Hz to 20 kHz is a ratio of 1000, so 200 Hz lies at log 10 / log 1000 = 1/3 of the
            // width.
            return area.getX() + area.getWidth() * std::log (hz / 20.0f) / std::log (1000.0f);
        }

        juce::Point<float> inSpectrum (float hz) const { return { expectedX (hz), view.getSpectrumArea().getCentreY() }; }

        juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

        // The phase starts at zero on each call. 1600 samples at 48 kHz are 1/30 s, in which 600
        // Hz makes 20 whole cycles and joins the next block smoothly, while 100 Hz makes 3.33 and
        // jumps.
        static void pushSine (SampleFifo& fifo, float hz, int samples, double rate = 48000.0)
        {
            std::vector<float> block ((size_t) samples);
            for (int i = 0; i < samples; ++i)
                block[(size_t) i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * hz * (float) i / (float) rate);
            fifo.push (block.data(), samples);
        }

        const juce::Colour bandColour { 0xff1a73ff }, raisedColour { 0xff4d94ff };
        OrvoWendleProcessor processor;
        DetectorFilterView view { processor };
    };
}

//==============================================================================
TEST (DetectorFilterViewMaps, FrequencyAxisAndInverseBandWidth)
{
    EXPECT_FLOAT_EQ (DetectorFilterView::frequencyToProportion (20.0f), 0.0f);
    EXPECT_NEAR (DetectorFilterView::frequencyToProportion (632.456f), 0.5f, 1e-5f);  // sqrt (20 * 20000)
    EXPECT_FLOAT_EQ (DetectorFilterView::frequencyToProportion (20000.0f), 1.0f);
    EXPECT_FLOAT_EQ (DetectorFilterView::frequencyToProportion (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (DetectorFilterView::frequencyToProportion (std::nanf ("")), 0.0f);
    EXPECT_NEAR (DetectorFilterView::proportionToFrequency (0.5f), 632.456f, 0.01f);

    // sizeForEdges undoes detectorBandEdges wherever the top does not cap the band.
    for (const float size : { 0.0f, 0.1f, 0.37f, 0.5f })
    {
        // Ten octaves over 30 Hz would be 30720 Hz, above the 20 kHz top, and a capped band no
        // longer tells its size; the sizes tried here end at 0.5.
        const auto [lo, hi] = detectorBandEdges (30.0f, size, 48000.0);
        EXPECT_NEAR (DetectorFilterView::sizeForEdges (lo, hi), size, 1e-5f) << size;
    }
    // 110 / 100 is less than the half octave of size 0, and 1e9 / 20 is more than ten octaves, so
    // both are held at the ends of the size range.
    EXPECT_FLOAT_EQ (DetectorFilterView::sizeForEdges (100.0f, 110.0f), 0.0f);
    EXPECT_FLOAT_EQ (DetectorFilterView::sizeForEdges (20.0f, 1.0e9f), 1.0f);

    // The threshold scale holds every factor the sensitivity gives, top to bottom.
    for (const float s : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        const float p = DetectorFilterView::fluxRatioToProportion (sensitivityToThresholdFactor (s));
        EXPECT_GT (p, 0.0f);
        EXPECT_LT (p, 1.0f);
        EXPECT_NEAR (DetectorFilterView::proportionToSensitivity (p), s, 1e-4f) << s;
    }
}

// Compares the reported range with the detector's own edges, then looks for the same edges in a
// rendered picture. In the fourth row the top decides both edges: 15840 / sqrt (2) puts lo near
// 11200 Hz, not at the 15000 Hz that was set.
TEST_F (DetectorFilterViewTest, DrawsTheBandWhereTheDetectorListens)
{
    struct Row { float freq, size; double rate; };
    const Row rows[] = {
        { 20.0f, 1.0f, 48000.0 },   // full range
        { 100.0f, 0.0f, 48000.0 },  // half an octave
        { 1000.0f, 0.3f, 44100.0 },
        { 15000.0f, 0.2f, 32000.0 }, // lo held half an octave under the top, hi at 15840 Hz
        { 250.0f, 0.6f, 96000.0 },
    };

    for (const auto& r : rows)
    {
        // As a host does: the rate first, then prepare.
        processor.setRateAndBufferSizeDetails (r.rate, 512);
        processor.prepareToPlay (r.rate, 512);
        set ("sc_freq_mid", r.freq);
        set ("sc_size_mid", r.size);

        const auto [lo, hi] = detectorBandEdges (plain ("sc_freq_mid"), plain ("sc_size_mid"), r.rate);
        const auto drawn = view.getBandXRange();
        EXPECT_NEAR (drawn.getStart(), expectedX (lo), 0.01f) << r.freq;
        EXPECT_NEAR (drawn.getEnd(), expectedX (hi), 0.01f) << r.freq;

        // The edge lines are drawn there, and the band is tinted between them.
        const auto image = snapshot();
        const int y = 4;
        EXPECT_EQ (image.getPixelAt ((int) std::floor (expectedX (lo)), y), raisedColour) << r.freq;
        // At 20 kHz the edge falls on the area's right border, one past its last column, so the
        // column is held to the last one inside.
        EXPECT_EQ (image.getPixelAt (juce::jmin ((int) std::floor (expectedX (hi)), (int) view.getSpectrumArea().getRight() - 1), y), raisedColour) << r.freq;
        // Over 12 pixels wide, the midpoint is clear of both edge lines. The band colour's blue is
        // 255, so a tint must lift the blue of the panel colour.
        if (expectedX (hi) - expectedX (lo) > 12.0f)
        {
            const auto tinted = image.getPixelAt ((int) ((expectedX (lo) + expectedX (hi)) * 0.5f), y);
            EXPECT_NE (tinted, Palette::panel);
            EXPECT_GT (tinted.getBlue(), Palette::panel.getBlue() + 20) << r.freq;
        }
        if (expectedX (lo) > 8.0f)
        {
            const auto outside = image.getPixelAt ((int) expectedX (lo) - 5, y);
            EXPECT_TRUE (outside == Palette::panel || outside == Palette::grid) << r.freq;
        }
    }
}

//==============================================================================
TEST_F (DetectorFilterViewTest, DraggingTheBandMovesItsFrequencyWithinRange)
{
    set ("sc_freq_mid", 100.0f);
    set ("sc_size_mid", 0.3f);
    synthetic::GestureCounter gestures (processor);

    const auto centre = juce::Point<float> ((view.getBandXRange().getStart() + view.getBandXRange().getEnd()) * 0.5f, 40.0f);
    ASSERT_EQ (view.getTargetAt (centre), Target::band);

    const float width = view.getSpectrumArea().getWidth();
    synthetic::drag (view, centre, centre + juce::Point<float> (width * 0.2f, 0.0f));  // 0.2 of three decades
    // The axis holds three decades, so 0.2 of its width is 0.6 of a decade: 100 Hz becomes about
    // 398 Hz.
    EXPECT_NEAR (plain ("sc_freq_mid"), 100.0f * std::pow (10.0f, 0.6f), 1.0f);
    EXPECT_NEAR (plain ("sc_size_mid"), 0.3f, 1e-6f) << "the width stays";
    EXPECT_EQ (gestures.beginsOf (parameter ("sc_freq_mid")), 1);
    EXPECT_EQ (gestures.endsOf (parameter ("sc_freq_mid")), 1);
    EXPECT_EQ (gestures.totalBegins(), 1);

    // Far past either end: held to what the detector takes (lo at most half an octave under 20 kHz).
    const auto bandCentre = [&] { return juce::Point<float> ((view.getBandXRange().getStart() + view.getBandXRange().getEnd()) * 0.5f, 40.0f); };
    auto from = bandCentre();
    // Where the press lands decides what is dragged, and the last drag moved the band, so the
    // point is worked out and checked again.
    ASSERT_EQ (view.getTargetAt (from), Target::band);
    synthetic::drag (view, from, from + juce::Point<float> (10.0f * width, 0.0f));
    EXPECT_NEAR (plain ("sc_freq_mid"), 20000.0f / std::sqrt (2.0f), 1.0f);

    from = bandCentre();
    ASSERT_EQ (view.getTargetAt (from), Target::band);
    synthetic::drag (view, from, from - juce::Point<float> (10.0f * width, 0.0f));
    EXPECT_FLOAT_EQ (plain ("sc_freq_mid"), 20.0f);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
}

TEST_F (DetectorFilterViewTest, DraggingAnEdgeSetsTheWidth)
{
    set ("sc_freq_mid", 100.0f);
    set ("sc_size_mid", 0.3f);
    synthetic::GestureCounter gestures (processor);
    const float lo0 = detectorBandEdges (100.0f, 0.3f, 48000.0).first;

    // High edge to 5 kHz: only the size moves.
    auto edge = juce::Point<float> (view.getBandXRange().getEnd(), 40.0f);
    ASSERT_EQ (view.getTargetAt (edge), Target::highEdge);
    synthetic::drag (view, edge, inSpectrum (5000.0f));
    auto [lo, hi] = detectorBandEdges (plain ("sc_freq_mid"), plain ("sc_size_mid"), 48000.0);
    EXPECT_NEAR (lo, lo0, 0.01f);
    EXPECT_NEAR (hi, 5000.0f, 5000.0f * 0.01f);
    EXPECT_EQ (gestures.beginsOf (parameter ("sc_size_mid")), 1);
    EXPECT_EQ (gestures.beginsOf (parameter ("sc_freq_mid")), 0);

    // Low edge to 300 Hz: the high edge stays where it is.
    edge = { view.getBandXRange().getStart(), 40.0f };
    ASSERT_EQ (view.getTargetAt (edge), Target::lowEdge);
    synthetic::drag (view, edge, inSpectrum (300.0f));
    std::tie (lo, hi) = detectorBandEdges (plain ("sc_freq_mid"), plain ("sc_size_mid"), 48000.0);
    EXPECT_NEAR (lo, 300.0f, 300.0f * 0.01f);
    EXPECT_NEAR (hi, 5000.0f, 5000.0f * 0.01f);
    EXPECT_EQ (gestures.beginsOf (parameter ("sc_freq_mid")), 1);
    EXPECT_EQ (gestures.endsOf (parameter ("sc_size_mid")), 2);

    // Edges pushed past their limits: the band keeps at least half an octave and at most ten.
    edge = { view.getBandXRange().getStart(), 40.0f };
    synthetic::drag (view, edge, inSpectrum (19000.0f));
    std::tie (lo, hi) = detectorBandEdges (plain ("sc_freq_mid"), plain ("sc_size_mid"), 48000.0);
    // The low edge stops at 5000 / sqrt (2), about 3536 Hz, instead of passing the high one.
    EXPECT_NEAR (hi / lo, std::sqrt (2.0f), 0.01f);
    EXPECT_NEAR (hi, 5000.0f, 50.0f);
    EXPECT_GE (plain ("sc_size_mid"), 0.0f);

    edge = { view.getBandXRange().getEnd(), 40.0f };
    synthetic::drag (view, edge, { view.getSpectrumArea().getRight() + 200.0f, 40.0f });
    EXPECT_LE (plain ("sc_size_mid"), 1.0f);
    std::tie (lo, hi) = detectorBandEdges (plain ("sc_freq_mid"), plain ("sc_size_mid"), 48000.0);
    // From 3536 Hz the top is 2.5 octaves away, so it is the 20 kHz cap that stops the edge, well
    // before the ten octaves of size 1.
    EXPECT_FLOAT_EQ (hi, 20000.0f);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
}

TEST_F (DetectorFilterViewTest, TheThresholdLineSetsTheSensitivity)
{
    const auto flux = view.getFluxArea();
    ASSERT_GT (flux.getWidth(), 50.0f);
    synthetic::GestureCounter gestures (processor);

    const auto at = juce::Point<float> (flux.getCentreX(), flux.getY() + flux.getHeight() * 0.3f);
    EXPECT_EQ (view.getTargetAt (at), Target::threshold);
    synthetic::click (view, at);
    // A press in the strip need not hit the line: it brings the line to the pointer. That is why
    // both drags below can start from the same point although the line has moved away in between.
    EXPECT_NEAR (view.getThresholdY(), at.y, 0.05f);
    EXPECT_EQ (gestures.beginsOf (parameter ("sc_sensitivity_mid")), 1);
    EXPECT_EQ (gestures.endsOf (parameter ("sc_sensitivity_mid")), 1);

    // Higher line, higher threshold factor, lower sensitivity.
    const float middle = plain ("sc_sensitivity_mid");
    synthetic::drag (view, at, { at.x, flux.getY() - 30.0f });
    EXPECT_FLOAT_EQ (plain ("sc_sensitivity_mid"), 0.0f);
    synthetic::drag (view, at, { at.x, flux.getBottom() + 30.0f });
    EXPECT_FLOAT_EQ (plain ("sc_sensitivity_mid"), 1.0f);
    EXPECT_GT (middle, 0.0f);
    EXPECT_LT (middle, 1.0f);
}

TEST_F (DetectorFilterViewTest, TheWheelWidensTheBandInOneUndoStep)
{
    set ("sc_freq_mid", 200.0f);
    set ("sc_size_mid", 0.3f);
    // copyState flushes waiting parameter values into the state tree. Without it the two set()
    // calls could reach the tree after the history is cleared, and undo would take them back too.
    processor.apvts.copyState();
    processor.undoManager.clearUndoHistory();

    const auto centre = inSpectrum (400.0f);
    ASSERT_EQ (view.getTargetAt (centre), Target::band);
    for (int i = 0; i < 3; ++i)
        synthetic::wheel (view, centre, 0.2f);

    EXPECT_NEAR (plain ("sc_size_mid"), 0.3f + 3 * 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ (plain ("sc_freq_mid"), 200.0f);

    synthetic::wheel (view, { view.getFluxArea().getCentreX(), 40.0f }, 0.2f);
    EXPECT_NEAR (plain ("sc_sensitivity_mid"), 0.45f, 1e-5f) << "up raises the line";

    // One undo takes back all four wheel moves, the three on the band and the one on the
    // threshold, as they share a transaction.
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_NEAR (plain ("sc_size_mid"), 0.3f, 1e-5f);
    EXPECT_NEAR (plain ("sc_sensitivity_mid"), 0.5f, 1e-5f);
}

TEST_F (DetectorFilterViewTest, HandlesSayWhatTheyDo)
{
    set ("sc_freq_mid", 100.0f);
    set ("sc_size_mid", 0.4f);
    const auto edges = view.getBandXRange();

    // says is a part of the tooltip that sets the handle apart, matched without regard to case.
    // Points 1 and 2 pixels inside the band still count as its edges, and 20 pixels beyond it
    // nothing is grabbed.
    struct Row { juce::Point<float> at; Target target; juce::MouseCursor::StandardCursorType cursor; const char* says; };
    const Row rows[] = {
        { { edges.getStart() + 1.0f, 40.0f }, Target::lowEdge, juce::MouseCursor::LeftRightResizeCursor, "low edge" },
        { { edges.getEnd() - 2.0f, 40.0f }, Target::highEdge, juce::MouseCursor::LeftRightResizeCursor, "width" },
        { { (edges.getStart() + edges.getEnd()) * 0.5f, 40.0f }, Target::band, juce::MouseCursor::DraggingHandCursor, "move" },
        { { view.getFluxArea().getCentreX(), 20.0f }, Target::threshold, juce::MouseCursor::UpDownResizeCursor, "sensitivity" },
        { { edges.getEnd() + 20.0f, 40.0f }, Target::none, juce::MouseCursor::NormalCursor, "detector hears" },
    };

    for (const auto& r : rows)
    {
        synthetic::move (view, r.at);
        EXPECT_EQ (view.getHoverTarget(), r.target) << r.says;
        EXPECT_TRUE (view.getMouseCursor() == r.cursor) << r.says;
        EXPECT_TRUE (view.getTooltip().containsIgnoreCase (r.says)) << view.getTooltip();
    }
}

TEST_F (DetectorFilterViewTest, ABandChangeEndsARunningDrag)
{
    synthetic::GestureCounter gestures (processor);
    const auto centre = inSpectrum (600.0f);
    ASSERT_EQ (view.getTargetAt (centre), Target::band);
    synthetic::press (view, centre);
    EXPECT_EQ (gestures.totalBegins(), 1);

    // The gesture has to end on the old band's parameter here, as the release will come when the
    // view already shows another band; a host would otherwise see a begin with no end.
    view.setBand (Band::low);
    EXPECT_EQ (gestures.totalEnds(), 1);

    // Sent straight to the view, as if the button were still down after the change. Both
    // frequencies must stay at 20 Hz.
    view.mouseDrag (synthetic::mouseEvent (view, centre + juce::Point<float> (40.0f, 0.0f), centre,
                                           juce::ModifierKeys::leftButtonModifier, 1, true));
    EXPECT_FLOAT_EQ (plain ("sc_freq_low"), 20.0f) << "the drag does not carry over to the new band";
    EXPECT_FLOAT_EQ (plain ("sc_freq_mid"), 20.0f);
}

//==============================================================================
TEST_F (DetectorFilterViewTest, ShowsTheSignalOfTheChosenSourceAndSplit)
{
    auto& engine = processor.engine;
    const auto feed = [&]
    {
        for (int i = 0; i < 6; ++i)
        {
            pushSine (engine.inputFifo, 100.0f, 1600);
            pushSine (engine.sidechainFifo, 3000.0f, 1600);
            pushSine (engine.bandFifos[Band::mid], 600.0f, 1600);
            pushSine (engine.bandSidechainFifos[Band::mid], 8000.0f, 1600);
            view.tick();
        }
    };

    struct Row { int source, split; float heard; };
    const Row rows[] = { { 0, 0, 100.0f }, { 1, 0, 3000.0f }, { 0, 1, 600.0f }, { 1, 1, 8000.0f } };
    const float all[] = { 100.0f, 3000.0f, 600.0f, 8000.0f };

    for (const auto& r : rows)
    {
        set ("sc_source_mid", (float) r.source);
        set ("sc_split_mid", (float) r.split);
        // 4 x 6 ticks of 1600 samples, 0.8 s, give the tone of the row before time to fall away.
        for (int settle = 0; settle < 4; ++settle)
            feed();

        EXPECT_GT (view.getSpectrumLevelAt (r.heard), 0.6f) << r.heard;
        for (const float other : all)
            if (other != r.heard)
            {
                EXPECT_LT (view.getSpectrumLevelAt (other), view.getSpectrumLevelAt (r.heard) - 0.2f) << r.heard << " vs " << other;
            }
    }

    // This view is the FIFOs' one reader: a tick empties all eight, shown or not.
    EXPECT_EQ (engine.inputFifo.getNumReady(), 0);
    EXPECT_EQ (engine.sidechainFifo.getNumReady(), 0);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (engine.bandFifos[b].getNumReady(), 0);
        EXPECT_EQ (engine.bandSidechainFifos[b].getNumReady(), 0);
    }
}

TEST_F (DetectorFilterViewTest, ABandSetToAMissingSidechainShowsTheInputItFallsBackTo)
{
    // Trigger armed on the sidechain, but the host sends none: the detector hears the input,
    // and so does the view.
    set ("wendle_trigger_mid", 1.0f);
    set ("sc_source_mid", 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int sample = 0;
    for (int block = 0; block < 60; ++block)
    {
        // The buffer is filled anew each time, as processBlock works in place, and sample runs on
        // across blocks so that the sine has no jumps.
        for (int i = 0; i < 512; ++i, ++sample)
        {
            const float v = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 200.0f * (float) sample / 48000.0f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
        if (block % 3 == 2)
            view.tick();
    }

    const auto meters = processor.engine.getDetectorMeterSnapshot (Band::mid);
    // With the detector off, or a sidechain in use, the levels below would prove nothing about the
    // fallback.
    ASSERT_TRUE (meters.enabled);
    ASSERT_FALSE (meters.fromSidechain);
    EXPECT_GT (view.getSpectrumLevelAt (200.0f), 0.6f);
    EXPECT_LT (view.getSpectrumLevelAt (5000.0f), view.getSpectrumLevelAt (200.0f) - 0.2f);
}

// Bursts of 64 samples start at samples 0, 24000, 48000 and 72000 of the 76800 fed, which makes
// four chances for an onset. The picture must show at least two marks, counted as highlight pixels
// in one row just under the strip's top.
TEST_F (DetectorFilterViewTest, MarksOnsetsTheDetectorFires)
{
    set ("wendle_trigger_mid", 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int sample = 0;
    for (int block = 0; block < 150; ++block)
    {
        buffer.clear();
        for (int i = 0; i < 512; ++i, ++sample)
            if (sample % 24000 < 64)
                buffer.setSample (0, i, 0.9f), buffer.setSample (1, i, 0.9f);
        processor.processBlock (buffer, midi);
        view.tick();
    }
    ASSERT_GT (processor.engine.getDetectorMeterSnapshot (Band::mid).onsetCount, 0);

    const auto image = snapshot();
    const auto flux = view.getFluxArea().toNearestInt();
    int tickPixels = 0;
    for (int x = flux.getX(); x < flux.getRight(); ++x)
        if (image.getPixelAt (x, flux.getY() + 1) == Palette::highlight)
            ++tickPixels;
    EXPECT_GE (tickPixels, 2);
}

TEST_F (DetectorFilterViewTest, RepaintsOnlyWhatChangedOnATick)
{
    // The detector is off (the band's trigger is not Transient): its flux strip shows nothing
    // new, so a tick repaints the spectrum only, and nothing once the spectrum has faded out.
    auto& recorder = RepaintRecorder::attachTo (view);
    view.tick();
    // take() hands over the requests so far and starts afresh, so those of the first tick do not
    // count below.
    recorder.take();

    const auto spectrum = view.getSpectrumArea().getSmallestIntegerContainer();
    pushSine (processor.engine.inputFifo, 400.0f, 1600);
    view.tick();
    const auto asked = recorder.take();
    ASSERT_FALSE (asked.isEmpty());
    EXPECT_TRUE (spectrum.contains (asked.getBounds())) << asked.getBounds().toString();

    // No new samples come in, so 60 ticks let the spectrum sink; their repaints are dropped, and
    // the tick after them must ask for nothing.
    for (int tick = 0; tick < 60; ++tick)
        view.tick();
    recorder.take();
    view.tick();
    EXPECT_TRUE (recorder.take().isEmpty());

    // The threshold moved by automation: all of the view, so the line and its tab go along.
    set ("sc_sensitivity_mid", 0.9f);
    view.tick();
    EXPECT_EQ (recorder.take().getBounds(), view.getLocalBounds());
}

TEST_F (DetectorFilterViewTest, TheFluxStripMovedOnEachTickIsTheStripDrawnAfresh)
{
    // One view painted on every tick moves its strip's picture along by whole pixels; views
    // that hear the same detector and are first painted at a later tick draw the strip whole.
    // Their strips must be the same to the pixel, at the window's design scale and at twice it,
    // with onsets, re-arm dashes and a stretch where the detector was off passing through.
    set ("wendle_trigger_mid", 1.0f);
    EXPECT_EQ (view.getHistoryLength(), (int) view.getFluxArea().getWidth() + 1);

    for (const float scale : { 1.0f, 2.0f })
    {
        // A processor per scale, so that both runs start with an empty history and hear the same
        // samples.
        OrvoWendleProcessor source;
        source.setRateAndBufferSizeDetails (48000.0, 512);
        source.prepareToPlay (48000.0, 512);
        auto& trigger = *source.apvts.getParameter ("wendle_trigger_mid");
        trigger.setValueNotifyingHost (1.0f);

        // Same source, size and colours: what can differ in the strip is how it was painted. The
        // spectra are left out of the comparison, as the views share the FIFOs and the first to
        // tick empties them.
        const auto makeView = [&]
        {
            auto v = std::make_unique<DetectorFilterView> (source);
            v->setBounds (view.getBounds());
            v->setColours (bandColour, raisedColour);
            return v;
        };
        auto moving = makeView();
        // Each fresh view is painted at one checkpoint only, for once painted it too would have a
        // picture to move along. The first two ticks come before the detector's pause at 150 to
        // 164, the last two after it.
        const int checkpoints[] = { 40, 131, 190, 260 };
        std::vector<std::unique_ptr<DetectorFilterView>> fresh;
        for (size_t i = 0; i < std::size (checkpoints); ++i)
            fresh.push_back (makeView());

        // paint() is called directly on a context scaled beforehand, so at scale 2 the view draws
        // into 732 x 160 pixels while its own bounds stay 366 x 80.
        const auto paintInto = [scale] (DetectorFilterView& v)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (366.0f * scale), juce::roundToInt (80.0f * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            v.paint (g);
            return image;
        };

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (9);
        int sample = 0;
        size_t next = 0;
        for (int block = 1; next < fresh.size(); ++block)
        {
            // Off for a stretch: those columns hold no envelope, and its run of line ends.
            trigger.setValueNotifyingHost (block >= 150 && block < 165 ? 0.0f : 1.0f);
            for (int i = 0; i < 512; ++i, ++sample)
            {
                // A burst of 48 samples every 9000, or 17.6 blocks, so it starts at a different
                // place in the block from one burst to the next.
                const auto x = (sample % 9000 < 48 ? 0.9f : 0.0f) + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            source.processBlock (buffer, midi);
            moving->tick();
            for (auto& v : fresh)
                v->tick();

            // Painted on every tick, even where the result is not compared: moving the picture
            // along step by step is what is under test.
            const auto movingPicture = paintInto (*moving);
            if (block != checkpoints[next])
                continue;

            const auto freshPicture = paintInto (*fresh[next]);
            const auto strip = (view.getFluxArea() * scale).getSmallestIntegerContainer();
            int differing = 0, largest = 0;
            for (int y = strip.getY(); y < strip.getBottom(); ++y)
                for (int x = strip.getX(); x < strip.getRight(); ++x)
                {
                    const auto a = movingPicture.getPixelAt (x, y), b = freshPicture.getPixelAt (x, y);
                    const auto d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                               std::abs (a.getBlue() - b.getBlue()));
                    largest = juce::jmax (largest, d);
                    differing += d > 0 ? 1 : 0;
                }

            // Where the envelope's path is cut for a strip, the renderer blends some of its
            // partial pixels in other runs, which can round a level differently here and there.
            EXPECT_LE (largest, 2) << "scale " << scale << ", tick " << block;
            EXPECT_LT (differing, strip.getWidth() * strip.getHeight() / 200) << "scale " << scale << ", tick " << block;
            ++next;
        }
        // Guards against a run without onsets, in which the strips would agree with no marks in
        // them.
        EXPECT_GT (source.engine.getDetectorMeterSnapshot (Band::mid).onsetCount, 2);
    }
}
