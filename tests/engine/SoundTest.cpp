/*
 * Checks audible behaviour of the engine through the render helpers. The tests cover exact silence
 * for silent input, decay times against the knob, freeze and infinite decay, layers, width and the
 * Cosmic-only controls. They also cover independence from the host block size, a low-cut sweep and
 * how a decayed tail ends. The local helpers compare renders exactly (identical, allZero) or by
 * their largest sample difference. That lets modulated settings get a tolerance while still
 * settings must match bit for bit.
 */
#include "RenderHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
    using render::params;

    bool allZero (const render::Stereo& s)
    {
        auto zero = [] (float v) { return v == 0.0f; };
        return std::ranges::all_of (s.left, zero) && std::ranges::all_of (s.right, zero);
    }

    double maxDifference (const render::Stereo& a, const render::Stereo& b)
    {
        // Walks a's length; every caller passes two renders of the same input, so the lengths
        // match.
        double d = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max ({ d, double (std::abs (a.left[i] - b.left[i])), double (std::abs (a.right[i] - b.right[i])) });
        return d;
    }

    bool identical (const render::Stereo& a, const render::Stereo& b)
    {
        return a.left == b.left && a.right == b.right;
    }
}

TEST (Sound, SilenceInGivesExactlyZeroOutInEveryAlgorithm)
{
    // 0.2 s of silence, run through 3 families × 12 algorithms × HQ/ECO with air on. The output
    // must be exact zeros, not merely quiet.
    const render::Stereo silence (9600);
    for (int family = 0; family < 3; ++family)
        for (int algorithm = 0; algorithm < 12; ++algorithm)
            for (bool hq : { true, false })
            {
                auto p = params (family, algorithm, hq);
                p.air = true;
                EXPECT_TRUE (allZero (render::render (48000.0, p, silence, 512)))
                    << algorithmName (family, algorithm) << (hq ? " HQ" : " ECO");
            }
}

TEST (Sound, ClassicDecayTimesFollowDecay)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (float decay : { 0.5f, 2.5f, 10.0f })
        {
            // Render length is 0.75·decay + 0.5 s, for example 2.375 s for a 2.5 s decay. That
            // leaves room for the -25 dB point, which falls at about 0.42·decay.
            const auto length = static_cast<size_t> ((decay * 0.75 + 0.5) * fs);
            const auto input = render::impulse (length);
            for (int algorithm = 0; algorithm < 12; ++algorithm)
                for (bool hq : { true, false })
                {
                    auto p = params (0, algorithm, hq);
                    p.decaySeconds = decay;
                    const auto out = render::render (fs, p, input, 512);
                    // Measured on the left channel through the 1 kHz band-pass; the result must
                    // land within ±20 % of the knob.
                    const double measured = render::rt60At (out.left, fs, 1000.0);
                    EXPECT_GE (measured, 0.8 * decay) << algorithmName (0, algorithm) << (hq ? " HQ " : " ECO ") << fs << " Hz, " << decay << " s";
                    EXPECT_LE (measured, 1.2 * decay) << algorithmName (0, algorithm) << (hq ? " HQ " : " ECO ") << fs << " Hz, " << decay << " s";
                }
        }
}

TEST (Sound, CosmicFeedbackAndSpreadSetTheDecay)
{
    // Feedback 50 %, spread 100 ms, decay scale 1: the decay is the knob's.
    auto p = params (2, 0);
    p.feedback = 0.5f;
    p.preDelayMs = 100.0f;
    p.decaySeconds = 2.5f;
    // Three seconds is well past the -25 dB point of a 2.5 s decay, at about 1.04 s.
    const auto out = render::render (48000.0, p, render::impulse (48000 * 3), 512);
    const double measured = render::rt60At (out.left, 48000.0, 1000.0);
    EXPECT_GT (measured, 0.8 * 2.5);
    EXPECT_LT (measured, 1.2 * 2.5);
}

