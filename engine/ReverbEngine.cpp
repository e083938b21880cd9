/*
 * Runs the reverb one host block at a time. process() first calls configure(), which rebuilds the
 * stage structure from the algorithm tables only when algorithm, line count, family, size, or
 * COSMIC's spread or warp has moved. It then calls beginBlock(), which sets this block's decays,
 * gains and modulation into Mix and the stages. Audio then runs in chunks of at most
 * chunk::maxLength through the Chunk buffers, stage by stage in a fixed order. Until prepare() has
 * run, the output is silence.
 */
#include "engine/ReverbEngine.h"

#include "engine/AlgorithmTables.h"
#include "engine/FlushDenormals.h"
#include "engine/TailLength.h"

#include <algorithm>
#include <cmath>

namespace
{
    // beginBlock scales this by depthScale (0..1) and the sample rate: full depth at 48 kHz gives
    // 120 samples.
    constexpr double maxModulationSeconds = 0.0025;   // the largest modulation depth
}

void ReverbEngine::prepare (double fs)
{
    sampleRate = fs;
    preDelay.prepare (fs);
    diffusers.prepare (fs);
    early.prepare (fs);
    preTank.prepare (fs);
    reverse.prepare (fs);
    bloom.prepare (fs);
    tankStage.prepare (fs);
    shimmerStage.prepare (fs);
    eq.prepare();

    // The next block rebuilds everything.
    built.algorithm = built.lineCount = -1;
    built.sizeScale = -1.0f;

    prepared = true;
    // Re-preparing at a new rate therefore also starts from silent stages.
    reset();
}

void ReverbEngine::reset()
{
    preDelay.reset();
    diffusers.reset();
    early.reset();
    preTank.reset();
    reverse.reset();
    bloom.reset();
    character.reset();
    tankStage.reset();
    shimmerStage.reset();
    eq.reset();
}

