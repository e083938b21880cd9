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

    class AudioThreadProbe
    {
    public:
        AudioThreadProbe();
        ~AudioThreadProbe();
        ProbeCounts counts() const;
    };
}
