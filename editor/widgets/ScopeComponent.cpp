#include "editor/widgets/ScopeComponent.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Frame of the strip: a face with a 2 px outline on a hard shadow, as the display card.
    constexpr int shadow = 4;
    constexpr int inset = 4;
    constexpr int laneGap = 2;

    // A lane's traces are scaled to its loudest recent point, never more than 30 dB up, so a
    // quiet band still reads while silence stays flat.
    constexpr float minimumScaleLevel = 0.0316f;

    // The detector's flux is drawn against its threshold, which sits at this share of the lane.
    constexpr float thresholdHeight = 0.7f;

    const char* const bandNames[] = { "LOW", "MID", "HIGH" };
    // The number keys that select each band.
    const char* const bandKeys[] = { "[1]", "[2]", "[3]" };
}

ScopeComponent::ScopeComponent (ScopeHistory& h) : history (h)
{
    setOpaque (true);
    for (auto* path : { &inputPath, &outputPath, &gainPath, &fluxPath, &markerPath })
        path->preallocateSpace (ScopeHistory::pointsPerBand * 3 + 16);
}

ScopeComponent::~ScopeComponent() = default;

int ScopeComponent::pointsForWidth (int tracePixels) noexcept
{
    // One more point than steps, so that the steps are two pixels exactly on an even width
    // and the traces move by whole pixels as the points arrive.
    return juce::jlimit (2, ScopeHistory::pointsPerBand, tracePixels / 2 + 1);
}

void ScopeComponent::setBand (int band)
{
    const auto b = juce::jlimit (0, 2, band);
    if (b == selectedBand)
        return;
    selectedBand = b;
    repaint();
}

void ScopeComponent::setBandStates (const std::array<bool, 3>& newActive, const std::array<bool, 3>& newTrigger,
                                    const std::array<bool, 3>& newEnabled)
{
    const auto flagsChanged = newActive != active || newTrigger != trigger || newEnabled != enabled;
    active = newActive;
    trigger = newTrigger;
    enabled = newEnabled;

    const auto before = numPoints;
    for (size_t b = 0; b < 3; ++b)
        std::copy_n (points[b].begin(), numPoints[b], previousPoints[b].begin());

    readHistory();

    if (flagsChanged)
    {
        repaint();
        return;
    }

    // Only the traces move, and only in an active lane whose points changed: silence scrolling
    // through a lane draws the same picture again.
    for (size_t b = 0; b < 3; ++b)
        if (active[b] && ! samePoints (points[b].data(), numPoints[b], previousPoints[b].data(), before[b]))
            repaint (getTraceBounds ((int) b));
}

void ScopeComponent::addDashes (juce::Path& path, juce::Line<float> line, const float (&dashes)[2])
{
    // The dashes Graphics::drawDashedLine draws one by one (each a one-pixel line segment of
    // its own path, placed by the same steps), gathered into one path filled once.
    path.clear();
    const juce::Point<double> delta ((line.getEnd() - line.getStart()).toDouble());
    const double totalLength = delta.getDistanceFromOrigin();
    if (totalLength < 0.1)
        return;

    const double onePixelAlpha = 1.0 / totalLength;
    int n = 0;
    for (double alpha = 0.0; alpha < 1.0;)
    {
        const double lastAlpha = alpha;
        alpha += dashes[n] * onePixelAlpha;
        n = (n + 1) % 2;

        if ((n & 1) != 0)
            path.addLineSegment ({ line.getStart() + (delta * lastAlpha).toFloat(),
                                   line.getStart() + (delta * juce::jmin (1.0, alpha)).toFloat() },
                                 1.0f);
    }
}

bool ScopeComponent::samePoints (const ScopePoint* a, int countA, const ScopePoint* b, int countB) noexcept
{
    if (countA != countB)
        return false;

    for (int i = 0; i < countA; ++i)
        if (a[i].level != b[i].level || a[i].gain != b[i].gain || a[i].peakFlux != b[i].peakFlux
            || a[i].threshold != b[i].threshold || a[i].flags != b[i].flags)
            return false;

    return true;
}

void ScopeComponent::readHistory()
{
    pointsWanted = pointsForWidth (getTraceBounds (0).getWidth());

    for (size_t b = 0; b < 3; ++b)
        numPoints[b] = history.readLatest ((int) b, points[b].data(),
                                           juce::jmin (ScopeHistory::pointsPerBand, pointsWanted + hiddenPoints),
                                           &newestIndex[b]);
}

void ScopeComponent::resized()
{
    readHistory();
}

