#include "update/JsonNesting.h"

namespace
{
    // Whole-number digits that a 64-bit integer holds whatever they are.
    constexpr int maxWholeNumberDigits = 18;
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

    bool hasOverlongWholeNumber (const juce::String& json)
    {
        juce::juce_wchar quote = 0, previous = 0, beforePrevious = 0;
        bool escaped = false;
        // Significant digits of the whole part being read; -1 between runs of digits, -2 in
        // a run that is a fraction, an exponent or part of a word.
        int digits = -1;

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

            if (c == '"' || c == '\'')
            {
                quote = c;
                digits = -1;
            }
            else if (c >= '0' && c <= '9')
            {
                if (digits == -1)
                {
                    const auto inFraction = previous == '.' || previous == 'e' || previous == 'E'
                                         || ((previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));
                    const auto inWord = juce::CharacterFunctions::isLetter (previous) || previous == '_';
                    digits = inFraction || inWord ? -2 : 0;
                }

                if (digits >= 0 && (digits > 0 || c != '0') && ++digits > maxWholeNumberDigits)
                    return true;
            }
            else
            {
                digits = -1;
            }

            beforePrevious = previous;
            previous = c;
        }

        return false;
    }
}
