/*
 * Checks the engine's optional stages by rendering test signals through the render helpers and
 * measuring the results with the local analysis functions: shimmer, the reverse cloud, bloom, the
 * smooth character, freeze and reset. Most tests render one input twice, once with a stage off and
 * once with it on. They then compare a tone level, an energy ratio or a time centroid between the
 * two renders. Every helper takes fs as the rate, so every render here must use that same rate.
 */
#include "RenderHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double fs = 48000.0;

    using render::params;

    // Hann-windowed energy of one frequency over [from, to).
    double toneLevel (const std::vector<float>& x, size_t from, size_t to, double f)
    {
        // Angular step per sample; a 440 Hz tone at 48 kHz gives about 0.0576 radians.
        const double w = 2.0 * std::numbers::pi * f / fs;
        double re = 0.0, im = 0.0;
        const double n = double (to - from);
        for (size_t i = from; i < to; ++i)
        {
            const double k = double (i - from);
            // Hann window over the span, zero at its first sample and one at its middle, so a span
            // cut mid-signal leaks little into nearby frequencies.
            const double window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * k / n);
            re += x[i] * window * std::cos (w * k);
            im -= x[i] * window * std::sin (w * k);
        }
        // The correlation is divided by the span length, so a steady sine of amplitude A at f
        // gives about A / 4: the window averages 0.5 and the correlation keeps half the amplitude.
        // Tests only compare two such levels in dB, so the factor cancels.
        return std::hypot (re, im) / n;
    }

    double energy (const std::vector<float>& x, size_t from, size_t to)
    {
        double e = 0.0;
        // The bound is clamped to the vector's size, so a range that runs past the end is cut
        // short.
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            e += double (x[i]) * x[i];
        return e;
    }

    double centroidSeconds (const std::vector<float>& x)
    {
        double weighted = 0.0, total = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            weighted += double (i) * x[i] * x[i];
            total += double (x[i]) * x[i];
        }
        // Energy-weighted mean sample index, in seconds; a lone impulse at sample 0 gives 0, and
        // energy that arrives later pushes the value up.
        return weighted / total / fs;
    }

    bool allZero (const render::Stereo& s, size_t from = 0)
    {
        auto zero = [] (float v) { return v == 0.0f; };
        return std::all_of (s.left.begin() + long (from), s.left.end(), zero)
            && std::all_of (s.right.begin() + long (from), s.right.end(), zero);
    }
}

