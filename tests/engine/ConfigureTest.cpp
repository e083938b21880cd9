/*
 * Checks what ReverbEngine::configure builds from a block of parameters: tank line counts and
 * lengths, early-reflection and reverse-cloud tap tables, vintage rows borrowing classic rows,
 * algorithm names and line gains. It also checks a few engine-wide promises about prepare, process
 * and memory. Most tests go through configured(), which calls prepare at a rate and then configure
 * on a fresh engine. Others drive process() through the render helpers, so parameters reach the
 * engine with the audio. Expected values are either literal sample counts or are recomputed here
 * with the same formulas and lcg generator.
 */
#include "RenderHelpers.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using render::params;

    // Prepare comes first and takes the rate, and configure follows. Identical params at 44.1, 48
    // and 96 kHz are expected to give different tap delays further down. The engine is returned by
    // value, so callers read the state as it stood right after configuration.
    ReverbEngine configured (const ReverbBlockParams& p, double fs = 48000.0)
    {
        ReverbEngine e;
        e.prepare (fs);
        e.configure (p);
        return e;
    }

    bool tankIsSilent (const ReverbEngine& e) { return e.tank().isSilent(); }

    // Every line's length and allpass, in samples.
    std::vector<float> lengths (const Tank& t)
    {
        // Interleaves each line's target length with its allpass length, so a 16-line tank gives
        // 32 values. Two tanks then compare equal only when every line matches on both values.
        std::vector<float> v;
        for (int i = 0; i < t.lineCount(); ++i)
            v.insert (v.end(), { t.targetLength (i), float (t.allpassLength (i)) });
        return v;
    }
}

TEST (Configure, HallAtSize5LaysOutTheTankAsDesigned)
{
    auto p = params (0, 0);
    p.size = 5.0f;
    const auto e = configured (p);
    const auto& t = e.tank();
    EXPECT_EQ (t.lineCount(), 16);
    EXPECT_EQ (t.allpassLength (0), 166);
    EXPECT_EQ (t.targetLength (0), 1342.0f);
    EXPECT_EQ (t.allpassLength (15), 384);
    EXPECT_EQ (t.targetLength (15), 4213.0f);
    EXPECT_EQ (t.currentLength (15), 4213.0f);
}

TEST (Configure, EcoSpreadsTheSameRowOverEightLines)
{
    const auto hqEngine = configured (params (0, 0, true));
    const auto ecoEngine = configured (params (0, 0, false));
    const auto &hq = hqEngine.tank(), &eco = ecoEngine.tank();
    EXPECT_EQ (eco.lineCount(), 8);
    EXPECT_EQ (eco.targetLength (0), hq.targetLength (0));
    // The last ECO line reaches the row's longest length (97 ms, within the 2.1 % ripple).
    const double lastMs = (eco.targetLength (7) + eco.allpassLength (7)) / 48.0;
    EXPECT_NEAR (lastMs, 97.0, 97.0 * 0.021);
    // Lengths must rise strictly from line to line, so no two ECO lines share a length.
    for (int i = 1; i < 8; ++i)
        EXPECT_GT (eco.targetLength (i), eco.targetLength (i - 1));
}

// Vintage algorithm 10 must reproduce classic algorithm 9's tank lengths and early-reflection tap
// count, left delays and right gains. It differs only in its vintage character value, 2 against -1
// for the classic engine.
TEST (Configure, VintageBorrowsItsClassicRow)
{
    // "Sanctuary" is built on "Church".
    const auto church = configured (params (0, 9));
    const auto sanctuary = configured (params (1, 10));
    EXPECT_EQ (lengths (sanctuary.tank()), lengths (church.tank()));
    const auto &sanctuaryTaps = sanctuary.earlyReflections().taps(), &churchTaps = church.earlyReflections().taps();
    EXPECT_EQ (sanctuaryTaps.count, churchTaps.count);
    EXPECT_EQ (sanctuaryTaps.delayLeft, churchTaps.delayLeft);
    EXPECT_EQ (sanctuaryTaps.gainRight, churchTaps.gainRight);
    EXPECT_EQ (sanctuary.vintageCharacter().character(), 2);
    EXPECT_EQ (church.vintageCharacter().character(), -1);
}

