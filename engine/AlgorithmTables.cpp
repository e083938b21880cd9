/*
 * Computes the relative line lengths of the COSMIC spacing laws and looks up the display name of
 * an algorithm in the compiled tables.
 */
#include "engine/AlgorithmTables.h"

#include <algorithm>
#include <cmath>

double algorithms::cosmicLaw (int law, int i, double F)
{
    constexpr double golden[] { 1.0, 0.618, 0.382, 0.236 };
    switch (law)
    {
        case 0: return 1.0 + 0.013 * i;
        case 1: return (1.0 + 0.011 * i) * ((i & 1) != 0 ? 2.0 : 1.0);
        // Cycles through the four golden weights and raises the base every fourth line. For
        // example, i = 5 gives (1 + 0.017) * 0.618, about 0.6285.
        case 2: return (1.0 + 0.017 * (i / 4)) * golden[i % 4];
        case 3: return 0.4 * std::pow (2.5, F);
        case 4: return 0.18 * std::pow (5.5555553, F);
        default: return 1.0;
    }
}

const char* algorithmName (int family, int index)
{
    const auto i = static_cast<size_t> (std::clamp (index, 0, 11));
    if (family == 1)
        return algorithms::vintage[i].name;
    if (family >= 2)
        return algorithms::cosmic[i].name;
    return algorithms::classic[i].name;
}
