#pragma once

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

    struct Filter
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        float process (float x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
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

    Filter detector;
    Filter peakLeft, peakRight;

    void prepare (double fs);
    void reset();
    void process (float* wetLeft, float* wetRight,
                  const float* dryLeft, const float* dryRight,
                  const float* keyLeft, const float* keyRight,
                  int n, Amounts amounts) noexcept;
};
