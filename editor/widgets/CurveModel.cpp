/*
 * Maps one band's curve onto its host parameters, three per slot, and works out new point lists
 * for edits. Reads go back to the parameters each time, so host automation and undo show up
 * without any cached copy to refresh. The points in use are the leading slots up to the first one
 * that reads as unused, and whatever lies beyond it is ignored. Evaluation and step painting work
 * purely on lists; nothing reaches the host until a list is written back.
 */
#include "editor/widgets/CurveModel.h"

#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
    // Below this width a segment is a vertical step and yields its start value.
    constexpr float minimumSegmentWidth = 1.0e-6f;

    // Step painting joins cells that lie closer than this.
    constexpr float stepTolerance = 0.0001f;

    // Written so that a NaN lands on the lower bound instead of reaching a parameter.
    float clampTo (float value, float low, float high) noexcept
    {
        return value > low ? (value < high ? value : high) : low;
    }

    const CurvePoint unusedPoint { 1.0f, 1.0f, 0.0f };
}

// The pointers stay owned by state, which must outlive this binding. Binding again replaces every
// slot, and an ID that state does not know leaves a null that reads and writes tolerate.
void CurveModel::bind (juce::AudioProcessorValueTreeState& state, int band)
{
    const auto suffix = bandSuffix (band);

    for (int i = 0; i < numSlots; ++i)
    {
        parameters[(size_t) xIndex (i)] = state.getParameter (pointXId (i) + suffix);
        parameters[(size_t) yIndex (i)] = state.getParameter (pointYId (i) + suffix);
        parameters[(size_t) cIndex (i)] = state.getParameter (pointCId (i) + suffix);
    }
}

juce::RangedAudioParameter* CurveModel::getParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters) ? parameters[(size_t) index] : nullptr;
}

float CurveModel::readReal (int index) const
{
    if (auto* parameter = getParameter (index))
        return parameter->convertFrom0to1 (parameter->getValue());

    // With x and y both falling back to 1, an unbound slot reads as unused, so an unbound model
    // has no points.
    return 1.0f;
}

void CurveModel::writeReal (int index, float value)
{
    if (auto* parameter = getParameter (index))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

CurvePoint CurveModel::getPoint (int slot) const
{
    return { readReal (xIndex (slot)), readReal (yIndex (slot)), readReal (cIndex (slot)) };
}

// The host is notified three times in turn, so a listener can see the new x while y and c are
// still old.
void CurveModel::setPoint (int slot, CurvePoint point)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    writeReal (xIndex (slot), point.x);
    writeReal (yIndex (slot), point.y);
    writeReal (cIndex (slot), point.c);
}

// Both coordinates must reach the threshold: a point at (1, 0.5) is still in use.
bool CurveModel::isUnused (CurvePoint point) noexcept
{
    return point.x >= unusedThreshold && point.y >= unusedThreshold;
}

int CurveModel::getNumPoints() const
{
    for (int i = 0; i < numSlots; ++i)
        if (isUnused (getPoint (i)))
            return i;

    return numSlots;
}

CurveModel::PointList CurveModel::getPoints() const
{
    PointList points;
    points.reserve ((size_t) numSlots);

    for (int i = 0; i < numSlots; ++i)
    {
        const auto point = getPoint (i);

        if (isUnused (point))
            break;

        points.push_back (point);
    }

    return points;
}

// Fills the caller's array without allocating. The unused slot that ends the list is written too;
// entries after it keep their earlier contents, so only the returned count may be relied on.
int CurveModel::copyPoints (std::array<CurvePoint, curvePointCount>& points) const
{
    for (int i = 0; i < numSlots; ++i)
    {
        points[(size_t) i] = getPoint (i);

        if (isUnused (points[(size_t) i]))
            return i;
    }

    return numSlots;
}

void CurveModel::beginGesture (int index)
{
    if (auto* parameter = getParameter (index))
        parameter->beginChangeGesture();
}

void CurveModel::endGesture (int index)
{
    if (auto* parameter = getParameter (index))
        parameter->endChangeGesture();
}

