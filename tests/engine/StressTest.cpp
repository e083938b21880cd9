/*
 * Drives every family and algorithm through extreme settings, odd block sizes, very low sample
 * rates, infinite decays and abruptly shortened decays. It checks that output stays finite, that
 * tails never grow and that no DC offset remains. Parameter sets come from maxed and least, and
 * the engine is prepared again before each render. The largest test runs one asynchronous job per
 * sample rate, each job with its own engine. The jobs only gather Outcome records, and every
 * expectation is checked on the calling thread as each job is collected.
 */
#include "RenderHelpers.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace
{
    // Each continuous control set high, with infinite decay, full feedback and air on.
    ReverbBlockParams maxed()
    {
        ReverbBlockParams p;
        p.decaySeconds = 100.0f;
        p.infinite = true;
        p.size = 10.0f;
        p.density = 10.0f;
        p.modDepth = 10.0f;
        p.modRate = 10.0f;
        p.warp = 1.0f;
        p.feedback = 1.0f;
        p.width = 1.5f;
        p.preDelayMs = 1000.0f;
        p.lowMult = 4.0f;
        p.lowCut = 20.0f;
        p.highCut = 20000.0f;
        p.air = true;
        return p;
    }

    // Each control at zero, with a 2 kHz low cut above a 20 Hz high cut so that the two filters
    // cross, and with dark, EQ-first and mono on.
    ReverbBlockParams least()
    {
        ReverbBlockParams p;
        p.decaySeconds = 0.0f;
        p.size = 0.0f;
        p.density = 0.0f;
        p.modDepth = 0.0f;
        p.modRate = 0.0f;
        p.warp = 0.0f;
        p.feedback = 0.0f;
        p.width = 0.0f;
        p.preDelayMs = 0.0f;
        p.lowMult = 0.0f;
        p.lowCut = 2000.0f;
        p.highCut = 20.0f;
        p.dark = true;
        p.eqPre = true;
        p.mono = true;
        return p;
    }

    // One record per render, filled in a worker job; the expectation on it runs later, on the
    // calling thread.
    struct Outcome
    {
        std::string name;
        size_t nonFinite = 0;
    };

    // 50 ms windows after the input stops; how much louder the tail ever gets.
    double growthAfter (const render::Stereo& s, size_t from, double fs)
    {
        // 50 ms is 2400 samples at 48 kHz.
        const auto window = static_cast<size_t> (0.05 * fs);
        double first = 0.0, later = 0.0;
        for (size_t start = from, k = 0; start + window <= s.size(); start += window, ++k)
        {
            const double level = render::rms (s.left, start, start + window) + render::rms (s.right, start, start + window);
            (k < 2 ? first : later) = std::max (k < 2 ? first : later, level);
        }
        // A result of 1.02 means some later window was 2 percent louder than the baseline; a
        // silent baseline returns 0.
        return first > 0.0 ? later / first : 0.0;
    }
}

// Every algorithm at its extremes, at every rate and block size: all samples finite.
TEST (Stress, ExtremeSettingsStayFiniteAtEveryRateAndBlockSize)
{
    struct Setting { const char* name; ReverbBlockParams p; bool freezeAfterInput; };
    const Setting settings[] { { "maxed", maxed(), false }, { "least", least(), false }, { "maxed, frozen", maxed(), true } };

    auto runRate = [&] (double fs) {
        std::vector<Outcome> outcomes;
        ReverbEngine engine;
        for (int block : { 1, 7, 64, 512, 4096 })
        {
            // Single-sample blocks render only 0.05 s and the other sizes 0.3 s; the burst is 0.04
            // s for every block size.
            const double seconds = block == 1 ? 0.05 : 0.3;
            const auto length = static_cast<size_t> (seconds * fs), burst = static_cast<size_t> (0.04 * fs);
            const auto input = render::noiseBurst (length, burst, 0.9f);
            for (const auto& s : settings)
                for (int family = 0; family < 3; ++family)
                    for (int algorithm = 0; algorithm < 12; ++algorithm)
                    {
                        auto p = s.p;
                        p.family = familyFromIndex (family);
                        p.algorithm = algorithm;
                        // HQ follows the parity of algorithm plus block size. The block sizes
                        // include both odd and even values, so each algorithm runs in both HQ and
                        // ECO.
                        p.hq = (algorithm + block) % 2 == 0;
                        engine.prepare (fs);
                        const auto out = render::process (engine, p, input, block, [&] (size_t at, ReverbBlockParams& q) {
                            // Only the frozen setting turns freeze on, once the position reaches
                            // the end of the burst.
                            q.freeze = s.freezeAfterInput && at >= burst;
                        });
                        Outcome o;
                        o.name = std::string (s.name) + ", " + algorithmName (family, algorithm) + (p.hq ? " HQ, " : " ECO, ")
                               + std::to_string (int (fs)) + " Hz, block " + std::to_string (block);
                        o.nonFinite = render::countNonFinite (out);
                        outcomes.push_back (o);
                    }
        }
        return outcomes;
    };

    std::vector<std::future<std::vector<Outcome>>> jobs;
    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
        jobs.push_back (std::async (std::launch::async, runRate, fs));
    for (auto& job : jobs)
        for (const auto& o : job.get())
            EXPECT_EQ (o.nonFinite, 0u) << o.name;
}

