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
    // them. With more rounds, what those post in turn too, that many deep.
    // False after a stall.
    inline bool deliverPosted (int rounds = 1)
    {
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) kStallMs;
        for (int round = 0; round < rounds; ++round)
        {
            auto delivered = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([delivered] { *delivered = true; });
            while (! *delivered)
            {
                if (juce::Time::getMillisecondCounter() > stalled)
                    return false;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }
        }
        return true;
    }

    // A probe timer with a period longer than periodMs: once it has ticked,
    // every timer of the process that was running when it started with a
    // period (or a delay) up to periodMs has ticked since. JUCE counts every
    // timer down together and calls the most overdue first.
    class TimersTicked
    {
    public:
        explicit TimersTicked (int periodMs) : probe (std::make_shared<Probe>()) { probe->startTimer (periodMs + 1); }
        bool operator()() const { return probe->ticks >= 1; }

    private:
        struct Probe : juce::Timer
        {
            ~Probe() override { stopTimer(); }
            void timerCallback() override { ++ticks; }
            int ticks = 0;
        };
        std::shared_ptr<Probe> probe;
    };

    // Runs the message loop until every timer with a period up to periodMs
    // has ticked since the call, then delivers what the ticks posted. False
    // after a stall.
    inline bool runTimers (int periodMs)
    {
        const TimersTicked ticked (periodMs);
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) kStallMs;
        while (! ticked())
        {
            if (juce::Time::getMillisecondCounter() > stalled)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return deliverPosted();
    }
}
