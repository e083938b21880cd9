/*
 * Tests the preset value functions on a fresh QuarneProcessor's parameter tree: which parameters a
 * preset holds, how a stored var becomes a parameter value, how many parameters a record would
 * change, and how applying a record moves them and what the host hears. A record is a
 * NamedValueSet keyed by parameter id; an absent key stands for the parameter's default, and
 * global parameters are never taken from a record.
 */
#include <gtest/gtest.h>

#include "presets/PresetValues.h"
#include "processor/QuarneProcessor.h"

#include <cmath>
#include <limits>

using namespace sotrand::presets;

namespace
{
    // Looks the parameter up by id and names the id in the failure if the tree has none.
    juce::RangedAudioParameter& param (QuarneProcessor& p, const char* id)
    {
        auto* r = p.parameters.getParameter (id);
        EXPECT_NE (r, nullptr) << id;
        return *r;
    }

    // The value in the parameter's own units, such as decay 2.5 or mix 30, not the normalised
    // 0..1.
    float plain (QuarneProcessor& p, const char* id) { return p.getRawValue (id); }

    // Builds a record from id/value pairs; NamedValueSet::set replaces, so a repeated id keeps its
    // last value.
    juce::NamedValueSet record (std::initializer_list<std::pair<const char*, juce::var>> entries)
    {
        juce::NamedValueSet values;
        for (const auto& [id, v] : entries)
            values.set (id, v);
        return values;
    }

