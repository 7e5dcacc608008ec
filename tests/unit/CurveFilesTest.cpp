/*
 * Exercises the functions in the curves namespace that load, save, name and list curve files,
 * using real files on disk. The fixture points the settings folder at a fresh temporary directory;
 * a test puts text there with write(), often built by curve() and pointsJson(), then loads it and
 * compares the success flag, the error text and the points. The save tests run the other way: they
 * save a point list, look at the text on disk and load it again. The two name tests at the end
 * stand outside the fixture. Error messages are compared word for word, so rewording one in the
 * reader or writer means changing it here too.
 */
#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "editor/widgets/CurveFiles.h"
#include "support/ChildProcessGuard.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wendle;

namespace
{
    // GoogleTest builds a new fixture object for each test, so a test starts with an empty folder
    // of its own and cannot see files written by another.
    struct CurveFilesTest : ::testing::Test
    {
        juce::File folder;

        void SetUp() override
        {
            // createTempFile only picks an unused name and creates nothing, so the directory has
            // to be made before the settings are pointed at it.
            folder = juce::File::createTempFile ("wendle-curve-files");
            ASSERT_TRUE (folder.createDirectory());
            settings::setSettingsFolderOverrideForTesting (folder);
        }

        void TearDown() override
        {
            // The override is process-wide state, so it is cleared before the folder it names is
            // deleted; otherwise later tests would still be directed at a path that is gone.
            settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        // Writes the text as given, valid or not, into the curves folder of the overridden
        // settings. A second call with the same name replaces the first file, which lets loops
        // over cases reuse one name.
        juce::File write (const juce::String& name, const juce::String& text)
        {
            auto file = settings::getCurvesFolder().getChildFile (name);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        // Builds a JSON array of evenly spaced points whose y is the index divided by 100, so a
        // test can tell from y which file entry a loaded point came from, even after sorting.
        // Rising lists start at x 0 and stop short of 1; falling ones start at 1 and stop short of
        // 0.
        static juce::String pointsJson (int count, bool descending = false)
        {
            juce::StringArray items;
            for (int i = 0; i < count; ++i)
            {
                // With 40 falling points, entry 0 has x 1.0, entry 1 has 0.975 and entry 39 has
                // 0.025.
                const auto x = descending ? 1.0 - (double) i / count : (double) i / count;
                items.add ("{\"x\": " + juce::String (x, 6) + ", \"y\": " + juce::String ((double) i / 100.0, 6) + ", \"c\": 0}");
            }
            return "[" + items.joinIntoString (", ") + "]";
        }

        // Wraps a points text in an otherwise valid version 1 file. The extra text lands between
        // the name and the points, so it must bring its own leading comma. Neither argument is
        // checked or escaped, which lets a caller pass broken points, or close the array and add
        // further members after it.
        static juce::String curve (const juce::String& points, const juce::String& extra = {})
        {
            return "{\"type\": \"orwendle.curve\", \"version\": 1, \"name\": \"Test\"" + extra
                 + ", \"points\": " + points + "}";
        }
    };
}

//==============================================================================
TEST_F (CurveFilesTest, LoadRefusesBadFilesWithTheirMessageInOrder)
{
    const juce::String unreadable = "Not a valid .orwendle file (unreadable JSON).";

    struct Case { const char* what; juce::String text; juce::String message; };
    // The cases follow the order of the reader's checks: readable JSON with an object at the top,
    // then type, version, and points. Where a file breaks two rules, the earlier message must win:
    // "newer" also has an empty points array, yet the version message is expected. The cases that
    // leave out the version and still get as far as the points message show that a missing version
    // is accepted.
    const Case cases[] = {
        { "not JSON", "points: none", unreadable },
        { "truncated", "{\"type\": \"orwendle.curve\", \"points\": [{\"x\": 0", unreadable },
        { "an array", "[{\"type\": \"orwendle.curve\"}]", unreadable },
        { "a number", "42", unreadable },
        { "empty", "", unreadable },
        { "no type", "{\"version\": 1, \"points\": [{\"x\": 0}]}", "Not an Orvo Wendle curve file." },
        { "type not text", "{\"type\": [\"orwendle.curve\"], \"points\": [{\"x\": 0}]}", "Not an Orvo Wendle curve file." },
        // Type comes before version: a foreign file of a newer version is still foreign.
        { "other type", "{\"type\": \"orwendle.preset\", \"version\": 5}", "Not an Orvo Wendle curve file." },
        { "newer", "{\"type\": \"orwendle.curve\", \"version\": 2, \"points\": []}",
          "This curve was saved by a newer version of Orvo Wendle." },
        { "much newer", "{\"type\": \"orwendle.curve\", \"version\": 17.5, \"points\": [{\"x\": 0}]}",
          "This curve was saved by a newer version of Orvo Wendle." },
        { "no points", "{\"type\": \"orwendle.curve\", \"version\": 1}", "That curve file has no breakpoints." },
        { "points empty", "{\"type\": \"orwendle.curve\", \"points\": []}", "That curve file has no breakpoints." },
        { "points an object", "{\"type\": \"orwendle.curve\", \"points\": {\"x\": 0}}", "That curve file has no breakpoints." },
        { "no point objects", "{\"type\": \"orwendle.curve\", \"points\": [1, \"x\", [0, 1], null]}",
          "That curve file has no usable breakpoints." },
    };

    for (const auto& c : cases)
    {
        // One file name serves all cases, as each write replaces the previous text. A refused load
        // must also hand back no points, so a caller cannot pick up half-read data.
        const auto result = curves::loadCurveFile (write ("case.orwendle", c.text));
        EXPECT_FALSE (result.success) << c.what;
        EXPECT_EQ (result.error, c.message) << c.what;
        EXPECT_TRUE (result.points.empty()) << c.what;
    }

    // A missing file gets its own message with the full path, not the one for unreadable JSON.
    const auto missing = settings::getCurvesFolder().getChildFile ("gone.orwendle");
    const auto result = curves::loadCurveFile (missing);
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.error, "File not found: " + missing.getFullPathName());
}

TEST_F (CurveFilesTest, DeeplyNestedOrHugeFilesAreRefusedAsUnreadable)
{
    const juce::String unreadable = "Not a valid .orwendle file (unreadable JSON).";

    // A megabyte of "[" would run JUCE's recursive reader out of stack.
    const auto nested = write ("nested.orwendle", juce::String::repeatedString ("[", 1 << 20));
    // The file is exactly 1 << 20 = 1,048,576 bytes long, and the expected message is the one for
    // unreadable JSON, not the one for size. So it passes the size check, and it is the nesting
    // check that must stop it.
    EXPECT_EQ (curves::loadCurveFile (nested).error, unreadable);

    // Nesting hidden inside a point is refused too, while brackets inside strings do not count.
    const auto deepPoint = write ("deep-point.orwendle",
                                  curve ("[{\"x\": 0, \"extra\": " + juce::String::repeatedString ("[", 100)
                                         + juce::String::repeatedString ("]", 100) + "}]"));
    EXPECT_EQ (curves::loadCurveFile (deepPoint).error, unreadable);

    // The label holds 400 opening brackets, four times the depth refused just above, but inside a
    // quoted string. A depth check that counted characters without following quotes would turn
    // this valid file away.
    const auto bracketsInName = write ("brackets.orwendle",
                                       curve (pointsJson (2), ", \"label\": \"" + juce::String::repeatedString ("[{", 200) + "\""));
    EXPECT_TRUE (curves::loadCurveFile (bracketsInName).success);

    // A valid curve padded past the size cap is not read at all, and the message says why.
    const auto huge = write ("huge.orwendle", curve (pointsJson (3)) + juce::String::repeatedString (" ", 1 << 20));
    // Guards the test itself: if the cap were raised above this file's size, the next check would
    // no longer be testing the limit.
    EXPECT_GT (huge.getSize(), curves::maxCurveFileBytes);
    EXPECT_EQ (curves::loadCurveFile (huge).error, "That curve file is too large (over 1 MB).");

    // A thousand blanks of padding are harmless, so it is the size that gets the larger file
    // refused and not the trailing blanks.
    const auto justBelow = write ("below.orwendle", curve (pointsJson (3)) + juce::String::repeatedString (" ", 1000));
    EXPECT_TRUE (curves::loadCurveFile (justBelow).success);
}

TEST_F (CurveFilesTest, WhatIsNotAPlainFileIsRefusedWithoutBlockingOrGrowing)
{
    // Each load runs in a child process with a deadline and a memory limit: a read that waits
    // for a FIFO's writer or runs on through /dev/zero fails the test instead of hanging it.
    struct Case { const char* what; std::function<bool (const juce::File&)> make; const char* message; };
    // Each make function creates its odd entry at the given path and returns whether that worked.
    // The sparse file is one character of text stretched by truncate, so it reports 3 GB without
    // that much data being written. The cast to off_t comes before the shift because 3 << 30 does
    // not fit in a 32-bit int.
    const Case cases[] = {
        { "a FIFO", [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; },
          "Not a valid .orwendle file (unreadable JSON)." },
        { "a link to /dev/zero", [] (const juce::File& f) { return symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; },
          "Not a valid .orwendle file (unreadable JSON)." },
        { "3 GB (sparse)", [] (const juce::File& f) { return f.replaceWithText ("{") && truncate (f.getFullPathName().toRawUTF8(), (off_t) 3 << 30) == 0; },
          "That curve file is too large (over 1 MB)." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = settings::getCurvesFolder().getChildFile ("odd.orwendle");
        ASSERT_TRUE (c.make (file));

        const juce::String expected (c.message);
        // The child's verdict comes back as one bool, since a GoogleTest failure recorded inside
        // the child would stay in the child's memory. The parent then makes the real check on how
        // the child ended, which covers a wrong result as well as a timeout or a crash.
        const auto end = wendle::testing::runInChildProcess ([&]
        {
            const auto result = curves::loadCurveFile (file);
            return ! result.success && result.points.empty() && result.error == expected;
        });
        EXPECT_TRUE (wendle::testing::passed (end)) << end.describe();

        // The next case uses the same path, and mkfifo and symlink both fail when the name already
        // exists.
        ASSERT_TRUE (file.deleteFile());
    }
}

TEST_F (CurveFilesTest, NumbersTooLongForTheReaderAreRefusedAsUnreadable)
{
    // JUCE's reader gathers the whole part of a number in 64 bits and its exponent in 32: 19
    // and 10 digits overflow.
    struct Case { const char* what; juce::String points; bool loads; };
    // The limits go by the count of digits that matter: 18 in the whole part pass and 19 do not,
    // while 9 in the exponent pass and 10 do not. Leading zeros, digits after the point and digits
    // inside quoted text are not counted. The last case closes the points array itself and adds a
    // "note" member, relying on curve() to supply the final brace.
    const Case cases[] = {
        { "19 digits", "[{\"x\": 0, \"c\": 5555555555555555555}]", false },
        { "negative, before a fraction", "[{\"x\": 0, \"y\": -1234567890123456789.5}]", false },
        { "18 digits", "[{\"x\": 0, \"c\": 555555555555555555}]", true },
        { "leading zeros", "[{\"x\": 0000000000000000000000.5}]", true },
        { "a long fraction", "[{\"x\": 0.12345678901234567890123456789}]", true },
        { "a long exponent", "[{\"x\": 1e-0000000000000000000000001}]", true },
        { "10 exponent digits", "[{\"x\": 0, \"y\": 1.03e8981010366}]", false },
        { "9 exponent digits", "[{\"x\": 0, \"y\": 1.5E-898101036}]", true },
        { "digits in a name", "[{\"x\": 0}], \"note\": \"12345678901234567890123\"", true },
    };

    for (const auto& c : cases)
    {
        const auto result = curves::loadCurveFile (write ("numbers.orwendle", curve (c.points)));
        EXPECT_EQ (result.success, c.loads) << c.what << ": " << result.error;
        if (! c.loads)
        {
            EXPECT_EQ (result.error, "Not a valid .orwendle file (unreadable JSON).") << c.what;
        }
    }
}

// Inputs that once broke the curve file reader (from the fuzzer, or found by hand), kept as
// files: each must load in range or fail with one of the reader's messages.
TEST_F (CurveFilesTest, FuzzRegressionInputsLoadOrFailCleanly)
{
    // The messages for a missing file and for one over the size cap are left out on purpose of the
    // check: a fixture that failed for either reason would not be testing the JSON reader, and the
    // test would report it.
    const juce::StringArray messages { "Not a valid .orwendle file (unreadable JSON).", "Not an Orvo Wendle curve file.",
                                       "This curve was saved by a newer version of Orvo Wendle.",
                                       "That curve file has no breakpoints.", "That curve file has no usable breakpoints." };

    const auto fixtures = juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("curves/fuzz").findChildFiles (juce::File::findFiles, false);
    // Without this, a wrong data path would give an empty list, and the loop below would pass
    // without having loaded anything.
    ASSERT_FALSE (fixtures.isEmpty());

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.getFileName());
        const auto result = curves::loadCurveFile (fixture);

        if (! result.success)
        {
            EXPECT_TRUE (messages.contains (result.error)) << result.error;
            EXPECT_TRUE (result.points.empty());
            continue;
        }

        // Success promises at least one point and no more than 32, so callers need not handle an
        // empty list after a successful load.
        ASSERT_GE (result.points.size(), 1u);
        ASSERT_LE (result.points.size(), 32u);
        for (size_t i = 0; i < result.points.size(); ++i)
        {
            const auto& p = result.points[i];
            // Written as comparisons that must hold, so a NaN fails too: any ordered comparison
            // with NaN is false.
            EXPECT_TRUE (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f && p.c >= -1.0f && p.c <= 1.0f) << i;
            // The index is unsigned, so i - 1 at zero would wrap round to a huge value.
            if (i > 0)
            {
                EXPECT_LE (result.points[i - 1].x, p.x) << i;
            }
        }
    }

