/*
 * Builds early-reflection taps from a CLASSIC row. Delays and signed gains come from per-row
 * seeds, so a row and size always give the same pattern, and each side is scaled to unit energy.
 * TapLines holds the audio and sums the taps.
 */
#include "engine/stages/EarlyReflections.h"

#include "engine/AlgorithmTables.h"
#include "engine/Random.h"

#include <cmath>

void EarlyReflections::prepare (double fs)
{
    sampleRate = fs;
    lines.prepare (0.176, fs);
}

void EarlyReflections::reset()
{
    lines.clear();
}

void EarlyReflections::clearTaps()
{
    t.count = 0;
    t.level = 0.0f;
}

void EarlyReflections::build (int row, double sizeScale)
{
    const auto& r = algorithms::classic[static_cast<size_t> (std::clamp (row, 0, 11))];
    // Table counts above 48 are cut to maxTaps.
    t.count = std::min (r.erTaps, maxTaps);
    t.level = static_cast<float> (r.erLevel);

    const auto seedRow = static_cast<std::uint32_t> (row);
    // Different seed formulas give each side its own pattern from the same row.
    std::uint32_t seedLeft = 77u * seedRow - 1640531527u;
    std::uint32_t seedRight = 131u * seedRow - 2048144789u;
    // Taps are summed a chunk at a time, after the chunk is written.
    const int longest = lines.longestTap();

    auto side = [&] (std::uint32_t& seed, std::array<int, maxTaps>& delays, std::array<float, maxTaps>& gains)
    {
        double energy = 0.0;
        for (int i = 0; i < t.count; ++i)
        {
            // In double: a float sum with the index would round the position.
            const double u = (static_cast<double> (lcg::next (seed)) + i) / static_cast<double> (t.count);
            const double ms = u * u * (r.erEndMs - r.erStartMs) + r.erStartMs;
            // The clamp keeps large sizes from reading past the line.
            delays[static_cast<size_t> (i)] = std::clamp (static_cast<int> (ms * sizeScale * 0.001 * sampleRate), 1, longest);
            const double sign = lcg::next (seed) < 0.5f ? -1.0 : 1.0;
            // Gain falls from 1 to exp(-3), about 0.05, across the range.
            const double g = std::exp (-3.0 * u * u) * sign;
            gains[static_cast<size_t> (i)] = static_cast<float> (g);
            energy += g * g;
        }
        // With no taps the energy is 0, so the gains stay zero.
        const double norm = energy > 0.0 ? 1.0 / std::sqrt (energy) : 0.0;
        for (int i = 0; i < t.count; ++i)
            gains[static_cast<size_t> (i)] = static_cast<float> (gains[static_cast<size_t> (i)] * norm);
    };
    side (seedLeft, t.delayLeft, t.gainLeft);
    side (seedRight, t.delayRight, t.gainRight);
}