void ReverbEngine::configure (const ReverbBlockParams& p)
{
    using namespace algorithms;

    const Family family = p.family;
    // Keeps table indexing in range: an algorithm of 14 becomes 11.
    const int algorithm = std::clamp (p.algorithm, 0, 11);
    const int lines = p.hq ? 16 : 8;
    // Maps Size 0..10 to scale 0.5..1.5: size 5 gives 1.0.
    const float sizeScale = std::clamp (p.size, 0.0f, 10.0f) * 0.1f + 0.5f;
    const float spread = std::clamp (p.preDelayMs, 10.0f, 1000.0f);
    const float warp = std::clamp (p.warp, 0.0f, 1.0f);

    // The tolerances keep float jitter from rebuilding every block. Spread and warp only count for
    // COSMIC.
    const bool structural = algorithm != built.algorithm || lines != built.lineCount || family != built.family;
    const bool cosmicMoved = family == Family::cosmic
                          && (std::abs (spread - built.spread) > 0.05f || std::abs (warp - built.warp) > 0.0001f);
    if (! structural && ! cosmicMoved && std::abs (sizeScale - built.sizeScale) < 0.0001f)
        return;

    // A new algorithm keeps the tail; a new family or quality starts clean.
    if (structural && (lines != built.lineCount || family != built.family))
        tankStage.clear();

    // Recorded now so the next block compares against the structure about to be built.
    built = { algorithm, lines, family, spread, warp, sizeScale };

    // VINTAGE rows borrow a CLASSIC row through their base index. CLASSIC and COSMIC index by the
    // algorithm directly.
    const int row = family == Family::vintage ? vintage[static_cast<size_t> (algorithm)].base : algorithm;
    const auto& classicRow = classic[static_cast<size_t> (row)];
    const auto& cosmicRow = cosmic[static_cast<size_t> (algorithm)];

    Tank::Shape shape;
    shape.family = family;
    shape.lines = lines;
    shape.classicRow = &classicRow;
    shape.cosmicRow = &cosmicRow;
    shape.sizeScale = sizeScale;
    shape.spread = spread;
    shape.warp = warp;
    // The returned smallestG feeds COSMIC's pre-delay below.
    const double smallestG = tankStage.configure (shape, structural);

    // Back to defaults, so values only one family sets, such as VINTAGE's modDepthFloor or
    // COSMIC's tapBlend, don't carry into another.
    voicing = {};
    if (family != Family::cosmic)
    {
        early.build (row, sizeScale);
        // Pre-tank delay in samples, at least 1: a 30 ms row at scale 1.0 and 48 kHz gives 1440.
        preTank.configure (static_cast<float> (std::max (1.0, sizeScale * classicRow.preTankMs * 0.001 * sampleRate)));
        voicing.inputDiffusion = static_cast<float> (classicRow.diffusion);
        voicing.lowRatio = static_cast<float> (classicRow.lowRatio);
        voicing.highRatio = static_cast<float> (classicRow.highRatio);
        int characterRow = -1;
        if (family == Family::vintage)
        {
            const auto& v = vintage[static_cast<size_t> (algorithm)];
            // VINTAGE scales the base row's band decay ratios by its own multipliers.
            voicing.lowRatio = static_cast<float> (voicing.lowRatio * v.lowMult);
            voicing.highRatio = static_cast<float> (voicing.highRatio * v.highMult);
            voicing.modDepthFloor = static_cast<float> (v.modDepthFloor);
            characterRow = v.character;
        }
        character.configure (characterRow, sampleRate);
    }
    else
    {
        early.clearTaps();
        // COSMIC uses a one-sample pre-tank and takes its pre-delay from the tank's shortest line
        // instead.
        preTank.configure (1.0f);
        voicing.inputDiffusion = 0.5f;
        // smallestG 0.8 with spread 200 ms gives 40 ms; a smallestG of 1 or more gives 0.
        voicing.cosmicPreDelayMs = static_cast<float> (std::max (0.0, (1.0 - smallestG) * spread));
        voicing.lowRatio = static_cast<float> (cosmicRow.lowRatio);
        voicing.highRatio = static_cast<float> (cosmicRow.highRatio);
        voicing.tankDiffusion = static_cast<float> (cosmicRow.tankDiffusion);
        voicing.tapBlend = static_cast<float> (cosmicRow.tapBlend);
        voicing.decayScale = static_cast<float> (cosmicRow.decayScale);
        character.configure (-1, sampleRate);
    }
}

