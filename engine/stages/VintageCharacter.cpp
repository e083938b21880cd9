/*
 * Sets up one VINTAGE character row at a time: configure chooses the row and designs the low-pass
 * filters, beginBlock turns the row's bits, noise, hold rate and gate release into per-sample
 * values, and reset clears the filter and hold state. A row below 0 makes configure and beginBlock
 * return early and leave their earlier values in place.
 */
#include "engine/stages/VintageCharacter.h"

#include "engine/AlgorithmTables.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

void VintageCharacter::configure (int characterRow, double fs)
{
    row = characterRow;
    if (row < 0)
        return;
    // The row's cutoff is capped at 0.45 of the sample rate, so at 44.1 kHz no cutoff goes above
    // about 19.8 kHz.
    const double cutoff = std::min (0.45 * fs, algorithms::characters[static_cast<size_t> (row)].cutoffHz);
    const auto input = lowPassCoefficients (fs, cutoff, 0.7071);
    // The output runs two stages per side with Q 0.5412 and 1.3066, the pair used in a
    // fourth-order Butterworth cascade; the input uses one stage at Q 0.7071.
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
    // The bits are read as a signed range, so 12 bits give a step of 1/2048.
    quantum = r.bits > 0 ? 1.0f / static_cast<float> (1 << (r.bits - 1)) : 0.0f;
    noise = r.noiseDb > -150.0 ? static_cast<float> (std::pow (10.0, r.noiseDb / 20.0) * 1.732) : 0.0f;
    // At rates below the hold rate every sample is held.
    hold = r.rateHz > 0.0 ? static_cast<float> (std::min (r.rateHz / fs, 1.0)) : 0.0f;
    // A gate release with a time constant of 0.3 s.
    release = static_cast<float> (std::exp (-1.0 / (0.3 * fs)));
}

void VintageCharacter::reset()
{
    // The noise seed is not reset, so the noise sequence carries on from where it was.
    for (auto& f : lowPass)
        f.reset();
    heldLeft = heldRight = holdPhase = noiseEnvelope = 0.0f;
}
