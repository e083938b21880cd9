/*
 * Runs a feedback network of 8 or 16 delay lines. Each sample reads every line at a modulated,
 * interpolated position, splits it at about 250 Hz so each band gets its own decay gain, and damps
 * it. The lines are then mixed with a Hadamard transform, the inputs and the shimmer are added,
 * and each sum passes through its own allpass back into its line. prepare must run first.
 * configure sets the lengths, setDecay and setModulation run once per block, and process then runs
 * a chunk. Both buffers hold N interleaved floats per frame.
 */
#include "engine/stages/Tank.h"

#include "engine/ChunkOps.h"
#include "engine/Hadamard.h"
#include "engine/Random.h"
#include "engine/Vector.h"
#include "engine/stages/Shimmer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The 8-wide loop body is only ever inlined into the AVX2 build, so passing
// its vectors by value never meets the baseline ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    constexpr int tankMargin = 8, allpassMargin = 12;
    // An offset can reach twice the depth, so configure keeps twice this many seconds of samples
    // free at the top of the lines.
    constexpr double maxModulationSeconds = 0.0025;   // the largest modulation depth

    // Output tap signs and feedback routing of each tank line.
    constexpr unsigned leftSigns = 0x6996, rightSigns = 0x5A5A;

    struct LineConstants
    {
        alignas (64) Tank::LineValues tapLeft {}, tapRight {};      // +-1
        alignas (64) Tank::LineValues fromI {}, fromJ {};           // +-0.5 or 0
        alignas (64) Tank::LineValues fromShimmer {};               // +-0.5
    };

    constexpr LineConstants makeLineConstants()
    {
        LineConstants c;
        for (int i = 0; i < Tank::maxLines; ++i)
        {
            const auto k = static_cast<size_t> (i);
            c.tapLeft[k] = ((leftSigns >> i) & 1u) != 0 ? 1.0f : -1.0f;
            c.tapRight[k] = ((rightSigns >> i) & 1u) != 0 ? 1.0f : -1.0f;
            const float sign = (i & 2) != 0 ? -1.0f : 1.0f;
            c.fromI[k] = (i & 1) == 0 ? 0.5f * sign : 0.0f;
            c.fromJ[k] = (i & 1) != 0 ? 0.5f * sign : 0.0f;
            c.fromShimmer[k] = (i & 4) != 0 ? -0.5f : 0.5f;
        }
        return c;
    }

    constexpr LineConstants lineConstants = makeLineConstants();

    // A fixed pairwise sum, so it vectorises without reordering between runs.
    template <int N>
    float sumLines (const float* x)
    {
        // For N = 8 this adds ((x0+x1)+(x2+x3))+((x4+x5)+(x6+x7)).
        if constexpr (N == 1)
            return x[0];
        else
            return sumLines<N / 2> (x) + sumLines<N / 2> (x + N / 2);
    }
}

// Sizes the lines for 1.708 s and the allpasses for 12.8 ms at fs. Sets the split one-pole to
// about 250 Hz and the damping to zero until setDecay runs. Starts line i's modulation rotator at
// i/16 of a turn.
void Tank::prepare (double fs)
{
    sampleRate = fs;
    tankLines.resize (chunk::samplesFor (1.708, fs), tankMargin);
    tankAllpass.resize (chunk::samplesFor (0.0128, fs), allpassMargin);

    splitFilter.coefficient.fill (static_cast<float> (std::exp (-2.0 * std::numbers::pi * 250.0 / fs)));
    dampFilter.coefficient.fill (0.0f);
    for (int i = 0; i < maxLines; ++i)
    {
        const auto k = static_cast<size_t> (i);
        modCos[k] = static_cast<float> (std::cos (2.0 * std::numbers::pi * i / 16.0));
        modSin[k] = static_cast<float> (std::sin (2.0 * std::numbers::pi * i / 16.0));
        modRate[k] = 0.83f + 0.037f * static_cast<float> ((7 * i) % 11);
    }
}

// Silences the buffers and the filter states but leaves the modulation where it is.
void Tank::clear()
{
    tankLines.clear();
    tankAllpass.clear();
    splitFilter.state.fill (0.0f);
    dampFilter.state.fill (0.0f);
}

