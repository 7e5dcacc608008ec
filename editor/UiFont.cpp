#include "editor/UiFont.h"

namespace wendle::theme
{
    namespace
    {
        // A typeface family and, when the family holds more than one width, the style
        // names of the regular and bold faces to use; empty style names mean the plain
        // and bold style flags.
        struct UiFace
        {
            juce::String family, regularStyle, boldStyle;
        };

        UiFace findUiFace()
        {
            const auto families = juce::Font::findAllTypefaceNames();

            if (families.contains ("Helvetica Neue"))
                return { "Helvetica Neue", {}, {} };

            if (families.contains ("DejaVu Sans"))
            {
                const auto styles = juce::Font::findAllTypefaceStyles ("DejaVu Sans");

                if (styles.contains ("Condensed") && styles.contains ("Condensed Bold"))
                    return { "DejaVu Sans", "Condensed", "Condensed Bold" };
            }

            return { juce::Font::getDefaultSansSerifFontName(), {}, {} };
        }

        const UiFace& getUiFace()
        {
            // Listing the installed fonts takes a while; the answer does not change while
            // the plug-in is loaded.
            static const UiFace face = findUiFace();
            return face;
        }
    }

    juce::Font makeUiFont (float size, bool bold)
    {
        const auto& face = getUiFace();

        if (face.regularStyle.isNotEmpty())
            return { face.family, bold ? face.boldStyle : face.regularStyle, size };

        return { face.family, size, bold ? juce::Font::bold : juce::Font::plain };
    }
}
