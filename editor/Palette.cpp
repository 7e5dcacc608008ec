/*
 * Holds the start values of the shared colours and the contrast arithmetic that
 * ThemeConfig::applyTheme uses to rebuild them. Channel values become a luminance, two luminances
 * make a ratio, and the ratio decides both which text shade suits a fill and how far a colour has
 * to move to stand out from another. The arithmetic works on its arguments alone; bandColour reads
 * the palette, so its answer follows the theme applied last.
 */
#include "editor/Palette.h"

#include <cmath>

juce::Colour Palette::background         { 0xff141414 };
juce::Colour Palette::handleFill         { 0xfff8f5f0 };
juce::Colour Palette::handleText         { 0xff121216 };
juce::Colour Palette::outline            { 0xff000000 };
juce::Colour Palette::accent             { 0xffff006e };
juce::Colour Palette::accentOnBackground { 0xffff006e };
juce::Colour Palette::text               { 0xffededed };
juce::Colour Palette::textMuted          { 0xff888888 };
juce::Colour Palette::panel              { 0xff0a0a0a };
juce::Colour Palette::grid               { 0xff222222 };
juce::Colour Palette::surface            { 0xff1e1e1e };
juce::Colour Palette::surfaceHover       { 0xff252525 };
juce::Colour Palette::surfacePressed     { 0xff383838 };
juce::Colour Palette::track              { 0xff444444 };
juce::Colour Palette::textOnSurface      { 0xffcccccc };
juce::Colour Palette::accentTint         { 0xff7a0034 };
juce::Colour Palette::error              { 0xffff6666 };
juce::Colour Palette::shadow             { 0xff000000 };
juce::Colour Palette::buttonFill         { 0xff32323a };
juce::Colour Palette::buttonText         { 0xfff5f5f7 };
juce::Colour Palette::highlight          { 0xffededed };
juce::Colour Palette::playhead           { 0xffededed };
juce::Colour Palette::scopeInput         { 0xff4a4a4a };
juce::Colour Palette::sensitivity        { 0xffffb020 };
// The same three values as the defaults in ThemeConfig.h; if the two sets differ, the bands change
// colour when the default theme is applied.
juce::Colour Palette::bandLow            { 0xff1a73ff };
juce::Colour Palette::bandMid            { 0xffff2d78 };
juce::Colour Palette::bandHigh           { 0xff00cc44 };

namespace wendle::theme
{
    namespace
    {
        constexpr juce::uint32 lightText = 0xfff5f5f7;
        constexpr juce::uint32 darkText  = 0xff121216;

        // The breakpoint of the linear segment as WCAG 2 gives it (0.03928; the sRGB standard
        // says 0.04045). No 8-bit channel value falls between the two.
        constexpr float linearThreshold = 0.03928f;

        // Brightness steps per saturation level in ensureContrast's walk.
        constexpr int brightnessSteps = 24;

        // Undoes the sRGB curve for one channel: 10 / 255 = 0.0392 stays on the straight part and
        // gives about 0.003, while 11 / 255 = 0.0431 already takes the power.
        float linearChannel (juce::uint8 channel)
        {
            const auto c = (float) channel / 255.0f;
            return c <= linearThreshold ? c / 12.92f
                                        : std::pow ((c + 0.055f) / 1.055f, 2.4f);
        }
    }

    juce::Colour bandColour (int band)
    {
        if (band == 0)
            return Palette::bandLow;

        if (band == 2)
            return Palette::bandHigh;

        return Palette::bandMid;
    }

    float relativeLuminance (juce::Colour colour)
    {
        // The weights add up to 1, so white comes to 1, while pure green alone gives 0.7152.
        return 0.2126f * linearChannel (colour.getRed())
             + 0.7152f * linearChannel (colour.getGreen())
             + 0.0722f * linearChannel (colour.getBlue());
    }

    float contrastRatio (juce::Colour a, juce::Colour b)
    {
        const auto la = relativeLuminance (a);
        const auto lb = relativeLuminance (b);
        // The 0.05 keeps the divisor above zero when the darker colour is black.
        return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
    }

    juce::Colour pickTextColour (juce::Colour fill)
    {
        const juce::Colour light { lightText }, dark { darkText };
        const auto lightRatio = contrastRatio (light, fill);
        const auto darkRatio = contrastRatio (dark, fill);

        const auto best = darkRatio > lightRatio ? dark : light;

        if (juce::jmax (lightRatio, darkRatio) >= textContrast)
            return best;

        // The ratios of pure white and pure black against one fill multiply to 21, so the larger
        // is at least 4.58 and this choice reaches textContrast.
        const juce::Colour white { 0xffffffff }, black { 0xff000000 };
        return contrastRatio (white, fill) >= contrastRatio (black, fill) ? white : black;
    }

    juce::Colour ensureContrast (juce::Colour colour, juce::Colour other, float target)
    {
        if (contrastRatio (colour, other) >= target)
            return colour;

        // The light text shades have a luminance above 0.9 and the dark ones below 0.01, so 0.5
        // tells which way to walk.
        const auto lighten = relativeLuminance (pickTextColour (other)) > 0.5f;

        float hue, saturation, brightness;
        colour.getHSB (hue, saturation, brightness);
        const auto alpha = colour.getAlpha();

        // Less saturation matters when lightening: pure blue on black is at full brightness
        // already and stays at 2.4, but at 0.75 saturation it gets to about 3.4.
        for (auto saturationFactor : { 1.0f, 0.75f, 0.5f, 0.25f })
        {
            for (int i = 1; i <= brightnessSteps; ++i)
            {
                const auto step = (float) i / (float) brightnessSteps;
                // Going up from brightness 0.4, the first step gives 0.425 and the last gives 1;
                // going down, the last gives 0, which is black.
                const auto b = lighten ? juce::jmin (1.0f, brightness + (1.0f - brightness) * step)
                                       : juce::jmax (0.0f, brightness * (1.0f - step));

                const juce::Colour candidate (hue, saturation * saturationFactor, b, alpha);

                if (contrastRatio (candidate, other) >= target)
                    return candidate;
            }
        }

        return pickTextColour (other).withAlpha (alpha);
    }
}