    // Counts what the host would see of a load.
    struct HostSpy : juce::AudioProcessorListener
    {
        // Each callback appends one letter, so the log shows the order of gesture begin (b),
        // change (c) and end (e).
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; log << "c"; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { log << "b"; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { log << "e"; }
        int changes = 0;
        juce::String log;
    };
}

TEST (PresetValues, PresetParametersAreTheNonGlobalOnesInLayoutOrder)
{
    QuarneProcessor p;
    const auto values = captureValues (p.parameters);

    juce::StringArray expected;
    for (auto* id : kParameterIds)
        if (! isGlobalParameter (id))
            expected.add (id);

    // 33 is the number of non-global ids; comparing names by index checks their order as well as
    // which ones are there.
    ASSERT_EQ (values.size(), 33);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ (values.getName (i).toString(), expected[i]);

    for (auto* id : { "bypass", "mixLock", "quality", "duckKey", "duckListen" })
        EXPECT_TRUE (isGlobalParameter (id)) << id;
    // Matching is exact: a different case, a trailing space or an empty id is not global.
    for (auto* id : { "Bypass", "mix", "bypass ", "" })
        EXPECT_FALSE (isGlobalParameter (id)) << id;
}

TEST (PresetValues, ValueForTakesNumbersAndFallsBackToTheDefault)
{
    QuarneProcessor p;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    juce::Array<juce::var> array;
    array.add (5.0);

    struct Case { const char* id; juce::var stored; float expected; };
    // Values outside the range are clamped to it, while anything that cannot be read as a finite
    // number fitting a float takes the default; 1.0e39, for example, is above the largest float,
    // about 3.4e38. Text is parsed, so "abc" reads 0 and is then clamped to decay's start of 0.1.
    const Case cases[] {
        { "decay",  juce::var(),       2.5f },     // void: default
        { "decay",  0.01,              0.1f },     // below the range: raised to its start
        { "decay",  500.0,             100.0f },
        { "decay",  nan,               2.5f },     // not finite: default, not a bound
        { "decay",  inf,               2.5f },
        { "decay",  -inf,              2.5f },
        { "decay",  1.0e39,            2.5f },     // a double too large for a float
        { "decay",  "12.5",            12.5f },
        { "decay",  "abc",             0.1f },     // text that is no number reads 0, then clamped
        { "decay",  array,             2.5f },
        { "algo",   7.4,               7.4f },     // not snapped until applied
        { "algo",   3,                 3.0f },
        { "algo",   (juce::int64) 11,  11.0f },
        { "freeze", true,              1.0f },
        { "width",  200.0,             150.0f },
        { "mix",    -5.0,              0.0f },
    };

    for (const auto& c : cases)
    {
        juce::NamedValueSet values;
        values.set (c.id, c.stored);
        EXPECT_FLOAT_EQ (valueFor (param (p, c.id), values), c.expected) << c.id << " " << c.stored.toString();
    }

    // An empty record gives each default: mix 30, highCut 12000.
    EXPECT_FLOAT_EQ (valueFor (param (p, "mix"), {}), 30.0f);
    EXPECT_FLOAT_EQ (valueFor (param (p, "highCut"), {}), 12000.0f);
}

TEST (PresetValues, EmptyRecordMeansEveryDefault)
{
    QuarneProcessor p;
    EXPECT_EQ (countChangedParameters (p.parameters, {}), 0);

    applyValues (p.parameters, record ({ { "decay", 30.0 }, { "space", 2.0 }, { "freeze", 1.0 } }));
    EXPECT_EQ (countChangedParameters (p.parameters, {}), 3);
    // Applying the empty record resets exactly the three changed parameters and returns that
    // count.
    EXPECT_EQ (applyValues (p.parameters, {}), 3);
    EXPECT_NEAR (plain (p, "decay"), 2.5f, 1.0e-5f);   // through the log range's 0..1
    EXPECT_FLOAT_EQ (plain (p, "space"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "freeze"), 0.0f);

    // targetValues fills in every non-global parameter: mix from the record, size from its default
    // of 5, and no bypass key.
    const auto full = targetValues (p.parameters, record ({ { "mix", 55.0 } }));
    EXPECT_EQ (full.size(), 33);
    EXPECT_DOUBLE_EQ ((double) full["mix"], 55.0);
    EXPECT_DOUBLE_EQ ((double) full["size"], 5.0);
    EXPECT_FALSE (full.contains ("bypass"));
}

TEST (PresetValues, GlobalParametersAreNeverApplied)
{
    QuarneProcessor p;
    const auto values = record ({ { "bypass", 1.0 }, { "mix", 80.0 }, { "mixLock", 1.0 }, { "quality", 0.0 },
                                  { "duckKey", 1.0 }, { "duckListen", 1.0 }, { "noSuchParameter", 3.0 } });

    // Of the seven entries only mix counts: the five globals and the unknown id are skipped, so
    // quality keeps its default of 1.
    EXPECT_EQ (countChangedParameters (p.parameters, values), 1);
    EXPECT_EQ (applyValues (p.parameters, values), 1);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 80.0f);
    EXPECT_FLOAT_EQ (plain (p, "bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "mixLock"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "quality"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "duckKey"), 0.0f);
}

TEST (PresetValues, ApplySnapsAndSkipsParametersAlreadyThere)
{
    QuarneProcessor p;
    HostSpy spy;
    p.addListener (&spy);

    // algo is stepped: 7.4 lands on 7, and the single change is wrapped in one gesture.
    EXPECT_EQ (applyValues (p.parameters, record ({ { "algo", 7.4 } })), 1);
    EXPECT_FLOAT_EQ (plain (p, "algo"), 7.0f);
    EXPECT_EQ (spy.log, "bce");   // the host sees one gesture around the change

    // 7.4 snaps to the step the parameter already sits on.
    EXPECT_EQ (countChangedParameters (p.parameters, record ({ { "algo", 7.4 } })), 0);
    // Neither counting nor applying sees a change here, so the spy still has only the change from
    // the first apply.
    EXPECT_EQ (applyValues (p.parameters, record ({ { "algo", 7.4 } })), 0);
    EXPECT_EQ (spy.changes, 1);

    p.removeListener (&spy);
}

TEST (PresetValues, DifferencesBelowOneMillionthAreNoChange)
{
    QuarneProcessor p;
    // Mix is 0..100 linear: a normalised step of 1e-7 is 1e-5 %.
    struct Case { double mix; int changed; };
    // On the 0..100 range, 1e-5 is 1e-7 normalised, below the one-millionth threshold, while 2e-4
    // is 2e-6, above it, in either direction.
    for (const auto& c : { Case { 30.0 + 1.0e-5, 0 }, Case { 30.0 - 1.0e-5, 0 }, Case { 30.0 + 2.0e-4, 1 }, Case { 30.0 - 2.0e-4, 1 } })
    {
        const auto values = record ({ { "mix", c.mix } });
        EXPECT_EQ (countChangedParameters (p.parameters, values), c.changed) << c.mix;
    }

    EXPECT_EQ (applyValues (p.parameters, record ({ { "mix", 30.0 + 1.0e-5 } })), 0);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 30.0f);
    EXPECT_EQ (applyValues (p.parameters, record ({ { "mix", 30.0 + 2.0e-4 } })), 1);
}

TEST (PresetValues, CaptureThenApplyRestoresTheSound)
{
    QuarneProcessor p;
    // Values off round numbers, so that any loss in capture or apply would show.
    const auto sound = record ({ { "lowCut", 141.4213562 }, { "decay", 7.3 }, { "space", 1.0 }, { "warp", 33.0 },
                                 { "shimmer", 2.0 }, { "modRate", 0.316 }, { "width", 150.0 } });
    applyValues (p.parameters, sound);
    const auto captured = captureValues (p.parameters);

    applyValues (p.parameters, {});
    // The defaults must differ from the captured sound, or the restore below would prove nothing.
    EXPECT_GT (countChangedParameters (p.parameters, captured), 0);
    applyValues (p.parameters, captured);
    EXPECT_EQ (countChangedParameters (p.parameters, captured), 0);

    // Captured values are the plain floats, widened without a trip through 0..1.
    for (const auto& entry : captured)
        EXPECT_EQ ((double) entry.value, (double) p.getRawValue (entry.name.toString().toRawUTF8())) << entry.name.toString();
}
