#include "editor/ThemeConfig.h"

#include "editor/SettingsStore.h"

namespace wendle::theme
{
    namespace
    {
        const char* const lowKey = "low";
        const char* const midKey = "mid";
        const char* const highKey = "high";
        const char* const modeKey = "mode";
        const char* const darkMode = "dark";
        const char* const lightMode = "light";

        // The fixed colours of one mode; everything else in the palette derives from these,
        // from the band colours and from the contrast rules.
        struct ModeBases
        {
            juce::uint32 background, panel, surface, grid, track, handleFill, outline;
            juce::uint32 buttonFill;
            bool buttonsOnSurface;       // buttons take the surface colour instead of buttonFill
            juce::uint32 textBase;
            juce::uint32 scopeInput, error, sensitivity;
            float tintSaturation, tintBrightness;
        };

        constexpr ModeBases darkBases  { 0xff141414, 0xff0a0a0a, 0xff1e1e1e, 0xff222222, 0xff444444,
                                         0xfff8f5f0, 0xff000000, 0xff32323a, false, 0xffededed,
                                         0xff4a4a4a, 0xffff6666, 0xffffb020, 0.85f, 0.3f };

        constexpr ModeBases lightBases { 0xffefede8, 0xfffcfbf8, 0xffffffff, 0xffd6d3cc, 0xffbdbab3,
                                         0xffffffff, 0xff141419, 0, true, 0xff141419,
                                         0xffb0ada6, 0xffc42b2b, 0xffb35c00, 0.35f, 0.92f };

        // Hover and pressed states of a surface: lighter in dark mode, darker in light mode.
        constexpr float hoverAmount = 0.05f;
        constexpr float pressedAmount = 0.18f;

        // How far muted text and text on surfaces are pulled from the base text colour
        // towards their fill before the contrast repair.
        constexpr float mutedTextMix = 0.45f;
        constexpr float surfaceTextMix = 0.2f;

        void readColour (const juce::var& object, const char* key, juce::Colour& colour)
        {
            const auto& property = object[key];

            if (! property.isString())
                return;

            const auto text = property.toString().trim();

            if (text.isEmpty())
                return;

            const auto parsed = juce::Colour::fromString (text);

            if (parsed.getAlpha() != 0)
                colour = parsed;
        }
    }

    ThemeConfig& getThemeConfig()
    {
        static ThemeConfig shared;
        return shared;
    }

    bool ThemeConfig::operator== (const ThemeConfig& other) const noexcept
    {
        return low == other.low && mid == other.mid && high == other.high && dark == other.dark;
    }

    void ThemeConfig::apply() const
    {
        auto& shared = getThemeConfig();
        shared = *this;
        shared.applyTheme();
    }

    void ThemeConfig::applyTheme() const
    {
        const auto& bases = dark ? darkBases : lightBases;
        const juce::Colour textBase { bases.textBase };

        Palette::background = juce::Colour (bases.background);
        Palette::panel      = juce::Colour (bases.panel);
        Palette::surface    = juce::Colour (bases.surface);
        Palette::grid       = juce::Colour (bases.grid);
        Palette::track      = juce::Colour (bases.track);
        Palette::handleFill = juce::Colour (bases.handleFill);
        Palette::outline    = juce::Colour (bases.outline);
        Palette::shadow     = Palette::outline;

        Palette::surfaceHover   = dark ? Palette::surface.brighter (hoverAmount)
                                       : Palette::surface.darker (hoverAmount);
        Palette::surfacePressed = dark ? Palette::surface.brighter (pressedAmount)
                                       : Palette::surface.darker (pressedAmount);

        Palette::buttonFill = bases.buttonsOnSurface ? Palette::surface : juce::Colour (bases.buttonFill);
        Palette::buttonText = pickTextColour (Palette::buttonFill);

        // Muted and on-surface text start from the base text colour, not from the repaired
        // Palette::text, so that a repair of one does not shift the others.
        Palette::text = ensureContrast (textBase, Palette::background, textContrast);
        Palette::textMuted = ensureContrast (textBase.interpolatedWith (Palette::background, mutedTextMix),
                                             Palette::background, textContrast);
        Palette::textOnSurface = ensureContrast (textBase.interpolatedWith (Palette::surface, surfaceTextMix),
                                                 Palette::surface, textContrast);

        Palette::accentTint = mid.withSaturation (bases.tintSaturation).withBrightness (bases.tintBrightness);

        Palette::error = ensureContrast (juce::Colour (bases.error), Palette::surface, textContrast);

        Palette::highlight = ensureContrast (textBase, Palette::panel, textContrast);
        Palette::playhead = Palette::highlight;

        Palette::handleText = pickTextColour (Palette::handleFill);
        Palette::scopeInput = juce::Colour (bases.scopeInput);
        Palette::sensitivity = ensureContrast (juce::Colour (bases.sensitivity), Palette::panel, accentContrast);

        // The band colours are the user's own and are shown as chosen; widgets that draw
        // them on a fill raise them to the accent contrast themselves.
        Palette::bandLow = low;
        Palette::bandMid = mid;
        Palette::bandHigh = high;
        Palette::accent = mid;

        Palette::accentOnBackground = ensureContrast (mid, Palette::background, accentContrast);
    }

    bool ThemeConfig::save() const
    {
        return settings::saveSetting (settings::themeKey, toVar());
    }

    ThemeConfig ThemeConfig::fromVar (const juce::var& value)
    {
        ThemeConfig config;

        // getDynamicObject rather than isObject, which JUCE 7 also answers true for arrays.
        if (value.getDynamicObject() == nullptr)
            return config;

        readColour (value, lowKey, config.low);
        readColour (value, midKey, config.mid);
        readColour (value, highKey, config.high);

        const auto mode = value[modeKey].toString().trim().toLowerCase();

        if (mode == lightMode)
            config.dark = false;
        else if (mode == darkMode)
            config.dark = true;

        return config;
    }

    juce::var ThemeConfig::toVar() const
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (lowKey, low.toString());
        object->setProperty (midKey, mid.toString());
        object->setProperty (highKey, high.toString());
        object->setProperty (modeKey, dark ? darkMode : lightMode);
        return juce::var (object);
    }
}