    // The loop above accepts any listed message, or even success. These two inputs must be refused
    // as unreadable, so a reader that let the overlong number through and then clamped it would be
    // caught here.
    for (const auto* name : { "overlong-whole-number-in-a-point.orwendle", "overlong-exponent-in-a-point.orwendle" })
        EXPECT_EQ (curves::loadCurveFile (juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("curves/fuzz").getChildFile (name)).error,
                   "Not a valid .orwendle file (unreadable JSON).") << name;
}

TEST_F (CurveFilesTest, LoadTakesTheFirst32PointsAndSortsThemStably)
{
    // 40 points falling in x: the first 32 are read, then sorted rising.
    auto result = curves::loadCurveFile (write ("many.orwendle", curve (pointsJson (40, true))));
    ASSERT_TRUE (result.success) << result.error;
    ASSERT_EQ (result.points.size(), 32u);

    // File entry 31 has x = 1 - 31/40 = 0.225 and y 0.31, the smallest x among the first 32, so it
    // leads the result; entry 0, with x 1.0 and y 0, comes last. If the reader sorted before
    // cutting the list, entry 39 with y 0.39 would lead instead.
    for (size_t i = 0; i < 32; ++i)
    {
        // Point k of the file has y = k / 100; sorted rising, file point 31 comes first.
        EXPECT_NEAR (result.points[i].y, (float) (31 - (int) i) / 100.0f, 1e-6f) << i;
        if (i > 0)
        {
            EXPECT_LE (result.points[i - 1].x, result.points[i].x);
        }
    }

    // Equal x keep their order in the file.
    result = curves::loadCurveFile (write ("ties.orwendle", curve ("[{\"x\": 0.5, \"y\": 0.1}, {\"x\": 0.2, \"y\": 0.2},"
                                                                    " {\"x\": 0.5, \"y\": 0.3}, {\"x\": 0.5, \"y\": 0.4}]")));
    ASSERT_TRUE (result.success);
    ASSERT_EQ (result.points.size(), 4u);
    // The single point at x 0.2 moves to the front. The three at x 0.5 must stay as 0.1, 0.3, 0.4,
    // because points sharing an x form a vertical step and swapping them would change its shape.
    EXPECT_FLOAT_EQ (result.points[0].y, 0.2f);
    EXPECT_FLOAT_EQ (result.points[1].y, 0.1f);
    EXPECT_FLOAT_EQ (result.points[2].y, 0.3f);
    EXPECT_FLOAT_EQ (result.points[3].y, 0.4f);
}

