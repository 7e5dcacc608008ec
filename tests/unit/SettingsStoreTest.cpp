/*
 * Checks how the settings store reads, merges and replaces one JSON file, and how a theme is
 * turned into JSON and back. The fixture points the store at a temporary folder through a
 * process-wide override; a test then puts raw text or an odd file there, calls a load or save
 * function and looks at the result on disk without going through the store. The later tests break
 * the write, the rename or the read itself. Reads that might hang run in a child process, which
 * reports back through its end state.
 */
#include <gtest/gtest.h>

#include "editor/SettingsStore.h"
#include "editor/ThemeConfig.h"
#include "support/ChildProcessGuard.h"

#include <climits>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace wendle;

namespace
{
    // Every test works in a fresh folder of its own, never in the user's real one.
    class SettingsStoreTest : public ::testing::Test
    {
    protected:
        // The folder is only named here, not created. Tests rely on that to show that a read
        // creates nothing and that the first save creates what it needs.
        void SetUp() override
        {
            // A fresh name per test: ctest runs the tests as parallel processes.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("wendle-settings-test-" + juce::Uuid().toString());
            settings::setSettingsFolderOverrideForTesting (folder);
        }

        // The override is shared state, so it is reset even where a test pointed it somewhere
        // else. The member still names the test's root folder then, so deleting it removes that
        // test's files too.
        void TearDown() override
        {
            settings::setSettingsFolderOverrideForTesting ({});
            folder.deleteRecursively();
        }

        // The ASSERT macros return from this helper only, not from the calling test, and they need
        // a void function. An existing folder counts as success, so the helper can be called again
        // within one test.
        void writeRaw (const juce::String& text)
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (settings::getSettingsFile().replaceWithText (text));
        }

        // Parses the file directly, so a mistake shared by the store's save and load cannot hide
        // itself. Text that does not parse gives a void var, on which a lookup by key gives void
        // as well.
        juce::var readBack() const { return juce::JSON::parse (settings::getSettingsFile()); }

        // Files in the folder other than settings.json: leftovers of a write.
        int countStrayFiles() const
        {
            // Folders count too, but the search does not go into them. A folder named
            // settings.json is therefore not counted, nor is its content, which the failed rename
            // test depends on.
            int stray = 0;
            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                if (f.getFileName() != "settings.json")
                    ++stray;
            return stray;
        }

        juce::File folder;
    };

    // Two vars that hold objects compare equal only when they share the same object, so separately
    // parsed trees are compared as single-line text. The order of the keys counts in this
    // comparison.
    juce::String toJson (const juce::var& v) { return juce::JSON::toString (v, true); }
}

