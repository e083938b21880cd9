#pragma once

#include "engine/Biquad.h"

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

    void processInput (float* l, float* r, int m);
    void processOutput (float* l, float* r, int m);

private:
    int row = -1;
    // Input left, input right, output left (two stages), output right (two stages).
    std::array<Biquad, 6> lowPass;
    float holdPhase = 0.0f, heldLeft = 0.0f, heldRight = 0.0f;
    float noiseEnvelope = 0.0f;
    std::uint32_t noiseSeed = 12345;
    float quantum = 0.0f, noise = 0.0f, hold = 0.0f, release = 0.0f;
};
