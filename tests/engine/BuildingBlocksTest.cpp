/*
 * Tests of the reverb engine's building blocks, each checked against exact numbers or a plain
 * reference. The delay line is checked for its power-of-two sizing, linear interpolation between
 * taps and wrap-around; the generator for its recurrence and its multi-step shortcuts; the
 * Hadamard transform for its scaling, energy, self-inverse and bit-exact match with textbook
 * butterflies in scalar and vector forms. The biquads are checked by magnitude at three
 * frequencies, by the flat shelf and by state kept across coefficient changes.
 */
#include "RenderHelpers.h"

#include "engine/DelayLine.h"
#include "engine/Hadamard.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <array>

// Eight-float vectors in a baseline build: checked for their values, their
// by-value ABI never crosses a library boundary here.
#pragma GCC diagnostic ignored "-Wpsabi"

TEST (DelayLine, SizesToAPowerOfTwoWithItsMargin)
{
    DelayLine line;
    // A delay of 96000 plus a margin of 8 needs 96008 slots, which rounds up to 2^17 = 131072; the
    // mask is one less, so indices wrap with a bitwise and.
    line.resize (96000, 8);
    EXPECT_EQ (line.buffer.size(), 131072u);
    EXPECT_EQ (line.mask, 131071);

    // Even an empty request yields eight slots.
    line.resize (0, 0);
    EXPECT_EQ (line.buffer.size(), 8u);
}

TEST (DelayLine, ReadsTheNewestSampleAtOneAndInterpolatesBetweenTaps)
{
    DelayLine line;
    line.resize (16, 8);
    line.write (2.0f);
    line.write (4.0f);
    // A delay of 1 is the newest sample (4); 1.5 lies halfway between 4 and the older 2, giving 3
    // by linear interpolation.
    EXPECT_EQ (line.read (1.0f), 4.0f);
    EXPECT_EQ (line.read (1.5f), 3.0f);
    EXPECT_EQ (line.read (2.0f), 2.0f);
    EXPECT_EQ (line.tap (1), 4.0f);
}

TEST (DelayLine, WrapsAroundWithoutLosingSamples)
{
    DelayLine line;
    line.resize (5, 3);   // 8 slots
    for (int i = 1; i <= 20; ++i)
        line.write (float (i));
    // After writing 1 to 20, tap 1 holds 20 and tap 8 holds 13: the last eight writes survive the
    // wrap intact.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ (line.tap (k), float (21 - k));
}

TEST (Random, FollowsTheNumericalRecipesGenerator)
{
    std::uint32_t s = 0;
    // From a state of 0 the next state is 1013904223; its top 24 bits, 1013904223 / 256 = 3960563,
    // scaled by 2^-24 give the returned value in [0, 1).
    EXPECT_EQ (lcg::next (s), 3960563.0f * 0x1.0p-24f);
    EXPECT_EQ (s, 1013904223u);

    for (std::uint32_t seed : { 0u, 1u, 12345u, 0xC0FFEEu, 0xFFFFFFFFu })
    {
        // The jump functions must agree with repeated single steps for every seed, including the
        // all-ones seed where the arithmetic wraps.
        EXPECT_EQ (lcg::step2 (seed), lcg::step (lcg::step (seed)));
        EXPECT_EQ (lcg::step3 (seed), lcg::step (lcg::step (lcg::step (seed))));
    }
    // The smallest state maps to exactly -1 and the largest stays below 1.
    EXPECT_EQ (lcg::noise16 (0u), -1.0f);
    EXPECT_LT (lcg::noise16 (0xFFFFFFFFu), 1.0f);
}

TEST (Hadamard, SpreadsAUnitVectorEvenlyAndIsItsOwnInverse)
{
    std::array<float, 16> v {};
    v[0] = 1.0f;
    // A unit impulse spreads to 1/sqrt(16) = 0.25 in every slot, showing the transform is scaled
    // to keep length.
    hadamard<16> (v.data());
    for (float x : v)
        EXPECT_EQ (x, 0.25f);

    std::array<float, 8> w { 0.3f, -1.0f, 2.0f, 0.0f, 5.0f, -0.5f, 0.25f, 1.0f };
    const auto original = w;
    double energy = 0.0, energyAfter = 0.0;
    for (float x : w)
        energy += x * x;
    hadamard<8> (w.data());
    for (float x : w)
        energyAfter += x * x;
    // Keeping length means the sum of squares is unchanged, and applying the transform a second
    // time restores the input.
    EXPECT_NEAR (energyAfter, energy, 1e-5);
    hadamard<8> (w.data());
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR (w[i], original[i], 1e-6);
}

