#include "support/EditorFixture.h"
#include "support/RepaintRecorder.h"

#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <vector>

// What the editor's 30 Hz tick asks to repaint, and what the window's widgets paint for it:
// a tick repaints only what moved, opaque widgets cover their bounds so nothing under them is
// painted with them, and the pictures they keep of what does not move follow the theme and
// the window's scale.
namespace
{
    juce::Rectangle<int> inEditor (OrvoWendleEditor& editor, juce::Component& widget, juce::Rectangle<int> area)
    {
        return editor.getLocalArea (&widget, area);
    }

    juce::Rectangle<int> inEditor (OrvoWendleEditor& editor, juce::Component& widget)
    {
        return inEditor (editor, widget, widget.getLocalBounds());
    }

    // Silence through the processor: the players run on, nothing is heard.
    void playSilence (OrvoWendleProcessor& processor, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, EditorFixture::blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) (seconds * EditorFixture::sampleRate); done += EditorFixture::blockSize)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    int countColour (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (EditorRepaint, ATickWithNothingNewRepaintsNothing)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    editor.setSize (1020, 662);
    auto& recorder = RepaintRecorder::attachTo (editor);

    // No audio at all: the playhead stands, no point, block or meter is new. (The window has
    // been painted once, as on the screen: the curve editor compares with what it painted.)
    editor.refreshNow();
    (void) f.snapshot();
    recorder.take();
    for (int tick = 0; tick < 3; ++tick)
    {
        editor.refreshNow();
        EXPECT_FALSE (editor.getAnalyser().refreshFromFifo());
        const auto asked = recorder.take();
        EXPECT_TRUE (asked.isEmpty()) << "tick " << tick << ": " << asked.getBounds().toString();
    }

    // Silence with a curve that does nothing: the scope's points all alike, the spectra flat.
    // Only the curve editor's playhead still moves, and only its strips are repainted.
    f.set (bandParamId (ParamIDs::wendleDepth, Band::mid), 0.0f);
    for (int tick = 0; tick < 90; ++tick)
    {
        playSilence (f.getProcessor(), 1.0 / 30.0);
        editor.refreshNow();
        editor.getAnalyser().refreshFromFifo();
    }
    (void) f.snapshot();
    recorder.take();

    playSilence (f.getProcessor(), 1.0 / 30.0);
    editor.refreshNow();
    EXPECT_FALSE (editor.getAnalyser().refreshFromFifo());
    const auto curve = inEditor (editor, editor.getCurveEditor());
    for (const auto& area : recorder.take())
    {
        EXPECT_TRUE (curve.contains (area)) << area.toString();
        EXPECT_LT (area.getWidth(), curve.getWidth() / 4) << "the playhead's strips, not the plot";
    }
}

TEST (EditorRepaint, ATickRepaintsTheMovingPartsOnly)
{
    for (const auto width : { 1020, 2040 })
    {
        SCOPED_TRACE (width);
        EditorFixture f;
        f.set ("band_low_active", 1.0f);
        f.set ("band_high_active", 1.0f);
        f.set (bandParamId (ParamIDs::wendleTrigger, Band::high), 1.0f);
        auto& editor = f.openEditor();
        editor.setSize (width, juce::roundToInt (width * 662.0 / 1020.0));
        editor.selectBand (Band::high);
        f.play (3.0);

        auto& recorder = RepaintRecorder::attachTo (editor);
        f.play (1.0 / 30.0, false, false);
        editor.refreshNow();
        editor.getAnalyser().refreshFromFifo();
        const auto asked = recorder.take();
        ASSERT_FALSE (asked.isEmpty());

        // Where something moves: the scope's traces (not its captions or frame), the spectrum,
        // the detector view, the curve editor's playhead, the trigger lamp.
        auto& scope = editor.getScope();
        auto& row = editor.getBandRow();
        std::vector<juce::Rectangle<int>> moving { inEditor (editor, editor.getAnalyser()),
                                                   inEditor (editor, row.getDetectorView()),
                                                   inEditor (editor, editor.getCurveEditor()),
                                                   inEditor (editor, row.getTriggerLamp()) };
        for (int b = 0; b < 3; ++b)
            moving.push_back (inEditor (editor, scope, scope.getTraceBounds (b)));

        juce::RectangleList<int> allowed;
        for (const auto& area : moving)
            allowed.add (area.expanded (1));

        auto outside = asked;
        outside.subtract (allowed);
        EXPECT_TRUE (outside.isEmpty()) << "repainted outside the moving parts: " << outside.getBounds().toString();

        for (int b = 0; b < 3; ++b)
        {
            const auto lane = scope.getLaneBounds (b);
            const auto caption = inEditor (editor, scope, lane.withWidth (ScopeComponent::captionWidth).reduced (0, 1));
            EXPECT_FALSE (asked.intersects (caption)) << "lane " << b << "'s caption";
        }

        // Every scope lane and the spectrum moved in that tick.
        for (int b = 0; b < 3; ++b)
            EXPECT_TRUE (asked.intersects (inEditor (editor, scope, scope.getTraceBounds (b)).reduced (2))) << "lane " << b;
        EXPECT_TRUE (asked.intersects (inEditor (editor, editor.getAnalyser()).reduced (2)));
    }
}

