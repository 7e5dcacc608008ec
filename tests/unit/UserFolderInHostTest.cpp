#include <gtest/gtest.h>

#include "HostRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

// The files of the user folder as a careless user, a broken disk or a hostile download can
// leave them, met by the real bundle in wendle-host: a host building the processor (which loads
// the saved default state) and asking whether it has an editor (which builds the editor, and
// with it reads and writes settings.json). Each run has a home folder of its own and a deadline,
// so a plug-in that hangs or runs out of memory fails the test instead of stopping the suite.

using namespace wendle::test;

namespace
{
    struct UserHome
    {
        ScratchFolder scratch;
        const juce::File home = scratch.folder.getChildFile ("home");
        const juce::File userFolder = home.getChildFile (".config/Orvo Synthesizer/orvo-wendle");
        const juce::File settingsFile = userFolder.getChildFile ("settings.json");
        const juce::File keptSettings = userFolder.getChildFile ("settings.json.unreadable");
        const juce::File defaultState = userFolder.getChildFile ("default-state.xml");

        UserHome() { userFolder.createDirectory(); }
    };

    // What the test puts where a user file should be.
    struct Damage
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        bool keptBytesAreComparable;   // a regular file, whose bytes must be kept as they were
    };

    bool writeText (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }
    bool linkToDevZero (const juce::File& file) { return symlink ("/dev/zero", file.getFullPathName().toRawUTF8()) == 0; }
    bool makeFifo (const juce::File& file) { return mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0; }
    // Sparse: the size without the disk space.
    bool makeHuge (const juce::File& file, off_t bytes)
    {
        return writeText (file, "<OrvoWendleState>") && truncate (file.getFullPathName().toRawUTF8(), bytes) == 0;
    }

    bool isFifo (const juce::File& file)
    {
        struct stat info {};
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    bool isLinkToDevZero (const juce::File& file)
    {
        char target[64] = {};
        return readlink (file.getFullPathName().toRawUTF8(), target, sizeof (target) - 1) > 0
            && juce::String (target) == "/dev/zero";
    }

    // The value printed for the parameter named name, or an empty text.
    juce::String printedValue (const GuardedHostResult& result, const juce::String& name)
    {
        for (const auto& row : taggedLines (result.output, "param"))
            if (row[3] == name)
                return row[4];
        return {};
    }
}

