/*
 * Tests the background job slots. startJob runs a function on a thread in a numbered slot and
 * refuses a slot that is busy or out of range, and isJobRunning reports a slot.
 * waitUnlessCancelled waits unless the job is asked to stop, and stopAllJobs and releaseInstance
 * end the threads. Job threads stay while liveInstances counts a plug-in instance and stop when
 * the last is released, checked with a hand-set counter and with real processors. Each test resets
 * the counter and stops all jobs on tear-down, so no job carries into the next test.
 */
#include "HangGuard.h"
#include "processor/QuarneProcessor.h"
#include "services/OnlineJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace zelk::online;

namespace
{
    struct Jobs : ::testing::Test
    {
        void SetUp() override { liveInstances = 0; }

        void TearDown() override
        {
            stopAllJobs();
            liveInstances = 0;
        }

        // Polls once a millisecond and returns false once ms has passed without done() becoming
        // true.
        static bool waitUntil (const std::function<bool()>& done, int ms = quarne::test::kStallMs)
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
            while (! done())
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    return false;
                juce::Thread::sleep (1);
            }
            return true;
        }
    };
}

TEST_F (Jobs, BusySlotRefusesASecondJobAndNeverRunsIt)
{
    juce::WaitableEvent release, started;
    std::atomic<bool> secondRan { false };
    juce::String threadName;

    // The first job holds the slot until release is signalled, with a 10 s cap.
    ASSERT_TRUE (startJob (kUpdateCheckSlot, [&] {
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        started.signal();
        release.wait (10000);
    }));
    // Waits until the job has started, so the slot is surely busy when the second call comes.
    ASSERT_TRUE (started.wait (5000));

    // The refused job is not queued either: secondRan is still false after the slot frees up.
    EXPECT_FALSE (startJob (kUpdateCheckSlot, [&] { secondRan = true; }));
    EXPECT_TRUE (isJobRunning (kUpdateCheckSlot));

    // Another slot is free.
    std::atomic<bool> otherRan { false };
    // A busy slot blocks only itself.
    EXPECT_TRUE (startJob (2, [&] { otherRan = true; }));
    EXPECT_TRUE (waitUntil ([&] { return otherRan.load(); }));

    release.signal();
    ASSERT_TRUE (waitUntil ([] { return ! isJobRunning (kUpdateCheckSlot); }));
    EXPECT_FALSE (secondRan);
    // Checks the name that the job code gives its thread.
    EXPECT_EQ (threadName, "QUARNE online");

    // A finished job makes room for the next one.
    std::atomic<bool> thirdRan { false };
    EXPECT_TRUE (startJob (kUpdateCheckSlot, [&] { thirdRan = true; }));
    EXPECT_TRUE (waitUntil ([&] { return thirdRan.load(); }));
}

TEST_F (Jobs, SlotsOutsideTheRangeAreRefused)
{
    // 0 and 4 are refused while kUpdateCheckSlot and 2 are accepted in the other tests.
    for (int slot : { -1, 0, 4 })
        EXPECT_FALSE (startJob (slot, [] {})) << slot;
}

TEST_F (Jobs, ThreadsLiveUntilTheLastInstanceGoesWhichStopsThemQuickly)
{
    liveInstances = 2;
    std::atomic<int> outcome { -1 };

    constexpr int jobWaitMs = 60000;
    // outcome stays -1 while the job waits. It becomes 1 if the full wait ran out and 0 if the
    // wait was cancelled.
    ASSERT_TRUE (startJob (kUpdateCheckSlot, [&] { outcome = waitUnlessCancelled (jobWaitMs) ? 1 : 0; }));

    // With one instance still counted, the job keeps running.
    releaseInstance();
    juce::Thread::sleep (50);
    EXPECT_TRUE (isJobRunning (kUpdateCheckSlot));
    EXPECT_EQ (outcome, -1);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    releaseInstance();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;

    // The last release returns long before the 60 s wait would end, so the job was cancelled
    // rather than waited out.
    EXPECT_LT (took, jobWaitMs / 2) << "the job's wait was cut short";
    EXPECT_FALSE (isJobRunning (kUpdateCheckSlot));
    EXPECT_EQ (outcome, 0); // the wait saw the request to exit
    EXPECT_EQ (liveInstances, 0);
}

TEST_F (Jobs, AJobThatIgnoresTheExitRequestIsKeptNotDeleted)
{
    std::promise<void> gate;
    // The gate's future and the flag are captured by copy, so they live as long as the function
    // the job system keeps.
    auto opened = gate.get_future().share();
    auto finished = std::make_shared<std::atomic<bool>> (false);

    ASSERT_TRUE (startJob (kUpdateCheckSlot, [opened, finished] {
        opened.wait();
        juce::Thread::sleep (20);
        *finished = true; // the function and its captures must still exist here
    }));

    // Stopping gives up on it rather than waiting (a hang ends the process).
    quarne::test::timedCall ([] { stopAllJobs (150); }, "stopping a job that ignores the request");

    // After giving up at 150 ms, the slot still counts as running and refuses new jobs until the
    // job really ends.
    EXPECT_TRUE (isJobRunning (kUpdateCheckSlot));
    EXPECT_FALSE (startJob (kUpdateCheckSlot, [] {}));

    gate.set_value();
    // With the gate open, a full stopAllJobs waits for the job, so finished must be set.
    stopAllJobs();
    EXPECT_TRUE (finished->load());
    EXPECT_FALSE (isJobRunning (kUpdateCheckSlot));
}

TEST (JobWait, OutsideAJobItSimplySleeps)
{
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (waitUnlessCancelled (30));
    // Outside a job it returns true after the full wait; 29.0 allows for timer rounding.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - before, 29.0);
}

TEST_F (Jobs, JobThreadsLiveUntilTheLastPluginInstanceIsDestroyed)
{
    for (bool firstGoesFirst : { true, false })
    {
        SCOPED_TRACE (firstGoesFirst ? "first closed first" : "last closed first");
        auto first = std::make_unique<QuarneProcessor>();
        auto second = std::make_unique<QuarneProcessor>();
        // Creating each processor raises liveInstances.
        EXPECT_EQ (liveInstances, 2);

        ASSERT_TRUE (startJob (kUpdateCheckSlot, [] { waitUnlessCancelled (60000); }));

        (firstGoesFirst ? first : second).reset();
        EXPECT_TRUE (isJobRunning (kUpdateCheckSlot));

        (firstGoesFirst ? second : first).reset();
        EXPECT_FALSE (isJobRunning (kUpdateCheckSlot));
        EXPECT_EQ (liveInstances, 0);
    }
}
