#include "editor/widgets/DetectorFilterView.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"
#include "engine/OnsetDetector.h"
#include "engine/TransientDetector.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The detector's band spans half an octave (sc_size 0) to ten octaves (sc_size 1) above
    // its low edge, as detectorBandEdges sets it.
    constexpr float minBandOctaves = 0.5f;
    constexpr float bandOctaveRange = 9.5f;

    // Spectrum scale in dB, after a tilt of 3 dB per octave around 1 kHz that draws pink
    // noise flat, so music reads level across the axis.
    constexpr float spectrumFloorDb = -84.0f;
    constexpr float spectrumTopDb = 0.0f;
    constexpr float tiltDbPerOctave = 3.0f;
    // Per tick, a falling column keeps this share of its level; a rising one jumps.
    constexpr float spectrumRelease = 0.72f;
    // Level lost per tick when no samples arrive (the host stopped processing).
    constexpr float idleDecayPerTick = 0.04f;

    // How close in pixels the pointer must be to an edge or the threshold line to grab it.
    constexpr float grabDistance = 6.0f;
    // Wheel travel (JUCE's deltaY, about 0.2 per notch) to parameter change: ~20 notches end to end.
    constexpr float wheelScale = 0.25f;
    // Wheel moves closer together than this are one undo step.
    constexpr juce::uint32 wheelBurstMs = 600;

    const float fluxGridRatios[] = { 1.0f };
    const float gridFrequencies[] = { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f };

    struct AxisLabel
    {
        float hz;
        const char* text;
    };
    const AxisLabel axisLabels[] = { { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } };

    int choiceOf (const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr ? paramChoiceIndex (parameter->convertFrom0to1 (parameter->getValue())) : 0;
    }

    juce::String formatFrequency (float hz)
    {
        if (hz >= 1000.0f)
            return juce::String (hz / 1000.0f, hz >= 10000.0f ? 1 : 2) + " kHz";
        return juce::String (juce::roundToInt (hz)) + " Hz";
    }
}

DetectorFilterView::DetectorFilterView (OrvoWendleProcessor& p) : processor (p)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    for (auto* marks : { &fluxDashes, &fluxOnsets })
        marks->ensureStorageAllocated (historyLength);

    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                             juce::dsp::WindowingFunction<float>::hann, false);
    setBand (1);
}

DetectorFilterView::~DetectorFilterView()
{
    endDrag();
}

//==============================================================================
void DetectorFilterView::setBand (int newBand)
{
    endDrag();
    band = newBand == Band::low || newBand == Band::high ? newBand : Band::mid;

    auto& state = processor.apvts;
    freqParameter = state.getParameter (bandParamId (ParamIDs::scFreq, band));
    sizeParameter = state.getParameter (bandParamId (ParamIDs::scSize, band));
    sensitivityParameter = state.getParameter (bandParamId (ParamIDs::scSensitivity, band));
    sourceParameter = state.getParameter (bandParamId (ParamIDs::scSource, band));
    splitParameter = state.getParameter (bandParamId (ParamIDs::scSplit, band));

    clearHistory();
    lastOnsetCount = processor.engine.getDetectorMeterSnapshot (band).onsetCount;
    listenedFifo = -1;
    repaint();
}

void DetectorFilterView::setColours (juce::Colour newBandColour, juce::Colour newRaisedColour)
{
    bandColour = newBandColour;
    raisedColour = newRaisedColour;
    repaint();
}

float DetectorFilterView::readPlain (const juce::RangedAudioParameter* parameter, float fallback) noexcept
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

float DetectorFilterView::readFrequency() const noexcept   { return readPlain (freqParameter, minFrequencyHz); }
float DetectorFilterView::readSize() const noexcept        { return readPlain (sizeParameter, 1.0f); }
float DetectorFilterView::readSensitivity() const noexcept { return readPlain (sensitivityParameter, 0.5f); }

double DetectorFilterView::effectiveSampleRate() const noexcept
{
    const double rate = processor.getSampleRate();
    return rate > 0.0 ? rate : 48000.0;
}

//==============================================================================
float DetectorFilterView::frequencyToProportion (float hz) noexcept
{
    const float clamped = juce::jlimit (minFrequencyHz, maxFrequencyHz, std::isfinite (hz) ? hz : minFrequencyHz);
    return std::log (clamped / minFrequencyHz) / std::log (maxFrequencyHz / minFrequencyHz);
}

float DetectorFilterView::proportionToFrequency (float proportion) noexcept
{
    return minFrequencyHz * std::pow (maxFrequencyHz / minFrequencyHz, juce::jlimit (0.0f, 1.0f, proportion));
}

float DetectorFilterView::sizeForEdges (float lo, float hi) noexcept
{
    if (! (lo > 0.0f) || ! (hi > 0.0f))
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, (std::log2 (hi / lo) - minBandOctaves) / bandOctaveRange);
}

