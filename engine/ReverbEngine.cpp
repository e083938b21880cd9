#include "engine/ReverbEngine.h"

#include "engine/FlushDenormals.h"
#include "engine/Hadamard.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr float diffuserMsLeft[] { 0.83f, 1.37f, 2.29f, 3.71f, 5.93f, 8.87f };
    constexpr float diffuserMsRight[] { 0.91f, 1.29f, 2.53f, 3.43f, 6.31f, 8.41f };

    constexpr int tankMargin = 8, allpassMargin = 12, preDelayMargin = 8, tapMargin = 12, shimmerMargin = 16;
    constexpr double maxModulationSeconds = 0.0025;   // the largest modulation depth
    constexpr float bloomRightScale = 1.07f;

    // Output tap signs and feedback routing of each tank line.
    constexpr unsigned leftSigns = 0x6996, rightSigns = 0x5A5A;

    struct LineConstants
    {
        alignas (64) ReverbEngine::LineValues tapLeft {}, tapRight {};      // +-1
        alignas (64) ReverbEngine::LineValues fromI {}, fromJ {};           // +-1 or 0
        alignas (64) ReverbEngine::LineValues fromShimmer {};               // +-0.5
    };

    constexpr LineConstants makeLineConstants()
    {
        LineConstants c;
        for (int i = 0; i < ReverbEngine::maxLines; ++i)
        {
            c.tapLeft[i] = ((leftSigns >> i) & 1u) != 0 ? 1.0f : -1.0f;
            c.tapRight[i] = ((rightSigns >> i) & 1u) != 0 ? 1.0f : -1.0f;
            const float sign = (i & 2) != 0 ? -1.0f : 1.0f;
            c.fromI[i] = (i & 1) == 0 ? 0.5f * sign : 0.0f;
            c.fromJ[i] = (i & 1) != 0 ? 0.5f * sign : 0.0f;
            c.fromShimmer[i] = (i & 4) != 0 ? -0.5f : 0.5f;
        }
        return c;
    }

    constexpr LineConstants lineConstants = makeLineConstants();

    int samplesFor (double seconds, double fs) { return static_cast<int> (std::ceil (seconds * fs)); }

    // Interpolated read d samples back, before this chunk's writes: reads stay
    // behind the chunk because d is at least the chunk length. gainAt (j) is
    // the allpass coefficient of sample j.
    template <typename GainAt>
    void allpassChunk (DelayLine& line, float length, GainAt gainAt, float* x, int m)
    {
        const int k = static_cast<int> (length);
        const float frac = length - static_cast<float> (k);
        float* buf = line.buffer.data();
        const int mask = line.mask, w = line.writeIndex;
        for (int j = 0; j < m; ++j)
        {
            const float a = buf[(w + j - k) & mask];
            const float y = a + (buf[(w + j - k - 1) & mask] - a) * frac;
            const float gain = gainAt (j);
            const float v = x[j] + gain * y;
            buf[(w + j) & mask] = v;
            x[j] = y - gain * v;
        }
        line.writeIndex = (w + m) & mask;
    }

    void writeChunk (DelayLine& line, const float* x, int m)
    {
        for (int j = 0; j < m; ++j)
            line.write (x[j]);
    }

    // out[j] = sum over taps of gain * the sample written at chunk index j + 1 - delay.
    // The chunk is written first; every delay is at least 1.
    void sumTaps (const DelayLine& line, int chunkStart, const int* delays, const float* gains, int count,
                  float* __restrict out, int m)
    {
        std::fill (out, out + m, 0.0f);
        const float* buf = line.buffer.data();
        const int mask = line.mask, size = line.size();
        for (int t = 0; t < count; ++t)
        {
            const int start = (chunkStart + 1 - delays[t]) & mask;
            const float g = gains[t];
            if (start + m <= size)
            {
                const float* __restrict src = buf + start;
                for (int j = 0; j < m; ++j)
                    out[j] += g * src[j];
            }
            else
            {
                for (int j = 0; j < m; ++j)
                    out[j] += g * buf[(start + j) & mask];
            }
        }
    }

    // Nearest step, halves away from zero; the integer conversion is far
    // cheaper than std::round on the baseline instruction set.
    float quantise (float x, float step)
    {
        const float steps = std::clamp (x / step, -1.0e9f, 1.0e9f);
        return static_cast<float> (static_cast<long long> (steps + std::copysign (0.5f, steps))) * step;
    }

    // A fixed pairwise sum, so it vectorises without reordering between runs.
    template <int N>
    float sumLines (const float* x)
    {
        if constexpr (N == 1)
            return x[0];
        else
            return sumLines<N / 2> (x) + sumLines<N / 2> (x + N / 2);
    }
}