// Does clear, then also zeroes the random walk, the offsets and the countdown, so the next sample
// starts a fresh 16-sample update.
void Tank::reset()
{
    clear();
    randomValue.fill (0.0f);
    randomTarget.fill (0.0f);
    modOffset.fill (0.0f);
    modIncrement.fill (0.0f);
    modCountdown = 0;
}

bool Tank::isSilent() const
{
    // Looks only at the tank lines, not at the allpass buffer or the filter states.
    return std::ranges::all_of (tankLines.buffer, [] (float v) { return v == 0.0f; });
}

// Sets the line count and each line's allpass and delay lengths in samples from the shape. A
// classic shape spaces the lines geometrically from minMs to maxMs, scaled by sizeScale. A cosmic
// shape follows its law, scaled by spread. When structural, the lengths jump at once; otherwise
// setDecay glides them. Returns the smallest cosmic G, or 10 for a classic shape.
double Tank::configure (const Shape& s, bool structural)
{
    lines = s.lines;
    tankLines.setLines (lines);
    tankAllpass.setLines (lines);

    const double fs = sampleRate, B = s.sizeScale;
    // Reads never reach past the buffer, also at the widest modulation swing.
    const float longestLine = tankLines.longestDelay (tankMargin) - static_cast<float> (std::ceil (2.0 * maxModulationSeconds * fs));
    const int longestAllpass = static_cast<int> (tankAllpass.longestDelay (allpassMargin));

    double smallestG = 10.0;
    for (int i = 0; i < lines; ++i)
    {
        // F runs from 0 for the first line to 1 for the last.
        const double F = static_cast<double> (i) / (lines - 1);
        double allpass = 0.0, length = 0.0;
        if (s.family != Family::cosmic)
        {
            const auto& r = *s.classicRow;
            // G in ms: the geometric step between minMs and maxMs, jittered by up to ±2.1 % per
            // line.
            const double G = r.minMs * std::pow (r.maxMs / r.minMs, F) * (1.0 + 0.021 * std::sin (2.3 * i + 0.7));
            allpass = std::max (2.0, std::round (std::min (0.11 * G, 8.0) * B * 0.001 * fs));
            length = std::round (std::max (G * B * 0.001 * fs - allpass, 4.0));
        }
        else
        {
            // warp bends each line's length by up to ±60 % around the law's value.
            const double G = (1.0 + 0.6 * s.warp * std::sin (1.7 * i + 0.3)) * algorithms::cosmicLaw (s.cosmicRow->law, i, F);
            const double H = G * s.spread;
            allpass = std::max (2.0, std::round (std::min (0.05 * H, 6.0) * 0.001 * fs));
            // Here the allpass is added on top: the line alone lasts H ms, and at least 4 samples.
            length = std::round (std::max (H * 0.001 * fs, 4.0));
            smallestG = std::min (smallestG, G);
        }
        const auto k = static_cast<size_t> (i);
        // Both lengths are held within what the buffers can give.
        allpassLengths[k] = std::min (static_cast<int> (allpass), longestAllpass);
        targetLengths[k] = std::min (static_cast<float> (length), longestLine);
        if (structural)
            currentLengths[k] = targetLengths[k];
    }
    return smallestG;
}

