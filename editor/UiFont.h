#pragma once

#include <juce_graphics/juce_graphics.h>

namespace wendle::theme
{
    // The editor's one UI face at the given height in pixels, regular or bold. Helvetica Neue
    // where it is installed; otherwise DejaVu Sans Condensed, whose letter widths at the same
    // height are within a few per cent of Helvetica Neue's, so the layout's text boxes fit;
    // JUCE's default sans-serif face when neither is there. Message thread only.
    juce::Font makeUiFont (float size, bool bold = false);
}
