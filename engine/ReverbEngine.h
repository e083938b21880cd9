#pragma once

#include "engine/AlgorithmTables.h"
#include "engine/Biquad.h"
#include "engine/DelayLine.h"
#include "engine/LineBank.h"
#include "engine/ReverbBlockParams.h"

#include <array>
#include <cstdint>

// The wet signal: input filters, pre-delay, two six-stage allpass diffusers
// with early reflections, optional reverse and bloom stages, a modulated
// feedback tank of 16 (HQ) or 8 (ECO) lines mixed by a Hadamard matrix,
// shimmer, VINTAGE character, output filters and width.
//
// A plain record: prepare() allocates everything; configure() and process()
// never allocate, lock or block.
struct ReverbEngine
{
    static constexpr int maxLines = LineBank::maxLines;
    static constexpr int diffuserStages = 6;
    static constexpr int maxEarlyTaps = 48;
    static constexpr int reverseTaps = 96;
    static constexpr int bloomStages = 3;
    static constexpr int maxChunk = 32;

    using LineValues = std::array<float, maxLines>;

    // One-pole filters of every tank line, laid out for SIMD across lines.
    struct OnePoleBank
    {
        alignas (64) LineValues coefficient {};
        alignas (64) LineValues state {};
    };

    double sampleRate = 48000.0;
    int lineCount = 16;
    DelayLine preDelayLeft, preDelayRight;
    std::array<DelayLine, diffuserStages> diffuserLeft, diffuserRight;
    std::array<float, diffuserStages> diffuserLengthLeft {}, diffuserLengthRight {};
    alignas (64) LineValues modCos {};
    alignas (64) LineValues modSin {};
    float preDelaySamples = -1.0f;   // -1: jump to the target on the next block
    float inputDiffusion = 0.7f;
    DelayLine earlyLeft, earlyRight;
    LineBank tankLines;
    LineBank tankAllpass;
    alignas (64) std::array<int, maxLines> allpassLength {};
    float tankAllpassGain = 0.0f;
    alignas (64) LineValues currentLength {};
    alignas (64) LineValues targetLength {};
    alignas (64) LineValues lineGain {};
    alignas (64) LineValues lowGain {};
    OnePoleBank splitFilter;         // 250 Hz band split of each line's output
    OnePoleBank dampFilter;          // high-frequency damping of each line
    alignas (64) LineValues modRate {};
    DelayLine preTankLeft, preTankRight;
    std::array<int, maxEarlyTaps> earlyDelayLeft {}, earlyDelayRight {};
    std::array<float, maxEarlyTaps> earlyGainLeft {}, earlyGainRight {};
    int earlyCount = 0;
    float earlyLevel = 0.0f;
    float preTankDelay = 0.0f;
    Biquad inputHighPassLeft, inputHighPassRight, inputLowPassLeft, inputLowPassRight, airShelfLeft, airShelfRight;
    float cachedLowCut = -1.0f, cachedHighCut = -1.0f;
    bool cachedAir = false;
    int cachedAlgorithm = -1, cachedLineCount = -1, cachedFamily = -1;
    float cachedSpread = -1.0f, cachedWarp = -1.0f;
    float lowRatio = 1.0f, highRatio = 0.5f;
    float tankDiffusion = 0.62f;
    float tapBlend = 0.0f;
    float decayScale = 1.0f;
    float modDepthFloor = 0.0f;
    float cosmicPreDelayMs = 0.0f;
    int character = -1;
    // Input left, input right, output left (two stages), output right (two stages).
    std::array<Biquad, 6> vintageLowPass;
    float holdPhase = 0.0f, heldLeft = 0.0f, heldRight = 0.0f;
    float noiseEnvelope = 0.0f;
    std::uint32_t noiseSeed = 12345;
    alignas (64) LineValues randomValue {};
    alignas (64) LineValues randomTarget {};
    alignas (64) LineValues modOffset {};
    alignas (64) LineValues modIncrement {};
    float randomPhase = 0.0f;
    std::uint32_t randomSeed = 777;
    DelayLine shimmerLine;
    float shimmerPhase = 0.0f;
    float shimmerOut = 0.0f;
    float shimmerLength = 2880.0f;
    float shimmerLowCoefficient = 0.0f, shimmerLowState = 0.0f;
    std::array<DelayLine, bloomStages> bloomLeft, bloomRight;
    std::array<float, bloomStages> bloomLength {};
    float cachedBloomScale = -1.0f;
    DelayLine reverseLeft, reverseRight;
    std::array<int, reverseTaps> reverseDelayLeft {}, reverseDelayRight {};
    std::array<float, reverseTaps> reverseGain {};
    float cachedReverseLength = -1.0f;
    float cachedSizeScale = -1.0f;
    float inputGain = 1.0f;
    float diffusion = 0.0f;

    bool prepared = false;
    int modCountdown = 0;            // samples to the next modulation update, carried across blocks
    int chunkSize = maxChunk;        // never longer than the shortest diffuser delay

    void prepare (double fs);
    void reset();
    void configure (const ReverbBlockParams& p);
    void process (const float* inLeft, const float* inRight,
                  float* outLeft, float* outRight,
                  int n, const ReverbBlockParams& p);

    void buildEarlyReflections (int row, double sizeScale);
    void buildTapCloud (float seconds);

    // Bytes of audio memory the prepared engine holds.
    std::size_t memoryBytes() const;

private:
    // What one block computes once and every sample reads.
    struct BlockValues
    {
        float diffusionTarget = 0.0f, preDelayTarget = 0.0f, inputTarget = 1.0f;
        float depth = 0.0f, modulate = 0.0f;
        bool randomModulation = false;
        float directGain = 0.0f, lateGain = 1.0f, earlyGain = 0.0f, width = 1.0f;
        float tapScale = 0.0f;
        alignas (64) LineValues cosTheta {};
        alignas (64) LineValues sinTheta {};
        alignas (64) LineValues readBase {};
        float randomSmoothing = 0.0f;
        bool mono = false, eqPre = false, reverse = false, bloom = false;
        float shimmerLevel = 0.0f, shimmerStep = 0.0f;
        float quantum = 0.0f, noise = 0.0f, hold = 0.0f, release = 0.0f;
    };

    // Per-chunk signals between the stages.
    struct Chunk
    {
        alignas (64) std::array<float, maxChunk> left {}, right {};        // diffuser path, then tank input I and J
        alignas (64) std::array<float, maxChunk> earlyL {}, earlyR {};
        alignas (64) std::array<float, maxChunk> cloudL {}, cloudR {};
        alignas (64) std::array<float, maxChunk> tapL {}, tapR {};
        alignas (64) std::array<float, maxChunk> diffusionAt {};
    };

    BlockValues block;
    Chunk chunk;

    void beginBlock (const ReverbBlockParams& p, int n);
    void runInput (const float* inLeft, const float* inRight, int m);
    template <int N> void runTank (int m);
    template <int N> void updateModulation (float* offset, float* increment);
    void runShimmer (float tapSum);
    void runOutput (float* outLeft, float* outRight, int m);
    void clearTank();
};