void ReverbEngine::prepare (double fs)
{
    sampleRate = fs;

    preDelayLeft.resize (samplesFor (2.0, fs), preDelayMargin);
    preDelayRight.resize (samplesFor (2.0, fs), preDelayMargin);
    for (int k = 0; k < diffuserStages; ++k)
    {
        diffuserLengthLeft[k] = static_cast<float> (diffuserMsLeft[k] * 0.001 * fs);
        diffuserLengthRight[k] = static_cast<float> (diffuserMsRight[k] * 0.001 * fs);
        diffuserLeft[k].resize (samplesFor (diffuserMsLeft[k] * 0.001, fs), tapMargin);
        diffuserRight[k].resize (samplesFor (diffuserMsRight[k] * 0.001, fs), tapMargin);
    }
    earlyLeft.resize (samplesFor (0.176, fs), tapMargin);
    earlyRight.resize (samplesFor (0.176, fs), tapMargin);
    tankLines.resize (samplesFor (1.708, fs), tankMargin);
    tankAllpass.resize (samplesFor (0.0128, fs), allpassMargin);
    preTankLeft.resize (samplesFor (0.0576, fs), tapMargin);
    preTankRight.resize (samplesFor (0.0576, fs), tapMargin);
    shimmerLine.resize (static_cast<int> (0.06 * fs), shimmerMargin);
    for (int k = 0; k < bloomStages; ++k)
    {
        bloomLeft[k].resize (samplesFor (0.182, fs), tapMargin);
        bloomRight[k].resize (samplesFor (0.182, fs), tapMargin);
    }
    reverseLeft.resize (samplesFor (2.0, fs), tapMargin);
    reverseRight.resize (samplesFor (2.0, fs), tapMargin);

    // Chunked stages read the diffusers behind the chunk being written.
    chunkSize = std::clamp (static_cast<int> (std::min (diffuserLengthLeft[0], diffuserLengthRight[0])), 1, maxChunk);

    shimmerLength = static_cast<float> (0.06 * fs);
    const auto split = static_cast<float> (std::exp (-2.0 * std::numbers::pi * 250.0 / fs));
    shimmerLowCoefficient = split;
    splitFilter.coefficient.fill (split);
    dampFilter.coefficient.fill (0.0f);

    for (int i = 0; i < maxLines; ++i)
    {
        modCos[i] = static_cast<float> (std::cos (2.0 * std::numbers::pi * i / 16.0));
        modSin[i] = static_cast<float> (std::sin (2.0 * std::numbers::pi * i / 16.0));
        modRate[i] = 0.83f + 0.037f * static_cast<float> ((7 * i) % 11);
    }

    cachedAlgorithm = cachedLineCount = cachedFamily = -1;
    cachedLowCut = cachedHighCut = -1.0f;
    cachedSizeScale = cachedBloomScale = cachedReverseLength = -1.0f;
    // The air shelf was designed for the old rate: rebuild it on the next block.
    cachedAir = false;
    airShelfLeft = {};
    airShelfRight = {};

    prepared = true;
    reset();
}

void ReverbEngine::clearTank()
{
    tankLines.clear();
    tankAllpass.clear();
    splitFilter.state.fill (0.0f);
    dampFilter.state.fill (0.0f);
}

void ReverbEngine::reset()
{
    for (auto* line : { &preDelayLeft, &preDelayRight, &earlyLeft, &earlyRight, &preTankLeft, &preTankRight,
                        &shimmerLine, &reverseLeft, &reverseRight })
        line->clear();
    for (auto* bank : { &diffuserLeft, &diffuserRight })
        for (auto& line : *bank)
            line.clear();
    for (auto* bank : { &bloomLeft, &bloomRight })
        for (auto& line : *bank)
            line.clear();
    clearTank();

    for (auto* f : { &inputHighPassLeft, &inputHighPassRight, &inputLowPassLeft, &inputLowPassRight,
                     &airShelfLeft, &airShelfRight })
        f->reset();
    for (auto& f : vintageLowPass)
        f.reset();

    heldLeft = heldRight = holdPhase = noiseEnvelope = 0.0f;
    randomValue.fill (0.0f);
    randomTarget.fill (0.0f);
    modOffset.fill (0.0f);
    modIncrement.fill (0.0f);
    shimmerPhase = shimmerLowState = 0.0f;
    // The last shimmer sample would be fed into every line again.
    shimmerOut = 0.0f;
    preDelaySamples = -1.0f;
    inputGain = 1.0f;
    modCountdown = 0;
}

