/*
 * Draws one band's modulation curve and lets the mouse reshape it: points are dragged, added or
 * removed, segments bent, and grid steps painted with Alt. A press opens parameter gestures
 * through the model, dragging writes values, and release closes them; the dragged indices are what
 * tells the handlers which gestures are open. Painting reads the points back from the model, so an
 * edit and a host change take the same path to the screen. On each tick, setPlayhead has to come
 * before repaintForTick, which asks for narrow playhead strips unless the plot itself has changed
 * since the last whole paint.
 */
#include "editor/widgets/CurveEditor.h"

#include "editor/Palette.h"
#include "editor/UiFont.h"
#include "editor/widgets/BandControlRow.h"
#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    // Leaves room for the hover ring: its radius is 22 / 2 = 11 pixels, so a ring round a point on
    // the plot's edge still fits in the 12 pixel margin.
    constexpr float plotInset = 12.0f;
    constexpr float hitRadius = 10.0f;
    constexpr float handleDiameter = 10.0f;
    constexpr float hoveredHandleDiameter = 13.0f;
    constexpr float hoverRingDiameter = 22.0f;
    constexpr float playheadDotDiameter = 6.0f;
    constexpr float curveStroke = 2.0f;

    // Pixels of vertical drag that bend a segment by a whole unit of curvature.
    constexpr float pixelsPerCurvature = 150.0f;

    // Where a point dragged into the top-right corner stops: (1, 1) would read as unused.
    constexpr float closingX = 0.999f;
    // Used when the previous point already sits at x = 1, so that pulling x back to closingX would
    // break the order of the points.
    constexpr float belowFullLevel = 0.9998f;

    // Stands in when the state has no grid parameter.
    constexpr int defaultGridDivisions = 4;
    // Keeps a very narrow plot from being drawn with only a few samples.
    constexpr int minimumCurveSteps = 64;

    // Fills the slots behind the last point in rewriteSlots, and is the end of a hovered segment
    // that has no point after it.
    const CurvePoint unusedPoint { 1.0f, 1.0f, 0.0f };
}

CurveEditor::CurveEditor (OrvoWendleProcessor& processorToUse)
    : processor (processorToUse),
      readoutFont (wendle::theme::makeUiFont (11.0f)),
      rateCaptionFont (wendle::theme::makeUiFont (10.0f, true)),
      rateFont (wendle::theme::makeUiFont (12.0f, true))
{
    // An opaque component has to cover all its pixels itself; the fillAll in the static layer does
    // that.
    setOpaque (true);
    // The grid is shared by the bands, so it is looked up once here and not in setBand.
    gridParameter = processor.apvts.getParameter (ParamIDs::curveGrid);
    // Path::clear keeps the storage, so reserving it here avoids most reallocation while the paths
    // are rebuilt during painting.
    curveLine.preallocateSpace (4 * 2100);
    curveFill.preallocateSpace (4 * 2100);
    segmentLine.preallocateSpace (4 * 2100);
    setBand (1);
}

CurveEditor::~CurveEditor()
{
    // Without this, an editor closed in the middle of a drag would leave the host with a gesture
    // that never ends.
    endOpenGestures();
}

// Points the editor at another band and drops whatever belonged to the old one. A number outside 0
// to 2 selects band 1, not the nearest band: 3 is limited to 2, which differs from 3, so 1 is
// taken.
void CurveEditor::setBand (int newBand)
{
    // Has to run before model.bind, while the model still addresses the parameters on which the
    // gestures were begun.
    endOpenGestures();
    band = juce::jlimit (0, 2, newBand) == newBand ? newBand : 1;
    model.bind (processor.apvts, band);
    // A plain pointer into the processor's engine, so the player must outlive its use here.
    playerBinding = &processor.engine.getPlayer (band).getCurveBinding();
    rateParameter = processor.apvts.getParameter (bandParamId (ParamIDs::wendleRate, band));
    rateModeParameter = processor.apvts.getParameter (bandParamId (ParamIDs::wendleRateMode, band));
    triggerParameter = processor.apvts.getParameter (bandParamId (ParamIDs::wendleTrigger, band));
    envModeParameter = processor.apvts.getParameter (bandParamId (ParamIDs::wendleEnvMode, band));
    shownRate = {};
    // Hover indices count the old band's points and mean nothing in the new list; the next mouse
    // event finds new ones.
    hoveredPoint = -1;
    hoveredSegment = -1;
    repaint();
}

// Stores the values without repainting; repaintForTick works out what has to be redrawn. The phase
// is not limited here, so its users clamp it.
void CurveEditor::setPlayhead (float phase, float curveValue)
{
    playheadPhase = phase;
    playheadValue = curveValue;
}

