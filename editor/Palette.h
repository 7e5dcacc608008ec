#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours, one set per process, shared by every open editor. Every widget reads
// them at paint time; wendle::theme::ThemeConfig::applyTheme rewrites all of them for the dark
// or light mode and the user's band colours. The initial values only show before the editor
// applies the saved theme. Message thread only: plain memory, no lock.
struct Palette
{
    Palette() = delete;

    static juce::Colour background;
    static juce::Colour handleFill;
    static juce::Colour handleText;
    static juce::Colour outline;
    static juce::Colour accent;
    static juce::Colour accentOnBackground;
    static juce::Colour text;
    static juce::Colour textMuted;
    static juce::Colour panel;
    static juce::Colour grid;
    static juce::Colour surface;
    static juce::Colour surfaceHover;
    static juce::Colour surfacePressed;
    static juce::Colour track;
    static juce::Colour textOnSurface;
    static juce::Colour accentTint;
    static juce::Colour error;
    static juce::Colour shadow;
    static juce::Colour buttonFill;
    static juce::Colour buttonText;
    static juce::Colour highlight;
    static juce::Colour playhead;
    static juce::Colour scopeInput;
    static juce::Colour sensitivity;
    static juce::Colour bandLow;
    static juce::Colour bandMid;
    static juce::Colour bandHigh;
};

// Contrast of colours as the eye reads it, after the WCAG 2 formulas: relative luminance of
// the linearised sRGB channels, and the ratio (Lmax + 0.05) / (Lmin + 0.05), 1 to 21.
namespace wendle::theme
{
    // Minimum contrast of text against the fill it is drawn on.
    inline constexpr float textContrast = 4.5f;
    // Minimum contrast of accents, lines and handles against their fill.
    inline constexpr float accentContrast = 3.0f;

    // Palette::bandLow for 0, Palette::bandHigh for 2, Palette::bandMid for any other value.
    juce::Colour bandColour (int band);

    // 0 (black) to 1 (white); alpha is ignored.
    float relativeLuminance (juce::Colour colour);

    // 1 (the same luminance) to 21 (black against white); symmetric.
    float contrastRatio (juce::Colour a, juce::Colour b);

    // colour itself when it already reaches target against other; otherwise the first colour
    // of the same hue and alpha, walking its brightness towards the side that contrasts with
    // other, at full and then at less and less saturation, that reaches it. When none does,
    // the text colour for other, with colour's alpha.
    juce::Colour ensureContrast (juce::Colour colour, juce::Colour other, float target);

    // Near-white or near-black text for fill, whichever contrasts more (near-white on a tie);
    // pure white or pure black when neither reaches the text contrast.
    juce::Colour pickTextColour (juce::Colour fill);
}
