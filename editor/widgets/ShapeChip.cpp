/*
 * Draws a button whose face is a small picture of one curve. The sampling happens at layout:
 * resized turns the curve into an open line and a closed fill in local pixels, and paintButton
 * only colours these two kept paths to suit the accent and mouse state. The paths hold no colour,
 * so a new accent needs a repaint but no resampling.
 */
#include "editor/widgets/ShapeChip.h"

#include "editor/Palette.h"
#include "editor/widgets/CurveModel.h"

#include <cmath>
#include <utility>

namespace
{
    constexpr float cornerRadius = 4.0f;
    constexpr float thumbnailInsetX = 7.0f;
    constexpr float thumbnailInsetY = 6.0f;
    constexpr int thumbnailSteps = 96;
}

ShapeChip::ShapeChip (const FactoryShapes::Shape& shapeToShow)
    : juce::Button (shapeToShow.name), shape (shapeToShow)
{
    setTooltip (shape.name);
    setTitle (shape.name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ShapeChip::setAccentColour (juce::Colour colour)
{
    accent = colour;
    repaint();
}

juce::Rectangle<float> ShapeChip::getThumbnailArea() const
{
    return getLocalBounds().toFloat().reduced (thumbnailInsetX, thumbnailInsetY);
}

void ShapeChip::resized()
{
    const auto area = getThumbnailArea();
    thumbnailLine.clear();
    thumbnailFill.clear();

    // The paths are already cleared here, so a chip at most 14 px wide or 12 px high, whose insets
    // leave no area, keeps no outdated curve.
    if (area.isEmpty())
        return;

    const auto toScreen = [area] (float x, float y)
    {
        // Curve y runs upwards, screen y downwards: a 74 by 42 chip has a 60 by 30 area at (7, 6),
        // so (0.5, 0.25) lands at (37, 28.5).
        return juce::Point<float> (area.getX() + area.getWidth() * x, area.getBottom() - area.getHeight() * y);
    };

    thumbnailFill.startNewSubPath (area.getBottomLeft());

    // Breakpoints are sampled on both sides, so the gates' edges stay vertical at any size.
    size_t nextPoint = 0;
    bool started = false;
    const auto add = [&] (float x)
    {
        const auto p = toScreen (x, CurveModel::evaluatePoints (shape.points, x));

        if (! std::exchange (started, true))
            thumbnailLine.startNewSubPath (p);
        else
            thumbnailLine.lineTo (p);

        thumbnailFill.lineTo (p);
    };

    for (int i = 0; i <= thumbnailSteps; ++i)
    {
        const auto x = (float) i / (float) thumbnailSteps;

        // Strictly less, so a breakpoint on a grid position waits one step: 0.5 is sampled at i =
        // 48, then again at i = 49 with the next float above it.
        while (nextPoint < shape.points.size() && shape.points[nextPoint].x < x)
        {
            const auto edge = shape.points[nextPoint++].x;
            add (edge);
            add (std::nextafter (edge, 2.0f));
        }

        add (x);
    }

    thumbnailFill.lineTo (area.getBottomRight());
    thumbnailFill.closeSubPath();
}

void ShapeChip::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    const auto fill = isDown ? Palette::surfacePressed : (isHighlighted ? Palette::surfaceHover : Palette::surface);
    // Measured against the fill just chosen, so the curve stays readable in each mouse state.
    const auto line = wendle::theme::ensureContrast (accent, fill, wendle::theme::accentContrast);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerRadius);

    g.setColour (isHighlighted || isDown ? line : Palette::grid);
    g.drawRoundedRectangle (bounds, cornerRadius, isHighlighted || isDown ? 1.5f : 1.0f);

    g.setColour (accent.withAlpha (isHighlighted || isDown ? 0.30f : 0.18f));
    g.fillPath (thumbnailFill);
    g.setColour (line);
    // Mitred: the gates and steps keep square corners, and the stroke stays cheap.
    g.strokePath (thumbnailLine, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