TEST (Sound, FreezeHoldsTheTailLevel)
{
    struct Case { const char* name; ReverbBlockParams p; };
    auto classic = params (0, 0);
    auto eco = params (0, 5, false);
    auto cosmic = params (2, 0);
    // Modulation and warp are off so the frozen tail stays static and its level can be compared 30
    // s apart.
    for (auto* p : { &classic, &eco, &cosmic })
    {
        p->modDepth = 0.0f;
        p->warp = 0.0f;
    }
    const Case cases[] { { "Hall HQ", classic }, { "Room ECO", eco }, { "Nebula", cosmic } };

    constexpr double fs = 48000.0;
    const size_t burst = 48000, length = 48000 * 32;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Freeze turns on at the end of the 1 s burst and stays on through the 32 s render.
        const auto out = render::render (fs, c.p, render::noiseBurst (length, burst), 512,
                                         [&] (size_t at, ReverbBlockParams& p) { p.freeze = at >= burst; });
        // Both channels' RMS in the second starting 1 s after the burst, against the final second.
        // They must match within 0.5 dB, and the first must be above 1e-3.
        const double early = render::rms (out.left, burst + 48000, burst + 2 * 48000)
                           + render::rms (out.right, burst + 48000, burst + 2 * 48000);
        const double late = render::rms (out.left, length - 48000, length) + render::rms (out.right, length - 48000, length);
        EXPECT_GT (early, 1e-3);
        EXPECT_NEAR (render::toDb (late / early), 0.0, 0.5);
    }
}

TEST (Sound, InfiniteDecayIsLongButNotLossless)
{
    auto p = params (0, 0);
    // With infinite set, each line's gain must follow a 300 s decay, not the 100 s knob, and still
    // stay below 1.
    p.decaySeconds = 100.0f;
    p.infinite = true;
    ReverbEngine e;
    e.prepare (48000.0);
    render::process (e, p, render::Stereo (16), 16);
    const auto& tank = e.tank();
    for (int i = 0; i < 16; ++i)
    {
        // For example, a 0.05 s loop gives 10^(-0.0005), about 0.99885.
        const double t = (tank.allpassLength (i) + tank.currentLength (i)) / 48000.0;
        EXPECT_LT (tank.lineGain (i), 1.0f);
        EXPECT_NEAR (tank.lineGain (i), std::pow (10.0, -3.0 * t / 300.0), 1e-6);
    }
}

TEST (Sound, LayersWidthAndFamilyOnlyControls)
{
    constexpr double fs = 48000.0;
    // 0.5 s render with a 0.1 s noise burst at 48 kHz.
    const auto input = render::noiseBurst (24000, 4800);

    // COSMIC has no early reflections and no direct path: "Early" is silent.
    auto cosmicEarly = params (2, 4);
    cosmicEarly.layers = Layers::early;
    EXPECT_TRUE (allZero (render::render (fs, cosmicEarly, input)));

    // CLASSIC "Early" ends with the last reflection; "Late" keeps ringing.
    auto early = params (0, 5);
    early.layers = Layers::early;
    early.lowCut = 20.0f;
    const auto earlyOut = render::render (fs, early, input);
    // From 0.2 s on, the early-only left RMS must sit 80 dB below the burst's.
    EXPECT_LT (render::rms (earlyOut.left, 4800 + 4800, 24000), 1e-4 * render::rms (earlyOut.left, 0, 4800));
    auto late = early;
    late.layers = Layers::late;
    const auto lateOut = render::render (fs, late, input);
    EXPECT_GT (render::rms (lateOut.left, 4800 + 4800, 24000), 1e-3);

    // Width 0 is mono.
    auto mono = params (0, 0);
    mono.width = 0.0f;
    const auto monoOut = render::render (fs, mono, input);
    // Width 0 must make the channels bit for bit equal.
    EXPECT_EQ (monoOut.left, monoOut.right);

    // Feedback and warp shape COSMIC only.
    for (int family : { 0, 1 })
    {
        // For families 0 and 1, feedback 0 and feedback 1 with full warp must render identically.
        // For family 2 a feedback change alone must change the output.
        auto a = params (family, 2), b = params (family, 2);
        a.feedback = 0.0f;
        b.feedback = 1.0f;
        b.warp = 1.0f;
        EXPECT_TRUE (identical (render::render (fs, a, input), render::render (fs, b, input))) << family;
    }
    auto a = params (2, 2), b = params (2, 2);
    a.feedback = 0.0f;
    b.feedback = 1.0f;
    EXPECT_FALSE (identical (render::render (fs, a, input), render::render (fs, b, input)));
}

