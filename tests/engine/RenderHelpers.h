/*
 * Offline helpers for the engine tests. Stereo holds two equal-length float channels, and impulse
 * and noiseBurst build test signals. process and render push a signal through a ReverbEngine block
 * by block. The remaining helpers measure results: RMS, dB, band-limited RT60, biquad magnitude,
 * non-finite count and peak. render() is prepare followed by process, while process leaves
 * preparation to the caller. Sums are taken in double so long runs of float samples stay accurate.
 */
#pragma once

#include "engine/Biquad.h"
#include "engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

// Offline rendering and measuring helpers shared by the engine tests and the
// render tool.
namespace render
{
    struct Stereo
    {
        std::vector<float> left, right;

        // Both channels start zeroed at the same length, so size() reads the left channel for
        // both.
        explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
        size_t size() const { return left.size(); }
    };

    // Default settings with one family and algorithm.
    inline ReverbBlockParams params (int family, int algorithm, bool hq = true)
    {
        ReverbBlockParams p;
        // familyFromIndex turns the index into the enum; every other field keeps
        // ReverbBlockParams' defaults.
        p.family = familyFromIndex (family);
        p.algorithm = algorithm;
        p.hq = hq;
        return p;
    }

    inline Stereo impulse (size_t length)
    {
        Stereo s (length);
        // An empty signal stays empty instead of writing sample 0.
        if (length > 0)
            s.left[0] = s.right[0] = 1.0f;
        return s;
    }

    // Uncorrelated white noise at the given level for the first `burst`
    // samples, silence after.
    inline Stereo noiseBurst (size_t length, size_t burst, float level = 0.5f, unsigned seed = 1)
    {
        Stereo s (length);
        // The seeded generator repeats the burst exactly between runs. Left and right draw
        // alternately from one stream, so the channels differ. A burst longer than the signal is
        // cut to its length.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        for (size_t i = 0; i < std::min (burst, length); ++i)
        {
            s.left[i] = dist (rng);
            s.right[i] = dist (rng);
        }
        return s;
    }

    using ParamsAt = std::function<void (size_t sample, ReverbBlockParams&)>;

    // Runs the input through the engine in blocks of blockSize; paramsAt, when
    // given, may change the parameters before every block.
    inline Stereo process (ReverbEngine& engine, ReverbBlockParams p, const Stereo& input, int blockSize,
                           const ParamsAt& paramsAt = {})
    {
        Stereo out (input.size());
        // The last block may be short: 1000 samples in blocks of 512 runs 512 then 488.
        for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
        {
            const int n = static_cast<int> (std::min (input.size() - start, static_cast<size_t> (blockSize)));
            // The hook sees the block's start sample and the running copy of p. Its changes carry
            // into later blocks unless it overwrites them.
            if (paramsAt)
                paramsAt (start, p);
            engine.process (input.left.data() + start, input.right.data() + start,
                            out.left.data() + start, out.right.data() + start, n, p);
        }
        return out;
    }

    inline Stereo render (double fs, const ReverbBlockParams& p, const Stereo& input, int blockSize = 512,
                          const ParamsAt& paramsAt = {})
    {
        ReverbEngine engine;
        engine.prepare (fs);
        return process (engine, p, input, blockSize, paramsAt);
    }

    inline double rms (const std::vector<float>& x, size_t from, size_t to)
    {
        // The end is clamped to the vector; an empty or reversed range returns 0 instead of
        // dividing by zero.
        to = std::min (to, x.size());
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += double (x[i]) * x[i];
        return to > from ? std::sqrt (sum / double (to - from)) : 0.0;
    }

    // The floor of 1e-30 maps silence to -600 dB instead of minus infinity.
    inline double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-30)); }

    inline std::vector<float> bandPass (const std::vector<float>& x, double fs, double f0)
    {
        // Two identical band-pass sections in series steepen the skirts around f0.
        Biquad first, second;
        first.setCoefficients (bandPassCoefficients (fs, f0, 1.41));
        second.setCoefficients (bandPassCoefficients (fs, f0, 1.41));
        std::vector<float> y (x.size());
        std::ranges::transform (x, y.begin(), [&] (float v) { return second.process (first.process (v)); });
        return y;
    }

    // RT60 from the backward-integrated energy decay between -5 and -25 dB,
    // extrapolated to 60 dB. 0 when the decay never gets that far.
    inline double rt60 (const std::vector<float>& x, double fs)
    {
        // Backward integration: edc[i] holds the energy from sample i to the end, and edc[n] = 0
        // starts the sum.
        std::vector<double> edc (x.size() + 1, 0.0);
        for (size_t i = x.size(); i-- > 0;)
            edc[i] = edc[i + 1] + double (x[i]) * x[i];
        if (edc[0] <= 0.0)
            return 0.0;
        double t5 = -1.0, t25 = -1.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Energy is normalised to the total and floored at 1e-300 so the log never sees zero.
            const double db = 10.0 * std::log10 (std::max (edc[i] / edc[0], 1.0e-300));
            if (t5 < 0.0 && db <= -5.0)
                t5 = double (i) / fs;
            if (db <= -25.0)
            {
                t25 = double (i) / fs;
                break;
            }
        }
        // The 20 dB fall from -5 to -25 dB, times 3, gives the 60 dB time. For example, a 0.4 s
        // span yields 1.2 s.
        return t5 >= 0.0 && t25 > t5 ? 3.0 * (t25 - t5) : 0.0;
    }

    inline double rt60At (const std::vector<float>& x, double fs, double f0) { return rt60 (bandPass (x, fs, f0), fs); }

    // Magnitude of a biquad's response at frequency f.
    inline double magnitude (const BiquadCoefficients& c, double fs, double f)
    {
        // z is e^(-jω) at f, so num/den evaluates the transfer function on the unit circle.
        const auto z = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
        const auto num = double (c.b0) + double (c.b1) * z + double (c.b2) * z * z;
        const auto den = 1.0 + double (c.a1) * z + double (c.a2) * z * z;
        return std::abs (num / den);
    }

    inline size_t countNonFinite (const Stereo& s)
    {
        auto bad = [] (float v) { return ! std::isfinite (v); };
        return static_cast<size_t> (std::ranges::count_if (s.left, bad) + std::ranges::count_if (s.right, bad));
    }

    inline float peak (const Stereo& s)
    {
        float m = 0.0f;
        for (const auto* ch : { &s.left, &s.right })
            for (float v : *ch)
                m = std::max (m, std::abs (v));
        return m;
    }
}