// Gives the strip that paintPlayhead can touch, using the same floored x as the line. With the 6
// pixel dot the reach is 3 + 2 = 5, so a line at x = 100 gives a strip from 95 to 106, 11 pixels
// wide. The dot is centred on the unrounded x, and the extra line pixel on the right covers that
// fraction.
juce::Rectangle<int> CurveEditor::getPlayheadArea() const
{
    const auto area = getPlotArea();
    const auto x = std::floor (toScreen (juce::jlimit (0.0f, 1.0f, playheadPhase), 0.0f).x);
    // The dot reaches half its size past the line and past the plot's top and bottom; two more
    // pixels cover antialiasing at any window scale.
    const auto reach = playheadDotDiameter * 0.5f + 2.0f;
    return juce::Rectangle<float> (x - reach, area.getY() - reach, 1.0f + 2.0f * reach, area.getHeight() + 2.0f * reach)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

// Polls the parameters and compares them with the snapshot paint took at its last whole paint, so
// host automation and undo show up without a listener. The cheap tests come first, the point by
// point comparison last.
bool CurveEditor::plotChangedSinceFullPaint()
{
    if (! hasPaintedWhole || getGridDivisions() != wholePaintGrid)
        return true;

    // Called for its side effect: it brings shownRate up to date, which the next test reads.
    getRateText();
    if (! (shownRate == wholePaintRate))
        return true;

    // Exact float comparison is meant here, since the question is whether any stored value differs
    // from the one drawn, not whether two values are close.
    std::array<CurvePoint, curvePointCount> now {};
    const auto count = model.copyPoints (now);
    if (count != wholePaintNumPoints)
        return true;

    for (int i = 0; i < count; ++i)
    {
        const auto& a = now[(size_t) i];
        const auto& b = wholePaintPoints[(size_t) i];
        if (a.x != b.x || a.y != b.y || a.c != b.c)
            return true;
    }

    return false;
}

// Asks for the smallest repaint that brings the screen up to date and returns the area asked for,
// empty when nothing moved. The result is the bounding box of the strips, so it can be much larger
// than what was requested: strips at 10 to 21 and 300 to 311 return 10 to 311.
juce::Rectangle<int> CurveEditor::repaintForTick()
{
    if (plotChangedSinceFullPaint())
    {
        repaint();
        return getLocalBounds();
    }

    const auto area = getPlayheadArea();
    if (area == paintedPlayheadArea && area == requestedPlayheadArea)
        return {};

    // Where the playhead was last drawn, where the previous tick asked for it, and where it is now:
    // a paint that comes later than a tick still leaves no stale line behind.
    juce::Rectangle<int> asked;
    for (const auto& strip : { paintedPlayheadArea, requestedPlayheadArea, area })
    {
        // The stored areas are empty until a first paint or request has filled them.
        if (strip.isEmpty())
            continue;
        repaint (strip);
        asked = asked.isEmpty() ? strip : asked.getUnion (strip);
    }

    requestedPlayheadArea = area;
    return asked;
}

// Turns the normalised parameter value into an index by spreading 0 to 1 over 0 to 7: a value of
// 0.43 gives 3.01 and so index 3. The limit keeps the index inside the table whatever its size.
int CurveEditor::getGridDivisions() const
{
    if (gridParameter == nullptr)
        return defaultGridDivisions;

    const auto index = juce::jlimit (0, (int) curveGridDivisions.size() - 1,
                                     juce::roundToInt (gridParameter->getValue() * 7.0f));
    return curveGridDivisions[(size_t) index];
}

// The inset is taken off all four sides, so a 200 by 100 component has a 176 by 76 plot at (12,
// 12). A component smaller than the margins yields an empty area instead of a negative size, and
// the painting code tests for that.
juce::Rectangle<float> CurveEditor::getPlotArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + plotInset, bounds.getY() + plotInset,
             juce::jmax (0.0f, bounds.getWidth() - 2.0f * plotInset),
             juce::jmax (0.0f, bounds.getHeight() - 2.0f * plotInset) };
}

// Curve levels grow upwards and pixels downwards, so y is flipped. In a 176 by 76 plot at (12,
// 12), the point (0.5, 1) lands on (100, 12) and (0.5, 0) on (100, 88).
juce::Point<float> CurveEditor::toScreen (float px, float py) const
{
    const auto area = getPlotArea();
    return { area.getX() + area.getWidth() * px, area.getY() + area.getHeight() - area.getHeight() * py };
}

// The inverse of toScreen, limited to the unit square: a pointer outside the plot counts as its
// nearest edge, which holds a dragged point at the border. An empty plot gives 0 and avoids a
// division by zero.
juce::Point<float> CurveEditor::fromScreen (juce::Point<float> position) const
{
    const auto area = getPlotArea();

    const auto px = area.getWidth() > 0.0f ? (position.x - area.getX()) / area.getWidth() : 0.0f;
    const auto py = area.getHeight() > 0.0f ? (area.getBottom() - position.y) / area.getHeight() : 0.0f;
    return { juce::jlimit (0.0f, 1.0f, px), juce::jlimit (0.0f, 1.0f, py) };
}

