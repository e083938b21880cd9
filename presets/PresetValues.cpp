/*
 * Moves preset values between a NamedValueSet keyed by parameter id and the processor's ranged
 * parameters, skipping the listed global ones. Stored values are in plain units. valueFor turns a
 * missing, malformed or out-of-range entry into a usable plain value. Counting and applying
 * compare in normalised 0..1 within kTolerance, so unchanged parameters are left alone and the
 * count matches what applyValues would change.
 */
#include "presets/PresetValues.h"

#include "presets/StoredNumber.h"

#include <cmath>

namespace sotrand::presets
{
namespace
{
    // Below this a normalised difference is rounding noise, not a change.
    constexpr float kTolerance = 1.0e-6f;

    template <typename Fn>
    void forEachPresetParameter (juce::AudioProcessorValueTreeState& tree, Fn&& fn)
    {
        // Parameters that are not ranged are skipped silently.
        for (auto* p : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (isPresetParameter (*ranged))
                    fn (*ranged);
    }

    float targetNormalised (const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values)
    {
        return parameter.convertTo0to1 (valueFor (parameter, values));
    }
}

bool isGlobalParameter (const juce::String& id)
{
    // Matching is case-sensitive against a fixed set built once.
    static const juce::StringArray globals { "bypass", "mixLock", "quality", "duckKey", "duckListen" };
    return globals.contains (id, false);
}

bool isPresetParameter (const juce::RangedAudioParameter& parameter)
{
    return ! isGlobalParameter (parameter.getParameterID());
}

juce::NamedValueSet captureValues (juce::AudioProcessorValueTreeState& tree)
{
    juce::NamedValueSet values;
    forEachPresetParameter (tree, [&] (juce::RangedAudioParameter& p)
    {
        // The stored plain value: a round trip through 0..1 would blur log ranges.
        const auto* raw = tree.getRawParameterValue (p.getParameterID());
        // Falls back to converting the normalised value when the tree has no raw value for the id.
        const auto plain = raw != nullptr ? raw->load() : p.convertFrom0to1 (p.getValue());
        values.set (juce::Identifier (p.getParameterID()), (double) plain);
    });
    return values;
}

float valueFor (const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values)
{
    const auto fallback = parameter.convertFrom0to1 (parameter.getDefaultValue());
    auto candidate = fallback;

    // Only scalar and string vars are read. Anything else, or text readNumber yields no number
    // from, gives the default.
    if (const auto* v = values.getVarPointer (juce::Identifier (parameter.getParameterID())))
        if (v->isDouble() || v->isInt() || v->isInt64() || v->isBool() || v->isString())
            candidate = (float) readNumber (*v).value_or (fallback);

    // NaN or infinity from a stored entry also falls back to the default.
    if (! std::isfinite (candidate))
        candidate = fallback;

    const auto& range = parameter.getNormalisableRange();
    // Clamped but not snapped: with a 20..20000 range, 50000 becomes 20000.
    return juce::jlimit (range.start, range.end, candidate);
}

float snappedNormalised (const juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

float currentPlain (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // The normalised value is clamped before conversion, so a host value slightly out of 0..1
    // still maps into the range.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

juce::NamedValueSet targetValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    juce::NamedValueSet full;
    forEachPresetParameter (tree, [&] (juce::RangedAudioParameter& p)
    {
        // A sparse input becomes a full set, with defaults for every preset parameter it leaves
        // out.
        full.set (juce::Identifier (p.getParameterID()), (double) valueFor (p, values));
    });
    return full;
}

int countChangedParameters (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    int count = 0;
    forEachPresetParameter (tree, [&] (juce::RangedAudioParameter& p)
    {
        if (std::abs (targetNormalised (p, values) - p.getValue()) > kTolerance)
            ++count;
    });
    return count;
}

int applyValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values)
{
    int count = 0;
    forEachPresetParameter (tree, [&] (juce::RangedAudioParameter& p)
    {
        const auto target = targetNormalised (p, values);
        if (std::abs (target - p.getValue()) <= kTolerance)
            return;

        // The gesture pair makes each change one discrete edit that the host can record.
        p.beginChangeGesture();
        p.setValueNotifyingHost (target);
        p.endChangeGesture();
        ++count;
    });
    return count;
}
}
