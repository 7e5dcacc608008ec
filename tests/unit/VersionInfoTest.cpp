/*
 * Checks how version texts become comparable numbers and how the server's JSON answer becomes a
 * list of newer releases. The two are linked: the parsed number decides whether a release is
 * valid, whether it is newer than the current version, and where it stands in the list. Bad input
 * does not raise an error here; a malformed version gives -1 and an unusable answer gives an empty
 * list. The small helpers build answers from raw JSON text, so that single parts can be broken on
 * purpose.
 */
#include <gtest/gtest.h>

#include "update/VersionInfo.h"

#include <limits>

using wendle::update::parseVersionNumber;
using wendle::update::parseVersionsResponse;
using wendle::update::readEntry;
using wendle::update::UpdateEntry;

namespace
{
    // The version the answers are compared with; a release must be higher than this to be listed.
    const juce::String current ("2026.08.140");

    juce::StringArray versionsOf (const std::vector<UpdateEntry>& list)
    {
        juce::StringArray result;
        for (const auto& entry : list)
            result.add (entry.version);
        return result;
    }

    juce::String release (const juce::String& version)
    {
        return "{\"version\":\"" + version + "\",\"descriptionTitle\":\"t\"}";
    }

    // Both arguments are pasted in as raw JSON, so a string value must bring its own quotes, as in
    // "\"no\"".
    juce::String answer (const juce::String& data, const juce::String& success = "true")
    {
        return "{\"success\":" + success + ",\"data\":" + data + "}";
    }
}

TEST (VersionNumber, ReadsYearMonthBuildAndRejectsEverythingElse)
{
    constexpr auto maxNumber = std::numeric_limits<juce::int64>::max();

    // The number is year * 100000000 + month * 1000000 + build: 2026.08.140 gives 202600000000 +
    // 8000000 + 140 = 202608000140. Year and month need exactly four and two digits, while the
    // build may have leading zeros. Failure is -1 and not 0, because 0000.00.0 is valid and gives
    // 0. For 2026.08 the largest build is 9223372036854775807 - 202608000000 =
    // 9223371834246775807.
    const struct
    {
        const char* text;
        juce::int64 expected;
    } cases[] = {
        { "2026.08.140", 202608000140 },
        { "2026.09.1", 202609000001 },
        { "0000.00.0", 0 },
        { "2026.08.0140", 202608000140 },
        { "2026.12.999999", 202612999999 },
        // The largest build that still fits the 64-bit number, and one past it.
        { "2026.08.9223371834246775807", maxNumber },
        { "2026.08.9223371834246775808", -1 },
        { "2026.08.99999999999999999999999999", -1 },
        { "9999.99.18446744073709551616", -1 },
        { "2026.8.140", -1 },
        { "26.08.140", -1 },
        { "02026.08.140", -1 },
        { "2026.008.140", -1 },
        { "2026.08", -1 },
        { "2026", -1 },
        { "2026.08.1a", -1 },
        { "2026.0x.140", -1 },
        { "", -1 },
        { ".", -1 },
        { "..", -1 },
        { "2026.08.140.1", -1 },
        { "2026.08.140.", -1 },
        { ".2026.08.140", -1 },
        { "2026..08.140", -1 },
        { "2026.08.", -1 },
        { "+026.08.140", -1 },
        { "2026.+8.140", -1 },
        { "2026.08.+140", -1 },
        { "2026.08.-140", -1 },
        { "-2026.08.140", -1 },
        { " 2026.08.140", -1 },
        { "2026.08.140 ", -1 },
        { "2026. 8.140", -1 },
        { "2026.08.1 40", -1 },
        { "2026,08,140", -1 },
        { "v2026.08.140", -1 },
    };

    // The texts are printed in quotes so that a failing row with leading or trailing spaces can be
    // recognised.
    for (const auto& c : cases)
        EXPECT_EQ (parseVersionNumber (juce::String::fromUTF8 (c.text)), c.expected) << "\"" << c.text << "\"";

    // Digits of other scripts are not ASCII digits.
    EXPECT_EQ (parseVersionNumber (juce::String::fromUTF8 ("\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96.08.140")), -1);
}

