#include "processor/StateXml.h"

#include "editor/UserFileReader.h"

namespace
{
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;
    constexpr int xmlBlockHeaderSize = 8;
    constexpr juce::int64 maxCodePoint = 0x10ffff;

    // A character reference "&#" + decimal digits + ";" or "&#x" + hex digits + ";" naming a
    // code point from 1 to 0x10ffff, as JUCE writes them. JUCE's parser takes other forms on
    // trust: a bad hex reference at the end of the text moves it past the end, and a code point
    // beyond Unicode becomes malformed UTF-8 inside the parsed strings. p points at the '&'.
    bool isSoundCharacterReference (const char* p)
    {
        p += 2;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        juce::int64 codePoint = 0;
        int digits = 0;

        for (; *p != ';'; ++p)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || ++digits > 8)
                return false;

            codePoint = codePoint * (hex ? 16 : 10) + digit;
        }

        return digits > 0 && codePoint >= 1 && codePoint <= maxCodePoint;
    }
}

bool isStateXmlSafeToParse (const juce::String& text)
{
    // Without a DTD the parser descends into an element only at a '>' of the text that does not
    // follow a '/', each such '>' once, so counting them bounds the nesting depth.
    int containerTags = 0;
    bool anyTagYet = false;
    char previous = 0;

    for (auto* p = text.toRawUTF8(); *p != 0; previous = *p++)
    {
        if (*p == '>' && previous != '/' && ++containerTags > maxStateXmlContainerTags)
            return false;

        if (*p == '&' && p[1] == '#' && ! isSoundCharacterReference (p))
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
    const auto read = wendle::files::readRegularFile (file, maxStateFileBytes);
    if (! read.ok())
        return {};

    return parseStateXml (read.asText());
}
