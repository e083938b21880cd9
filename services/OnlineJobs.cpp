/*
 * Keeps one process-wide table of job threads, slots 1 to 3, behind a single mutex. startJob fills
 * a slot only once its previous thread has ended, and stopAllJobs and the table's destructor
 * signal every job and then wait for each. releaseInstance triggers that stop when the count
 * reaches zero. waitUnlessCancelled lets a job sleep in waits that a stop request cuts short,
 * since each Job wakes itself when signalled.
 */
#include "services/OnlineJobs.h"

#include "services/Log.h"

#include <array>
#include <memory>
#include <mutex>

namespace zelk::online
{
    std::atomic<int> liveInstances { 0 };

    namespace
    {
        struct Slots
        {
            std::mutex mutex;
            std::array<std::unique_ptr<Job>, kLastJobSlot + 1> jobs; // [0] unused

            // At library unload: a job still held is asked to stop and, once
            // it has, deleted; one that still runs is left alone (leaked on
            // purpose: deleting it would pull its work from under its thread).
            ~Slots()
            {
                stopLocked (kJobStopWaitMs, false);
                for (auto& job : jobs)
                    if (job != nullptr)
                        job.release();
            }

            void stopLocked (int waitMs, bool mayLog)
            {
                // Every job is signalled before any is waited on, so they wind down together
                // rather than one after another.
                for (auto& job : jobs)
                    if (job != nullptr)
                        job->signalThreadShouldExit();

                for (auto& job : jobs)
                {
                    if (job == nullptr)
                        continue;

                    // A job that ends in time is deleted; one that doesn't stays held, so startJob
                    // keeps refusing its slot.
                    if (job->waitForThreadToExit (waitMs))
                        job.reset();
                    else if (mayLog)
                        support::writeLogLine ("Jobs: a background job did not stop in time; left running");
                }
            }
        };

        Slots& slots()
        {
            static Slots s;
            return s;
        }

        bool validSlot (int slot) { return slot >= kFirstJobSlot && slot <= kLastJobSlot; }
    }

    Job::Job (std::function<void()> w)
        : juce::Thread (juce::String ("QUARNE") + " online"), work (std::move (w))
    {
        addListener (this);
    }

    Job::~Job()
    {
        // The slots delete a job only after its thread has ended.
        jassert (! isThreadRunning());
        removeListener (this);
    }

    void Job::run()
    {
        if (work)
            work();
    }

    // Wakes a job that sleeps in waitUnlessCancelled.
    void Job::exitSignalSent()
    {
        notify();
    }

    bool startJob (int slot, std::function<void()> work)
    {
        if (! validSlot (slot))
            return false;

        auto& s = slots();
        const std::lock_guard<std::mutex> guard (s.mutex);
        auto& held = s.jobs[(size_t) slot];

        // A held job whose thread has ended is replaced, and so deleted, here.
        if (held != nullptr && held->isThreadRunning())
            return false;

        held = std::make_unique<Job> (std::move (work));
        held->startThread();
        return true;
    }

    bool isJobRunning (int slot)
    {
        if (! validSlot (slot))
            return false;

        auto& s = slots();
        const std::lock_guard<std::mutex> guard (s.mutex);
        const auto& held = s.jobs[(size_t) slot];
        return held != nullptr && held->isThreadRunning();
    }

    void stopAllJobs (int waitMs)
    {
        auto& s = slots();
        const std::lock_guard<std::mutex> guard (s.mutex);
        s.stopLocked (waitMs, true);
    }

    void releaseInstance()
    {
        // Only the call whose decrement reaches zero stops the jobs.
        if (--liveInstances == 0)
            stopAllJobs();
    }

    bool waitUnlessCancelled (int ms)
    {
        auto* thread = juce::Thread::getCurrentThread();

        if (thread == nullptr)
        {
            juce::Thread::sleep (ms);
            return true;
        }

        // Waits in rounds until the deadline, because notify from exitSignalSent ends a wait
        // early; each round checks the exit flag and the time left. E.g. with 250 ms asked and
        // 100.4 ms gone, 149.6 is left, rounded up to a 150 ms wait.
        const auto end = juce::Time::getMillisecondCounterHiRes() + ms;

        for (;;)
        {
            if (thread->threadShouldExit())
                return false;

            const auto left = end - juce::Time::getMillisecondCounterHiRes();
            if (left <= 0)
                return true;

            thread->wait ((int) std::ceil (left));
        }
    }
}