TEST (VersionNumber, OrdersByYearThenMonthThenBuild)
{
    EXPECT_GT (parseVersionNumber ("2026.09.1"), parseVersionNumber ("2026.08.140"));
    EXPECT_GT (parseVersionNumber ("2026.08.141"), parseVersionNumber ("2026.08.140"));
    // The closest case across a year's end: 202701000000 against 202612999999.
    EXPECT_GT (parseVersionNumber ("2027.01.0"), parseVersionNumber ("2026.12.999999"));
    // Compared as text, "1000" would sort before "999"; the numbers put it after.
    EXPECT_GT (parseVersionNumber ("2026.08.1000"), parseVersionNumber ("2026.08.999"));
}

TEST (VersionsAnswer, KeepsOnlyNewerValidReleasesNewestFirst)
{
    // Mixes valid newer releases with entries that must each be skipped without spoiling the rest:
    // older or equal versions, malformed or missing ones, and array items that are not objects.
    // The last version would overflow and reads as -1. The newer ones are out of order, so the
    // result also proves the sorting.
    const auto body = answer ("["
                              + release ("2026.07.500") + ","    // older
                              + release ("2026.08.140") + ","    // this version
                              + release ("2026.09.1") + ","
                              + release ("2026.9.2") + ","       // malformed
                              + release ("") + ","
                              + "{\"descriptionTitle\":\"no version\"},"
                              + "5,\"text\",null,[],"
                              + release ("2027.01.3") + ","
                              + release ("2026.08.141") + ","
                              + release ("2026.08.9223372036854775807")    // does not fit
                              + "]");

    EXPECT_EQ (versionsOf (parseVersionsResponse (current, body)),
               juce::StringArray ({ "2027.01.3", "2026.09.1", "2026.08.141" }));
}

TEST (VersionsAnswer, DataAsOneObjectGivesOneEntryWithAllFields)
{
    const auto body = answer ("{\"version\":\"2026.09.1\","
                              "\"descriptionTitle\":\"Title\","
                              "\"descriptionBody\":\"Body \\u00e9\","
                              "\"descriptionVideoLink\":\"https://example.com/video\","
                              "\"macDownloadUrl\":\"https://example.com/mac\","
                              "\"windowsDownloadUrl\":\"https://example.com/win\","
                              "\"linuxTarballDownloadUrl\":\"https://example.com/linux\"}");

    const auto list = parseVersionsResponse (current, body);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].version, "2026.09.1");
    EXPECT_EQ (list[0].descriptionTitle, "Title");
    EXPECT_EQ (list[0].descriptionBody, juce::String::fromUTF8 ("Body \xc3\xa9"));
    EXPECT_EQ (list[0].descriptionVideoLink, "https://example.com/video");
    EXPECT_EQ (list[0].macDownloadUrl, "https://example.com/mac");
    EXPECT_EQ (list[0].windowsDownloadUrl, "https://example.com/win");
    EXPECT_EQ (list[0].linuxTarballDownloadUrl, "https://example.com/linux");
}

TEST (VersionsAnswer, ReleaseWithoutDownloadLinksIsStillListed)
{
    // Just the version is required; absent links come back as empty texts, so whoever uses an
    // entry must expect that.
    const auto list = parseVersionsResponse (current, answer ("[{\"version\":\"2026.10.2\"}]"));
    ASSERT_EQ (list.size(), 1u);
    EXPECT_TRUE (list[0].windowsDownloadUrl.isEmpty());
    EXPECT_TRUE (list[0].linuxTarballDownloadUrl.isEmpty());
    EXPECT_TRUE (list[0].macDownloadUrl.isEmpty());
}

