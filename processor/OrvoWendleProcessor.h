#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/UserFileReader.h"
#include "engine/ProcessingEngine.h"
#include "engine/SampleFifo.h"
#include "update/UpdateService.h"

#include <atomic>
#include <memory>
#include <optional>

class OrvoWendleProcessor : public juce::AudioProcessor
{
public:
    OrvoWendleProcessor();
    ~OrvoWendleProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The parameter tree with the selected band and the state version: what the host chunk
    // and the user default state hold.
    juce::ValueTree copyStateWithSelection();

    // The user default state that every new instance loads. Save and delete report success;
    // deleting succeeds also when there was no file. hasDefaultState: a file is there (one
    // that CLEAR removes); canReadDefaultState: a new instance would load it, that is it is a
    // regular file of at most maxStateFileBytes holding a state of our own root type.
    bool saveDefaultState();
    bool deleteDefaultState();
    bool hasDefaultState() const;
    bool canReadDefaultState() const;
    void loadDefaultStateIfPresent();

    // selectedBand as views should show it: a stored value outside 0..2 reads as the mid band.
    int getSelectedBandForDisplay() const noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Message-thread queries on the raw parameter values.
    bool isBandActive (int band) const;
    bool isWendleEnabled (int band) const;
    bool isTriggerMode (int band) const;

    // The process-wide update service this instance shares with every other one.
    std::shared_ptr<wendle::update::Service> getUpdateService() const { return updateService; }

    SampleFifo outputFifo;

private:
    std::shared_ptr<wendle::update::Service> updateService;

public:
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    ProcessingEngine engine;
    std::atomic<int> selectedBand { 1 };

private:
    float rawValue (const juce::String& id, float fallback) const;
    // Migrates, fills in and takes a loaded tree; an invalid tree changes nothing.
    void applyLoadedState (juce::ValueTree tree);
    // The user default state file's tree, or an invalid tree when it is missing or unusable.
    static juce::ValueTree readDefaultStateTree();

    // canReadDefaultState is polled by the theme panel: the file is read again only when its
    // stamp changed.
    mutable wendle::files::FileStamp checkedDefaultStamp;
    mutable bool checkedDefaultReadable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoWendleProcessor)
};