//==============================================================================
TEST_F (SettingsStoreTest, PathsLieInTheUserFolderAndReadingCreatesNothing)
{
    EXPECT_EQ (settings::getSettingsFolder(), folder);
    EXPECT_EQ (settings::getSettingsFile(), folder.getChildFile ("settings.json"));
    EXPECT_EQ (settings::getDefaultStateFile(), folder.getChildFile ("default-state.xml"));

    // The object is used without a null check, so this also requires that a missing file gives an
    // empty object and not a void var.
    EXPECT_EQ (settings::loadSettings().getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ (settings::loadThemeConfig(), theme::ThemeConfig());
    EXPECT_TRUE (settings::loadDismissedVersion().isEmpty());
    EXPECT_EQ (settings::loadWindowWidth(), 0);
    // This has to come after the loads above and before any save: it shows that none of them
    // created the folder as a side effect.
    EXPECT_FALSE (folder.exists());
}

TEST_F (SettingsStoreTest, CurvesFolderIsCreatedOnDemand)
{
    const auto curves = settings::getCurvesFolder();
    EXPECT_EQ (curves, folder.getChildFile ("curves"));
    EXPECT_TRUE (curves.isDirectory());
}

TEST_F (SettingsStoreTest, FileThatIsNotAnObjectReadsEmptyAndIsReplacedOnWrite)
{
    // Covers an array, an object cut off before its closing braces, an empty file, bare values and
    // plain noise. The cut-off object names the light theme, so a parser that kept what it had
    // read so far would fail the dark check below.
    for (auto text : { "[1, 2, 3]", "{\"theme\": {\"mode\": \"light\"", "", "42", "\"text\"", "null", "garbage" })
    {
        SCOPED_TRACE (text);
        writeRaw (text);

        EXPECT_EQ (settings::loadSettings().getDynamicObject()->getProperties().size(), 0);
        EXPECT_TRUE (settings::loadThemeConfig().dark);
        // Reading leaves the file alone.
        EXPECT_EQ (settings::getSettingsFile().loadFileAsString(), text);

        ASSERT_TRUE (settings::saveWindowWidth (900));
        const auto written = readBack();
        ASSERT_TRUE (written.isObject());
        // The whole file is compared, not just the width, so nothing salvaged from the bad text
        // may turn up beside the new key.
        EXPECT_EQ (toJson (written), toJson (juce::JSON::parse ("{\"window\": {\"width\": 900}}")));
    }
}

TEST_F (SettingsStoreTest, WritingOneKeyKeepsTheOthers)
{
    // The key "future" has no load or save function in these tests. Its mix of number, boolean and
    // nested object shows that a save carries over values it does not interpret.
    writeRaw ("{\"theme\": {\"low\": \"ff102030\", \"mode\": \"light\"},"
              " \"update\": {\"dismissedVersion\": \"2026.09.001\"},"
              " \"future\": [1.5, true, {\"x\": \"y\"}]}");
    const auto before = settings::loadSettings();

    ASSERT_TRUE (settings::saveWindowWidth (1234));

    const auto after = readBack();
    EXPECT_EQ (toJson (after["theme"]), toJson (before["theme"]));
    EXPECT_EQ (toJson (after["update"]), toJson (before["update"]));
    EXPECT_EQ (toJson (after["future"]), toJson (before["future"]));
    EXPECT_EQ (settings::loadWindowWidth(), 1234);
    EXPECT_EQ (settings::loadDismissedVersion(), "2026.09.001");
}

TEST_F (SettingsStoreTest, WrittenFileIsMultiLineCrlfWithoutByteOrderMark)
{
    // Two saves are needed: the first creates the file, the second reads that file back, adds a
    // key and writes it all again. Line ends doubled or lost on the second pass would show up
    // below.
    ASSERT_TRUE (settings::saveDismissedVersion ("2026.09.001"));
    ASSERT_TRUE (settings::saveWindowWidth (800));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (settings::getSettingsFile().loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    ASSERT_GT (size, 0u);
    EXPECT_EQ (data[0], '{');   // no byte-order mark

    int lineEnds = 0;
    // Both directions are checked: a line feed needs a carriage return before it, and a carriage
    // return needs a line feed after it. The index tests keep the look to either side inside the
    // buffer.
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
        {
            ++lineEnds;
            EXPECT_TRUE (i > 0 && data[i - 1] == '\r') << "bare LF at byte " << i;
        }
        else if (data[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < size && data[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }

    EXPECT_GE (lineEnds, 4);   // one key per line, not all on one line
}

TEST_F (SettingsStoreTest, DismissedVersionReplacesTheWholeUpdateObject)
{
    // Unlike the top-level keys, which are merged, this object is replaced as a whole, so "other"
    // must be gone after the save.
    writeRaw ("{\"update\": {\"dismissedVersion\": \"old\", \"other\": 1}}");

    ASSERT_TRUE (settings::saveDismissedVersion ("2026.10.002"));
    EXPECT_EQ (settings::loadDismissedVersion(), "2026.10.002");
    EXPECT_EQ (toJson (readBack()["update"]), toJson (juce::JSON::parse ("{\"dismissedVersion\": \"2026.10.002\"}")));

    writeRaw ("{\"update\": \"not an object\"}");
    EXPECT_TRUE (settings::loadDismissedVersion().isEmpty());
}

TEST_F (SettingsStoreTest, WindowWidthReadsZeroWhenUnusable)
{
    struct Case { const char* json; int expected; };
    // Zero stands for no usable width, whether the value is text, the key is missing or "window"
    // is not an object. A fraction is cut off, not rounded: 1100.75 gives 1100.
    const Case cases[] {
        { "{\"window\": {\"width\": 1100}}", 1100 },
        { "{\"window\": {\"width\": \"wide\"}}", 0 },
        { "{\"window\": {}}", 0 },
        { "{\"window\": 1100}", 0 },
        { "{\"window\": {\"width\": 1100.75}}", 1100 },
        // Far outside int: clamped instead of an undefined conversion.
        { "{\"window\": {\"width\": 1e300}}", INT_MAX },
        { "{\"window\": {\"width\": -1e300}}", INT_MIN },
    };

    for (auto& c : cases)
    {
        writeRaw (c.json);
        EXPECT_EQ (settings::loadWindowWidth(), c.expected) << c.json;
    }
}

//==============================================================================
TEST_F (SettingsStoreTest, ThemeRoundTripsThroughTheFile)
{
    // Each field differs from its default, so one that save or load left out would come back as
    // the default and fail the comparison.
    theme::ThemeConfig config;
    config.low = juce::Colour (0xff2f6f4f);
    config.mid = juce::Colour (0xffd6453d);
    config.high = juce::Colour (0xff8a5a00);
    config.dark = false;

    writeRaw ("{\"window\": {\"width\": 700}}");
    ASSERT_TRUE (config.save());

    EXPECT_EQ (settings::loadThemeConfig(), config);
    EXPECT_EQ (settings::loadWindowWidth(), 700);

    const auto theme = readBack()["theme"];
    // Colours are stored as eight hex digits with alpha first, which is why an opaque colour
    // starts with ff.
    EXPECT_EQ (theme["low"].toString(), "ff2f6f4f");
    EXPECT_EQ (theme["mid"].toString(), "ffd6453d");
    EXPECT_EQ (theme["high"].toString(), "ff8a5a00");
    EXPECT_EQ (theme["mode"].toString(), "light");
    EXPECT_EQ (theme::ThemeConfig().toVar()["mode"].toString(), "dark");
}

TEST (ThemeConfigJson, ColourTextAndModeParsing)
{
    const theme::ThemeConfig defaults;

    struct Case { const char* json; juce::uint32 low; bool dark; };
    // A colour is taken only from text whose alpha is not zero; anything else keeps the default.
    // The number 4278194224 is 0xff001030, which has full alpha, so it is its type alone that
    // rules it out. The mode ignores case and surrounding blanks, and an unknown word leaves the
    // theme dark.
    const Case cases[] {
        { "{\"low\": \"  ff102030 \"}", 0xff102030, true },       // blanks trimmed
        { "{\"low\": \"80102030\"}", 0x80102030, true },          // translucent is allowed
        { "{\"low\": \"00102030\"}", defaults.low.getARGB(), true },   // zero alpha: unusable
        { "{\"low\": \"102030\"}", defaults.low.getARGB(), true },     // six digits: alpha 0
        { "{\"low\": \"   \"}", defaults.low.getARGB(), true },
        { "{\"low\": 4278194224}", defaults.low.getARGB(), true },     // a number, not text
        { "{\"mode\": \" LIGHT \"}", defaults.low.getARGB(), false },
        { "{\"mode\": \"Dark\"}", defaults.low.getARGB(), true },
        { "{\"mode\": \"dim\"}", defaults.low.getARGB(), true },
        { "{\"mode\": 0}", defaults.low.getARGB(), true },
        { "[\"light\"]", defaults.low.getARGB(), true },
        { "\"light\"", defaults.low.getARGB(), true },
    };

    for (auto& c : cases)
    {
        // fromString also accepts a bare value at the top level, which parse rejects, so the last
        // case reaches fromVar as a real string.
        const auto config = theme::ThemeConfig::fromVar (juce::JSON::fromString (c.json));
        EXPECT_EQ (config.low.getARGB(), c.low) << c.json;
        EXPECT_EQ (config.dark, c.dark) << c.json;
        EXPECT_EQ (config.mid, defaults.mid) << c.json;
        EXPECT_EQ (config.high, defaults.high) << c.json;
    }

    EXPECT_EQ (theme::ThemeConfig::fromVar ({}), defaults);
}

TEST (ThemeConfigJson, DefaultsMatchTheirDocumentedValues)
{
    const theme::ThemeConfig defaults;
    // The numbers are written out so that a changed default fails here. The unchanged-value test
    // at the end of the file spells the same colours as text and depends on them too.
    EXPECT_EQ (defaults.low.getARGB(), 0xff1a73ffu);
    EXPECT_EQ (defaults.mid.getARGB(), 0xffff2d78u);
    EXPECT_EQ (defaults.high.getARGB(), 0xff00cc44u);
    EXPECT_TRUE (defaults.dark);
}

//==============================================================================
TEST_F (SettingsStoreTest, FailedWriteOfTheTemporaryFileLeavesTheOldFile)
{
    const juce::String old ("{\"theme\": {\"mode\": \"light\"}, \"window\": {\"width\": 900}}");
    writeRaw (old);

    // A file-size limit makes the write stop part-way, as a full disk would. Root is bound by
    // it too. SIGXFSZ would end the process; ignored, the write fails with EFBIG instead.
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges. The 200-digit version alone is longer than 32 bytes.
    limited.rlim_cur = 32;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    // The result is kept and checked later because the limit covers the whole process. An
    // assertion that returned here would leave it in force for whatever runs next, including the
    // test program's own output files.
    const auto written = settings::saveDismissedVersion (juce::String::repeatedString ("9", 200));

    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (settings::getSettingsFile().loadFileAsString(), old);
    EXPECT_EQ (countStrayFiles(), 0);
}

TEST_F (SettingsStoreTest, FailedRenameOverTheTargetReportsFailure)
{
    // A folder with content where settings.json should be: the rename cannot replace it.
    const auto target = settings::getSettingsFile();
    ASSERT_TRUE (target.createDirectory());
    // The content matters: a rename could replace an empty folder on some systems, but not one
    // that holds a file.
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("keep"));

    EXPECT_FALSE (settings::saveWindowWidth (900));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "keep");
    EXPECT_EQ (countStrayFiles(), 0);
}

TEST_F (SettingsStoreTest, FolderThatCannotBeCreatedReportsFailure)
{
    // A plain file stands where a parent folder should be.
    ASSERT_TRUE (folder.createDirectory());
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // A folder below a plain file cannot be created, whatever rights the user has, so this also
    // works when the tests run as root.
    settings::setSettingsFolderOverrideForTesting (blocker.getChildFile ("orvo-wendle"));

    EXPECT_FALSE (settings::saveWindowWidth (900));
    EXPECT_FALSE (theme::ThemeConfig().save());
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

//==============================================================================
// Files the store cannot read: a settings.json left by a careless user, a broken disk or a
// hostile download. Each read runs in a child process with a deadline and a memory limit, so a
// read that blocks or grows without end fails the test instead of hanging it.
namespace
{
    using wendle::testing::runInChildProcess;

    struct UnreadableCase
    {
        const char* what;
        // Puts the odd file at the given path and tells whether that worked. The path must be
        // free, because symlink and mkfifo fail on an existing name.
        std::function<bool (const juce::File&)> make;
    };

    // Writes the text without a byte-order mark and leaves its line ends alone, so a case contains
    // just the characters it spells out.
    bool writeText (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }

    std::vector<UnreadableCase> unreadableSettingsFiles()
    {
        // Where a case holds a readable light theme next to the trouble, a partial read would show
        // up as a theme that differs from the default. The padded object is 28 characters plus
        // 1048576 blanks, just over the cap.
        return {
            { "100 000 nested arrays", [] (const juce::File& f) { return writeText (f, juce::String::repeatedString ("[", 100000)); } },
            { "nesting hidden in a kept key",
              [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}, \"x\": "
                                                              + juce::String::repeatedString ("[", 60000) + "}"); } },
            { "a link to /dev/zero", [] (const juce::File& f) { return symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
            { "a FIFO", [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; } },
            { "a valid object over the 1 MB cap",
              [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}}" + juce::String::repeatedString (" ", 1 << 20)); } },
            { "a number too long for the reader",
              [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}, \"n\": " + juce::String::repeatedString ("9", 40) + "}"); } },
        };
    }

    // Gives a bool instead of using EXPECT because it runs in the child, where a recorded test
    // failure would not reach the parent.
    bool readsAsEmpty()
    {
        return settings::loadSettings().getDynamicObject()->getProperties().isEmpty()
            && settings::loadThemeConfig() == theme::ThemeConfig()
            && settings::loadWindowWidth() == 0;
    }
}

TEST_F (SettingsStoreTest, FilesThatCannotBeReadGiveTheDefaultsWithoutBlockingOrGrowing)
{
    for (const auto& c : unreadableSettingsFiles())
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.make (settings::getSettingsFile()));

        const auto end = runInChildProcess (readsAsEmpty);
        EXPECT_TRUE (wendle::testing::passed (end)) << end.describe();

        ASSERT_TRUE (folder.deleteRecursively());
    }

    // Under the cap, a file padded with blanks is still read.
    writeRaw ("{\"theme\": {\"mode\": \"light\"}}" + juce::String::repeatedString (" ", (1 << 20) - 100));
    EXPECT_FALSE (settings::loadThemeConfig().dark);
}

