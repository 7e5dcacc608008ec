#include "editor/widgets/SpectrumAnalyzerComponent.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"
#include "engine/ProcessingEngine.h"

#include <cmath>

namespace
{
    constexpr int timerHz = 30;

    // Display range: -80 dB .. 0 dB relative to a full-size FFT sum (20 log10 (1024), about
    // 60.2 dB). A full-scale sine through the normalised Hann window reads about -6 dB.
    constexpr float displayRangeDb = 80.0f;
    constexpr float magnitudeFloorDb = -100.0f;

    constexpr float labelHeight = 11.0f;
    constexpr float labelCharWidth = 5.5f;
    constexpr float labelPadding = 6.0f;
    // Half the gap between two crossover labels pushed apart.
    constexpr float labelHalfGap = 1.5f;
    constexpr float fontHeight = 9.0f;

    constexpr float lineWidth = 1.0f;
    constexpr float activeLineWidth = 1.6f;
    constexpr float selectionBarHeight = 4.0f;
    constexpr float closeBoxSize = 9.0f;
    constexpr float closeBoxRightInset = 12.0f;
    constexpr float closeBoxTop = 2.0f;
    constexpr float closeBoxStroke = 1.4f;
    constexpr float closeBoxCrossInset = 1.5f;

    // Letters sit 3 px inside their band; below these available widths parts of the text drop.
    constexpr float letterInset = 3.0f;
    constexpr float letterMinimumWidth = 14.0f;
    constexpr float letterNumberWidth = 32.0f;
    constexpr float letterNumberOffWidth = 56.0f;

    // Both crossovers keep at least this distance when one pushes the other.
    constexpr double crossoverSeparation = 1.0;

    // Physical pixel grid helpers. The editor scales its content by a transform, so a line is
    // crisp only when its edges land on device pixels: these round a span in component units
    // to whole device pixels (at least one), for any integer-aligned scale (1x, 2x).
    struct Span
    {
        float start, size;
    };

    Span snapCentredSpan (float centre, float thickness, float scale)
    {
        const float devicePixels = juce::jmax (1.0f, std::round (thickness * scale));
        const float start = std::round (centre * scale - devicePixels * 0.5f);
        return { start / scale, devicePixels / scale };
    }

    float snapToPixel (float value, float scale)
    {
        return std::round (value * scale) / scale;
    }

    // The centre of a stroke of the given thickness placed so its edges meet device pixels.
    float snapStrokeCentre (float centre, float thickness, float scale)
    {
        const auto span = snapCentredSpan (centre, thickness, scale);
        return span.start + span.size * 0.5f;
    }

    juce::Rectangle<float> snapRect (juce::Rectangle<float> r, float scale)
    {
        const float x = snapToPixel (r.getX(), scale);
        const float y = snapToPixel (r.getY(), scale);
        return { x, y, snapToPixel (r.getRight(), scale) - x, snapToPixel (r.getBottom(), scale) - y };
    }

    juce::String bandLetter (int band)
    {
        return band == Band::low ? "L" : band == Band::high ? "H" : "M";
    }
}

SpectrumAnalyzerComponent::SpectrumAnalyzerComponent (SampleFifo& fifoToRead, juce::Colour colour)
    : outputFifo (fifoToRead),
      displayColour (colour),
      backgroundColour (Palette::panel),
      labelFont (wendle::theme::makeUiFont (fontHeight, true))
{
    // Two sub-paths of 256 points each, reused by every paint.
    spectrumPath.preallocateSpace (3 * 2 * numDisplayPoints + 8);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    startTimerHz (timerHz);
}

SpectrumAnalyzerComponent::~SpectrumAnalyzerComponent()
{
    stopTimer();
    endDragGestures();
}

