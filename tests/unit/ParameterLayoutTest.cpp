/*
 * Builds a flat table of the parameters the processor must expose and compares it, position by
 * position, with those a real OrvoWendleProcessor registers. The per-band rows are expanded for
 * three bands with 32 curve points each, then five shared parameters follow, so a row's place in
 * the table is also its expected index. Further tests cover the text of choice defaults, the id
 * helpers for bands out of range, the processor's band queries and the rounding of choice values.
 * Each test that needs a processor constructs its own, so a parameter changed in one cannot reach
 * another.
 */
#include <gtest/gtest.h>

#include "processor/OrvoWendleProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    enum class Kind
    {
        floating,
        boolean,
        choice
    };

    // What the host must see of one parameter.
    struct Expected
    {
        juce::String id;
        juce::String name;
        Kind kind;
        float start = 0.0f, end = 1.0f, skew = 1.0f;
        float defaultValue = 0.0f; // plain value; index for choices, 0/1 for booleans
        juce::StringArray choices;
        // Curve points and the shared parameters leave this out and so expect 1; only the band
        // rows pass their own hint.
        int versionHint = 1;
    };

    // A parameter that exists once per band. The suffix is appended to base and the band name to
    // label: "wendle_depth" and "Depth" become "wendle_depth_low" and "Depth (Low)".
    struct BandRow
    {
        const char* base;
        const char* label;
        Kind kind;
        float start, end, skew, defaultValue;
        juce::StringArray choices;
        int versionHint;
    };

    // Row order is the expected order inside each band, so a row moved here shifts the index of
    // the parameters after it in all three bands.
    const std::vector<BandRow>& bandRows()
    {
        static const std::vector<BandRow> rows {
            { "wendle_enabled", "Wendle On", Kind::boolean, 0, 1, 1, 1, {}, 1 },
            { "wendle_depth", "Depth", Kind::floating, 0, 1, 1, 0.7f, {}, 1 },
            { "wendle_rate", "Rate", Kind::floating, 0, 1, 1, 0.4f, {}, 1 },
            { "wendle_rate_mode", "Rate Mode", Kind::choice, 0, 1, 1, 1, { "Hz", "Sync" }, 1 },
            { "wendle_smooth", "Smooth", Kind::floating, 0.15f, 30, 0.25f, 1.5f, {}, 1 },
            { "wendle_trigger", "Trigger", Kind::choice, 0, 1, 1, 0, { "Free", "Transient" }, 1 },
            { "wendle_env_mode", "Env Mode", Kind::choice, 0, 1, 1, 1, { "Retrigger", "Envelope" }, 1 },
            { "sc_source", "Detect Source", Kind::choice, 0, 1, 1, 0, { "Audio Input", "External Sidechain" }, 2 },
            { "sc_split", "Detect Split", Kind::choice, 0, 1, 1, 0, { "Pre", "Post" }, 2 },
            { "sc_sensitivity", "Trigger Sensitivity", Kind::floating, 0, 1, 1, 0.5f, {}, 2 },
            { "sc_freq", "Trigger Freq", Kind::floating, 20, 20000, 0.25f, 20, {}, 2 },
            { "sc_size", "Trigger Size", Kind::floating, 0, 1, 1, 1, {}, 2 },
        };
        return rows;
    }

    // Each band gives 12 rows plus 32 points of 3 values, 108 entries; three bands make 324 and
    // the five shared parameters bring the total to 329.
    std::vector<Expected> expectedLayout()
    {
        const char* suffixes[] = { "_low", "_mid", "_high" };
        const char* bandNames[] = { "Low", "Mid", "High" };
        // The default curve as the host must report it (single-precision values).
        const auto defaultX = [] (int i) { return i == 0 ? 0.0f : i == 1 ? 0.019999999552965164f : i == 2 ? 0.5322648882865906f : 1.0f; };
        // Together the three lambdas place points 0, 1 and 2 at their own x, while points 3 to 31
        // rest at x = 1, y = 1 with no curve. Point 1 is the only one with y = 0 and the only one
        // with a curve value, -1.
        const auto defaultY = [] (int i) { return i == 0 ? 0.9904829263687134f : i == 1 ? 0.0f : 1.0f; };
        const auto defaultC = [] (int i) { return i == 1 ? -1.0f : 0.0f; };

        std::vector<Expected> all;
        for (int b = 0; b < 3; ++b)
        {
            const juce::String suffix = suffixes[b];
            const juce::String inBand = juce::String (" (") + bandNames[b] + ")";
            for (const auto& r : bandRows())
                all.push_back ({ r.base + suffix, r.label + inBand, r.kind, r.start, r.end, r.skew,
                                 r.defaultValue, r.choices, r.versionHint });

            for (int i = 0; i < 32; ++i)
            {
                const auto n = juce::String (i);
                // Ids count points from 0 and labels from 1: point 0 of the low band is
                // "wendle_point_x_0_low", shown as "Pt 1 X (Low)".
                const auto label = "Pt " + juce::String (i + 1);
                all.push_back ({ "wendle_point_x_" + n + suffix, label + " X" + inBand, Kind::floating, 0, 1, 1, defaultX (i) });
                all.push_back ({ "wendle_point_y_" + n + suffix, label + " Y" + inBand, Kind::floating, 0, 1, 1, defaultY (i) });
                all.push_back ({ "wendle_point_c_" + n + suffix, label + " Curve" + inBand, Kind::floating, -1, 1, 1, defaultC (i) });
            }
        }

        all.push_back ({ "crossover_low", "Crossover Low", Kind::floating, 20, 20000, 0.25f, 250 });
        all.push_back ({ "crossover_high", "Crossover High", Kind::floating, 20, 20000, 0.25f, 2500 });
        all.push_back ({ "band_low_active", "Low Band Active", Kind::boolean, 0, 1, 1, 0 });
        all.push_back ({ "band_high_active", "High Band Active", Kind::boolean, 0, 1, 1, 0 });
        all.push_back ({ "curve_grid", "Curve Grid", Kind::choice, 0, 7, 1, 2, { "1", "2", "4", "8", "12", "16", "24", "32" } });
        return all;
    }
}

