#pragma once

#include <cstddef>
#include <cstdint>

// The VST3 wrapper ends each state chunk with a trailer of its own:
//
//   [processor state] [int64 0] [private data: a ValueTree stream] [int64 size] "JUCEPrivateData"
//
// Both the trailer and the private data come from the project file, so neither is trusted. These
// checks are compiled into the wrapper (cmake/JuceVst3StateTrailer.cmake) and kept free of JUCE so
// the tests can call them directly.
namespace wendle::jucetrailer
{
    // The length of "JUCEPrivateData", without a terminator.
    inline constexpr std::size_t identifierSize = 15;

    // The zero gap, the stored size and the identifier.
    inline constexpr std::uint64_t overhead = identifierSize + 2 * sizeof (std::uint64_t);

    // True when a private data section of storedSize bytes fits in a chunk of chunkSize bytes
    // together with the rest of the trailer. The sum is never formed: a stored size close to 2^64
    // would wrap it.
    inline constexpr bool fitsInChunk (std::uint64_t storedSize, std::uint64_t chunkSize) noexcept
    {
        return chunkSize >= overhead && storedSize <= chunkSize - overhead;
    }

    // True when ValueTree::readFromData can read these bytes with every count it meets bounded by
    // the bytes left. The walk follows JUCE's reader step by step (ValueTree::readFromStream,
    // var::readFromStream, InputStream::readCompressedInt), refusing whatever would read past the
    // end. Without it a few bytes can claim 2^31 array elements, which the reader then adds one by
    // one until the host runs out of memory, or 2^31 properties, which it loops over.
    bool isReadableTreeStream (const void* data, std::size_t size) noexcept;
}

namespace wendle::jucetrailer::detail
{
    class Reader
    {
    public:
        Reader (const unsigned char* d, std::size_t n) noexcept : data (d), size (n) {}

        enum class Tree { refused, invalid, valid };

        // The reader returns an invalid tree for an empty type; its parent then stops reading
        // children but stays valid.
        Tree tree (int depth) noexcept
        {
            if (depth > maxDepth)
                return Tree::refused;

            bool empty = false;
            if (! string (empty))
                return Tree::refused;
            if (empty)
                return Tree::invalid;

            std::int64_t numProperties = 0;
            if (! compressedInt (numProperties))
                return Tree::refused;
            if (numProperties < 0)
                return Tree::valid;
            if ((std::uint64_t) numProperties > left())
                return Tree::refused;

            for (std::int64_t i = 0; i < numProperties; ++i)
            {
                bool emptyName = false;
                if (! string (emptyName))
                    return Tree::refused;
                if (! emptyName && ! value (depth))
                    return Tree::refused;
            }

            std::int64_t numChildren = 0;
            if (! compressedInt (numChildren))
                return Tree::refused;
            // The reader reserves room for this many children before it reads one.
            if (numChildren > 0 && (std::uint64_t) numChildren > left())
                return Tree::refused;

            for (std::int64_t i = 0; i < numChildren; ++i)
            {
                const auto child = tree (depth + 1);
                if (child == Tree::refused)
                    return Tree::refused;
                if (child == Tree::invalid)
                    return Tree::valid;
            }
            return Tree::valid;
        }

    private:
        // Far beyond anything JUCE writes, far below a stack the host would run out of.
        static constexpr int maxDepth = 32;

        const unsigned char* data;
        std::size_t size, pos = 0;

        std::size_t left() const noexcept { return size - pos; }

        bool skip (std::uint64_t n) noexcept
        {
            if (n > left())
                return false;
            pos += (std::size_t) n;
            return true;
        }

        // A zero-terminated string, the terminator inside the data.
        bool string (bool& empty) noexcept
        {
            for (std::size_t i = pos; i < size; ++i)
                if (data[i] == 0)
                {
                    empty = i == pos;
                    pos = i + 1;
                    return true;
                }
            return false;
        }

        bool compressedInt (std::int64_t& result) noexcept
        {
            if (left() < 1)
                return false;
            const auto sizeByte = data[pos++];
            result = 0;
            const int numBytes = sizeByte & 0x7f;
            if (sizeByte == 0 || numBytes > 4)
                return true;
            if (left() < (std::size_t) numBytes)
                return false;
            std::uint32_t n = 0;
            for (int i = 0; i < numBytes; ++i)
                n |= (std::uint32_t) data[pos++] << (8 * i);
            // Read as the int JUCE reads, then negated the way it negates.
            const auto asInt = (std::int64_t) (std::int32_t) n;
            result = (sizeByte & 0x80) != 0 ? -asInt : asInt;
            return true;
        }

        bool value (int depth) noexcept
        {
            if (depth > maxDepth)
                return false;

            std::int64_t numBytes = 0;
            if (! compressedInt (numBytes))
                return false;
            if (numBytes <= 0)
                return true;
            if (left() < 1)
                return false;

            const auto payload = (std::uint64_t) (numBytes - 1);
            switch (data[pos++])
            {
                case 1:  return skip (4);            // int
                case 2:                              // true
                case 3:  return true;                // false
                case 4:                              // double
                case 6:  return skip (8);            // int64
                case 7:                              // array
                {
                    std::int64_t count = 0;
                    if (! compressedInt (count))
                        return false;
                    if (count > 0 && (std::uint64_t) count > left())
                        return false;
                    for (std::int64_t i = 0; i < count; ++i)
                        if (! value (depth + 1))
                            return false;
                    return true;
                }
                default: return skip (payload);      // string, binary, or skipped unknown
            }
        }
    };
}

inline bool wendle::jucetrailer::isReadableTreeStream (const void* data, std::size_t size) noexcept
{
    if (data == nullptr)
        return false;
    detail::Reader reader (static_cast<const unsigned char*> (data), size);
    return reader.tree (0) != detail::Reader::Tree::refused;
}