void CurveModel::applyPoints (const PointList& points)
{
    if (points.empty())
        return;

    // Hosts record the whole rewrite as one gesture per parameter, in slot order.
    for (int i = 0; i < numSlots; ++i)
    {
        beginGesture (xIndex (i));
        beginGesture (yIndex (i));
        beginGesture (cIndex (i));
    }

    for (int i = 0; i < numSlots; ++i)
    {
        // Slots beyond the list are reset, which ends the curve after its last point; points
        // beyond the last slot are dropped.
        auto point = unusedPoint;

        if ((size_t) i < points.size())
        {
            const auto& p = points[(size_t) i];
            point = { clampTo (p.x, 0.0f, 1.0f), clampTo (p.y, 0.0f, 1.0f), clampTo (p.c, -1.0f, 1.0f) };
        }

        setPoint (i, point);
    }

    for (int i = 0; i < numSlots; ++i)
    {
        endGesture (xIndex (i));
        endGesture (yIndex (i));
        endGesture (cIndex (i));
    }
}

float CurveModel::evaluatePoints (const PointList& points, float x)
{
    const auto pointAt = [&points] (int i) -> CurvePoint
    {
        return (size_t) i < points.size() ? points[(size_t) i] : unusedPoint;
    };

    constexpr int lastSegment = curveSegmentCount - 1;
    const auto p = clampTo (x, 0.0f, 1.0f);

    // Left of the first point no segment holds p; the last one answers, as in evaluateCurve.
    int segment = lastSegment;

    // The first match wins, so exactly at a vertical step the result is the level before the jump.
    for (int i = 0; i <= lastSegment; ++i)
    {
        if (p >= pointAt (i).x && (p <= pointAt (i + 1).x || i == lastSegment))
        {
            segment = i;
            break;
        }
    }

    const auto a = pointAt (segment);
    const auto b = pointAt (segment + 1);
    const auto width = b.x - a.x;

    if (width < minimumSegmentWidth)
        return a.y;

    // The clamp also covers x left of the first point, where the negative t would make pow return
    // NaN.
    const auto t = clampTo ((p - a.x) / width, 0.0f, 1.0f);
    // Curvature 1 gives the exponent 2^-3 = 0.125, so halfway along the segment is already about
    // 0.92 of the rise; curvature -1 gives exponent 8 and about 0.004.
    const auto shaped = a.c == 0.0f ? t : std::pow (t, std::exp2 (-3.0f * a.c));
    return a.y + (b.y - a.y) * shaped;
}

// Expects points sorted by x. With 4 divisions, x = 0.6 falls in cell 2, from 0.5 to 0.75; x = 1
// is held in the last cell.
CurveModel::PointList CurveModel::paintGridStep (const PointList& points, int divisions, float x, float level)
{
    if (divisions <= 0)
        return {};

    const auto n = (float) divisions;
    const auto cell = juce::jlimit (0, divisions - 1, (int) std::floor (clampTo (x, 0.0f, 1.0f) * n));
    const auto stepLevel = clampTo (level, 0.0f, 1.0f);
    const auto start = (float) cell / n;
    const auto end = juce::jmin ((float) (cell + 1) / n, 1.0f);
    // Sampling just past the edge picks up the level after a jump that already sits there, not the
    // one before it.
    const auto after = end + stepTolerance;

    const auto valueAtStart = evaluatePoints (points, start);
    const auto valueAfter = evaluatePoints (points, juce::jmin (after, 1.0f));

    // The curvature the curve had just past the cell carries on from the step's far edge.
    float curvatureAfter = 0.0f;
    for (const auto& p : points)
        if (p.x <= after)
            curvatureAfter = p.c;

    PointList result;
    result.reserve (points.size() + 4);

    for (const auto& p : points)
        if (p.x < start - stepTolerance)
            result.push_back (p);

    // Two points at the same x make the vertical edge. A step starting at 0 has nothing to its
    // left and needs only one.
    if (start > stepTolerance)
        result.push_back ({ start, valueAtStart, 0.0f });

    result.push_back ({ start, stepLevel, 0.0f });

    if (end < unusedThreshold)
    {
        result.push_back ({ end, stepLevel, 0.0f });
        result.push_back ({ end, valueAfter, curvatureAfter });

        for (const auto& p : points)
            if (p.x > after)
                result.push_back (p);
    }
    else
    {
        // A closing point at (1, 1) would read as an unused slot and vanish from the list.
        result.push_back (stepLevel >= 1.0f ? CurvePoint { 0.999f, stepLevel, 0.0f }
                                            : CurvePoint { 1.0f, stepLevel, 0.0f });
    }

    // Too many points gives an empty list, which applyPoints ignores, so the curve stays as it
    // was.
    if (result.size() > (size_t) numSlots)
        return {};

    return result;
}
