/*
 * Keeps the table of ready-made themes and turns a row of it into a ThemeConfig.
 */
#include "editor/ThemePresets.h"

namespace wendle::theme
{
    // The table is built on the first call, and the returned reference stays valid because the
    // vector is static.
    const std::vector<ThemePreset>& getThemePresets()
    {
        // The first row is the default theme, the one ThemeConfig starts with.
        static const std::vector<ThemePreset> presets {
            { "Orvo",     0xff1a73ff, 0xffff2d78, 0xff00cc44, true },
            { "Void",     0xff6c6cff, 0xffb388ff, 0xff7df9ff, true },
            { "Nord",     0xff81a1c1, 0xff88c0d0, 0xffa3be8c, true },
            { "Gruvbox",  0xff83a598, 0xfffe8019, 0xffb8bb26, true },
            { "Sunset",   0xffff6b6b, 0xffffd93d, 0xffff8cc8, true },
            { "Mono",     0xff9a9a9a, 0xffe6e6e6, 0xff6e6e6e, true },
            { "Paper",    0xff2f6f4f, 0xffd6453d, 0xff8a5a00, false },
            { "Daylight", 0xff2563eb, 0xffd62d6b, 0xff0f7a3d, false },
        };

        return presets;
    }

    ThemeConfig toThemeConfig (const ThemePreset& preset)
    {
        // All four fields are overwritten, so no default remains. The palette and the settings
        // file stay untouched until the caller uses apply() or save().
        ThemeConfig config;
        config.low = juce::Colour (preset.low);
        config.mid = juce::Colour (preset.mid);
        config.high = juce::Colour (preset.high);
        config.dark = preset.dark;
        return config;
    }
}
