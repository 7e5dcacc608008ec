/*
 * Connects the host to the engine and to the saved state. Each audio block is cut into a main view
 * and, when the buffer carries one, a sidechain view, and both go to the engine after the host's
 * transport. Host chunks and the default file are both written from copyStateWithSelection and
 * both loaded through applyLoadedState, so a repair added there covers the two. The selected band
 * lives in an atomic beside the parameter tree and joins the tree only in saved state.
 */
#include "processor/OrvoWendleProcessor.h"

#include "processor/ParameterLayout.h"
#include "processor/StateMigration.h"
#include "processor/StateXml.h"

#include "editor/OrvoWendleEditor.h"
#include "editor/SettingsStore.h"

OrvoWendleProcessor::OrvoWendleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      updateService (wendle::update::getSharedUpdateService (wendle::update::getProcessUpdateServiceHolder())),
      apvts (*this, &undoManager, StateIDs::stateType, buildParameterLayout())
{
    // The selection is set before the default state is loaded, because that state may replace it.
    // Without a usable default file, the mid band and the layout's default values stay.
    selectedBand.store (Band::mid);
    engine.bindParameters (apvts);
    loadDefaultStateIfPresent();
}

OrvoWendleProcessor::~OrvoWendleProcessor() = default;

const juce::String OrvoWendleProcessor::getName() const { return "Orvo Wendle"; }

void OrvoWendleProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void OrvoWendleProcessor::releaseResources() { engine.reset(); }

void OrvoWendleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (auto* hostPlayHead = getPlayHead())
    {
        // A play head may have no position to give, and then the engine gets no transport update
        // for this block. A position without beat or tempo counts as beat 0 at 120 bpm.
        if (const auto position = hostPlayHead->getPosition())
        {
            const double ppq = position->getPpqPosition().orFallback (0.0);
            const double bpm = position->getBpm().orFallback (120.0);
            engine.setTransport (position->getIsPlaying(), ppq, bpm);
        }
    }

    // getBusBuffer needs all channels of the bus, so a buffer narrower than the output bus is
    // viewed whole instead: one channel on the stereo bus gives a one-channel main. Both views
    // refer to the host's samples without copying them.
    const int n = buffer.getNumChannels();
    auto main = n < getChannelCountOfBus (false, 0)
                    ? juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), n, buffer.getNumSamples())
                    : getBusBuffer (buffer, false, 0);

    std::optional<juce::AudioBuffer<float>> sidechain;
    if (getBusCount (true) >= 2)
    {
        const int k = getChannelCountOfBus (true, 1);
        // The index is where the sidechain's first channel sits in the shared buffer. After a
        // stereo main input it is 2, so a stereo sidechain needs n >= 4 and a mono one n >= 3. A
        // disabled bus has k = 0 and is left out.
        if (k >= 1 && n >= k + getChannelIndexInProcessBlockBuffer (true, 1, 0))
            sidechain.emplace (getBusBuffer (buffer, true, 1));
    }

    engine.process (main, sidechain ? &*sidechain : nullptr);

    if (main.getNumChannels() >= 1)
        outputFifo.push (main.getReadPointer (0), main.getNumSamples());
}

double OrvoWendleProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvoWendleProcessor::acceptsMidi() const { return false; }
bool OrvoWendleProcessor::producesMidi() const { return false; }
bool OrvoWendleProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrvoWendleProcessor::createEditor()
{
    return new OrvoWendleEditor (*this);
}

bool OrvoWendleProcessor::hasEditor() const { return true; }

int OrvoWendleProcessor::getNumPrograms() { return 1; }
int OrvoWendleProcessor::getCurrentProgram() { return 0; }
void OrvoWendleProcessor::setCurrentProgram (int) {}
const juce::String OrvoWendleProcessor::getProgramName (int) { return {}; }
void OrvoWendleProcessor::changeProgramName (int, const juce::String&) {}

juce::ValueTree OrvoWendleProcessor::copyStateWithSelection()
{
    // copyState returns a separate tree, so the additions below leave the live one alone. The null
    // undo manager keeps them out of the undo history.
    auto state = apvts.copyState();
    state.setProperty (StateIDs::selectedBand, selectedBand.load(), nullptr);
    setStateVersion (state);
    return state;
}

void OrvoWendleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = copyStateWithSelection().createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvoWendleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Any root type is taken from the host: it hands back what we gave it.
    if (auto xml = parseStateChunk (data, sizeInBytes))
        applyLoadedState (juce::ValueTree::fromXml (*xml));
}

void OrvoWendleProcessor::applyLoadedState (juce::ValueTree tree)
{
    if (! tree.isValid())
        return;

    // Every repair is made on the loaded tree before replaceState, so the parameters never take
    // values from a half-repaired one. replaceState also clears the undo history, so a load cannot
    // be undone.
    migrateState (tree);
    resetMissingParameters (apvts, tree);
    replaceNanParameterValues (apvts, tree);
    apvts.replaceState (tree);
    // A tree without this property selects the mid band instead of keeping the earlier selection.
    // The number is stored as it comes, which is why views go through getSelectedBandForDisplay.
    selectedBand.exchange ((int) tree.getProperty (StateIDs::selectedBand, (int) Band::mid));
}

bool OrvoWendleProcessor::saveDefaultState()
{
    const auto xml = copyStateWithSelection().createXml();
    if (xml == nullptr)
        return false;

    // The writer creates the folder first and fails when it cannot.
    return wendle::settings::replaceFileTextSafely (wendle::settings::getDefaultStateFile(), xml->toString());
}

bool OrvoWendleProcessor::deleteDefaultState()
{
    return wendle::settings::getDefaultStateFile().deleteFile();
}

bool OrvoWendleProcessor::hasDefaultState() const
{
    return wendle::settings::getDefaultStateFile().existsAsFile();
}

juce::ValueTree OrvoWendleProcessor::readDefaultStateTree()
{
    const auto xml = parseStateFile (wendle::settings::getDefaultStateFile());
    if (xml == nullptr)
        return {};

    // Unlike a host chunk, a file in the user folder may be anything: only our own root type.
    auto tree = juce::ValueTree::fromXml (*xml);
    return tree.isValid() && tree.hasType (StateIDs::stateType) ? tree : juce::ValueTree();
}

bool OrvoWendleProcessor::canReadDefaultState() const
{
    const auto stamp = wendle::files::stampOf (wendle::settings::getDefaultStateFile());

    // The stamp is taken before the file is read, so a change during the read gives a different
    // stamp on the next call and the file is read again.
    if (stamp != checkedDefaultStamp)
    {
        checkedDefaultStamp = stamp;
        checkedDefaultReadable = stamp.exists && readDefaultStateTree().isValid();
    }

    return checkedDefaultReadable;
}

void OrvoWendleProcessor::loadDefaultStateIfPresent()
{
    applyLoadedState (readDefaultStateTree());
}

int OrvoWendleProcessor::getSelectedBandForDisplay() const noexcept
{
    return sanitiseBand (selectedBand.load());
}

bool OrvoWendleProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    if (layouts.getMainOutputChannelSet() != stereo || layouts.getMainInputChannelSet() != stereo)
        return false;

    if (layouts.inputBuses.size() <= 1)
        return true;

    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == stereo;
}

float OrvoWendleProcessor::rawValue (const juce::String& id, float fallback) const
{
    if (auto* value = apvts.getRawParameterValue (id))
        return value->load();
    return fallback;
}

bool OrvoWendleProcessor::isBandActive (int band) const
{
    // The mid band has no switch of its own. Below, any band other than low is looked up as high.
    if (band == Band::mid)
        return true;
    const char* id = band == Band::low ? ParamIDs::bandLowActive : ParamIDs::bandHighActive;
    return paramIsOn (rawValue (id, 0.0f));
}

bool OrvoWendleProcessor::isWendleEnabled (int band) const
{
    return paramIsOn (rawValue (bandParamId (ParamIDs::wendleEnabled, band), 0.0f));
}

bool OrvoWendleProcessor::isTriggerMode (int band) const
{
    // The raw value of a choice parameter is its index, and index 1 is "Transient" in the list
    // that addBandParameters passes for this parameter.
    return paramChoiceIndex (rawValue (bandParamId (ParamIDs::wendleTrigger, band), 0.0f)) == 1;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvoWendleProcessor();
}
