#pragma once

#include "engine/AlgorithmTables.h"
#include "engine/CodePath.h"
#include "engine/LineBank.h"
#include "engine/Modes.h"

#include <array>
#include <cstdint>

class Shimmer;

// The feedback tank: 16 (HQ) or 8 (ECO) modulated delay lines, each with an
// allpass, a 250 Hz band split with its own decay for each band and
// high-frequency damping, mixed by a Hadamard matrix and fed back.
class Tank
{
public:
    static constexpr int maxLines = LineBank::maxLines;
    using LineValues = std::array<float, maxLines>;

    // What shapes the lines: the family's row and the size, spread and warp.
    struct Shape
    {
        Family family = Family::classic;
        int lines = 16;
        const algorithms::ClassicRow* classicRow = nullptr;   // CLASSIC and VINTAGE
        const algorithms::CosmicRow* cosmicRow = nullptr;     // COSMIC
        double sizeScale = 1.0, spread = 100.0, warp = 0.0;
    };

    void prepare (double fs);
    void reset();
    // Silences the lines and their filters.
    void clear();

    // New line lengths; structural changes jump to them, others glide.
    // Returns the smallest COSMIC spacing factor (10 for the other families).
    double configure (const Shape& shape, bool structural);

    // Once per block: the lengths glide and the per-line gains follow the
    // decay times of the whole, the high and the low band.
    void setDecay (double T, double highT, double lowT, bool frozen);
    void setDiffusion (float allpassGain) { apGain = allpassGain; }
    // depth in samples; rate in Hz; random replaces the sine (VINTAGE); n is the block length.
    void setModulation (float depth, float rate, bool random, int n);

    // One chunk: I and J in, the summed output taps out. Shimmer hears the
    // taps and feeds every line on the next sample.
    void process (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer);

    void setCodePath (CodePath p) { path = p; }

    int lineCount() const { return lines; }
    int allpassLength (int i) const { return allpassLengths[static_cast<size_t> (i)]; }
    float targetLength (int i) const { return targetLengths[static_cast<size_t> (i)]; }
    float currentLength (int i) const { return currentLengths[static_cast<size_t> (i)]; }
    float lineGain (int i) const { return lineGains[static_cast<size_t> (i)]; }
    // Samples each line holds.
    int capacity() const { return tankLines.size(); }
    bool isSilent() const;

    std::size_t memoryBytes() const { return (tankLines.buffer.size() + tankAllpass.buffer.size()) * sizeof (float); }

private:
    struct OnePoleBank
    {
        alignas (64) LineValues coefficient {};
        alignas (64) LineValues state {};
    };

    double sampleRate = 48000.0;
    int lines = 16;
    LineBank tankLines, tankAllpass;
    alignas (64) std::array<int, maxLines> allpassLengths {};
    float apGain = 0.0f;
    alignas (64) LineValues currentLengths {};
    alignas (64) LineValues targetLengths {};
    alignas (64) LineValues lineGains {};
    alignas (64) LineValues lowGains {};
    OnePoleBank splitFilter;   // 250 Hz band split of each line's output
    OnePoleBank dampFilter;    // high-frequency damping of each line

    // Modulation: a rotating phasor per line, or VINTAGE's smoothed random values.
    alignas (64) LineValues modCos {};
    alignas (64) LineValues modSin {};
    alignas (64) LineValues modRate {};
    alignas (64) LineValues randomValue {};
    alignas (64) LineValues randomTarget {};
    alignas (64) LineValues modOffset {};
    alignas (64) LineValues modIncrement {};
    float randomPhase = 0.0f;
    std::uint32_t randomSeed = 777;
    int modCountdown = 0;      // samples to the next modulation update, carried across blocks

    // This block's modulation.
    alignas (64) LineValues cosTheta {};
    alignas (64) LineValues sinTheta {};
    alignas (64) LineValues readBase {};
    float depth = 0.0f, modulate = 0.0f, randomSmoothing = 0.0f;
    bool randomModulation = false;

    CodePath path = bestCodePath();

    template <int N> void runPlain (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer);
    template <int N, int W> void run (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer);
    template <int N> void runSse2 (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer);
    template <int N> QUARNE_AVX2 void runAvx2 (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer);
    template <int N> void updateModulation (float* offset, float* increment);
};
