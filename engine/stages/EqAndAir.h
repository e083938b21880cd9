#pragma once

#include "engine/Biquad.h"

#include <algorithm>
#include <cmath>

// The low and high cut (before or after the reverb) and the +3 dB air shelf.
class EqAndAir
{
public:
    // The shelf was designed for the old rate: rebuild everything on the next block.
    void prepare()
    {
        cachedLowCut = cachedHighCut = -1.0f;
        cachedAir = false;
        airLeft = {};
        airRight = {};
    }

    void reset()
    {
        for (auto* f : { &highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight, &airLeft, &airRight })
            f->reset();
    }

    // New coefficients keep the filters' state, so sweeps do not click.
    void configure (float lowCut, float highCut, bool air, double fs)
    {
        if (std::abs (lowCut - cachedLowCut) > 0.001f * cachedLowCut || std::abs (highCut - cachedHighCut) > 0.001f * cachedHighCut)
        {
            cachedLowCut = lowCut;
            cachedHighCut = highCut;
            // Both corners stay below Nyquist: one above it makes the filter unstable.
            const auto hp = highPassCoefficients (fs, std::min (static_cast<double> (cachedLowCut), 0.45 * fs), 0.7071);
            const auto lp = lowPassCoefficients (fs, std::min (static_cast<double> (cachedHighCut), 0.45 * fs), 0.7071);
            highPassLeft.setCoefficients (hp);
            highPassRight.setCoefficients (hp);
            lowPassLeft.setCoefficients (lp);
            lowPassRight.setCoefficients (lp);
        }

        if (air != cachedAir || airLeft.b0 == 1.0f)
        {
            cachedAir = air;
            const BiquadCoefficients shelf = air ? highShelfCoefficients (fs, std::min (0.4 * fs, 10000.0), 3.0)
                                                 : BiquadCoefficients {};
            airLeft.setCoefficients (shelf);
            airRight.setCoefficients (shelf);
        }
    }

    // High-pass then low-pass, in place.
    [[gnu::always_inline]] void cut (float* l, float* r, int m)
    {
        processPairs<2> ({ &highPassLeft, &lowPassLeft }, { &highPassRight, &lowPassRight }, l, r, m);
    }

    // The air shelf, after the cut when it was not used before the reverb;
    // in one loop, so the filters' recursions overlap.
    [[gnu::always_inline]] void output (float* l, float* r, int m, bool cutToo)
    {
        if (cutToo)
            processPairs<3> ({ &highPassLeft, &lowPassLeft, &airLeft }, { &highPassRight, &lowPassRight, &airRight }, l, r, m);
        else
            processPairs<1> ({ &airLeft }, { &airRight }, l, r, m);
    }

    BiquadCoefficients airShelf() const { return airLeft.coefficients(); }

private:
    Biquad highPassLeft, highPassRight, lowPassLeft, lowPassRight, airLeft, airRight;
    float cachedLowCut = -1.0f, cachedHighCut = -1.0f;
    bool cachedAir = false;
};
