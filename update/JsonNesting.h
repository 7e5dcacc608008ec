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
    // or exponent. JUCE's JSON reader gathers that part in a 64-bit integer before it looks for
    // a fraction, so longer ones overflow it (undefined behaviour, a wrapped value in practice):
    // such a text must be refused before it reaches the parser. Strings in double or single
    // quotes (the reader takes both) are skipped; digits of a fraction or an exponent do not count.
    bool hasOverlongWholeNumber (const juce::String& json);
}
