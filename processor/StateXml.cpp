#include "processor/StateXml.h"

namespace
{
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;
    constexpr int xmlBlockHeaderSize = 8;
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= xmlBlockHeaderSize
        || juce::ByteOrder::littleEndianInt (data) != xmlBlockMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + xmlBlockHeaderSize;
    const int numBytes = juce::jmin (sizeInBytes - xmlBlockHeaderSize, storedLength);

    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}
