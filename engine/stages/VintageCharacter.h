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

    // One loop, so the filters' and the gate's recursions overlap.
    [[gnu::always_inline]] void processOutput (float* l, float* r, int m)
    {
        BiquadPairs<2> filters ({ &lowPass[2], &lowPass[3] }, { &lowPass[4], &lowPass[5] });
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
            filters.process (L, R);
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
        filters.store();
    }

private:
    // Nearest step, halves away from zero; the integer conversion is far
    // cheaper than std::round, and the clamp keeps it inside 32 bits.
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
