#pragma once

#include <atomic>
#include <cstdint>

namespace sotrand
{
    // Fades the output to silence while a change waits, holds the silence
    // while the change lands, then fades back in. The message thread raises
    // `request` and stores `applied`; every other field belongs to the audio
    // thread (the atomics among them are read by the message thread).
    struct FadeGate
    {
        std::atomic<std::int32_t> request { 0 };
        std::atomic<std::int32_t> applied { 0 };
        std::atomic<std::int32_t> silentFor { 0 };
        std::atomic<float> gain { 1.0f };
        std::atomic<std::int32_t> givenUp { 0 };
        std::int64_t silentSamples = 0;
        std::int32_t holdSamples = 0;
        std::int32_t blockRequest = 0;
        std::int32_t blockApplied = 0;
        bool blockSnapshot = false;

        static constexpr double fadeOutMs = 5.0;
        static constexpr double fadeInMs = 10.0;
        static constexpr double giveUpSeconds = 0.25;

        // Start of a live block: one consistent pair of ids for the whole block.
        void snapshot() noexcept;

        // A bypassed block: a waiting change counts as silent at once.
        void bypassedBlock() noexcept;

        bool isPending (std::int32_t r, std::int32_t a) const noexcept
        {
            return r != a && r != givenUp.load (std::memory_order_relaxed);
        }

        void process (float* const* channels, int numChannels, int numSamples,
                      double sampleRate, double holdMs) noexcept;

        // The raised-cosine curve over the gate position.
        static float curve (float g) noexcept;

        // a - b for ids that only grow, correct across wrap-around.
        static std::int32_t idDistance (std::int32_t a, std::int32_t b) noexcept
        {
            return (std::int32_t) ((std::uint32_t) a - (std::uint32_t) b);
        }
    };
}