void ReverbEngine::configure (const ReverbBlockParams& p)
{
    using namespace algorithms;

    const int family = std::clamp (p.family, 0, 2);
    const int algorithm = std::clamp (p.algorithm, 0, 11);
    const int lines = p.hq ? 16 : 8;
    const float sizeScale = std::clamp (p.size, 0.0f, 10.0f) * 0.1f + 0.5f;
    const float spread = std::clamp (p.preDelayMs, 10.0f, 1000.0f);
    const float warp = std::clamp (p.warp, 0.0f, 1.0f);

    const bool structural = algorithm != cachedAlgorithm || lines != cachedLineCount || family != cachedFamily;
    const bool cosmicMoved = family == 2 && (std::abs (spread - cachedSpread) > 0.05f || std::abs (warp - cachedWarp) > 0.0001f);
    if (! structural && ! cosmicMoved && std::abs (sizeScale - cachedSizeScale) < 0.0001f)
        return;

    // A new algorithm keeps the tail; a new family or quality starts clean.
    if (structural && (lines != cachedLineCount || family != cachedFamily))
        clearTank();

    cachedSizeScale = sizeScale;
    cachedSpread = spread;
    cachedWarp = warp;
    cachedAlgorithm = algorithm;
    cachedFamily = family;
    cachedLineCount = lines;
    lineCount = lines;
    tankLines.setLines (lines);
    tankAllpass.setLines (lines);

    const double fs = sampleRate, B = sizeScale;
    const int row = family == 1 ? vintage[static_cast<size_t> (algorithm)].base : algorithm;
    const auto& classicRow = classic[static_cast<size_t> (row)];
    const auto& cosmicRow = cosmic[static_cast<size_t> (algorithm)];

    // Reads never reach past the buffer, also at the widest modulation swing.
    const float longestLine = tankLines.longestDelay (tankMargin) - static_cast<float> (std::ceil (2.0 * maxModulationSeconds * fs));
    const int longestAllpass = static_cast<int> (tankAllpass.longestDelay (allpassMargin));

    double smallestG = 10.0;
    for (int i = 0; i < lines; ++i)
    {
        const double F = static_cast<double> (i) / (lines - 1);
        double allpass = 0.0, length = 0.0;
        if (family != 2)
        {
            const double G = classicRow.minMs * std::pow (classicRow.maxMs / classicRow.minMs, F)
                           * (1.0 + 0.021 * std::sin (2.3 * i + 0.7));
            allpass = std::max (2.0, std::round (std::min (0.11 * G, 8.0) * B * 0.001 * fs));
            length = std::round (std::max (G * B * 0.001 * fs - allpass, 4.0));
        }
        else
        {
            const double G = (1.0 + 0.6 * warp * std::sin (1.7 * i + 0.3)) * cosmicLaw (cosmicRow.law, i, F);
            const double H = G * spread;
            allpass = std::max (2.0, std::round (std::min (0.05 * H, 6.0) * 0.001 * fs));
            length = std::round (std::max (H * 0.001 * fs, 4.0));
            smallestG = std::min (smallestG, G);
        }
        allpassLength[i] = std::min (static_cast<int> (allpass), longestAllpass);
        targetLength[i] = std::min (static_cast<float> (length), longestLine);
        if (structural)
            currentLength[i] = targetLength[i];
    }

    if (family != 2)
    {
        buildEarlyReflections (row, B);
        preTankDelay = static_cast<float> (std::max (1.0, B * classicRow.preTankMs * 0.001 * fs));
        inputDiffusion = static_cast<float> (classicRow.diffusion);
        lowRatio = static_cast<float> (classicRow.lowRatio);
        highRatio = static_cast<float> (classicRow.highRatio);
        tankDiffusion = 0.62f;
        tapBlend = 0.0f;
        decayScale = 1.0f;
        modDepthFloor = 0.0f;
        character = -1;
        cosmicPreDelayMs = 0.0f;

        if (family == 1)
        {
            const auto& v = vintage[static_cast<size_t> (algorithm)];
            lowRatio = static_cast<float> (lowRatio * v.lowMult);
            highRatio = static_cast<float> (highRatio * v.highMult);
            modDepthFloor = static_cast<float> (v.modDepthFloor);
            character = v.character;
            const double cutoff = std::min (0.45 * fs, characters[static_cast<size_t> (v.character)].cutoffHz);
            const auto input = lowPassCoefficients (fs, cutoff, 0.7071);
            const auto first = lowPassCoefficients (fs, cutoff, 0.5412);
            const auto second = lowPassCoefficients (fs, cutoff, 1.3066);
            vintageLowPass[0].setCoefficients (input);
            vintageLowPass[1].setCoefficients (input);
            vintageLowPass[2].setCoefficients (first);
            vintageLowPass[3].setCoefficients (second);
            vintageLowPass[4].setCoefficients (first);
            vintageLowPass[5].setCoefficients (second);
        }
    }
    else
    {
        earlyCount = 0;
        earlyLevel = 0.0f;
        preTankDelay = 1.0f;
        inputDiffusion = 0.5f;
        cosmicPreDelayMs = static_cast<float> (std::max (0.0, (1.0 - smallestG) * spread));
        lowRatio = static_cast<float> (cosmicRow.lowRatio);
        highRatio = static_cast<float> (cosmicRow.highRatio);
        tankDiffusion = static_cast<float> (cosmicRow.tankDiffusion);
        tapBlend = static_cast<float> (cosmicRow.tapBlend);
        decayScale = static_cast<float> (cosmicRow.decayScale);
        modDepthFloor = 0.0f;
        character = -1;
    }
}

