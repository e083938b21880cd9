#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"

// The input gain (faded out while frozen) and the smoothed pre-delay, up to 2 s.
class PreDelay
{
public:
    void prepare (double fs)
    {
        left.resize (chunk::samplesFor (2.0, fs), margin);
        right.resize (chunk::samplesFor (2.0, fs), margin);
    }

    // Silence; the next block starts at its targets instead of gliding to them.
    void reset()
    {
        left.clear();
        right.clear();
        samples = -1.0f;
        gain = 1.0f;
    }

    // A delay longer than the line is held at the longest it can give, never wrapped.
    void configure (float delaySamples, bool frozen)
    {
        targetSamples = std::min (delaySamples, left.longestDelay (margin) - 1.0f);
        targetGain = frozen ? 0.0f : 1.0f;
        if (samples < 0.0f)
        {
            samples = targetSamples;
            gain = targetGain;
        }
    }

    // In place; a delay of 0 passes the current sample.
    [[gnu::always_inline]] void process (float* l, float* r, int m)
    {
        // Once both glides have settled exactly, every sample of the chunk
        // uses the same gain and delay: write the chunk, then read it.
        const bool settled = gain + (targetGain - gain) * 0.002f == gain
                          && samples + (targetSamples - samples) * 0.001f == samples;
        const float d = samples + 1.0f;
        if (settled && static_cast<int> (d) + 1 + m < left.size())
        {
            const int startLeft = left.writeIndex, startRight = right.writeIndex;
            chunk::write (left, l, m, gain);
            chunk::write (right, r, m, gain);
            chunk::readBehind (left, startLeft, d, l, m);
            chunk::readBehind (right, startRight, d, r, m);
            return;
        }

        for (int j = 0; j < m; ++j)
        {
            gain += (targetGain - gain) * 0.002f;
            samples += (targetSamples - samples) * 0.001f;
            left.write (gain * l[j]);
            right.write (gain * r[j]);
            l[j] = left.read (samples + 1.0f);
            r[j] = right.read (samples + 1.0f);
        }
    }

    std::size_t memoryBytes() const { return (left.buffer.size() + right.buffer.size()) * sizeof (float); }

private:
    static constexpr int margin = 8;
    DelayLine left, right;
    float samples = -1.0f;   // -1: jump to the target on the next block
    float gain = 1.0f;
    float targetSamples = 0.0f, targetGain = 1.0f;
};
