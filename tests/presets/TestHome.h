#pragma once

#include <juce_core/juce_core.h>

// The temporary home folder that the whole test process runs in, so that the
// settings, presets, logs and trash never touch the real user's files.
namespace presets_test
{
    juce::File testHome();

    // Empties the preset folder and the preset lists between tests.
    void resetPresetState();
}