void ReverbEngine::buildEarlyReflections (int row, double sizeScale)
{
    const auto& r = algorithms::classic[static_cast<size_t> (std::clamp (row, 0, 11))];
    earlyCount = std::min (r.erTaps, maxEarlyTaps);
    earlyLevel = static_cast<float> (r.erLevel);

    const auto seedRow = static_cast<std::uint32_t> (row);
    std::uint32_t seedLeft = 77u * seedRow - 1640531527u;
    std::uint32_t seedRight = 131u * seedRow - 2048144789u;
    const int longest = static_cast<int> (earlyLeft.longestDelay (tapMargin)) - maxChunk;

    auto build = [&] (std::uint32_t& seed, std::array<int, maxEarlyTaps>& delays, std::array<float, maxEarlyTaps>& gains)
    {
        double energy = 0.0;
        for (int i = 0; i < earlyCount; ++i)
        {
            const double u = (lcg::next (seed) + i) / static_cast<double> (earlyCount);
            const double ms = u * u * (r.erEndMs - r.erStartMs) + r.erStartMs;
            delays[i] = std::clamp (static_cast<int> (ms * sizeScale * 0.001 * sampleRate), 1, longest);
            const double sign = lcg::next (seed) < 0.5f ? -1.0 : 1.0;
            const double g = std::exp (-3.0 * u * u) * sign;
            gains[i] = static_cast<float> (g);
            energy += g * g;
        }
        const double norm = energy > 0.0 ? 1.0 / std::sqrt (energy) : 0.0;
        for (int i = 0; i < earlyCount; ++i)
            gains[i] = static_cast<float> (gains[i] * norm);
    };
    build (seedLeft, earlyDelayLeft, earlyGainLeft);
    build (seedRight, earlyDelayRight, earlyGainRight);
}

void ReverbEngine::buildTapCloud (float seconds)
{
    std::uint32_t s = 0xC0FFEE;
    const double L = seconds;
    const int longest = static_cast<int> (reverseLeft.longestDelay (tapMargin)) - maxChunk;
    double energy = 0.0;
    for (int t = 0; t < reverseTaps; ++t)
    {
        const auto r1 = lcg::step (s), r2 = lcg::step (r1), r3 = lcg::step (r2);
        s = r3;
        const double uL = (lcg::uniform (r1) + t) / static_cast<double> (reverseTaps);
        const double uR = (lcg::uniform (r2) + t) / static_cast<double> (reverseTaps);
        reverseDelayLeft[t] = std::clamp (static_cast<int> (uL * L * sampleRate), 1, longest);
        reverseDelayRight[t] = std::clamp (static_cast<int> (uR * L * sampleRate), 1, longest);
        const double g = std::exp (3.5 * uL) * (lcg::uniform (r3) < 0.5f ? -1.0 : 1.0);
        reverseGain[t] = static_cast<float> (g);
        energy += g * g;
    }
    const double norm = 1.0 / std::sqrt (energy);
    for (auto& g : reverseGain)
        g = static_cast<float> (g * norm);
}

