#include "editor/JsonText.h"

#include <cmath>
#include <utility>

namespace wendle::json
{
    namespace
    {
        // Significant digits JUCE writes for a number in fixed notation.
        constexpr int significantDigits = 16;

        // Trailing zeros of the fraction go (one digit stays after the point), and so do the
        // plus sign and leading zeros of an exponent, or a zero exponent as a whole.
        juce::String trimmed (const juce::String& text)
        {
            auto mantissa = text.upToFirstOccurrenceOf ("e", false, true);
            const auto exponent = text.fromFirstOccurrenceOf ("e", false, true);

            if (mantissa.containsChar ('.'))
            {
                mantissa = mantissa.trimCharactersAtEnd ("0");
                if (mantissa.endsWithChar ('.'))
                    mantissa << '0';
            }

            if (exponent.isEmpty())
                return mantissa;

            const auto digits = exponent.trimCharactersAtStart ("+-").trimCharactersAtStart ("0");
            if (digits.isEmpty())
                return mantissa;

            return mantissa + "e" + (exponent.startsWithChar ('-') ? "-" : "") + digits;
        }

        // A number inside a var tree that writes itself as prepared text: JUCE's writer lets a
        // DynamicObject write its own JSON, which is how formatNumber's text gets into it.
        class FormattedNumber : public juce::DynamicObject
        {
        public:
            explicit FormattedNumber (juce::String numberText) : text (std::move (numberText)) {}

            void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << text; }

        private:
            const juce::String text;
        };

        juce::var withFormattedNumbers (const juce::var& value, int maxDecimalPlaces)
        {
            if (value.isDouble())
                return juce::var (new FormattedNumber (formatNumber ((double) value, maxDecimalPlaces)));

            if (const auto* array = value.getArray())
            {
                juce::Array<juce::var> copy;
                copy.ensureStorageAllocated (array->size());
                for (const auto& element : *array)
                    copy.add (withFormattedNumbers (element, maxDecimalPlaces));
                return copy;
            }

            if (auto* object = value.getDynamicObject())
            {
                auto* copy = new juce::DynamicObject();
                for (const auto& property : object->getProperties())
                    copy->setProperty (property.name, withFormattedNumbers (property.value, maxDecimalPlaces));
                return juce::var (copy);
            }

            return value;
        }
    }

    juce::String formatNumber (double value, int maxDecimalPlaces)
    {
        if (! std::isfinite (value))
            return "null";

        const auto magnitude = std::abs (value);

        if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
            return trimmed (juce::String (value, juce::jmax (1, maxDecimalPlaces), true));

        if ((double) (int) value == value)
            return juce::String (value, 1);

        int digitsBeforePoint = 0;
        for (double limit = 1.0; magnitude >= limit; limit *= 10.0)
            ++digitsBeforePoint;

        const auto places = juce::jlimit (1, juce::jmax (1, maxDecimalPlaces), significantDigits - digitsBeforePoint);
        return trimmed (juce::String (value, places));
    }

    juce::String toMultiLineText (const juce::var& value, int maxDecimalPlaces)
    {
        return juce::JSON::toString (withFormattedNumbers (value, maxDecimalPlaces), false, maxDecimalPlaces);
    }
}