TEST (VersionsAnswer, NeedsSuccessThatReadsAsTrue)
{
    const auto newer = "[" + release ("2026.09.1") + "]";

    EXPECT_EQ (parseVersionsResponse (current, answer (newer, "true")).size(), 1u);
    EXPECT_EQ (parseVersionsResponse (current, answer (newer, "1")).size(), 1u);

    // Raw JSON values that must not count as true, even though the data beside them holds a newer
    // release.
    for (auto* success : { "false", "0", "null", "\"\"", "\"no\"" })
        EXPECT_TRUE (parseVersionsResponse (current, answer (newer, success)).empty()) << success;

    // A missing success field is treated like a false one.
    EXPECT_TRUE (parseVersionsResponse (current, "{\"data\":" + newer + "}").empty());
}

TEST (VersionsAnswer, AnythingButAJsonObjectGivesNoReleases)
{
    const auto newer = "[" + release ("2026.09.1") + "]";

    // Most of these carry a newer release or its version in the wrong shape, so an empty list
    // shows that the shape was refused. Dropping the last two characters removes "]}", which
    // leaves the array and the object open.
    const juce::String bodies[] = {
        "",
        "   ",
        "not json",
        "<html><body>502 Bad Gateway</body></html>",
        newer,                                          // an array, not an object
        "\"2026.09.1\"",
        "42",
        answer (newer).dropLastCharacters (2),          // cut short
        answer ("\"2026.09.1\""),
        answer ("7"),
        "{\"success\":true}",
    };

    for (const auto& body : bodies)
        EXPECT_TRUE (parseVersionsResponse (current, body).empty()) << body;
}

TEST (VersionsAnswer, MalformedCurrentVersionGivesNoReleases)
{
    // Both current versions below parse to -1. A plain "greater than" comparison would then take
    // every valid release as newer, so a malformed current version has to be refused outright.
    const auto body = answer ("[" + release ("2026.09.1") + "]");
    EXPECT_TRUE (parseVersionsResponse ("", body).empty());
    EXPECT_TRUE (parseVersionsResponse ("2026.8.140", body).empty());
}

TEST (VersionsAnswer, DeeplyNestedBodyIsRefusedWithoutExhaustingTheStack)
{
    // A megabyte of brackets would otherwise recurse once per level inside the JSON reader.
    const auto brackets = juce::String::repeatedString ("[", 1 << 20);
    // Tried both as the whole body and inside data, because a valid outer object must not let the
    // nesting through.
    EXPECT_TRUE (parseVersionsResponse (current, brackets).empty());
    EXPECT_TRUE (parseVersionsResponse (current, answer (brackets)).empty());

    // Brackets inside strings are text, not nesting.
    const auto body = answer ("[{\"version\":\"2026.09.1\",\"descriptionBody\":\""
                              + juce::String::repeatedString ("[{", 5000) + "\\\"]\"}]");
    // The description holds 10,000 opening brackets, then an escaped quote and a closing bracket.
    // A depth count that took the escaped quote for the end of the string would misread what
    // follows and could lose this release.
    const auto list = parseVersionsResponse (current, body);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_TRUE (list[0].descriptionBody.startsWith ("[{[{"));
}

TEST (ReadEntry, TakesScalarTextAndLeavesTheRestEmpty)
{
    // Numbers are turned into text, so 5 becomes "5". An object, an array or null gives an empty
    // text instead of some printed form of itself.
    const auto entry = readEntry (juce::JSON::parse ("{\"version\":\"2026.09.1\",\"descriptionTitle\":5,"
                                                     "\"descriptionBody\":{\"a\":1},\"macDownloadUrl\":[1],"
                                                     "\"windowsDownloadUrl\":null}"));
    EXPECT_EQ (entry.version, "2026.09.1");
    EXPECT_EQ (entry.descriptionTitle, "5");
    EXPECT_TRUE (entry.descriptionBody.isEmpty());
    EXPECT_TRUE (entry.macDownloadUrl.isEmpty());
    EXPECT_TRUE (entry.windowsDownloadUrl.isEmpty());

    // Values that are not objects give an entry with an empty version, even when the value is
    // itself a version text.
    for (const auto& notAnObject : { juce::var(), juce::var (5), juce::var ("2026.09.1") })
        EXPECT_TRUE (readEntry (notAnObject).version.isEmpty());
}
