#pragma once

#include "Patience.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <time.h>

// Runs a call that must return quickly and measures the processor time it
// spent: a parser that loops burns it, while a busy test machine that merely
// delays the thread does not inflate it. A call that hangs ends the whole
// test process with a message after hangLimit (wall time), so that a hang
// fails the run instead of stalling it. The call runs on the calling thread
// (state loads need the message thread).
namespace quarne::test
{
    // The processor time this thread has spent, in milliseconds.
    inline double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec / 1.0e6;
    }

    template <typename Fn>
    std::chrono::duration<double, std::milli> timedCall (Fn&& fn, const std::string& what,
                                                         std::chrono::milliseconds hangLimit = kHangLimit)
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;

        std::thread watchdog ([&]
        {
            std::unique_lock<std::mutex> l (m);
            if (! cv.wait_for (l, hangLimit, [&] { return done; }))
            {
                std::fprintf (stderr, "\nHANG: %s did not return within %lld ms\n", what.c_str(), (long long) hangLimit.count());
                std::fflush (stderr);
                std::_Exit (3);
            }
        });

        const auto start = threadCpuMs();
        fn();
        const std::chrono::duration<double, std::milli> elapsed (threadCpuMs() - start);

        {
            const std::lock_guard<std::mutex> l (m);
            done = true;
        }
        cv.notify_one();
        watchdog.join();
        return elapsed;
    }

    // The least processor time of a few calls of fn, each after setUp (not
    // timed): what the call costs once the noise, which only ever adds, is
    // gone. Measured in the same run for a plain input and a hostile one, the
    // two compare as a ratio that holds on a slow machine and under a
    // sanitizer alike.
    template <typename SetUp, typename Fn>
    double leastCostMs (int runs, SetUp&& setUp, Fn&& fn, const std::string& what)
    {
        double least = std::numeric_limits<double>::max();
        for (int i = 0; i < runs; ++i)
        {
            setUp();
            least = std::min (least, timedCall (fn, what).count());
        }
        return least;
    }

    template <typename Fn>
    double plainCostMs (Fn&& fn, const std::string& what, int runs = 5)
    {
        return leastCostMs (runs, [] {}, fn, what + " (plain)");
    }

    // What a call with an input of `bytes` may cost against a plain input of
    // `plainBytes` that cost plainMs in the same run: ratio times as much, and
    // as much more as the input is larger (reading is linear in the bytes;
    // what is far dearer per byte than plain input is a fault).
    inline double costLimitMs (double plainMs, std::size_t plainBytes, std::size_t bytes, double ratio)
    {
        return ratio * plainMs * std::max (1.0, (double) bytes / (double) std::max<std::size_t> (plainBytes, 1));
    }

    // How far the process's peak resident memory rose while a call ran, in
    // MB. It stays 0 while the call keeps below an earlier peak, so a bound
    // on it catches only growth past that.
    template <typename Fn>
    double peakMemoryRiseMb (Fn&& fn)
    {
        rusage before {};
        getrusage (RUSAGE_SELF, &before);
        fn();
        rusage after {};
        getrusage (RUSAGE_SELF, &after);
        return (double) (after.ru_maxrss - before.ru_maxrss) / 1024.0;
    }
}