// Returns the nearest point closer than hitRadius, or -1. The comparison is strict, so of several
// points at the same place the one with the lowest index is taken.
int CurveEditor::hitTestPoint (juce::Point<float> position) const
{
    int best = -1;
    auto bestDistance = hitRadius;
    const auto count = model.getNumPoints();

    for (int i = 0; i < count; ++i)
    {
        const auto p = model.getPoint (i);
        const auto distance = toScreen (p.x, p.y).getDistanceFrom (position);

        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}

// Returns the first segment whose x range includes px, so a position exactly on a breakpoint
// belongs to the segment on its left. With points at 0, 0.25 and 1, px = 0.25 gives segment 0 and
// 0.6 gives segment 1. A px that no segment covers falls back to the last one.
int CurveEditor::findSegment (float px) const
{
    const auto count = model.getNumPoints();

    for (int i = 0; i + 1 < count; ++i)
        if (model.getPoint (i).x <= px && px <= model.getPoint (i + 1).x)
            return i;

    return count >= 2 ? count - 2 : 0;
}

// Unlike findSegment, this gives -1 to the right of the last point, where the level is held and
// there is no curvature to change.
int CurveEditor::bendableSegmentAt (float px) const
{
    const auto count = model.getNumPoints();
    if (count < 2 || px > model.getPoint (count - 1).x)
        return -1;

    return findSegment (px);
}

// Replaces the whole curve; an empty list leaves it as it is. Open gestures end first because
// their indices refer to the slots as they were before the replacement.
void CurveEditor::applyPoints (const CurveModel::PointList& points)
{
    if (points.empty())
        return;

    endOpenGestures();
    model.applyPoints (points);
    clearDrag();
    repaint();
}

//==============================================================================
void CurveEditor::endOpenGestures()
{
    // A held point has two gestures open, x and y, and a held segment has one, matching what
    // mouseDown began. The indices are cleared afterwards, so a second call does nothing and
    // callers need not check whether a drag is running.
    if (draggedPoint >= 0)
    {
        model.endGesture (CurveModel::xIndex (draggedPoint));
        model.endGesture (CurveModel::yIndex (draggedPoint));
    }

    if (draggedSegment >= 0)
        model.endGesture (CurveModel::cIndex (draggedSegment));

    clearDrag();
}

// Forgets the drag without telling the host, so open gestures have to be ended before this.
void CurveEditor::clearDrag()
{
    draggedPoint = -1;
    draggedSegment = -1;
}

// Moves a point off the value that marks a slot as unused, without letting it pass lowestX. With
// the previous point at 0.3, (1, 1) becomes (0.999, 1). With the previous point at 1, x has to
// stay 1 and the level drops to 0.9998 instead.
juce::Point<float> CurveEditor::keepUsed (juce::Point<float> point, float lowestX) noexcept
{
    if (CurveModel::isUnused ({ point.x, point.y, 0.0f }))
    {
        point.x = juce::jmax (lowestX, closingX);

        if (CurveModel::isUnused ({ point.x, point.y, 0.0f }))
            point.y = belowFullLevel;
    }

    return point;
}

// The returned copy of the state is thrown away; the call is made for the flush that copyState
// performs first.
void CurveEditor::flushToUndoManager()
{
    // Writes the parameter values into the state tree now, so the undo manager records them
    // in the transaction that is open, not in whichever one is open at the next timer flush.
    (void) processor.apvts.copyState();
}

// Decides what the whole drag will do: Alt paints a step and starts no drag, a point under the
// pointer comes next, and a segment is taken only if no point was hit.
void CurveEditor::mouseDown (const juce::MouseEvent& event)
{
    endOpenGestures();

    if (event.mods.isAltDown())
    {
        paintStepAt (event.position);
        updateHover (event.position, event.mods);
        return;
    }

    const auto hit = hitTestPoint (event.position);

    if (hit >= 0)
    {
        draggedPoint = hit;
        // Both gestures open even for the first point, whose x stays at 0, because dragPoint
        // writes both values.
        model.beginGesture (CurveModel::xIndex (hit));
        model.beginGesture (CurveModel::yIndex (hit));
    }
    else if (const auto segment = bendableSegmentAt (fromScreen (event.position).x); segment >= 0)
    {
        draggedSegment = segment;
        // Curvature and height at the press are kept, so each drag event is computed from the
        // start and rounding does not add up.
        curvatureAtDragStart = model.readReal (CurveModel::cIndex (draggedSegment));
        mouseDownY = juce::roundToInt (event.position.y);
        model.beginGesture (CurveModel::cIndex (draggedSegment));
    }

    updateHover (event.position, event.mods);
    repaint();
}

void CurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedPoint >= 0)
        dragPoint (event.position);
    else if (draggedSegment >= 0)
        dragSegment (juce::roundToInt (event.position.y));

    // Only the position is noted; the hover stays on the dragged item until the button is
    // released.
    hoverPosition = event.position;
}

void CurveEditor::mouseUp (const juce::MouseEvent& event)
{
    // Comes before updateHover, which would otherwise still see a drag and keep its cursor and
    // highlight.
    endOpenGestures();
    updateHover (event.position, event.mods);
    repaint();
}

