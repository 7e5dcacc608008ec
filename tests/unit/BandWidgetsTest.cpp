/*
 * Exercises two editor widgets without a window: a lamp whose level jumps to full and steps down,
 * and a scrim that reports clicks and reacts to hover. State goes in through direct calls or
 * synthetic mouse events and comes back through getters, callbacks or a rendered snapshot. The
 * tests that judge colours apply a default theme first, then compare snapshot pixels with
 * distance().
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/widgets/EnableScrim.h"
#include "editor/widgets/TriggerLed.h"
#include "support/SyntheticMouse.h"

namespace
{
    juce::Colour centrePixel (juce::Component& component)
    {
        // Renders the component into an image at scale 1, so image pixels and component
        // coordinates match. A 12 by 12 lamp is sampled at (8, 8).
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (component.getWidth() / 2 + 2, component.getHeight() / 2 + 2);
    }

    // Sums the absolute red, green and blue differences, giving 0 for equal colours and 3 for
    // black against white. Alpha is ignored, so callers that may meet transparent pixels must test
    // it themselves.
    float distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
               + std::abs (a.getFloatBlue() - b.getFloatBlue());
    }
}

TEST (TriggerLed, FlashesToFullAndFadesByAFixedStep)
{
    TriggerLed lamp;
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f);

    lamp.flash();
    EXPECT_FLOAT_EQ (lamp.getLevel(), 1.0f);
    // Seven steps of 0.13 leave 0.09. The eighth would reach -0.04, so the level has to stop at 0.
    for (int tick = 1; tick <= 7; ++tick)
    {
        lamp.decay();
        EXPECT_NEAR (lamp.getLevel(), 1.0f - 0.13f * (float) tick, 1e-5f) << tick;
    }
    lamp.decay();
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f) << "eight ticks take it out, and it stays at 0";
    lamp.decay();
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f);

    lamp.flash();
    lamp.clear();
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.0f);
}

TEST (TriggerLed, GlowsInTheBandColourOnlyInTriggerMode)
{
    wendle::theme::ThemeConfig {}.apply();
    const juce::Colour green { 0xff00cc44 };
    TriggerLed lamp;
    lamp.setBounds (0, 0, 12, 12);
    lamp.setLampColour (green);

    lamp.setActive (false);
    // The lamp is flashed while inactive and not again after setActive (true), so the lit sample
    // relies on the level surviving the mode change.
    lamp.flash();
    const auto off = centrePixel (lamp);

    lamp.setActive (true);
    const auto lit = centrePixel (lamp);
    lamp.clear();
    const auto resting = centrePixel (lamp);

    EXPECT_LT (distance (lit, green), distance (resting, green));
    EXPECT_LT (distance (resting, green), distance (off, green));
    EXPECT_GT (distance (off, green), 0.5f);
}

TEST (EnableScrim, AClickInsideArmsOnce)
{
    EnableScrim scrim;
    scrim.setBounds (0, 0, 300, 80);
    int clicks = 0;
    scrim.onClick = [&] { ++clicks; };

    synthetic::click (scrim, { 150.0f, 40.0f });
    EXPECT_EQ (clicks, 1);

    // Pressed inside, released outside: the user changed their mind.
    synthetic::press (scrim, { 150.0f, 40.0f });
    // The second point is where the press began. The release at x = 400 lies beyond the 300 pixel
    // width.
    synthetic::release (scrim, { 400.0f, 40.0f }, { 150.0f, 40.0f });
    EXPECT_EQ (clicks, 1);
}

TEST (EnableScrim, ShowsHoverAndItsText)
{
    wendle::theme::ThemeConfig {}.apply();
    EnableScrim scrim;
    scrim.setBounds (0, 0, 300, 80);
    scrim.setText ("TRANSIENT DETECTION OFF\nCLICK TO ARM THIS BAND");
    scrim.setScrimColour (juce::Colour (0xff1a73ff));

    // Counts pixels along row 4 that stand out from the panel colour. The alpha test keeps
    // unpainted pixels from counting as ink, since distance() looks at colour channels alone.
    const auto frame = [&]
    {
        const auto image = scrim.createComponentSnapshot (scrim.getLocalBounds(), true, 1.0f);
        int inked = 0;
        for (int x = 4; x < 296; ++x)
            if (image.getPixelAt (x, 4).getAlpha() > 0 && distance (image.getPixelAt (x, 4), Palette::panel) > 0.3f)
                ++inked;
        return inked;
    };

    EXPECT_EQ (frame(), 0);
    scrim.mouseEnter (synthetic::mouseEvent (scrim, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_GT (frame(), 50) << "a dashed frame on hover";
    scrim.mouseExit (synthetic::mouseEvent (scrim, { -1.0f, 10.0f }, { -1.0f, 10.0f }));
    EXPECT_EQ (frame(), 0);

    EXPECT_TRUE (scrim.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    // Both lines are drawn: ink in the upper and in the lower half of the text block.
    const auto image = scrim.createComponentSnapshot (scrim.getLocalBounds(), true, 1.0f);
    // The scrim is 80 high, so the two ranges used below sit on either side of its middle row, 40.
    const auto inkInRows = [&] (int y0, int y1)
    {
        int inked = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 300; ++x)
                if (distance (image.getPixelAt (x, y), Palette::panel) > 0.6f)
                    ++inked;
        return inked;
    };
    EXPECT_GT (inkInRows (26, 40), 30);
    EXPECT_GT (inkInRows (41, 55), 30);
}