TEST_F (CurveFilesTest, PointFieldsDefaultAndClamp)
{
    // Covers missing fields, values outside the range and values of the wrong kind. The bare 5 is
    // not an object and is dropped without failing the load, so five entries give four points.
    const auto result = curves::loadCurveFile (write ("fields.orwendle", curve (
        "[{\"x\": 0}, {\"x\": 0.5, \"y\": -2, \"c\": 7}, {\"x\": 9, \"y\": 0.25, \"c\": -1e300},"
        " {\"x\": \"0.7\", \"y\": true, \"c\": null}, 5]")));

    ASSERT_TRUE (result.success) << result.error;
    ASSERT_EQ (result.points.size(), 4u);

    struct Expected { float x, y, c; };
    // Text is not converted to a number: if "0.7" were parsed, that point would come third instead
    // of sharing x 0 with the first. Values out of range are clamped, so x 9 becomes 1, y -2
    // becomes 0 and c -1e300 becomes -1.
    const Expected expected[] = { { 0, 1, 0 }, { 0, 1, 0 }, { 0.5f, 0, 1 }, { 1, 0.25f, -1 } };
    // Sorted by x: the missing-y point, the text-x point (x 0, y 1 by default), then the rest.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (result.points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ (result.points[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ (result.points[i].c, expected[i].c) << i;
    }
}

