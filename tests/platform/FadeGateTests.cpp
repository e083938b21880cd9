/*
 * Tests a gain gate that fades audio out when a request id is raised, holds silence until that id
 * is applied, then fades back in, or gives up on a request that is never applied. GateRun pushes
 * blocks of ones through the gate, so each output sample is the gate's factor, and firstIndex
 * locates where that factor first meets a condition. A block acts only on the ids read by the
 * gate's snapshot() before process(). Every timing expectation is in samples: the fade-out, hold,
 * fade-in and give-up columns are 5 ms, 30 ms, 10 ms and a quarter second at each rate.
 */
#include <gtest/gtest.h>

#include "platform/FadeGate.h"

#include <cmath>
#include <vector>

namespace
{
    using sotrand::FadeGate;

    // Two channels of ones through the gate in blocks; the output samples of
    // channel 0 are the gate's factors, channel 1 must match.
    struct GateRun
    {
        explicit GateRun (double rate, int blockSize = 512) : fs (rate), block (blockSize) {}

        // With snapshot false the caller must take the snapshot itself, so a block runs on
        // whatever ids were last read.
        std::vector<float> run (FadeGate& gate, int blocks, bool snapshot = true)
        {
            std::vector<float> out;
            std::vector<float> left ((size_t) block), right ((size_t) block);
            for (int b = 0; b < blocks; ++b)
            {
                std::fill (left.begin(), left.end(), 1.0f);
                std::fill (right.begin(), right.end(), 1.0f);
                float* channels[] = { left.data(), right.data() };
                if (snapshot)
                    gate.snapshot();
                gate.process (channels, 2, block, fs, 30.0);
                for (int i = 0; i < block; ++i)
                {
                    EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
                    out.push_back (left[(size_t) i]);
                }
            }
            return out;
        }

        double fs;
        int block;
    };

    // Returns -1 when no sample from `from` onward passes, which callers guard with ASSERT_GE or
    // fold into arithmetic.
    int firstIndex (const std::vector<float>& v, size_t from, const std::function<bool (float)>& test)
    {
        for (size_t i = from; i < v.size(); ++i)
            if (test (v[i]))
                return (int) i;
        return -1;
    }
}

TEST (FadeGate, CurveIsARaisedCosine)
{
    EXPECT_EQ (FadeGate::curve (0.0f), 0.0f);
    EXPECT_NEAR (FadeGate::curve (0.5f), 0.5f, 1e-7f);
    EXPECT_EQ (FadeGate::curve (1.0f), 1.0f);
    // The ids wrap around: INT32_MIN and INT32_MAX lie one step apart, not about four billion.
    EXPECT_EQ (FadeGate::idDistance (std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()), 1);
}

TEST (FadeGate, FadeOutHoldAndFadeInLastTheirTimes)
{
    struct Case { double rate; int fadeOut, hold, fadeIn, giveUpAfter; };
    const Case cases[] = {
        { 48000.0, 240, 1440, 480, 12000 },
        { 96000.0, 480, 2880, 960, 24000 },
        { 0.0, 221, 1323, 441, 11025 }, // no rate: 44.1 kHz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        FadeGate gate;
        GateRun run (c.rate);

        EXPECT_EQ (run.run (gate, 1), std::vector<float> (512, 1.0f)) << "nothing pending: untouched";

        gate.request = 1;
        const auto out = run.run (gate, 4);
        const auto firstSilent = firstIndex (out, 0, [] (float v) { return v == 0.0f; });
        ASSERT_GE (firstSilent, 0);
        // The first zero lands at index fadeOut - 1, so adding one gives the fade length, e.g. 240
        // at 48 kHz.
        EXPECT_NEAR (firstSilent + 1, c.fadeOut, 1) << "falls to zero within fadeOut samples";
        EXPECT_LT (out[0], 1.0f);
        EXPECT_EQ (gate.silentFor.load(), 1);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (out[i], out[i - 1]) << i;

        gate.applied = 1;
        // At 48 kHz this is (1440 + 480) / 512 + 2 = 5 blocks, enough to cover the hold and the
        // whole fade-in.
        const auto back = run.run (gate, (c.hold + c.fadeIn) / 512 + 2);
        const auto firstOpen = firstIndex (back, 0, [] (float v) { return v > 0.0f; });
        EXPECT_EQ (firstOpen, c.hold) << "silence held from the start of the block after the change landed";
        const auto fullyOpen = firstIndex (back, (size_t) firstOpen, [] (float v) { return v == 1.0f; });
        EXPECT_NEAR (fullyOpen - firstOpen + 1, c.fadeIn, 1);
        EXPECT_EQ (gate.gain.load(), 1.0f);

        // A request that is never applied is given up after a quarter second of silence.
        FadeGate stuck;
        stuck.request = 5;
        // A block size of one lets the gate count the silence sample by sample, so the give-up
        // point is measured exactly.
        GateRun single (c.rate, 1);
        const auto giveUpRun = single.run (stuck, c.fadeOut + c.giveUpAfter + c.hold + 100);
        EXPECT_EQ (stuck.givenUp.load(), 5);
        // The first non-zero sample after the fade-out, minus the hold and the fade-out's last
        // index, leaves the silent stretch before giving up, about giveUpAfter + 1 samples.
        const auto silentSamplesBeforeGiveUp = firstIndex (giveUpRun, (size_t) c.fadeOut + 1, [] (float v) { return v > 0.0f; })
                                             - c.hold - (c.fadeOut - 1);
        EXPECT_NEAR (silentSamplesBeforeGiveUp, c.giveUpAfter + 1, 2);
    }
}