//==============================================================================
void SpectrumAnalyzerComponent::setParameterTree (juce::AudioProcessorValueTreeState* tree)
{
    endDragGestures();
    dragTarget = 0;
    hoverTarget = 0;
    hoverCloseBox = -1;
    parameters = tree;
    // Without a tree nothing in the strip answers the pointer.
    setMouseCursor (tree != nullptr ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    crossoverLow = bind (ParamIDs::crossoverLow);
    crossoverHigh = bind (ParamIDs::crossoverHigh);
    lowActive = bind (ParamIDs::bandLowActive);
    highActive = bind (ParamIDs::bandHighActive);
    for (int band = 0; band < numBands; ++band)
        wendleEnabled[(size_t) band] = bind (bandParamId (ParamIDs::wendleEnabled, band));

    requestedLayout = currentLayout();
    repaint();
}

void SpectrumAnalyzerComponent::restartTimer()
{
    startTimerHz (timerHz);
}

void SpectrumAnalyzerComponent::setSelectedBand (int band)
{
    selectedBand = band;
    repaint();
}

void SpectrumAnalyzerComponent::setDisplayColour (juce::Colour colour)
{
    displayColour = colour;
    repaint();
}

void SpectrumAnalyzerComponent::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

SpectrumAnalyzerComponent::BoundParameter SpectrumAnalyzerComponent::bind (const juce::String& id) const
{
    if (parameters == nullptr)
        return {};

    return { parameters->getParameter (id), parameters->getRawParameterValue (id) };
}

float SpectrumAnalyzerComponent::readValue (const std::atomic<float>* raw) const noexcept
{
    return readParam (raw, 0.0f);
}

bool SpectrumAnalyzerComponent::readSwitch (const std::atomic<float>* raw) const noexcept
{
    return raw != nullptr && paramIsOn (raw->load (std::memory_order_relaxed));
}

bool SpectrumAnalyzerComponent::isLowOn() const noexcept { return readSwitch (lowActive.raw); }
bool SpectrumAnalyzerComponent::isHighOn() const noexcept { return readSwitch (highActive.raw); }
// Where the network splits, not the raw values: a loaded state may hold the two crossed, and
// the display shows what is heard.
double SpectrumAnalyzerComponent::crossoverLowHz() const noexcept
{
    return heardCrossovers (readValue (crossoverLow.raw), readValue (crossoverHigh.raw), getNyquist() * 2.0).lowHz;
}

double SpectrumAnalyzerComponent::crossoverHighHz() const noexcept
{
    return heardCrossovers (readValue (crossoverLow.raw), readValue (crossoverHigh.raw), getNyquist() * 2.0).highHz;
}

bool SpectrumAnalyzerComponent::isBandWendleEnabled (int band) const noexcept
{
    if (parameters == nullptr)
        return true;

    const int index = (band == Band::low || band == Band::high) ? band : (int) Band::mid;
    return readSwitch (wendleEnabled[(size_t) index].raw);
}

//==============================================================================
// Pure rules

float SpectrumAnalyzerComponent::frequencyToX (double frequency, double nyquist, float width)
{
    const double maxF = juce::jmax (nyquist, 2.0 * minimumFrequency);
    const double f = juce::jlimit (minimumFrequency, maxF, frequency);
    return (float) (std::log (f / minimumFrequency) / std::log (maxF / minimumFrequency) * (double) width);
}

double SpectrumAnalyzerComponent::xToFrequency (float x, double nyquist, float width)
{
    const double maxF = juce::jmax (nyquist, 2.0 * minimumFrequency);
    const double position = juce::jlimit (0.0, 1.0, (double) x / (double) juce::jmax (width, 1.0f));
    return minimumFrequency * std::pow (maxF / minimumFrequency, position);
}

juce::String SpectrumAnalyzerComponent::formatCrossoverLabel (double hertz)
{
    if (hertz < 1000.0)
        return juce::String (juce::roundToInt (hertz)) + " Hz";

    auto text = juce::String (hertz / 1000.0, hertz < 10000.0 ? 2 : 1);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + " kHz";
}

double SpectrumAnalyzerComponent::displayPointFrequency (int point, double nyquist)
{
    return minimumFrequency * std::exp ((double) point / (double) (numDisplayPoints - 1)
                                        * std::log (nyquist / minimumFrequency));
}

int SpectrumAnalyzerComponent::binForFrequency (double frequency, double nyquist)
{
    constexpr int numBins = fftSize / 2;
    if (! (nyquist > 0.0))
        return 0;
    return juce::jlimit (0, numBins - 1, (int) std::lround (frequency / nyquist * (double) numBins));
}

float SpectrumAnalyzerComponent::displayLevelForMagnitude (float magnitude)
{
    // NaN and Inf from a broken output must not reach the path: NaN reads as silence.
    const float levelDb = magnitude > 0.0f ? juce::jmax (magnitudeFloorDb, 20.0f * std::log10 (magnitude))
                                           : magnitudeFloorDb;
    static const float referenceDb = 20.0f * std::log10 ((float) fftSize);
    return juce::jlimit (0.0f, 1.0f, (levelDb - referenceDb + displayRangeDb) / displayRangeDb);
}

juce::String SpectrumAnalyzerComponent::bandLetterText (int band, bool enabled, float bandWidth)
{
    // Every text a band can show, built once: a copy is a reference count, so painting
    // allocates nothing for them.
    enum Form { letterOnly, withNumber, withOff, withNumberAndOff, numForms };
    static const auto texts = []
    {
        std::array<std::array<juce::String, numForms>, numBands> table;
        for (int b = 0; b < numBands; ++b)
        {
            const auto letter = bandLetter (b);
            const auto number = " [" + juce::String (b + 1) + "]";
            table[(size_t) b] = { letter, letter + number, letter + " OFF", letter + number + " OFF" };
        }
        return table;
    }();

    const float available = bandWidth - 2.0f * letterInset;
    if (! (available >= letterMinimumWidth))
        return {};

    const auto& forms = texts[(size_t) (band == Band::low || band == Band::high ? band : (int) Band::mid)];
    if (enabled)
        return forms[available >= letterNumberWidth ? withNumber : letterOnly];
    if (available >= letterNumberOffWidth)
        return forms[withNumberAndOff];
    return forms[available >= letterNumberWidth ? withOff : letterOnly];
}

SpectrumAnalyzerComponent::LabelBoxes SpectrumAnalyzerComponent::placeCrossoverLabels (float lowX, float highX,
                                                                                       int lowChars, int highChars,
                                                                                       bool bothShown, float width,
                                                                                       float height)
{
    const float lowWidth = (float) lowChars * labelCharWidth + labelPadding;
    const float highWidth = (float) highChars * labelCharWidth + labelPadding;
    const float y = (height - labelHeight) * 0.5f;

    float lowStart = lowX - lowWidth * 0.5f;
    float highStart = highX - highWidth * 0.5f;

    if (bothShown && highStart < lowStart + lowWidth)
    {
        const float middle = (lowX + highX) * 0.5f;
        lowStart = middle - labelHalfGap - lowWidth;
        highStart = middle + labelHalfGap;
    }

    // Kept inside the strip; a strip narrower than the box pins it at 0.
    const auto keepInside = [width] (float start, float boxWidth)
    { return juce::jmax (0.0f, juce::jmin (start, width - boxWidth)); };

    return { { keepInside (lowStart, lowWidth), y, lowWidth, labelHeight },
             { keepInside (highStart, highWidth), y, highWidth, labelHeight } };
}

//==============================================================================
// Axis

double SpectrumAnalyzerComponent::getNyquist() const
{
    const double rate = getSampleRate ? getSampleRate() : 0.0;
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return fallbackNyquist;
    return rate * 0.5;
}

float SpectrumAnalyzerComponent::frequencyToX (double frequency) const
{
    return frequencyToX (frequency, getNyquist(), (float) getWidth());
}

double SpectrumAnalyzerComponent::xToFrequency (float x) const
{
    return xToFrequency (x, getNyquist(), (float) getWidth());
}

double SpectrumAnalyzerComponent::maximumCrossover() const
{
    // The crossover parameters end at their own range limit (20 kHz) below 0.98 x Nyquist at
    // the usual rates; a push past it would leave both crossovers on the same value. At very
    // low rates the range keeps room for two crossovers 1 Hz apart.
    double limit = crossoverNyquistFraction * getNyquist();
    for (auto* parameter : { crossoverLow.parameter, crossoverHigh.parameter })
        if (parameter != nullptr)
            limit = juce::jmin (limit, (double) parameter->getNormalisableRange().end);
    return juce::jmax (limit, minimumFrequency + 2.0 * crossoverSeparation);
}

juce::Rectangle<float> SpectrumAnalyzerComponent::getCloseBoxBounds (int band) const
{
    if (parameters == nullptr || (band != Band::low && band != Band::high))
        return {};

    const float width = (float) getWidth();
    const bool on = band == Band::low ? isLowOn() : isHighOn();
    const float left = band == Band::low ? 0.0f : frequencyToX (crossoverHighHz());
    const float right = band == Band::low ? frequencyToX (crossoverLowHz()) : width;

    if (! on || right - left < minimumCloseBoxSpan)
        return {};

    return { right - closeBoxRightInset, closeBoxTop, closeBoxSize, closeBoxSize };
}

//==============================================================================
// Spectrum feed

void SpectrumAnalyzerComponent::timerCallback()
{
    refreshFromFifo();
}

bool SpectrumAnalyzerComponent::refreshFromFifo()
{
    // A silent output analyses to the same levels block after block: nothing to draw again,
    // unless the band layout moved.
    const auto layout = currentLayout();
    const bool newLevels = drainOutputFifo() && scopeData != requestedLevels;
    if (! newLevels && layout == requestedLayout)
        return false;

    if (layout == requestedLayout)
        repaintSpectrumChange();
    else
        repaint();

    requestedLevels = scopeData;
    requestedLayout = layout;
    return true;
}

void SpectrumAnalyzerComponent::repaintSpectrumChange()
{
    // Only the rows the line took and takes, a stretch of points at a time: the line stays
    // near the centre over most of the width (the lows below the first notes, the highs above
    // the last harmonics), and everything but the line is the same from one block to the next.
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Four stretches: each area is one more rectangle for every fill of the paint to meet and
    // one more copy to the window.
    constexpr int pointsPerStretch = 64;
    constexpr float margin = 3.0f; // the line's half width, its antialiasing, the centre's snap
    const float halfHeight = h * 0.5f;
    const auto bounds = getLocalBounds();

    for (int first = 0; first < numDisplayPoints - 1; first += pointsPerStretch)
    {
        // The segments that cross the stretch run between its points and their neighbours;
        // a segment lies between the heights of its ends.
        const int last = juce::jmin (numDisplayPoints - 1, first + pointsPerStretch);
        float reach = 0.0f;
        for (int point = juce::jmax (0, first - 1); point <= juce::jmin (numDisplayPoints - 1, last + 1); ++point)
            reach = juce::jmax (reach, std::abs (scopeData[(size_t) point]), std::abs (requestedLevels[(size_t) point]));

        const float left = (float) first / (float) (numDisplayPoints - 1) * w;
        const float right = (float) last / (float) (numDisplayPoints - 1) * w;
        const float extent = reach * halfHeight + margin;
        const auto area = juce::Rectangle<float>::leftTopRightBottom (left - margin, halfHeight - extent,
                                                                       right + margin, halfHeight + extent)
                              .getSmallestIntegerContainer()
                              .getIntersection (bounds);
        if (! area.isEmpty())
            repaint (area);
    }
}

std::array<double, 7> SpectrumAnalyzerComponent::currentLayout() const noexcept
{
    return { isLowOn() ? 1.0 : 0.0, isHighOn() ? 1.0 : 0.0, crossoverLowHz(), crossoverHighHz(),
             isBandWendleEnabled (Band::low) ? 1.0 : 0.0, isBandWendleEnabled (Band::mid) ? 1.0 : 0.0,
             isBandWendleEnabled (Band::high) ? 1.0 : 0.0 };
}

bool SpectrumAnalyzerComponent::drainOutputFifo()
{
    outputFifo.readAll ([this] (const float* samples, int count)
                        {
                            for (int i = 0; i < count; ++i)
                                pushSample (samples[i]);
                        });

    const bool ready = nextBlockReady;
    nextBlockReady = false;
    return ready;
}

void SpectrumAnalyzerComponent::pushSample (float sample) noexcept
{
    fifo[(size_t) fifoIndex++] = sample;

    if (fifoIndex == fftSize)
    {
        analyseBlock();
        fifoIndex = 0;
        nextBlockReady = true;
    }
}

void SpectrumAnalyzerComponent::analyseBlock() noexcept
{
    auto* frame = transform.getInput();
    std::copy (fifo.begin(), fifo.end(), frame);
    window.multiplyWithWindowingTable (frame, (size_t) fftSize);
    transform.perform();
    transform.getMagnitudes (fftData.data());

    const double nyquist = getNyquist();
    for (int point = 0; point < numDisplayPoints; ++point)
    {
        const int bin = binForFrequency (displayPointFrequency (point, nyquist), nyquist);
        scopeData[(size_t) point] = displayLevelForMagnitude (fftData[(size_t) bin]);
    }
}

//==============================================================================
// Painting

SpectrumAnalyzerComponent::SelectedRegion SpectrumAnalyzerComponent::getSelectedRegion() const
{
    SelectedRegion region;
    if (parameters == nullptr)
        return region;

    const float w = (float) getWidth();
    const bool lowOn = isLowOn();
    const bool highOn = isHighOn();
    const float xl = frequencyToX (crossoverLowHz());
    const float xh = frequencyToX (crossoverHighHz());
    const int shownBand = (selectedBand == Band::low || selectedBand == Band::high) ? selectedBand : (int) Band::mid;

    float left = 0.0f, right = w;
    if (shownBand == Band::low)
        right = xl;
    else if (shownBand == Band::high)
        left = xh;
    else
    {
        left = lowOn ? xl : 0.0f;
        right = highOn ? xh : w;
    }

    region.left = juce::jlimit (0.0f, w, left);
    region.right = juce::jlimit (0.0f, w, right);
    region.shown = region.right > region.left;
    region.colour = isBandWendleEnabled (shownBand) ? displayColour : displayColour.withSaturation (0.12f);
    return region;
}

void SpectrumAnalyzerComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
    {
        g.fillAll (backgroundColour);
        return;
    }

    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto strong = wendle::theme::ensureContrast (displayColour, backgroundColour, wendle::theme::accentContrast);
    const auto labelText = wendle::theme::ensureContrast (displayColour, backgroundColour, wendle::theme::textContrast);

    // Centre line and spectrum share one centre, placed on the device pixel grid so that a
    // silent output draws one crisp line.
    const float centreY = snapStrokeCentre (std::round (h * 0.5f), lineWidth, scale);
    const auto region = getSelectedRegion();

    // Under the spectrum: the background, the centre line and the selected band's gradient,
    // which only change with the band layout, the colours and the size.
    layerKey.clear();
    layerKey.add (backgroundColour).add (displayColour).add (centreY).add (region.shown).add (region.left)
        .add (region.right).add (region.colour);
    staticLayer.paint (g, *this, layerKey, [&] (juce::Graphics& layer)
    {
        layer.fillAll (backgroundColour);
        const auto centreSpan = snapCentredSpan (centreY, lineWidth, scale);
        layer.setColour (displayColour.withAlpha (0.15f));
        layer.fillRect (0.0f, centreSpan.start, w, centreSpan.size);

        if (region.shown)
        {
            layer.setGradientFill (juce::ColourGradient (region.colour.withAlpha (0.0f), 0.0f, 0.0f,
                                                         region.colour.withAlpha (0.2f), 0.0f, h, false));
            layer.fillRect (region.left, 0.0f, region.right - region.left, h);
        }
    });

    // The spectrum line, or the part of it between two x positions: points within two steps
    // of them, so that the ends of the cut line (its caps) lie outside, and the joints inside
    // are the whole line's.
    const auto strokeSpectrum = [this, w, h, centreY, scale] (float fromX, float toX)
    {
        const float step = w / (float) (numDisplayPoints - 1);
        const auto first = juce::jlimit (0, numDisplayPoints - 1, (int) std::floor (fromX / step) - 2);
        const auto last = juce::jlimit (0, numDisplayPoints - 1, (int) std::ceil (toX / step) + 2);
        const float halfHeight = h * 0.5f;
        spectrumPath.clear();
        for (int side = 0; side < 2; ++side)
        {
            const float direction = side == 0 ? -1.0f : 1.0f;
            for (int point = first; point <= last; ++point)
            {
                const float x = (float) point / (float) (numDisplayPoints - 1) * w;
                const float y = centreY + direction * scopeData[(size_t) point] * halfHeight;
                if (point == first)
                    spectrumPath.startNewSubPath (x, y);
                else
                    spectrumPath.lineTo (x, y);
            }
        }
        // Bevelled joints: at a vertex every few pixels a round joint's arc is not seen and costs
        // more than the segments it joins; a mitred one would spike at the sharp peaks.
        juce::PathStrokeType (lineWidth, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded)
            .createStrokedPath (spectrumStroke, spectrumPath, {}, scale);
        return spectrumStroke;
    };

    // The band's gradient lies over the spectrum: inside the band the line takes the colour it
    // has once the gradient is laid over it, row by row. Inside and either side of the band the
    // line is filled apart, each part cut from the line where it shows: the rasteriser walks all
    // of a shape's edges, also those the clip leaves out.
    const auto inside = juce::Rectangle<float>::leftTopRightBottom (region.left, 0.0f, region.right, h)
                            .getSmallestIntegerContainer();
    const auto bounds = getLocalBounds();
    if (! region.shown || ! inside.intersects (bounds))
    {
        g.setColour (strong);
        g.fillPath (strokeSpectrum (0.0f, w));
    }
    else
    {
        const auto part = [&] (juce::Rectangle<int> area, const juce::FillType& fill)
        {
            area = area.getIntersection (bounds);
            if (area.isEmpty())
                return;
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (area);
            g.setFillType (fill);
            g.fillPath (strokeSpectrum ((float) area.getX(), (float) area.getRight()));
        };

        part (bounds.withRight (inside.getX()), strong);
        part (inside, juce::ColourGradient (strong.overlaidWith (region.colour.withAlpha (0.0f)), 0.0f, 0.0f,
                                            strong.overlaidWith (region.colour.withAlpha (0.2f)), 0.0f, h, false));
        part (bounds.withLeft (inside.getRight()), strong);
    }

    if (parameters == nullptr)
        return;

    const bool lowOn = isLowOn();
    const bool highOn = isHighOn();
    const double lowHz = crossoverLowHz();
    const double highHz = crossoverHighHz();
    const float xl = frequencyToX (lowHz);
    const float xh = frequencyToX (highHz);
    const int shownBand = (selectedBand == Band::low || selectedBand == Band::high) ? selectedBand : (int) Band::mid;

    // The bar at the foot of the selected band.
    if (region.shown)
    {
        g.setColour (region.colour.withAlpha (0.9f));
        g.fillRect (region.left, h - selectionBarHeight, region.right - region.left, selectionBarHeight);
    }

    // Crossover lines.
    const auto drawLine = [&] (float x, int target)
    {
        const bool active = hoverTarget == target || dragTarget == target;
        const auto span = snapCentredSpan (x, active ? activeLineWidth : lineWidth, scale);
        g.setColour (strong.withAlpha (active ? 1.0f : 0.8f));
        g.fillRect (span.start, 0.0f, span.size, h);
    };
    if (lowOn)
        drawLine (xl, 1);
    if (highOn)
        drawLine (xh, 2);

    // Crossover labels, pushed apart when they would overlap. An active handle's label gets
    // an outline in the line colour so the grabbed crossover reads at a glance.
    {
        const auto& lowText = labelFor (0, lowHz);
        const auto& highText = labelFor (1, highHz);
        const auto boxes = placeCrossoverLabels (xl, xh, lowText.length(), highText.length(),
                                                 lowOn && highOn, w, h);
        g.setFont (labelFont);

        const auto drawLabel = [&] (juce::Rectangle<float> box, const juce::String& text, int target)
        {
            const auto snapped = snapRect (box, scale);
            if (! g.clipRegionIntersects (snapped.getSmallestIntegerContainer().expanded (1)))
                return;
            g.setColour (backgroundColour);
            g.fillRect (snapped);
            if (hoverTarget == target || dragTarget == target)
            {
                g.setColour (strong);
                g.drawRect (snapped, 1.0f / scale);
            }
            g.setColour (labelText);
            g.drawText (text, snapped, juce::Justification::centred, false);
        };
        if (lowOn)
            drawLabel (boxes.low, lowText, 1);
        if (highOn)
            drawLabel (boxes.high, highText, 2);
    }

    // Band letters.
    {
        const auto drawLetters = [&] (int band, float left, float right)
        {
            const bool enabled = isBandWendleEnabled (band);
            const auto text = bandLetterText (band, enabled, right - left);
            if (text.isEmpty())
                return;

            const auto base = enabled ? displayColour.interpolatedWith (backgroundColour, band == shownBand ? 0.0f : 0.35f)
                                      : Palette::textMuted;
            g.setColour (wendle::theme::ensureContrast (base, backgroundColour, wendle::theme::textContrast));
            const float available = right - left - 2.0f * letterInset;
            const juce::Rectangle<float> box (snapToPixel (left + letterInset, scale), 1.0f, available, 10.0f);
            if (g.clipRegionIntersects (box.getSmallestIntegerContainer().expanded (1)))
                g.drawText (text, box, juce::Justification::centredLeft, false);
        };
        g.setFont (labelFont);
        if (lowOn)
            drawLetters (Band::low, 0.0f, xl);
        drawLetters (Band::mid, lowOn ? xl : 0.0f, highOn ? xh : w);
        if (highOn)
            drawLetters (Band::high, xh, w);
    }

    // Close boxes; the one under the pointer sits on a tinted square.
    {
        const auto colour = wendle::theme::ensureContrast (displayColour.interpolatedWith (backgroundColour, 0.15f),
                                                           backgroundColour, wendle::theme::accentContrast);
        for (int band : { (int) Band::low, (int) Band::high })
        {
            const auto box = getCloseBoxBounds (band);
            if (box.isEmpty())
                continue;

            const auto snapped = snapRect (box, scale);
            if (hoverCloseBox == band)
            {
                g.setColour (colour.withAlpha (0.2f));
                g.fillRoundedRectangle (snapped.expanded (1.5f), 2.0f);
            }
            const auto cross = snapped.reduced (closeBoxCrossInset);
            g.setColour (colour);
            g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, closeBoxStroke);
            g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, closeBoxStroke);
        }
    }
}

