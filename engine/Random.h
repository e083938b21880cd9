#pragma once

#include <cstdint>

// The Numerical Recipes linear congruential generator. All arithmetic wraps
// modulo 2^32, which unsigned types give for free.
namespace lcg
{
    constexpr std::uint32_t step (std::uint32_t s) { return s * 1664525u + 1013904223u; }
    constexpr std::uint32_t step2 (std::uint32_t s) { return s * 389569705u + 1196435762u; }
    constexpr std::uint32_t step3 (std::uint32_t s) { return s * 2940799637u + static_cast<std::uint32_t> (-775096599); }

    // Uniform in [0, 1) from a state.
    constexpr float uniform (std::uint32_t s) { return static_cast<float> (s >> 8) * 0x1.0p-24f; }

    // 16-bit noise in [-1, 1).
    constexpr float noise16 (std::uint32_t s) { return static_cast<float> ((s >> 8) & 0xFFFFu) * 0x1.0p-15f - 1.0f; }

    // Steps the state and returns its uniform value.
    constexpr float next (std::uint32_t& s)
    {
        s = step (s);
        return uniform (s);
    }
}