TEST_F (SettingsStoreTest, AFileThatCannotBeReadIsKeptBesideTheNewOneBeforeTheFirstWrite)
{
    auto cases = unreadableSettingsFiles();
    cases.push_back ({ "broken JSON", [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}, oops"); } });
    cases.push_back ({ "cut short", [] (const juce::File& f) { return writeText (f, "{\r\n  \"theme\": {\r\n    \"low\": \"ff10"); } });
    cases.push_back ({ "noise", [] (const juce::File& f)
    {
        juce::MemoryBlock bytes (2048);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        juce::Random (3).fillBitsRandomly (bytes.getData(), bytes.getSize());
        return f.replaceWithData (bytes.getData(), bytes.getSize());
    } });
    cases.push_back ({ "a JSON array", [] (const juce::File& f) { return writeText (f, "[\"light\"]"); } });

    const auto kept = folder.getChildFile ("settings.json.unreadable");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.make (settings::getSettingsFile()));
        // A copy from an earlier incident is already there, so the move has to replace it and not
        // stop because the name is taken.
        ASSERT_TRUE (writeText (kept, "an older copy"));

        struct stat original {};
        // lstat looks at the entry itself. For the link, stat would follow it and describe
        // /dev/zero, and the comparison would no longer tell whether the link was moved.
        ASSERT_EQ (lstat (settings::getSettingsFile().getFullPathName().toRawUTF8(), &original), 0);

        // A save reads the old file first in order to merge, so it can block or grow just like a
        // load and needs the same guard.
        const auto end = runInChildProcess ([] { return settings::saveWindowWidth (900); });
        ASSERT_TRUE (wendle::testing::passed (end)) << end.describe();

        // The same file (link, FIFO or bytes) under the other name, the new one beside it.
        struct stat moved {};
        ASSERT_EQ (lstat (kept.getFullPathName().toRawUTF8(), &moved), 0);
        // The same inode means the file was renamed, not copied. Copying would have to read it,
        // which might never end for the link or the FIFO.
        EXPECT_EQ (moved.st_ino, original.st_ino);
        EXPECT_EQ (moved.st_size, original.st_size);
        EXPECT_EQ (toJson (readBack()), toJson (juce::JSON::parse ("{\"window\": {\"width\": 900}}")));

        // The next write finds a readable file and keeps the copy as it is.
        ASSERT_TRUE (settings::saveDismissedVersion ("2026.09.001"));
        struct stat still {};
        ASSERT_EQ (lstat (kept.getFullPathName().toRawUTF8(), &still), 0);
        EXPECT_EQ (still.st_ino, original.st_ino);
        EXPECT_EQ (settings::loadWindowWidth(), 900);

        ASSERT_TRUE (folder.deleteRecursively());
    }
}

