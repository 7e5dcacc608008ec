#pragma once

#include <juce_core/juce_core.h>

// JSON text of the files the editor writes (settings.json, curve files): JUCE's multi-line
// form, with numbers written to at most a given number of decimal places. JUCE 7's writer
// ignores its own decimal-places argument and writes up to 20 places for a number below 1.
namespace wendle::json
{
    // A number as JSON: the shortest text of at most maxDecimalPlaces places after the point
    // (16 significant digits at most, as JUCE writes), "1.0" for a whole number, scientific
    // notation outside 1e-5 to 1e6 (maxDecimalPlaces places in the mantissa), and "null" for a
    // value that is not finite.
    juce::String formatNumber (double value, int maxDecimalPlaces);

    // value as JUCE's JSON::toString (value, false) writes it, each number by formatNumber.
    // value must nest no deeper than its reader allowed (the writer recurses per level).
    juce::String toMultiLineText (const juce::var& value, int maxDecimalPlaces);
}
