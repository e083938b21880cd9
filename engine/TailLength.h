#pragma once

#include "engine/AlgorithmTables.h"
#include "engine/ReverbBlockParams.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// How long the engine rings once its input stops, worked out from the same
// block values, tables and laws the engine's tank uses: COSMIC's decay scale,
// spread and feedback law, the low band's ratio and "lowMult". A plain header,
// no state; cheap enough for the audio thread.
struct EngineTail
{
    double decaySeconds = 0.0; // 60 dB decay of the slowest band
    double preDelayMs = 0.0;   // the pre-delay the engine applies
    bool endless = false;      // freeze, infinite decay or COSMIC feedback at its top
};

inline EngineTail engineTail (const ReverbBlockParams& p) noexcept
{
    using namespace algorithms;

    const int family = std::clamp (p.family, 0, 2);
    const auto algorithm = static_cast<std::size_t> (std::clamp (p.algorithm, 0, 11));

    EngineTail tail;
    double T = std::max (static_cast<double> (p.decaySeconds), 0.05);
    double lowRatio = 1.0;

    if (family == 2)
    {
        const auto& row = cosmic[algorithm];
        const double spread = std::clamp (static_cast<double> (p.preDelayMs), 10.0, 1000.0);
        const double fb = std::clamp (static_cast<double> (p.feedback), 0.0, 1.0);
        tail.endless = fb >= 0.995;
        T = tail.endless ? 300.0 : std::exp (3.5 * (fb - 0.5)) * row.decayScale * std::max (spread / 100.0, 0.1) * T;
        if (row.decayScale >= 40.0)
            T = std::max (T, 120.0);
        lowRatio = row.lowRatio;

        // COSMIC's pre-delay follows its shortest line, not the pre-delay knob.
        const int lines = p.hq ? 16 : 8;
        const double warp = std::clamp (static_cast<double> (p.warp), 0.0, 1.0);
        double smallestG = 10.0;
        for (int i = 0; i < lines; ++i)
        {
            const double F = static_cast<double> (i) / (lines - 1);
            smallestG = std::min (smallestG, (1.0 + 0.6 * warp * std::sin (1.7 * i + 0.3)) * cosmicLaw (row.law, i, F));
        }
        tail.preDelayMs = std::max (0.0, (1.0 - smallestG) * spread);
    }
    else
    {
        const auto row = family == 1 ? static_cast<std::size_t> (vintage[algorithm].base) : algorithm;
        lowRatio = classic[row].lowRatio * (family == 1 ? vintage[algorithm].lowMult : 1.0);
        tail.preDelayMs = std::max (static_cast<double> (p.preDelayMs), 0.0);
    }

    tail.endless = tail.endless || p.freeze || p.infinite;
    T = std::min (T, 300.0);

    // The high band never rings longer than the middle one (its damping gain
    // is held at or below 1); the low band can.
    const double lowBand = T * lowRatio * std::clamp (static_cast<double> (p.lowMult), 0.25, 4.0);
    tail.decaySeconds = std::max (T, lowBand);
    return tail;
}
