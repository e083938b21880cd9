/*
 * Sends a path or address to the desktop's default application and reports the outcome. On Linux
 * and BSD each target starts an opener child process, which is kept in a vector and polled by the
 * timer until it ends and is reaped. The poll is fast (20 ms) while any answer is still owed and
 * slow (250 ms) once only reaping is left; schedule picks the rate after every change. Other
 * platforms hand the target to juce::Process::openDocument and answer at once. A shared instance,
 * deleted at JUCE shutdown, serves openWithDesktop.
 */
#include "kit/DesktopOpener.h"

#include <algorithm>

namespace zelk
{
    namespace
    {
        // Polling while an answer is awaited, and then only to reap.
        constexpr int kAnswerPollMs = 20;
        constexpr int kReapPollMs = 250;

        // At shut-down a killed opener is gone at once; the bound only keeps
        // a stuck one from holding up the host.
        constexpr juce::uint32 kReapAtShutdownMs = 200;

        // The process-wide watcher; the destructor clears the singleton pointer so that nothing
        // refers to the deleted instance.
        struct SharedOpeners : DesktopOpeners, juce::DeletedAtShutdown
        {
            ~SharedOpeners() override { clearSingletonInstance(); }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedOpeners)
        };

        JUCE_IMPLEMENT_SINGLETON (SharedOpeners)
    }

    struct DesktopOpeners::Opener
    {
        juce::ChildProcess process;
        // Millisecond counter at start; elapsed time is taken by uint32 subtraction, which stays
        // right across a counter wrap.
        juce::uint32 started = 0;
        juce::uint32 answerMs = 0;
        DesktopOpened done;       // empty once nothing more is to be heard
        bool answered = false;    // taken as opened while still running
        bool lateFailureHeard = false;
    };

    DesktopOpenerSettings& desktopOpenerSettings()
    {
        static DesktopOpenerSettings settings;
        return settings;
    }

    DesktopOpeners::DesktopOpeners() = default;

    DesktopOpeners::~DesktopOpeners()
    {
        stopTimer();

        for (auto& o : openers)
            if (o->process.isRunning())
                o->process.kill();

        // isRunning reaps a child that has ended.
        const auto start = juce::Time::getMillisecondCounter();
        // Reaps for at most kReapAtShutdownMs, sleeping 1 ms between passes.
        for (;;)
        {
            openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& o) { return ! o->process.isRunning(); }),
                           openers.end());

            if (openers.empty() || juce::Time::getMillisecondCounter() - start >= kReapAtShutdownMs)
                break;

            juce::Thread::sleep (1);
        }

        // One not reaped in time is left to the host rather than waited for.
    }

    void DesktopOpeners::open (const juce::String& target, DesktopOpened done, LateFailure late)
    {
       #if JUCE_LINUX || JUCE_BSD
        const auto& settings = desktopOpenerSettings();
        auto opener = std::make_unique<Opener>();

        // The argument list goes to the program directly, so the target is never parsed by a
        // shell; a failed start answers false before open returns.
        if (! opener->process.start (juce::StringArray { settings.program, target }, 0))
        {
            if (done)
                done (false);
            return;
        }

        opener->started = juce::Time::getMillisecondCounter();
        // A negative setting is clamped to 0, so the opener is answered on the first tick at which
        // it is still running.
        opener->answerMs = (juce::uint32) juce::jmax (0, settings.answerMs);
        opener->done = std::move (done);
        opener->lateFailureHeard = late == LateFailure::heard;
        openers.push_back (std::move (opener));
        schedule();
       #else
        juce::ignoreUnused (late);
        const auto opened = juce::Process::openDocument (target, {});
        if (done)
            done (opened);
       #endif
    }

    void DesktopOpeners::timerCallback()
    {
        std::vector<std::pair<DesktopOpened, bool>> answers;
        const auto now = juce::Time::getMillisecondCounter();

        for (auto it = openers.begin(); it != openers.end();)
        {
            auto& o = **it;

            // ChildProcess reads an opener that a signal ended as code 0.
            if (! o.process.isRunning())
            {
                // An opener already answered true that now exits with 0 is not heard again. One
                // that fails after answering is heard only if done was kept, which happens when
                // late failures are heard.
                const auto ended = o.process.getExitCode() == 0;
                if (o.done && ! (o.answered && ended))
                    answers.emplace_back (std::move (o.done), ended);
                it = openers.erase (it);
                continue;
            }

            // Example: started at 1000, answerMs 3000, tick at 4020: 3020 >= 3000, so it is taken
            // as opened.
            if (o.done && ! o.answered && now - o.started >= o.answerMs)
            {
                o.answered = true;
                // Copied, not moved, because a late failure may still need done.
                answers.emplace_back (o.done, true);
                if (! o.lateFailureHeard)
                    o.done = nullptr;
            }

            ++it;
        }

        // Rescheduled before any answer runs, so the timer already matches the remaining openers
        // when a callback calls open.
        schedule();

        // Last: an answer may start the next opener.
        for (auto& [done, opened] : answers)
            done (opened);
    }

    void DesktopOpeners::schedule()
    {
        if (openers.empty())
        {
            stopTimer();
            return;
        }

        const auto awaited = std::any_of (openers.begin(), openers.end(), [] (const auto& o) { return o->done != nullptr && ! o->answered; });
        const auto interval = awaited ? kAnswerPollMs : kReapPollMs;

        // Restarting only on a change keeps each tick from resetting the running period.
        if (getTimerInterval() != interval)
            startTimer (interval);
    }

    void openWithDesktop (const juce::File& file, DesktopOpened done, LateFailure late)
    {
        SharedOpeners::getInstance()->open (file.getFullPathName(), std::move (done), late);
    }

    void openWithDesktop (const juce::URL& address, DesktopOpened done)
    {
        SharedOpeners::getInstance()->open (address.toString (true), std::move (done));
    }
}