float DetectorFilterView::fluxRatioToProportion (float ratio) noexcept
{
    if (! (ratio > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, std::log (ratio / minFluxRatio) / std::log (maxFluxRatio / minFluxRatio));
}

float DetectorFilterView::proportionToSensitivity (float proportion) noexcept
{
    // Inverse of sensitivityToThresholdFactor: factor = 50 * 0.002^s.
    const float factor = minFluxRatio * std::pow (maxFluxRatio / minFluxRatio, juce::jlimit (0.0f, 1.0f, proportion));
    const float top = sensitivityToThresholdFactor (0.0f);
    const float bottom = sensitivityToThresholdFactor (1.0f);
    return juce::jlimit (0.0f, 1.0f, std::log (factor / top) / std::log (bottom / top));
}

float DetectorFilterView::xForFrequency (float hz) const noexcept
{
    return spectrumArea.getX() + spectrumArea.getWidth() * frequencyToProportion (hz);
}

float DetectorFilterView::frequencyForX (float x) const noexcept
{
    if (spectrumArea.getWidth() <= 0.0f)
        return minFrequencyHz;
    return proportionToFrequency ((x - spectrumArea.getX()) / spectrumArea.getWidth());
}

float DetectorFilterView::getSpectrumLevelAt (float hz) const noexcept
{
    if (columnLevels.empty())
        return 0.0f;
    const auto column = (size_t) juce::jlimit (0, (int) columnLevels.size() - 1, (int) (xForFrequency (hz) - spectrumArea.getX()));
    return columnLevels[column];
}

juce::Range<float> DetectorFilterView::getBandXRange() const
{
    const auto [lo, hi] = detectorBandEdges (readFrequency(), readSize(), processor.getSampleRate());
    return { xForFrequency (lo), xForFrequency (hi) };
}

float DetectorFilterView::getThresholdY() const
{
    const float factor = sensitivityToThresholdFactor (readSensitivity());
    return fluxArea.getBottom() - fluxArea.getHeight() * fluxRatioToProportion (factor);
}

DetectorFilterView::Target DetectorFilterView::getTargetAt (juce::Point<float> position) const
{
    if (fluxArea.contains (position))
        return Target::threshold;

    if (! spectrumArea.contains (position))
        return Target::none;

    const auto edges = getBandXRange();
    const float toLow = std::abs (position.x - edges.getStart());
    const float toHigh = std::abs (position.x - edges.getEnd());

    if (juce::jmin (toLow, toHigh) <= grabDistance)
        return toLow < toHigh ? Target::lowEdge : Target::highEdge;

    if (position.x > edges.getStart() && position.x < edges.getEnd())
        return Target::band;

    return Target::none;
}

juce::String DetectorFilterView::getTooltip()
{
    switch (hoverTarget)
    {
        case Target::band:      return "Drag to move the detection band (Trigger Freq). Wheel: band width. Double-click: full range";
        case Target::lowEdge:   return "Drag the band's low edge; the high edge stays";
        case Target::highEdge:  return "Drag the band's high edge to set its width (Trigger Size)";
        case Target::threshold: return "Trigger sensitivity: drag the line up or down, or use the wheel. A transient fires when "
                                       "the flux (relative to its mean) rises above the line. Double-click: default";
        case Target::none:      break;
    }

    return "What the detector hears, with the band it listens to. Drag the band or its edges; the wheel sets its width";
}

//==============================================================================
void DetectorFilterView::resized()
{
    const auto bounds = getLocalBounds().toFloat();
    const float fluxWidth = bounds.getWidth() >= 160.0f ? juce::jlimit (60.0f, 140.0f, std::round (bounds.getWidth() * 0.3f)) : 0.0f;

    auto area = bounds;
    fluxArea = area.removeFromRight (fluxWidth);
    if (fluxWidth > 0.0f)
        area.removeFromRight (1.0f);  // divider
    spectrumArea = area;

    const auto columnsShown = fluxWidth > 0.0f ? juce::jmin (maxHistoryLength, (int) fluxWidth + 1) : maxHistoryLength;
    if (columnsShown != historyLength)
    {
        historyLength = columnsShown;
        clearHistory();
    }

    const auto columns = (size_t) juce::jmax (0, (int) std::floor (spectrumArea.getWidth()));
    columnBins.assign (columns, {});
    columnLevels.assign (columns, 0.0f);
    mappedSampleRate = 0.0;
    mapColumnsToBins();
}

void DetectorFilterView::clearHistory()
{
    history.fill ({});
    historyWrite = 0;
    ++historyGeneration;
}

void DetectorFilterView::mapColumnsToBins()
{
    const double rate = effectiveSampleRate();
    if (rate == mappedSampleRate)
        return;

    mappedSampleRate = rate;
    const auto columns = columnBins.size();
    const float binsPerHz = (float) (fftSize / rate);

    for (size_t c = 0; c < columns; ++c)
    {
        const float f0 = proportionToFrequency ((float) c / (float) columns);
        const float f1 = proportionToFrequency ((float) (c + 1) / (float) columns);
        columnBins[c] = { f0 * binsPerHz, f1 * binsPerHz };
    }
}

//==============================================================================
void DetectorFilterView::tick()
{
    const auto meters = processor.engine.getDetectorMeterSnapshot (band);
    detectorEnabled = meters.enabled;

    // The signal the detector takes this block. A band set to the sidechain falls back to the
    // input when no sidechain arrives; the view then shows the input too, and says so.
    const bool wantsSidechain = choiceOf (sourceParameter) == 1;
    sidechainMissing = wantsSidechain && meters.enabled && ! meters.fromSidechain;
    const bool hearsSidechain = wantsSidechain && ! sidechainMissing;
    const bool postSplit = choiceOf (splitParameter) == 1;
    const int fifo = postSplit ? (hearsSidechain ? 5 + band : 2 + band) : (hearsSidechain ? 1 : 0);

    if (fifo != listenedFifo)
    {
        listenedFifo = fifo;
        ring.fill (0.0f);
        ringWrite = 0;
    }

    mapColumnsToBins();

    previousLevels.assign (columnLevels.begin(), columnLevels.end());
    const int before = ringWrite;
    drainFifos();
    if (! covered)
        updateSpectrum (ringWrite != before);
    const bool fluxMoved = pushFluxColumn();

    // What the tick can change without a mouse event: the traces, and the band, the threshold
    // and the notice through the parameters. Each part is repainted only when it changed, so
    // a silent input or a detector that is off draws nothing new.
    const auto edges = getBandXRange();
    const ShownState state { edges.getStart(), edges.getEnd(), getThresholdY(), sidechainMissing };
    if (! (state == requestedState))
    {
        requestedState = state;
        repaint();
        return;
    }

    if (columnLevels != previousLevels)
        repaint (spectrumArea.getSmallestIntegerContainer());
    if (fluxMoved)
        repaint (fluxArea.getSmallestIntegerContainer());
}

void DetectorFilterView::drainFifos()
{
    // This view is the one reader of these eight FIFOs: all of them are emptied on every
    // tick, so none fills up while another band or source is shown.
    auto& engine = processor.engine;
    SampleFifo* fifos[] = { &engine.inputFifo, &engine.sidechainFifo,
                            &engine.bandFifos[0], &engine.bandFifos[1], &engine.bandFifos[2],
                            &engine.bandSidechainFifos[0], &engine.bandSidechainFifos[1], &engine.bandSidechainFifos[2] };

    for (int i = 0; i < 8; ++i)
    {
        for (;;)
        {
            const int got = fifos[i]->pop (drainScratch.data(), (int) drainScratch.size());
            if (got <= 0)
                break;

            if (i != listenedFifo)
                continue;

            for (int s = juce::jmax (0, got - fftSize); s < got; ++s)
            {
                ring[(size_t) ringWrite] = drainScratch[(size_t) s];
                ringWrite = (ringWrite + 1) & (fftSize - 1);
            }
        }
    }
}

void DetectorFilterView::updateSpectrum (bool haveNewSamples)
{
    if (columnLevels.empty())
        return;

    if (! haveNewSamples)
    {
        for (auto& level : columnLevels)
            level = juce::jmax (0.0f, level - idleDecayPerTick);
        return;
    }

    float windowSum = 0.0f;
    auto* frame = transform.getInput();
    for (int i = 0; i < fftSize; ++i)
    {
        frame[i] = ring[(size_t) ((ringWrite + i) & (fftSize - 1))] * window[(size_t) i];
        windowSum += window[(size_t) i];
    }
    transform.perform();
    transform.getMagnitudes (fftData.data());

    // A full-scale sine reads 0 dB: its magnitude is amplitude * windowSum / 2.
    const float toAmplitude = 2.0f / juce::jmax (1.0f, windowSum);
    const int lastBin = fftSize / 2;
    const auto columns = columnLevels.size();

    for (size_t c = 0; c < columns; ++c)
    {
        const auto span = columnBins[c];
        float magnitude = 0.0f;

        if (span.getLength() < 1.0f)
        {
            const float centre = juce::jlimit (0.0f, (float) lastBin, span.getStart() + span.getLength() * 0.5f);
            const int b0 = juce::jmin ((int) centre, lastBin - 1);
            const float t = centre - (float) b0;
            magnitude = fftData[(size_t) b0] * (1.0f - t) + fftData[(size_t) b0 + 1] * t;
        }
        else
        {
            const int b0 = juce::jlimit (0, lastBin, (int) std::floor (span.getStart()));
            const int b1 = juce::jlimit (0, lastBin, (int) std::ceil (span.getEnd()));
            for (int b = b0; b <= b1; ++b)
                magnitude = juce::jmax (magnitude, fftData[(size_t) b]);
        }

        const float centreHz = proportionToFrequency (((float) c + 0.5f) / (float) columns);
        const float db = juce::Decibels::gainToDecibels (magnitude * toAmplitude, -200.0f)
                         + tiltDbPerOctave * std::log2 (centreHz / 1000.0f);
        const float level = juce::jlimit (0.0f, 1.0f, (db - spectrumFloorDb) / (spectrumTopDb - spectrumFloorDb));

        auto& shown = columnLevels[c];
        shown = level > shown ? level : shown * spectrumRelease + level * (1.0f - spectrumRelease);
    }
}

bool DetectorFilterView::pushFluxColumn()
{
    const auto meters = processor.engine.getDetectorMeterSnapshot (band);

    FluxColumn column;
    column.enabled = meters.enabled;
    column.onset = meters.onsetCount != lastOnsetCount;
    lastOnsetCount = meters.onsetCount;

    // The detector fires when flux > factor * mean + offset; the strip draws every level
    // relative to the mean, which the published threshold gives back.
    const float factor = sensitivityToThresholdFactor (readSensitivity());
    const float mean = (meters.threshold - OnsetDetector::thresholdOffset) / factor;

    if (meters.enabled && mean > 1.0e-9f)
    {
        column.envelope = meters.envelope / mean;
        column.peak = meters.peakFlux / mean;
        column.rearm = meters.rearmLevel / mean;
    }

    // The strip scrolls by one column: its picture stays the same only while every column is
    // the same as the new one (a detector that is off, or a steady flux).
    const bool moved = ! std::all_of (history.begin(), history.begin() + historyLength,
                                      [&column] (const FluxColumn& c) { return c == column; });

    history[(size_t) historyWrite] = column;
    historyWrite = (historyWrite + 1) % historyLength;
    ++pushedColumns;
    return moved;
}

//==============================================================================
void DetectorFilterView::paint (juce::Graphics& g)
{
    const auto edges = getBandXRange();
    const auto bandRect = juce::Rectangle<float> (edges.getStart(), spectrumArea.getY(), edges.getLength(), spectrumArea.getHeight());
    const auto tint = getBandTint();

    // Under the live traces: the background, the grid lines and the band's tint, which move
    // only with the band's parameters, its colour and the size.
    layerKey.clear();
    layerKey.add (Palette::panel).add (Palette::grid).add (tint).add (bandRect).add (spectrumArea).add (fluxArea);
    const bool layered = staticLayer.prepare (g, *this, layerKey, [&] (juce::Graphics& layer)
    {
        layer.fillAll (Palette::panel);
        if (! spectrumArea.isEmpty())
        {
            layer.setColour (Palette::grid);
            for (const float hz : gridFrequencies)
                layer.fillRect (std::round (xForFrequency (hz)), spectrumArea.getY(), 1.0f, spectrumArea.getHeight());

            layer.setColour (tint);
            layer.fillRect (bandRect);
        }

        if (fluxArea.getWidth() > 0.0f)
        {
            layer.setColour (Palette::grid);
            for (const float ratio : fluxGridRatios)
                layer.fillRect (fluxArea.getX(), std::round (fluxY (ratio)), fluxArea.getWidth(), 1.0f);
        }
    });
    if (! layered)
        return;

    // The flux strip has a picture of its own, the layer with the traces over it; the layer is
    // copied around it.
    const auto fluxClip = fluxArea.getSmallestIntegerContainer();
    const bool fluxShown = fluxArea.getWidth() > 0.0f && g.clipRegionIntersects (fluxClip) && updateFluxPicture();
    {
        juce::Graphics::ScopedSaveState save (g);
        if (fluxShown)
            g.excludeClipRegion (fluxClip);
        staticLayer.copyTo (g);
    }

    paintSpectrum (g, bandRect);

    if (fluxShown)
    {
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (fluxClip);
            staticLayer.copyImageTo (g, fluxImage, fluxPixels.getPosition(), false);
        }

        // The divider goes over the band's edge where the band reaches the end of the axis.
        g.setColour (Palette::grid);
        g.fillRect (fluxArea.getX() - 1.0f, fluxArea.getY(), 1.0f, fluxArea.getHeight());
        paintThreshold (g);
    }
}