juce::Rectangle<int> ScopeComponent::getLaneBounds (int band) const
{
    const auto inner = getLocalBounds().withTrimmedRight (shadow).withTrimmedBottom (shadow).reduced (inset);
    const auto laneHeight = juce::jmax (0, (inner.getHeight() - 2 * laneGap) / 3);
    const auto b = juce::jlimit (0, 2, band);
    return { inner.getX(), inner.getY() + b * (laneHeight + laneGap), juce::jmax (0, inner.getWidth()), laneHeight };
}

juce::Rectangle<int> ScopeComponent::getTraceBounds (int band) const
{
    auto lane = getLaneBounds (band);
    lane.removeFromLeft (juce::jmin (captionWidth, lane.getWidth()));
    return lane;
}

int ScopeComponent::laneAt (juce::Point<int> position) const
{
    for (int b = 0; b < 3; ++b)
        if (getLaneBounds (b).expanded (0, laneGap / 2 + 1).contains (position))
            return b;
    return -1;
}

void ScopeComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto band = laneAt (event.getPosition());
    if (band >= 0 && active[(size_t) band] && onBandSelected)
        onBandSelected (static_cast<Band> (band));
}

void ScopeComponent::mouseMove (const juce::MouseEvent& event)
{
    auto band = laneAt (event.getPosition());
    if (band >= 0 && ! active[(size_t) band])
        band = -1;

    setMouseCursor (band >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (band != hoverBand)
    {
        hoverBand = band;
        repaint();
    }
}

void ScopeComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoverBand != -1)
    {
        hoverBand = -1;
        repaint();
    }
}

void ScopeComponent::paint (juce::Graphics& g)
{
    layerKey.clear();
    layerKey.add (Palette::background).add (Palette::shadow).add (Palette::buttonFill).add (Palette::outline)
        .add (Palette::panel).add (Palette::grid).add (Palette::text).add (Palette::textMuted)
        .add (Palette::bandLow).add (Palette::bandMid).add (Palette::bandHigh)
        .add (selectedBand).add (hoverBand);
    for (size_t b = 0; b < 3; ++b)
        layerKey.add (active[b]).add (trigger[b]).add (enabled[b]);

    if (! staticLayer.prepare (g, *this, layerKey, [this] (juce::Graphics& layer) { paintFrameAndLanes (layer); }))
        return;

    const auto frameShown = ! getLocalBounds().withTrimmedRight (shadow).withTrimmedBottom (shadow).isEmpty();
    std::array<bool, 3> traced {};
    for (int b = 0; b < 3; ++b)
    {
        traced[(size_t) b] = frameShown && hasTraces (b) && updateLaneTraces (b);
        if (! traced[(size_t) b])
            laneTraces[(size_t) b].valid = false;
    }

    // The picture of what does not move, except where a lane's own picture of its traces
    // (which holds the background under them) goes.
    {
        juce::Graphics::ScopedSaveState save (g);
        for (int b = 0; b < 3; ++b)
            if (traced[(size_t) b])
                g.excludeClipRegion (getTraceBounds (b));
        staticLayer.copyTo (g);
    }

    for (int b = 0; b < 3; ++b)
        if (traced[(size_t) b])
        {
            const auto& lane = laneTraces[(size_t) b];
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (getTraceBounds (b));
            staticLayer.copyImageTo (g, lane.image, lane.pixels.getPosition(), false);

            // An armed lane's threshold stands still while the traces move under it, so it is
            // laid over the lane's moving picture rather than drawn into it.
            if (lane.armed)
                paintThreshold (g, b);
        }
}

void ScopeComponent::paintThreshold (juce::Graphics& g, int band)
{
    const auto threshold = getThresholdLine (band);
    if (! g.clipRegionIntersects (threshold.expanded (0.0f, 1.0f).getSmallestIntegerContainer()))
        return;

    if (threshold != dashedLine)
    {
        const float dashes[] = { 3.0f, 3.0f };
        addDashes (dashPath, { threshold.getX(), threshold.getY(), threshold.getRight(), threshold.getY() }, dashes);
        dashedLine = threshold;
    }

    g.setColour (Palette::sensitivity.withAlpha (0.5f));
    g.fillPath (dashPath);
}

bool ScopeComponent::hasTraces (int band) const
{
    const auto lane = getLaneBounds (band);
    return active[(size_t) band] && numPoints[(size_t) band] >= 2 && lane.getHeight() >= 6 && lane.getWidth() >= 8
        && getTraceBounds (band).getWidth() >= 4;
}

