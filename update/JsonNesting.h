#pragma once

#include <juce_core/juce_core.h>

namespace wendle::json
{
    // True when an array or object opens more than limit levels deep, counted outside strings.
    // JUCE's JSON reader recurses once per level, so a text of a million "[" would run the
    // calling thread out of stack: such a text must be refused before it reaches the parser.
    // The scan only counts brackets; it says nothing about whether the text is valid JSON.
    bool nestsDeeperThan (const juce::String& json, int limit);
}