juce::Colour DetectorFilterView::getBandTint() const
{
    const bool bandActive = hoverTarget == Target::band || dragTarget == Target::band;
    return bandColour.withAlpha (bandActive ? 0.26f : 0.17f);
}

float DetectorFilterView::fluxY (float ratio) const noexcept
{
    return fluxArea.getBottom() - fluxArea.getHeight() * fluxRatioToProportion (ratio);
}

void DetectorFilterView::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> bandRect) const
{
    const auto area = spectrumArea;
    if (area.isEmpty())
        return;

    const auto labelFont = wendle::theme::makeUiFont (9.0f, true);

    // The live spectrum, one point per pixel column. Inside the band and either side of it
    // the spectrum is filled apart, each part cut from it where it shows (its cut sides out of
    // sight): the rasteriser walks all of a shape's edges, also those the clip leaves out.
    const auto columns = (int) columnLevels.size();
    if (columns > 0)
    {
        const auto bounds = getLocalBounds();
        const auto fillPart = [&] (juce::Rectangle<int> clip, juce::Colour colour)
        {
            clip = clip.getIntersection (bounds);
            if (clip.isEmpty())
                return;

            const auto first = juce::jlimit (0, columns - 1, (int) std::floor ((float) clip.getX() - area.getX()) - 2);
            const auto last = juce::jlimit (0, columns - 1, (int) std::ceil ((float) clip.getRight() - area.getX()) + 2);
            spectrumPath.clear();
            spectrumPath.startNewSubPath (first == 0 ? area.getX() : area.getX() + (float) first + 0.5f, area.getBottom());
            for (int c = first; c <= last; ++c)
                spectrumPath.lineTo (area.getX() + (float) c + 0.5f, area.getBottom() - area.getHeight() * columnLevels[(size_t) c]);
            spectrumPath.lineTo (last == columns - 1 ? area.getRight() : area.getX() + (float) last + 0.5f, area.getBottom());
            spectrumPath.closeSubPath();

            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (clip);
            g.setColour (colour);
            g.fillPath (spectrumPath);
        };

        // The band's tint lies over the spectrum, and the picture under it already holds the
        // tint: inside the band the spectrum takes the colour it has under the tint, with the
        // band colour over that, for the part the detector listens to (one fill of the two
        // laid together).
        const auto spectrumColour = Palette::scopeInput.withAlpha (0.85f);
        const auto underTint = Palette::scopeInput.overlaidWith (getBandTint()).withAlpha (spectrumColour.getFloatAlpha());
        const auto inBand = bandRect.toNearestInt();
        fillPart (bounds.withRight (inBand.getX()), spectrumColour);
        fillPart (inBand, underTint.overlaidWith (bandColour.withAlpha (0.7f)));
        fillPart (bounds.withLeft (inBand.getRight()), spectrumColour);
    }

    const auto edges = getBandXRange();

    const auto drawEdge = [&] (float x, bool active)
    {
        g.setColour (raisedColour);
        g.fillRect (juce::Rectangle<float> (x - (active ? 1.5f : 1.0f), area.getY(), active ? 3.0f : 2.0f, area.getHeight()));

        // The grab tab stays whole inside the plot, also for an edge at either end of the axis.
        const float tabWidth = active ? 8.0f : 6.0f;
        const float tabX = juce::jlimit (area.getX() + tabWidth * 0.5f, juce::jmax (area.getX() + tabWidth * 0.5f, area.getRight() - tabWidth * 0.5f), x);
        const auto tab = juce::Rectangle<float> (tabWidth, juce::jmin (18.0f, area.getHeight() * 0.4f))
                             .withCentre ({ tabX, area.getCentreY() });
        g.setColour (active ? raisedColour : Palette::handleFill);
        g.fillRoundedRectangle (tab, 2.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (tab, 2.0f, 1.0f);
    };

    const auto activeTarget = dragTarget != Target::none ? dragTarget : hoverTarget;
    drawEdge (edges.getStart(), activeTarget == Target::lowEdge);
    drawEdge (edges.getEnd(), activeTarget == Target::highEdge);

    // Axis labels last, so the band and the spectrum never hide them.
    g.setFont (labelFont);
    for (const auto& [hz, label] : axisLabels)
    {
        const float x = std::round (xForFrequency (hz));
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, area.getBottom() - 12.0f, 60.0f, 11.0f).getSmallestIntegerContainer()))
            continue;
        const auto box = juce::Rectangle<float> (x + 3.0f, area.getBottom() - 12.0f, labelFont.getStringWidthFloat (label), 11.0f);
        if (box.getRight() > area.getRight())
            continue;
        g.setColour (Palette::panel.withAlpha (0.6f));
        g.fillRect (box.expanded (1.5f, 0.0f));
        g.setColour (Palette::textMuted);
        g.drawText (label, box.withWidth (box.getWidth() + 2.0f), juce::Justification::centredLeft, false);
    }

    const bool showReadout = activeTarget == Target::band || activeTarget == Target::lowEdge || activeTarget == Target::highEdge;
    if (showReadout)
    {
        const auto [lo, hi] = detectorBandEdges (readFrequency(), readSize(), processor.getSampleRate());
        const auto text = formatFrequency (lo) + " - " + formatFrequency (hi);
        const auto font = wendle::theme::makeUiFont (10.0f, true);
        const float width = font.getStringWidthFloat (text) + 10.0f;
        auto box = juce::Rectangle<float> (width, 14.0f).withCentre ({ bandRect.getCentreX(), area.getY() + 10.0f });
        box = box.withX (juce::jlimit (area.getX() + 2.0f, juce::jmax (area.getX() + 2.0f, area.getRight() - width - 2.0f), box.getX()));

        g.setColour (Palette::surface);
        g.fillRect (box);
        g.setColour (Palette::outline);
        g.drawRect (box, 1.0f);
        g.setColour (Palette::text);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, false);
    }
    else if (sidechainMissing)
    {
        // On a plate, so the notice reads over a loud spectrum too.
        const auto* notice = "NO SIDECHAIN: DETECTING THE INPUT";
        const auto line = area.reduced (4.0f, 3.0f).removeFromTop (12.0f);
        const auto plate = line.withWidth (juce::jmin (line.getWidth(), labelFont.getStringWidthFloat (notice) + 8.0f));
        g.setColour (Palette::panel.withAlpha (0.85f));
        g.fillRect (plate);
        g.setColour (Palette::text);
        g.setFont (labelFont);
        g.drawText (notice, plate.reduced (4.0f, 0.0f), juce::Justification::centredLeft, true);
    }
}