// The name in the file wins when it is non-empty text. An empty name, or one that is not text,
// falls back to the file name without its extension.
TEST_F (CurveFilesTest, NameComesFromTheFileOrItsFileName)
{
    EXPECT_EQ (curves::loadCurveFile (write ("a.orwendle", curve (pointsJson (2)))).name, "Test");

    const auto unnamed = write ("Pump 2.orwendle", "{\"type\": \"orwendle.curve\", \"name\": \"\", \"points\": [{\"x\": 0}]}");
    EXPECT_EQ (curves::loadCurveFile (unnamed).name, "Pump 2");

    const auto noName = write ("Lift.orwendle", "{\"type\": \"orwendle.curve\", \"name\": {\"x\": 1}, \"points\": [{\"x\": 0}]}");
    EXPECT_EQ (curves::loadCurveFile (noName).name, "Lift");
}

//==============================================================================
TEST_F (CurveFilesTest, SaveThenLoadGivesTheSamePoints)
{
    // The points are already in range and sorted by x, because loading clamps and sorts; otherwise
    // the comparison by index below would not hold. The two at x 0.1 also check that a vertical
    // step survives the trip.
    const std::vector<CurvePoint> points { { 0.0f, 0.123456789f, -0.75f }, { 0.1f, 1.0f, 0.3333333f },
                                           { 0.1f, 0.0f, 0.0f }, { 0.999f, 1.0f, 1.0f } };
    const auto file = settings::getCurvesFolder().getChildFile ("Round trip.orwendle");
    juce::String error;

    ASSERT_TRUE (curves::saveCurveFile ("Round trip", points, file, error)) << error;

    const auto result = curves::loadCurveFile (file);
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.name, "Round trip");
    ASSERT_EQ (result.points.size(), points.size());

    for (size_t i = 0; i < points.size(); ++i)
    {
        // Exact equality is meant here: enough digits must be written for each float to read back
        // as the very same value.
        EXPECT_EQ (result.points[i].x, points[i].x) << i;
        EXPECT_EQ (result.points[i].y, points[i].y) << i;
        EXPECT_EQ (result.points[i].c, points[i].c) << i;
    }

    // The file itself: the type, version 1, multi-line with CRLF line ends only.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\"type\": \"orwendle.curve\""));
    EXPECT_TRUE (text.contains ("\"version\": 1"));
    EXPECT_GT (text.indexOf ("\r\n"), 0);
    // Once the CRLF pairs are taken out, any line feed or carriage return still present must have
    // stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
}

