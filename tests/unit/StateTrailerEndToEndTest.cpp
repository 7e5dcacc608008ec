#include <gtest/gtest.h>

#include "HostRunner.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <cstring>
#include <limits>

using namespace wendle::test;

// The VST3 wrapper ends the component chunk with a trailer of its own:
//   [our state] [int64 0] [private data] [int64 private data size] "JUCEPrivateData"
// A DAW stores the chunk in its project file and hands it back as it is. These tests corrupt the
// chunk the real bundle saved and load it through wendle-host, as a DAW opening the project would.
namespace
{
    constexpr const char* identifier = "JUCEPrivateData";
    constexpr size_t identifierSize = 15;
    constexpr size_t sizeFieldEnd = identifierSize + sizeof (std::uint64_t);

    std::uint64_t storedSize (const juce::MemoryBlock& chunk)
    {
        std::uint64_t size = 0;
        std::memcpy (&size, static_cast<const char*> (chunk.getData()) + chunk.getSize() - sizeFieldEnd, sizeof (size));
        return juce::ByteOrder::swapIfBigEndian (size);
    }

    juce::MemoryBlock withStoredSize (juce::MemoryBlock chunk, std::uint64_t size)
    {
        size = juce::ByteOrder::swapIfBigEndian (size);
        std::memcpy (static_cast<char*> (chunk.getData()) + chunk.getSize() - sizeFieldEnd, &size, sizeof (size));
        return chunk;
    }

    // The chunk with its private data replaced, the trailer written as the wrapper writes it.
    juce::MemoryBlock withPrivateData (const juce::MemoryBlock& chunk, const juce::MemoryBlock& privateData)
    {
        const auto inner = chunk.getSize() - sizeFieldEnd - sizeof (std::uint64_t) - (size_t) storedSize (chunk);
        juce::MemoryOutputStream out;
        out.write (chunk.getData(), inner);
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) privateData.getSize());
        out << identifier;
        return out.getMemoryBlock();
    }

    juce::String parameterText (const HostResult& result, const char* name)
    {
        for (const auto& p : taggedLines (result.output, "param"))
            if (p[3] == name)
                return p[5];
        return "<missing>";
    }

    // Signals do not reach the exit code through juce::ChildProcess, so a crash is also looked for
    // as a run that never printed its parameters.
    void expectCleanRun (const HostResult& result)
    {
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (taggedLines (result.output, "param").size(), 330u) << result.output;
        EXPECT_FALSE (result.output.contains ("AddressSanitizer")) << result.output;
        EXPECT_FALSE (result.output.contains ("runtime error")) << result.output;
    }

    class StateTrailer : public ::testing::Test
    {
    protected:
        ScratchFolder scratch;
        const juce::String bundle = bundlePath().getFullPathName();
        juce::MemoryBlock saved;
        HostResult savedRun;

        void SetUp() override
        {
            const auto file = scratch.path ("saved.chunk");
            savedRun = runHost ({ "state", bundle, "--save", file, "--raw",
                                           "--set", "wendle_depth_low=0.31", "--set", "curve_grid=16",
                                           "--set", "Bypass=@1" });
            ASSERT_EQ (savedRun.exitCode, 0) << savedRun.output;
            ASSERT_TRUE (juce::File (file).loadFileAsData (saved));
            ASSERT_GT (saved.getSize(), 64u);
        }

        HostResult load (const juce::MemoryBlock& chunk)
        {
            const auto file = scratch.path ("corrupt.chunk");
            juce::File (file).replaceWithData (chunk.getData(), chunk.getSize());
            return runHost ({ "state", bundle, "--load", file, "--raw" });
        }
    };
}

TEST_F (StateTrailer, SavedChunkEndsInTheWrappersTrailer)
{
    const auto* bytes = static_cast<const char*> (saved.getData());
    ASSERT_EQ (juce::String (bytes + saved.getSize() - identifierSize, identifierSize), identifier);

    // The stored size covers the private data between the zero gap and the size itself.
    const auto size = storedSize (saved);
    ASSERT_GT (size, 0u);
    ASSERT_LT (size, saved.getSize());
    std::uint64_t gap = 1;
    std::memcpy (&gap, bytes + saved.getSize() - sizeFieldEnd - size - sizeof (gap), sizeof (gap));
    EXPECT_EQ (gap, 0u);

    const auto privateData = juce::ValueTree::readFromData (bytes + saved.getSize() - sizeFieldEnd - size, (size_t) size);
    EXPECT_TRUE (privateData.hasType ("JUCEPrivateData"));
    EXPECT_TRUE ((bool) privateData.getProperty ("Bypass"));
}