TEST (ParameterLayout, MatchesTheTableInOrder)
{
    OrvoWendleProcessor processor;
    const auto& params = processor.getParameters();
    const auto expected = expectedLayout();
    // Both sizes are asserted, not just expected, because the loop below uses the index of one
    // list to read the other.
    ASSERT_EQ (expected.size(), 329u);
    ASSERT_EQ (params.size(), 329);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE ("parameter " + std::to_string (i) + " " + e.id.toStdString());
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        // The generous length limit keeps the name from being cut, so the whole text is compared.
        EXPECT_EQ (ranged->getName (1024), e.name);
        EXPECT_EQ (ranged->getVersionHint(), e.versionHint);

        switch (e.kind)
        {
            case Kind::floating:
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_FLOAT_EQ (p->range.start, e.start);
                EXPECT_FLOAT_EQ (p->range.end, e.end);
                EXPECT_FLOAT_EQ (p->range.skew, e.skew);
                // An interval of 0 means the range does not snap to steps.
                EXPECT_EQ (p->range.interval, 0.0f);
                // The default is compared exactly, whereas the range limits above may differ by a
                // few units in the last place. That is why the curve defaults are spelled out to
                // single precision.
                EXPECT_EQ (p->get(), e.defaultValue);
                break;
            }
            case Kind::boolean:
            {
                auto* p = dynamic_cast<juce::AudioParameterBool*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->get(), e.defaultValue >= 0.5f);
                break;
            }
            case Kind::choice:
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->choices, e.choices);
                EXPECT_EQ (p->getIndex(), (int) e.defaultValue);
                break;
            }
        }
    }
}

