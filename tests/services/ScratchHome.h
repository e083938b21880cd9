#pragma once

#include <juce_core/juce_core.h>

namespace servicestest
{
    // The temporary home folder of this test process: every test process gets
    // its own (ctest runs them in parallel) and none touches the user's files.
    juce::File scratchHome();

    // Removes the settings folder (settings, presets, logs) and drops the
    // process's settings object, so that a test starts from a fresh install.
    void freshInstall();
}