// Moves the held point between its neighbours, so the list stays sorted by x. With points at 0,
// 0.25 and 0.5, dragging the middle one to 0.7 stops it at 0.5. Equal x values are allowed and
// make a vertical step.
void CurveEditor::dragPoint (juce::Point<float> position)
{
    const auto i = draggedPoint;
    const auto count = model.getNumPoints();
    const auto lowest = i > 0 ? model.getPoint (i - 1).x : 0.0f;
    const auto highest = i + 1 < count ? model.getPoint (i + 1).x : 1.0f;

    auto target = fromScreen (position);
    // The first point keeps x = 0 so the curve starts at the left edge. The inner jmax keeps the
    // range valid for jlimit if the stored neighbours are out of order.
    target.x = i == 0 ? 0.0f : juce::jlimit (lowest, juce::jmax (lowest, highest), target.x);
    target = keepUsed (target, lowest);

    model.writeReal (CurveModel::xIndex (i), target.x);
    model.writeReal (CurveModel::yIndex (i), target.y);
    repaint();
}

// Sets the curvature from the distance dragged since the press. Screen y grows downwards, so 75
// pixels up is dy = -75: on a rising segment that adds 0.5, taking 0.1 to 0.6, and on a falling
// one it subtracts 0.5, giving -0.4. A flat segment counts as rising.
void CurveEditor::dragSegment (int mouseY)
{
    const auto i = draggedSegment;
    const auto dy = (float) (mouseY - mouseDownY);
    const auto y0 = model.readReal (CurveModel::yIndex (i));
    // The last slot has no slot after it, so its end level is taken as 1, the same as unusedPoint.
    const auto y1 = i >= CurveModel::numSlots - 1 ? 1.0f : model.readReal (CurveModel::yIndex (i + 1));

    // Dragging up bends the curve up: more curvature on a rising segment, less on a falling one.
    const auto sign = y1 >= y0 ? -1.0f : 1.0f;
    const auto c = juce::jlimit (-1.0f, 1.0f, curvatureAtDragStart + dy / pixelsPerCurvature * sign);

    model.writeReal (CurveModel::cIndex (i), c);
    repaint();
}

// Removes the point under the pointer or, on free space, adds one. The edit is made on a copy of
// the list, which is then written back as a whole because later points change slot.
void CurveEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Alt-clicks paint steps; a quick second one must not also add a point.
    if (event.mods.isAltDown())
        return;

    endOpenGestures();

    auto points = model.getPoints();
    const auto count = (int) points.size();
    const auto hit = hitTestPoint (event.position);

    if (hit >= 0)
    {
        // The first point is never removed, and a curve keeps at least two points.
        if (hit > 0 && hit < count && count > 2)
        {
            // Curvature is stored with the point that starts a segment, so the joined segment
            // keeps the bend of the point before the removed one.
            points.erase (points.begin() + hit);
            rewriteSlots (points);
        }
    }
    else if (count < CurveModel::numSlots)
    {
        const auto position = keepUsed (fromScreen (event.position), 0.0f);

        // Counts the points at or left of the new one, which keeps the list sorted and puts the
        // new point after others at the same x. With points at 0, 0.5 and 1, a new point at 0.5
        // goes to index 2.
        int index = 0;
        for (const auto& p : points)
            if (p.x <= position.x)
                ++index;

        points.insert (points.begin() + index, CurvePoint { position.x, position.y, 0.0f });
        rewriteSlots (points);
    }

    updateHover (event.position, event.mods);
    repaint();
}

// Writes all slots, not only those in the list. After a removal that leaves four points, the fifth
// slot still holds old data and has to be overwritten with unusedPoint, or it would go on counting
// as a point.
void CurveEditor::rewriteSlots (const CurveModel::PointList& points)
{
    for (int i = 0; i < CurveModel::numSlots; ++i)
        model.setPoint (i, (size_t) i < points.size() ? points[(size_t) i] : unusedPoint);

    flushToUndoManager();
}

// Paints the grid cell under the pointer at the pointer's level. An empty result means the step
// does not fit, and returning before the new transaction keeps an empty step out of the undo
// history.
void CurveEditor::paintStepAt (juce::Point<float> position)
{
    const auto target = fromScreen (position);
    const auto result = CurveModel::paintGridStep (model.getPoints(), getGridDivisions(), target.x, target.y);

    if (result.empty())
        return;

    // The window opens its own unnamed transaction after this handler has run; flushing here
    // keeps the step under its own name.
    processor.undoManager.beginNewTransaction ("Square");
    applyPoints (result);
    flushToUndoManager();
}

//==============================================================================
void CurveEditor::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.position, event.mods);
}

void CurveEditor::mouseEnter (const juce::MouseEvent& event)
{
    updateHover (event.position, event.mods);
}

// A drag may leave the component while the button is held, so its highlight and cursor stay until
// mouseUp.
void CurveEditor::mouseExit (const juce::MouseEvent&)
{
    if (draggedPoint >= 0 || draggedSegment >= 0)
        return;

    hoveredPoint = -1;
    hoveredSegment = -1;
    stepPreview = false;
    pastLastPoint = false;
    repaint();
}

