#include "editor/widgets/StaticLayer.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstring>

StaticLayer::Key& StaticLayer::Key::add (const juce::String& text)
{
    values.push_back ((std::uint32_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        values.push_back ((std::uint32_t) p.getAndAdvance());
    return *this;
}

StaticLayer::Key& StaticLayer::Key::add (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    values.push_back (bits);
    return *this;
}

juce::Point<float> StaticLayer::devicePixelFraction (const juce::Component& owner, float physicalScale)
{
    // The top-level component's origin is a whole device pixel (a window's corner, or the
    // corner of a snapshot's image); the owner's origin is found from there through every
    // transform on the way, in floating point.
    const auto* top = owner.getTopLevelComponent();
    if (top == nullptr || top == &owner)
        return {};

    const auto origin = top->getLocalPoint (&owner, juce::Point<float>());
    const auto unit = top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f));
    const auto ownerToTop = unit.getDistanceFrom (origin);
    if (! (ownerToTop > 0.0f) || ! (physicalScale > 0.0f))
        return {};

    const auto device = origin * (physicalScale / ownerToTop);
    const auto fraction = [] (float v)
    {
        const auto f = v - std::floor (v);
        // Float noise around a whole pixel counts as the whole pixel.
        return (f < 1.0e-3f || f > 1.0f - 1.0e-3f) ? 0.0f : f;
    };
    return { fraction (device.x), fraction (device.y) };
}

void StaticLayer::paint (juce::Graphics& g, const juce::Component& owner, const Key& key,
                         const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (prepare (g, owner, key, paintLayer))
        copyTo (g);
}

bool StaticLayer::prepare (juce::Graphics& g, const juce::Component& owner, const Key& key,
                           const std::function<void (juce::Graphics&)>& paintLayer)
{
    const auto bounds = owner.getLocalBounds();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (bounds.isEmpty() || ! (scale > 0.0f))
        return false;

    const auto fraction = devicePixelFraction (owner, scale);

    if (! image.isValid() || key != shownKey || scale != shownScale || fraction != shownFraction || bounds != shownBounds)
    {
        const auto width = juce::jmax (1, (int) std::ceil (fraction.x + (float) bounds.getWidth() * scale));
        const auto height = juce::jmax (1, (int) std::ceil (fraction.y + (float) bounds.getHeight() * scale));

        if (image.isValid() && image.getWidth() == width && image.getHeight() == height)
            image.clear (image.getBounds());
        else
            // Opaque pixels only: an RGB image is copied in as it is, with no blending per pixel.
            image = juce::Image (juce::Image::RGB, width, height, true);

        shownScale = scale;
        shownFraction = fraction;
        {
            juce::Graphics layer (image);
            layer.addTransform (toPixels());
            paintLayer (layer);
        }

        shownKey = key;
        shownBounds = bounds;
        ++numRenders;
        planRowFills();
    }

    return true;
}

