#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plug-in's own state inside the chunk that JUCE's VST3 hosting hands out: an XML block
// "VST3PluginState" whose "IComponent" child holds, in Base64, what the plug-in's component
// wrote through the VST3 interface. Ours is JUCE's binary XML block (magic, length, text, a
// zero byte) followed by the wrapper's private data, which is kept byte for byte.
namespace wendle::host::chunk
{
    // The root element of the plug-in's state XML, or nothing when the host chunk is not in
    // that form.
    std::optional<juce::XmlElement> readPluginState (const juce::MemoryBlock& hostChunk);

    // The host chunk with the plug-in's state XML replaced; nothing when hostChunk is not in
    // the form above.
    std::optional<juce::MemoryBlock> withPluginState (const juce::MemoryBlock& hostChunk,
                                                      const juce::XmlElement& pluginState);
}