// The vectorised transform must match the textbook butterflies bit for bit:
// the tank's sound depends on every rounding.
TEST (Hadamard, MatchesThePlainButterfliesBitForBit)
{
    auto plain = [] (float* v, int n) {
        for (int h = 1; h < n; h *= 2)
            for (int block = 0; block < n; block += 2 * h)
                for (int j = block; j < block + h; ++j)
                {
                    const float a = v[j], b = v[j + h];
                    v[j] = a + b;
                    v[j + h] = a - b;
                }
        for (int j = 0; j < n; ++j)
            v[j] *= n == 16 ? 0.25f : 0.35355338f;
    };
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int trial = 0; trial < 1000; ++trial)
    {
        // Values of very different sizes, so that rounding shows.
        std::array<float, 17> v {};
        for (auto& x : v)
            x = dist (rng) * std::pow (10.0f, float (trial % 7) - 3.0f) * (1.0f + dist (rng));
        auto expected16 = v, expected8 = v, got16 = v, got8 = v;
        plain (expected16.data(), 16);
        plain (expected8.data() + 1, 8);
        hadamard<16> (got16.data());
        hadamard<8> (got8.data() + 1);   // not aligned
        ASSERT_EQ (got16, expected16) << trial;
        ASSERT_EQ (got8, expected8) << trial;

        // And on vectors of four and of eight lines, as the tank holds them.
        auto inVectors = [&v] <int N, int W> () {
            simd::Floats<W> g[N / W];
            for (int k = 0; k < N / W; ++k)
                g[k] = simd::load<W> (v.data() + k * W);
            hadamardVectors<N> (g);
            std::array<float, 17> out = v;
            for (int k = 0; k < N / W; ++k)
                simd::store (out.data() + k * W, g[k]);
            return out;
        };
        auto head = [] (const std::array<float, 17>& a, int n) { return std::vector<float> (a.begin(), a.begin() + n); };
        EXPECT_EQ (head (inVectors.template operator()<16, 4>(), 16), head (expected16, 16)) << trial;
        EXPECT_EQ (head (inVectors.template operator()<16, 8>(), 16), head (expected16, 16)) << trial;
        // The vector forms start at index 0, so the eight-point reference is recomputed at offset
        // 0 rather than 1.
        auto expected8At0 = v;
        plain (expected8At0.data(), 8);
        EXPECT_EQ (head (inVectors.template operator()<8, 4>(), 8), head (expected8At0, 8)) << trial;
        EXPECT_EQ (head (inVectors.template operator()<8, 8>(), 8), head (expected8At0, 8)) << trial;
    }
}

TEST (Biquad, CookbookDesignsHitTheirGainAtTheCornerFrequency)
{
    constexpr double fs = 48000.0, f0 = 1000.0;
    struct Case { const char* name; BiquadCoefficients c; double atF0, atDc, atNyquist; };
    // At the corner a low-pass gains Q; +6 dB is 10^(6/20) = 10^0.3; a +3 dB shelf reaches 10^0.15
    // at Nyquist and half that in decibels, 10^0.075, at its corner.
    const Case cases[] {
        { "low-pass Q 0.7071",  lowPassCoefficients (fs, f0, 0.7071),      0.7071,               1.0, 0.0 },
        { "low-pass Q 2",       lowPassCoefficients (fs, f0, 2.0),         2.0,                  1.0, 0.0 },
        { "high-pass Q 0.7071", highPassCoefficients (fs, f0, 0.7071),     0.7071,               0.0, 1.0 },
        { "band-pass",          bandPassCoefficients (fs, f0, 1.0),        1.0,                  0.0, 0.0 },
        { "peaking +6 dB",      peakingCoefficients (fs, f0, 1.0, 6.0),    std::pow (10.0, 0.3), 1.0, 1.0 },
        { "high shelf +3 dB",   highShelfCoefficients (fs, f0, 3.0),       std::pow (10.0, 0.075), 1.0, std::pow (10.0, 0.15) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (render::magnitude (c.c, fs, f0), c.atF0, 2e-3);
        EXPECT_NEAR (render::magnitude (c.c, fs, 0.0), c.atDc, 2e-3);
        EXPECT_NEAR (render::magnitude (c.c, fs, fs / 2), c.atNyquist, 2e-3);
    }
}

TEST (Biquad, FlatShelfIsTheIdentityAndANewFilterPassesItsInput)
{
    // With 0 dB of gain the numerator equals the denominator, so the filter's response is exactly
    // 1.
    const auto c = highShelfCoefficients (48000.0, 10000.0, 0.0);
    EXPECT_NEAR (c.b0, 1.0f, 1e-6f);
    EXPECT_NEAR (c.b1, c.a1, 1e-6f);
    EXPECT_NEAR (c.b2, c.a2, 1e-6f);

    // A default-built filter passes its input unchanged.
    Biquad pass;
    for (float x : { 1.0f, -0.5f, 0.25f })
        EXPECT_EQ (pass.process (x), x);
}

TEST (Biquad, NewCoefficientsKeepTheState)
{
    Biquad f;
    f.setCoefficients (lowPassCoefficients (48000.0, 500.0, 0.7071));
    for (int i = 0; i < 100; ++i)
        f.process (1.0f);
    // After 100 samples of a constant input the state is nonzero, so keeping it shows
    // setCoefficients does not clear it.
    const float s1 = f.s1, s2 = f.s2;
    f.setCoefficients (lowPassCoefficients (48000.0, 600.0, 0.7071));
    EXPECT_EQ (f.s1, s1);
    EXPECT_EQ (f.s2, s2);
}