// Runs once per block. Glides each line's length 5 % of the way to its target, snapping to it
// within 0.01 samples. Then sets the gains so that one pass through allpass plus line loses its
// share of 60 dB: over T seconds for the high band and over Tl for the low band. The damping
// one-pole pulls the top towards a Th decay. While frozen the loop is lossless.
void Tank::setDecay (double T, double Th, double Tl, bool frozen)
{
    const double fs = sampleRate;
    // Per-line gains in double: short decays against long lines underflow in float.
    for (size_t i = 0; i < static_cast<size_t> (lines); ++i)
    {
        currentLengths[i] += (targetLengths[i] - currentLengths[i]) * 0.05f;
        if (std::abs (targetLengths[i] - currentLengths[i]) < 0.01f)
            currentLengths[i] = targetLengths[i];

        if (frozen)
        {
            lineGains[i] = 1.0f;
            lowGains[i] = 1.0f;
            dampFilter.coefficient[i] = 0.0f;
            continue;
        }
        const double t = (allpassLengths[i] + static_cast<double> (currentLengths[i])) / fs;
        // 20·log10(g) = −60·t/T. For T = 2 s and t = 0.05 s this gives −0.075, so g ≈ 0.841.
        const double gainDb = -3.0 * t / T;                        // log10 of the line gain
        const double g = std::pow (10.0, gainDb);
        // h = 10^(-3t/Th) / g, worked as one exponent so it stays finite when g is tiny.
        const double h = std::min (std::pow (10.0, -3.0 * t / Th - gainDb), 1.0);
        // h is the extra loss for the top. The coefficient (1 − h)/(1 + h) is 0 when h = 1. With
        // Th = 1 s in the example above, h ≈ 0.841 and the coefficient is about 0.086.
        lineGains[i] = g < 1.0e-30 ? 0.0f : static_cast<float> (g);
        // Clamped below 1: a coefficient that rounds to 1 would freeze the one-pole.
        dampFilter.coefficient[i] = static_cast<float> (std::min ((1.0 - h) / (1.0 + h), 0.999));
        // The band below the split decays over Tl instead; its gain never exceeds 1.
        lowGains[i] = static_cast<float> (std::min (std::pow (10.0, -3.0 * t / Tl), 1.0));
    }
}

// Runs once per block, with n the block's sample count. Sets the depth in samples and each line's
// rotation step. For random modulation it also draws new targets once every 1/rate seconds.
void Tank::setModulation (float modDepth, float rate, bool random, int n)
{
    const double fs = sampleRate;
    depth = modDepth;
    modulate = depth > 0.0f ? 1.0f : 0.0f;
    randomModulation = random;
    // Without modulation the read base is floored, so the fraction is 0 and the interpolation
    // returns a stored sample exactly.
    for (size_t i = 0; i < maxLines; ++i)
        readBase[i] = depth > 0.0f ? currentLengths[i] : std::floor (currentLengths[i]);

    for (size_t i = 0; i < maxLines; ++i)
    {
        // The rotators turn once every 16 samples. A step of 2π · 16 · modRate · rate / fs
        // therefore gives a sine at modRate × rate Hz.
        const double theta = modRate[i] * rate * 32.0 * std::numbers::pi / fs;
        cosTheta[i] = static_cast<float> (std::cos (theta));
        sinTheta[i] = static_cast<float> (std::sin (theta));
        // Renormalising once per block stops float rounding from slowly growing or shrinking each
        // rotator's amplitude.
        const float length = std::hypot (modCos[i], modSin[i]);
        if (length > 0.0f)
        {
            modCos[i] /= length;
            modSin[i] /= length;
        }
    }
    // A per-sample easing rate. updateModulation uses 16 times this, capped at 1, because it runs
    // once every 16 samples.
    randomSmoothing = std::min (static_cast<float> (6.0 * rate / fs), 1.0f);

    if (random)
    {
        randomPhase += static_cast<float> (n * rate / fs);
        if (randomPhase >= 1.0f)
        {
            // Keeps only the fraction of the phase and gives every line a new target of 2·next −
            // 1.
            randomPhase -= std::floor (randomPhase);
            for (auto& target : randomTarget)
                target = 2.0f * lcg::next (randomSeed) - 1.0f;
        }
    }
}

template <int N>
void Tank::updateModulation (float* offset, float* increment)
{
    const float follow = std::min (16.0f * randomSmoothing, 1.0f);
    for (size_t i = 0; i < N; ++i)
    {
        float m = modSin[i];
        if (randomModulation)
        {
            randomValue[i] += (randomTarget[i] - randomValue[i]) * follow;
            m = randomValue[i];
        }
        const float c = modCos[i], s = modSin[i];
        modCos[i] = c * cosTheta[i] - s * sinTheta[i];
        modSin[i] = s * cosTheta[i] + c * sinTheta[i];
        increment[i] = ((m + 1.0f) * depth - offset[i]) / 16.0f;
    }
}

