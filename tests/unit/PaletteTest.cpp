#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/ThemeConfig.h"
#include "editor/UiFont.h"

#include <cmath>

using namespace wendle::theme;

namespace
{
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    ::testing::AssertionResult sameColour (juce::Colour actual, juce::uint32 expected)
    {
        if (actual.getARGB() == expected)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "0x" << actual.toDisplayString (true)
                                             << " instead of 0x" << juce::String::toHexString ((int) expected).toUpperCase();
    }

    struct PaletteEntry
    {
        const char* name;
        juce::Colour* colour;
    };

    // Every palette colour, in index order.
    const std::vector<PaletteEntry>& paletteEntries()
    {
        static const std::vector<PaletteEntry> entries {
            { "background", &Palette::background },       { "handleFill", &Palette::handleFill },
            { "handleText", &Palette::handleText },       { "outline", &Palette::outline },
            { "accent", &Palette::accent },               { "accentOnBackground", &Palette::accentOnBackground },
            { "text", &Palette::text },                   { "textMuted", &Palette::textMuted },
            { "panel", &Palette::panel },                 { "grid", &Palette::grid },
            { "surface", &Palette::surface },             { "surfaceHover", &Palette::surfaceHover },
            { "surfacePressed", &Palette::surfacePressed }, { "track", &Palette::track },
            { "textOnSurface", &Palette::textOnSurface }, { "accentTint", &Palette::accentTint },
            { "error", &Palette::error },                 { "shadow", &Palette::shadow },
            { "buttonFill", &Palette::buttonFill },       { "buttonText", &Palette::buttonText },
            { "highlight", &Palette::highlight },         { "playhead", &Palette::playhead },
            { "scopeInput", &Palette::scopeInput },       { "sensitivity", &Palette::sensitivity },
            { "bandLow", &Palette::bandLow },             { "bandMid", &Palette::bandMid },
            { "bandHigh", &Palette::bandHigh },
        };
        return entries;
    }

    // The palette and the shared theme are process-wide: every test puts them back.
    class ThemeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            savedConfig = getThemeConfig();
            for (auto& entry : paletteEntries())
                savedPalette.push_back (*entry.colour);
        }

        void TearDown() override
        {
            getThemeConfig() = savedConfig;
            for (size_t i = 0; i < paletteEntries().size(); ++i)
                *paletteEntries()[i].colour = savedPalette[i];
        }

        void expectPalette (const std::vector<juce::uint32>& expected)
        {
            ASSERT_EQ (expected.size(), paletteEntries().size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE (sameColour (*paletteEntries()[i].colour, expected[i])) << paletteEntries()[i].name;
        }

        ThemeConfig savedConfig;
        std::vector<juce::Colour> savedPalette;
    };
}

