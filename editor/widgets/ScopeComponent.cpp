#include "editor/widgets/ScopeComponent.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"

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
    setOpaque (false);
    for (auto* path : { &inputPath, &outputPath, &gainPath, &fluxPath, &markerPath })
        path->preallocateSpace (ScopeHistory::pointsPerBand * 3 + 16);
}

ScopeComponent::~ScopeComponent() = default;

int ScopeComponent::pointsForWidth (int tracePixels) noexcept
{
    return juce::jlimit (2, ScopeHistory::pointsPerBand, tracePixels / 2);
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
    auto changed = newActive != active || newTrigger != trigger || newEnabled != enabled;
    active = newActive;
    trigger = newTrigger;
    enabled = newEnabled;

    const auto before = newestIndex;
    readHistory();
    changed = changed || before != newestIndex;

    if (changed)
        repaint();
}

void ScopeComponent::readHistory()
{
    pointsWanted = pointsForWidth (getTraceBounds (0).getWidth());

    for (size_t b = 0; b < 3; ++b)
    {
        std::int64_t newest = -1;
        numPoints[b] = history.readLatest ((int) b, points[b].data(), pointsWanted, &newest);
        newestIndex[b] = newest;
    }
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
    const auto frame = getLocalBounds().withTrimmedRight (shadow).withTrimmedBottom (shadow).toFloat();
    if (frame.isEmpty())
        return;

    // Each layer fills only what the next one leaves showing: at twice the size a full-strip
    // fill is a good share of the frame's time.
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

    const auto count = numPoints[b];
    if (! isActive || count < 2 || trace.getWidth() < 4.0f)
    {
        if (! isActive)
        {
            g.setColour (Palette::panel.withAlpha (0.55f));
            g.fillRect (lane);
        }
        return;
    }

    const auto& pts = points[b];
    const auto wanted = juce::jmax (2, pointsWanted);
    const auto step = trace.getWidth() / (float) (wanted - 1);
    const auto x0 = trace.getRight() - step * (float) (count - 1);
    const auto top = trace.getY() + 1.0f;
    const auto height = trace.getHeight() - 2.0f;
    const auto bottom = top + height;

    float loudest = 0.0f;
    for (int i = 0; i < count; ++i)
        loudest = juce::jmax (loudest, pts[(size_t) i].level);
    const auto scale = 1.0f / juce::jmax (loudest, minimumScaleLevel);

    auto levelY = [&] (float level) { return bottom - height * juce::jlimit (0.0f, 1.0f, level * scale); };

    inputPath.clear();
    outputPath.clear();
    gainPath.clear();
    fluxPath.clear();

    inputPath.startNewSubPath (x0, bottom);
    outputPath.startNewSubPath (x0, bottom);
    bool armedSeen = false;

    for (int i = 0; i < count; ++i)
    {
        const auto& p = pts[(size_t) i];
        const auto x = x0 + step * (float) i;
        const auto gain = enabled[b] ? juce::jlimit (0.0f, 1.0f, p.gain) : 1.0f;

        inputPath.lineTo (x, levelY (p.level));
        outputPath.lineTo (x, levelY (p.level * gain));

        const auto gy = bottom - height * gain;
        if (i == 0)
            gainPath.startNewSubPath (x, gy);
        else
            gainPath.lineTo (x, gy);

        if (p.isArmed() && p.threshold > 0.0f)
        {
            const auto ratio = juce::jlimit (0.0f, 1.0f / thresholdHeight, p.peakFlux / p.threshold);
            const auto fy = bottom - height * thresholdHeight * ratio;
            if (! armedSeen)
                fluxPath.startNewSubPath (x, fy);
            else
                fluxPath.lineTo (x, fy);
            armedSeen = true;
        }
    }

    const auto xEnd = x0 + step * (float) (count - 1);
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
        const auto thresholdY = bottom - height * thresholdHeight;
        g.setColour (Palette::sensitivity.withAlpha (0.5f));
        const float dashes[] = { 3.0f, 3.0f };
        g.drawDashedLine ({ trace.getX(), thresholdY, trace.getRight(), thresholdY }, dashes, 2, 1.0f);
        g.setColour (Palette::sensitivity.withAlpha (0.9f));
        g.strokePath (fluxPath, juce::PathStrokeType (1.0f));

        markerPath.clear();
        for (int i = 0; i < count; ++i)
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
    g.strokePath (gainPath, juce::PathStrokeType (isSelected ? 1.6f : 1.2f, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::rounded));
    g.restoreState();
}