TEST (ParameterLayout, NewInstanceReportsChoiceDefaultsAsText)
{
    OrvoWendleProcessor processor;
    // An id that does not exist yields "<missing>", so a wrong name shows up as a failed
    // comparison rather than a null dereference.
    const auto text = [&] (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        return p == nullptr ? juce::String ("<missing>") : p->getCurrentValueAsText();
    };
    // The default index is 2, and the third entry of the choice list is "4".
    EXPECT_EQ (text ("curve_grid"), "4");
    EXPECT_EQ (text ("wendle_rate_mode_mid"), "Sync");
    EXPECT_EQ (text ("wendle_env_mode_high"), "Envelope");
    EXPECT_FALSE (processor.isBandActive (Band::low));
    EXPECT_FALSE (processor.isBandActive (Band::high));
}

TEST (BandHelpers, SuffixesNamesAndPointIds)
{
    struct Row { int band; const char* suffix; const char* name; };
    // The last three rows are out of range on both sides; each must fall back to the mid band's
    // suffix and name.
    for (const auto& r : { Row { 0, "_low", "Low" }, Row { 1, "_mid", "Mid" }, Row { 2, "_high", "High" },
                           Row { 5, "_mid", "Mid" }, Row { -1, "_mid", "Mid" }, Row { 7, "_mid", "Mid" } })
    {
        EXPECT_EQ (bandSuffix (r.band), r.suffix) << r.band;
        EXPECT_EQ (bandDisplayName (r.band), r.name) << r.band;
    }

    // Point ids come without a band, so callers append the suffix. The results must match the ids
    // that expectedLayout builds by hand.
    EXPECT_EQ (pointYId (10) + bandSuffix (Band::low), "wendle_point_y_10_low");
    EXPECT_EQ (pointXId (7) + bandSuffix (Band::high), "wendle_point_x_7_high");
    EXPECT_EQ (pointCId (0) + bandSuffix (Band::mid), "wendle_point_c_0_mid");
}

TEST (BandHelpers, ProcessorBandQueriesFollowTheSwitchesAndRounding)
{
    OrvoWendleProcessor processor;
    // setValueNotifyingHost takes a normalised value, so the plain one goes through the
    // parameter's own range first.
    const auto set = [&] (const juce::String& id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };

    // The layout has switches for the low and high bands only; mid is active without one.
    EXPECT_TRUE (processor.isBandActive (Band::mid));
    set ("band_high_active", 1.0f);
    EXPECT_TRUE (processor.isBandActive (Band::high));
    EXPECT_TRUE (processor.isBandActive (5)) << "any other index reads band_high_active";
    EXPECT_FALSE (processor.isBandActive (Band::low));

    EXPECT_TRUE (processor.isWendleEnabled (Band::low));
    set ("wendle_enabled_low", 0.0f);
    EXPECT_FALSE (processor.isWendleEnabled (Band::low));

    EXPECT_FALSE (processor.isTriggerMode (Band::mid));
    set ("wendle_trigger_mid", 1.0f);
    EXPECT_TRUE (processor.isTriggerMode (Band::mid));
    EXPECT_TRUE (processor.isTriggerMode (9)) << "any other index reads the mid band";
}

// Choice values round as std::lround does, halves away from zero, also just below a half where
// adding 0.5 in float would round up.
TEST (BandHelpers, ChoiceIndexRoundsHalvesAwayFromZero)
{
    // 0.49999997 is the largest float below a half. Adding 0.5 to it in float gives exactly 1.0,
    // so truncating that sum would return 1 where lround returns 0.
    const float values[] = { 0.0f, 0.49999997f, 0.5f, 0.50000006f, 1.0f, 1.4999999f, 1.5f, 2.5f, 15.0f,
                             -0.49999997f, -0.5f, -1.5f, 7.4999995f, 1.0e6f };

    for (auto v : values)
        EXPECT_EQ (paramChoiceIndex (v), (int) std::lround (v)) << v;

    // NaN stays out of the table because std::lround has no defined result for it; the function
    // must settle on index 0.
    EXPECT_EQ (paramChoiceIndex (std::numeric_limits<float>::quiet_NaN()), 0);
}
