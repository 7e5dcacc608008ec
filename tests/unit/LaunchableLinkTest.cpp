/*
 * Checks the predicate that decides whether a link may be opened, with links it must accept, links
 * it must refuse, and one good link spoiled by a single hidden character in several positions. The
 * tests share no state, so they can run in any order. In the loops a failed expectation prints the
 * link or the character's code, which would otherwise not show which entry failed.
 */
#include <gtest/gtest.h>

#include "update/LaunchableLink.h"

using wendle::update::isLaunchableLink;

// The scheme is matched without regard to case, and a user name, a port, a bracketed IPv6 host or
// a loopback address does not disqualify an https link.
TEST (LaunchableLink, AcceptsHttps)
{
    for (auto* link : { "https://example.com",
                        "https://example.com/downloads/Orvo%20Wendle.tar.gz?build=140#notes",
                        "HTTPS://Example.COM/x",
                        "HtTpS://cdn.example.com:8443/a",
                        "https://user@example.com/x",
                        "https://127.0.0.1:8443/x",
                        "https://[::1]/x" })
        EXPECT_TRUE (isLaunchableLink (link)) << link;
}

TEST (LaunchableLink, RefusesOtherSchemesAndHosts)
{
    // Some https entries have both slashes but no usable host: only a port, only a user name, or a
    // bracket that never closes. "httpss" shows that starting with the right letters is not
    // enough. The http entries include well-formed links, so a good host does not make up for the
    // scheme.
    for (auto* link : { "",
                        "file:///etc/passwd",
                        "FILE://C:/Windows/System32/calc.exe",
                        "javascript:alert(1)",
                        "JavaScript://example.com/%0Aalert(1)",
                        "data:text/html,<script>alert(1)</script>",
                        "vbscript:msgbox",
                        "orvo-wendle://install",
                        "ms-settings:",
                        "steam://run/1",
                        "ftp://example.com/file",
                        "httpss://example.com",
                        "https",
                        "https:",
                        "https://",
                        "https:///path",
                        "https://:443/x",
                        "https://user@/x",
                        "https://[/x",
                        "https:example.com",
                        "https:/example.com",
                        "https:\\\\example.com",
                        "//example.com/x",
                        "example.com",
                        ":https://example.com",
                        // plain http, this machine included
                        "http://127.0.0.1:8080/api",
                        "http://127.255.255.254/",
                        "http://localhost/x",
                        "HTTP://LocalHost:99",
                        "http://[::1]:8080/x",
                        "http://example.com/x",
                        "HTTP://EXAMPLE.COM",
                        "http://127.0.0.1.evil.example/",
                        "http://localhost.evil.example/",
                        "http://127.0.0.1@evil.example/",
                        "http://evil.example\\@127.0.0.1/",
                        "http://evil.example#@127.0.0.1",
                        "http://evil.example?@127.0.0.1",
                        "http://128.0.0.1/",
                        "http://127.0.0/",
                        "http://127.0.0.256/",
                        "http://127.0.0.1.1/",
                        "http://0x7f.0.0.1/",
                        "http://2130706433/",
                        "http://[::2]/",
                        "http://[::ffff:8.8.8.8]/",
                        "http:///127.0.0.1" })
        EXPECT_FALSE (isLaunchableLink (link)) << link;
}

TEST (LaunchableLink, RefusesWhitespaceAndControlCharactersAnywhere)
{
    const juce::String good ("https://example.com/download");
    // The unspoiled link must pass first, so that the refusals in the loop can only come from the
    // inserted character.
    EXPECT_TRUE (isLaunchableLink (good));

    // Several of these lie above 0x7f, so a test for ASCII spaces and control codes alone would
    // let them through.
    const juce::juce_wchar hidden[] = { ' ', '\t', '\n', '\r', 0x01, 0x1b, 0x7f, 0x85, 0xa0,
                                        0x200b, 0x200e, 0x202e, 0x2028, 0x2066, 0x3000, 0xfeff };

    for (auto c : hidden)
    {
        const auto ch = juce::String::charToString (c);
        // A check that trimmed its input first would accept some of these at either end, so both
        // ends are tried as well as the host and the scheme.
        EXPECT_FALSE (isLaunchableLink (ch + good)) << (int) c;
        EXPECT_FALSE (isLaunchableLink (good + ch)) << (int) c;
        EXPECT_FALSE (isLaunchableLink (good.replace ("example", "exa" + ch + "mple"))) << (int) c;
        EXPECT_FALSE (isLaunchableLink (good.replace ("https:", "ht" + ch + "tps:"))) << (int) c;
        EXPECT_FALSE (isLaunchableLink (ch)) << (int) c;
    }

    EXPECT_FALSE (isLaunchableLink ("https://example.com/\nfile:///etc/passwd"));
    EXPECT_FALSE (isLaunchableLink ("   "));
}