// Limits the length of the written numbers without giving up the exact round trip. The points mix
// values with no short binary form, whole numbers and one small enough to be written with an
// exponent.
TEST_F (CurveFilesTest, NumbersAreWrittenWithAtMostFifteenDecimals)
{
    const std::vector<CurvePoint> points { { 0.0f, 0.1f, -0.3333333f }, { 0.0123f, 0.123456789f, 1.0f },
                                           { 0.5f, 1.0e-7f, -1.0f }, { 0.999f, 0.00004f, 0.25f } };
    const auto file = settings::getCurvesFolder().getChildFile ("Decimals.orwendle");
    juce::String error;
    ASSERT_TRUE (curves::saveCurveFile ("Decimals", points, file, error)) << error;

    const auto text = file.loadFileAsString();

    // Every number in the file: digits after its point (before any exponent) at most 15.
    int numbers = 0;
    for (auto line : juce::StringArray::fromLines (text))
    {
        // The lines are indented, so they are trimmed before their key is looked at. This depends
        // on the writer putting each field on a line of its own.
        line = line.trim();
        if (! line.startsWith ("\"x\"") && ! line.startsWith ("\"y\"") && ! line.startsWith ("\"c\""))
            continue;

        // The last field of a point has no comma after it; upToFirstOccurrenceOf then returns the
        // whole rest of the line, so the same expression works for it.
        const auto number = line.fromFirstOccurrenceOf (": ", false, false).upToFirstOccurrenceOf (",", false, false);
        const auto mantissa = number.upToFirstOccurrenceOf ("e", false, true);
        // For 1.000000011686097e-7 the mantissa is 1.000000011686097, which has 15 decimals. A
        // number without a point gives length 0 and fails the lower bound, so whole values must be
        // written as 0.0 or 1.0.
        const auto decimals = mantissa.fromFirstOccurrenceOf (".", false, false).length();
        EXPECT_GE (decimals, 1) << number;
        EXPECT_LE (decimals, 15) << number;
        ++numbers;
    }
    // Four points with three fields each. If the layout changed and the filter above matched
    // nothing, the loop would pass without checking anything, and this count would show it.
    EXPECT_EQ (numbers, 12);

    // The float 0.1 is the double 0.100000001490116119384765625: written to 15 places.
    EXPECT_TRUE (text.contains ("\"y\": 0.100000001490116,")) << text;
    EXPECT_TRUE (text.contains ("\"x\": 0.0,")) << text;
    EXPECT_TRUE (text.contains ("\"c\": 1.0\r\n")) << text;
    EXPECT_TRUE (text.contains ("\"y\": 1.000000011686097e-7,")) << text;

    // And they read back as the same floats.
    const auto result = curves::loadCurveFile (file);
    ASSERT_TRUE (result.success) << result.error;
    ASSERT_EQ (result.points.size(), points.size());
    // Fifteen decimals are enough here: floats near 0.1 lie about 7e-9 apart, far more than the
    // rounding in the last written place.
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ (result.points[i].x, points[i].x) << i;
        EXPECT_EQ (result.points[i].y, points[i].y) << i;
        EXPECT_EQ (result.points[i].c, points[i].c) << i;
    }
}