TEST (UserFolderInHost, ADefaultStateThatCannotBeReadLeavesANewInstanceAtTheFactoryState)
{
    const juce::String valid ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<OrvoWendleState stateVersion=\"1\"><PARAM id=\"wendle_depth_mid\" value=\"0.25\"/></OrvoWendleState>\n");

    const Damage cases[] = {
        { "a link to /dev/zero", linkToDevZero, false },
        { "a FIFO", makeFifo, false },
        { "3 GB", [] (const juce::File& f) { return makeHuge (f, (off_t) 3 << 30); }, true },
        { "just over the 16 MB cap",
          [&] (const juce::File& f) { return writeText (f, valid + juce::String::repeatedString (" ", 16 * 1024 * 1024)); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UserHome user;
        ASSERT_TRUE (c.make (user.defaultState));

        const auto result = runHostWithHome (user.home, { "state", bundlePath().getFullPathName(),
                                                          "--save", user.scratch.path ("out.state") });
        if (! result.succeeded())
        {
            ADD_FAILURE() << result.describe();
            continue;
        }
        EXPECT_NEAR (printedValue (result, "Depth (Mid)").getDoubleValue(), 0.7, 1e-5) << "the factory depth";

        // The file is left as it was: removing it is the user's choice (CLEAR).
        if (c.keptBytesAreComparable)
            EXPECT_TRUE (user.defaultState.existsAsFile());
        else
            EXPECT_TRUE (isFifo (user.defaultState) || isLinkToDevZero (user.defaultState));
    }

    // A real default state still loads, also one just under the cap.
    for (const auto& text : { valid, valid + juce::String::repeatedString (" ", 16 * 1024 * 1024 - 1000) })
    {
        UserHome user;
        ASSERT_TRUE (writeText (user.defaultState, text));
        const auto result = runHostWithHome (user.home, { "state", bundlePath().getFullPathName(),
                                                          "--save", user.scratch.path ("out.state") });
        ASSERT_TRUE (result.succeeded()) << result.describe();
        EXPECT_NEAR (printedValue (result, "Depth (Mid)").getDoubleValue(), 0.25, 1e-5) << text.length();
    }
}

TEST (UserFolderInHost, TheEditorOpensOverASettingsFileItCannotReadAndKeepsThatFile)
{
    const auto noise = [] (const juce::File& f)
    {
        juce::MemoryBlock bytes (4096);
        juce::Random random (7);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        return f.replaceWithData (bytes.getData(), bytes.getSize());
    };

    const Damage cases[] = {
        // JUCE's JSON reader recurses once per level: this ran the host out of stack.
        { "100 000 nested arrays", [] (const juce::File& f) { return writeText (f, juce::String::repeatedString ("[", 100000)); }, true },
        { "a link to /dev/zero", linkToDevZero, false },
        { "a FIFO", makeFifo, false },
        { "broken JSON", [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}, oops"); }, true },
        { "cut short", [] (const juce::File& f) { return writeText (f, "{\r\n  \"theme\": {\r\n    \"low\": \"ff10"); }, true },
        { "noise", noise, true },
        { "over the 1 MB cap",
          [] (const juce::File& f) { return writeText (f, "{\"theme\": {\"mode\": \"light\"}}" + juce::String::repeatedString (" ", 1 << 20)); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UserHome user;
        ASSERT_TRUE (c.make (user.settingsFile));
        // An older copy of that name is replaced by this one.
        ASSERT_TRUE (writeText (user.keptSettings, "older copy"));

        juce::MemoryBlock before;
        if (c.keptBytesAreComparable)
        {
            ASSERT_TRUE (user.settingsFile.loadFileAsData (before));
        }

        const auto result = runHostWithHome (user.home, { "info", bundlePath().getFullPathName(), "--editor" });
        if (! result.succeeded())
        {
            ADD_FAILURE() << result.describe();
            continue;
        }
        ASSERT_EQ (taggedLines (result.output, "editor").size(), 1u) << result.output;
        EXPECT_EQ (taggedLines (result.output, "editor")[0][1], "yes");

        // The editor wrote its width into a fresh file...
        const auto written = juce::JSON::parse (user.settingsFile.loadFileAsString());
        EXPECT_EQ ((int) written["window"]["width"], 1020) << user.settingsFile.loadFileAsString();

        // ...after keeping the file it could not read beside it, as it was.
        if (c.keptBytesAreComparable)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (user.keptSettings.loadFileAsData (kept));
            EXPECT_TRUE (kept == before);
        }
        else
        {
            EXPECT_TRUE (isFifo (user.keptSettings) || isLinkToDevZero (user.keptSettings));
        }
    }
}

TEST (UserFolderInHost, OpeningTheEditorAgainLeavesAnUnchangedSettingsFileAlone)
{
    UserHome user;
    const juce::String settings ("{\r\n  \"theme\": {\r\n    \"low\": \"ff1a73ff\",\r\n    \"mid\": \"ffff2d78\",\r\n"
                                 "    \"high\": \"ff00cc44\",\r\n    \"mode\": \"light\"\r\n  },\r\n"
                                 "  \"window\": {\r\n    \"width\": 1200\r\n  }\r\n}");
    ASSERT_TRUE (writeText (user.settingsFile, settings));
    const juce::Time longAgo (2001, 0, 1, 12, 0);
    ASSERT_TRUE (user.settingsFile.setLastModificationTime (longAgo));

    for (int run = 0; run < 2; ++run)
    {
        const auto result = runHostWithHome (user.home, { "info", bundlePath().getFullPathName(), "--editor" });
        ASSERT_TRUE (result.succeeded()) << result.describe();
    }

    EXPECT_EQ (user.settingsFile.loadFileAsString(), settings);
    EXPECT_EQ (user.settingsFile.getLastModificationTime().toISO8601 (true), longAgo.toISO8601 (true)) << "the file was written again";
    EXPECT_FALSE (user.keptSettings.exists());
}
