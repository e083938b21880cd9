#pragma once

#include "engine/Biquad.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

#include <array>
#include <cstdint>

// The VINTAGE algorithms' colour: a low-pass before the tank, and on the
// output sample-and-hold, a steeper low-pass, bit reduction and noise gated
// by the signal.
class VintageCharacter
{
public:
    // A character row, or -1 for none; filter states are kept.
    void configure (int row, double fs);

    // The row's hold rate, quantiser, noise and gate release for this block.
    void beginBlock (double fs);

    void reset();

    bool active() const { return row >= 0; }
    int character() const { return row; }

    [[gnu::always_inline]] void processInput (float* l, float* r, int m)
    {
        processPairs<1> ({ &lowPass[0] }, { &lowPass[1] }, l, r, m);
    }

    [[gnu::always_inline]] void processOutput (float* l, float* r, int m)
    {
        if (hold > 0.0f)
        {
            for (int j = 0; j < m; ++j)
            {
                holdPhase += hold;
                if (holdPhase >= 1.0f)
                {
                    heldLeft = l[j];
                    heldRight = r[j];
                    holdPhase -= 1.0f;
                }
                l[j] = heldLeft;
                r[j] = heldRight;
            }
        }
        processPairs<2> ({ &lowPass[2], &lowPass[3] }, { &lowPass[4], &lowPass[5] }, l, r, m);
        if (quantum > 0.0f)
        {
            for (int j = 0; j < m; ++j)
            {
                l[j] = quantise (l[j], quantum);
                r[j] = quantise (r[j], quantum);
            }
        }
        for (int j = 0; j < m; ++j)
        {
            float L = l[j], R = r[j];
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

private:
    // Nearest step, halves away from zero; the integer conversion is far
    // cheaper than std::round, and the clamp keeps it inside 32 bits, so it
    // vectorises.
    [[gnu::always_inline]] static float quantise (float x, float step)
    {
        const float steps = std::clamp (x / step, -1.0e9f, 1.0e9f);
        return static_cast<float> (static_cast<int> (steps + std::copysign (0.5f, steps))) * step;
    }

    int row = -1;
    // Input left, input right, output left (two stages), output right (two stages).
    std::array<Biquad, 6> lowPass;
    float holdPhase = 0.0f, heldLeft = 0.0f, heldRight = 0.0f;
    float noiseEnvelope = 0.0f;
    std::uint32_t noiseSeed = 12345;
    float quantum = 0.0f, noise = 0.0f, hold = 0.0f, release = 0.0f;
};
