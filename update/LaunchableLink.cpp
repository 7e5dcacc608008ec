#include "update/LaunchableLink.h"

#include <cstring>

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

    namespace
    {
        struct SchemeAndHost
        {
            juce::String scheme, host;
        };

        // Empty for text with blanks or controls in it, or without "scheme://".
        SchemeAndHost schemeAndHostOf (const juce::String& link)
        {
            for (auto p = link.getCharPointer(); ! p.isEmpty(); ++p)
                if (isSpaceOrControl (*p))
                    return {};

            const int colon = link.indexOfChar (':');
            if (colon <= 0 || link.substring (colon + 1, colon + 3) != "//")
                return {};

            return { link.substring (0, colon), hostOf (link.substring (colon + 3)) };
        }
    }

    bool isLaunchableLink (const juce::String& link)
    {
        const auto parts = schemeAndHostOf (link);
        return parts.scheme.equalsIgnoreCase ("https") && parts.host.isNotEmpty();
    }

    bool isAllowedUpdateServer (const juce::String& base)
    {
        if (isLaunchableLink (base))
            return true;

        // Spelt out rather than taken from hostOf: nothing may stand between the loopback name
        // and the port or path (no user information, no backslash), so that no reading of the
        // address can find another host in it.
        if (schemeAndHostOf (base).scheme.isEmpty() || ! base.startsWithIgnoreCase ("http://"))
            return false;

        const auto rest = base.substring (7);

        for (const auto* loopback : { "127.0.0.1", "localhost", "[::1]" })
        {
            if (! rest.startsWithIgnoreCase (loopback))
                continue;

            auto tail = rest.substring ((int) std::strlen (loopback));

            if (tail.startsWithChar (':'))
            {
                tail = tail.substring (1);
                const auto digits = tail.initialSectionContainingOnly ("0123456789");
                if (digits.isEmpty())
                    return false;
                tail = tail.substring (digits.length());
            }

            return tail.isEmpty() || tail.startsWithChar ('/');
        }

        return false;
    }
}