void ReverbEngine::beginBlock (const ReverbBlockParams& p, int n)
{
    const double fs = sampleRate;
    auto& b = block;

    // Input EQ: new coefficients keep the filters' state, so sweeps do not click.
    if (std::abs (p.lowCut - cachedLowCut) > 0.001f * cachedLowCut || std::abs (p.highCut - cachedHighCut) > 0.001f * cachedHighCut)
    {
        cachedLowCut = p.lowCut;
        cachedHighCut = p.highCut;
        const auto hp = highPassCoefficients (fs, cachedLowCut, 0.7071);
        const auto lp = lowPassCoefficients (fs, std::min (static_cast<double> (cachedHighCut), 0.45 * fs), 0.7071);
        inputHighPassLeft.setCoefficients (hp);
        inputHighPassRight.setCoefficients (hp);
        inputLowPassLeft.setCoefficients (lp);
        inputLowPassRight.setCoefficients (lp);
    }

    if (p.air != cachedAir || airShelfLeft.b0 == 1.0f)
    {
        cachedAir = p.air;
        const BiquadCoefficients shelf = p.air ? highShelfCoefficients (fs, std::min (0.4 * fs, 10000.0), 3.0)
                                               : BiquadCoefficients {};
        airShelfLeft.setCoefficients (shelf);
        airShelfRight.setCoefficients (shelf);
    }

    // Decay time in seconds.
    const bool cosmicFamily = cachedFamily == 2;
    double T = std::max (static_cast<double> (p.decaySeconds), 0.05);
    if (cosmicFamily)
    {
        const double fb = std::clamp (static_cast<double> (p.feedback), 0.0, 1.0);
        T = fb >= 0.995 ? 300.0 : std::exp (3.5 * (fb - 0.5)) * decayScale * std::max (cachedSpread / 100.0, 0.1) * T;
        if (decayScale >= 40.0f)
            T = std::max (T, 120.0);
    }
    if (p.infinite)
        T = 300.0;
    T = std::min (T, 300.0);

    const double Th = T * highRatio * (p.dark ? 0.6 : 1.0);
    const double Tl = T * lowRatio * std::clamp (static_cast<double> (p.lowMult), 0.25, 4.0);

    // Per-line gains in double: short decays against long lines underflow in float.
    for (int i = 0; i < lineCount; ++i)
    {
        currentLength[i] += (targetLength[i] - currentLength[i]) * 0.05f;
        if (std::abs (targetLength[i] - currentLength[i]) < 0.01f)
            currentLength[i] = targetLength[i];

        if (p.freeze)
        {
            lineGain[i] = 1.0f;
            lowGain[i] = 1.0f;
            dampFilter.coefficient[i] = 0.0f;
            continue;
        }
        const double t = (allpassLength[i] + static_cast<double> (currentLength[i])) / fs;
        const double gainDb = -3.0 * t / T;                        // log10 of the line gain
        const double g = std::pow (10.0, gainDb);
        // h = 10^(-3t/Th) / g, worked as one exponent so it stays finite when g is tiny.
        const double h = std::min (std::pow (10.0, -3.0 * t / Th - gainDb), 1.0);
        lineGain[i] = g < 1.0e-30 ? 0.0f : static_cast<float> (g);
        // Clamped below 1: a coefficient that rounds to 1 would freeze the one-pole.
        dampFilter.coefficient[i] = static_cast<float> (std::min ((1.0 - h) / (1.0 + h), 0.999));
        lowGain[i] = static_cast<float> (std::min (std::pow (10.0, -3.0 * t / Tl), 1.0));
    }

    const double Z = p.freeze ? 1.0 : 1.0 / std::sqrt (std::max (0.5 * T, 1.0));
    b.tapScale = static_cast<float> ((lineCount == 16 ? 0.25 : 0.35355338) * Z * 1.4);

    const float d = std::clamp (p.density, 0.0f, 10.0f);
    b.diffusionTarget = d * inputDiffusion / 10.0f;
    tankAllpassGain = d * tankDiffusion / 10.0f;

    const double preDelayMs = cosmicFamily ? cosmicPreDelayMs : std::max (static_cast<double> (p.preDelayMs), 0.0);
    b.preDelayTarget = std::min (static_cast<float> (preDelayMs * 0.001 * fs), preDelayLeft.longestDelay (preDelayMargin) - 1.0f);

    if (preDelaySamples < 0.0f)
    {
        preDelaySamples = b.preDelayTarget;
        diffusion = b.diffusionTarget;
        inputGain = p.freeze ? 0.0f : 1.0f;
    }
    b.inputTarget = p.freeze ? 0.0f : 1.0f;

    const float x = cosmicFamily ? 4.0f * std::clamp (p.warp, 0.0f, 1.0f) : 0.0f;
    const float depthScale = std::min (x + std::max (modDepthFloor, std::clamp (p.modDepth, 0.0f, 10.0f)), 10.0f) / 10.0f;
    b.depth = static_cast<float> (depthScale * maxModulationSeconds * fs);
    b.modulate = b.depth > 0.0f ? 1.0f : 0.0f;
    b.randomModulation = cachedFamily == 1;
    for (int i = 0; i < maxLines; ++i)
        b.readBase[i] = b.depth > 0.0f ? currentLength[i] : std::floor (currentLength[i]);

    const float direct = cosmicFamily ? 0.0f : 0.35f;
    b.directGain = p.bloom ? 0.0f : static_cast<float> (direct * Z);
    const float rate = std::clamp (p.modRate, 0.01f, 10.0f);

    switch (p.layers)
    {
        case 2:  b.earlyGain = 0.0f;       b.lateGain = 1.0f; break;
        case 0:  b.earlyGain = earlyLevel; b.lateGain = 0.0f; break;
        default: b.earlyGain = earlyLevel; b.lateGain = 1.0f; break;
    }
    b.width = std::clamp (p.width, 0.0f, 1.5f);

    for (int i = 0; i < maxLines; ++i)
    {
        const double theta = modRate[i] * rate * 32.0 * std::numbers::pi / fs;
        b.cosTheta[i] = static_cast<float> (std::cos (theta));
        b.sinTheta[i] = static_cast<float> (std::sin (theta));
        const float length = std::hypot (modCos[i], modSin[i]);
        if (length > 0.0f)
        {
            modCos[i] /= length;
            modSin[i] /= length;
        }
    }
    b.randomSmoothing = std::min (static_cast<float> (6.0 * rate / fs), 1.0f);

    if (character >= 0)
    {
        randomPhase += static_cast<float> (n * rate / fs);
        if (randomPhase >= 1.0f)
        {
            randomPhase -= std::floor (randomPhase);
            for (auto& target : randomTarget)
                target = 2.0f * lcg::next (randomSeed) - 1.0f;
        }
    }

    b.mono = p.mono;
    b.eqPre = p.eqPre;
    b.reverse = p.reverse;
    b.bloom = p.bloom;

    // Shimmer: a frozen tank is lossless, so while frozen nothing new goes in.
    b.shimmerLevel = (p.shimmer == 1 || p.shimmer == 2) && ! p.freeze ? 0.35f : 0.0f;
    b.shimmerStep = p.shimmer == 2 ? 1.0f / shimmerLength : p.shimmer == 1 ? 0.4983071f / shimmerLength : 0.0f;

    if (p.reverse)
    {
        const float length = std::clamp (0.5f * p.decaySeconds, 0.25f, 2.0f);
        if (std::abs (length - cachedReverseLength) > 0.01f * length)
        {
            buildTapCloud (length);
            cachedReverseLength = length;
        }
    }

    if (p.bloom && std::abs (cachedSizeScale - cachedBloomScale) > 0.0001f)
    {
        cachedBloomScale = cachedSizeScale;
        constexpr double bloomMs[] { 37.0, 71.0, 113.0 };
        for (int k = 0; k < bloomStages; ++k)
            bloomLength[k] = static_cast<float> (std::max (2.0, cachedBloomScale * bloomMs[k] * 0.001 * fs));
    }

    if (character >= 0)
    {
        const auto& row = algorithms::characters[static_cast<size_t> (character)];
        b.quantum = row.bits > 0 ? 1.0f / static_cast<float> (1 << (row.bits - 1)) : 0.0f;
        b.noise = row.noiseDb > -150.0 ? static_cast<float> (std::pow (10.0, row.noiseDb / 20.0) * 1.732) : 0.0f;
        // At rates below the hold rate every sample is held.
        b.hold = row.rateHz > 0.0 ? static_cast<float> (std::min (row.rateHz / fs, 1.0)) : 0.0f;
        b.release = static_cast<float> (std::exp (-1.0 / (0.3 * fs)));
    }
}