void ReverbEngine::beginBlock (const ReverbBlockParams& p, int n)
{
    const double fs = sampleRate;
    const bool cosmicFamily = built.family == Family::cosmic;

    eq.configure (p.lowCut, p.highCut, p.air, fs);

    // The same function engineTail uses, so the reported tail matches what the tank runs.
    const double T = tankDecaySeconds (p.decaySeconds, cosmicFamily, p.feedback, voicing.decayScale,
                                       built.spread, p.infinite);

    // High band: highRatio of T, cut to 60% when dark. T 2.5 s with ratio 0.5 and dark gives 0.75
    // s. Low band: lowRatio times lowMult, clamped to 0.25..4.
    const double Th = T * voicing.highRatio * (p.dark ? 0.6 : 1.0);
    const double Tl = T * voicing.lowRatio * std::clamp (static_cast<double> (p.lowMult), 0.25, 4.0);
    tankStage.setDecay (T, Th, Tl, p.freeze);

    // Z lowers level for long decays: T 8 s gives 1/sqrt(4) = 0.5. T of 2 s or less gives 1, and
    // freeze holds it at 1.
    const double Z = p.freeze ? 1.0 : 1.0 / std::sqrt (std::max (0.5 * T, 1.0));
    // 0.25 and 0.35355338 are 1/sqrt of 16 and of 8 lines.
    mix.tapScale = static_cast<float> ((tankStage.lineCount() == 16 ? 0.25 : 0.35355338) * Z * 1.4);

    const float d = std::clamp (p.density, 0.0f, 10.0f);
    // Density 7 with inputDiffusion 0.7 gives 0.49.
    diffusers.configure (d * voicing.inputDiffusion / 10.0f);
    tankStage.setDiffusion (d * voicing.tankDiffusion / 10.0f);

    const double preDelayMs = cosmicFamily ? voicing.cosmicPreDelayMs : std::max (static_cast<double> (p.preDelayMs), 0.0);
    preDelay.configure (static_cast<float> (preDelayMs * 0.001 * fs), p.freeze);

    const float warpDepth = cosmicFamily ? 4.0f * std::clamp (p.warp, 0.0f, 1.0f) : 0.0f;
    // Warp (up to 4 in COSMIC) plus the larger of Mod Depth and VINTAGE's floor, capped at 10,
    // then scaled to 0..1. Warp 0.5 with depth 3 gives 0.5.
    const float depthScale = std::min (warpDepth + std::max (voicing.modDepthFloor, std::clamp (p.modDepth, 0.0f, 10.0f)), 10.0f) / 10.0f;
    const float rate = std::clamp (p.modRate, 0.01f, 10.0f);
    tankStage.setModulation (static_cast<float> (depthScale * maxModulationSeconds * fs), rate, built.family == Family::vintage, n);

    // COSMIC has no direct path, and bloom removes it for every family.
    const float direct = cosmicFamily ? 0.0f : 0.35f;
    mix.directGain = p.bloom ? 0.0f : static_cast<float> (direct * Z);
    // This is 0 in COSMIC, because clearTaps zeroed it.
    const float earlyLevel = early.taps().level;
    switch (p.layers)
    {
        case Layers::late:  mix.earlyGain = 0.0f;       mix.lateGain = 1.0f; break;
        case Layers::early: mix.earlyGain = earlyLevel; mix.lateGain = 0.0f; break;
        case Layers::all:   mix.earlyGain = earlyLevel; mix.lateGain = 1.0f; break;
    }
    mix.tapBlend = voicing.tapBlend;
    width.configure (p.width);

    mix.mono = p.mono;
    mix.eqPre = p.eqPre;
    mix.reverse = p.reverse;
    mix.bloom = p.bloom;

    shimmerStage.configure (p.shimmer, p.freeze, mix.tapScale);
    // Left untouched while reverse is off.
    if (p.reverse)
        reverse.configure (p.decaySeconds);
    bloom.configure (p.bloom, built.sizeScale);
    character.beginBlock (fs);
}

// Copies the host input into the chunk buffers, so later stages work in place. Mono sums at half
// gain.
[[gnu::always_inline]] inline void ReverbEngine::takeInput (const float* inLeft, const float* inRight, int m)
{
    auto& s = signals;
    for (int j = 0; j < m; ++j)
    {
        float l = inLeft[j], r = inRight[j];
        if (mix.mono)
            l = r = (l + r) * 0.5f;
        s.left[static_cast<size_t> (j)] = l;
        s.right[static_cast<size_t> (j)] = r;
    }
}

[[gnu::always_inline]] inline void ReverbEngine::mixLayers (float* outLeft, float* outRight, int m)
{
    const auto& s = signals;
    const auto& b = mix;
    // In reverse the tank sits at 15% of its normal gain under the cloud, which carries the signal
    // at 1.2.
    const float reverseLate = b.lateGain * 0.15f * b.tapScale;
    for (size_t j = 0; j < static_cast<size_t> (m); ++j)
    {
        float tapL = s.tapL[j], tapR = s.tapR[j];
        // Pulls each side toward the mid: 1 makes the sides identical, 0.5 halves their
        // difference.
        if (b.tapBlend > 0.0f)
        {
            const float mean = (tapL + tapR) * 0.5f;
            tapL += (mean - tapL) * b.tapBlend;
            tapR += (mean - tapR) * b.tapBlend;
        }
        if (b.reverse)
        {
            outLeft[j] = reverseLate * tapL + 1.2f * s.cloudL[j];
            outRight[j] = reverseLate * tapR + 1.2f * s.cloudR[j];
        }
        else
        {
            // Direct and tank share lateGain, so Early alone drops both and keeps the reflections.
            outLeft[j] = (b.directGain * s.left[j] + b.tapScale * tapL) * b.lateGain + b.earlyGain * s.earlyL[j];
            outRight[j] = (b.directGain * s.right[j] + b.tapScale * tapR) * b.lateGain + b.earlyGain * s.earlyR[j];
        }
    }
}

