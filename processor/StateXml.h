#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading a saved state from bytes: the host's chunk and the user default state file. Both may
// hold anything, and JUCE's XML parser is not safe on every text: it recurses once per level of
// nesting (a few thousand levels overflow a 1 MB stack), a document type declaration can define
// an entity that expands into itself without end, a processing instruction followed by text
// inside an element stops it in an endless loop, a malformed character reference can move it
// past the end of the text or into malformed UTF-8, and JUCE's chunk reader hands malformed UTF-8
// to the parser, which can then step past the end of the text. These readers refuse such text.
// Every state JUCE writes passes: it escapes '<' and '>' inside values, writes characters outside
// ASCII as "&#" decimal references, and writes no DTD and no processing instruction other than
// the leading XML declaration.
// Each returns null when there is no usable XML.

// Tag ends other than "/>" allowed in one state text: the opening and closing tags of elements
// that hold children, the declaration and comments. A state has three (declaration, root open
// and close), so nesting up to about 127 levels still passes.
inline constexpr int maxStateXmlContainerTags = 256;

// False for text with a document type declaration, a processing instruction after the first tag,
// a character reference other than a plain decimal or hex one of a Unicode code point, or more
// container tags than allowed.
bool isStateXmlSafeToParse (const juce::String& text);

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

// JUCE's binary XML block as AudioProcessor::copyXmlToBinary writes it: the magic number and the
// text length (both 32-bit little-endian), then the UTF-8 text.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);

// A state file larger than this is not read at all: a state is about 30 KB, and a file of
// gigabytes would hold every new instance for seconds and as much memory.
inline constexpr juce::int64 maxStateFileBytes = 16 * 1024 * 1024;

// The whole file as text, decoded as JUCE decodes any text file (UTF-16 with a byte-order mark,
// UTF-8, else Windows-1252). Only a regular file of at most maxStateFileBytes is read: a FIFO or
// a device in its place (a link to /dev/zero) gives null at once, without blocking.
std::unique_ptr<juce::XmlElement> parseStateFile (const juce::File& file);
