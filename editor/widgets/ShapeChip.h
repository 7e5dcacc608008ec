#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/widgets/FactoryShapes.h"

// One factory shape in the shape strip: a button drawn as a small thumbnail of the shape's
// curve, with the shape's name as its tooltip. It lights up on hover and darkens when pressed;
// the strip applies the shape on click. Message thread only.
class ShapeChip : public juce::Button
{
public:
    explicit ShapeChip (const FactoryShapes::Shape& shape);

    const FactoryShapes::Shape& getShape() const noexcept { return shape; }

    // The selected band's colour; the thumbnail and the hover outline are drawn in it.
    void setAccentColour (juce::Colour colour);
    juce::Colour getAccentColour() const noexcept { return accent; }

    // The thumbnail's area inside the chip, in local coordinates.
    juce::Rectangle<float> getThumbnailArea() const;

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void resized() override;

private:
    const FactoryShapes::Shape& shape;
    juce::Colour accent { 0xffff2d78 };

    // Built on resize, so painting only strokes and fills them.
    juce::Path thumbnailLine;
    juce::Path thumbnailFill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeChip)
};