const juce::String& SpectrumAnalyzerComponent::labelFor (int crossover, double hertz)
{
    auto& cached = labelCache[(size_t) crossover];
    if (cached.hertz != hertz)
        cached = { hertz, formatCrossoverLabel (hertz) };
    return cached.text;
}

void SpectrumAnalyzerComponent::resized() {}

//==============================================================================
// Mouse and keys

int SpectrumAnalyzerComponent::handleAt (float x) const noexcept
{
    if (isLowOn() && std::abs (x - frequencyToX (crossoverLowHz())) <= handleReach)
        return 1;
    if (isHighOn() && std::abs (x - frequencyToX (crossoverHighHz())) <= handleReach)
        return 2;
    return 0;
}

int SpectrumAnalyzerComponent::closeBoxAt (juce::Point<float> position) const noexcept
{
    for (int band : { (int) Band::low, (int) Band::high })
        if (getCloseBoxBounds (band).contains (position))
            return band;
    return -1;
}

int SpectrumAnalyzerComponent::bandAt (float x) const noexcept
{
    if (isLowOn() && x < frequencyToX (crossoverLowHz()))
        return Band::low;
    if (isHighOn() && x > frequencyToX (crossoverHighHz()))
        return Band::high;
    return Band::mid;
}

void SpectrumAnalyzerComponent::updateHover (juce::Point<float> position)
{
    // A press in a close box removes the band even where it lies within a handle's reach, so
    // the hover shows the close box there, not the handle.
    const int closeBox = closeBoxAt (position);
    const int handle = closeBox >= 0 ? 0 : handleAt (position.x);

    setMouseCursor (handle != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::PointingHandCursor);

    if (handle != hoverTarget || closeBox != hoverCloseBox)
    {
        hoverTarget = handle;
        hoverCloseBox = closeBox;
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseMove (const juce::MouseEvent& event)
{
    if (parameters == nullptr)
        return;

    updateHover (event.position);
}

void SpectrumAnalyzerComponent::mouseExit (const juce::MouseEvent&)
{
    if (parameters == nullptr)
        return;

    if (hoverTarget != 0 || hoverCloseBox >= 0)
    {
        hoverTarget = 0;
        hoverCloseBox = -1;
        repaint();
    }
}

void SpectrumAnalyzerComponent::mouseDown (const juce::MouseEvent& event)
{
    if (parameters == nullptr)
        return;

    grabKeyboardFocus();

    const int closeBox = closeBoxAt (event.position);
    const bool onControl = closeBox >= 0 || (! event.mods.isRightButtonDown() && handleAt (event.position.x) != 0);
    clicksHitAControl = onControl || (event.getNumberOfClicks() > 1 && clicksHitAControl);

    if (closeBox >= 0)
    {
        removeBand (closeBox);
        return;
    }

    const float x = event.position.x;

    if (event.mods.isRightButtonDown())
    {
        if (isLowOn() && x < frequencyToX (crossoverLowHz()))
            removeBand (Band::low);
        else if (isHighOn() && x > frequencyToX (crossoverHighHz()))
            removeBand (Band::high);
        return;
    }

    const int handle = handleAt (x);
    if (handle != 0)
    {
        // The whole drag is one host gesture on the dragged crossover, opened here so that a
        // press without movement still reads as a touch.
        endDragGestures();
        dragTarget = handle;
        auto* parameter = handle == 1 ? crossoverLow.parameter : crossoverHigh.parameter;
        if (parameter != nullptr)
        {
            parameter->beginChangeGesture();
            dragGestureOpen[(size_t) (handle - 1)] = true;
        }
        repaint();
        return;
    }

    pickBand (bandAt (x));
}

void SpectrumAnalyzerComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (parameters == nullptr || dragTarget == 0)
        return;

    const double maxF = maximumCrossover();
    const double f = xToFrequency (event.position.x);

    // The push compares the stored values, so that a crossed pair ends up apart again.
    if (dragTarget == 1)
    {
        // Room is left above for the pushed high crossover.
        const double low = juce::jlimit (minimumFrequency, maxF - crossoverSeparation, f);
        setDuringDrag (0, low);
        if (low > readValue (crossoverHigh.raw) - crossoverSeparation)
            setDuringDrag (1, juce::jmin (low + crossoverSeparation, maxF));
    }
    else
    {
        const double high = juce::jlimit (minimumFrequency + crossoverSeparation, maxF, f);
        setDuringDrag (1, high);
        if (high < readValue (crossoverLow.raw) + crossoverSeparation)
            setDuringDrag (0, juce::jmax (high - crossoverSeparation, minimumFrequency));
    }

    repaint();
}

void SpectrumAnalyzerComponent::mouseUp (const juce::MouseEvent& event)
{
    if (parameters == nullptr)
        return;

    const bool wasDragging = dragTarget != 0;
    endDragGestures();
    dragTarget = 0;
    updateHover (event.position);
    if (wasDragging)
        repaint();
}

void SpectrumAnalyzerComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (parameters == nullptr || clicksHitAControl)
        return;

    splitAt (event.position.x);
}

