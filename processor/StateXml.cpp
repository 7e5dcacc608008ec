#include "processor/StateXml.h"

namespace
{
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;
    constexpr int xmlBlockHeaderSize = 8;
}

bool isStateXmlSafeToParse (const juce::String& text)
{
    // Without a DTD every element the parser opens ends at its own '>' of the text, never one
    // after a '/', so counting those bounds the nesting depth.
    int containerTags = 0;
    bool anyTagYet = false;
    char previous = 0;

    for (auto* p = text.toRawUTF8(); *p != 0; previous = *p++)
    {
        if (*p == '>' && previous != '/' && ++containerTags > maxStateXmlContainerTags)
            return false;

        if (*p != '<')
            continue;

        if (p[1] == '!' && juce::CharacterFunctions::compareIgnoreCaseUpTo (
                               juce::CharPointer_UTF8 (p + 2), juce::CharPointer_ASCII ("DOCTYPE"), 7) == 0)
            return false;

        // Inside an element the parser skips a processing instruction, then rolls back to it
        // to read the text that follows, and never gets past it.
        if (p[1] == '?' && anyTagYet)
            return false;

        anyTagYet = true;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    if (! isStateXmlSafeToParse (text))
        return {};

    return juce::parseXML (text);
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

    return parseStateXml (juce::String::fromUTF8 (text, numBytes));
}

std::unique_ptr<juce::XmlElement> parseStateFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseStateXml (file.loadFileAsString());
}
