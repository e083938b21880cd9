/*
 * Shapes a wet stereo signal sample by sample with three gain stages: a gate driven by the dry
 * input's level with a hold time, a ducker driven by a key signal, and a 300 Hz peaking cut whose
 * depth follows a band-passed dry input. prepare turns time constants into one-pole coefficients
 * for the sample rate and then resets all running state. Until prepare runs the coefficients are
 * zero, so envelopes would follow their input instantly. Envelopes, counters, gains and filters
 * persist between process calls, so consecutive blocks join without steps.
 */
#include "processor/OutputDynamics.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double kMudHz = 300.0;
    constexpr float kGateThreshold = 0.0056f;
    constexpr float kSettled = 1.0e-6f;
    // The float recursion towards 1 stalls a few ulps short of it.
    constexpr float kGateSettled = 1.0e-5f;

    // One-pole smoothing factor exp(-1/(T·fs)). For example, T = 0.01 s at 48 kHz gives
    // exp(-1/480) ≈ 0.9979, so each sample closes about 0.2% of the remaining gap.
    float coefficient (double seconds, double fs) { return (float) std::exp (-1.0 / (seconds * fs)); }
}

void OutputDynamics::prepare (double fs)
{
    sampleRate = fs;
    gateAttack = coefficient (0.001, fs);
    gateRelease = coefficient (0.01, fs);
    gateClose = coefficient (0.02, fs);
    gateOpen = coefficient (0.001, fs);
    duckAttack = coefficient (0.01, fs);
    duckRelease = coefficient (0.3, fs);
    mudAttack = coefficient (0.005, fs);
    mudRelease = coefficient (0.15, fs);

    // The band-pass uses Q 0.8 and only feeds the mud envelope. It never touches the audio path.
    detector.setCoefficients (bandPassCoefficients (fs, kMudHz, 0.8));

    // Clears envelopes and filter memories so nothing from a previous rate or run leaks into the
    // next one.
    reset();
}

void OutputDynamics::reset()
{
    gateEnvelope = duckEnvelope = mudEnvelope = 0.0f;
    // The gate starts fully open, so audio is not muted before the envelope first rises.
    gateGain = 1.0f;
    mudCutDb = 0.0f;
    holdCounter = updateCounter = 0;
    duckFloor = 1.0f;
    detector.reset();
    peakLeft = {};
    peakRight = {};
}

void OutputDynamics::process (float* wetLeft, float* wetRight,
                              const float* dryLeft, const float* dryRight,
                              const float* keyLeft, const float* keyRight,
                              int n, Amounts amounts) noexcept
{
    // Amounts at or below 0.05 count as off, and the release branches below then take over.
    const bool gateOn = amounts.gate > 0.05f;
    const bool duckOn = amounts.duck > 0.05f;
    const auto gate = std::clamp (amounts.gate, 0.0f, 10.0f);
    const auto duck = std::clamp (amounts.duck, 0.0f, 10.0f);
    const auto mud = std::clamp (amounts.mudGuard, 0.0f, 10.0f);

    // Hold length in samples. Gate 0 gives 0.13 s and gate 10 gives 0.40 s, which is 19200 samples
    // at 48 kHz.
    const auto hold = (int) ((0.027 * gate + 0.13) * sampleRate);
    if (duckOn)
        duckFloor = std::pow (10.0f, -2.4f * duck / 20.0f);
    // Maximum mud cut in dB: 0 at mudGuard 0, 6 dB at 10.
    const auto depth = mud * 6.0f / 10.0f;

    for (int j = 0; j < n; ++j)
    {
        const auto xl = dryLeft[j], xr = dryRight[j];
        float g = 1.0f;

        if (gateOn)
        {
            const auto level = (std::abs (xl) + std::abs (xr)) * 0.5f;
            auto c = level > gateEnvelope ? gateAttack : gateRelease;
            gateEnvelope = (1.0f - c) * level + c * gateEnvelope;

            // Each sample above the threshold rearms the full hold, so the gate closes only after
            // the envelope has stayed below it for the whole hold time.
            if (gateEnvelope > kGateThreshold)
                holdCounter = hold;

            float target = 0.0f;
            if (holdCounter > 0)
            {
                --holdCounter;
                target = 1.0f;
            }

            // Rises with the fast opening coefficient and falls with the slower closing one.
            c = target > gateGain ? gateOpen : gateClose;
            gateGain = (1.0f - c) * target + c * gateGain;
            g = gateGain;
        }
        else if (gateGain < 1.0f)
        {
            // Gate turned off: open with the opening time constant, not at once.
            gateGain = (1.0f - gateOpen) + gateOpen * gateGain;
            if (1.0f - gateGain < kGateSettled)
                gateGain = 1.0f;
            g = gateGain;
        }

        if (duckOn)
        {
            const auto key = (std::abs (keyLeft[j]) + std::abs (keyRight[j])) * 0.5f;
            const auto c = key > duckEnvelope ? duckAttack : duckRelease;
            duckEnvelope = (1.0f - c) * key + c * duckEnvelope;
            // An envelope of 0.25 or more gives the full cut. With floor 0.063 and envelope 0.1,
            // the gain is 1 - 0.4·0.937 ≈ 0.625.
            g *= 1.0f - std::min (4.0f * duckEnvelope, 1.0f) * (1.0f - duckFloor);
        }
        else if (duckEnvelope > 0.0f)
        {
            // Duck turned off: let the cut release instead of jumping away.
            duckEnvelope *= duckRelease;
            const auto cut = std::min (4.0f * duckEnvelope, 1.0f) * (1.0f - duckFloor);
            // Below this the cut is treated as gone, so the branch stops running.
            if (cut < kSettled)
                duckEnvelope = 0.0f;
            else
                g *= 1.0f - cut;
        }

        auto wl = g * wetLeft[j];
        auto wr = g * wetRight[j];

        if (depth > 0.0f)
        {
            // The detector only advances while depth is above zero, so its state pauses when the
            // mud guard is off.
            const auto y = detector.process ((xl + xr) * 0.5f);
            const auto c = std::abs (y) > mudEnvelope ? mudAttack : mudRelease;
            mudEnvelope = (1.0f - c) * std::abs (y) + c * mudEnvelope;

            // Filter coefficients are recomputed at most every 32 samples, and only when the cut
            // moved by more than 0.05 dB, to limit per-sample cost.
            if (updateCounter % 32 == 0)
            {
                // Full depth is reached at an envelope of 0.1. For example, depth 6 and envelope
                // 0.05 give -3 dB.
                const auto cut = -depth * std::min (mudEnvelope / 0.1f, 1.0f);
                if (std::abs (cut - mudCutDb) > 0.05f)
                {
                    mudCutDb = cut;
                    const auto peak = peakingCoefficients (sampleRate, kMudHz, 1.0, cut);
                    peakLeft.setCoefficients (peak);
                    peakRight.setCoefficients (peak);
                }
            }
            // The mask keeps the counter in 0..31, so it never overflows.
            updateCounter = (updateCounter + 1) & 31;

            wl = peakLeft.process (wl);
            wr = peakRight.process (wr);
        }

        wetLeft[j] = wl;
        wetRight[j] = wr;
    }
}