void ReverbEngine::runInput (const float* inLeft, const float* inRight, int m)
{
    const auto& b = block;
    auto& c = chunk;
    for (int j = 0; j < m; ++j)
    {
        inputGain += (b.inputTarget - inputGain) * 0.002f;
        diffusion += (b.diffusionTarget - diffusion) * 0.001f;
        preDelaySamples += (b.preDelayTarget - preDelaySamples) * 0.001f;
        c.diffusionAt[j] = diffusion;

        float l = inLeft[j], r = inRight[j];
        if (b.mono)
            l = r = (l + r) * 0.5f;
        if (b.eqPre)
        {
            l = inputLowPassLeft.process (inputHighPassLeft.process (l));
            r = inputLowPassRight.process (inputHighPassRight.process (r));
        }
        preDelayLeft.write (inputGain * l);
        preDelayRight.write (inputGain * r);
        c.left[j] = preDelayLeft.read (preDelaySamples + 1.0f);
        c.right[j] = preDelayRight.read (preDelaySamples + 1.0f);
    }

    for (int k = 0; k < diffuserStages; ++k)
    {
        if (k == 3)
        {
            // Early reflections are tapped halfway through the diffusers.
            const int startLeft = earlyLeft.writeIndex, startRight = earlyRight.writeIndex;
            writeChunk (earlyLeft, c.left.data(), m);
            writeChunk (earlyRight, c.right.data(), m);
            sumTaps (earlyLeft, startLeft - 1, earlyDelayLeft.data(), earlyGainLeft.data(), earlyCount, c.earlyL.data(), m);
            sumTaps (earlyRight, startRight - 1, earlyDelayRight.data(), earlyGainRight.data(), earlyCount, c.earlyR.data(), m);
        }
        const auto diffusionAt = [d = c.diffusionAt.data()] (int j) { return d[j]; };
        allpassChunk (diffuserLeft[k], diffuserLengthLeft[k], diffusionAt, c.left.data(), m);
        allpassChunk (diffuserRight[k], diffuserLengthRight[k], diffusionAt, c.right.data(), m);
    }

    for (int j = 0; j < m; ++j)
    {
        preTankLeft.write (c.left[j]);
        preTankRight.write (c.right[j]);
        c.left[j] = preTankLeft.read (preTankDelay);
        c.right[j] = preTankRight.read (preTankDelay);
    }

    if (b.reverse)
    {
        const int startLeft = reverseLeft.writeIndex, startRight = reverseRight.writeIndex;
        writeChunk (reverseLeft, c.left.data(), m);
        writeChunk (reverseRight, c.right.data(), m);
        sumTaps (reverseLeft, startLeft, reverseDelayLeft.data(), reverseGain.data(), reverseTaps, c.cloudL.data(), m);
        sumTaps (reverseRight, startRight, reverseDelayRight.data(), reverseGain.data(), reverseTaps, c.cloudR.data(), m);
    }

    if (b.bloom)
    {
        for (int k = 0; k < bloomStages; ++k)
        {
            const auto bloomGain = [] (int) { return 0.6f; };
            allpassChunk (bloomLeft[k], bloomLength[k], bloomGain, c.left.data(), m);
            allpassChunk (bloomRight[k], bloomRightScale * bloomLength[k], bloomGain, c.right.data(), m);
        }
    }

    if (character >= 0)
    {
        for (int j = 0; j < m; ++j)
        {
            c.left[j] = vintageLowPass[0].process (c.left[j]);
            c.right[j] = vintageLowPass[1].process (c.right[j]);
        }
    }
}

