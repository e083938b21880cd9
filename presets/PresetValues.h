#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A preset's sound as a values record: parameter id to plain value (a double
// var). Records may be sparse; a missing parameter loads its default.
namespace sotrand::presets
{
    // Parameters that belong to the host project, never to a sound.
    bool isGlobalParameter (const juce::String& id);
    bool isPresetParameter (const juce::RangedAudioParameter& parameter);

    juce::NamedValueSet captureValues (juce::AudioProcessorValueTreeState& tree);

    // The plain value a record gives a parameter: the stored number, or the
    // default when absent, not a number or not finite; clamped, not snapped.
    float valueFor (const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values);

    // A plain value snapped to the parameter's legal values, normalised.
    float snappedNormalised (const juce::RangedAudioParameter& parameter, float plain);

    // What a parameter really holds, as a legal plain value.
    float currentPlain (const juce::RangedAudioParameter& parameter);

    // Every preset parameter, with the value the record would give it.
    juce::NamedValueSet targetValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);

    int countChangedParameters (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);

    // Sets every preset parameter that the record moves, each inside its own
    // gesture so the host records it; returns how many moved.
    int applyValues (juce::AudioProcessorValueTreeState& tree, const juce::NamedValueSet& values);
}
