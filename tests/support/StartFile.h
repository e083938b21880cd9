#pragma once

#include <juce_core/juce_core.h>

#include <thread>

// Writers in other processes, or in other copies of the code, that a test
// wants to start at one moment wait for a start file that it makes.
namespace quarne::test
{
    // Spins rather than sleeps, so that all are off within a moment. False
    // when the file did not come within the time.
    inline bool waitForStartFile (const juce::File& start, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! start.exists())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
}