void SpectrumAnalyzerComponent::splitAt (float x)
{
    const bool lowOn = isLowOn();
    const bool highOn = isHighOn();
    const double maxF = maximumCrossover();
    const double f = juce::jlimit (minimumFrequency, maxF, xToFrequency (x));

    if (lowOn && highOn)
    {
        pickBand (bandAt (x));
        return;
    }

    if (lowOn)
    {
        // The new high crossover lands at the click; a low crossover at or above it moves to
        // 1 Hz below, so the click is kept 1 Hz above 20 Hz.
        const double high = juce::jmax (f, minimumFrequency + crossoverSeparation);
        if (high <= readValue (crossoverLow.raw) + crossoverSeparation)
            setParameter (crossoverLow.parameter, juce::jmax (high - crossoverSeparation, minimumFrequency));
        setParameter (crossoverHigh.parameter, high);
        setSwitch (highActive.parameter, true);
        pickBand (Band::high);
    }
    else if (highOn)
    {
        const double low = juce::jmin (f, maxF - crossoverSeparation);
        if (low >= readValue (crossoverHigh.raw) - crossoverSeparation)
            setParameter (crossoverHigh.parameter, juce::jmin (low + crossoverSeparation, maxF));
        setParameter (crossoverLow.parameter, low);
        setSwitch (lowActive.parameter, true);
        pickBand (Band::low);
    }
    else if (x < (float) getWidth() * 0.5f)
    {
        setParameter (crossoverLow.parameter, f);
        setSwitch (lowActive.parameter, true);
        pickBand (Band::low);
    }
    else
    {
        setParameter (crossoverHigh.parameter, f);
        setSwitch (highActive.parameter, true);
        pickBand (Band::high);
    }
}