TEST_F (SettingsStoreTest, AnEmptyOrMissingFileIsNotKept)
{
    EXPECT_TRUE (settings::saveWindowWidth (900));
    ASSERT_TRUE (settings::getSettingsFile().replaceWithText (""));
    // Leaves an existing file alone and makes an empty one if there is none, so the next save
    // meets an empty file either way.
    ASSERT_TRUE (settings::getSettingsFile().create());
    // The width differs from the first save, so reading 901 proves that this save was really
    // written over the empty file.
    EXPECT_TRUE (settings::saveWindowWidth (901));
    EXPECT_EQ (settings::loadWindowWidth(), 901);
    EXPECT_FALSE (folder.getChildFile ("settings.json.unreadable").exists());
}

TEST_F (SettingsStoreTest, AFileThatCannotBeKeptIsNotOverwritten)
{
    // A folder that cannot be replaced stands where the copy would go.
    writeRaw ("{ broken");
    const auto kept = folder.getChildFile ("settings.json.unreadable");
    // Creating the file also creates its parents, which turns the name of the copy into a folder
    // with content that a rename cannot replace.
    ASSERT_TRUE (kept.getChildFile ("inside").create());

    // Keeping the old bytes comes before saving: if they cannot be moved aside, the save reports
    // failure and leaves them in place.
    EXPECT_FALSE (settings::saveWindowWidth (900));
    EXPECT_EQ (settings::getSettingsFile().loadFileAsString(), "{ broken");
    EXPECT_TRUE (kept.getChildFile ("inside").existsAsFile());
}