float DetectorFilterView::fluxStep() const noexcept
{
    return fluxArea.getWidth() / (float) juce::jmax (1, historyLength - 1);
}

bool DetectorFilterView::updateFluxPicture()
{
    const auto pixels = staticLayer.pixelAreaOf (fluxArea).getIntersection (staticLayer.getImage().getBounds());
    if (pixels.isEmpty())
        return false;

    // Everything the picture shows besides its columns.
    const auto scale = staticLayer.getPixelScale();
    fluxKey.clear();
    fluxKey.add (layerKey).add (pixels).add (scale).add (bandColour).add (raisedColour).add (historyGeneration).add (historyLength);

    const auto same = fluxImage.isValid() && fluxKey == shownFluxKey;
    if (same && shownColumns == pushedColumns)
        return true;

    // New columns only push the strip left, a pixel each at the design size. When that is a
    // whole number of device pixels the picture is moved, and only the strip it uncovers at
    // the right and the start of the traces at the left are drawn again (a joint reaches a
    // few pixels from its point).
    const auto shift = (double) (pushedColumns - shownColumns) * (double) fluxStep() * (double) scale;
    const auto wholeShift = (int) std::lround (shift);
    const auto margin = (int) std::ceil (5.0f * scale) + 2;
    const bool canMove = same && pushedColumns > shownColumns && std::abs (shift - (double) wholeShift) < 1.0e-3
                      && wholeShift + 2 * margin < pixels.getWidth();

    shownFluxKey = fluxKey;
    shownColumns = pushedColumns;
    fluxPixels = pixels;

    if (! canMove)
    {
        if (! fluxImage.isValid() || fluxImage.getWidth() != pixels.getWidth() || fluxImage.getHeight() != pixels.getHeight())
            fluxImage = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
        drawFluxStrip (fluxImage.getBounds());
        return true;
    }

    StaticLayer::shiftLeft (fluxImage, wholeShift);
    drawFluxStrip ({ pixels.getWidth() - wholeShift - margin, 0, wholeShift + margin, pixels.getHeight() });
    drawFluxStrip ({ 0, 0, margin, pixels.getHeight() });
    return true;
}

