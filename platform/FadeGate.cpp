/*
 * Fades audio blocks out while a request is pending and back in once it is not, sharing its state
 * with other threads through relaxed atomics. process steps a linear gain each sample and shapes
 * it with a raised cosine. It holds silence for holdMs before fading in, and stores the gain and
 * the request it went silent for. snapshot fixes the request and applied values for the next
 * process call only, and bypassedBlock sets the gain straight to 0 or 1. After giveUpSeconds of
 * continued silence, givenUp records the request.
 */
#include "platform/FadeGate.h"

#include <algorithm>
#include <cmath>

namespace sotrand
{
namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // Multiplies sample i of every channel by factor, four channels per pass, then the remainder.
    void scale (float* const* channels, int numChannels, int i, float factor) noexcept
    {
        int ch = 0;
        for (; ch + 4 <= numChannels; ch += 4)
        {
            channels[ch][i] *= factor;
            channels[ch + 1][i] *= factor;
            channels[ch + 2][i] *= factor;
            channels[ch + 3][i] *= factor;
        }
        for (; ch < numChannels; ++ch)
            channels[ch][i] *= factor;
    }
}

float FadeGate::curve (float g) noexcept
{
    // Maps 0..1 onto 0..1 with zero slope at both ends: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
    return 0.5f - 0.5f * std::cos (3.1415927f * g);
}

void FadeGate::snapshot() noexcept
{
    blockRequest = request.load (relaxed);
    blockApplied = applied.load (relaxed);
    // Used and cleared by the next process or bypassedBlock.
    blockSnapshot = true;
}

void FadeGate::bypassedBlock() noexcept
{
    blockSnapshot = false;
    silentSamples = 0;

    const auto r = request.load (relaxed);
    if (! isPending (r, applied.load (relaxed)))
    {
        gain.store (1.0f, relaxed);
        return;
    }

    // Pending while bypassed: jump to silence and report this request as reached.
    gain.store (0.0f, relaxed);
    silentFor.store (r, relaxed);
}

void FadeGate::process (float* const* channels, int numChannels, int numSamples,
                        double sampleRate, double holdMs) noexcept
{
    const auto r = blockSnapshot ? blockRequest : request.load (relaxed);
    const auto a = blockSnapshot ? blockApplied : applied.load (relaxed);
    blockSnapshot = false;

    const bool fadingOut = isPending (r, a);
    auto g = gain.load (relaxed);

    // Nothing pending and fully open: the block passes through untouched.
    if (! fadingOut && g >= 1.0f)
    {
        silentSamples = 0;
        return;
    }

    numSamples = std::max (0, numSamples);
    numChannels = std::max (0, numChannels);
    const double fs = sampleRate > 0.0 ? sampleRate : 44100.0;

    if (fadingOut)
    {
        // The small offset keeps a whole number of samples (30 ms at 48 kHz)
        // from rounding up by one.
        holdSamples = (std::int32_t) std::ceil (std::max (0.0, holdMs) * 0.001 * fs - 1.0e-9);

        if (g <= 0.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
    }

    if (! (fadingOut && g <= 0.0f))
    {
        // Gain steps per sample; at 48 kHz a 5 ms fade gives 1/240.
        const auto down = (float) (1000.0 / (fs * fadeOutMs));
        const auto up = (float) (1000.0 / (fs * fadeInMs));

        for (int i = 0; i < numSamples; ++i)
        {
            // A residue under half a step is float rounding: without the snap a
            // 5 ms fade at 48 kHz would take 241 samples instead of 240.
            if (fadingOut)
            {
                g -= down;
                if (g < 0.5f * down)
                    g = 0.0f;
            }
            else if (g <= 0.0f && holdSamples > 0)
            {
                --holdSamples;
            }
            else
            {
                g += up;
                if (g > 1.0f - 0.5f * up)
                    g = 1.0f;
            }

            scale (channels, numChannels, i, curve (g));
        }

        gain.store (g, relaxed);
    }

    if (! fadingOut)
    {
        silentSamples = 0;
        return;
    }

    if (g <= 0.0f)
    {
        silentFor.store (r, relaxed);
        silentSamples += numSamples;

        // The message thread is not answering: come back rather than mute the track.
        if ((double) silentSamples > giveUpSeconds * fs)
        {
            givenUp.store (r, relaxed);
            silentSamples = 0;
        }
    }
    else
    {
        silentSamples = 0;
    }
}
}
