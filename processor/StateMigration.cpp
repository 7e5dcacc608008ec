/*
 * Upgrades and repairs a saved parameter tree in memory before it is loaded into the processor.
 * migrateState reads the version, runs the steps of stateMigrations and stamps the result; the one
 * step there reads the old global detector keys, converts the filter into a frequency and a size,
 * and writes them out per band. The get, set and remove helpers it uses find their child through
 * findParamChild. Two further passes need the live parameters: resetMissingParameters changes the
 * parameters and leaves the tree alone, while replaceNanParameterValues changes the tree and
 * leaves the parameters alone.
 */
#include "processor/StateMigration.h"

#include "processor/ParameterLayout.h"

#include <cmath>
#include <unordered_set>

namespace StateIDs
{
    const juce::Identifier stateType { "OrvoWendleState" };
    const juce::Identifier stateVersion { "stateVersion" };
    const juce::Identifier selectedBand { "selectedBand" };
    const juce::Identifier param { "PARAM" };
    const juce::Identifier id { "id" };
    const juce::Identifier value { "value" };
}

namespace
{
    // The detector's audible range, Hz, and the narrowest band it allows (half an octave).
    constexpr float detectorMinFreq = 20.0f;
    constexpr float detectorMaxFreq = 20000.0f;
    constexpr float halfOctave = 1.4142135f;
    // Must agree with halfOctave: log2 (1.4142135) is 0.5, so the narrowest band gives size 0.
    constexpr float octavesAtSizeZero = 0.5f;
    constexpr float octavesPerUnitSize = 9.5f;

    // The old filter's end points: the high-pass bottom rose by 250x to 5 kHz, the low-pass top
    // fell by 0.003x to 60 Hz.
    constexpr float legacyHighPassSpan = 250.0f;
    constexpr float legacyLowPassSpan = 0.003f;

    // The legacy keys of the global detector, before it moved into every band.
    constexpr const char* legacySource = "sc_source";
    // No per-band parameter shares this base name; the value is turned into sc_freq and sc_size.
    constexpr const char* legacyFilter = "sc_filter";
    constexpr const char* legacySensitivity = "sc_sensitivity";

    constexpr float legacySourceDefault = 0.0f;
    constexpr float legacyFilterDefault = 0.0f;
    constexpr float legacySensitivityDefault = 0.5f;
    // The split has no legacy key to read, so the migration gives every band this value.
    constexpr float splitPre = 0.0f;

    // Returns a handle to the child inside state, not a copy, so setting a property on it edits
    // the saved tree. An invalid tree means no match.
    juce::ValueTree findParamChild (const juce::ValueTree& state, const juce::String& paramId)
    {
        for (const auto& child : state)
            if (child.hasType (StateIDs::param) && child.getProperty (StateIDs::id).toString() == paramId)
                return child;

        return {};
    }

    // A legacy value clamped into its range; a NaN, which no clamp can place, reads as the default.
    float clampOrDefault (float v, float lo, float hi, float fallback)
    {
        return std::isnan (v) ? fallback : juce::jlimit (lo, hi, v);
    }
}

int getStateVersion (const juce::ValueTree& state)
{
    // A negative version has to come back as 0: cast to size_t in migrateState it would lie beyond
    // the step table, and the tree would be stamped without being migrated.
    const int version = state.getProperty (StateIDs::stateVersion, 0);
    return version > 0 ? version : 0;
}

void setStateVersion (juce::ValueTree& state)
{
    state.setProperty (StateIDs::stateVersion, currentStateVersion, nullptr);
}

float getParamChildValue (const juce::ValueTree& state, const juce::String& id, float defaultValue)
{
    if (const auto child = findParamChild (state, id); child.isValid())
        return (float) child.getProperty (StateIDs::value, defaultValue);

    return defaultValue;
}

void setParamChildValue (juce::ValueTree& state, const juce::String& id, float value)
{
    auto child = findParamChild (state, id);

    if (! child.isValid())
    {
        child = juce::ValueTree (StateIDs::param);
        child.setProperty (StateIDs::id, id, nullptr);
        state.appendChild (child, nullptr);
    }

    child.setProperty (StateIDs::value, value, nullptr);
}

void removeParamChild (juce::ValueTree& state, const juce::String& id)
{
    if (const auto child = findParamChild (state, id); child.isValid())
        state.removeChild (child, nullptr);
}