TEST (EditorRepaint, WidgetsThatFillTheirBoundsAreOpaqueAndCoverThem)
{
    // An opaque widget lets JUCE skip whatever lies under it when it repaints, so it must
    // paint every pixel itself; the window as a whole too, or the host's wrapper shows through.
    const auto sentinel = juce::Colour (0xff01fe02);
    for (const auto width : { 1020, 1530, 2040 })
    {
        SCOPED_TRACE (width);
        EditorFixture f;
        auto& editor = f.openEditor();
        editor.setSize (width, juce::roundToInt (width * 662.0 / 1020.0));
        f.play (1.0);

        auto& row = editor.getBandRow();
        juce::Component* widgets[] = { &editor, &editor.getScope(), &editor.getAnalyser(), &editor.getCurveEditor(),
                                       &row.getDetectorView() };
        for (auto* widget : widgets)
        {
            EXPECT_TRUE (widget->isOpaque()) << widget->getName();

            const auto scale = widget == &editor ? 1.0f : editor.getContentScale();
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) widget->getWidth() * scale),
                               juce::roundToInt ((float) widget->getHeight() * scale), false);
            image.clear (image.getBounds(), sentinel);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                widget->paintEntireComponent (g, true);
            }
            EXPECT_EQ (countColour (image, sentinel), 0) << "pixels left unpainted";
        }
    }
}

TEST (EditorRepaint, KeptPicturesFollowTheThemeAndTheScale)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    auto& scope = editor.getScope();
    auto& curve = editor.getCurveEditor();
    auto& analyser = editor.getAnalyser();

    const auto look = [&] (int width)
    {
        editor.setSize (width, juce::roundToInt (width * 662.0 / 1020.0));
        const auto scale = editor.getContentScale();
        const auto image = f.snapshot();
        const auto at = [&] (juce::Component& widget, juce::Point<int> p)
        {
            return image.getPixelAt (juce::roundToInt (editor.getLocalPoint (&widget, p.toFloat()).x),
                                     juce::roundToInt (editor.getLocalPoint (&widget, p.toFloat()).y));
        };

        // The scope's frame between its outline and its plot, the curve editor's margin
        // round the plot, the analyser's top edge (the selected band's gradient starts clear).
        EXPECT_TRUE (near (at (scope, { 3, 50 }), Palette::buttonFill)) << width;
        EXPECT_TRUE (near (at (curve, { 5, 100 }), Palette::panel)) << width;
        EXPECT_TRUE (near (at (analyser, { 200, 0 }), Palette::panel, 4)) << width;

        // A grid line of the curve editor stays one line of the grid colour, as many device
        // pixels wide as the scale: the picture is drawn again at the new scale, not stretched.
        const auto area = curve.getPlotArea();
        const auto gridX = std::floor (area.getX() + area.getWidth() / (float) curve.getGridDivisions());
        const auto y = juce::roundToInt (area.getCentreY() + area.getHeight() * 0.1f);
        int lineWidth = 0;
        for (int dx = -2; dx < juce::roundToInt (scale) + 2; ++dx)
        {
            const auto p = editor.getLocalPoint (&curve, juce::Point<float> (gridX, (float) y));
            lineWidth += near (image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y)), Palette::grid, 6) ? 1 : 0;
        }
        EXPECT_EQ (lineWidth, juce::roundToInt (scale)) << width;
    };

    for (const auto dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        auto config = wendle::theme::getThemeConfig();
        config.dark = dark;
        editor.onThemeChanged (config);
        look (1020);
        look (2040);
    }
}

