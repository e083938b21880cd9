#pragma once

#include <juce_core/juce_core.h>

namespace presets_test
{
    juce::File testHome();

    // Empties the preset folder and the preset lists between tests.
    void resetPresetState();
}