float ScopeComponent::levelScaleOf (int band) const noexcept
{
    const auto& pts = points[(size_t) band];
    float loudest = 0.0f;
    for (int i = firstShown (band); i < numPoints[(size_t) band]; ++i)
        loudest = juce::jmax (loudest, pts[(size_t) i].level);
    return 1.0f / juce::jmax (loudest, minimumScaleLevel);
}

bool ScopeComponent::isArmedInView (int band) const noexcept
{
    const auto& pts = points[(size_t) band];
    for (int i = firstShown (band); i < numPoints[(size_t) band]; ++i)
        if (pts[(size_t) i].isArmed() && pts[(size_t) i].threshold > 0.0f)
            return true;
    return false;
}

bool ScopeComponent::updateLaneTraces (int band)
{
    const auto b = (size_t) band;
    auto& lane = laneTraces[b];
    const auto& background = staticLayer.getImage();
    const auto pixels = staticLayer.pixelAreaOf (getTraceBounds (band).toFloat()).getIntersection (background.getBounds());
    if (pixels.isEmpty())
        return false;

    const auto scale = staticLayer.getPixelScale();
    const auto count = numPoints[b];
    const auto newest = newestIndex[b];
    const auto levelScale = levelScaleOf (band);
    const auto armed = isArmedInView (band);

    // Everything the lane's picture shows besides its points.
    laneKey.clear();
    laneKey.add (layerKey).add (pixels).add (scale).add (getTraceBounds (band)).add (pointsWanted);

    const auto sameSetting = lane.valid && lane.key == laneKey && lane.pixels == pixels && lane.count == count
                          && lane.levelScale == levelScale;
    if (sameSetting && lane.newest == newest)
        return true;

    // New points only push the traces left. When the window is full (and the points before it
    // there to run its traces out at the left), the scale unchanged and the shift a whole number
    // of device pixels, the picture is moved and only the strip it uncovers at the right is
    // drawn again.
    const auto step = traceStep (band);
    const auto shift = (double) (newest - lane.newest) * (double) step * (double) scale;
    const auto wholeShift = (int) std::lround (shift);
    const auto margin = (int) std::ceil (4.0f * scale) + 2;
    const auto full = juce::jmin (ScopeHistory::pointsPerBand, pointsWanted + hiddenPoints);
    const bool canMove = sameSetting && newest > lane.newest && count == full && armed == lane.armed
                      && std::abs (shift - (double) wholeShift) < 1.0e-3 && wholeShift + 2 * margin < pixels.getWidth();

    lane.key = laneKey;
    lane.pixels = pixels;
    lane.count = count;
    lane.levelScale = levelScale;
    lane.newest = newest;
    lane.armed = armed;
    lane.valid = true;

    const auto width = pixels.getWidth();
    if (! canMove)
    {
        if (! lane.image.isValid() || lane.image.getWidth() != width || lane.image.getHeight() != pixels.getHeight())
            lane.image = juce::Image (juce::Image::RGB, width, pixels.getHeight(), false);
        drawLaneTraces (band, lane.image.getBounds());
        return true;
    }

    StaticLayer::shiftLeft (lane.image, wholeShift);
    drawLaneTraces (band, { width - wholeShift - margin, 0, wholeShift + margin, pixels.getHeight() });
    return true;
}

void ScopeComponent::drawLaneTraces (int band, juce::Rectangle<int> strip)
{
    auto& lane = laneTraces[(size_t) band];
    staticLayer.drawIntoPicture (lane.image, lane.pixels.getPosition(), strip, stripImage,
                                 [this, band] (juce::Graphics& g, juce::Range<float> span)
    {
        // Only the points near the area: a path's edges outside the clip still cost their share
        // of the rasteriser's work. Two steps either side keep the ends, caps and joints out of it.
        const auto step = traceStep (band);
        const auto x0 = traceStart (band);
        const auto last = numPoints[(size_t) band] - 1;
        const auto first = juce::jlimit (0, last, (int) std::floor ((span.getStart() - x0) / step) - 2);
        const auto end = juce::jlimit (0, last, (int) std::ceil ((span.getEnd() - x0) / step) + 2);
        paintTraces (g, band, first, end);
    });
}

juce::Rectangle<float> ScopeComponent::getThresholdLine (int band) const noexcept
{
    // The detector's threshold sits at a fixed height of the lane's trace, between its top and
    // bottom lines.
    const auto trace = getTraceBounds (band).toFloat();
    const auto top = trace.getY() + 1.0f;
    const auto height = trace.getHeight() - 2.0f;
    const auto y = top + height - height * thresholdHeight;
    return { trace.getX(), y, trace.getWidth(), 0.0f };
}

