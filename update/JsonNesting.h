#pragma once

#include <juce_core/juce_core.h>

namespace wendle::json
{
    // True when an array or object opens more than limit levels deep, counted outside strings.
    // JUCE's JSON reader recurses once per level, so a text of a million "[" would run the
    // calling thread out of stack: such a text must be refused before it reaches the parser.
    // The scan only counts brackets; it says nothing about whether the text is valid JSON.
    bool nestsDeeperThan (const juce::String& json, int limit);

    // True when a number outside strings has more than 18 significant digits before its point
    // or exponent, or more than 9 in its exponent. JUCE's JSON reader gathers the whole part in
    // a 64-bit integer and the exponent in a 32-bit one, so longer ones overflow it (undefined
    // behaviour, a wrapped value in practice): such a text must be refused before it reaches the
    // parser. Strings in double or single quotes (the reader takes both) are skipped; the digits
    // of a fraction do not count.
    bool hasOverlongNumber (const juce::String& json);

    // text parsed by JUCE's JSON reader, but only when it passes both checks above (nesting up
    // to maxNesting levels): a void var for text that is refused or does not parse.
    juce::var parseIfSafe (const juce::String& text, int maxNesting);
}
