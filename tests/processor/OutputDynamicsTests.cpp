/*
 * Tests a stage that scales a stereo wet signal by a gate, a ducker and a low-mid cut, driven by a
 * dry input and a separate key signal. Each test prepares it at 48 kHz and calls process with an
 * Amounts triple, which these tests fill as gate, duck, mud guard. It then reads the applied gain
 * from the wet buffers or from the public fields gateGain, duckEnvelope and mudCutDb. Envelope and
 * gain state persists across process calls, so several tests chain runs on one instance to watch
 * holds, releases and recoveries.
 */
#include <gtest/gtest.h>

#include "processor/OutputDynamics.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // At this rate 48 samples are 1 ms, 960 samples are 20 ms and 19200 samples are the 0.4 s
    // hold.
    constexpr double fs = 48000.0;

    // Runs the stage sample by sample over constant or given signals and
    // returns the gain it applied to a wet signal of ones.
    struct Rig
    {
        // One instance is prepared once, so successive run calls continue from the state the
        // previous call left.
        OutputDynamics d;
        Rig() { d.prepare (fs); }

        // Because both wet channels start as ones, the returned left channel is exactly the gain
        // applied at each sample; dry feeds both dry inputs and key feeds both key inputs.
        std::vector<float> run (int n, float dry, float key, OutputDynamics::Amounts a)
        {
            std::vector<float> wl ((size_t) n, 1.0f), wr ((size_t) n, 1.0f);
            std::vector<float> x ((size_t) n, dry), k ((size_t) n, key);
            d.process (wl.data(), wr.data(), x.data(), x.data(), k.data(), k.data(), n, a);
            return wl;
        }
    };

    // Gain to decibels; for example 0.5 gives about -6.02 dB and 1 gives 0.
    float db (float g) { return 20.0f * std::log10 (g); }
}