TEST (EditorRepaint, UnderTheArmVeilTheDetectorViewRestsAndResumesWhenArmed)
{
    // With the band's trigger on Free the arm veil lies over the detector view: the beat
    // still reaches the view's FIFOs, which it keeps draining, but its spectrum is not drawn
    // again until the band is armed.
    EditorFixture f;
    auto& editor = f.openEditor();
    editor.setSize (1020, 662);
    auto& row = editor.getBandRow();
    auto& view = row.getDetectorView();
    ASSERT_TRUE (view.isCovered());
    f.play (1.0);

    auto& recorder = RepaintRecorder::attachTo (editor);
    const auto viewArea = inEditor (editor, view);
    for (int tick = 0; tick < 10; ++tick)
    {
        f.play (1.0 / 30.0, false);
        const auto asked = recorder.take();
        EXPECT_FALSE (asked.intersects (viewArea)) << "tick " << tick << ": " << asked.getBounds().toString();
        EXPECT_EQ (f.getProcessor().engine.inputFifo.getNumReady(), 0) << "the view drains what it does not draw";
    }

    f.set (bandParamId (ParamIDs::wendleTrigger, Band::mid), 1.0f);
    pumpMessages (5);
    EXPECT_FALSE (view.isCovered());
    recorder.take();
    f.play (1.0 / 30.0, false);
    EXPECT_TRUE (recorder.take().intersects (viewArea.reduced (4))) << "armed, the spectrum moves again";
}

TEST (EditorRepaint, TheAnalyserRedrawsItsBandLayoutWhenTheHostMovesItOverSilence)
{
    // The analyser redraws when its levels change, and also when the host moves a crossover
    // or switches a band while nothing plays: its handles follow the parameters.
    EditorFixture f;
    auto& editor = f.openEditor();
    editor.setSize (1020, 662);
    auto& analyser = editor.getAnalyser();
    playSilence (f.getProcessor(), 1.0);
    editor.refreshNow();
    analyser.refreshFromFifo();
    (void) f.snapshot();

    auto& recorder = RepaintRecorder::attachTo (editor);
    const auto area = inEditor (editor, analyser);
    const std::vector<std::pair<const char*, float>> changes { { ParamIDs::bandLowActive, 1.0f },
                                                                { ParamIDs::bandHighActive, 1.0f },
                                                                { ParamIDs::crossoverLow, 400.0f },
                                                                { ParamIDs::crossoverHigh, 6000.0f },
                                                                { "wendle_enabled_low", 0.0f } };
    for (const auto& [id, value] : changes)
    {
        SCOPED_TRACE (id);
        recorder.take();
        f.set (id, value);
        playSilence (f.getProcessor(), 1.0 / 30.0);
        editor.refreshNow();
        analyser.refreshFromFifo();
        EXPECT_TRUE (recorder.take().intersects (area.reduced (4)));
    }
}

TEST (EditorRepaint, WhatTheTicksAskToRepaintHoldsAllThatChanged)
{
    // A window shows what was painted last wherever nothing was asked to be repainted. Keep a
    // picture as a window would, taking in only the areas each tick asks for, and it must end
    // up as a drawing of the whole editor from scratch: whatever changed lay inside an area.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        EditorFixture f;
        f.set ("band_low_active", 1.0f);
        f.set ("band_high_active", 1.0f);
        f.set (bandParamId (ParamIDs::wendleTrigger, Band::mid), 1.0f);
        auto& editor = f.openEditor();
        editor.setSize (1020, 662);
        f.play (2.0);
        auto& recorder = RepaintRecorder::attachTo (editor);
        auto shown = f.snapshot (scale);
        recorder.take();

        for (int tick = 0; tick < 20; ++tick)
        {
            f.play (1.0 / 30.0, false);
            editor.getAnalyser().refreshFromFifo();
            const auto asked = recorder.take();
            const auto fresh = f.snapshot (scale);
            juce::Graphics g (shown);
            for (const auto& area : asked)
            {
                const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
                g.drawImage (fresh.getClippedImage (pixels), pixels.toFloat());
            }
        }

        const auto fresh = f.snapshot (scale);
        int differing = 0;
        juce::Rectangle<int> where;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
                if (! near (shown.getPixelAt (x, y), fresh.getPixelAt (x, y), 0))
                {
                    ++differing;
                    where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                }
        EXPECT_EQ (differing, 0) << "stale pixels within " << (where.toFloat() / scale).toString();
    }
}