void DetectorFilterView::drawFluxStrip (juce::Rectangle<int> strip)
{
    staticLayer.drawIntoPicture (fluxImage, fluxPixels.getPosition(), strip, stripImage,
                                 [this] (juce::Graphics& g, juce::Range<float> span)
    {
        // The columns near the strip: five steps either side keep the ends and the joints'
        // tips of the cut envelope out of it.
        const auto step = fluxStep();
        const auto last = historyLength - 1;
        const auto first = juce::jlimit (0, last, (int) std::floor ((span.getStart() - fluxArea.getX()) / step) - 5);
        const auto end = juce::jlimit (0, last, (int) std::ceil ((span.getEnd() - fluxArea.getX()) / step) + 5);
        paintFluxTraces (g, first, end);
    });
}

void DetectorFilterView::paintFluxTraces (juce::Graphics& g, int first, int last) const
{
    const auto area = fluxArea;
    const auto yFor = [this] (float ratio) { return fluxY (ratio); };
    const float step = fluxStep();

    // Peak flux per tick as bars, the envelope as a filled line, re-arm level as dots. The
    // small marks (dashes, onset ticks) are gathered into one list of each kind and filled at
    // once; the bars, side by side in the same rows, are cheaper filled one by one than as one
    // list or outline.
    fluxPath.clear();
    fluxLinePath.clear();
    fluxDashes.clear();
    fluxOnsets.clear();
    bool inRun = false;
    float lastX = 0.0f;
    const float dash = juce::jmax (1.0f, step * 0.6f);
    const float onsetHeight = juce::jmin (8.0f, area.getHeight() * 0.15f);

    g.setColour (Palette::scopeInput.withMultipliedAlpha (0.7f));
    for (int j = first; j <= last; ++j)
    {
        const auto& column = columnAt (j);
        const float x = area.getX() + step * (float) j;

        if (column.enabled && column.peak > 0.0f)
        {
            const float top = yFor (column.peak);
            g.fillRect (x - 0.5f, top, 1.0f, area.getBottom() - top);
        }

        // After an onset the detector waits for the flux to fall to its re-arm level before it
        // can fire again: drawn over the envelope as a dotted trace, one dash per tick.
        if (column.enabled && column.rearm > 0.0f)
            fluxDashes.addWithoutMerging ({ x - dash * 0.5f, std::round (yFor (column.rearm)) - 0.5f, dash, 1.5f });

        // Onset ticks along the top edge.
        if (column.onset)
            fluxOnsets.addWithoutMerging ({ x - 1.0f, area.getY(), 2.0f, onsetHeight });

        if (column.enabled)
        {
            const float y = yFor (column.envelope);
            if (! inRun)
            {
                fluxPath.startNewSubPath (x, area.getBottom());
                fluxLinePath.startNewSubPath (x, y);
                inRun = true;
            }
            fluxPath.lineTo (x, y);
            fluxLinePath.lineTo (x, y);
            lastX = x;
        }
        else if (inRun)
        {
            fluxPath.lineTo (lastX, area.getBottom());
            fluxPath.closeSubPath();
            inRun = false;
        }
    }

    if (inRun)
    {
        fluxPath.lineTo (lastX, area.getBottom());
        fluxPath.closeSubPath();
    }

    const auto fillMarks = [&g] (const juce::RectangleList<float>& marks, juce::Colour colour)
    {
        if (! marks.isEmpty())
        {
            g.setColour (colour);
            g.fillRectList (marks);
        }
    };

    if (! fluxPath.isEmpty())
    {
        g.setColour (bandColour.withAlpha (0.35f));
        g.fillPath (fluxPath);
        g.setColour (raisedColour);
        g.strokePath (fluxLinePath, juce::PathStrokeType (1.25f));
    }

    fillMarks (fluxDashes, Palette::text.withAlpha (0.8f));
    fillMarks (fluxOnsets, Palette::highlight);
}

