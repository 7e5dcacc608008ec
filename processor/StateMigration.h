#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Helpers on the saved-state tree: the XML that the host stores and the user default state
// share. A tree holds one "PARAM" child per parameter ("id", "value" in the parameter's own
// range) and the root properties "selectedBand" and "stateVersion". All of it runs on the
// message thread.

namespace StateIDs
{
    // Process-wide: built when the module loads, released at exit.
    extern const juce::Identifier stateType;    // "OrvoWendleState"
    extern const juce::Identifier stateVersion; // "stateVersion"
    extern const juce::Identifier selectedBand; // "selectedBand"
    extern const juce::Identifier param;        // "PARAM"
    extern const juce::Identifier id;           // "id"
    extern const juce::Identifier value;        // "value"
}

// The version written with every state; trees without it (or with a value of 0 or less)
// predate the per-band detector and are migrated on load.
inline constexpr int currentStateVersion = 1;

// "stateVersion" as an int; 0 when absent or not positive.
int getStateVersion (const juce::ValueTree& state);
// Sets "stateVersion" to the current version (no undo).
void setStateVersion (juce::ValueTree& state);

// The "value" of the first "PARAM" child whose "id" equals id exactly; defaultValue when there
// is no such child or it carries no value.
float getParamChildValue (const juce::ValueTree& state, const juce::String& id, float defaultValue);
// Sets the "value" of the first "PARAM" child with this id, appending the child if there is none.
void setParamChildValue (juce::ValueTree& state, const juce::String& id, float value);
// Removes the first "PARAM" child with this id, if any.
void removeParamChild (juce::ValueTree& state, const juce::String& id);

// Where the detector listens, as the per-band parameters store it.
struct DetectorBand
{
    float freq = 20.0f; // lower edge, Hz
    float size = 1.0f;  // 0..1; 1 reaches up to 20 kHz
};

// The old global detector filter (-1..1: negative a low-pass whose top falls to 60 Hz, positive a
// high-pass whose bottom rises to 5 kHz, 0 full range) as the band the per-band detector uses.
DetectorBand legacyFilterToDetectorBand (float filter);
// The detector size that spans lo..hi Hz: the inverse of the detector's band width, where
// size 0 is half an octave and each further 1/9.5 adds an octave; 1 when hi reaches 20 kHz.
float detectorSizeFromEdges (float lo, float hi);

// Step 0: the global "sc_source", "sc_filter" and "sc_sensitivity" become the five detector
// parameters of every band, and the global keys are removed.
void migrateLegacySidechain (juce::ValueTree& state);

// Step i rewrites a tree of version i in place.
using StateMigrationStep = void (*) (juce::ValueTree&);
extern const std::array<StateMigrationStep, currentStateVersion> stateMigrations;

// Brings a tree older than the current version up to date and stamps the version; a tree of
// the current or a later version is left as it is.
void migrateState (juce::ValueTree& state);

// Gives every parameter that has no "PARAM" child in state its default, so that an older or
// partial state leaves those parameters at their defaults rather than at this instance's values.
// Call before replaceState.
void resetMissingParameters (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& state);

// Replaces every "value" that reads as NaN with its parameter's default, in every child whose
// "id" names a parameter (JUCE takes a child of any type as that parameter's value). JUCE clamps infinite
// and out-of-range values into the parameter's range, but a NaN passes the clamp and would reach
// the engine through the raw parameter value. Call before replaceState.
void replaceNanParameterValues (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& state);

// The stored "selectedBand" is kept as read; views use this to show the mid band for any
// value outside 0..2.
int sanitiseBand (int band) noexcept;
