#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the host's state chunk: JUCE's binary XML block as AudioProcessor::copyXmlToBinary writes
// it (the magic number and the text length, both 32-bit little-endian, then the UTF-8 text).
// JUCE's own reader hands the text to the XML parser without checking it, and the parser can step
// past the end of the text on a malformed UTF-8 sequence; this one refuses such a chunk. Null
// when the chunk holds no usable XML.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