// Lets the step preview appear or vanish as soon as Alt changes, without waiting for the mouse to
// move.
void CurveEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (isMouseOver (true))
        updateHover (getMouseXYRelative().toFloat(), modifiers);
}

// Works out the hover state, with a running drag first, then the Alt preview, then a point, then a
// segment. The old values are saved first so that a repaint is asked for only when something
// visible has changed.
void CurveEditor::updateHover (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto oldPoint = hoveredPoint;
    const auto oldSegment = hoveredSegment;
    const auto oldPreview = stepPreview;
    const auto oldFits = stepFits;
    const auto oldPast = pastLastPoint;
    const auto oldPosition = hoverPosition;

    hoverPosition = position;
    stepPreview = modifiers.isAltDown() && draggedPoint < 0 && draggedSegment < 0;
    hoveredPoint = draggedPoint >= 0 ? draggedPoint : (stepPreview || draggedSegment >= 0 ? -1 : hitTestPoint (position));

    if (draggedSegment >= 0)
        hoveredSegment = draggedSegment;
    else
        hoveredSegment = hoveredPoint < 0 && ! stepPreview ? bendableSegmentAt (fromScreen (position).x) : -1;

    // With no drag, preview, point or segment, the pointer can only be where bendableSegmentAt
    // returned -1.
    pastLastPoint = hoveredPoint < 0 && hoveredSegment < 0 && ! stepPreview && draggedPoint < 0;

    // A step that would need more than 32 points is not painted; the preview says so instead.
    if (stepPreview)
    {
        // Runs the same calculation as a real Alt-click and keeps only whether it fits, so preview
        // and click agree.
        const auto target = fromScreen (position);
        stepFits = ! CurveModel::paintGridStep (model.getPoints(), getGridDivisions(), target.x, target.y).empty();
    }

    updateCursor();

    // The pointer position alone matters only in the preview, which draws at the pointer's level;
    // moving within one segment costs no repaint.
    if (oldPoint != hoveredPoint || oldSegment != hoveredSegment || oldPreview != stepPreview
        || oldFits != stepFits || oldPast != pastLastPoint || (stepPreview && oldPosition != position))
        repaint();
}

