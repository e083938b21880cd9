#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

#include <array>

// Two chains of six allpasses that smear the input before the tank; their
// coefficient glides towards the density's target.
class InputDiffusers
{
public:
    static constexpr int stages = 6;

    void prepare (double fs)
    {
        constexpr float msLeft[] { 0.83f, 1.37f, 2.29f, 3.71f, 5.93f, 8.87f };
        constexpr float msRight[] { 0.91f, 1.29f, 2.53f, 3.43f, 6.31f, 8.41f };
        for (size_t k = 0; k < stages; ++k)
        {
            lengthLeft[k] = static_cast<float> (msLeft[k] * 0.001 * fs);
            lengthRight[k] = static_cast<float> (msRight[k] * 0.001 * fs);
            left[k].resize (chunk::samplesFor (msLeft[k] * 0.001, fs), margin);
            right[k].resize (chunk::samplesFor (msRight[k] * 0.001, fs), margin);
        }
    }

    // Silence; the next block starts at its coefficient instead of gliding to it.
    void reset()
    {
        for (auto* bank : { &left, &right })
            for (auto& line : *bank)
                line.clear();
        jump = true;
    }

    void configure (float coefficientTarget)
    {
        target = coefficientTarget;
        if (jump)
            coefficient = target;
        jump = false;
    }

    // Glides the coefficient over the next m samples; once per chunk, before the stages.
    [[gnu::always_inline]] void advance (int m)
    {
        if (coefficient + (target - coefficient) * 0.001f == coefficient)
        {
            std::fill_n (coefficientAt.begin(), m, coefficient);
            return;
        }
        for (int j = 0; j < m; ++j)
        {
            coefficient += (target - coefficient) * 0.001f;
            coefficientAt[static_cast<size_t> (j)] = coefficient;
        }
    }

    // Stages first .. end - 1 on a chunk, in place.
    [[gnu::always_inline]] void process (int first, int end, float* l, float* r, int m)
    {
        const auto gainAt = [d = coefficientAt.data()] (int j) { return d[j]; };
        for (int k = first; k < end; ++k)
        {
            chunk::allpass (left[static_cast<size_t> (k)], lengthLeft[static_cast<size_t> (k)], gainAt, l, m);
            chunk::allpass (right[static_cast<size_t> (k)], lengthRight[static_cast<size_t> (k)], gainAt, r, m);
        }
    }

    std::size_t memoryBytes() const { return bufferBytes (left) + bufferBytes (right); }

private:
    static constexpr int margin = 12;
    std::array<DelayLine, stages> left, right;
    std::array<float, stages> lengthLeft {}, lengthRight {};
    float coefficient = 0.0f, target = 0.0f;
    bool jump = true;
    alignas (64) std::array<float, chunk::maxLength> coefficientAt {};
};
