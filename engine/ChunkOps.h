#pragma once

#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

// Stages run a chunk of samples at a time. A chunk is never longer than the
// shortest diffuser delay, so a chunked allpass reads only samples written
// before the chunk.
namespace chunk
{
    constexpr int maxLength = 32;

    // Allpass over a chunk: interpolated read d samples back before the write.
    // gainAt (j) is the coefficient of sample j.
    template <typename GainAt>
    void allpass (DelayLine& line, float length, GainAt gainAt, float* x, int m)
    {
        const int k = static_cast<int> (length);
        const float frac = length - static_cast<float> (k);
        float* buf = line.buffer.data();
        const int mask = line.mask, w = line.writeIndex;
        for (int j = 0; j < m; ++j)
        {
            const float a = buf[(w + j - k) & mask];
            const float y = a + (buf[(w + j - k - 1) & mask] - a) * frac;
            const float gain = gainAt (j);
            const float v = x[j] + gain * y;
            buf[(w + j) & mask] = v;
            x[j] = y - gain * v;
        }
        line.writeIndex = (w + m) & mask;
    }

    inline void write (DelayLine& line, const float* x, int m)
    {
        for (int j = 0; j < m; ++j)
            line.write (x[j]);
    }

    // out[j] = sum over taps of gain * the sample written at chunk index j + 1 - delay.
    // The chunk is written first; every delay is at least 1.
    inline void sumTaps (const DelayLine& line, int chunkStart, const int* delays, const float* gains, int count,
                         float* __restrict out, int m)
    {
        std::fill (out, out + m, 0.0f);
        const float* buf = line.buffer.data();
        const int mask = line.mask, size = line.size();
        for (int t = 0; t < count; ++t)
        {
            const int start = (chunkStart + 1 - delays[t]) & mask;
            const float g = gains[t];
            if (start + m <= size)
            {
                const float* __restrict src = buf + start;
                for (int j = 0; j < m; ++j)
                    out[j] += g * src[j];
            }
            else
            {
                for (int j = 0; j < m; ++j)
                    out[j] += g * buf[(start + j) & mask];
            }
        }
    }

    // Delay lines are sized in whole samples, rounded up.
    inline int samplesFor (double seconds, double fs) { return static_cast<int> (std::ceil (seconds * fs)); }
}
