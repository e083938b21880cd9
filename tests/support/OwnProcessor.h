#pragma once

#include <chrono>
#include <cstddef>
#include <sched.h>

// Two threads or processes that a test races against each other take turns
// rather than meet when they share one processor: each racer keeps to a
// processor of its own, where the process may use two or more.
namespace quarne::test
{
    // Keeps the calling thread to the slot-th processor it may use.
    inline void keepToOwnProcessor (int slot)
    {
        cpu_set_t allowed;
        if (::sched_getaffinity (0, sizeof (allowed), &allowed) != 0 || CPU_COUNT (&allowed) < 2)
            return;

        int seen = 0;
        for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (! CPU_ISSET (cpu, &allowed) || seen++ != slot % CPU_COUNT (&allowed))
                continue;
            cpu_set_t own;
            CPU_ZERO (&own);
            CPU_SET (cpu, &own);
            ::sched_setaffinity (0, sizeof (own), &own); // the calling thread only
            return;
        }
    }

    // Spins (a sleep would overshoot by far more) for a few microseconds.
    inline void spinFor (int microseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds (microseconds);
        while (std::chrono::steady_clock::now() < end)
        {
        }
    }
}