bool SpectrumAnalyzerComponent::keyPressed (const juce::KeyPress& key)
{
    if (parameters == nullptr)
        return false;

    const bool removes = key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    if (! removes || (selectedBand != Band::low && selectedBand != Band::high))
        return false;

    removeBand (selectedBand);
    return true;
}

//==============================================================================
// Changes

bool SpectrumAnalyzerComponent::isInDragGesture (const juce::RangedAudioParameter* parameter) const noexcept
{
    return (dragGestureOpen[0] && parameter == crossoverLow.parameter)
        || (dragGestureOpen[1] && parameter == crossoverHigh.parameter);
}

void SpectrumAnalyzerComponent::setNormalised (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr)
        return;

    // The second press of a double-click on a handle has opened a drag gesture already: the
    // split's change joins it rather than nesting a second one.
    const bool ownGesture = ! isInDragGesture (parameter);
    if (ownGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    if (ownGesture)
        parameter->endChangeGesture();
}

void SpectrumAnalyzerComponent::setParameter (juce::RangedAudioParameter* parameter, double hertz)
{
    if (parameter != nullptr)
        setNormalised (parameter, parameter->convertTo0to1 ((float) hertz));
}

void SpectrumAnalyzerComponent::setSwitch (juce::RangedAudioParameter* parameter, bool on)
{
    setNormalised (parameter, on ? 1.0f : 0.0f);
}

