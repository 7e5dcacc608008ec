/*
 * Builds the complete parameter set that the processor hands to its value tree state, along with
 * the IDs and display names in it. buildParameterLayout adds one group of parameters per band,
 * then the crossover, band switch and grid parameters that exist once. A band parameter's ID is a
 * base plus a band suffix, and the processor's queries build their IDs with the same bandParamId.
 * Saved states find parameters by ID, so a changed base or suffix cuts old states off from their
 * values, while display names can change freely.
 */
#include "processor/ParameterLayout.h"

#include <cmath>
#include <memory>

// Any value other than low or high gives the mid suffix, so an out-of-range band leads to the mid
// band's parameters and not to an unknown ID.
juce::String bandSuffix (int band)
{
    if (band == Band::low)
        return "_low";
    if (band == Band::high)
        return "_high";
    return "_mid";
}

juce::String bandDisplayName (int band)
{
    if (band == Band::low)
        return "Low";
    if (band == Band::high)
        return "High";
    return "Mid";
}

// The index counts from 0 and the ID still lacks its band: addBandParameters appends the suffix.
// The display label counts from 1, so index 0 appears as "Pt 1".
juce::String pointXId (int index) { return ParamIDs::pointXBase + juce::String (index); }
juce::String pointYId (int index) { return ParamIDs::pointYBase + juce::String (index); }
juce::String pointCId (int index) { return ParamIDs::pointCBase + juce::String (index); }

juce::String bandParamId (const juce::String& base, int band)
{
    return base + bandSuffix (band);
}

namespace
{
    std::array<float, numCurvePoints> makeDefaultColumn (float p0, float p1, float p2, float rest)
    {
        std::array<float, numCurvePoints> column;
        column.fill (rest);
        column[0] = p0;
        column[1] = p1;
        column[2] = p2;
        return column;
    }

    // JUCE orders Audio Unit parameters by version hint first. A parameter added later needs a
    // higher hint than the existing ones, or it can shift their order and break automation
    // recorded in a host.
    constexpr int plainVersionHint = 1;
    constexpr int detectorVersionHint = 2;

    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::String bandName (const juce::String& label, int band)
    {
        return label + " (" + bandDisplayName (band) + ")";
    }

    // The interval of 0 means no snapping. A skew of 1 is linear, while 0.25 raises the normalised
    // position to the fourth power and so gives low values more travel: halfway through 20 to
    // 20000 is 20 + 19980 * 0.0625 = 1268.75.
    void addFloat (Layout& layout, const juce::String& id, const juce::String& name, float start,
                   float end, float skew, float defaultValue, int hint = plainVersionHint)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, hint }, name,
            juce::NormalisableRange<float> (start, end, 0.0f, skew), defaultValue));
    }

    void addBool (Layout& layout, const juce::String& id, const juce::String& name,
                  bool defaultValue, int hint = plainVersionHint)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, hint },
                                                                name, defaultValue));
    }

    void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                    const juce::StringArray& choices, int defaultIndex, int hint = plainVersionHint)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { id, hint }, name, choices, defaultIndex));
    }

    void addBandParameters (Layout& layout, int band)
    {
        using namespace ParamIDs;
        const auto id = [band] (const char* base) { return bandParamId (base, band); };

        addBool (layout, id (wendleEnabled), bandName ("Wendle On", band), true);
        addFloat (layout, id (wendleDepth), bandName ("Depth", band), 0.0f, 1.0f, 1.0f, 0.7f);
        addFloat (layout, id (wendleRate), bandName ("Rate", band), 0.0f, 1.0f, 1.0f, 0.4f);
        // Choices are saved by index, so reordering a list or inserting into it changes what
        // existing states mean. The processor's isTriggerMode also relies on "Transient" staying
        // at index 1.
        addChoice (layout, id (wendleRateMode), bandName ("Rate Mode", band), { "Hz", "Sync" }, 1);
        addFloat (layout, id (wendleSmooth), bandName ("Smooth", band), 0.15f, 30.0f, 0.25f, 1.5f);
        addChoice (layout, id (wendleTrigger), bandName ("Trigger", band), { "Free", "Transient" }, 0);
        addChoice (layout, id (wendleEnvMode), bandName ("Env Mode", band),
                   { "Retrigger", "Envelope" }, 1);

        addChoice (layout, id (scSource), bandName ("Detect Source", band),
                   { "Audio Input", "External Sidechain" }, 0, detectorVersionHint);
        addChoice (layout, id (scSplit), bandName ("Detect Split", band), { "Pre", "Post" }, 0,
                   detectorVersionHint);
        addFloat (layout, id (scSensitivity), bandName ("Trigger Sensitivity", band), 0.0f, 1.0f,
                  1.0f, 0.5f, detectorVersionHint);
        addFloat (layout, id (scFreq), bandName ("Trigger Freq", band), 20.0f, 20000.0f, 0.25f,
                  20.0f, detectorVersionHint);
        addFloat (layout, id (scSize), bandName ("Trigger Size", band), 0.0f, 1.0f, 1.0f, 1.0f,
                  detectorVersionHint);

        for (int i = 0; i < numCurvePoints; ++i)
        {
            const auto label = "Pt " + juce::String (i + 1);
            const auto index = (size_t) i;
            addFloat (layout, pointXId (i) + bandSuffix (band), bandName (label + " X", band), 0.0f,
                      1.0f, 1.0f, DefaultCurve::x[index]);
            addFloat (layout, pointYId (i) + bandSuffix (band), bandName (label + " Y", band), 0.0f,
                      1.0f, 1.0f, DefaultCurve::y[index]);
            addFloat (layout, pointCId (i) + bandSuffix (band), bandName (label + " Curve", band),
                      -1.0f, 1.0f, 1.0f, DefaultCurve::c[index]);
        }
    }
}

// Read across the three arrays, the default curve starts at about (0, 0.99), drops to (0.02, 0),
// rises to about (0.53, 1) and leaves every further point at (1, 1). Only the second point has a
// curve value other than 0. The helper writes three fixed entries, so numCurvePoints must be at
// least 3.
const std::array<float, numCurvePoints> DefaultCurve::x = makeDefaultColumn (0.0f, 0.02f, 0.5322649f, 1.0f);
const std::array<float, numCurvePoints> DefaultCurve::y = makeDefaultColumn (0.9904829f, 0.0f, 1.0f, 1.0f);
const std::array<float, numCurvePoints> DefaultCurve::c = makeDefaultColumn (0.0f, -1.0f, 0.0f, 0.0f);

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    Layout layout;

    for (int band = 0; band < numBands; ++band)
        addBandParameters (layout, band);

    using namespace ParamIDs;
    addFloat (layout, crossoverLow, "Crossover Low", 20.0f, 20000.0f, 0.25f, 250.0f);
    addFloat (layout, crossoverHigh, "Crossover High", 20.0f, 20000.0f, 0.25f, 2500.0f);
    // Both outer bands start switched off, so with these defaults isBandActive is true for the mid
    // band alone.
    addBool (layout, bandLowActive, "Low Band Active", false);
    addBool (layout, bandHighActive, "High Band Active", false);

    juce::StringArray gridChoices;
    for (auto divisions : curveGridDivisions)
        gridChoices.add (juce::String (divisions));
    // The default 2 is an index, not a number of divisions: it picks the third entry of
    // curveGridDivisions, which must therefore hold at least three.
    addChoice (layout, curveGrid, "Curve Grid", gridChoices, 2);

    return layout;
}
