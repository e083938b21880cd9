#pragma once

#include "Patience.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>

// Writers in other processes, or in other copies of the code, that a test
// wants to start at one moment wait for a start file that it makes.
namespace quarne::test
{
    // False when the file did not come within the time. With no pause it
    // spins, so that all waiters are off within a moment of each other; a
    // waiter that need not be that quick pauses and leaves the processor to
    // the others.
    inline bool waitForStartFile (const juce::File& start, std::chrono::milliseconds pause = {}, int timeoutMs = kStallMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! start.exists())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (pause.count() > 0)
                std::this_thread::sleep_for (pause);
            else
                std::this_thread::yield();
        }
        return true;
    }
}