TEST_F (SettingsStoreTest, AValueThatDidNotChangeIsNotWrittenAgain)
{
    // Months count from 0, so this is 1 January. A date years back makes a rewrite visible even
    // where file times are coarse.
    const juce::Time longAgo (2001, 0, 1, 12, 0);

    // In the file as this store writes it, and as a person might have written it by hand.
    ASSERT_TRUE (settings::saveWindowWidth (1200));
    ASSERT_TRUE (theme::ThemeConfig().save());
    const auto written = settings::getSettingsFile().loadFileAsString();

    // The second text holds the same values on a single line. It would differ from the store's own
    // layout, so the check for a change has to compare values, not file text.
    for (const auto& text : { written, juce::String ("{\"window\": {\"width\": 1200}, \"theme\": {\"low\": \"ff1a73ff\", "
                                                     "\"mid\": \"ffff2d78\", \"high\": \"ff00cc44\", \"mode\": \"dark\"}}") })
    {
        writeRaw (text);
        // Set after the text is written, since writing would put the current time on the file
        // again.
        ASSERT_TRUE (settings::getSettingsFile().setLastModificationTime (longAgo));

        EXPECT_TRUE (settings::saveWindowWidth (1200));
        EXPECT_TRUE (theme::ThemeConfig().save());
        EXPECT_EQ (settings::getSettingsFile().getLastModificationTime().toISO8601 (true), longAgo.toISO8601 (true));
        EXPECT_EQ (settings::getSettingsFile().loadFileAsString(), text);
    }

    // A change is written, and only the key that changed is new.
    EXPECT_TRUE (settings::saveWindowWidth (1300));
    EXPECT_NE (settings::getSettingsFile().getLastModificationTime().toISO8601 (true), longAgo.toISO8601 (true));
    EXPECT_EQ (settings::loadWindowWidth(), 1300);
    EXPECT_EQ (settings::loadThemeConfig(), theme::ThemeConfig());
}
