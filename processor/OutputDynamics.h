#pragma once

#include "engine/Biquad.h"

// Gate, duck and mud guard on the wet signal of each sub-block. A plain
// record: prepared with the processor, used on the audio thread only.
struct OutputDynamics
{
    struct Amounts
    {
        float gate = 0.0f;     // 0..10
        float duck = 0.0f;     // 0..10
        float mudGuard = 0.0f; // 0..10
    };

    double sampleRate = 48000.0;
    float gateAttack = 0.0f, gateRelease = 0.0f, gateClose = 0.0f, gateOpen = 0.0f;
    float duckAttack = 0.0f, duckRelease = 0.0f;
    float mudAttack = 0.0f, mudRelease = 0.0f;

    float gateEnvelope = 0.0f;
    float duckEnvelope = 0.0f;
    float mudEnvelope = 0.0f;
    float gateGain = 1.0f;
    float mudCutDb = 0.0f;
    int holdCounter = 0;
    int updateCounter = 0; // kept modulo 32: only its phase matters

    // The floor last used while ducking, so that turning duck off releases
    // the cut smoothly instead of jumping back to full level.
    float duckFloor = 1.0f;

    Biquad detector;             // 300 Hz band-pass on the dry input
    Biquad peakLeft, peakRight;  // 300 Hz cut on the wet signal

    void prepare (double fs);
    void reset();
    void process (float* wetLeft, float* wetRight,
                  const float* dryLeft, const float* dryRight,
                  const float* keyLeft, const float* keyRight,
                  int n, Amounts amounts) noexcept;
};