template <int N>
void ReverbEngine::updateModulation (float* offset, float* increment)
{
    const auto& b = block;
    const float follow = std::min (16.0f * b.randomSmoothing, 1.0f);
    for (int i = 0; i < N; ++i)
    {
        float m = modSin[i];
        if (b.randomModulation)
        {
            randomValue[i] += (randomTarget[i] - randomValue[i]) * follow;
            m = randomValue[i];
        }
        const float c = modCos[i], s = modSin[i];
        modCos[i] = c * b.cosTheta[i] - s * b.sinTheta[i];
        modSin[i] = s * b.cosTheta[i] + c * b.sinTheta[i];
        increment[i] = ((m + 1.0f) * b.depth - offset[i]) / 16.0f;
    }
}

template <int N>
void ReverbEngine::runTank (int m)
{
    const auto& b = block;
    auto& c = chunk;
    const auto& k = lineConstants;

    float* const lines = tankLines.buffer.data();
    float* const allpass = tankAllpass.buffer.data();
    const int lineMask = tankLines.mask, allpassMask = tankAllpass.mask;
    const float apGain = tankAllpassGain;

    // Working copies in locals, so the compiler sees no aliasing and keeps
    // the per-line arithmetic in SIMD registers.
    alignas (64) float offset[N], increment[N], splitState[N], dampState[N];
    alignas (64) float h[N], next[N], frac[N], v[N], tapped[N], a[N], toAllpass[N], toLine[N];
    alignas (64) int whole[N];
    std::copy_n (modOffset.begin(), N, offset);
    std::copy_n (modIncrement.begin(), N, increment);
    std::copy_n (splitFilter.state.begin(), N, splitState);
    std::copy_n (dampFilter.state.begin(), N, dampState);

    for (int j = 0; j < m; ++j)
    {
        // Every 16 samples, counted across blocks so the speed does not depend on the block size.
        if (modCountdown == 0)
        {
            modCountdown = 16;
            if (b.modulate > 0.0f)
                updateModulation<N> (offset, increment);
        }
        --modCountdown;

        const int w = tankLines.writeIndex;
        for (int i = 0; i < N; ++i)
        {
            offset[i] += increment[i] * b.modulate;
            const float position = b.readBase[i] + offset[i] * b.modulate;
            whole[i] = static_cast<int> (position);
            frac[i] = position - static_cast<float> (whole[i]);
        }
        for (int i = 0; i < N; ++i)
        {
            h[i] = lines[((w - whole[i]) & lineMask) * N + i];
            next[i] = lines[((w - whole[i] - 1) & lineMask) * N + i];
        }
        for (int i = 0; i < N; ++i)
            h[i] += (next[i] - h[i]) * frac[i];

        for (int i = 0; i < N; ++i)
        {
            const float low = (1.0f - splitFilter.coefficient[i]) * h[i] + splitFilter.coefficient[i] * splitState[i];
            splitState[i] = low;
            const float damp = dampFilter.coefficient[i];
            const float y = (lineGain[i] * (h[i] - low) + lowGain[i] * low) * (1.0f - damp) + damp * dampState[i];
            dampState[i] = y;
            v[i] = y;
        }

        for (int i = 0; i < N; ++i)
            tapped[i] = k.tapLeft[i] * h[i];
        float tapL = sumLines<N> (tapped);
        for (int i = 0; i < N; ++i)
            tapped[i] = k.tapRight[i] * h[i];
        float tapR = sumLines<N> (tapped);

        hadamard<N> (v);

        const float I = c.left[j], J = c.right[j], s = shimmerOut;
        const int aw = tankAllpass.writeIndex;
        for (int i = 0; i < N; ++i)
            a[i] = allpass[((aw - allpassLength[i]) & allpassMask) * N + i];
        for (int i = 0; i < N; ++i)
        {
            const float u = k.fromShimmer[i] * s + k.fromI[i] * I + k.fromJ[i] * J + v[i] + apGain * a[i];
            toAllpass[i] = u;
            toLine[i] = a[i] - apGain * u;
        }
        std::copy_n (toAllpass, N, allpass + aw * N);
        std::copy_n (toLine, N, lines + w * N);
        tankAllpass.writeIndex = (aw + 1) & allpassMask;
        tankLines.writeIndex = (w + 1) & lineMask;

        if (b.shimmerLevel > 0.0f)
            runShimmer (tapL + tapR);
        else
            shimmerOut = 0.0f;

        if (tapBlend > 0.0f)
        {
            const float mean = (tapL + tapR) * 0.5f;
            tapL += (mean - tapL) * tapBlend;
            tapR += (mean - tapR) * tapBlend;
        }
        c.tapL[j] = tapL;
        c.tapR[j] = tapR;
    }

    std::copy_n (offset, N, modOffset.begin());
    std::copy_n (increment, N, modIncrement.begin());
    std::copy_n (splitState, N, splitFilter.state.begin());
    std::copy_n (dampState, N, dampFilter.state.begin());
}

