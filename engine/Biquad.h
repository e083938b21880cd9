/*
 * Provides a single biquad, cookbook coefficient designs for it, and a vectorised runner that
 * filters left and right biquads together. Designs return BiquadCoefficients, which
 * setCoefficients copies into a Biquad without touching its state. BiquadPairs loads coefficients
 * and state from existing biquads, filters a buffer, and writes back only the state in store().
 * The biquads' coefficients therefore must not change between construction and store().
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>

struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Transposed direct form II. A new biquad passes its input unchanged.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    float process (float x)
    {
        // The output needs only the input and s1, and the state updates reuse that output. Each
        // sample costs five multiplies and four additions.
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void reset() { s1 = s2 = 0.0f; }

    // New coefficients keep the state, so a sweep does not click.
    void setCoefficients (const BiquadCoefficients& c)
    {
        b0 = c.b0; b1 = c.b1; b2 = c.b2; a1 = c.a1; a2 = c.a2;
    }

    BiquadCoefficients coefficients() const { return { b0, b1, b2, a1, a2 }; }
};

// Audio EQ Cookbook designs, worked in double and normalised by a0.
namespace biquad_detail
{
    inline BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        // Dividing all five by a0 lets process() assume a leading denominator of 1. The cast to
        // float happens only after the division in double.
        return { static_cast<float> (b0 / a0), static_cast<float> (b1 / a0), static_cast<float> (b2 / a0),
                 static_cast<float> (a1 / a0), static_cast<float> (a2 / a0) };
    }

    // Angular frequency per sample: fs 48000 and f0 1000 give 2π/48, about 0.1309 radians.
    inline double omega (double fs, double f0) { return 2.0 * std::numbers::pi * f0 / fs; }
}

inline BiquadCoefficients lowPassCoefficients (double fs, double f0, double q)
{
    // alpha sets the bandwidth from q; q near 0.707 gives the flattest passband.
    const double w = biquad_detail::omega (fs, f0), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return biquad_detail::normalised ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

inline BiquadCoefficients highPassCoefficients (double fs, double f0, double q)
{
    const double w = biquad_detail::omega (fs, f0), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return biquad_detail::normalised ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

// Constant 0 dB peak gain.
inline BiquadCoefficients bandPassCoefficients (double fs, double f0, double q)
{
    const double w = biquad_detail::omega (fs, f0), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return biquad_detail::normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

inline BiquadCoefficients peakingCoefficients (double fs, double f0, double q, double gainDb)
{
    // A is the square root of the linear gain. gainDb 0 gives A = 1, so the numerator equals the
    // denominator and the signal passes unchanged.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = biquad_detail::omega (fs, f0), cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    return biquad_detail::normalised (1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
}

// Shelf slope 1.
inline BiquadCoefficients highShelfCoefficients (double fs, double f0, double gainDb)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = biquad_detail::omega (fs, f0), cw = std::cos (w);
    // With shelf slope 1, the cookbook's alpha reduces to sin(w)/2 times √2.
    const double alpha = std::sin (w) / 2.0 * std::numbers::sqrt2;
    // Shared by the first and last coefficients of both the numerator and the denominator.
    const double k = 2.0 * std::sqrt (A) * alpha;
    return biquad_detail::normalised (A * ((A + 1.0) + (A - 1.0) * cw + k),
                                      -2.0 * A * ((A - 1.0) + (A + 1.0) * cw),
                                      A * ((A + 1.0) + (A - 1.0) * cw - k),
                                      (A + 1.0) - (A - 1.0) * cw + k,
                                      2.0 * ((A - 1.0) - (A + 1.0) * cw),
                                      (A + 1.0) - (A - 1.0) * cw - k);
}

// A left and a right biquad run side by side in one vector register, lane by
// lane exactly as each would alone; Count of them in series. Loaded from the
// biquads, run a sample at a time, then stored back: one loop can run several
// chains, so their recursions overlap instead of following one another.
template <size_t Count>
struct BiquadPairs
{
    using V = float __attribute__ ((vector_size (16)));

    [[gnu::always_inline]] BiquadPairs (Biquad* const (&left)[Count], Biquad* const (&right)[Count])
    {
        for (size_t k = 0; k < Count; ++k)
        {
            const Biquad &L = *left[k], &R = *right[k];
            lefts[k] = left[k];
            rights[k] = right[k];
            // Only lanes 0 and 1 carry data. Lanes 2 and 3 start at zero and stay zero through
            // every update.
            b0[k] = V { L.b0, R.b0, 0.0f, 0.0f };
            b1[k] = V { L.b1, R.b1, 0.0f, 0.0f };
            b2[k] = V { L.b2, R.b2, 0.0f, 0.0f };
            a1[k] = V { L.a1, R.a1, 0.0f, 0.0f };
            a2[k] = V { L.a2, R.a2, 0.0f, 0.0f };
            s1[k] = V { L.s1, R.s1, 0.0f, 0.0f };
            s2[k] = V { L.s2, R.s2, 0.0f, 0.0f };
        }
    }

    [[gnu::always_inline]] void process (float& l, float& r)
    {
        V x { l, r, 0.0f, 0.0f };
        for (size_t k = 0; k < Count; ++k)
        {
            // The same transposed direct form II step as Biquad::process on both channels at once,
            // with each stage's output feeding the next stage.
            const V y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        l = x[0];
        r = x[1];
    }

    [[gnu::always_inline]] void store()
    {
        for (size_t k = 0; k < Count; ++k)
        {
            lefts[k]->s1 = s1[k][0];
            lefts[k]->s2 = s2[k][0];
            rights[k]->s1 = s1[k][1];
            rights[k]->s2 = s2[k][1];
        }
    }

    Biquad* lefts[Count];
    Biquad* rights[Count];
    V b0[Count], b1[Count], b2[Count], a1[Count], a2[Count], s1[Count], s2[Count];
};

template <size_t Count>
[[gnu::always_inline]] inline void processPairs (Biquad* const (&left)[Count], Biquad* const (&right)[Count], float* l, float* r, int m)
{
    // State is loaded once, run over all m samples and stored once. The biquads must not be used
    // elsewhere while the pairs hold their state.
    BiquadPairs<Count> pairs (left, right);
    for (int j = 0; j < m; ++j)
        pairs.process (l[j], r[j]);
    pairs.store();
}
