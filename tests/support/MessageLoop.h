#pragma once

#include "Patience.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Waits on the message loop for work, never for a time: on a busy machine a
// loop run for some milliseconds may deliver nothing at all. What a test
// checks did not happen is checked after the loop has provably had the chance
// to make it happen.
namespace quarne::test
{
    // Runs the message loop until every message posted before the call (a
    // change message, an async update, a posted callback) has been delivered:
    // the queue is first in, first out, so a marker posted now comes after
    // them. False after a stall.
    inline bool deliverPosted()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) kStallMs;
        while (! *delivered)
        {
            if (juce::Time::getMillisecondCounter() > stalled)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    // Runs the message loop until every timer running in the process with a
    // period up to periodMs has ticked since the call, then delivers what the
    // ticks posted. JUCE counts every timer down together and calls the most
    // overdue first, so a probe with a longer period ticking twice is proof.
    // False after a stall.
    inline bool runTimers (int periodMs)
    {
        struct Probe : juce::Timer
        {
            void timerCallback() override { ++ticks; }
            int ticks = 0;
        } probe;
        probe.startTimer (periodMs + 1);
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) kStallMs;
        while (probe.ticks < 2)
        {
            if (juce::Time::getMillisecondCounter() > stalled)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        probe.stopTimer();
        return deliverPosted();
    }
}