void ReverbEngine::runShimmer (float tapSum)
{
    const auto& b = block;
    const float x = tapSum * b.tapScale * 0.5f;
    // The shifter hears only what lies above about 250 Hz.
    shimmerLowState = (1.0f - shimmerLowCoefficient) * x + shimmerLowCoefficient * shimmerLowState;
    shimmerLine.write (x - shimmerLowState);

    shimmerPhase += b.shimmerStep;
    if (shimmerPhase >= 1.0f)
        shimmerPhase -= 1.0f;
    float q = shimmerPhase + 0.5f;
    if (q >= 1.0f)
        q -= 1.0f;

    const float a = shimmerLine.read ((1.0f - shimmerPhase) * shimmerLength + 2.0f);
    const float c = shimmerLine.read ((1.0f - q) * shimmerLength + 2.0f);
    const float w1 = 1.0f - std::abs (2.0f * shimmerPhase - 1.0f);
    const float w2 = 1.0f - std::abs (2.0f * q - 1.0f);
    shimmerOut = std::tanh (2.0f * (w1 * a + w2 * c)) * b.shimmerLevel * 0.5f;
}

void ReverbEngine::runOutput (float* outLeft, float* outRight, int m)
{
    const auto& b = block;
    const auto& c = chunk;
    const float reverseLate = b.lateGain * 0.15f * b.tapScale;

    for (int j = 0; j < m; ++j)
    {
        float L, R;
        if (b.reverse)
        {
            L = reverseLate * c.tapL[j] + 1.2f * c.cloudL[j];
            R = reverseLate * c.tapR[j] + 1.2f * c.cloudR[j];
        }
        else
        {
            L = (b.directGain * c.left[j] + b.tapScale * c.tapL[j]) * b.lateGain + b.earlyGain * c.earlyL[j];
            R = (b.directGain * c.right[j] + b.tapScale * c.tapR[j]) * b.lateGain + b.earlyGain * c.earlyR[j];
        }

        if (character >= 0)
        {
            if (b.hold > 0.0f)
            {
                holdPhase += b.hold;
                if (holdPhase >= 1.0f)
                {
                    heldLeft = L;
                    heldRight = R;
                    holdPhase -= 1.0f;
                }
                L = heldLeft;
                R = heldRight;
            }
            L = vintageLowPass[3].process (vintageLowPass[2].process (L));
            R = vintageLowPass[5].process (vintageLowPass[4].process (R));
            if (b.quantum > 0.0f)
            {
                L = quantise (L, b.quantum);
                R = quantise (R, b.quantum);
            }
            noiseEnvelope = std::max (noiseEnvelope * b.release, std::abs (L) + std::abs (R));
            if (b.noise > 0.0f && noiseEnvelope > 0.000001f)
            {
                const float a = std::min (30.0f * noiseEnvelope, 1.0f) * b.noise;
                const auto s1 = lcg::step (noiseSeed), s2 = lcg::step (s1);
                noiseSeed = s2;
                L += lcg::noise16 (s1) * a;
                R += lcg::noise16 (s2) * a;
            }
        }

        if (! b.eqPre)
        {
            L = inputLowPassLeft.process (inputHighPassLeft.process (L));
            R = inputLowPassRight.process (inputHighPassRight.process (R));
        }
        L = airShelfLeft.process (L);
        R = airShelfRight.process (R);

        const float mid = (L + R) * 0.5f, side = (L - R) * 0.5f * b.width;
        outLeft[j] = mid + side;
        outRight[j] = mid - side;
    }
}

void ReverbEngine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int n, const ReverbBlockParams& p)
{
    if (! prepared)
    {
        if (n > 0)
        {
            std::fill (outLeft, outLeft + n, 0.0f);
            std::fill (outRight, outRight + n, 0.0f);
        }
        return;
    }

    ScopedFlushDenormals noDenormals;
    configure (p);
    beginBlock (p, std::max (n, 0));

    for (int start = 0; start < n; start += chunkSize)
    {
        const int m = std::min (chunkSize, n - start);
        runInput (inLeft + start, inRight + start, m);
        if (lineCount == 16)
            runTank<16> (m);
        else
            runTank<8> (m);
        runOutput (outLeft + start, outRight + start, m);
    }
}

std::size_t ReverbEngine::memoryBytes() const
{
    std::size_t floats = tankLines.buffer.size() + tankAllpass.buffer.size();
    for (const auto* line : { &preDelayLeft, &preDelayRight, &earlyLeft, &earlyRight, &preTankLeft, &preTankRight,
                              &shimmerLine, &reverseLeft, &reverseRight })
        floats += line->buffer.size();
    for (const auto* bank : { &diffuserLeft, &diffuserRight })
        for (const auto& line : *bank)
            floats += line.buffer.size();
    for (const auto* bank : { &bloomLeft, &bloomRight })
        for (const auto& line : *bank)
            floats += line.buffer.size();
    return sizeof (ReverbEngine) + floats * sizeof (float);
}
