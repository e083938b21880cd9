#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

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
        const int startLeft = left.writeIndex, startRight = right.writeIndex;
        chunk::write (left, l, m);
        chunk::write (right, r, m);
        if (! heard)
            return;
        // The taps count back from the sample before the chunk: tap(delay + 1) after the write.
        chunk::sumTaps (left, startLeft - 1, t.delayLeft.data(), t.gainLeft.data(), t.count, outLeft, m);
        chunk::sumTaps (right, startRight - 1, t.delayRight.data(), t.gainRight.data(), t.count, outRight, m);
    }

    std::size_t memoryBytes() const { return (left.buffer.size() + right.buffer.size()) * sizeof (float); }

private:
    static constexpr int margin = 12;
    double sampleRate = 48000.0;
    DelayLine left, right;
    Taps t;
};