TEST_F (CurveFilesTest, FilesWithMoreDecimalsStillLoad)
{
    // As the earlier writer wrote them: up to 17 places.
    const auto file = write ("Older.orwendle", "{\r\n  \"type\": \"orwendle.curve\",\r\n  \"version\": 1,\r\n"
                                                "  \"name\": \"Older\",\r\n  \"points\": [\r\n"
                                                "    {\r\n      \"x\": 0.01229999959468842,\r\n"
                                                "      \"y\": 0.1000000014901161,\r\n      \"c\": -0.3333333134651184\r\n    }\r\n  ]\r\n}");
    // Extra digits must not be refused or change the value: 0.01229999959468842 has to become the
    // same float as 0.0123f.
    const auto result = curves::loadCurveFile (file);
    ASSERT_TRUE (result.success) << result.error;
    ASSERT_EQ (result.points.size(), 1u);
    EXPECT_EQ (result.points[0].x, 0.0123f);
    EXPECT_EQ (result.points[0].y, 0.1f);
    EXPECT_EQ (result.points[0].c, -0.3333333f);
}

TEST_F (CurveFilesTest, SaveFailuresReportTheirMessage)
{
    juce::String error;
    const auto file = settings::getCurvesFolder().getChildFile ("x.orwendle");

    // An empty list is turned down before anything is created on disk.
    EXPECT_FALSE (curves::saveCurveFile ("x", {}, file, error));
    EXPECT_EQ (error, "There are no breakpoints to save.");
    EXPECT_FALSE (file.exists());

    // The folder cannot be made: a plain file stands where it should be.
    const auto blocker = folder.getChildFile ("blocked");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // The path leads through a plain file, so the parent folder cannot be created. The message
    // names that folder, not the curve file.
    const auto inside = blocker.getChildFile ("sub").getChildFile ("y.orwendle");
    EXPECT_FALSE (curves::saveCurveFile ("y", { { 0, 0, 0 } }, inside, error));
    EXPECT_EQ (error, "Could not create " + inside.getParentDirectory().getFullPathName());

    // A folder where the file should be: the write cannot replace it.
    const auto occupied = settings::getCurvesFolder().getChildFile ("z.orwendle");
    // Creating the child also creates z.orwendle as its parent folder, so the target of the save
    // is a folder that is not empty.
    ASSERT_TRUE (occupied.getChildFile ("keep").create());
    EXPECT_FALSE (curves::saveCurveFile ("z", { { 0, 0, 0 } }, occupied, error));
    EXPECT_EQ (error, "Could not write " + occupied.getFullPathName());
    // The failed save must leave the contents of that folder alone.
    EXPECT_TRUE (occupied.getChildFile ("keep").existsAsFile());
}

