#pragma once

#include "engine/stages/TapLines.h"

#include <array>

// 96 taps whose gains grow with their delay: a swelling, backwards-sounding
// cloud in place of the early reflections and most of the tail.
class ReverseCloud
{
public:
    static constexpr int tapCount = 96;

    struct Taps
    {
        std::array<int, tapCount> delayLeft {}, delayRight {};
        std::array<float, tapCount> gain {};   // shared by both sides
    };

    void prepare (double fs);
    void reset();

    // The cloud lasts half the decay (0.25 to 2 s); rebuilt when that moves by more than 1 %.
    void configure (float decaySeconds);
    // Builds the taps for a cloud of the given length.
    void build (float seconds);

    const Taps& taps() const { return t; }

    // Writes the chunk, then sums the taps (a delay of 1 is the current sample).
    [[gnu::always_inline]] void process (const float* l, const float* r, float* outLeft, float* outRight, int m)
    {
        lines.process (l, r, m, 0, t.delayLeft.data(), t.gain.data(), t.delayRight.data(), t.gain.data(), tapCount, outLeft, outRight);
    }

    std::size_t memoryBytes() const { return lines.memoryBytes(); }

private:
    double sampleRate = 48000.0;
    TapLines lines;
    Taps t;
    float cachedLength = -1.0f;
};
