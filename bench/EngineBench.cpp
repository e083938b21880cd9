// The engine's cost per 512-sample stereo block at 48 kHz, against
// juce::dsp::Reverb in the same run. Prints the ratios at the end, for the
// best build of the hot loops this machine runs and for the portable SSE2
// build, with each case's largest difference from the plain reference loops.

#include "engine/ReverbEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Each block is 512 samples, about 10.7 ms at 48 kHz.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Builds one block of uniform noise in [-0.25, 0.25) from a fixed seed, so every benchmark and
    // every render gets the same input. Seeds 1 and 2 give the two channels different signals.
    std::vector<float> noise (unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // The reference processes one fixed stereo block per iteration without replacing it, so its
    // input never changes between iterations.
    void juceReverb (benchmark::State& state)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::dsp::Reverb reverb;
        reverb.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
        const auto left = noise (1), right = noise (2);
        input.copyFrom (0, 0, left.data(), blockSize);
        input.copyFrom (1, 0, right.data(), blockSize);
        juce::dsp::AudioBlock<float> in (input), out (output);
        for (auto _ : state)
        {
            reverb.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
            benchmark::DoNotOptimize (output.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }

    // Times one engine setting on one build of the hot loops. It uses the same input, denormal
    // handling and block size as the reference, so the two CPU times can be divided.
    void quarne (benchmark::State& state, ReverbBlockParams p, CodePath path)
    {
        juce::ScopedNoDenormals noDenormals;
        ReverbEngine engine;
        engine.setCodePath (path);
        engine.prepare (sampleRate);
        const auto left = noise (1), right = noise (2);
        std::vector<float> outLeft (blockSize), outRight (blockSize);
        // Fill the tank before timing.
        for (int i = 0; i < 200; ++i)
            engine.process (left.data(), right.data(), outLeft.data(), outRight.data(), blockSize, p);
        // The 200 warm-up blocks are 102,400 samples, about 2.1 s at 48 kHz.
        for (auto _ : state)
        {
            engine.process (left.data(), right.data(), outLeft.data(), outRight.data(), blockSize, p);
            benchmark::DoNotOptimize (outLeft.data());
            benchmark::ClobberMemory();
        }
    }

    // The family goes through familyFromIndex, while the algorithm index is stored as given. Every
    // other field keeps its default.
    ReverbBlockParams setting (int family, int algorithm, bool hq)
    {
        ReverbBlockParams p;
        p.family = familyFromIndex (family);
        p.algorithm = algorithm;
        p.hq = hq;
        return p;
    }

    // Starts from the HQ Random Hall case and turns on reverse, octave-up shimmer, bloom and air
    // together.
    ReverbBlockParams worstCase()
    {
        auto p = setting (1, 4, true);   // "Random Hall": VINTAGE character with noise
        p.reverse = true;
        p.shimmer = ShimmerMode::octaveUp;
        p.bloom = true;
        p.air = true;
        return p;
    }

    // Two seconds of the benchmark's input through one build of the loops.
    std::vector<float> render (const ReverbBlockParams& p, CodePath path)
    {
        ReverbEngine engine;
        engine.setCodePath (path);
        engine.prepare (sampleRate);
        const auto left = noise (1), right = noise (2);
        std::vector<float> outLeft (blockSize), outRight (blockSize), all;
        // 2 * 48000 / 512 is 187.5, which truncates to 187 blocks: 95,744 samples, just under 2 s.
        // Each block appends its left half and then its right half, so the result holds 191,488
        // values.
        for (int i = 0; i < 2 * int (sampleRate) / blockSize; ++i)
        {
            engine.process (left.data(), right.data(), outLeft.data(), outRight.data(), blockSize, p);
            all.insert (all.end(), outLeft.begin(), outLeft.end());
            all.insert (all.end(), outRight.begin(), outRight.end());
        }
        return all;
    }

    // Walks a's length, so b must be at least as long. Both calls in main render the same number
    // of blocks, and the result is 0 when the builds agree exactly.
    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float d = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    }

    const char* pathName (CodePath path) { return path == CodePath::avx2 ? "AVX2" : path == CodePath::sse2 ? "SSE2" : "plain"; }

    // Other processes only ever add time, so the fastest of several
    // repetitions is the fairest estimate of each one's own cost.
    benchmark::internal::Benchmark* repeated (benchmark::internal::Benchmark* b)
    {
        // Runs each benchmark seven times and adds a "min" statistic that takes the smallest
        // repetition. Only the aggregates are printed, not every repetition.
        return b->Repetitions (7)
            ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::ranges::min_element (v); })
            ->ReportAggregatesOnly (true);
    }

    // Collects each benchmark's fastest CPU time per iteration while printing as usual.
    struct RatioReporter : benchmark::ConsoleReporter
    {
        // Keyed by the registered name, such as "HQ Hall [SSE2]".
        std::map<std::string, double> cpu;

        // Keeps only each run's min aggregate, then hands every run to the console reporter
        // unchanged.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            for (const auto& r : runs)
                if (r.aggregate_name == "min")
                    cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            ConsoleReporter::ReportRuns (runs);
        }
    };
}