void Tank::process (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer)
{
    // A line count of 16 takes the 16-line loop; any other count runs 8 lines.
    switch (path)
    {
        case CodePath::plain:
            return lines == 16 ? runPlain<16> (I, J, tapL, tapR, m, shimmer) : runPlain<8> (I, J, tapL, tapR, m, shimmer);
        case CodePath::sse2:
            return lines == 16 ? runSse2<16> (I, J, tapL, tapR, m, shimmer) : runSse2<8> (I, J, tapL, tapR, m, shimmer);
        case CodePath::avx2:
            return lines == 16 ? runAvx2<16> (I, J, tapL, tapR, m, shimmer) : runAvx2<8> (I, J, tapL, tapR, m, shimmer);
    }
}

template <int N>
void Tank::runSse2 (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer)
{
    run<N, 4> (I, J, tapL, tapR, m, shimmer);
}

template <int N>
QUARNE_AVX2 void Tank::runAvx2 (const float* I, const float* J, float* tapL, float* tapR, int m, Shimmer& shimmer)
{
    run<N, 8> (I, J, tapL, tapR, m, shimmer);
}

// The reference: every step of a sample as a loop over the lines.
template <int N>
void Tank::runPlain (const float* I, const float* J, float* tapLeft, float* tapRight, int m, Shimmer& shimmer)
{
    const auto& k = lineConstants;

    float* const lineData = tankLines.buffer.data();
    float* const allpassData = tankAllpass.buffer.data();
    const int lineMask = tankLines.mask, allpassMask = tankAllpass.mask;

    // Locals hold the state for the chunk, and the members get it back after the last sample.
    alignas (64) float offset[N], increment[N], splitState[N], dampState[N];
    alignas (64) float h[N], next[N], frac[N], v[N], tapped[N], a[N], toAllpass[N], toLine[N];
    alignas (64) int whole[N];
    std::copy_n (modOffset.begin(), N, offset);
    std::copy_n (modIncrement.begin(), N, increment);
    std::copy_n (splitFilter.state.begin(), N, splitState);
    std::copy_n (dampFilter.state.begin(), N, dampState);

    for (int j = 0; j < m; ++j)
    {
        // Every 16 samples, counted across blocks so the sound does not depend on the block size.
        if (modCountdown == 0)
        {
            modCountdown = 16;
            if (modulate > 0.0f)
                updateModulation<N> (offset, increment);
        }
        --modCountdown;

        const int w = tankLines.writeIndex;
        for (int i = 0; i < N; ++i)
        {
            // The offset moves by its increment each sample. Both are multiplied by modulate, so
            // with no modulation the read sits on readBase.
            offset[i] += increment[i] * modulate;
            const float position = readBase[static_cast<size_t> (i)] + offset[i] * modulate;
            whole[i] = static_cast<int> (position);
            frac[i] = position - static_cast<float> (whole[i]);
        }
        for (int i = 0; i < N; ++i)
        {
            // Line i of frame f sits at f × N + i. Reading w − whole and the frame one older, then
            // interpolating by frac, gives a delay of whole + frac frames behind the frame written
            // this sample.
            h[i] = lineData[((w - whole[i]) & lineMask) * N + i];
            next[i] = lineData[((w - whole[i] - 1) & lineMask) * N + i];
        }
        for (int i = 0; i < N; ++i)
            h[i] += (next[i] - h[i]) * frac[i];

        for (size_t i = 0; i < N; ++i)
        {
            // A one-pole low-pass at about 250 Hz splits h. The line gain scales the part above it
            // and the low gain the part below, and the damping one-pole then smooths the sum.
            const float low = (1.0f - splitFilter.coefficient[i]) * h[i] + splitFilter.coefficient[i] * splitState[i];
            splitState[i] = low;
            const float damp = dampFilter.coefficient[i];
            const float y = (lineGains[i] * (h[i] - low) + lowGains[i] * low) * (1.0f - damp) + damp * dampState[i];
            dampState[i] = y;
            v[i] = y;
        }

        // The output taps take the line values before any filtering, signed per line and summed in
        // the fixed tree.
        for (size_t i = 0; i < N; ++i)
            tapped[i] = k.tapLeft[i] * h[i];
        const float tapL = sumLines<N> (tapped);
        for (size_t i = 0; i < N; ++i)
            tapped[i] = k.tapRight[i] * h[i];
        const float tapR = sumLines<N> (tapped);

        // The mix acts only on the filtered values.
        hadamard<N> (v);

        const float x = I[j], y = J[j], s = shimmer.output();
        const int aw = tankAllpass.writeIndex;
        // Each allpass is read allpassLengths frames behind its write index, before this sample's
        // write.
        for (size_t i = 0; i < N; ++i)
            a[i] = allpassData[((aw - allpassLengths[i]) & allpassMask) * N + static_cast<int> (i)];
        for (size_t i = 0; i < N; ++i)
        {
            // u = input + g·a goes into the allpass line and a − g·u into the tank line. Together
            // these form one allpass stage per line.
            const float u = k.fromShimmer[i] * s + k.fromI[i] * x + k.fromJ[i] * y + v[i] + apGain * a[i];
            toAllpass[i] = u;
            toLine[i] = a[i] - apGain * u;
        }
        // Both writes land on the current frames. Only then do the indices step on, so the next
        // sample's reads see them.
        std::copy_n (toAllpass, N, allpassData + aw * N);
        std::copy_n (toLine, N, lineData + w * N);
        tankAllpass.writeIndex = (aw + 1) & allpassMask;
        tankLines.writeIndex = (w + 1) & lineMask;

        // The shimmer hears this sample's taps; its output enters the lines on the next sample.
        shimmer.process (tapL + tapR);
        tapLeft[j] = tapL;
        tapRight[j] = tapR;
    }

    // Writes the chunk's state back so the next call picks up where this one stopped.
    std::copy_n (offset, N, modOffset.begin());
    std::copy_n (increment, N, modIncrement.begin());
    std::copy_n (splitState, N, splitFilter.state.begin());
    std::copy_n (dampState, N, dampFilter.state.begin());
}

