#include "editor/widgets/StaticLayer.h"

#include <gtest/gtest.h>

// A widget's picture of what does not move, copied in on each paint, must be what painting it
// directly gives, wherever the widget sits on the device's pixel grid under a scaled parent,
// and must be drawn again when what it shows changes.
namespace
{
    // Paints the same opaque picture directly or through a layer: flat fills and a gradient
    // running down (a picture of few flat rectangles, filled rectangle by rectangle), or those
    // with text and round shapes over them (a picture copied whole).
    struct Painter : juce::Component
    {
        bool throughLayer = false, detailed = false;
        juce::Colour tint { 0xff3070c0 };
        StaticLayer layer;
        StaticLayer::Key key;

        void paint (juce::Graphics& g) override
        {
            if (! throughLayer)
            {
                paintPicture (g);
                return;
            }
            key.clear();
            key.add (tint).add (detailed);
            layer.paint (g, *this, key, [this] (juce::Graphics& l) { paintPicture (l); });
        }

        void paintPicture (juce::Graphics& g)
        {
            const auto b = getLocalBounds().toFloat();
            g.fillAll (juce::Colour (0xff101418));
            g.setColour (tint.withAlpha (0.3f));
            g.fillRect (0.0f, b.getCentreY() - 0.5f, b.getWidth(), 1.0f);
            g.setGradientFill (juce::ColourGradient (tint.withAlpha (0.0f), 0.0f, 0.0f, tint.withAlpha (0.4f), 0.0f,
                                                     b.getHeight(), false));
            g.fillRect (b.getWidth() * 0.3f + 0.37f, 0.0f, b.getWidth() * 0.41f, b.getHeight());

            if (detailed)
            {
                g.setColour (juce::Colours::white);
                g.drawEllipse (b.reduced (9.3f, 4.6f), 1.5f);
                g.setFont (12.0f);
                g.drawText ("Wendle 440 Hz", b.reduced (6.0f), juce::Justification::centredLeft, false);
            }
        }
    };

    // A window-like top level holding a content panel scaled by a transform, as the editor does.
    struct Window : juce::Component
    {
        juce::Component content;
        Painter painter;

        Window (float scale, juce::Rectangle<int> place)
        {
            addAndMakeVisible (content);
            content.setBounds (0, 0, 400, 500);
            content.setTransform (juce::AffineTransform::scale (scale));
            content.addAndMakeVisible (painter);
            painter.setBounds (place);
            setSize (juce::roundToInt (400 * scale), juce::roundToInt (500 * scale));
        }

        juce::Image picture()
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
            juce::Graphics g (image);
            paintEntireComponent (g, true);
            return image;
        }
    };

    int largestDifference (const juce::Image& a, const juce::Image& b, int& differing)
    {
        int largest = 0;
        differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()));
                largest = juce::jmax (largest, d);
                differing += d > 0 ? 1 : 0;
            }
        return largest;
    }
}

TEST (StaticLayer, ACopyIsWhatPaintingDirectlyGives)
{
    struct Case { float scale; juce::Rectangle<int> place; };
    // Whole pixels at 1x and 2x; at 1.5x an odd position lands half way between device pixels;
    // the window at 1300 wide scales by 1300 / 1020, which no float holds exactly.
    for (const auto c : { Case { 1.0f, { 16, 41, 300, 62 } }, Case { 2.0f, { 16, 41, 300, 62 } },
                          Case { 1.5f, { 17, 41, 300, 62 } }, Case { 1.25f, { 13, 39, 301, 63 } },
                          Case { 1300.0f / 1020.0f, { 16, 354, 300, 62 } }, Case { 1177.0f / 1020.0f, { 16, 417, 301, 63 } } })
        for (const auto detailed : { false, true })
        {
            SCOPED_TRACE (juce::String (c.scale) + (detailed ? " detailed" : " flat"));
            Window window (c.scale, c.place);
            window.painter.detailed = detailed;
            const auto direct = window.picture();
            window.painter.throughLayer = true;
            const auto copied = window.picture();

            int differing = 0;
            // Drawn at a different offset from the device's origin, an antialiased edge may
            // round its coverage a level the other way, here and there.
            EXPECT_LE (largestDifference (direct, copied, differing), 2);
            EXPECT_LT (differing, direct.getWidth() * direct.getHeight() / 1000);
        }
}

TEST (StaticLayer, IsDrawnOnceAndAgainWhenWhatItShowsChanges)
{
    Window window (2.0f, { 16, 41, 300, 62 });
    auto& painter = window.painter;
    painter.throughLayer = true;

    (void) window.picture();
    (void) window.picture();
    EXPECT_EQ (painter.layer.getNumRenders(), 1);

    // New colours: drawn again, and the copy shows them.
    painter.tint = juce::Colour (0xffe04020);
    const auto recoloured = window.picture();
    EXPECT_EQ (painter.layer.getNumRenders(), 2);
    painter.throughLayer = false;
    int differing = 0;
    EXPECT_LE (largestDifference (recoloured, window.picture(), differing), 2);
    painter.throughLayer = true;

    // A new size and a new scale: drawn again at the device's pixels.
    painter.setSize (250, 50);
    (void) window.picture();
    EXPECT_EQ (painter.layer.getNumRenders(), 3);
    window.content.setTransform (juce::AffineTransform::scale (1.5f));
    (void) window.picture();
    EXPECT_EQ (painter.layer.getNumRenders(), 4);
}

TEST (StaticLayer, AClipOfTwoNarrowStripsCopiesTheStripsOnly)
{
    // The curve editor's playhead, wrapping from the plot's right end to its left, repaints a
    // strip at each end: the kept picture is copied into the two strips, not into everything
    // between them, also where the window's scale leaves JUCE to answer by the clip's bounds.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        StaticLayer layer;
        juce::Image target (juce::Image::ARGB, (int) (400 * scale), (int) (100 * scale), true);
        juce::Image picture (juce::Image::RGB, (int) (400 * scale), (int) (100 * scale), true);
        juce::Component owner;
        owner.setBounds (0, 0, 400, 100);

        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::RectangleList<int> strips;
        strips.add ({ 10, 0, 12, 100 });
        strips.add ({ 370, 0, 12, 100 });
        g.reduceClipRegion (strips);
        ASSERT_TRUE (layer.prepare (g, owner, StaticLayer::Key().add (1), [] (juce::Graphics& l) { l.fillAll (juce::Colours::red); }));
        layer.copyImageTo (g, picture, {});

        const auto stripPixels = (juce::int64) (2 * 12 * 100 * scale * scale);
        EXPECT_GE (layer.getNumPixelsCopied(), stripPixels);
        EXPECT_LE (layer.getNumPixelsCopied(), stripPixels * 4) << "copied across the gap";
    }
}