// A bent segment needs no case of its own, because updateHover makes hoveredSegment equal to
// draggedSegment during the drag.
void CurveEditor::updateCursor()
{
    if (stepPreview)
        setMouseCursor (stepFits ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    else if (draggedPoint >= 0)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (hoveredPoint >= 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (hoveredSegment >= 0)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
juce::Colour CurveEditor::getLineColour() const
{
    // Lines and handles use this contrast-adjusted colour, while the translucent fills use the
    // band colour itself.
    return wendle::theme::ensureContrast (wendle::theme::bandColour (band), Palette::panel,
                                         wendle::theme::accentContrast);
}

// Draws in two parts: a cached picture of everything that stays the same between ticks, then the
// playhead and the handles on top of it.
void CurveEditor::paint (juce::Graphics& g)
{
    const auto area = getPlotArea();
    const auto bandFill = wendle::theme::bandColour (band);
    const auto line = getLineColour();

    // One copy of the points serves the key, the handles and the snapshot, so they describe the
    // same state within a paint.
    numShownPoints = model.copyPoints (shownPoints);

    // Everything under the playhead is kept as a picture: the playhead's strips, repainted on
    // every tick, copy it and draw only the playhead and the points over it.
    const auto segmentShown = ! stepPreview && hoveredSegment >= 0 && draggedPoint < 0;
    // The key has to include each value the layer lambda draws from; one left out would let an old
    // picture stay on screen after that value changes.
    layerKey.clear();
    layerKey.add (Palette::panel).add (Palette::grid).add (Palette::textMuted).add (Palette::highlight).add (bandFill)
        .add (getGridDivisions()).add (getRateText()).add (getRateCaption()).add (getReadoutText())
        .add (stepPreview).add (stepFits).add (segmentShown).add (segmentShown ? hoveredSegment : -1).add (playerBinding != nullptr)
        .add (numShownPoints);
    // Added only in the preview, since otherwise each mouse move would force the layer to be
    // redrawn.
    if (stepPreview)
        layerKey.add (hoverPosition.x).add (hoverPosition.y);
    for (int i = 0; i < numShownPoints; ++i)
        layerKey.add (shownPoints[(size_t) i].x).add (shownPoints[(size_t) i].y).add (shownPoints[(size_t) i].c);

    staticLayer.paint (g, *this, layerKey, [&] (juce::Graphics& layer)
    {
        layer.fillAll (Palette::panel);
        paintGrid (layer, area);
        // Under the curve, so a line that runs through a corner stays in view.
        paintRate (layer, area, line);
        paintReadout (layer, area);

        // Drawn before paintCurve, so the curve's own line ends up on top of either highlight.
        if (stepPreview && stepFits)
            paintStepPreview (layer, area, line);
        else if (segmentShown)
            paintHoveredSegment (layer, area, bandFill, line);

        paintCurve (layer, area, bandFill, line);
    });

    paintPlayhead (g, area);
    paintPoints (g, line);

    // A paint takes in every region asked for before it, so nothing is pending after one.
    paintedPlayheadArea = requestedPlayheadArea = getPlayheadArea();
    // Only a paint that covers the whole component may update the snapshot. After a strip, the
    // rest of the plot can still show old values, and plotChangedSinceFullPaint has to keep
    // noticing that.
    if (g.getClipBounds().contains (getLocalBounds()))
    {
        hasPaintedWhole = true;
        wholePaintPoints = shownPoints;
        wholePaintNumPoints = numShownPoints;
        wholePaintGrid = getGridDivisions();
        wholePaintRate = shownRate;
    }
}

// Vertical lines follow the chosen grid, horizontal ones stay at quarter levels. Positions are
// floored so each line fills whole pixels: four divisions of a 176 pixel plot at x = 12 give lines
// at 56, 100 and 144. The outer edges come from drawRect.
void CurveEditor::paintGrid (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (Palette::grid);

    const auto divisions = getGridDivisions();

    for (int i = 1; i < divisions; ++i)
    {
        const auto x = area.getX() + (float) i * area.getWidth() / (float) divisions;
        g.fillRect (std::floor (x), area.getY(), 1.0f, area.getHeight());
    }

    for (int i = 1; i <= 3; ++i)
    {
        const auto y = area.getY() + (float) i * area.getHeight() * 0.25f;
        g.fillRect (area.getX(), std::floor (y), area.getWidth(), 1.0f);
    }

    g.drawRect (area, 1.0f);
}

void CurveEditor::paintStepPreview (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour line) const
{
    // The margin round the plot counts too, because a click there is moved to the nearest edge by
    // fromScreen.
    if (area.isEmpty() || ! area.expanded (plotInset).contains (hoverPosition))
        return;

    // The cell an Alt-click would paint, and the level it would paint it at.
    const auto divisions = getGridDivisions();
    const auto target = fromScreen (hoverPosition);
    // With four divisions, x = 0.6 gives cell 2, from 0.5 to 0.75. At the right edge x = 1 gives
    // 4, which the limit turns into the last cell, 3.
    const auto cell = juce::jlimit (0, divisions - 1, (int) std::floor (target.x * (float) divisions));
    const auto x0 = area.getX() + area.getWidth() * (float) cell / (float) divisions;
    const auto x1 = area.getX() + area.getWidth() * (float) (cell + 1) / (float) divisions;
    const auto y = toScreen (0.0f, target.y).y;

    g.setColour (line.withAlpha (0.10f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, area.getY(), x1, area.getBottom()));
    g.setColour (line.withAlpha (0.22f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, y, x1, area.getBottom()));
    g.setColour (Palette::highlight);
    g.fillRect (x0, y - 1.0f, x1 - x0, 2.0f);
}

void CurveEditor::paintHoveredSegment (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour bandFill,
                                       juce::Colour line)
{
    // The index dates from the last mouse event, and the curve may have lost points since then
    // through undo or automation.
    if (numShownPoints < 1 || hoveredSegment >= numShownPoints)
        return;

    const auto start = shownPoints[(size_t) hoveredSegment];
    const auto end = hoveredSegment + 1 < numShownPoints ? shownPoints[(size_t) hoveredSegment + 1] : unusedPoint;
    const auto x0 = toScreen (start.x, 0.0f).x;
    const auto x1 = toScreen (end.x, 0.0f).x;

    g.setColour (bandFill.withAlpha (0.07f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, area.getY(), juce::jmax (x0, x1), area.getBottom()));

    // The hovered or bent segment drawn again, wider and brighter, over the curve.
    segmentLine.clear();
    // About one sample per pixel, with at least two steps so that a vertical segment never divides
    // by zero.
    const auto steps = juce::jmax (2, (int) (x1 - x0));

    for (int i = 0; i <= steps; ++i)
    {
        const auto px = start.x + (end.x - start.x) * (float) i / (float) steps;
        const auto screen = toScreen (px, playerBinding != nullptr ? evaluateCurve (*playerBinding, px)
                                                                   : CurveModel::evaluatePoints ({}, px));

        if (i == 0)
            segmentLine.startNewSubPath (screen);
        else
            segmentLine.lineTo (screen);
    }

    g.setColour (line.brighter (0.35f).withAlpha (0.55f));
    g.strokePath (segmentLine, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Samples the curve as the player's binding evaluates it, about once per pixel, and builds the
// line and the filled area from the same samples. The fill starts at the bottom left corner and is
// closed through the bottom right one.
void CurveEditor::paintCurve (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour bandFill, juce::Colour line)
{
    if (area.isEmpty() || playerBinding == nullptr)
        return;

    curveLine.clear();
    curveFill.clear();
    curveFill.startNewSubPath (area.getX(), area.getBottom());

    const auto steps = juce::jmax (minimumCurveSteps, (int) area.getWidth());
    // Starts below any real phase, which marks the first sample as the one that opens the line.
    float lastPhase = -1.0f;
    int nextPoint = 0;

    const auto addSample = [&] (float phase)
    {
        // Skips samples that would run backwards. With two points at x = 0.5, the first adds 0.5
        // and the next float above it, so the second one's 0.5 already lies behind.
        if (phase < lastPhase)
            return;

        const auto screen = toScreen (phase, evaluateCurve (*playerBinding, phase));

        if (lastPhase < 0.0f)
            curveLine.startNewSubPath (screen);
        else
            curveLine.lineTo (screen);

        curveFill.lineTo (screen);
        lastPhase = phase;
    };

    for (int i = 0; i <= steps; ++i)
    {
        const auto phase = (float) i / (float) steps;

        // Breakpoints are sampled on both sides, so a vertical step draws vertical.
        while (nextPoint < numShownPoints && shownPoints[(size_t) nextPoint].x < phase)
        {
            const auto x = shownPoints[(size_t) nextPoint++].x;
            addSample (x);
            // The next float above x reads the level just after the breakpoint, while x itself
            // gives the level at it.
            addSample (std::nextafter (x, 2.0f));
        }

        addSample (phase);
    }

    curveFill.lineTo (area.getRight(), area.getBottom());
    curveFill.closeSubPath();

    g.setColour (bandFill.withAlpha (0.12f));
    g.fillPath (curveFill);
    g.setColour (line);
    g.strokePath (curveLine, juce::PathStrokeType (curveStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void CurveEditor::paintPlayhead (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto phase = juce::jlimit (0.0f, 1.0f, playheadPhase);
    const auto x = toScreen (phase, 0.0f).x;

    g.setColour (Palette::playhead.withAlpha (0.35f));
    // Floored exactly as in getPlayheadArea; if the two differed, a strip could miss part of the
    // line and leave a trace.
    g.fillRect (std::floor (x), area.getY(), 1.0f, area.getHeight());

    g.setColour (Palette::highlight);
    g.fillEllipse (juce::Rectangle<float> (playheadDotDiameter, playheadDotDiameter)
                       .withCentre (toScreen (phase, juce::jlimit (0.0f, 1.0f, playheadValue))));
}

void CurveEditor::paintPoints (juce::Graphics& g, juce::Colour line) const
{
    const auto fill = wendle::theme::ensureContrast (Palette::handleFill, Palette::panel, wendle::theme::accentContrast);
    // The playhead's strips are repainted on every tick: a point they do not reach is not
    // drawn, which spares the stroking of its outline.
    const auto clip = g.getClipBounds().toFloat();

    for (int i = 0; i < numShownPoints; ++i)
    {
        const auto& p = shownPoints[(size_t) i];
        const auto centre = toScreen (p.x, p.y);
        const auto active = i == hoveredPoint || i == draggedPoint;
        // The test square is the ring's 22 pixels plus 2, so a point is skipped only when even its
        // hover ring would lie outside the clip.
        if (! clip.intersects (juce::Rectangle<float> (hoverRingDiameter + 2.0f, hoverRingDiameter + 2.0f).withCentre (centre)))
            continue;

        if (active)
        {
            g.setColour (line.withAlpha (0.25f));
            g.fillEllipse (juce::Rectangle<float> (hoverRingDiameter, hoverRingDiameter).withCentre (centre));
        }

        const auto diameter = active ? hoveredHandleDiameter : handleDiameter;
        const auto handle = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

        g.setColour (fill);
        g.fillEllipse (handle);
        g.setColour (i == draggedPoint ? Palette::highlight : line);
        g.drawEllipse (handle.reduced (1.0f), 2.0f);
    }
}

juce::String CurveEditor::getReadoutText() const
{
    static const juce::String dot (juce::CharPointer_UTF8 ("   \xc2\xb7   "));
    // The cases below run from most to least specific: a bend in progress, a point, the step
    // preview, then the hints for a segment or the space past the last point. An empty string
    // means no box is drawn.
    const auto count = model.getNumPoints();

    if (draggedSegment >= 0)
    {
        const auto c = model.readReal (CurveModel::cIndex (draggedSegment));
        return "Curve " + juce::String (c > 0.0f ? "+" : "") + juce::String (c, 2);
    }

    const auto point = draggedPoint >= 0 ? draggedPoint : hoveredPoint;

    // A hovered index can outlive its point when the curve is changed from outside, hence the
    // check against the current count.
    if (point >= 0 && point < count)
    {
        const auto p = model.getPoint (point);
        juce::String text;
        // Points are numbered from one for the reader: index 1 at (0.25, 0.5) reads as point 2,
        // 0.250 and 50 %.
        text << "Point " << (point + 1) << "   " << juce::String (p.x, 3) << "   " << juce::roundToInt (p.y * 100.0f) << " %";

        // The hints disappear during a drag, leaving just the values that change.
        if (draggedPoint < 0)
        {
            if (point == 0)
                text << dot << "drag up or down";
            else if (count > 2)
                text << dot << "drag to move, double-click to remove";
            else
                text << dot << "drag to move";
        }

        return text;
    }

    if (stepPreview)
        return stepFits ? "Click to paint this cell at " + juce::String (juce::roundToInt (fromScreen (hoverPosition).y * 100.0f)) + " %"
                        : juce::String ("No room for a step here: 32 points, no more to add");

    const auto addHint = count < CurveModel::numSlots ? "double-click to add a point" : "32 points, no more to add";

    if (hoveredSegment >= 0)
    {
        juce::String text ("Drag up or down to bend");
        text << dot << addHint << dot << "Alt-click paints a step";
        return text;
    }

    if (pastLastPoint)
    {
        juce::String text ("The last point's level holds here, nothing to bend");
        text << dot << addHint << dot << "Alt-click paints a step";
        return text;
    }

    return {};
}

void CurveEditor::paintReadout (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // A smaller plot has no room for the text without hiding the curve.
    if (area.getWidth() < 80.0f || area.getHeight() < 40.0f)
        return;

    const auto text = getReadoutText();

    if (text.isEmpty())
        return;

    // The box takes at most 70 % of the plot's width; longer text is squeezed by drawFittedText to
    // no less than 0.8 of its width.
    auto box = juce::Rectangle<float> (area.getX() + 6.0f, area.getY() + 6.0f,
                                       juce::jmin (readoutFont.getStringWidthFloat (text) + 14.0f, area.getWidth() * 0.7f),
                                       18.0f);

    // Out of the way of the point it talks about: to the bottom corner when that point is near.
    const auto point = draggedPoint >= 0 ? draggedPoint : hoveredPoint;

    if (point >= 0 && point < numShownPoints)
    {
        const auto& p = shownPoints[(size_t) point];

        if (box.expanded (hitRadius).contains (toScreen (p.x, p.y)))
            box.setY (area.getBottom() - 6.0f - box.getHeight());
    }

    g.setColour (Palette::panel.withAlpha (0.85f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Palette::textMuted);
    g.setFont (readoutFont);
    g.drawFittedText (text, box.reduced (7.0f, 0.0f).toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
}

//==============================================================================
int CurveEditor::readChoice (const juce::RangedAudioParameter* parameter) const
{
    // The converted value is a float, so it is rounded to the nearest choice. A missing parameter
    // reads as choice 0.
    return parameter != nullptr ? juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) : 0;
}

// Formats the text again only when one of its four inputs has changed. It also updates shownRate,
// which plotChangedSinceFullPaint and paint use to detect a changed rate.
juce::String CurveEditor::getRateText()
{
    RateKey key;
    key.value = rateParameter != nullptr ? rateParameter->convertFrom0to1 (rateParameter->getValue()) : 0.0f;
    key.mode = readChoice (rateModeParameter);
    key.trigger = readChoice (triggerParameter);
    key.envMode = readChoice (envModeParameter);

    if (! (key == shownRate))
    {
        shownRate = key;
        rateText = BandControlRow::formatRateText (key.value, key.mode, key.trigger, key.envMode);
    }

    return rateText;
}

juce::String CurveEditor::getRateCaption() const
{
    // All three conditions are needed for a length; a missing trigger or envelope parameter reads
    // as 0 and so gives the rate caption.
    const auto oneShot = readChoice (rateModeParameter) != 1 && readChoice (triggerParameter) == 1
                      && readChoice (envModeParameter) == 1;
    return oneShot ? "LENGTH" : "RATE";
}

void CurveEditor::paintRate (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour line)
{
    if (rateParameter == nullptr || area.getWidth() < 160.0f || area.getHeight() < 40.0f)
        return;

    const auto value = getRateText();
    const auto caption = getRateCaption();
    constexpr float padding = 7.0f;
    constexpr float spacing = 5.0f;
    const auto captionWidth = rateCaptionFont.getStringWidthFloat (caption);
    const auto valueWidth = rateFont.getStringWidthFloat (value);

    // Placed from the right edge, so the box grows to the left. A 30 pixel caption and a 40 pixel
    // value give 30 + 40 + 5 + 14 = 89 pixels, ending 6 pixels inside the plot.
    const auto box = juce::Rectangle<float> (captionWidth + valueWidth + spacing + 2.0f * padding, 18.0f)
                         .withPosition (area.getRight() - 6.0f - (captionWidth + valueWidth + spacing + 2.0f * padding),
                                        area.getY() + 6.0f);

    g.setColour (Palette::panel.withAlpha (0.85f));
    g.fillRoundedRectangle (box, 3.0f);

    auto text = box.reduced (padding, 0.0f);
    g.setColour (Palette::textMuted);
    g.setFont (rateCaptionFont);
    g.drawText (caption, text.removeFromLeft (captionWidth), juce::Justification::centredLeft, false);
    text.removeFromLeft (spacing);
    // The line colour was adjusted for accents; small text is adjusted again with its own contrast
    // value.
    g.setColour (wendle::theme::ensureContrast (line, Palette::panel, wendle::theme::textContrast));
    g.setFont (rateFont);
    g.drawText (value, text, juce::Justification::centredLeft, false);
}
