/*
 * Smears the tank input's attack through three allpass delays per channel at a fixed gain of 0.6.
 * Buffers are sized once in prepare(); the size scale only changes the read lengths. The right
 * side reads 7% longer, so the two sides differ.
 */
#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

#include <array>

// Three long allpasses per side before the tank, smearing the attack.
class Bloom
{
public:
    static constexpr int stages = 3;

    void prepare (double fs)
    {
        sampleRate = fs;
        for (int k = 0; k < stages; ++k)
        {
            // 0.182 s covers 113 ms at scale 1.5 (170 ms) plus the right side's 7% (about 181 ms).
            left[static_cast<size_t> (k)].resize (chunk::samplesFor (0.182, fs), margin);
            right[static_cast<size_t> (k)].resize (chunk::samplesFor (0.182, fs), margin);
        }
        // Forces the next configure with bloom on to recompute the lengths.
        cachedScale = -1.0f;
    }

    void reset()
    {
        for (auto* bank : { &left, &right })
            for (auto& line : *bank)
                line.clear();
    }

    // Lengths follow the size scale B (0.5 to 1.5), rebuilt only while bloom is on.
    void configure (bool on, float sizeScale)
    {
        // While bloom is off, lengths go stale until it is switched on again.
        if (! on || std::abs (sizeScale - cachedScale) <= 0.0001f)
            return;
        cachedScale = sizeScale;
        constexpr double ms[] { 37.0, 71.0, 113.0 };
        for (int k = 0; k < stages; ++k)
            length[static_cast<size_t> (k)] = static_cast<float> (std::max (2.0, cachedScale * ms[k] * 0.001 * sampleRate));
    }

    [[gnu::always_inline]] void process (float* l, float* r, int m)
    {
        const auto gain = [] (int) { return 0.6f; };
        for (size_t k = 0; k < stages; ++k)
        {
            chunk::allpass (left[k], length[k], gain, l, m);
            chunk::allpass (right[k], rightScale * length[k], gain, r, m);
        }
    }

    std::size_t memoryBytes() const { return bufferBytes (left) + bufferBytes (right); }

private:
    static constexpr int margin = 12;
    static constexpr float rightScale = 1.07f;
    double sampleRate = 48000.0;
    std::array<DelayLine, stages> left, right;
    std::array<float, stages> length {};
    float cachedScale = -1.0f;
};