TEST_F (StateTrailer, CorrectTrailerRestoresTheStateAndBypass)
{
    const auto result = load (saved);
    expectCleanRun (result);
    EXPECT_NEAR (parameterText (result, "Depth (Low)").getDoubleValue(), 0.31, 1e-5);
    EXPECT_EQ (parameterText (result, "Curve Grid"), "16");
    EXPECT_EQ (parameterText (result, "Bypass"), "On");

    // Every parameter as it was saved, the wrapper's Bypass among them.
    const auto before = taggedLines (savedRun.output, "param");
    const auto after = taggedLines (result.output, "param");
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i].joinIntoString ("\t"), before[i].joinIntoString ("\t"));
}

TEST_F (StateTrailer, AnyStoredSizeLoadsTheStateInsideWithoutReadingOutsideTheChunk)
{
    const auto trueSize = storedSize (saved);
    const auto chunkSize = (std::uint64_t) saved.getSize();
    const auto max = std::numeric_limits<std::uint64_t>::max();

    // A size that fits is taken as the trailer: the wrapper reads its private data from where the
    // size points, within the chunk, and hands our reader the bytes before it, which hold our
    // state (and load) or a cut of it (and leave the state as it was). A size that does not fit is
    // no trailer: the whole chunk goes to our reader, which reads the state at its start. Bypass
    // comes back only where the private data still reads as the wrapper's.
    enum Outcome { loaded, unchanged };
    struct Case { const char* what; std::uint64_t size; Outcome state; bool bypass; };
    const Case cases[] = {
        { "0", 0, loaded, false },
        { "the true size", trueSize, loaded, true },
        { "the true size - 1", trueSize - 1, loaded, true },   // the type name loses a letter
        { "the true size + 1", trueSize + 1, loaded, false },  // the private data starts in the gap
        { "the largest that fits", chunkSize - 31, unchanged, false },
        { "the smallest that does not fit", chunkSize - 30, loaded, false },
        { "the chunk size", chunkSize, loaded, false },
        { "2^32 - 16", 0xFFFFFFF0ull, loaded, false },
        { "2^32 high, 4096 low", 0xFFFFFFFF00001000ull, loaded, false },
        { "2^63", 1ull << 63, loaded, false },
        { "2^64 - 65536", max - 65535, loaded, false },
        { "2^64 - 1", max, loaded, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = load (withStoredSize (saved, c.size));
        expectCleanRun (result);
        EXPECT_NEAR (parameterText (result, "Depth (Low)").getDoubleValue(), c.state == loaded ? 0.31 : 0.7, 1e-5);
        EXPECT_EQ (parameterText (result, "Curve Grid"), c.state == loaded ? "16" : "4");
        EXPECT_EQ (parameterText (result, "Bypass"), c.bypass ? "On" : "Off");
    }
}

TEST_F (StateTrailer, UnreadablePrivateDataLeavesBypassAlone)
{
    // A correct trailer around private data whose child count claims 2^31 - 1 children: JUCE's
    // reader would reserve room for them all before reading one.
    juce::MemoryOutputStream privateData;
    privateData.writeString ("JUCEPrivateData");
    privateData.writeCompressedInt (1);
    privateData.writeString ("Bypass");
    privateData.writeCompressedInt (1);
    privateData.writeByte (2); // true
    privateData.writeCompressedInt (0x7fffffff);

    const auto result = load (withPrivateData (saved, privateData.getMemoryBlock()));
    expectCleanRun (result);
    EXPECT_NEAR (parameterText (result, "Depth (Low)").getDoubleValue(), 0.31, 1e-5);
    EXPECT_EQ (parameterText (result, "Bypass"), "Off");

    // The same bytes with the count that belongs there are taken.
    juce::MemoryBlock fixed (privateData.getData(), privateData.getDataSize() - 5);
    fixed.append ("\0", 1);
    const auto good = load (withPrivateData (saved, fixed));
    expectCleanRun (good);
    EXPECT_EQ (parameterText (good, "Bypass"), "On");
}

// Inputs kept from the state fuzzers, handed to the bundle's component as a DAW hands back a chunk.
TEST (StateTrailerFixtures, FuzzRegressionInputsLoadThroughTheBundle)
{
    const auto fixtures = juce::File (WENDLE_TEST_DATA_DIR).getChildFile ("state/fuzz")
                              .findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (fixtures.isEmpty());

    for (const auto& file : fixtures)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        expectCleanRun (runHost ({ "state", bundlePath().getFullPathName(), "--load", file.getFullPathName(), "--raw" }));
    }
}