void ReverbEngine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int n, const ReverbBlockParams& p)
{
    if (! prepared)
    {
        // A negative n writes nothing.
        if (n > 0)
        {
            std::fill (outLeft, outLeft + n, 0.0f);
            std::fill (outRight, outRight + n, 0.0f);
        }
        return;
    }

    // Denormals stay flushed for the whole block.
    ScopedFlushDenormals noDenormals;
    configure (p);
    // beginBlock never sees a negative length.
    beginBlock (p, std::max (n, 0));

    const bool wide = path == CodePath::avx2;
    // With a maxLength of 256, a 600-sample block runs as 256, 256 and 88.
    for (int start = 0; start < n; start += chunk::maxLength)
    {
        const int m = std::min (chunk::maxLength, n - start);
        if (wide)
            processChunkAvx2 (inLeft + start, inRight + start, outLeft + start, outRight + start, m);
        else
            processChunkBaseline (inLeft + start, inRight + start, outLeft + start, outRight + start, m);
    }
}

// The signal flow of one chunk, stage by stage.
[[gnu::always_inline]] inline void ReverbEngine::processChunk (const float* inLeft, const float* inRight, float* L, float* R, int m)
{
    auto& s = signals;
    takeInput (inLeft, inRight, m);
    // When eqPre is off, eq.output applies these cuts after the mix instead.
    if (mix.eqPre)
        eq.cut (s.left.data(), s.right.data(), m);
    preDelay.process (s.left.data(), s.right.data(), m);
    diffusers.advance (m);
    // Only the first three diffuser stages run before the early taps, which read the half-diffused
    // signal.
    diffusers.process (0, 3, s.left.data(), s.right.data(), m);
    // In reverse the taps are written but not summed, since the cloud replaces them.
    early.process (s.left.data(), s.right.data(), s.earlyL.data(), s.earlyR.data(), m, ! mix.reverse);
    // The remaining stages finish diffusing the path into the tank.
    diffusers.process (3, InputDiffusers::stages, s.left.data(), s.right.data(), m);
    preTank.process (s.left.data(), s.right.data(), m);
    if (mix.reverse)
        reverse.process (s.left.data(), s.right.data(), s.cloudL.data(), s.cloudR.data(), m);
    if (mix.bloom)
        bloom.process (s.left.data(), s.right.data(), m);
    if (character.active())
        character.processInput (s.left.data(), s.right.data(), m);
    tankStage.process (s.left.data(), s.right.data(), s.tapL.data(), s.tapR.data(), m, shimmerStage);
    mixLayers (L, R, m);
    // Character runs on both sides of the tank, input before and output after the mix.
    if (character.active())
        character.processOutput (L, R, m);
    eq.output (L, R, m, ! mix.eqPre);
    width.process (L, R, L, R, m);
}

void ReverbEngine::processChunkBaseline (const float* inLeft, const float* inRight, float* L, float* R, int m)
{
    processChunk (inLeft, inRight, L, R, m);
}

// Same inlined body as the baseline, built for AVX2; the output is bit-identical, only the speed
// differs.
QUARNE_AVX2 void ReverbEngine::processChunkAvx2 (const float* inLeft, const float* inRight, float* L, float* R, int m)
{
    processChunk (inLeft, inRight, L, R, m);
}

void ReverbEngine::setCodePath (CodePath p)
{
    path = p;
    // The tank is told too, for its own inner loops.
    tankStage.setCodePath (p);
}

std::size_t ReverbEngine::memoryBytes() const
{
    // sizeof covers the inline members and Chunk; each stage adds its delay buffers.
    return sizeof (ReverbEngine) + preDelay.memoryBytes() + diffusers.memoryBytes() + early.memoryBytes()
         + preTank.memoryBytes() + reverse.memoryBytes() + bloom.memoryBytes() + tankStage.memoryBytes()
         + shimmerStage.memoryBytes();
}