//==============================================================================
TEST (Contrast, LuminanceOfPrimariesAndGreys)
{
    EXPECT_FLOAT_EQ (relativeLuminance (argb (0xff000000)), 0.0f);
    EXPECT_FLOAT_EQ (relativeLuminance (argb (0xffffffff)), 1.0f);
    EXPECT_NEAR (relativeLuminance (argb (0xffff0000)), 0.2126f, 1e-6f);
    EXPECT_NEAR (relativeLuminance (argb (0xff00ff00)), 0.7152f, 1e-6f);
    EXPECT_NEAR (relativeLuminance (argb (0xff0000ff)), 0.0722f, 1e-6f);

    // Alpha does not count: a colour's luminance is that of its opaque self.
    EXPECT_FLOAT_EQ (relativeLuminance (argb (0x40ffffff)), 1.0f);

    // Middle grey 128: ((128/255 + 0.055) / 1.055)^2.4
    EXPECT_NEAR (relativeLuminance (argb (0xff808080)), std::pow ((128.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-5);
}

TEST (Contrast, LinearSegmentEndsAtWcagThreshold)
{
    // 10/255 = 0.0392 lies below 0.03928 and is scaled linearly; 11/255 = 0.0431 lies above
    // and goes through the power curve.
    EXPECT_NEAR (relativeLuminance (argb (0xff0a0a0a)), (10.0 / 255.0) / 12.92, 1e-7);
    EXPECT_NEAR (relativeLuminance (argb (0xff0b0b0b)), std::pow ((11.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-7);
}

TEST (Contrast, RatioOfKnownPairs)
{
    EXPECT_NEAR (contrastRatio (argb (0xff000000), argb (0xffffffff)), 21.0f, 1e-4f);
    EXPECT_NEAR (contrastRatio (argb (0xffffffff), argb (0xff000000)), 21.0f, 1e-4f);

    for (auto c : { 0xff000000u, 0xffffffffu, 0xff1a73ffu, 0xff808080u })
        EXPECT_FLOAT_EQ (contrastRatio (argb (c), argb (c)), 1.0f);

    // White on middle grey: 1.05 / (L + 0.05)
    const auto grey = relativeLuminance (argb (0xff808080));
    EXPECT_NEAR (contrastRatio (argb (0xffffffff), argb (0xff808080)), 1.05f / (grey + 0.05f), 1e-5f);
}

TEST (Contrast, PickTextColourChoosesTheCandidateThatContrasts)
{
    struct Case { juce::uint32 fill, expected; };
    const Case cases[] {
        { 0xffffffff, 0xff121216 },   // light fill: near-black
        { 0xffefede8, 0xff121216 },
        { 0xff000000, 0xfff5f5f7 },   // dark fill: near-white
        { 0xff1e1e1e, 0xfff5f5f7 },
        { 0xffff2d78, 0xff121216 },
        // Mid greys where neither candidate reaches 4.5: pure white or pure black instead,
        // whichever contrasts more (white 4.74 vs black 4.43 on 0x73; 4.48 vs 4.69 on 0x77).
        { 0xff737373, 0xffffffff },
        { 0xff777777, 0xff000000 },
    };

    for (auto& c : cases)
        EXPECT_TRUE (sameColour (pickTextColour (argb (c.fill)), c.expected)) << std::hex << c.fill;
}

TEST (Contrast, EnsureContrastKeepsAColourThatAlreadyContrasts)
{
    EXPECT_TRUE (sameColour (ensureContrast (argb (0xffff2d78), argb (0xff141414), 3.0f), 0xffff2d78));
    EXPECT_TRUE (sameColour (ensureContrast (argb (0x80ededed), argb (0xff141414), 4.5f), 0x80ededed));
}

TEST (Contrast, EnsureContrastBrightensADarkColourWithItsHue)
{
    const auto dark = argb (0xff3a0a1a);
    const auto background = argb (0xff141414);
    ASSERT_LT (contrastRatio (dark, background), 3.0f);

    const auto raised = ensureContrast (dark, background, 3.0f);

    // H 0.944, S 0.828, B 0.227: the walk lifts the brightness in 24ths of the way to 1 at
    // full saturation; the 16th step, B = 0.742, is the first to reach 3.
    EXPECT_TRUE (sameColour (raised, 0xffbd2155));
    EXPECT_GE (contrastRatio (raised, background), 3.0f);
    EXPECT_NEAR (raised.getHue(), dark.getHue(), 0.005f);
    EXPECT_GT (raised.getBrightness(), dark.getBrightness());
}

TEST (Contrast, EnsureContrastDarkensALightColourOnALightFill)
{
    const auto yellow = argb (0xffffd93d);
    const auto raised = ensureContrast (yellow, argb (0xffefede8), 3.0f);

    EXPECT_TRUE (sameColour (raised, 0xff957f24));
    EXPECT_NEAR (raised.getHue(), yellow.getHue(), 0.005f);
    EXPECT_LT (raised.getBrightness(), yellow.getBrightness());
}

TEST (Contrast, EnsureContrastGivesUpSaturationWhenBrightnessIsNotEnough)
{
    // Pure blue is at full brightness already; only less saturation lifts its luminance.
    // At 0.75 of its saturation it reaches 3.4 against black, at 0.5 (0x8080ff) 6.4.
    EXPECT_TRUE (sameColour (ensureContrast (argb (0xff0000ff), argb (0xff000000), 5.0f), 0xff8080ff));
}

TEST (Contrast, EnsureContrastFallsBackToTextColourWithOwnAlpha)
{
    // Nothing of blue's hue reaches 15 against black, even at a quarter of its saturation.
    EXPECT_TRUE (sameColour (ensureContrast (argb (0xff0000ff), argb (0xff000000), 15.0f), 0xfff5f5f7));

    // Nothing at all reaches 21 against mid grey: pickTextColour (grey) keeps the alpha 0x80.
    EXPECT_TRUE (sameColour (ensureContrast (argb (0x80ff0000), argb (0xff808080), 21.0f), 0x80121216));
}

//==============================================================================
TEST_F (ThemeTest, BandColourMapsEveryIndex)
{
    Palette::bandLow = argb (0xff010101);
    Palette::bandMid = argb (0xff020202);
    Palette::bandHigh = argb (0xff030303);

    EXPECT_EQ (bandColour (0), Palette::bandLow);
    EXPECT_EQ (bandColour (1), Palette::bandMid);
    EXPECT_EQ (bandColour (2), Palette::bandHigh);
    EXPECT_EQ (bandColour (7), Palette::bandMid);
    EXPECT_EQ (bandColour (-1), Palette::bandMid);
}

TEST_F (ThemeTest, DefaultDarkTheme)
{
    ThemeConfig().applyTheme();

    expectPalette ({
        0xff141414, 0xfff8f5f0, 0xff121216, 0xff000000,
        0xffff2d78, 0xffff2d78,               // accent; accentOnBackground reaches 3 unchanged
        0xffededed,                           // text: 15.7 against the background already
        0xff8b8b8b,                           // textMuted: 0xededed 45 % of the way to 0x141414
        0xff0a0a0a, 0xff222222, 0xff1e1e1e,
        0xff282828, 0xff404040,               // surface brighter by 0.05 and 0.18
        0xff444444,
        0xffc3c3c3,                           // textOnSurface: 0xededed 20 % of the way to 0x1e1e1e
        // accentTint: mid at S 0.85, then B 0.3: 0.3 * 255 = 76.5, which JUCE's roundToInt
        // takes to the even 76.
        0xff4c0b23,
        0xffff6666, 0xff000000, 0xff32323a, 0xfff5f5f7,
        0xffededed, 0xffededed, 0xff4a4a4a, 0xffffb020,
        0xff1a73ff, 0xffff2d78, 0xff00cc44,
    });
}

TEST_F (ThemeTest, LightPaperTheme)
{
    ThemeConfig paper;
    paper.low = argb (0xff2f6f4f);
    paper.mid = argb (0xffd6453d);
    paper.high = argb (0xff8a5a00);
    paper.dark = false;
    paper.applyTheme();

    expectPalette ({
        0xffefede8, 0xffffffff, 0xff121216, 0xff141419,
        0xffd6453d, 0xffd6453d,
        0xff141419,
        // textMuted: 0x141419 mixed 45 % towards 0xefede8 is 0x767575 (3.9 : 1); its
        // brightness 0.463 walked down by 2/24 gives 0x6c6b6b, 4.54 : 1.
        0xff6c6b6b,
        0xfffcfbf8, 0xffd6d3cc, 0xffffffff,
        0xfff2f2f2, 0xffd8d8d8,               // surface darker by 0.05 and 0.18
        0xffbdbab3,
        0xff424246,
        0xffeb9d98,                           // accentTint: mid at S 0.35, then B 0.92
        0xffc42b2b,
        0xff141419,                           // shadow = outline
        0xffffffff, 0xff121216,               // buttonFill = surface
        0xff141419, 0xff141419, 0xffb0ada6, 0xffb35c00,
        0xff2f6f4f, 0xffd6453d, 0xff8a5a00,
    });

    EXPECT_EQ (Palette::buttonFill, Palette::surface);
    EXPECT_EQ (Palette::shadow, Palette::outline);
}

TEST_F (ThemeTest, AccentsAreRepairedButBandColoursAreKept)
{
    ThemeConfig config;
    config.mid = argb (0xff3a0a1a);
    config.applyTheme();

    EXPECT_TRUE (sameColour (Palette::bandMid, 0xff3a0a1a));
    EXPECT_TRUE (sameColour (Palette::accent, 0xff3a0a1a));
    EXPECT_TRUE (sameColour (Palette::accentOnBackground, 0xffbd2155));
    // The tint starts from the raw mid colour, not from the repaired one.
    EXPECT_EQ (Palette::accentTint, argb (0xff3a0a1a).withSaturation (0.85f).withBrightness (0.3f));

    config.mid = argb (0xffffd93d);
    config.dark = false;
    config.applyTheme();
    EXPECT_TRUE (sameColour (Palette::accent, 0xffffd93d));
    EXPECT_TRUE (sameColour (Palette::accentOnBackground, 0xff957f24));
}

TEST_F (ThemeTest, EveryTextAndAccentColourMeetsItsTarget)
{
    for (bool dark : { true, false })
    {
        for (auto mid : { 0xffff2d78u, 0xff050505u, 0xfffafafau, 0xff808080u })
        {
            ThemeConfig config;
            config.mid = argb (mid);
            config.dark = dark;
            config.applyTheme();

            SCOPED_TRACE (juce::String (dark ? "dark " : "light ") + juce::String::toHexString ((int) mid));
            EXPECT_GE (contrastRatio (Palette::text, Palette::background), textContrast);
            EXPECT_GE (contrastRatio (Palette::textMuted, Palette::background), textContrast);
            EXPECT_GE (contrastRatio (Palette::textOnSurface, Palette::surface), textContrast);
            EXPECT_GE (contrastRatio (Palette::error, Palette::surface), textContrast);
            EXPECT_GE (contrastRatio (Palette::highlight, Palette::panel), textContrast);
            EXPECT_GE (contrastRatio (Palette::buttonText, Palette::buttonFill), textContrast);
            EXPECT_GE (contrastRatio (Palette::handleText, Palette::handleFill), textContrast);
            EXPECT_GE (contrastRatio (Palette::sensitivity, Palette::panel), accentContrast);
            EXPECT_GE (contrastRatio (Palette::accentOnBackground, Palette::background), accentContrast);
        }
    }
}

TEST_F (ThemeTest, ApplyStoresTheSharedThemeAndRewritesThePalette)
{
    EXPECT_EQ (&getThemeConfig(), &getThemeConfig());

    ThemeConfig config;
    config.low = argb (0xff112233);
    config.dark = false;
    config.apply();

    EXPECT_EQ (getThemeConfig(), config);
    EXPECT_TRUE (sameColour (Palette::bandLow, 0xff112233));
    EXPECT_TRUE (sameColour (Palette::background, 0xffefede8));
}

//==============================================================================
TEST (UiFont, SizeAndWeight)
{
    for (bool bold : { false, true })
    {
        const auto font = makeUiFont (13.0f, bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_EQ (font.isBold(), bold);
    }

    // The face is the same for every size and weight, and one that fontconfig can find.
    const auto family = makeUiFont (9.0f, true).getTypefaceName();
    EXPECT_EQ (family, makeUiFont (22.0f, false).getTypefaceName());
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (family)
                 || family == juce::Font::getDefaultSansSerifFontName());

    // Bold is drawn wider than regular: the bold face was really found.
    EXPECT_GT (makeUiFont (22.0f, true).getStringWidthFloat ("ORVO WENDLE"),
               makeUiFont (22.0f, false).getStringWidthFloat ("ORVO WENDLE"));
}
