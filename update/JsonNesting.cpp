/*
 * Screens JSON text before JUCE's reader sees it. Two scans walk the characters once each, without
 * recursion, and stop at the first excess they find; neither keeps anything between calls.
 * parseIfSafe runs both and parses only when neither objects.
 */
#include "update/JsonNesting.h"

namespace
{
    // Digits that JUCE's reader gathers without overflow whatever they are: the whole part of
    // a number goes into a 64-bit integer, an exponent into a 32-bit one.
    constexpr int maxWholeNumberDigits = 18;
    constexpr int maxExponentDigits = 9;
}

namespace wendle::json
{
    bool nestsDeeperThan (const juce::String& json, int limit)
    {
        int depth = 0;
        bool inString = false, escaped = false;

        for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                // A backslash hides just the character after it, so \" stays inside the string
                // while \\" ends it.
                if (escaped)        escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"')  inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                // Depth counts the brackets open at this point, not their total: with limit 2,
                // [[],[]] passes and [[[ stops at the third.
                if (++depth > limit)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return false;
    }

    bool hasOverlongNumber (const juce::String& json)
    {
        enum class Run { none, whole, fraction, exponent };

        // quote holds the character that opened the current string, 0 outside one, so an
        // apostrophe inside double quotes ends nothing.
        juce::juce_wchar quote = 0, previous = 0, beforePrevious = 0;
        bool escaped = false;
        auto run = Run::none;
        int digits = 0;  // significant digits of the run of digits being read

        for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (quote != 0)
            {
                if (escaped)         escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == quote) quote = 0;
                continue;
            }

            if (c >= '0' && c <= '9')
            {
                if (run == Run::none)
                {
                    const auto afterE = previous == 'e' || previous == 'E';
                    const auto afterSignedE = (previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E');

                    // The exponent test comes first because e is itself a letter: the 5 in 1e5
                    // would otherwise be taken for a fraction digit, which has no limit. In
                    // 12.5e-3 the runs are whole, fraction and exponent.
                    if (afterE || afterSignedE)
                        run = Run::exponent;
                    else if (previous == '.' || juce::CharacterFunctions::isLetter (previous) || previous == '_')
                        run = Run::fraction;
                    else
                        run = Run::whole;

                    digits = 0;
                }

                // Leading zeros add nothing to the value and are not counted: 000120 has three
                // significant digits.
                if (digits > 0 || c != '0')
                    ++digits;

                if ((run == Run::whole && digits > maxWholeNumberDigits)
                    || (run == Run::exponent && digits > maxExponentDigits))
                    return true;
            }
            else
            {
                run = Run::none;

                if (c == '"' || c == '\'')
                    quote = c;
            }

            beforePrevious = previous;
            previous = c;
        }

        return false;
    }

    juce::var parseIfSafe (const juce::String& text, int maxNesting)
    {
        if (nestsDeeperThan (text, maxNesting) || hasOverlongNumber (text))
            return {};

        juce::var result;
        // On failure result is dropped, so no partly read value reaches the caller.
        if (juce::JSON::parse (text, result).failed())
            return {};

        return result;
    }
}