void StaticLayer::planRowFills()
{
    // A picture made of few rectangles of one colour each (backgrounds, grid lines, a gradient
    // from top to bottom) is filled rectangle by rectangle rather than copied: a fill costs
    // half of a copy. Each row is cut into runs of one colour, runs that repeat down the rows
    // make one rectangle; small ones (an antialiased edge, a colour per row) are copied, as
    // columns. A picture with too many pieces (text, curves) is copied whole.
    constexpr int maxRunsPerRow = 48;
    constexpr int smallestFill = 4;

    rowFills.clear();
    rowCopies.clear();
    planned = false;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto maxPieces = 3 * pixels.height + 64;
    std::vector<Fill> open, next, done;

    for (int y = 0; y < pixels.height; ++y)
    {
        next.clear();
        int runs = 0;
        for (int x = 0; x < pixels.width; ++runs)
        {
            const auto colour = pixels.getPixelColour (x, y);
            auto end = x + 1;
            while (end < pixels.width && pixels.getPixelColour (end, y) == colour)
                ++end;

            if (runs >= maxRunsPerRow)
                return;

            // The run grows the rectangle of the row above that has its place and colour.
            const juce::Rectangle<int> run (x, y, end - x, 1);
            auto above = std::find_if (open.begin(), open.end(), [&] (const Fill& f)
            {
                return f.area.getX() == run.getX() && f.area.getWidth() == run.getWidth() && f.colour == colour;
            });
            if (above != open.end())
            {
                above->area.setBottom (y + 1);
                next.push_back (*above);
                open.erase (above);
            }
            else
            {
                next.push_back ({ run, colour });
            }
            x = end;
        }

        done.insert (done.end(), open.begin(), open.end());
        open.swap (next);
        if ((int) done.size() > 4 * maxPieces)
            return;
    }
    done.insert (done.end(), open.begin(), open.end());

    // Small pieces are copied; those in one column, row under row, as one copy.
    std::vector<juce::Rectangle<int>> small;
    for (const auto& piece : done)
    {
        if (piece.area.getWidth() * piece.area.getHeight() >= smallestFill * smallestFill
            || piece.area.getWidth() >= smallestFill)
            rowFills.push_back (piece);
        else
            small.push_back (piece.area);
    }

    std::sort (small.begin(), small.end(), [] (const auto& a, const auto& b)
    {
        return std::make_tuple (a.getX(), a.getWidth(), a.getY()) < std::make_tuple (b.getX(), b.getWidth(), b.getY());
    });
    for (const auto& piece : small)
    {
        if (! rowCopies.empty() && rowCopies.back().getX() == piece.getX() && rowCopies.back().getWidth() == piece.getWidth()
            && rowCopies.back().getBottom() == piece.getY())
            rowCopies.back().setBottom (piece.getBottom());
        else
            rowCopies.push_back (piece);
    }

    if ((int) (rowFills.size() + rowCopies.size()) > maxPieces)
    {
        rowFills.clear();
        rowCopies.clear();
        return;
    }
    planned = true;
}