TEST (Sound, ResultDoesNotDependOnTheHostBlockSize)
{
    constexpr double fs = 48000.0;
    // 2 s input with a 0.25 s burst.
    const auto input = render::noiseBurst (48000 * 2, 12000);
    struct Case { const char* name; ReverbBlockParams p; bool exact; };
    auto classic = params (0, 0), cosmic = params (2, 4);
    classic.modDepth = cosmic.modDepth = 8.0f;
    classic.modRate = cosmic.modRate = 3.0f;
    cosmic.warp = 0.5f;
    auto classicStill = classic, cosmicStill = cosmic;
    classicStill.modDepth = cosmicStill.modDepth = 0.0f;
    cosmicStill.warp = 0.0f;
    // Modulated settings may differ by less than 1e-3 between block sizes. Still settings must
    // match the 512-block reference bit for bit at blocks of 100, 1000 and 7.
    const Case cases[] {
        { "CLASSIC modulated", classic, false }, { "COSMIC modulated", cosmic, false },
        { "CLASSIC still", classicStill, true }, { "COSMIC still", cosmicStill, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reference = render::render (fs, c.p, input, 512);
        for (int block : { 100, 1000, 7 })
        {
            const auto other = render::render (fs, c.p, input, block);
            if (c.exact)
                EXPECT_TRUE (identical (reference, other)) << block;
            else
                EXPECT_LT (maxDifference (reference, other), 1e-3) << block;
        }
    }
}

TEST (Sound, LowCutSweepAfterTheReverbDoesNotClickOnTheRight)
{
    constexpr double fs = 48000.0;
    render::Stereo sine (48000 * 2);
    // 220 Hz sine at half scale on both channels, 2 s long.
    for (size_t i = 0; i < sine.size(); ++i)
        sine.left[i] = sine.right[i] = 0.5f * float (std::sin (2.0 * std::numbers::pi * 220.0 * double (i) / fs));

    auto p = params (0, 0);
    p.eqPre = false;
    const auto out = render::render (fs, p, sine, 64, [] (size_t at, ReverbBlockParams& q) {
        // A fast sweep from 20 Hz to 1 kHz and back, one step per block.
        const double phase = double (at) / 48000.0;
        // lowCut = 20·50^x, with x going 0 → 1 → 0 each second: 20 Hz at the start, 1 kHz at 0.5 s
        // and 20 Hz again at 1 s.
        q.lowCut = float (20.0 * std::pow (50.0, 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * phase)));
    });
    // Largest sample-to-sample jump, used to detect clicks; the right channel's must not exceed
    // twice the left's.
    auto largestStep = [] (const std::vector<float>& x) {
        float m = 0.0f;
        for (size_t i = 1; i < x.size(); ++i)
            m = std::max (m, std::abs (x[i] - x[i - 1]));
        return m;
    };
    EXPECT_LE (largestStep (out.right), 2.0f * largestStep (out.left));
}

TEST (Sound, DecayedTailEndsInExactZerosNeverSubnormals)
{
    constexpr double fs = 48000.0;
    for (int family = 0; family < 3; ++family)
    {
        // Algorithm 5 of each family with a 0.3 s decay and no feedback, rendered for 6 s after a
        // 0.1 s burst.
        auto p = params (family, 5);
        p.decaySeconds = 0.3f;
        p.feedback = 0.0f;
        const auto out = render::render (fs, p, render::noiseBurst (48000 * 6, 4800), 512);
        auto subnormal = [] (float v) { return std::fpclassify (v) == FP_SUBNORMAL; };
        // No sample may be subnormal, and the left channel's last 0.1 s must be exactly zero.
        EXPECT_EQ (std::ranges::count_if (out.left, subnormal) + std::ranges::count_if (out.right, subnormal), 0) << family;
        EXPECT_TRUE (std::all_of (out.left.end() - 4800, out.left.end(), [] (float v) { return v == 0.0f; })) << family;
    }
}