float detectorSizeFromEdges (float lo, float hi)
{
    if (! std::isfinite (lo))
        lo = detectorMinFreq;
    if (! std::isfinite (hi))
        hi = detectorMaxFreq;

    lo = std::max (lo, detectorMinFreq);
    // Needs the final lo, since the narrowest band is measured from it: edges of 100 and 110 Hz
    // become 100 and 141.4 Hz, size 0.
    hi = std::max (hi, lo * halfOctave);

    // The formula alone would give 20 Hz to 20 kHz (9.97 octaves) a size of 0.997, and 5 to 20 kHz
    // (2 octaves) only 0.158.
    if (hi >= detectorMaxFreq)
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, (std::log2 (hi / lo) - octavesAtSizeZero) / octavesPerUnitSize);
}

DetectorBand legacyFilterToDetectorBand (float filter)
{
    const float f = juce::jlimit (-1.0f, 1.0f, std::isfinite (filter) ? filter : 0.0f);

    float lo = detectorMinFreq;
    float hi = detectorMaxFreq;

    // Both sweeps are exponential: 0.5 puts the lower edge at 316 Hz, -0.5 the upper edge at 1095
    // Hz, size 0.555. Zero takes the second branch, where a power of 0 leaves the full range.
    if (f > 0.0f)
        lo = detectorMinFreq * std::pow (legacyHighPassSpan, f);
    else
        hi = detectorMaxFreq * std::pow (legacyLowPassSpan, -f);

    return { lo, detectorSizeFromEdges (lo, hi) };
}

void migrateLegacySidechain (juce::ValueTree& state)
{
    const float source = (float) juce::roundToInt (
        clampOrDefault (getParamChildValue (state, legacySource, legacySourceDefault), 0.0f, 1.0f,
                        legacySourceDefault));
    const float filter = clampOrDefault (getParamChildValue (state, legacyFilter, legacyFilterDefault),
                                         -1.0f, 1.0f, legacyFilterDefault);
    const float sensitivity = clampOrDefault (
        getParamChildValue (state, legacySensitivity, legacySensitivityDefault), 0.0f, 1.0f,
        legacySensitivityDefault);

    const auto band = legacyFilterToDetectorBand (filter);

    for (int b = 0; b < numBands; ++b)
    {
        setParamChildValue (state, bandParamId (ParamIDs::scSource, b), source);
        setParamChildValue (state, bandParamId (ParamIDs::scSplit, b), splitPre);
        setParamChildValue (state, bandParamId (ParamIDs::scFreq, b), band.freq);
        setParamChildValue (state, bandParamId (ParamIDs::scSize, b), band.size);
        setParamChildValue (state, bandParamId (ParamIDs::scSensitivity, b), sensitivity);
    }

    // The bare keys can go only after their values are read above. IDs are matched whole, so the
    // suffixed per-band children stay.
    removeParamChild (state, legacySource);
    removeParamChild (state, legacyFilter);
    removeParamChild (state, legacySensitivity);
}

// Indexed by the version a step starts from. Raising currentStateVersion needs a matching entry
// here, or the new slot holds a null pointer that migrateState would call.
const std::array<StateMigrationStep, currentStateVersion> stateMigrations { migrateLegacySidechain };

void migrateState (juce::ValueTree& state)
{
    if (! state.isValid())
        return;

    const int version = getStateVersion (state);
    if (version > 0)
        return;

    for (auto step = (size_t) version; step < stateMigrations.size(); ++step)
        stateMigrations[step] (state);

    setStateVersion (state);
}

void resetMissingParameters (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& state)
{
    // An invalid tree has no children, so going on would reset every ranged parameter.
    if (! state.isValid())
        return;

    // A child counts as stored by its ID alone, even if it carries no value.
    std::unordered_set<juce::String> storedIds;
    for (const auto& child : state)
        if (child.hasType (StateIDs::param))
            storedIds.insert (child.getProperty (StateIDs::id).toString());

    for (auto* parameter : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || storedIds.count (ranged->getParameterID()) != 0)
            continue;

        // The raw value the engine reads follows when replaceState attaches the new tree.
        ranged->setValue (ranged->getDefaultValue());
    }
}

void replaceNanParameterValues (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& state)
{
    // Every child, whatever its type: replaceState binds any child whose "id" names a parameter.
    for (auto child : state)
    {
        if (! child.hasProperty (StateIDs::value))
            continue;

        if (! std::isnan ((float) child.getProperty (StateIDs::value)))
            continue;

        // getDefaultValue is normalised to 0..1 while the tree holds values in the parameter's own
        // range, hence the conversion. A NaN under an unknown ID stays.
        if (auto* parameter = apvts.getParameter (child.getProperty (StateIDs::id).toString()))
            child.setProperty (StateIDs::value, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                               nullptr);
    }
}

int sanitiseBand (int band) noexcept
{
    // Falls back to mid rather than clamping to the nearest band: 7 gives 1, not 2.
    return band >= Band::low && band <= Band::high ? band : Band::mid;
}
