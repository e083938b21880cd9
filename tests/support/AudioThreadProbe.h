#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations and mutex locks made by the calling thread while
// a probe is armed. The counters are filled by the replacement allocation
// and locking functions in AudioThreadProbe.cpp.
namespace quarne::test
{
    struct ProbeCounts
    {
        std::size_t allocations = 0;
        std::size_t locks = 0;
    };

    // Sanitizers bring their own allocator and lock interceptors: there the
    // probe counts nothing, and tests that rely on it skip.
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool probeAvailable = false;
   #else
    constexpr bool probeAvailable = true;
   #endif

    class AudioThreadProbe
    {
    public:
        AudioThreadProbe();
        ~AudioThreadProbe();
        ProbeCounts counts() const;
    };
}
