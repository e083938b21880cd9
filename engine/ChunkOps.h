#pragma once

#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

// Stages run a chunk of samples at a time. Every helper here gives, sample for
// sample and bit for bit, what writing and reading the line one sample at a
// time gives; they only split the work into stretches that neither wrap the
// ring buffer nor read what the same stretch writes, so the loops vectorise.
namespace chunk
{
    constexpr int maxLength = 128;

    // Allpass over a chunk: interpolated read `length` samples back before the
    // write. gainAt (j) is the coefficient of sample j.
    template <typename GainAt>
    [[gnu::always_inline]] inline void allpass (DelayLine& line, float length, GainAt gainAt, float* x, int m)
    {
        const int k = static_cast<int> (length);
        const float frac = length - static_cast<float> (k);
        float* const buf = line.buffer.data();
        const int mask = line.mask, size = mask + 1, w = line.writeIndex;
        for (int j = 0; j < m;)
        {
            const int writeAt = (w + j) & mask, readAt = (w + j - k - 1) & mask;
            // A stretch reads only samples written before it and never the
            // slots it writes, so its loads and stores may be reordered.
            const int run = std::min ({ m - j, k, size - k - 1, size - writeAt, size - readAt - 1 });
            if (run <= 0)
            {
                const float a = buf[(w + j - k) & mask];
                const float y = a + (buf[readAt] - a) * frac;
                const float gain = gainAt (j);
                const float v = x[j] + gain * y;
                buf[writeAt] = v;
                x[j] = y - gain * v;
                ++j;
                continue;
            }
            const float* __restrict older = buf + readAt;
            float* __restrict out = buf + writeAt;
            float* __restrict io = x + j;
            for (int i = 0; i < run; ++i)
            {
                const float a = older[i + 1];
                const float y = a + (older[i] - a) * frac;
                const float gain = gainAt (j + i);
                const float v = io[i] + gain * y;
                out[i] = v;
                io[i] = y - gain * v;
            }
            j += run;
        }
        line.writeIndex = (w + m) & mask;
    }

    [[gnu::always_inline]] inline void write (DelayLine& line, const float* x, int m, float gain = 1.0f)
    {
        float* const buf = line.buffer.data();
        const int mask = line.mask, size = mask + 1;
        for (int j = 0; j < m;)
        {
            const int at = (line.writeIndex + j) & mask;
            const int run = std::min (m - j, size - at);
            for (int i = 0; i < run; ++i)
                buf[at + i] = gain * x[j + i];
            j += run;
        }
        line.writeIndex = (line.writeIndex + m) & mask;
    }

    // After a chunk of m samples was written from index start: out[j] is
    // read (d) as it was right after sample j went in (d at least 1).
    [[gnu::always_inline]] inline void readBehind (const DelayLine& line, int start, float d, float* out, int m)
    {
        const int k = static_cast<int> (d);
        const float frac = d - static_cast<float> (k);
        const float* const buf = line.buffer.data();
        const int mask = line.mask, size = mask + 1;
        for (int j = 0; j < m;)
        {
            const int olderAt = (start + j - k) & mask;   // tap (k + 1) of sample j
            const int run = std::min (m - j, size - olderAt - 1);
            if (run <= 0)
            {
                const float a = buf[(olderAt + 1) & mask];
                out[j] = a + (buf[olderAt] - a) * frac;
                ++j;
                continue;
            }
            const float* older = buf + olderAt;
            for (int i = 0; i < run; ++i)
            {
                const float a = older[i + 1];
                out[j + i] = a + (older[i] - a) * frac;
            }
            j += run;
        }
    }

    // out[j] = sum over taps of gain * the sample written at chunk index j + 1 - delay.
    // The chunk is written first; every delay is at least 1. Four taps share
    // one pass over out, each added in tap order as one at a time would.
    [[gnu::always_inline]] inline void sumTaps (const DelayLine& line, int chunkStart, const int* delays, const float* gains,
                                                int count, float* __restrict out, int m)
    {
        std::fill (out, out + m, 0.0f);
        const float* const buf = line.buffer.data();
        const int mask = line.mask, size = line.size();
        auto startOf = [&] (int t) { return (chunkStart + 1 - delays[t]) & mask; };
        int t = 0;
        for (; t + 4 <= count; t += 4)
        {
            const int s0 = startOf (t), s1 = startOf (t + 1), s2 = startOf (t + 2), s3 = startOf (t + 3);
            if (std::max ({ s0, s1, s2, s3 }) + m > size)
                break;
            const float g0 = gains[t], g1 = gains[t + 1], g2 = gains[t + 2], g3 = gains[t + 3];
            const float* __restrict a = buf + s0;
            const float* __restrict b = buf + s1;
            const float* __restrict c = buf + s2;
            const float* __restrict d = buf + s3;
            for (int j = 0; j < m; ++j)
                out[j] = (((out[j] + g0 * a[j]) + g1 * b[j]) + g2 * c[j]) + g3 * d[j];
        }
        for (; t < count; ++t)
        {
            const int start = startOf (t);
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
