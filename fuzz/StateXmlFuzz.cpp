// libFuzzer target for the state chunk reader alone, without a processor: many times faster than
// StateFuzz, so it reaches further into JUCE's XML parser. Every input is read as a chunk and as
// the text inside a well-formed chunk header; whatever parses is turned into a ValueTree and
// written back as text, as a state load and save would.

#include "processor/StateXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace
{
    void readAndWriteBack (const void* data, size_t size)
    {
        if (auto xml = parseStateChunk (data, (int) size))
        {
            const auto tree = juce::ValueTree::fromXml (*xml);
            if (auto written = tree.createXml())
                (void) written->toString();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() / 2)
        return 0;

    readAndWriteBack (data, size);

    juce::MemoryOutputStream wrapped;
    wrapped.writeInt (0x21324356);
    wrapped.writeInt ((int) size);
    wrapped.write (data, size);
    wrapped.writeByte (0);
    readAndWriteBack (wrapped.getData(), wrapped.getDataSize());

    return 0;
}