float ScopeComponent::traceStep (int band) const noexcept
{
    return getTraceBounds (band).toFloat().getWidth() / (float) (juce::jmax (2, pointsWanted) - 1);
}

float ScopeComponent::traceStart (int band) const noexcept
{
    return getTraceBounds (band).toFloat().getRight() - traceStep (band) * (float) (numPoints[(size_t) band] - 1);
}

void ScopeComponent::paintFrameAndLanes (juce::Graphics& g)
{
    // The strip is opaque: the two corners its hard shadow leaves open show the window's
    // background, as the content behind it would.
    g.fillAll (Palette::background);

    const auto frame = getLocalBounds().withTrimmedRight (shadow).withTrimmedBottom (shadow).toFloat();
    if (frame.isEmpty())
        return;

    const auto s = (float) shadow;
    g.setColour (Palette::shadow);
    g.fillRect (frame.getRight(), frame.getY() + s, s, frame.getHeight());
    g.fillRect (frame.getX() + s, frame.getBottom(), frame.getWidth() - s, s);

    const auto plot = frame.reduced ((float) inset);
    juce::RectangleList<float> ring (frame);
    ring.subtract (plot.reduced (1.0f));
    g.setColour (Palette::buttonFill);
    g.fillRectList (ring);
    g.setColour (Palette::outline);
    g.drawRect (frame, 2.0f);

    g.setColour (Palette::panel);
    g.fillRect (plot);

    for (int b = 0; b < 3; ++b)
        paintLane (g, b);
}

void ScopeComponent::paintLane (juce::Graphics& g, int band)
{
    using wendle::theme::ensureContrast;

    const auto b = (size_t) band;
    const auto lane = getLaneBounds (band);
    const auto trace = getTraceBounds (band).toFloat();
    if (lane.getHeight() < 6 || lane.getWidth() < 8)
        return;

    const auto isActive = active[b];
    const auto isSelected = band == selectedBand;
    const auto bandColour = wendle::theme::bandColour (band);
    const auto line = ensureContrast (bandColour, Palette::panel, wendle::theme::accentContrast);

    // Lane face: the selected band's lane is tinted with its colour, a hovered one lifted.
    auto face = Palette::panel;
    if (isSelected)
        face = face.interpolatedWith (bandColour, 0.10f);
    else if (band == hoverBand)
        face = face.interpolatedWith (Palette::text, 0.04f);
    if (face != Palette::panel)
    {
        g.setColour (face);
        g.fillRect (lane);
    }

    // Caption: name and key, then the flags.
    const auto caption = lane.withWidth (juce::jmin (captionWidth, lane.getWidth())).reduced (6, 0);
    const auto nameColour = isActive ? ensureContrast (bandColour, face, wendle::theme::textContrast)
                                     : ensureContrast (Palette::textMuted, face, wendle::theme::textContrast);
    g.setFont (wendle::theme::makeUiFont (11.0f, true));
    g.setColour (nameColour);
    const auto nameRow = caption.withHeight (juce::jmin (14, lane.getHeight() / 2)).withY (lane.getY() + 2);
    g.drawText (bandNames[b], nameRow, juce::Justification::centredLeft, false);
    g.setFont (wendle::theme::makeUiFont (9.0f, true));
    g.setColour (ensureContrast (Palette::textMuted, face, wendle::theme::textContrast));
    g.drawText (bandKeys[b], nameRow, juce::Justification::centredRight, false);

    const auto flagRow = juce::Rectangle<int> (caption.getX(), nameRow.getBottom() + 1, caption.getWidth(),
                                               juce::jmax (0, lane.getBottom() - nameRow.getBottom() - 3));
    juce::String flag;
    auto flagColour = Palette::textMuted;
    auto filledFlag = false;
    if (! isActive)
        flag = "OFF";
    else if (! enabled[b])
        flag = "BYPASS";
    else if (trigger[b])
    {
        flag = "TRIG";
        flagColour = line;
        filledFlag = true;
    }

    if (flag.isNotEmpty() && flagRow.getHeight() >= 8)
    {
        const auto font = wendle::theme::makeUiFont (9.0f, true);
        const auto textWidth = (int) std::ceil (font.getStringWidthFloat (flag)) + 8;
        const auto pill = flagRow.withWidth (juce::jmin (textWidth, flagRow.getWidth()))
                              .withSizeKeepingCentre (juce::jmin (textWidth, flagRow.getWidth()), juce::jmin (12, flagRow.getHeight()))
                              .withX (flagRow.getX());
        g.setFont (font);
        if (filledFlag)
        {
            g.setColour (flagColour);
            g.fillRect (pill);
            g.setColour (wendle::theme::pickTextColour (flagColour));
        }
        else
        {
            g.setColour (ensureContrast (flagColour, face, wendle::theme::textContrast));
            g.drawRect (pill, 1);
        }
        g.drawText (flag, pill, juce::Justification::centred, false);
    }

    // Baseline and the unity-gain line, faint.
    g.setColour (Palette::grid);
    g.fillRect (trace.getX(), trace.getBottom() - 1.0f, trace.getWidth(), 1.0f);
    g.fillRect (trace.getX(), trace.getY(), trace.getWidth(), 1.0f);

    if (! isActive)
    {
        g.setColour (Palette::panel.withAlpha (0.55f));
        g.fillRect (lane);
    }
}

