#pragma once

#include "engine/ChunkOps.h"
#include "engine/CodePath.h"
#include "engine/ReverbBlockParams.h"
#include "engine/stages/Bloom.h"
#include "engine/stages/EarlyReflections.h"
#include "engine/stages/EqAndAir.h"
#include "engine/stages/InputDiffusers.h"
#include "engine/stages/PreDelay.h"
#include "engine/stages/PreTankDelay.h"
#include "engine/stages/ReverseCloud.h"
#include "engine/stages/Shimmer.h"
#include "engine/stages/Tank.h"
#include "engine/stages/VintageCharacter.h"
#include "engine/stages/Width.h"

#include <array>
#include <cstddef>

// The wet signal, as a chain of stages: input filters, pre-delay, two
// six-stage allpass diffusers with early reflections, optional reverse and
// bloom stages, a modulated feedback tank of 16 (HQ) or 8 (ECO) lines mixed
// by a Hadamard matrix, shimmer, VINTAGE character, output filters and width.
//
// prepare() allocates everything; configure() and process() never allocate,
// lock or block.
class ReverbEngine
{
public:
    // The rates the engine is built for. From 8 kHz every corner the controls
    // can set lies below Nyquist (Low Cut reaches 2 kHz); up to 384 kHz, the
    // highest rate hosts offer, the delay lines take about 90 MB. Their size
    // grows with the rate, so a rate far above would take gigabytes.
    static constexpr double kLowestRate = 8000.0, kHighestRate = 384000.0;
    static constexpr bool supportsRate (double fs) noexcept { return fs >= kLowestRate && fs <= kHighestRate; }

    void prepare (double fs);
    void reset();
    // Brings the structure up to date; process() calls it for every block.
    void configure (const ReverbBlockParams& p);
    void process (const float* inLeft, const float* inRight,
                  float* outLeft, float* outRight,
                  int n, const ReverbBlockParams& p);

    // Which build of the hot loops runs; the best the machine has unless told otherwise.
    void setCodePath (CodePath path);

    // Bytes of audio memory the prepared engine holds.
    std::size_t memoryBytes() const;

    // The stages, to look at.
    const Tank& tank() const { return tankStage; }
    const EarlyReflections& earlyReflections() const { return early; }
    const ReverseCloud& reverseCloud() const { return reverse; }
    const Shimmer& shimmer() const { return shimmerStage; }
    const VintageCharacter& vintageCharacter() const { return character; }
    const EqAndAir& eqAndAir() const { return eq; }

private:
    // What the algorithm tables give the current structure beyond the line lengths.
    struct Voicing
    {
        float inputDiffusion = 0.7f;
        float lowRatio = 1.0f, highRatio = 0.5f;
        float tankDiffusion = 0.62f;
        float tapBlend = 0.0f;
        float decayScale = 1.0f;
        float modDepthFloor = 0.0f;
        float cosmicPreDelayMs = 0.0f;
    };

    // The structure the stages were built for.
    struct Built
    {
        int algorithm = -1, lineCount = -1;
        Family family = Family::classic;
        float spread = -1.0f, warp = -1.0f;
        float sizeScale = -1.0f;
    };

    // What the mix reads, once per block.
    struct Mix
    {
        float directGain = 0.0f, lateGain = 1.0f, earlyGain = 0.0f;
        float tapScale = 0.0f, tapBlend = 0.0f;
        bool mono = false, eqPre = false, reverse = false, bloom = false;
    };

    // Signals between the stages, one chunk long.
    struct Chunk
    {
        alignas (64) std::array<float, chunk::maxLength> left {}, right {};   // diffuser path, then tank input I and J
        alignas (64) std::array<float, chunk::maxLength> earlyL {}, earlyR {};
        alignas (64) std::array<float, chunk::maxLength> cloudL {}, cloudR {};
        alignas (64) std::array<float, chunk::maxLength> tapL {}, tapR {};
    };

    double sampleRate = 48000.0;
    bool prepared = false;

    PreDelay preDelay;
    InputDiffusers diffusers;
    EarlyReflections early;
    PreTankDelay preTank;
    ReverseCloud reverse;
    Bloom bloom;
    VintageCharacter character;
    Tank tankStage;
    Shimmer shimmerStage;
    EqAndAir eq;
    Width width;

    Voicing voicing;
    Built built;
    Mix mix;
    Chunk signals;

    void beginBlock (const ReverbBlockParams& p, int n);
    CodePath path = bestCodePath();

    void takeInput (const float* inLeft, const float* inRight, int m);
    void processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int m);
    void processChunkBaseline (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int m);
    QUARNE_AVX2 void processChunkAvx2 (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int m);
    void mixLayers (float* outLeft, float* outRight, int m);
};