TEST (FadeGate, APendingRequestAtZeroGainClearsTheWholeBlock)
{
    FadeGate gate;
    gate.request = 1;
    gate.gain = 0.0f;

    std::vector<float> left (64, 0.7f), right (64, -3.0f);
    // Infinity times zero is NaN, so all-zero output shows the block was cleared rather than
    // scaled by a gain of 0.
    left[10] = std::numeric_limits<float>::infinity();
    float* channels[] = { left.data(), right.data() };
    gate.snapshot();
    gate.process (channels, 2, 64, 48000.0, 30.0);

    EXPECT_EQ (left, std::vector<float> (64, 0.0f));
    EXPECT_EQ (right, std::vector<float> (64, 0.0f));
    EXPECT_EQ (gate.silentFor.load(), 1);
}

TEST (FadeGate, BypassedBlocksReportSilenceAndLiveAudioResumesFromTheirGain)
{
    for (const bool pending : { true, false })
    {
        SCOPED_TRACE (pending);
        FadeGate gate;
        GateRun run (48000.0);
        if (pending)
            gate.request = 3;

        // A pending request makes a bypassed block report its id as silent and drop the gain to
        // zero. With no request, nothing changes.
        gate.bypassedBlock();
        EXPECT_EQ (gate.silentFor.load(), pending ? 3 : 0);
        EXPECT_EQ (gate.gain.load(), pending ? 0.0f : 1.0f);

        gate.applied = gate.request.load();
        const auto out = run.run (gate, 5);
        if (pending)
        {
            EXPECT_LT (out.front(), 1.0e-4f) << "fades in from 0";
            // At 48 kHz the fade-in is 480 samples, so it first reaches one at index 479.
            EXPECT_EQ (firstIndex (out, 0, [] (float v) { return v == 1.0f; }), 479);
            EXPECT_EQ (out.back(), 1.0f);
        }
        else
        {
            EXPECT_EQ (out, std::vector<float> (out.size(), 1.0f));
        }
    }
}

TEST (FadeGate, OneBlockUsesTheIdsReadAtItsStart)
{
    FadeGate gate;
    GateRun run (48000.0);
    gate.snapshot();
    // The snapshot was already taken, so this block still sees no request.
    gate.request = 1; // raised after the block began: this block stays open
    std::vector<float> left (512, 1.0f);
    float* channels[] = { left.data() };
    gate.process (channels, 1, 512, 48000.0, 30.0);
    EXPECT_EQ (left, std::vector<float> (512, 1.0f));

    // run() takes a fresh snapshot, which picks up the request and starts the fade-out.
    const auto out = run.run (gate, 1);
    EXPECT_LT (out.front(), 1.0f) << "the next block fades";
}
