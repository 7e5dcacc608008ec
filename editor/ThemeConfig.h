#pragma once

#include "editor/Palette.h"

#include <juce_core/juce_core.h>

namespace wendle::theme
{
    // The user's theme: three band colours and the mode. One shared instance per process
    // (getThemeConfig) holds the theme the palette was last built from; it is kept in the
    // settings file under "theme". Message thread only.
    struct ThemeConfig
    {
        static constexpr juce::uint32 defaultLow  = 0xff1a73ff;
        static constexpr juce::uint32 defaultMid  = 0xffff2d78;
        static constexpr juce::uint32 defaultHigh = 0xff00cc44;

        juce::Colour low  { defaultLow };
        juce::Colour mid  { defaultMid };
        juce::Colour high { defaultHigh };
        bool dark = true;

        // Makes this the shared instance, then rebuilds the palette from it.
        void apply() const;

        // Rewrites every Palette colour from this record. Repaints nothing: the caller pushes
        // the colours into the look and feel and repaints.
        void applyTheme() const;

        // Writes toVar() under "theme" in the settings file; false when the file was not written.
        bool save() const;

        // The settings-file form: {"low", "mid", "high": ARGB hex text, "mode": "dark"/"light"}.
        // Anything absent or unusable keeps its default; a colour with alpha 0 is unusable.
        static ThemeConfig fromVar (const juce::var& value);
        juce::var toVar() const;

        bool operator== (const ThemeConfig& other) const noexcept;
        bool operator!= (const ThemeConfig& other) const noexcept { return ! operator== (other); }
    };

    // The process-wide instance, created with the defaults on first use.
    ThemeConfig& getThemeConfig();
}