void StaticLayer::copyTo (juce::Graphics& g) const
{
    if (! planned)
    {
        copyImageTo (g, image, {});
        return;
    }

    // In the image's own pixels: the transform left is a whole-pixel shift, up to float
    // rounding. The rectangles are filled as float ones, which the renderer places to 1/256 of
    // a pixel: a whole-number one, transformed, would take in the next row for being a hair
    // above it.
    juce::Graphics::ScopedSaveState save (g);
    const auto clip = pixelAreaOf (g.getClipBounds().toFloat());
    g.addTransform (juce::AffineTransform::translation (-shownFraction.x, -shownFraction.y).scaled (1.0f / shownScale));

    for (const auto& fill : rowFills)
        if (fill.area.intersects (clip))
        {
            g.setColour (fill.colour);
            g.fillRect (fill.area.toFloat());
        }

    if (rowCopies.empty())
        return;

    g.setColour (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (const auto& copy : rowCopies)
        if (copy.intersects (clip))
            g.drawImageAt (image.getClippedImage (copy), copy.getX(), copy.getY());
}

void StaticLayer::copyImageTo (juce::Graphics& g, const juce::Image& source, juce::Point<int> pixelOrigin,
                               bool findGaps) const
{
    if (! source.isValid() || ! (shownScale > 0.0f))
        return;

    if (! findGaps)
    {
        copyPart (g, source, pixelOrigin, g.getClipBounds());
        return;
    }

    // Only the parts the clip leaves open are copied. The clip is known by its bounds and by
    // which areas it meets, so it is cut into columns: the playhead's two narrow strips far
    // apart are two copies of a strip each, not one of everything between them. Under a scaled
    // window JUCE answers whether the clip meets an area by its bounds alone; there an area is
    // tried by clipping to it, which costs more, so the bounds are cut into fewer columns.
    const auto bounds = g.getClipBounds();
    const bool exact = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    const auto column = exact ? 8 : juce::jmax (8, (bounds.getWidth() + 15) / 16);
    const auto meets = [&g, exact] (juce::Rectangle<int> area)
    {
        if (exact)
            return g.getInternalContext().clipRegionIntersects (area);
        juce::Graphics::ScopedSaveState save (g);
        return g.reduceClipRegion (area);
    };

    auto runStart = bounds.getX();
    for (auto x = bounds.getX(); x < bounds.getRight(); x += column)
    {
        const auto band = juce::Rectangle<int> (x, bounds.getY(), juce::jmin (column, bounds.getRight() - x), bounds.getHeight());
        if (! meets (band))
        {
            if (runStart < x)
                copyPart (g, source, pixelOrigin, bounds.withLeft (runStart).withRight (x));
            runStart = band.getRight();
        }
    }
    if (runStart < bounds.getRight())
        copyPart (g, source, pixelOrigin, bounds.withLeft (runStart));
}

void StaticLayer::copyPart (juce::Graphics& g, const juce::Image& source, juce::Point<int> pixelOrigin,
                            juce::Rectangle<int> local) const
{
    juce::Graphics::ScopedSaveState save (g);
    if (! g.reduceClipRegion (local))
        return;

    // The pixels the clip's bounds cover, and no more: the renderer cuts away whatever of the
    // image lies outside the clip row by row, which costs more than the copy on a tall strip.
    const auto pixels = (pixelAreaOf (g.getClipBounds().toFloat()) - pixelOrigin).getIntersection (source.getBounds());
    if (pixels.isEmpty())
        return;

    // Image pixel p lands on device pixel p + the whole part of the owner's origin: a plain
    // copy, which the renderer does row by row when the transform is a whole-pixel shift.
    g.setColour (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto origin = pixelOrigin + pixels.getPosition();
    numPixelsCopied += (juce::int64) pixels.getWidth() * pixels.getHeight();
    g.drawImageTransformed (pixels == source.getBounds() ? source : source.getClippedImage (pixels),
                            juce::AffineTransform::translation ((float) origin.x - shownFraction.x,
                                                                (float) origin.y - shownFraction.y)
                                .scaled (1.0f / shownScale));
}

juce::AffineTransform StaticLayer::toPixels (juce::Point<int> pixelOrigin) const
{
    return juce::AffineTransform::scale (shownScale)
        .translated (shownFraction.x - (float) pixelOrigin.x, shownFraction.y - (float) pixelOrigin.y);
}

juce::Rectangle<int> StaticLayer::pixelAreaOf (juce::Rectangle<float> local) const
{
    return juce::Rectangle<float> (local.getX() * shownScale + shownFraction.x, local.getY() * shownScale + shownFraction.y,
                                   local.getWidth() * shownScale, local.getHeight() * shownScale)
        .getSmallestIntegerContainer();
}

void StaticLayer::drawIntoPicture (juce::Image& picture, juce::Point<int> pixelOrigin, juce::Rectangle<int> strip,
                                   juce::Image& scratch,
                                   const std::function<void (juce::Graphics&, juce::Range<float>)>& paintStrip) const
{
    const auto whole = strip == picture.getBounds();
    const auto area = whole ? strip : strip.expanded (2, 0).getIntersection (picture.getBounds());
    if (area.isEmpty() || ! (shownScale > 0.0f))
        return;
    if (! whole && (! scratch.isValid() || scratch.getWidth() < area.getWidth() || scratch.getHeight() < area.getHeight()))
        scratch = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    auto& target = whole ? picture : scratch;
    copyPixels (image, area + pixelOrigin, target, {});

    {
        juce::Graphics g (target);
        g.reduceClipRegion (area.withZeroOrigin());
        g.addTransform (toPixels (pixelOrigin + area.getPosition()));
        const auto left = ((float) (area.getX() + pixelOrigin.x) - 1.0f) / shownScale;
        const auto right = ((float) (area.getRight() + pixelOrigin.x) + 1.0f) / shownScale;
        paintStrip (g, { left, right });
    }

    if (! whole)
        copyPixels (scratch, strip - area.getPosition(), picture, strip.getPosition());
}

void StaticLayer::copyPixels (const juce::Image& source, juce::Rectangle<int> area, juce::Image& destination,
                              juce::Point<int> at)
{
    area = area.getIntersection (source.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData to (destination, at.x, at.y, area.getWidth(), area.getHeight(),
                                juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (size_t) (area.getWidth() * from.pixelStride);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
}

void StaticLayer::shiftLeft (juce::Image& picture, int pixels)
{
    juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);
    const auto offset = (size_t) (pixels * data.pixelStride);
    const auto rowBytes = (size_t) (data.width * data.pixelStride) - offset;
    for (int y = 0; y < data.height; ++y)
    {
        auto* row = data.getLinePointer (y);
        std::memmove (row, row + offset, rowBytes);
    }
}

void StaticLayer::reset()
{
    image = {};
    planned = false;
    shownKey.clear();
    shownScale = 0.0f;
}