TEST (Configure, EarlyReflectionsHaveUnitEnergyAndCosmicHasNone)
{
    // For each of the 12 classic rows the tap count must equal the row's erTaps. Any row with taps
    // must normalise its gains so the squared gains on each side sum to 1 within 1e-5.
    for (int algorithm = 0; algorithm < 12; ++algorithm)
    {
        SCOPED_TRACE (algorithm);
        const auto e = configured (params (0, algorithm));
        const auto& taps = e.earlyReflections().taps();
        EXPECT_EQ (taps.count, algorithms::classic[algorithm].erTaps);
        if (taps.count == 0)
            continue;
        double left = 0.0, right = 0.0;
        for (size_t t = 0; t < size_t (taps.count); ++t)
        {
            left += taps.gainLeft[t] * taps.gainLeft[t];
            right += taps.gainRight[t] * taps.gainRight[t];
            // No tap may sit at delay 0; the formula further down floors delays at 1 sample with
            // std::max.
            EXPECT_GE (taps.delayLeft[t], 1);
        }
        EXPECT_NEAR (left, 1.0, 1e-5);
        EXPECT_NEAR (right, 1.0, 1e-5);
        // The left and right delay arrays must differ as wholes, so one side is not a copy of the
        // other.
        EXPECT_NE (taps.delayLeft, taps.delayRight);
    }
    // Family 2 has neither taps nor a reflection level.
    const auto cosmic = configured (params (2, 0));
    EXPECT_EQ (cosmic.earlyReflections().taps().count, 0);
    EXPECT_EQ (cosmic.earlyReflections().taps().level, 0.0f);
}

