/*
 * Builds and keeps the reverse cloud's 96 random taps, rebuilt from the decay time. prepare sets
 * cachedLength to −1, so the next configure always rebuilds.
 */
#include "engine/stages/ReverseCloud.h"

#include "engine/Random.h"

#include <cmath>

void ReverseCloud::prepare (double fs)
{
    sampleRate = fs;
    lines.prepare (2.0, fs);
    cachedLength = -1.0f;
}

void ReverseCloud::reset()
{
    lines.clear();
}

void ReverseCloud::configure (float decaySeconds)
{
    const float length = std::clamp (0.5f * decaySeconds, 0.25f, 2.0f);
    if (std::abs (length - cachedLength) > 0.01f * length)
    {
        build (length);
        cachedLength = length;
    }
}

void ReverseCloud::build (float seconds)
{
    // A fixed seed, so every build of the same length gives the same taps.
    std::uint32_t s = 0xC0FFEE;
    const double L = seconds;
    const int longest = lines.longestTap();
    double energy = 0.0;
    for (int i = 0; i < tapCount; ++i)
    {
        // Tap i lands at (i + random)/96 of the cloud on each side, so each 1/96 slice of the
        // cloud holds one tap.
        const auto r1 = lcg::step (s), r2 = lcg::step (r1), r3 = lcg::step (r2);
        s = r3;
        // In double: a float sum with the index would round the position.
        const double uL = (static_cast<double> (lcg::uniform (r1)) + i) / static_cast<double> (tapCount);
        const double uR = (static_cast<double> (lcg::uniform (r2)) + i) / static_cast<double> (tapCount);
        const auto k = static_cast<size_t> (i);
        t.delayLeft[k] = std::clamp (static_cast<int> (uL * L * sampleRate), 1, longest);
        t.delayRight[k] = std::clamp (static_cast<int> (uR * L * sampleRate), 1, longest);
        // Gains rise by a factor of e^3.5, about 33, from the start of the cloud to its end, and
        // each has a random sign.
        const double g = std::exp (3.5 * uL) * (lcg::uniform (r3) < 0.5f ? -1.0 : 1.0);
        t.gain[k] = static_cast<float> (g);
        energy += g * g;
    }
    // Scales the gains so that their squares sum to 1.
    const double norm = 1.0 / std::sqrt (energy);
    for (auto& g : t.gain)
        g = static_cast<float> (g * norm);
}