void SpectrumAnalyzerComponent::setDuringDrag (int crossover, double hertz)
{
    auto* parameter = crossover == 0 ? crossoverLow.parameter : crossoverHigh.parameter;
    if (parameter == nullptr)
        return;

    auto& open = dragGestureOpen[(size_t) crossover];
    if (! open)
    {
        parameter->beginChangeGesture();
        open = true;
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) hertz));
}

void SpectrumAnalyzerComponent::endDragGestures()
{
    for (int crossover = 0; crossover < 2; ++crossover)
    {
        auto& open = dragGestureOpen[(size_t) crossover];
        auto* parameter = crossover == 0 ? crossoverLow.parameter : crossoverHigh.parameter;
        if (open && parameter != nullptr)
            parameter->endChangeGesture();
        open = false;
    }
}

void SpectrumAnalyzerComponent::pickBand (int band)
{
    selectedBand = band;
    if (onBandSelected)
        onBandSelected (static_cast<Band> (band));
    repaint();
}

void SpectrumAnalyzerComponent::removeBand (int band)
{
    if (parameters == nullptr || (band != Band::low && band != Band::high))
        return;

    setSwitch (band == Band::low ? lowActive.parameter : highActive.parameter, false);
    hoverTarget = 0;
    hoverCloseBox = -1;
    if (band == selectedBand)
        pickBand (Band::mid);
    repaint();
}
