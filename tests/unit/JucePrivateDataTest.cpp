#include <gtest/gtest.h>

#include "processor/JucePrivateData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>
#include <limits>

using namespace wendle::jucetrailer;

namespace
{
    // The private data exactly as the VST3 wrapper writes it.
    juce::MemoryBlock wrapperPrivateData (bool bypass)
    {
        juce::ValueTree tree ("JUCEPrivateData");
        tree.setProperty ("Bypass", bypass, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    bool readable (const juce::MemoryBlock& block)
    {
        return isReadableTreeStream (block.getData(), block.getSize());
    }

    // A tree of the given type built with raw stream calls, so that counts can lie.
    juce::MemoryBlock rawTree (const std::function<void (juce::MemoryOutputStream&)>& body)
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        body (out);
        return out.getMemoryBlock();
    }
}

TEST (JucePrivateData, TrailerSizeMustLeaveRoomForTheGapAndTheTrailer)
{
    // The smallest chunk with a trailer: no state, an empty private section, the gap, the size and
    // the identifier.
    ASSERT_EQ (overhead, 31u);

    struct Case { std::uint64_t stored, chunk; bool fits; };
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        { 0, 31, true },
        { 0, 30, false },
        { 1, 31, false },
        { 69, 100, true },
        { 70, 100, false },
        { 100, 100, false },
        { 0xFFFFFFF0ull, 4096, false },
        { 0xFFFFFFFF00001000ull, 4096, false },
        { 0xFFFFFFFFFFFF0000ull, 4096, false },
        { 1ull << 63, 4096, false },
        { max, 4096, false },
        { max - 31, max, true },
        { max - 30, max, false },
        { max - 30, 0, false },
        // Sums that wrap to a small number must not pass: 2^64 - 31 + 31 is 0.
        { max - 30, 100, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fitsInChunk (c.stored, c.chunk), c.fits) << c.stored << " in " << c.chunk;
}

TEST (JucePrivateData, WhatTheWrapperWritesIsReadableAndEveryCutOfItIsNot)
{
    for (const bool bypass : { false, true })
    {
        const auto block = wrapperPrivateData (bypass);
        EXPECT_TRUE (readable (block));

        // Each cut runs out before the reader is done; the reader is never let past the end.
        for (size_t length = 0; length < block.getSize(); ++length)
            EXPECT_FALSE (isReadableTreeStream (block.getData(), length)) << length;
    }

    // A tree with children, nested arrays and values of every kind reads back as it was written.
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", true, nullptr);
    tree.setProperty ("i", 42, nullptr);
    tree.setProperty ("l", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("d", 0.5, nullptr);
    tree.setProperty ("s", "text", nullptr);
    tree.setProperty ("b", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    tree.setProperty ("a", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    tree.appendChild (juce::ValueTree ("Child").setProperty ("x", 1, nullptr), nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    EXPECT_TRUE (readable (out.getMemoryBlock()));
}

TEST (JucePrivateData, CountsBeyondTheDataAreRefused)
{
    // Each of these is a few bytes that make JUCE's reader loop, reserve or append 2^31 times.
    struct Case { const char* what; std::function<void (juce::MemoryOutputStream&)> body; bool readable; };
    const Case cases[] = {
        { "2^31 - 1 properties", [] (auto& o) { o.writeCompressedInt (0x7fffffff); }, false },
        { "more properties than bytes", [] (auto& o) { o.writeCompressedInt (3); o.writeString ("a"); o.writeCompressedInt (0); }, false },
        { "2^31 - 1 children", [] (auto& o) { o.writeCompressedInt (0); o.writeCompressedInt (0x7fffffff); }, false },
        { "an array of 2^31 - 1", [] (auto& o)
          {
              o.writeCompressedInt (1);
              o.writeString ("Bypass");
              o.writeCompressedInt (6);
              o.writeByte (7);
              o.writeCompressedInt (0x7fffffff);
              o.writeCompressedInt (0);
          }, false },
        { "a 2 GB binary value", [] (auto& o)
          {
              o.writeCompressedInt (1);
              o.writeString ("Bypass");
              o.writeCompressedInt (0x7fffffff);
              o.writeByte (8);
              o.writeCompressedInt (0);
          }, false },
        { "an int with no bytes after it", [] (auto& o)
          {
              o.writeCompressedInt (1);
              o.writeString ("Bypass");
              o.writeCompressedInt (5);
              o.writeByte (1);
          }, false },
        { "an unterminated property name", [] (auto& o) { o.writeCompressedInt (1); o.write ("Bypass", 6); }, false },
        // Negative counts: the reader reads nothing for them, so there is nothing to refuse.
        { "negative properties", [] (auto& o) { o.writeCompressedInt (-5); }, true },
        { "negative children", [] (auto& o) { o.writeCompressedInt (0); o.writeCompressedInt (-5); }, true },
        // A size byte above 4 reads as 0, as in the reader.
        { "an oversized count", [] (auto& o) { o.writeByte (9); o.writeCompressedInt (0); }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readable (rawTree (c.body)), c.readable) << c.what;

    EXPECT_FALSE (isReadableTreeStream (nullptr, 0));
}

TEST (JucePrivateData, NestingIsBounded)
{
    // Children nested to a given depth, the innermost with none.
    const auto nested = [] (int depth)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < depth; ++i)
        {
            out.writeString ("T");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
        out.writeString ("T");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    };
    EXPECT_TRUE (readable (nested (8)));
    EXPECT_FALSE (readable (nested (100000)));

    // Arrays inside arrays, likewise.
    const auto arrays = [] (int depth)
    {
        juce::MemoryOutputStream out;
        out.writeString ("T");
        out.writeCompressedInt (1);
        out.writeString ("a");
        for (int i = 0; i < depth; ++i)
        {
            out.writeCompressedInt (3);
            out.writeByte (7);
            out.writeCompressedInt (1);
        }
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    };
    EXPECT_TRUE (readable (arrays (8)));
    EXPECT_FALSE (readable (arrays (100000)));
}

TEST (JucePrivateData, AnInvalidChildEndsItsParentAsTheReaderDoes)
{
    // An empty child type stops the parent's children; the reader then goes on with the parent's
    // parent, so whatever follows is still walked and must be in bounds.
    juce::MemoryOutputStream out;
    out.writeString ("Root");
    out.writeCompressedInt (0);
    out.writeCompressedInt (2);
    out.writeString ("Child");
    out.writeCompressedInt (0);
    out.writeCompressedInt (2);
    out.writeByte (0);              // the child's first child has no type
    out.writeString ("Second");     // the root's second child
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    EXPECT_TRUE (readable (out.getMemoryBlock()));

    // The same, with the root's second child claiming more children than there are bytes.
    juce::MemoryOutputStream bad;
    bad.writeString ("Root");
    bad.writeCompressedInt (0);
    bad.writeCompressedInt (2);
    bad.writeString ("Child");
    bad.writeCompressedInt (0);
    bad.writeCompressedInt (2);
    bad.writeByte (0);
    bad.writeString ("Second");
    bad.writeCompressedInt (0);
    bad.writeCompressedInt (0x7fffffff);
    EXPECT_FALSE (readable (bad.getMemoryBlock()));
}