int main (int argc, char** argv)
{
    repeated (benchmark::RegisterBenchmark ("juce::dsp::Reverb", juceReverb));
    struct Named { const char* name; ReverbBlockParams p; };
    const Named cases[] {
        { "HQ Hall", setting (0, 0, true) },
        { "HQ Ambience", setting (0, 11, true) },
        { "HQ Random Hall", setting (1, 4, true) },
        { "HQ Nebula", setting (2, 0, true) },
        { "ECO Hall", setting (0, 0, false) },
        { "ECO Ambience", setting (0, 11, false) },
        { "ECO Nebula", setting (2, 0, false) },
        { "HQ worst: VINTAGE + reverse + shimmer + bloom + air", worstCase() },
    };
    const CodePath best = bestCodePath();
    // When the best build is SSE2, both entries are the same, so both loops break after the first
    // pass and nothing is registered or printed twice.
    const CodePath paths[] { best, CodePath::sse2 };
    // The result is both the registered name and the reporter's map key, so registration and
    // lookup must build it the same way.
    auto nameOf = [] (const char* name, CodePath path) { return std::string (name) + " [" + pathName (path) + "]"; };
    for (const auto path : paths)
    {
        for (const auto& c : cases)
            repeated (benchmark::RegisterBenchmark (nameOf (c.name, path).c_str(), [p = c.p, path] (benchmark::State& s) { quarne (s, p, path); }));
        if (best == CodePath::sse2)
            break;
    }

    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // The reference is missing when a filter left it out. Then no ratio can be formed, and main
    // returns before printing anything more.
    const auto reference = reporter.cpu.find ("juce::dsp::Reverb");
    if (reference == reporter.cpu.end() || reference->second <= 0.0)
        return 0;
    for (const auto path : paths)
    {
        std::printf ("\nCost relative to juce::dsp::Reverb (48 kHz stereo, %d-sample blocks, fastest of 7), %s build;\n"
                     "largest difference of 2 s of output from the plain loops:\n", blockSize, pathName (path));
        for (const auto& c : cases)
            if (auto it = reporter.cpu.find (nameOf (c.name, path)); it != reporter.cpu.end())
                std::printf ("  %-55s %5.2fx   %.3g\n", c.name, it->second / reference->second,
                             double (largestDifference (render (c.p, path), render (c.p, CodePath::plain))));
        if (best == CodePath::sse2)
            break;
    }

    // A fresh engine, prepared at 48 kHz only to report memoryBytes. Dividing by 1,048,576 gives
    // mebibytes.
    ReverbEngine engine;
    engine.prepare (sampleRate);
    std::printf ("Engine memory at 48 kHz: %.2f MB\n", double (engine.memoryBytes()) / (1024.0 * 1024.0));
    benchmark::Shutdown();
    return 0;
}
