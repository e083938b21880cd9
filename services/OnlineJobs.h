#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// Process-wide background threads for network work, one per job slot, shared
// by every plug-in instance and stopped when the last instance goes.
namespace zelk::online
{
    // Live plug-in instances in this process; the last one to go stops the
    // background job threads.
    extern std::atomic<int> liveInstances;

    // Lowers the count; at zero, stops the job threads.
    void releaseInstance();

    constexpr int kFirstJobSlot = 1;
    constexpr int kLastJobSlot = 3;
    constexpr int kUpdateCheckSlot = 1;

    // How long shut-down waits for each job to finish after asking it to.
    constexpr int kJobStopWaitMs = 6000;

    // A thread that runs one function once. The function is expected to
    // return soon after the thread is asked to exit: it polls
    // juce::Thread::currentThreadShouldExit() or waits with
    // waitUnlessCancelled(), and network requests end by themselves.
    class Job : public juce::Thread,
                private juce::Thread::Listener
    {
    public:
        explicit Job (std::function<void()> work);
        ~Job() override;

        void run() override;

    private:
        void exitSignalSent() override;

        std::function<void()> work;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Job)
    };

    // Starts work on the slot's thread. Refused (false, work dropped) while
    // the slot's previous job still runs. Message thread.
    bool startJob (int slot, std::function<void()> work);

    bool isJobRunning (int slot);

    // Asks every job to exit, then waits up to waitMs for each. A job that
    // has not finished is kept in its slot, never deleted while it runs.
    void stopAllJobs (int waitMs = kJobStopWaitMs);

    // For job functions: sleeps up to ms; returns false at once when the job
    // is asked to exit. On a thread that is no Job it simply sleeps.
    bool waitUnlessCancelled (int ms);
}
