#pragma once

#include "engine/stages/TapLines.h"

#include <array>

// Up to 48 taps per side on the half-diffused signal, from a CLASSIC row.
class EarlyReflections
{
public:
    static constexpr int maxTaps = 48;

    // What the taps are: read-only to everyone but the builder.
    struct Taps
    {
        std::array<int, maxTaps> delayLeft {}, delayRight {};
        std::array<float, maxTaps> gainLeft {}, gainRight {};
        int count = 0;
        float level = 0.0f;
    };

    void prepare (double fs);
    void reset();

    // Taps of a CLASSIC row at size scale B; each side has unit energy.
    void build (int row, double sizeScale);
    // COSMIC has no early reflections.
    void clearTaps();

    const Taps& taps() const { return t; }

    // Writes the chunk, then sums the taps into outLeft / outRight unless
    // nobody listens (the reverse cloud replaces them).
    [[gnu::always_inline]] void process (const float* l, const float* r, float* outLeft, float* outRight, int m, bool heard)
    {
        // The taps count back from the sample before the chunk: tap(delay + 1) after the write.
        lines.process (l, r, m, 1, t.delayLeft.data(), t.gainLeft.data(), t.delayRight.data(), t.gainRight.data(), t.count,
                       outLeft, outRight, heard);
    }

    std::size_t memoryBytes() const { return lines.memoryBytes(); }

private:
    double sampleRate = 48000.0;
    TapLines lines;
    Taps t;
};
