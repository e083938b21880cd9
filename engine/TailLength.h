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

// The middle band's 60 dB decay that the tank runs, in seconds: the engine
// sets its tank from this, and the tail length is worked out from it.
inline double tankDecaySeconds (double decaySeconds, bool cosmicFamily, double feedback,
                                double decayScale, double spread, bool infinite) noexcept
{
    double T = std::max (decaySeconds, 0.05);
    if (cosmicFamily)
    {
        const double fb = std::clamp (feedback, 0.0, 1.0);
        T = fb >= 0.995 ? 300.0 : std::exp (3.5 * (fb - 0.5)) * decayScale * std::max (spread / 100.0, 0.1) * T;
        if (decayScale >= 40.0)
            T = std::max (T, 120.0);
    }
    if (infinite)
        T = 300.0;
    return std::min (T, 300.0);
}

inline EngineTail engineTail (const ReverbBlockParams& p) noexcept
{
    using namespace algorithms;

    const auto family = p.family;
    const auto algorithm = static_cast<std::size_t> (std::clamp (p.algorithm, 0, 11));

    EngineTail tail;
    double T = 0.0;
    double lowRatio = 1.0;

    if (family == Family::cosmic)
    {
        const auto& row = cosmic[algorithm];
        const double spread = std::clamp (static_cast<double> (p.preDelayMs), 10.0, 1000.0);
        tail.endless = std::clamp (static_cast<double> (p.feedback), 0.0, 1.0) >= 0.995;
        T = tankDecaySeconds (p.decaySeconds, true, p.feedback, row.decayScale, spread, false);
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
        const bool vintageFamily = family == Family::vintage;
        T = tankDecaySeconds (p.decaySeconds, false, 0.0, 1.0, 0.0, false);
        const auto row = vintageFamily ? static_cast<std::size_t> (vintage[algorithm].base) : algorithm;
        lowRatio = classic[row].lowRatio * (vintageFamily ? vintage[algorithm].lowMult : 1.0);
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
