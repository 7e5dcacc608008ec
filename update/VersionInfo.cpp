/*
 * Turns the update server's JSON answer into the releases newer than the running one, newest
 * first. parseVersionNumber maps a dotted version to one integer, so that "newer" is a plain
 * comparison; parseVersionsResponse vets the body, reads releases through readEntry and textOf,
 * then filters and sorts by that integer. No failure is reported as such: a refused body and an
 * answer with nothing newer both give an empty list, which Service::run publishes as upToDate.
 */
#include "update/VersionInfo.h"

#include "update/JsonNesting.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace wendle::update
{
    namespace
    {
        constexpr int yearDigits = 4;
        constexpr int monthDigits = 2;
        // Leaves room for builds 0 to 999999 in a month; numbers order by year, month and build as
        // long as builds stay in that range.
        constexpr juce::int64 buildsPerMonth = 1000000;

        // The answer needs three levels (answer, "data" array, release). JUCE's JSON reader
        // recurses once per level, so a body of a million "[" would run the update thread out
        // of stack; anything nested deeper than this is treated as not JSON at all.
        constexpr int maxJsonNesting = 32;

        bool isDigitsOnly (const juce::String& token)
        {
            return token.isNotEmpty() && token.containsOnly ("0123456789");
        }

        // Value of a digit-only token, or -1 when it does not fit below limit.
        juce::int64 readDecimal (const juce::String& token, juce::int64 limit)
        {
            juce::int64 value = 0;

            for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto digit = (juce::int64) (*p - '0');
                // Tests before multiplying, so value never overflows. With a limit of 25, "26"
                // stops at its 6 because 2 > (25 - 6) / 10 = 1, while "25" passes: the limit
                // itself is allowed.
                if (value > (limit - digit) / 10)
                    return -1;
                value = value * 10 + digit;
            }

            return value;
        }

        juce::String textOf (const juce::var& value)
        {
            // Objects and arrays would turn into JUCE's debug text ("Object 0x..."), so only
            // scalars carry text.
            if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
                return value.toString();

            return {};
        }
    }

    // Gives -1 unless the text is exactly four digits, two digits and a build number, parted by
    // two dots. "2026.08.140" becomes 202608 * 1000000 + 140 = 202608000140.
    juce::int64 parseVersionNumber (const juce::String& text)
    {
        const int firstDot = text.indexOfChar ('.');
        const int secondDot = firstDot < 0 ? -1 : text.indexOfChar (firstDot + 1, '.');

        if (secondDot < 0 || text.indexOfChar (secondDot + 1, '.') >= 0)
            return -1;

        const auto year = text.substring (0, firstDot);
        const auto month = text.substring (firstDot + 1, secondDot);
        const auto build = text.substring (secondDot + 1);

        // The digit test also refuses signs and spaces, and an empty build, which readDecimal
        // would take as 0.
        if (year.length() != yearDigits || month.length() != monthDigits
            || ! isDigitsOnly (year) || ! isDigitsOnly (month) || ! isDigitsOnly (build))
            return -1;

        const auto yearMonth = year.getLargeIntValue() * 100 + month.getLargeIntValue();
        const auto base = yearMonth * buildsPerMonth;
        // The limit is what base leaves free in 64 bits, so the sum below cannot overflow.
        const auto buildNumber = readDecimal (build, std::numeric_limits<juce::int64>::max() - base);

        return buildNumber < 0 ? -1 : base + buildNumber;
    }

    UpdateEntry readEntry (const juce::var& release)
    {
        UpdateEntry entry;

        if (! release.isObject())
            return entry;

        // A missing field reads as empty text; an entry without a version is dropped later, since
        // its number is -1.
        entry.version                 = textOf (release["version"]);
        entry.descriptionTitle        = textOf (release["descriptionTitle"]);
        entry.descriptionBody         = textOf (release["descriptionBody"]);
        entry.descriptionVideoLink    = textOf (release["descriptionVideoLink"]);
        entry.macDownloadUrl          = textOf (release["macDownloadUrl"]);
        entry.windowsDownloadUrl      = textOf (release["windowsDownloadUrl"]);
        entry.linuxTarballDownloadUrl = textOf (release["linuxTarballDownloadUrl"]);
        return entry;
    }

    std::vector<UpdateEntry> parseVersionsResponse (const juce::String& currentVersion,
                                                    const juce::String& body)
    {
        const auto current = parseVersionNumber (currentVersion);
        // The nesting check has to come before JSON::parse, whose recursion it bounds.
        if (current < 0 || json::nestsDeeperThan (body, maxJsonNesting))
            return {};

        juce::var answer;
        if (juce::JSON::parse (body, answer).failed()
            || ! answer.isObject()
            || ! static_cast<bool> (answer["success"]))
            return {};

        std::vector<UpdateEntry> releases;
        // Accepts an array of releases or a single release object; anything else leaves the list
        // empty.
        const auto& data = answer["data"];

        if (const auto* list = data.getArray())
        {
            for (const auto& release : *list)
                releases.push_back (readEntry (release));
        }
        else if (data.isObject())
        {
            releases.push_back (readEntry (data));
        }

        std::vector<std::pair<juce::int64, UpdateEntry>> newer;
        for (auto& release : releases)
        {
            // The number is taken before the entry is moved away. The running version itself is
            // not newer and drops out.
            const auto number = parseVersionNumber (release.version);
            if (number >= 0 && number > current)
                newer.emplace_back (number, std::move (release));
        }

        // Being stable, the sort keeps releases with equal numbers in the server's order.
        std::stable_sort (newer.begin(), newer.end(),
                          [] (const auto& a, const auto& b) { return a.first > b.first; });

        std::vector<UpdateEntry> result;
        result.reserve (newer.size());
        for (auto& item : newer)
            result.push_back (std::move (item.second));

        return result;
    }
}
