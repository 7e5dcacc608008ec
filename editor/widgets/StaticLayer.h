#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

// The part of a widget's picture that does not move (backgrounds, frames, grids, captions),
// drawn once into an image at the device's pixel scale and copied in on every paint, so a
// 30 Hz repaint pays for a copy instead of the fills, gradients and text beneath the live
// traces.
//
// The image is drawn with the same device transform as a direct paint would use, including
// the fraction of a pixel at which the widget's origin lands under the editor's scaled content,
// so the copy is pixel for pixel what painting directly gives. It is drawn again whenever its
// key changes: every value the layer's drawing reads (palette colours, flags, positions) goes
// into the key, so a theme change, a resize or a new window scale rebuilds it by itself.
// Message thread only.
class StaticLayer
{
public:
    // What the layer shows, as a list of numbers compared whole.
    class Key
    {
    public:
        Key& add (juce::Colour colour) { values.push_back (colour.getARGB()); return *this; }
        Key& add (int value) { values.push_back ((std::uint32_t) value); return *this; }
        Key& add (bool value) { values.push_back (value ? 1u : 0u); return *this; }
        Key& add (float value);
        Key& add (const juce::String& text);
        Key& add (juce::Rectangle<int> r) { return add (r.getX()).add (r.getY()).add (r.getWidth()).add (r.getHeight()); }
        Key& add (juce::Rectangle<float> r)
        {
            return add (r.getX()).add (r.getY()).add (r.getWidth()).add (r.getHeight());
        }

        Key& add (const Key& other)
        {
            values.insert (values.end(), other.values.begin(), other.values.end());
            return *this;
        }

        void clear() noexcept { values.clear(); }
        bool operator== (const Key& other) const noexcept { return values == other.values; }
        bool operator!= (const Key& other) const noexcept { return ! operator== (other); }

    private:
        std::vector<std::uint32_t> values;
    };

    // Copies the layer into g, covering the owner's local bounds, after drawing it with
    // paintLayer (in the owner's local coordinates, into a cleared image) when the key, the
    // owner's size or the pixel scale differ from the last drawing. The layer must paint every
    // pixel of the bounds opaquely.
    void paint (juce::Graphics& g, const juce::Component& owner, const Key& key,
                const std::function<void (juce::Graphics&)>& paintLayer);

    // The two halves of paint: drawing the layer when it is stale (false when there is nothing
    // to draw: an empty owner or no pixel scale), and copying it into g, clipped to g's clip.
    bool prepare (juce::Graphics& g, const juce::Component& owner, const Key& key,
                  const std::function<void (juce::Graphics&)>& paintLayer);
    void copyTo (juce::Graphics& g) const;

    // For pictures kept on the same pixel grid as the layer (a widget's live part drawn once
    // and moved, say): the image, the device pixels a local rectangle covers, the transform
    // from local coordinates to the pixels of an image whose pixel (0, 0) is the layer's pixel
    // pixelOrigin, and the copy of such an image into g. Valid after prepare.
    const juce::Image& getImage() const noexcept { return image; }
    float getPixelScale() const noexcept { return shownScale; }
    juce::Rectangle<int> pixelAreaOf (juce::Rectangle<float> local) const;
    juce::AffineTransform toPixels (juce::Point<int> pixelOrigin = {}) const;
    // With findGaps false the clip's bounds go in one copy (still clipped), for a clip known to
    // be one area, like a scope lane repainted whole: looking for gaps costs more than it saves.
    void copyImageTo (juce::Graphics& g, const juce::Image& source, juce::Point<int> pixelOrigin,
                      bool findGaps = true) const;

    // Draws into a picture kept on the layer's grid at pixelOrigin (see above), within a strip
    // of its pixels, first the layer's own pixels there and then paintStrip, in the owner's local
    // coordinates, clipped to the strip. paintStrip is told the local x range the strip spans
    // (a pixel wider either side), so it can leave out what lies far from it. A strip inside
    // the picture is drawn a little wider on scratch and only the strip is kept: JUCE's
    // rasteriser pins the edges it clips away to the clip's side, which leaves the column at a
    // clip edge inside a fill a level short of full. Valid after prepare.
    void drawIntoPicture (juce::Image& picture, juce::Point<int> pixelOrigin, juce::Rectangle<int> strip,
                          juce::Image& scratch,
                          const std::function<void (juce::Graphics&, juce::Range<float>)>& paintStrip) const;

    // Moves a picture's pixels left by whole pixels (what moves in from the right is left as it was).
    static void shiftLeft (juce::Image& image, int pixels);

    // Drops the image; the next paint draws it again.
    void reset();

    // How many times the layer has been drawn (tests check that a repaint with nothing new
    // copies it rather than drawing it).
    int getNumRenders() const noexcept { return numRenders; }
    // How many device pixels copyImageTo has copied (tests check that a clip of two narrow
    // strips copies the strips, not all between them).
    juce::int64 getNumPixelsCopied() const noexcept { return numPixelsCopied; }
    bool hasImage() const noexcept { return image.isValid(); }

    // Where the owner's origin falls on the device's pixel grid, as a fraction of a pixel
    // (0 .. 1 on each axis), for a paint at the given physical pixel scale: what the editor's
    // scaled content leaves of its position once whole pixels are taken out.
    static juce::Point<float> devicePixelFraction (const juce::Component& owner, float physicalScale);

private:
    // Copies the pixels of an area of one picture to another of the same format.
    static void copyPixels (const juce::Image& source, juce::Rectangle<int> area, juce::Image& destination,
                            juce::Point<int> at);

    // Copies the image into g within a local rectangle (and g's clip).
    void copyPart (juce::Graphics& g, const juce::Image& source, juce::Point<int> pixelOrigin,
                   juce::Rectangle<int> local) const;

    // The picture as rectangles of one colour and small parts to copy, when it is made of few
    // of them; in the image's pixels.
    void planRowFills();

    struct Fill
    {
        juce::Rectangle<int> area;
        juce::Colour colour;
    };
    std::vector<Fill> rowFills;
    std::vector<juce::Rectangle<int>> rowCopies;
    bool planned = false;

    juce::Image image;
    Key shownKey;
    float shownScale = 0.0f;
    juce::Point<float> shownFraction;
    juce::Rectangle<int> shownBounds;
    int numRenders = 0;
    mutable juce::int64 numPixelsCopied = 0;
};