// The low cut is held below Nyquist as the high cut is: at a rate under about
// twice its frequency the high-pass would turn unstable and fill the output
// with NaN, before or after the reverb.
TEST (Stress, LowCutAboveNyquistStaysFinite)
{
    // Nyquist is 50 Hz at 100 Hz and 77.5 Hz at 155 Hz, so both cuts sit above it there; at 3900
    // Hz the 2000 Hz cut is above 1950 Hz.
    for (double fs : { 100.0, 155.0, 3900.0, ReverbEngine::kLowestRate })
        for (float lowCut : { 80.0f, 2000.0f })
            for (bool eqPre : { true, false })
            {
                auto p = render::params (0, 0);
                p.lowCut = lowCut;
                p.eqPre = eqPre;
                // The length is two seconds or 2000 samples, whichever is longer: 2000 samples, or
                // 20 s, at 100 Hz, and 7800 at 3900 Hz.
                const auto length = static_cast<size_t> (std::max (2.0 * fs, 2000.0));
                const auto out = render::render (fs, p, render::noiseBurst (length, length / 4), 64);
                EXPECT_EQ (render::countNonFinite (out), 0u) << fs << " Hz, Low Cut " << lowCut << (eqPre ? " Hz, pre" : " Hz, post");
            }
}

// "Inf" is a very long decay, never a gain: once the input stops the tail
// never gets louder, with the widest modulation and warp.
TEST (Stress, InfiniteTailsNeverGrow)
{
    constexpr double fs = 48000.0;
    const size_t burst = 24000, length = 48000 * 3;
    const auto input = render::noiseBurst (length, burst, 0.9f);
    ReverbEngine engine;
    double worst = 0.0;
    for (int family = 0; family < 3; ++family)
        for (int algorithm = 0; algorithm < 12; ++algorithm)
            for (bool hq : { true, false })
            {
                auto p = maxed();
                // The burst ends at sample 24000 and reaches the tank 4800 samples later, so
                // measuring from 33600 puts only tail in the baseline windows.
                p.preDelayMs = 100.0f;
                p.family = familyFromIndex (family);
                p.algorithm = algorithm;
                p.hq = hq;
                engine.prepare (fs);
                const auto out = render::process (engine, p, input, 512);
                // At most 5 percent louder than the baseline, about 0.4 dB; the check above zero
                // keeps a silent tail from passing.
                const double growth = growthAfter (out, burst + 9600, fs);
                EXPECT_LE (growth, 1.05) << algorithmName (family, algorithm) << (hq ? " HQ" : " ECO");
                EXPECT_GT (growth, 0.0);
                worst = std::max (worst, growth);
            }
    std::printf ("loudest later window over the first: %.3f\n", worst);
}

// Two cases that used to leave the tank at NaN or a DC offset for good.
TEST (Stress, ShortDecaysSettleToSilence)
{
    constexpr double fs = 48000.0;
    struct Case { const char* name; ReverbBlockParams p; float pulledDecay; };
    ReverbBlockParams comet;
    comet.family = Family::cosmic;
    comet.algorithm = 3;
    comet.feedback = 0.0f;
    comet.decaySeconds = 0.1f;
    ReverbBlockParams cathedral;
    cathedral.algorithm = 10;
    cathedral.size = 10.0f;
    cathedral.decaySeconds = 10.0f;
    // EQ before the reverb, so the output's low cut cannot hide an offset.
    comet.eqPre = cathedral.eqPre = true;
    const Case cases[] { { "Comet, feedback 0 %, decay 0.1 s", comet, 0.1f },
                         { "Cathedral, size 10, decay pulled to 0.1 s", cathedral, 0.1f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const size_t burst = 2 * 48000, length = burst + 10 * 48000;
        const auto out = render::render (fs, c.p, render::noiseBurst (length, burst, 0.9f), 512,
                                         [&] (size_t at, ReverbBlockParams& p) { if (at >= burst) p.decaySeconds = c.pulledDecay; });
        EXPECT_EQ (render::countNonFinite (out), 0u);
        double meanLeft = 0.0, meanRight = 0.0;
        const size_t tail = 48000;
        // Averages each channel over the last of the ten seconds after the burst; a mean under
        // 1e-6 means the output settled at zero and not at a constant offset.
        for (size_t i = length - tail; i < length; ++i)
        {
            meanLeft += out.left[i];
            meanRight += out.right[i];
        }
        EXPECT_LT (std::abs (meanLeft / tail), 1e-6);
        EXPECT_LT (std::abs (meanRight / tail), 1e-6);
    }
}