// EXPECT_EQ compares the float vectors exactly, so even a gain of 1 minus one ulp anywhere fails
// this test.
TEST (OutputDynamics, AllAmountsZeroLeaveTheWetSignalBitIdentical)
{
    OutputDynamics d;
    d.prepare (fs);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> wl (4096), wr (4096), x (4096), k (4096);
    for (size_t i = 0; i < wl.size(); ++i)
        wl[i] = u (rng), wr[i] = u (rng), x[i] = u (rng), k[i] = u (rng);
    const auto l0 = wl, r0 = wr;

    // Eight 512-sample calls cover 4096 samples, so block boundaries are exercised as well as the
    // zero amounts.
    for (int offset = 0; offset < 4096; offset += 512)
        d.process (wl.data() + offset, wr.data() + offset, x.data() + offset, x.data() + offset,
                   k.data() + offset, k.data() + offset, 512, { 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (wl, l0);
    EXPECT_EQ (wr, r0);
}

TEST (OutputDynamics, GateHoldsThenClosesAndReopensFast)
{
    Rig r;
    const OutputDynamics::Amounts gate10 { 10.0f, 0.0f, 0.0f };
    // A tenth of a second of dry at 0.5 opens the gate and charges its envelope; the following
    // second of silence lets it hold and then close.
    r.run (4800, 0.5f, 0.0f, gate10);
    const auto tail = r.run ((int) fs, 0.0f, 0.0f, gate10);

    // The input envelope takes a few tens of ms to fall below the threshold,
    // then the gate holds for 0.4 s.
    int closing = -1;
    // The first sample that dips below 0.999 marks where closing begins.
    for (int i = 0; i < (int) tail.size(); ++i)
        if (tail[(size_t) i] < 0.999f) { closing = i; break; }
    ASSERT_GE (closing, 0);
    // Window 19200 to 22560 samples: the 0.4 s hold plus up to 70 ms for the input envelope to
    // fall below the threshold.
    EXPECT_GE (closing, (int) (0.4 * fs));
    EXPECT_LE (closing, (int) (0.47 * fs));

    // 20 ms time constant while closing.
    EXPECT_NEAR (tail[(size_t) closing + 960], std::exp (-1.0f) * tail[(size_t) closing], 0.02f);
    // Closing starts by sample 22560, leaving at least 25440 samples, about 26.5 time constants,
    // so the gain is far below 1e-6.
    EXPECT_LT (tail.back(), 1e-6f);

    // Any input above the threshold opens it with a 1 ms time constant.
    const auto open = r.run (480, 0.5f, 0.0f, gate10);
    EXPECT_NEAR (open[47], 1.0f - std::exp (-1.0f), 0.03f);
    EXPECT_GT (open.back(), 0.999f);
}

// Both cases fall 2.4 dB per unit of amount: 10 gives -24 dB and 5 gives -12 dB after a second of
// a steady 0.5 key with silent dry.
TEST (OutputDynamics, DuckFloorFollowsTheAmount)
{
    struct Case { float duck; float expectedDb; };
    for (const auto c : { Case { 10.0f, -24.0f }, Case { 5.0f, -12.0f } })
    {
        Rig r;
        const auto g = r.run ((int) fs, 0.0f, 0.5f, { 0.0f, c.duck, 0.0f });
        EXPECT_NEAR (db (g.back()), c.expectedDb, 0.05f) << c.duck;
    }
}

// The same rig first gets loud dry with a silent key and must stay at exactly unity, then a loud
// key with silent dry and must reach the full -24 dB.
TEST (OutputDynamics, DuckIsKeyedByTheKeyNotTheDryInput)
{
    Rig r;
    auto g = r.run ((int) fs, 0.8f, 0.0f, { 0.0f, 10.0f, 0.0f });
    EXPECT_EQ (g.back(), 1.0f);
    g = r.run ((int) fs, 0.0f, 0.8f, { 0.0f, 10.0f, 0.0f });
    EXPECT_NEAR (db (g.back()), -24.0f, 0.05f);
}

// The wet signal is a full-scale 300 Hz sine; dry and key carry the same sine at half level, with
// the mud guard at 10.
TEST (OutputDynamics, MudGuardCutsSixDecibelsAtThreeHundredHertz)
{
    OutputDynamics d;
    d.prepare (fs);
    const int n = (int) fs;
    std::vector<float> wl ((size_t) n), wr ((size_t) n), x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const auto s = (float) std::sin (2.0 * M_PI * 300.0 * i / fs);
        wl[(size_t) i] = wr[(size_t) i] = s;
        x[(size_t) i] = 0.5f * s;
    }
    d.process (wl.data(), wr.data(), x.data(), x.data(), x.data(), x.data(), n, { 0.0f, 0.0f, 10.0f });

    float peak = 0.0f;
    // The last 4800 samples are 0.1 s, thirty whole cycles at 300 Hz, so the peak is measured
    // after settling.
    for (int i = n - 4800; i < n; ++i)
        peak = std::max (peak, std::abs (wl[(size_t) i]));
    EXPECT_NEAR (db (peak), -6.0f, 0.2f);
    // mudCutDb must report the same cut that the audio shows.
    EXPECT_NEAR (d.mudCutDb, -6.0f, 0.06f);
}

TEST (OutputDynamics, TurningGateOrDuckOffReleasesWithoutAJump)
{
    {
        // One second of silence with the gate at 10 closes it; setting every amount to zero must
        // then release it smoothly rather than snap to unity.
        Rig r;
        r.run ((int) fs, 0.0f, 0.0f, { 10.0f, 0.0f, 0.0f }); // closed
        const auto closed = r.d.gateGain;
        ASSERT_LT (closed, 0.01f);
        const auto g = r.run (4800, 0.0f, 0.0f, { 0.0f, 0.0f, 0.0f });
        EXPECT_LT (g[0], 0.05f);
        // The release follows the 1 ms opening constant, and by 4800 samples both the output and
        // gateGain are exactly 1.
        EXPECT_NEAR (g[47], 1.0f - std::exp (-1.0f), 0.03f);
        EXPECT_EQ (g.back(), 1.0f);
        EXPECT_EQ (r.d.gateGain, 1.0f);
    }
    {
        Rig r;
        // One second of a 0.5 key at duck 10 ducks fully; six seconds with duck at zero must rise
        // monotonically to exactly 1 and leave duckEnvelope at exactly 0.
        r.run ((int) fs, 0.0f, 0.5f, { 0.0f, 10.0f, 0.0f }); // fully ducked
        const auto g = r.run ((int) (6 * fs), 0.0f, 0.5f, { 0.0f, 0.0f, 0.0f });
        EXPECT_LT (g[0], 0.1f);
        for (size_t i = 1; i < g.size(); ++i)
            ASSERT_GE (g[i], g[i - 1]);
        EXPECT_EQ (g.back(), 1.0f);
        EXPECT_EQ (r.d.duckEnvelope, 0.0f);
    }
}
