#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

// The 38 host-automatable parameters, in layout order. Every other room
// addresses parameters by these ids.
inline constexpr std::array<const char*, 38> kParameterIds {
    "active", "bypass", "quality", "input", "mixLock", "source", "space", "morph",
    "algo", "decay", "preDelay", "size", "density", "freeze", "reverse", "sync",
    "modRate", "modDepth", "warp", "feedback", "modSync", "bloom", "shimmer",
    "lowCut", "highCut", "lowMult", "mudGuard", "dark", "air", "eqPos", "duck",
    "gate", "duckListen", "duckKey", "mix", "width", "killDry", "layers"
};

// The parameters that MORPH snapshots A and B hold.
inline constexpr std::array<const char*, 16> kMorphParameterIds {
    "decay", "preDelay", "size", "density", "modRate", "modDepth", "warp", "feedback",
    "lowCut", "highCut", "lowMult", "mudGuard", "duck", "gate", "width", "mix"
};

// Index of an id in kParameterIds, -1 when it is not one of ours.
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        if (id == kParameterIds[i])
            return (int) i;
    return -1;
}

// Index of an id in kMorphParameterIds, -1 when it is not a morph parameter.
constexpr int morphParameterIndex (std::string_view id) noexcept
{
    for (size_t i = 0; i < kMorphParameterIds.size(); ++i)
        if (id == kMorphParameterIds[i])
            return (int) i;
    return -1;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Text of an integer n that holds a value times 10^d, without locale.
juce::String formatNumber (std::int64_t n, int d);

namespace quarne
{
    juce::String formatHz (float v);
    juce::String formatDecay (float v);

    juce::NormalisableRange<float> logRange (float start, float end);

    juce::AudioParameterFloatAttributes decayAttr();
    juce::AudioParameterFloatAttributes hzAttr();
    juce::AudioParameterFloatAttributes unitAttr (const juce::String& unit, int decimals);

    std::function<juce::String (float, int)> text (std::function<juce::String (float)> format);
    std::function<float (const juce::String&)> number();

    // The leading number of a text, or 0 when it has none (NaN counts as none).
    float readLeadingNumber (const juce::String& text);
}
