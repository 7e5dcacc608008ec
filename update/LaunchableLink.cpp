#include "update/LaunchableLink.h"

namespace wendle::update
{
    namespace
    {
        // ASCII and C1 controls, every Unicode space, and the invisible formatting marks
        // (zero-width, bidirectional overrides) that can make a link read as something else.
        bool isSpaceOrControl (juce::juce_wchar c)
        {
            return c <= 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0x1680
                   || (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f)
                   || (c >= 0x205f && c <= 0x206f) || c == 0x3000 || c == 0xfeff;
        }

        // The host of "scheme://authority/...": the authority ends at the first "/", "?", "#"
        // or "\" (browsers read a backslash as a slash there), user information before the
        // last "@" and a ":port" after the host are dropped.
        juce::String hostOf (const juce::String& afterSlashes)
        {
            int end = 0;
            while (end < afterSlashes.length()
                   && ! juce::String ("/?#\\").containsChar (afterSlashes[end]))
                ++end;

            auto authority = afterSlashes.substring (0, end);
            authority = authority.substring (authority.lastIndexOfChar ('@') + 1);

            if (authority.startsWithChar ('['))
            {
                const int close = authority.indexOfChar (']');
                return close < 0 ? juce::String() : authority.substring (0, close + 1);
            }

            return authority.upToFirstOccurrenceOf (":", false, false);
        }
    }

    bool isLaunchableLink (const juce::String& link)
    {
        for (auto p = link.getCharPointer(); ! p.isEmpty(); ++p)
            if (isSpaceOrControl (*p))
                return false;

        const int colon = link.indexOfChar (':');
        if (colon <= 0 || link.substring (colon + 1, colon + 3) != "//")
            return false;

        const auto scheme = link.substring (0, colon);
        const auto host = hostOf (link.substring (colon + 3));

        return scheme.equalsIgnoreCase ("https") && host.isNotEmpty();
    }
}
