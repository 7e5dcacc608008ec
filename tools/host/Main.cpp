#include <juce_audio_processors/juce_audio_processors.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 3)
        return 2;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat vst3;
    vst3.findAllTypesForFile (found, argv[2]);
    for (auto* d : found)
        std::cout << d->name << "\t" << d->manufacturerName << "\t" << d->version << "\n";
    if (found.isEmpty())
        return 1;
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    if (instance == nullptr) { std::cerr << error << "\n"; return 1; }
    std::cout << instance->getParameters().size() << " parameters\n";
    return 0;
}