void DetectorFilterView::paintThreshold (juce::Graphics& g) const
{
    const auto area = fluxArea;

    // The threshold line, with a grab tab at its right end.
    const bool active = hoverTarget == Target::threshold || dragTarget == Target::threshold;
    const float y = getThresholdY();
    g.setColour (Palette::sensitivity);
    g.fillRect (area.getX(), y - (active ? 1.0f : 0.75f), area.getWidth(), active ? 2.0f : 1.5f);

    juce::Path tab;
    const float tabSize = active ? 7.0f : 5.5f;
    tab.addTriangle (area.getRight(), y - tabSize, area.getRight(), y + tabSize, area.getRight() - tabSize * 1.2f, y);
    g.fillPath (tab);

    if (active)
    {
        const auto text = "SENS " + juce::String (juce::roundToInt (readSensitivity() * 100.0f)) + "%";
        const auto font = wendle::theme::makeUiFont (9.0f, true);
        g.setFont (font);
        const float textY = y - 13.0f >= area.getY() ? y - 13.0f : y + 3.0f;
        g.setColour (Palette::sensitivity);
        g.drawText (text, juce::Rectangle<float> (area.getX() + 3.0f, textY, area.getWidth() - 14.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void DetectorFilterView::setHoverTarget (Target target)
{
    if (hoverTarget == target)
        return;

    hoverTarget = target;
    switch (target)
    {
        case Target::band:      setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case Target::lowEdge:
        case Target::highEdge:  setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case Target::threshold: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case Target::none:      setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
    repaint();
}

void DetectorFilterView::setPlain (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void DetectorFilterView::beginDrag (Target target)
{
    endDrag();
    dragTarget = target;

    const auto [lo, hi] = detectorBandEdges (readFrequency(), readSize(), processor.getSampleRate());
    dragStartLo = lo;
    dragStartHi = hi;

    freqGesture = (target == Target::band || target == Target::lowEdge) && freqParameter != nullptr;
    sizeGesture = (target == Target::lowEdge || target == Target::highEdge) && sizeParameter != nullptr;
    sensitivityGesture = target == Target::threshold && sensitivityParameter != nullptr;

    if (freqGesture)        freqParameter->beginChangeGesture();
    if (sizeGesture)        sizeParameter->beginChangeGesture();
    if (sensitivityGesture) sensitivityParameter->beginChangeGesture();
}

void DetectorFilterView::endDrag()
{
    if (freqGesture)        freqParameter->endChangeGesture();
    if (sizeGesture)        sizeParameter->endChangeGesture();
    if (sensitivityGesture) sensitivityParameter->endChangeGesture();

    freqGesture = sizeGesture = sensitivityGesture = false;
    if (dragTarget != Target::none)
    {
        dragTarget = Target::none;
        repaint();
    }
}

void DetectorFilterView::dragTo (juce::Point<float> position)
{
    const double rate = processor.getSampleRate();
    // The highest low edge the detector takes, half an octave below its top.
    const float maxLo = detectorBandEdges (maxFrequencyHz, 0.0f, rate).first;
    const float maxOctaves = minBandOctaves + bandOctaveRange;

    switch (dragTarget)
    {
        case Target::band:
        {
            const float octaves = (position.x - dragStartX) / juce::jmax (1.0f, spectrumArea.getWidth())
                                  * std::log2 (maxFrequencyHz / minFrequencyHz);
            setPlain (freqParameter, juce::jlimit (minFrequencyHz, maxLo, dragStartLo * std::exp2 (octaves)));
            break;
        }
        case Target::lowEdge:
        {
            const float lowest = juce::jmax (minFrequencyHz, dragStartHi / std::exp2 (maxOctaves));
            const float highest = juce::jmin (maxLo, dragStartHi / std::exp2 (minBandOctaves));
            const float lo = juce::jlimit (lowest, juce::jmax (lowest, highest), frequencyForX (position.x));
            setPlain (freqParameter, lo);
            setPlain (sizeParameter, sizeForEdges (lo, dragStartHi));
            break;
        }
        case Target::highEdge:
            setPlain (sizeParameter, sizeForEdges (dragStartLo, frequencyForX (position.x)));
            break;
        case Target::threshold:
        {
            const float proportion = (fluxArea.getBottom() - position.y) / juce::jmax (1.0f, fluxArea.getHeight());
            setPlain (sensitivityParameter, proportionToSensitivity (proportion));
            break;
        }
        case Target::none:
            break;
    }

    repaint();
}

void DetectorFilterView::mouseMove (const juce::MouseEvent& event)
{
    setHoverTarget (getTargetAt (event.position));
}

void DetectorFilterView::mouseExit (const juce::MouseEvent&)
{
    if (dragTarget == Target::none)
        setHoverTarget (Target::none);
}

void DetectorFilterView::mouseDown (const juce::MouseEvent& event)
{
    const auto target = getTargetAt (event.position);
    setHoverTarget (target);
    if (target == Target::none || ! isEnabled())
        return;

    beginDrag (target);
    dragStartX = event.position.x;

    // A click on the strip puts the threshold line there at once.
    if (target == Target::threshold)
        dragTo (event.position);
}

void DetectorFilterView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragTarget != Target::none)
        dragTo (event.position);
}

void DetectorFilterView::mouseUp (const juce::MouseEvent& event)
{
    endDrag();
    setHoverTarget (getTargetAt (event.position));
}

void DetectorFilterView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto reset = [] (juce::RangedAudioParameter* parameter)
    {
        if (parameter == nullptr)
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    };

    endDrag();
    switch (getTargetAt (event.position))
    {
        case Target::band:
        case Target::lowEdge:
        case Target::highEdge:  reset (freqParameter); reset (sizeParameter); break;
        case Target::threshold: reset (sensitivityParameter); break;
        case Target::none:      break;
    }
    repaint();
}

void DetectorFilterView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto target = getTargetAt (event.position);
    auto* parameter = target == Target::threshold ? sensitivityParameter
                    : (target == Target::none ? nullptr : sizeParameter);
    if (parameter == nullptr || dragTarget != Target::none || ! isEnabled())
        return;

    const float delta = (wheel.isReversed ? -wheel.deltaY : wheel.deltaY) * wheelScale;
    if (delta == 0.0f)
        return;

    // The editor makes a mouse press one undo step; a wheel burst has no press, so it opens
    // its own transaction and writes its values into the state tree (the editor's flush).
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastWheelTime > wheelBurstMs)
        processor.undoManager.beginNewTransaction (target == Target::threshold ? "Trigger sensitivity" : "Trigger size");
    lastWheelTime = now;

    // Up widens the band, and raises the threshold line (a lower sensitivity).
    const float current = parameter->convertFrom0to1 (parameter->getValue());
    const float change = target == Target::threshold ? -delta : delta;
    parameter->beginChangeGesture();
    setPlain (parameter, juce::jlimit (0.0f, 1.0f, current + change));
    parameter->endChangeGesture();
    processor.apvts.copyState();
    repaint();
}
