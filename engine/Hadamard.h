#pragma once

#include "engine/Vector.h"

// Normalised fast Walsh-Hadamard transform, in place. Orthonormal: it neither
// gains nor loses energy, and applying it twice gives the input back.
//
// The butterflies run in the textbook order (pairs 1 apart, then 2, 4, 8) on
// vectors of four or eight values, so the result is bit for bit that of the
// plain loops while the compiler keeps everything in vector registers.
// Adding a negated value is exactly a subtraction.
template <int N, typename V>
[[gnu::always_inline]] inline void hadamardVectors (V* g)
{
    constexpr int W = static_cast<int> (sizeof (V) / sizeof (float));
    constexpr int groups = N / W;
    using Index = simd::Ints<W>;
    for (int k = 0; k < groups; ++k)
    {
        V v = g[k];
        if constexpr (W == 4)
        {
            v = __builtin_shuffle (v, Index { 0, 0, 2, 2 }) + __builtin_shuffle (v, Index { 1, 1, 3, 3 }) * V { 1.0f, -1.0f, 1.0f, -1.0f };
            v = __builtin_shuffle (v, Index { 0, 1, 0, 1 }) + __builtin_shuffle (v, Index { 2, 3, 2, 3 }) * V { 1.0f, 1.0f, -1.0f, -1.0f };
        }
        else
        {
            static_assert (W == 8);
            v = __builtin_shuffle (v, Index { 0, 0, 2, 2, 4, 4, 6, 6 }) + __builtin_shuffle (v, Index { 1, 1, 3, 3, 5, 5, 7, 7 })
              * V { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
            v = __builtin_shuffle (v, Index { 0, 1, 0, 1, 4, 5, 4, 5 }) + __builtin_shuffle (v, Index { 2, 3, 2, 3, 6, 7, 6, 7 })
              * V { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f };
            v = __builtin_shuffle (v, Index { 0, 1, 2, 3, 0, 1, 2, 3 }) + __builtin_shuffle (v, Index { 4, 5, 6, 7, 4, 5, 6, 7 })
              * V { 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
        }
        g[k] = v;
    }
    for (int h = 1; h < groups; h *= 2)
        for (int block = 0; block < groups; block += 2 * h)
            for (int k = block; k < block + h; ++k)
            {
                const V a = g[k], b = g[k + h];
                g[k] = a + b;
                g[k + h] = a - b;
            }
    const float scale = N == 16 ? 0.25f : 0.35355338f;
    for (int k = 0; k < groups; ++k)
        g[k] *= scale;
}

// On N floats anywhere in memory (no alignment assumed).
template <int N>
[[gnu::always_inline]] inline void hadamard (float* v)
{
    static_assert (N == 8 || N == 16);
    simd::Floats<4> g[N / 4];
    for (int k = 0; k < N / 4; ++k)
        g[k] = simd::load<4> (v + 4 * k);
    hadamardVectors<N> (g);
    for (int k = 0; k < N / 4; ++k)
        simd::store (v + 4 * k, g[k]);
}