TEST (Stages, ShimmerRaisesItsIntervalInTheTail)
{
    constexpr double tone = 440.0;
    // One second of tone in a three-second render; the analysis starts at sample 72000, half a
    // second after the tone stops, so only the tail is measured.
    const size_t toneLength = 48000, length = 48000 * 3;
    render::Stereo input (length);
    for (size_t i = 0; i < toneLength; ++i)
        input.left[i] = input.right[i] = 0.5f * float (std::sin (2.0 * std::numbers::pi * tone * double (i) / fs));

    auto p = params (0, 0);
    p.decaySeconds = 5.0f;
    p.modDepth = 1.0f;
    const auto off = render::render (fs, p, input);

    struct Case { const char* name; ShimmerMode shimmer; double ratio; };
    // The fifth uses the equal-tempered seven-semitone ratio, 2 to the power 7/12; the octave is
    // exactly 2.
    const Case cases[] { { "+7", ShimmerMode::fifthUp, 1.4983071 }, { "+12", ShimmerMode::octaveUp, 2.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto q = p;
        q.shimmer = c.shimmer;
        const auto on = render::render (fs, q, input);
        const double shifted = tone * c.ratio;
        // Level at the shifted frequency with shimmer, minus the same level with otherwise
        // identical settings and no shimmer.
        const double gain = render::toDb (toneLevel (on.left, 72000, length, shifted))
                          - render::toDb (toneLevel (off.left, 72000, length, shifted));
        EXPECT_GE (gain, 20.0);
        EXPECT_EQ (render::countNonFinite (on), 0u);
    }
}

TEST (Stages, ReverseCloudSwellsOverItsLength)
{
    struct Case { float decay; double cloudSeconds; };
    const Case cases[] { { 2.5f, 1.25 }, { 0.3f, 0.25 }, { 4.0f, 2.0 }, { 20.0f, 2.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decay);
        auto p = params (0, 0);
        p.reverse = true;
        p.layers = Layers::early;   // the cloud alone
        p.preDelayMs = 0.0f;
        p.decaySeconds = c.decay;
        // The expected cloud lengths are half the decay held between 0.25 and 2 s: 2.5 s gives
        // 1.25 s, 0.3 s is raised to 0.25 s, and both 4 and 20 s stop at 2 s.
        const auto cloudLength = static_cast<size_t> (c.cloudSeconds * fs);
        const auto out = render::render (fs, p, render::impulse (cloudLength + 24000));

        const size_t tenth = cloudLength / 10;
        // Compares the first and last tenth of the cloud; a 1.25 s cloud is 60000 samples, so each
        // window is 6000 samples.
        const double start = energy (out.left, 0, tenth), end = energy (out.left, cloudLength - tenth, cloudLength);
        EXPECT_GE (10.0 * std::log10 (end / start), 10.0);
        // Nothing is left once the cloud has passed (allowing for the diffusers' smear).
        const double after = energy (out.left, cloudLength + 4800, out.size());
        EXPECT_LT (after, 1e-4 * energy (out.left, 0, out.size()));
    }
}

TEST (Stages, BloomMovesTheEnergyLater)
{
    auto p = params (0, 0);
    p.decaySeconds = 1.5f;
    const auto input = render::impulse (48000 * 2);
    const auto plain = render::render (fs, p, input);
    p.bloom = true;
    const auto bloomed = render::render (fs, p, input);
    // Bloom must put the energy centroid at least 20 ms later than the plain render of the same
    // impulse does.
    EXPECT_GT (centroidSeconds (bloomed.left), centroidSeconds (plain.left) + 0.02);
}

TEST (Stages, SmoothCharacterOnlyLowPasses)
{
    // Quantiser and gated noise break homogeneity; a filter keeps it exactly.
    const auto input = render::noiseBurst (24000, 4800, 0.25f);
    // Doubling a float is exact. A render made only of filters therefore gives exactly twice the
    // output, bit for bit, and any nonlinear stage breaks that equality.
    render::Stereo doubled (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        doubled.left[i] = 2.0f * input.left[i];
        doubled.right[i] = 2.0f * input.right[i];
    }
    struct Case { const char* name; int algorithm; bool onlyFilters; };
    const Case cases[] { { "Smooth Plate", 9, true }, { "Sanctuary", 10, true }, { "Vintage Plate", 1, false }, { "Random Hall", 4, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = params (1, c.algorithm);
        const auto once = render::render (fs, p, input), twice = render::render (fs, p, doubled);
        bool homogeneous = true;
        for (size_t i = 0; i < once.size() && homogeneous; ++i)
            homogeneous = twice.left[i] == 2.0f * once.left[i] && twice.right[i] == 2.0f * once.right[i];
        EXPECT_EQ (homogeneous, c.onlyFilters);
    }

    // The 16 kHz low-pass takes the top octave off "Bright Plate" that "Smooth Plate" is built on.
    auto bright = params (0, 4), smooth = params (1, 9);
    // At 48 kHz, 24 kHz is the Nyquist frequency, so the user high cut leaves the measured band in
    // both renders and only the built-in low-pass differs.
    bright.highCut = smooth.highCut = 24000.0f;
    const auto b = render::render (fs, bright, input), s = render::render (fs, smooth, input);
    double top = 0.0, topSmooth = 0.0;
    // Sums the levels at six frequencies, from 19 to 21.5 kHz in 500 Hz steps, over the first half
    // second.
    for (double f = 19000.0; f < 22000.0; f += 500.0)
    {
        top += toneLevel (b.left, 0, 24000, f);
        topSmooth += toneLevel (s.left, 0, 24000, f);
    }
    EXPECT_LT (render::toDb (topSmooth) - render::toDb (top), -12.0);
}

TEST (Stages, SilenceStaysExactlyZeroWithEveryStageOn)
{
    const render::Stereo silence (9600);
    // Three families, twelve algorithms and two shimmer modes make 72 renders, all with reverse,
    // bloom, air and dark on; each output sample must be exactly zero.
    for (int family = 0; family < 3; ++family)
        for (int algorithm = 0; algorithm < 12; ++algorithm)
            for (auto shimmer : { ShimmerMode::fifthUp, ShimmerMode::octaveUp })
            {
                auto p = params (family, algorithm, shimmer == ShimmerMode::octaveUp);
                p.shimmer = shimmer;
                p.reverse = true;
                p.bloom = true;
                p.air = true;
                p.dark = true;
                EXPECT_TRUE (allZero (render::render (fs, p, silence))) << algorithmName (family, algorithm);
            }
}

TEST (Stages, FrozenShimmerHoldsItsLevel)
{
    auto p = params (0, 0);
    p.shimmer = ShimmerMode::octaveUp;
    p.modDepth = 0.0f;
    p.decaySeconds = 4.0f;
    const size_t burst = 48000, length = 48000 * 120;
    // Freeze is on from sample 96000, one second after the one-second burst ends, until the end of
    // the two-minute render.
    const auto out = render::render (fs, p, render::noiseBurst (length, burst), 512,
                                     [&] (size_t at, ReverbBlockParams& q) { q.freeze = at >= burst * 2; });
    auto level = [&] (size_t from) { return render::rms (out.left, from, from + 48000) + render::rms (out.right, from, from + 48000); };
    // The second that starts one second into the freeze is compared with the last second, nearly
    // two minutes later.
    const double held = level (burst * 3), end = level (length - 48000);
    EXPECT_GT (held, 1e-3);
    EXPECT_NEAR (render::toDb (end / held), 0.0, 0.5);
    EXPECT_LE (render::peak (out), 1.0f);
}

TEST (Stages, ResetLeavesNoShimmerBehind)
{
    for (bool freeze : { false, true })
    {
        SCOPED_TRACE (freeze ? "frozen" : "running");
        auto p = params (0, 0);
        p.shimmer = ShimmerMode::octaveUp;
        ReverbEngine e;
        e.prepare (fs);
        render::process (e, p, render::noiseBurst (24000, 24000), 512);
        // Makes sure the shimmer holds a signal before the reset, so the check below has something
        // to clear; a failure here ends the whole test.
        ASSERT_NE (e.shimmer().output(), 0.0f);
        e.reset();
        p.freeze = freeze;
        // After the reset, silence in must give exact zeros, with freeze both off and on.
        EXPECT_TRUE (allZero (render::process (e, p, render::Stereo (48000), 512)));
    }
}
