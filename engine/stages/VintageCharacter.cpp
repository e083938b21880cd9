#include "engine/stages/VintageCharacter.h"

#include "engine/AlgorithmTables.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Nearest step, halves away from zero; the integer conversion is far
    // cheaper than std::round on the baseline instruction set.
    float quantise (float x, float step)
    {
        const float steps = std::clamp (x / step, -1.0e9f, 1.0e9f);
        return static_cast<float> (static_cast<long long> (steps + std::copysign (0.5f, steps))) * step;
    }
}

void VintageCharacter::configure (int characterRow, double fs)
{
    row = characterRow;
    if (row < 0)
        return;
    const double cutoff = std::min (0.45 * fs, algorithms::characters[static_cast<size_t> (row)].cutoffHz);
    const auto input = lowPassCoefficients (fs, cutoff, 0.7071);
    const auto first = lowPassCoefficients (fs, cutoff, 0.5412);
    const auto second = lowPassCoefficients (fs, cutoff, 1.3066);
    lowPass[0].setCoefficients (input);
    lowPass[1].setCoefficients (input);
    lowPass[2].setCoefficients (first);
    lowPass[3].setCoefficients (second);
    lowPass[4].setCoefficients (first);
    lowPass[5].setCoefficients (second);
}

void VintageCharacter::beginBlock (double fs)
{
    if (row < 0)
        return;
    const auto& r = algorithms::characters[static_cast<size_t> (row)];
    quantum = r.bits > 0 ? 1.0f / static_cast<float> (1 << (r.bits - 1)) : 0.0f;
    noise = r.noiseDb > -150.0 ? static_cast<float> (std::pow (10.0, r.noiseDb / 20.0) * 1.732) : 0.0f;
    // At rates below the hold rate every sample is held.
    hold = r.rateHz > 0.0 ? static_cast<float> (std::min (r.rateHz / fs, 1.0)) : 0.0f;
    release = static_cast<float> (std::exp (-1.0 / (0.3 * fs)));
}

void VintageCharacter::reset()
{
    for (auto& f : lowPass)
        f.reset();
    heldLeft = heldRight = holdPhase = noiseEnvelope = 0.0f;
}

void VintageCharacter::processInput (float* l, float* r, int m)
{
    for (int j = 0; j < m; ++j)
    {
        l[j] = lowPass[0].process (l[j]);
        r[j] = lowPass[1].process (r[j]);
    }
}

void VintageCharacter::processOutput (float* l, float* r, int m)
{
    for (int j = 0; j < m; ++j)
    {
        float L = l[j], R = r[j];
        if (hold > 0.0f)
        {
            holdPhase += hold;
            if (holdPhase >= 1.0f)
            {
                heldLeft = L;
                heldRight = R;
                holdPhase -= 1.0f;
            }
            L = heldLeft;
            R = heldRight;
        }
        L = lowPass[3].process (lowPass[2].process (L));
        R = lowPass[5].process (lowPass[4].process (R));
        if (quantum > 0.0f)
        {
            L = quantise (L, quantum);
            R = quantise (R, quantum);
        }
        noiseEnvelope = std::max (noiseEnvelope * release, std::abs (L) + std::abs (R));
        if (noise > 0.0f && noiseEnvelope > 0.000001f)
        {
            const float a = std::min (30.0f * noiseEnvelope, 1.0f) * noise;
            const auto s1 = lcg::step (noiseSeed), s2 = lcg::step (s1);
            noiseSeed = s2;
            L += lcg::noise16 (s1) * a;
            R += lcg::noise16 (s2) * a;
        }
        l[j] = L;
        r[j] = R;
    }
}
