#pragma once

#include <juce_core/juce_core.h>

// Every test process runs in its own temporary home folder (HOME and the XDG
// folders point there from before main), so that settings, presets, logs and
// the trash of a test never touch the real user's files, and test processes
// running side by side never share them.
namespace quarne::test
{
    juce::File scratchHome();
}
