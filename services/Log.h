#pragma once

#include <juce_core/juce_core.h>

// The support log: "quarne.log" in the "logs" folder beside the settings
// file, shared by every instance and both formats, rotated at 1 MiB with two
// older copies.
namespace zelk::support
{
    constexpr juce::int64 kLogRotateBytes = 1048576;
    constexpr int kMaxLogLineBytes = 4096; // a longer message is cut

    juce::File logFolder();
    juce::File logFile();

    // "quarne.1.log" for copy 1 (the newer), "quarne.2.log" for copy 2.
    juce::String rotatedLogName (int copy);

    // Appends one time-stamped line (line breaks become spaces). Any thread
    // but the audio thread; failures lose the line silently.
    void writeLogLine (const juce::String& message);
}
