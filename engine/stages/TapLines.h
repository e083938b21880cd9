#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

// A left and a right line read by fixed taps, a chunk at a time: the early
// reflections and the reverse cloud.
class TapLines
{
public:
    void prepare (double seconds, double fs)
    {
        left.resize (chunk::samplesFor (seconds, fs), margin);
        right.resize (chunk::samplesFor (seconds, fs), margin);
    }

    void clear()
    {
        left.clear();
        right.clear();
    }

    // The longest tap delay a chunk can read after writing itself.
    int longestTap() const { return static_cast<int> (left.longestDelay (margin)) - chunk::maxLength; }

    // Writes the chunk, then, when heard, sums the taps into outLeft / outRight.
    // With back 0 a delay of 1 is the current sample; with back 1 it is the one before.
    [[gnu::always_inline]] void process (const float* l, const float* r, int m, int back,
                                         const int* delayLeft, const float* gainLeft,
                                         const int* delayRight, const float* gainRight, int count,
                                         float* outLeft, float* outRight, bool heard = true)
    {
        const int startLeft = left.writeIndex, startRight = right.writeIndex;
        chunk::write (left, l, m);
        chunk::write (right, r, m);
        if (! heard)
            return;
        chunk::sumTaps (left, startLeft - back, delayLeft, gainLeft, count, outLeft, m);
        chunk::sumTaps (right, startRight - back, delayRight, gainRight, count, outRight, m);
    }

    std::size_t memoryBytes() const { return (left.buffer.size() + right.buffer.size()) * sizeof (float); }

private:
    static constexpr int margin = 12;
    DelayLine left, right;
};