void ScopeComponent::paintTraces (juce::Graphics& g, int band, int firstPoint, int lastPoint)
{
    const auto b = (size_t) band;
    const auto trace = getTraceBounds (band).toFloat();
    const auto isSelected = band == selectedBand;
    const auto bandColour = wendle::theme::bandColour (band);
    const auto line = wendle::theme::ensureContrast (bandColour, Palette::panel, wendle::theme::accentContrast);

    const auto& pts = points[b];
    const auto step = traceStep (band);
    const auto x0 = traceStart (band);
    const auto top = trace.getY() + 1.0f;
    const auto height = trace.getHeight() - 2.0f;
    const auto bottom = top + height;
    const auto scale = levelScaleOf (band);

    auto levelY = [&] (float level) { return bottom - height * juce::jlimit (0.0f, 1.0f, level * scale); };

    inputPath.clear();
    outputPath.clear();
    gainPath.clear();
    fluxPath.clear();
    bool gainStarted = false, fluxStarted = false;
    const auto extend = [] (juce::Path& path, bool& started, float x, float y)
    {
        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        started = true;
    };

    const auto xStart = x0 + step * (float) firstPoint;
    inputPath.startNewSubPath (xStart, bottom);
    outputPath.startNewSubPath (xStart, bottom);
    bool armedSeen = false;

    for (int i = firstPoint; i <= lastPoint; ++i)
    {
        const auto& p = pts[(size_t) i];
        const auto x = x0 + step * (float) i;
        const auto gain = enabled[b] ? juce::jlimit (0.0f, 1.0f, p.gain) : 1.0f;

        inputPath.lineTo (x, levelY (p.level));
        outputPath.lineTo (x, levelY (p.level * gain));

        extend (gainPath, gainStarted, x, bottom - height * gain);

        if (p.isArmed() && p.threshold > 0.0f)
        {
            const auto ratio = juce::jlimit (0.0f, 1.0f / thresholdHeight, p.peakFlux / p.threshold);
            extend (fluxPath, fluxStarted, x, bottom - height * thresholdHeight * ratio);
            armedSeen = true;
        }
    }

    const auto xEnd = x0 + step * (float) lastPoint;
    inputPath.lineTo (xEnd, bottom);
    inputPath.closeSubPath();
    outputPath.lineTo (xEnd, bottom);
    outputPath.closeSubPath();

    g.saveState();
    g.reduceClipRegion (trace.toNearestInt());

    g.setColour (Palette::scopeInput.withAlpha (0.55f));
    g.fillPath (inputPath);
    g.setColour (bandColour.withAlpha (isSelected ? 0.55f : 0.4f));
    g.fillPath (outputPath);

    if (armedSeen)
    {
        // A lone point is a path with no line in it, and draws nothing.
        g.setColour (Palette::sensitivity.withAlpha (0.9f));
        if (! fluxPath.isEmpty())
            g.strokePath (fluxPath, juce::PathStrokeType (1.0f));

        markerPath.clear();
        for (int i = firstPoint; i <= lastPoint; ++i)
            if (pts[(size_t) i].fired())
            {
                const auto x = std::round (x0 + step * (float) i) + 0.5f;
                markerPath.addRectangle (x - 0.5f, top, 1.0f, height);
                markerPath.addTriangle (x - 3.0f, top, x + 3.0f, top, x, top + 4.0f);
            }
        g.setColour (Palette::highlight.withAlpha (0.85f));
        g.fillPath (markerPath);
    }

    g.setColour (enabled[b] ? line : line.withAlpha (0.4f));
    // Mitred joints: at one vertex every two pixels a curved joint is invisible and costs an arc each.
    if (! gainPath.isEmpty())
        g.strokePath (gainPath, juce::PathStrokeType (isSelected ? 1.6f : 1.2f, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::rounded));
    g.restoreState();
}
