#pragma once

#include <cstring>

// GCC's portable vector types: W floats (or ints) in one register, lowered to
// SSE2 or AVX2 by whichever build of a function uses them. Element-wise
// arithmetic rounds exactly as the scalar code does.
// The 8-wide helpers are only ever inlined into AVX2 builds of a function,
// so the ABI of passing such vectors by value never comes into play.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace simd
{
    template <int W> struct Types;
    template <> struct Types<4>
    {
        typedef float F __attribute__ ((vector_size (16)));
        typedef int I __attribute__ ((vector_size (16)));
    };
    template <> struct Types<8>
    {
        typedef float F __attribute__ ((vector_size (32)));
        typedef int I __attribute__ ((vector_size (32)));
    };

    template <int W> using Floats = typename Types<W>::F;
    template <int W> using Ints = typename Types<W>::I;

    // No alignment assumed.
    template <int W>
    [[gnu::always_inline]] inline Floats<W> load (const float* p)
    {
        Floats<W> v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    template <typename V, typename T>
    [[gnu::always_inline]] inline void store (T* p, V v) { std::memcpy (p, &v, sizeof v); }

    // The sum of the W lanes as a pairwise tree: neighbours first, then pairs
    // of pairs, the order a recursive halving sum of an array uses.
    template <int W>
    [[gnu::always_inline]] inline float laneSum (Floats<W> v)
    {
        using I = Ints<W>;
        I swapOne, swapTwo, swapFour;
        for (int i = 0; i < W; ++i)
        {
            swapOne[i] = i ^ 1;
            swapTwo[i] = i ^ 2;
            swapFour[i] = i ^ 4;
        }
        v += __builtin_shuffle (v, swapOne);
        v += __builtin_shuffle (v, swapTwo);
        if constexpr (W == 8)
            v += __builtin_shuffle (v, swapFour);
        return v[0];
    }

    // The pairwise sum of G vectors' lanes: each vector's lanes, then the
    // vectors' sums pairwise, as one recursive halving sum over all of them.
    template <int G, int W>
    [[gnu::always_inline]] inline float pairwiseSum (const Floats<W>* v)
    {
        if constexpr (G == 1)
            return laneSum<W> (v[0]);
        else
            return pairwiseSum<G / 2, W> (v) + pairwiseSum<G / 2, W> (v + G / 2);
    }
}

#pragma GCC diagnostic pop
