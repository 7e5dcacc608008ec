/*
 * Reaches the plug-in's state through two wrappings, the host's XML and the Base64 text inside it,
 * and can put a new state in its place. Reading stops at the first layer that does not fit.
 * Replacing goes down the same layers but needs only the length of the old state, not its content,
 * then rebuilds them from the inside out.
 */
#include "StateChunk.h"

namespace wendle::host::chunk
{
    namespace
    {
        const char* const hostRootTag = "VST3PluginState";
        const char* const componentTag = "IComponent";
        // JUCE's binary XML block: 32-bit magic and text length, the text, one zero byte.
        constexpr size_t blockHeaderBytes = 8;

        std::optional<juce::MemoryBlock> componentChunk (const juce::XmlElement& host)
        {
            auto* component = host.getChildByName (componentTag);
            juce::MemoryBlock data;
            if (component == nullptr || ! data.fromBase64Encoding (component->getAllSubText()))
                return std::nullopt;
            return data;
        }

        // Bytes of the XML block at the start of a component chunk, zero byte included; 0 when
        // the chunk does not start with one.
        size_t xmlBlockSize (const juce::MemoryBlock& data)
        {
            // More than eight bytes must be present before the magic and the length are read from
            // the header.
            if (data.getSize() <= blockHeaderBytes
                || juce::ByteOrder::littleEndianInt (data.getData()) != 0x21324356u)
                return 0;
            const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (
                juce::addBytesToPointer (data.getData(), 4));
            // A text length of 100 gives 8 + 100 + 1 = 109; a chunk of 108 bytes then counts as
            // having no block.
            const auto size = blockHeaderBytes + textLength + 1;
            return size <= data.getSize() ? size : 0;
        }
    }

    std::optional<juce::XmlElement> readPluginState (const juce::MemoryBlock& hostChunk)
    {
        const auto host = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
        if (host == nullptr || ! host->hasTagName (hostRootTag))
            return std::nullopt;

        const auto data = componentChunk (*host);
        if (! data.has_value() || xmlBlockSize (*data) == 0)
            return std::nullopt;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (data->getData(), (int) data->getSize()))
            return *xml;
        return std::nullopt;
    }

    std::optional<juce::MemoryBlock> withPluginState (const juce::MemoryBlock& hostChunk,
                                                      const juce::XmlElement& pluginState)
    {
        auto host = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
        if (host == nullptr || ! host->hasTagName (hostRootTag))
            return std::nullopt;

        const auto data = componentChunk (*host);
        const auto oldBlock = data.has_value() ? xmlBlockSize (*data) : 0;
        if (oldBlock == 0)
            return std::nullopt;

        juce::MemoryBlock rebuilt;
        juce::AudioProcessor::copyXmlToBinary (pluginState, rebuilt);
        // What follows the old block moves behind the new one, whose length may differ: a 150-byte
        // chunk with a 109-byte block carries 41 bytes over.
        rebuilt.append (juce::addBytesToPointer (data->getData(), oldBlock), data->getSize() - oldBlock);

        auto* component = host->getChildByName (componentTag);
        // The old Base64 is a text child of its own; left in place, it would be read back joined
        // to the new text.
        component->deleteAllChildElements();
        component->addTextElement (rebuilt.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*host, result);
        return result;
    }
}
