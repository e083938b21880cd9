#pragma once

#include <cmath>

// Normalised fast Walsh-Hadamard transform, in place. Orthonormal: it neither
// gains nor loses energy, and applying it twice gives the input back.
template <int N>
inline void hadamard (float* v)
{
    static_assert ((N & (N - 1)) == 0 && N > 1);
    for (int h = 1; h < N; h *= 2)
        for (int block = 0; block < N; block += 2 * h)
            for (int j = block; j < block + h; ++j)
            {
                const float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
    const float scale = N == 16 ? 0.25f : N == 8 ? 0.35355338f : static_cast<float> (1.0 / std::sqrt (double (N)));
    for (int j = 0; j < N; ++j)
        v[j] *= scale;
}