TEST_F (CurveFilesTest, AFailedWriteKeepsTheOlderFileOfThatName)
{
    const auto file = settings::getCurvesFolder().getChildFile ("Keep me.orwendle");
    juce::String error;
    ASSERT_TRUE (curves::saveCurveFile ("Keep me", { { 0, 0.5f, 0 } }, file, error));
    // Kept for two uses: its length sets the size limit below, and its text is what the file must
    // still hold afterwards.
    const auto before = file.loadFileAsString();

    // With 32 points against one in the first save, the new text is far longer than the old and is
    // sure to reach the limit.
    std::vector<CurvePoint> many;
    for (int i = 0; i < 32; ++i)
        many.push_back ({ (float) i / 32.0f, 0.25f, 0.0f });

    // A file-size limit makes the write stop part-way, as a full disk would (root included);
    // with SIGXFSZ ignored the write fails with EFBIG instead of ending the process.
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, since an ordinary process
    // could not raise it again afterwards.
    rlimit limited = saved;
    // Ten bytes above the old size lets the write begin and then stops it midway. The text is
    // plain ASCII, so its length in characters is also its length in bytes.
    limited.rlim_cur = (rlim_t) before.length() + 10;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto written = curves::saveCurveFile ("Keep me", many, file, error);

    // The limit and the signal setting apply to the whole process, so both are put back before the
    // result is checked. The limit goes first: a write past it while SIGXFSZ had its default
    // action would end the process.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (error, "Could not write " + file.getFullPathName());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (curves::findCurveFiles (settings::getCurvesFolder()).size(), 1);
    // No temporary file is left behind either.
    EXPECT_EQ (settings::getCurvesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (CurveFilesTest, TheFileListShowsCurvesOnlyInNaturalOrder)
{
    // The variable has the same name as the namespace. That works because a name in front of :: is
    // looked up among namespaces and types only, so curves::findCurveFiles below still finds the
    // function.
    const auto curves = settings::getCurvesFolder();
    for (const auto* name : { "b.orwendle", "A.orwendle", "pump 10.orwendle", "pump 9.orwendle", "notes.txt",
                              ".pump_temp5f3a.orwendle" })  // what a save cut short leaves behind
        ASSERT_TRUE (curves.getChildFile (name).replaceWithText ("{}"));
    // A folder can carry the extension too, and it must not be listed as a curve.
    ASSERT_TRUE (curves.getChildFile ("folder.orwendle").createDirectory());

    juce::StringArray names;
    for (const auto& file : curves::findCurveFiles (curves))
        names.add (file.getFileName());

    // The order is part of the check: "pump 9" comes before "pump 10" because runs of digits
    // compare as numbers, where plain text order would put the 1 first. The files hold only "{}",
    // so the listing goes by name and does not look at the contents.
    EXPECT_EQ (names, juce::StringArray ({ "A.orwendle", "b.orwendle", "pump 9.orwendle", "pump 10.orwendle" }));
}

//==============================================================================
TEST (CurveNames, SanitisingKeepsOnlyAPrintableFileName)
{
    struct Case { juce::String in; juce::String out; };
    // Some literals are split, as in "\x01" "a", because a hex escape takes in as many hex digits
    // as follow it, and a, b and c are hex digits. Blanks of various kinds become one ordinary
    // space and are trimmed at the ends, whereas control and invisible characters vanish without
    // leaving a gap. Dots are stripped at the start only, so "a.b." stays as it is.
    const Case cases[] = {
        { "Big Pump", "Big Pump" },
        { "a/b\\c", "abc" },
        // A name never starts with a dot: that would be a hidden file, which LOAD does not list.
        { "../../etc/passwd", "etcpasswd" },
        { ".dotted", "dotted" },
        { " . .hidden", "hidden" },
        { "a.b.", "a.b." },
        { "C:\\Windows\\x", "CWindowsx" },
        { "what?*<>|\":", "what" },
        { juce::String ("\x01" "a\x1f" "b\x7f" "c"), "abc" },
        { juce::String (juce::CharPointer_UTF8 ("a\xc2\x85" "b")), "ab" },                       // U+0085 (C1 control)
        { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xae" "evil\xe2\x80\xac" ".exe")), "evil.exe" },  // bidi override
        { juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf" "bom")), "bom" },
        { juce::String (juce::CharPointer_UTF8 ("zero\xe2\x80\x8bwidth")), "zerowidth" },
        { juce::String (juce::CharPointer_UTF8 ("\xc2\xa0 a\xe3\x80\x80\xe2\x80\x83" "b\t \xe2\x80\xaf")), "a b" },
        { juce::String (juce::CharPointer_UTF8 ("a\xe1\x9a\x80\xe2\x81\x9f" "b")), "a b" },      // U+1680, U+205F
        { "tab\there", "tab here" },
        { "line\nbreak", "linebreak" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xab")), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x99\xab")) },
        { "   ", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (curves::sanitiseCurveName (c.in), c.out) << c.in.toStdString();
}

TEST (CurveNames, ANameNeverLeavesTheCurvesFolder)
{
    const auto folder = juce::File::createTempFile ("wendle-curve-names");
    ASSERT_TRUE (folder.createDirectory());

    // Nothing usable is left of these names after sanitising. "? ." loses the question mark and is
    // then just a blank and a dot. The call must return false with a message and not build a file
    // called ".orwendle".
    for (const juce::String& name : juce::StringArray { "..", ".", "", "   ", "/", "\\\\", "? .", "...", " . / .",
                                                        juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xae..")) })
    {
        juce::File file;
        juce::String error;
        EXPECT_FALSE (curves::getCurveFileForName (name, folder, file, error)) << name;
        EXPECT_TRUE (error.isNotEmpty()) << name;
    }

    // These names keep some usable text, so they succeed, but the file must sit directly in the
    // given folder. The tilde cases matter because JUCE on POSIX systems takes a path that starts
    // with ~ as absolute, which would otherwise lead getChildFile away from the folder.
    for (const juce::String& name : juce::StringArray { "../../../tmp/x", "/etc/passwd", "..\\..\\up", "~/home", "~root", "a/../../b" })
    {
        juce::File file;
        juce::String error;
        ASSERT_TRUE (curves::getCurveFileForName (name, folder, file, error)) << name;
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_TRUE (file.hasFileExtension (".orwendle")) << name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << name;
    }

    // Blanks left at the ends or doubled by removed characters are tidied in the file name.
    juce::File file;
    juce::String error;
    // Removing the question mark, slash and star leaves " My  pump ", with a blank at each end and
    // two in the middle.
    ASSERT_TRUE (curves::getCurveFileForName ("? My / pump *", folder, file, error));
    EXPECT_EQ (file.getFileName(), "My pump.orwendle");

    folder.deleteRecursively();
}
