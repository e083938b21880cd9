/*
 * Delays both channels by a fixed, unmodulated number of samples, up to 57.6 ms, in place on a
 * chunk. prepare sizes the lines, configure sets the delay, and process writes the input and reads
 * it back.
 */
#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

// The short delay between the diffusers and the tank (up to 57.6 ms).
class PreTankDelay
{
public:
    void prepare (double fs)
    {
        left.resize (chunk::samplesFor (0.0576, fs), margin);
        right.resize (chunk::samplesFor (0.0576, fs), margin);
    }

    void reset()
    {
        left.clear();
        right.clear();
    }

    // Read after the write, so 1 means no delay.
    void configure (float samples) { delay = samples; }

    [[gnu::always_inline]] void process (float* l, float* r, int m)
    {
        // When the delay plus the chunk fits inside the line, the whole chunk is written first and
        // then read behind its start index. Otherwise the chunk goes sample by sample.
        if (static_cast<int> (delay) + 1 + m < left.size())
        {
            const int startLeft = left.writeIndex, startRight = right.writeIndex;
            chunk::write (left, l, m);
            chunk::write (right, r, m);
            chunk::readBehind (left, startLeft, delay, l, m);
            chunk::readBehind (right, startRight, delay, r, m);
            return;
        }

        for (int j = 0; j < m; ++j)
        {
            left.write (l[j]);
            right.write (r[j]);
            l[j] = left.read (delay);
            r[j] = right.read (delay);
        }
    }

    std::size_t memoryBytes() const { return (left.buffer.size() + right.buffer.size()) * sizeof (float); }

private:
    static constexpr int margin = 12;
    DelayLine left, right;
    float delay = 0.0f;
};