// The same steps on groups of W lines held in vector registers, in the same
// order of operations, so the result is the plain loop's bit for bit.
template <int N, int W>
[[gnu::always_inline]] inline void Tank::run (const float* I, const float* J, float* tapLeft, float* tapRight, int m, Shimmer& shimmer)
{
    using V = simd::Floats<W>;
    using VI = simd::Ints<W>;
    // G vectors of W lines each. shift multiplies a frame index by N (2^4 for 16 lines, 2^3 for 8)
    // when building gather indices.
    constexpr int G = N / W;
    constexpr int shift = N == 16 ? 4 : 3;
    const auto& k = lineConstants;

    float* const lineData = tankLines.buffer.data();
    float* const allpassData = tankAllpass.buffer.data();
    const int lineMask = tankLines.mask, allpassMask = tankAllpass.mask;

    V offset[G], increment[G], splitState[G], dampState[G];
    V base[G], splitC[G], splitRest[G], dampC[G], dampRest[G], highGain[G], lowBandGain[G];
    V tapLeftSign[G], tapRightSign[G], fromI[G], fromJ[G], fromShimmer[G];
    // lane gives each slot its line number, which is added to the frame offset for the gathers.
    VI lane[G], allpassBack[G];
    for (int g = 0; g < G; ++g)
    {
        const int at = g * W;
        offset[g] = simd::load<W> (modOffset.data() + at);
        increment[g] = simd::load<W> (modIncrement.data() + at);
        splitState[g] = simd::load<W> (splitFilter.state.data() + at);
        dampState[g] = simd::load<W> (dampFilter.state.data() + at);
        base[g] = simd::load<W> (readBase.data() + at);
        splitC[g] = simd::load<W> (splitFilter.coefficient.data() + at);
        // Everything fixed for the chunk is loaded once, including 1 − coefficient for both
        // one-poles.
        splitRest[g] = 1.0f - splitC[g];
        dampC[g] = simd::load<W> (dampFilter.coefficient.data() + at);
        dampRest[g] = 1.0f - dampC[g];
        highGain[g] = simd::load<W> (lineGains.data() + at);
        lowBandGain[g] = simd::load<W> (lowGains.data() + at);
        tapLeftSign[g] = simd::load<W> (k.tapLeft.data() + at);
        tapRightSign[g] = simd::load<W> (k.tapRight.data() + at);
        fromI[g] = simd::load<W> (k.fromI.data() + at);
        fromJ[g] = simd::load<W> (k.fromJ.data() + at);
        fromShimmer[g] = simd::load<W> (k.fromShimmer.data() + at);
        for (int i = 0; i < W; ++i)
        {
            lane[g][i] = at + i;
            allpassBack[g][i] = allpassLengths[static_cast<size_t> (at + i)];
        }
    }
    const float mod = modulate, gain = apGain;

    for (int j = 0; j < m; ++j)
    {
        if (modCountdown == 0)
        {
            modCountdown = 16;
            if (mod > 0.0f)
            {
                alignas (64) float o[N], inc[N];
                for (int g = 0; g < G; ++g)
                    simd::store (o + g * W, offset[g]);
                // updateModulation works on arrays, so the offsets go out to memory and the new
                // increments come back. It only reads the offsets.
                updateModulation<N> (o, inc);
                for (int g = 0; g < G; ++g)
                    increment[g] = simd::load<W> (inc + g * W);
            }
        }
        --modCountdown;

        const int w = tankLines.writeIndex, aw = tankAllpass.writeIndex;
        V h[G], v[G];
        for (int g = 0; g < G; ++g)
        {
            offset[g] += increment[g] * mod;
            const V position = base[g] + offset[g] * mod;
            const VI whole = __builtin_convertvector (position, VI);
            const V frac = position - __builtin_convertvector (whole, V);
            // Indices through memory: the loads then take them straight from
            // the store, with no lane-by-lane moves out of the vector.
            alignas (32) int newer[W], older[W];
            simd::store (newer, (((w - whole) & lineMask) << shift) + lane[g]);
            simd::store (older, (((w - whole - 1) & lineMask) << shift) + lane[g]);
            asm ("" : "+m" (newer), "+m" (older));
            alignas (32) float na[W], nb[W];
            for (int i = 0; i < W; ++i)
            {
                na[i] = lineData[newer[i]];
                nb[i] = lineData[older[i]];
            }
            const V a = simd::load<W> (na), b = simd::load<W> (nb);
            // The interpolation and the filters keep runPlain's order of operations.
            h[g] = a + (b - a) * frac;

            const V low = splitRest[g] * h[g] + splitC[g] * splitState[g];
            splitState[g] = low;
            const V y = (highGain[g] * (h[g] - low) + lowBandGain[g] * low) * dampRest[g] + dampC[g] * dampState[g];
            dampState[g] = y;
            v[g] = y;
        }

        V left[G], right[G];
        for (int g = 0; g < G; ++g)
        {
            left[g] = tapLeftSign[g] * h[g];
            right[g] = tapRightSign[g] * h[g];
        }
        const float tapL = simd::pairwiseSum<G, W> (left), tapR = simd::pairwiseSum<G, W> (right);

        hadamardVectors<N> (v);

        const float x = I[j], y = J[j], s = shimmer.output();
        for (int g = 0; g < G; ++g)
        {
            alignas (32) int at[W];
            // Allpass reads use each line's fixed length and happen before this sample's stores.
            simd::store (at, (((aw - allpassBack[g]) & allpassMask) << shift) + lane[g]);
            asm ("" : "+m" (at));
            alignas (32) float na[W];
            for (int i = 0; i < W; ++i)
                na[i] = allpassData[at[i]];
            const V a = simd::load<W> (na);
            const V u = fromShimmer[g] * s + fromI[g] * x + fromJ[g] * y + v[g] + gain * a;
            simd::store (allpassData + aw * N + g * W, u);
            // Each store fills W lines of the current frame.
            simd::store (lineData + w * N + g * W, a - gain * u);
        }
        tankAllpass.writeIndex = (aw + 1) & allpassMask;
        tankLines.writeIndex = (w + 1) & lineMask;

        shimmer.process (tapL + tapR);
        tapLeft[j] = tapL;
        tapRight[j] = tapR;
    }

    // Only the state that changes goes back to the members. readBase, the coefficients and the
    // gains were loaded read-only.
    for (int g = 0; g < G; ++g)
    {
        simd::store (modOffset.data() + g * W, offset[g]);
        simd::store (modIncrement.data() + g * W, increment[g]);
        simd::store (splitFilter.state.data() + g * W, splitState[g]);
        simd::store (dampFilter.state.data() + g * W, dampState[g]);
    }
}
