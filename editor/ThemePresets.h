#pragma once

#include "editor/ThemeConfig.h"

#include <type_traits>
#include <vector>

namespace wendle::theme
{
    // One named theme offered as a chip in the theme panel.
    struct ThemePreset
    {
        const char* name;
        juce::uint32 low, mid, high;   // ARGB band colours
        bool dark;
    };

    static_assert (std::is_trivially_copyable_v<ThemePreset>);

    // The eight presets in chip order, built once per process and never changed.
    const std::vector<ThemePreset>& getThemePresets();

    // The theme record holding a preset's colours and mode.
    ThemeConfig toThemeConfig (const ThemePreset& preset);
}