// Each case first runs 0.1 s of noise through the Hall engine and then reconfigures. Moving
// between classic algorithms must keep the tail ringing. A change of family, or from HQ to ECO,
// must leave the tank silent.
TEST (Configure, AlgorithmChangesKeepTheTailFamilyAndQualityChangesClearIt)
{
    struct Case { const char* name; ReverbBlockParams next; bool keepsTail; };
    const Case cases[] {
        { "Hall to Large Hall", params (0, 1), true },
        { "Hall to Nebula", params (2, 0), false },
        { "HQ to ECO", params (0, 0, false), false },
        { "Hall to Vintage Hall", params (1, 0), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReverbEngine e;
        e.prepare (48000.0);
        render::process (e, params (0, 0), render::noiseBurst (4800, 4800), 512);
        // ASSERT stops the case here: if the tank never rang, the keepsTail check that follows
        // would prove nothing.
        ASSERT_FALSE (tankIsSilent (e));
        e.configure (c.next);
        EXPECT_EQ (! tankIsSilent (e), c.keepsTail);
    }
}

// algorithmName clamps both numbers instead of failing. Family -3 falls to family 0 and 7 to
// family 2; index 99 falls to 11 and -5 to 0, as the expected names show.
TEST (Configure, AlgorithmNamesClampTheirIndex)
{
    struct Case { int family, index; std::string name; };
    const Case cases[] {
        { 0, 0, "Hall" }, { 0, 11, "Ambience" }, { -3, 0, "Hall" }, { 1, 99, "Concert 80s" },
        { 1, 0, "Vintage Hall" }, { 2, 3, "Comet" }, { 7, -5, "Nebula" }, { 2, 11, "Horizon" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (algorithmName (c.family, c.index), c.name) << c.family << "/" << c.index;
}

// Horizon (family 2, index 11) ignores the decay knob: 0.5 s and 2 s must give identical line
// gains. A 16-sample process call is enough to hand the parameters over.
TEST (Configure, HorizonDecaysAtLeast120Seconds)
{
    auto p = params (2, 11);
    p.feedback = 0.5f;
    p.preDelayMs = 20.0f;
    ReverbEngine shortDecay, longDecay;
    for (auto* e : { &shortDecay, &longDecay })
        e->prepare (48000.0);
    p.decaySeconds = 0.5f;
    render::process (shortDecay, p, render::Stereo (16), 16);
    p.decaySeconds = 2.0f;
    render::process (longDecay, p, render::Stereo (16), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (shortDecay.tank().lineGain (i), longDecay.tank().lineGain (i));
    const auto& tank = shortDecay.tank();
    const double t = (tank.allpassLength (0) + tank.currentLength (0)) / 48000.0;
    EXPECT_NEAR (tank.lineGain (0), std::pow (10.0, -3.0 * t / 120.0), 1e-6);
}

// Pushes every Cosmic row to 1000 ms pre-delay and full warp at three rates. Each of the 16 lines
// must still fit inside the tank's capacity with headroom.
TEST (Configure, LongCosmicLinesStayInsideTheirBuffers)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int algorithm = 0; algorithm < 12; ++algorithm)
        {
            auto p = params (2, algorithm);
            p.preDelayMs = 1000.0f;
            p.warp = 1.0f;
            const auto e = configured (p, fs);
            // Allowed excursion is twice 2.5 ms in samples, 240 at 48 kHz. So target + 240 + 1
            // must not exceed capacity - 8.
            const float swing = float (2.0 * 0.0025 * fs);
            for (int i = 0; i < 16; ++i)
                EXPECT_LE (e.tank().targetLength (i) + swing + 1.0f, float (e.tank().capacity() - 8))
                    << fs << " " << algorithm << " line " << i;
        }
}

TEST (Engine, LongPreDelayIsClampedNotWrapped)
{
    // A synced pre-delay at a slow tempo asks for more than the line holds:
    // the sound must arrive late, never early through a wrapped read.
    auto p = params (0, 0);
    // 3000 ms is more than the pre-delay line holds. The test requires the first sound after 2 s
    // (96000 samples) but still inside the 4 s render.
    p.preDelayMs = 3000.0f;
    p.lowCut = 20.0f;
    const auto out = render::render (48000.0, p, render::impulse (4 * 48000), 512);
    size_t first = 0;
    // Skips leading samples that are exactly zero on both channels; the first non-zero sample
    // marks the arrival.
    while (first < out.size() && out.left[first] == 0.0f && out.right[first] == 0.0f)
        ++first;
    EXPECT_GT (first, size_t (2 * 48000));
    EXPECT_LT (first, out.size());
}

TEST (Engine, ProcessBeforePrepareIsSilentAndHarmless)
{
    ReverbEngine e;
    // Outputs are pre-filled with 1.0, so any sample the unprepared engine fails to zero shows up.
    // A 0-sample call must also pass.
    std::vector<float> in (256, 0.5f), left (256, 1.0f), right (256, 1.0f);
    e.process (in.data(), in.data(), left.data(), right.data(), 256, {});
    e.process (in.data(), in.data(), left.data(), right.data(), 0, {});
    EXPECT_TRUE (std::ranges::all_of (left, [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::ranges::all_of (right, [] (float v) { return v == 0.0f; }));
}

TEST (Engine, PrepareAtANewRateRebuildsTheAirShelf)
{
    ReverbBlockParams p;
    p.air = true;
    ReverbEngine e;
    e.prepare (48000.0);
    render::process (e, p, render::Stereo (64), 64);
    // Re-preparing at 96 kHz after running at 48 kHz must redesign the air shelf. Only b1 and a1
    // are compared with a shelf built from the same arguments at 96 kHz.
    e.prepare (96000.0);
    render::process (e, p, render::Stereo (64), 64);
    const auto expected = highShelfCoefficients (96000.0, 10000.0, 3.0);
    EXPECT_FLOAT_EQ (e.eqAndAir().airShelf().b1, expected.b1);
    EXPECT_FLOAT_EQ (e.eqAndAir().airShelf().a1, expected.a1);
}

TEST (Engine, FitsTheMemoryBudgetAt48k)
{
    ReverbEngine e;
    e.prepare (48000.0);
    // 12 MiB is 12,582,912 bytes.
    EXPECT_LE (e.memoryBytes(), 12u * 1024u * 1024u);
}

// Tap positions are worked in double from the generator's value: a float sum
// of the random value and the tap index rounds, and now and then puts a tap
// one sample off.
TEST (Configure, EarlyAndCloudTapsLandWhereTheDoubleFormulaPutsThem)
{
    // Counts every compared delay, so the final check proves the loops ran. That is 3 rates × 12
    // rows × 11 sizes × 2 sides × taps, plus the cloud taps, and the total must exceed 20000.
    int checked = 0;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (int row = 0; row < 12; ++row)
            for (int size = 0; size <= 10; ++size)
            {
                auto p = params (0, row);
                p.size = float (size);
                const auto e = configured (p, fs);
                const auto& taps = e.earlyReflections().taps();
                const auto& r = algorithms::classic[size_t (row)];
                // Size scale B runs from 0.5 at size 0 to 1.5 at size 10, for example 1.0 at size
                // 5. The product is formed in float and only then widened to double.
                const double B = std::clamp (p.size, 0.0f, 10.0f) * 0.1f + 0.5f;
                // Replays the generator from a seed. One step gives the tap's random value and a
                // second is skipped because it decides the sign. u places tap i inside [i/count,
                // (i+1)/count), and squaring it crowds taps toward erStartMs. For example, with
                // count 10, i 3 and a random value of 0.5, u is 0.35 and the tap sits at 12.25 %
                // of the span. The time is then scaled by B, turned into samples, truncated and
                // floored at 1.
                auto expect = [&] (std::uint32_t seed, const std::array<int, 48>& delays, const char* side)
                {
                    for (int i = 0; i < taps.count; ++i)
                    {
                        seed = lcg::step (seed);
                        const double u = (double (lcg::uniform (seed)) + i) / taps.count;
                        seed = lcg::step (seed);   // the sign
                        const auto expected = std::max (1, int ((u * u * (r.erEndMs - r.erStartMs) + r.erStartMs) * B * 0.001 * fs));
                        EXPECT_EQ (delays[size_t (i)], expected) << side << " tap " << i << ", " << r.name << ", size " << size << ", " << fs;
                        ++checked;
                    }
                };
                // Each side gets its own seed, derived from the row with a different multiplier
                // and offset, so left and right tap sets differ.
                expect (77u * std::uint32_t (row) - 1640531527u, taps.delayLeft, "left");
                expect (131u * std::uint32_t (row) - 2048144789u, taps.delayRight, "right");
            }

        // Reverse cloud: decays from 0.5 s to 4.0 s in 0.1 s steps, each on a fresh engine.
        for (int tenths = 5; tenths <= 40; ++tenths)
        {
            auto p = params (0, 0);
            p.reverse = true;
            p.decaySeconds = 0.1f * float (tenths);
            ReverbEngine e;
            e.prepare (fs);
            // A zero-sample call with null buffers only hands the parameters to the engine. The
            // cloud taps are read back right after it.
            e.process (nullptr, nullptr, nullptr, nullptr, 0, p);
            const auto& taps = e.reverseCloud().taps();
            // Cloud length is half the decay, clamped to 0.25–2 s. For example, decay 1.0 s gives
            // 0.5 s and decay 4.0 s gives 2 s.
            const double L = std::clamp (0.5f * p.decaySeconds, 0.25f, 2.0f);
            std::uint32_t s = 0xC0FFEE;
            for (size_t t = 0; t < taps.delayLeft.size(); ++t)
            {
                // Three steps per tap: r1 drives the left delay, r2 the right, and the third
                // advances the state. Dividing by 96 keeps tap t inside [t/96, (t+1)/96) of L.
                const auto r1 = lcg::step (s), r2 = lcg::step (r1);
                s = lcg::step (r2);
                const double uL = (double (lcg::uniform (r1)) + double (t)) / 96.0;
                const double uR = (double (lcg::uniform (r2)) + double (t)) / 96.0;
                EXPECT_EQ (taps.delayLeft[t], std::max (1, int (uL * L * fs))) << "cloud tap " << t << ", " << L << " s, " << fs;
                EXPECT_EQ (taps.delayRight[t], std::max (1, int (uR * L * fs))) << "cloud tap " << t << ", " << L << " s, " << fs;
                checked += 2;
            }
        }
    }
    EXPECT_GT (checked, 20000);
}
