#pragma once

#include <array>

// The three families of twelve algorithms, compiled in.
namespace algorithms
{
    // Tank line lengths spread from minMs to maxMs; early reflections from
    // erStartMs to erEndMs; decay-time ratios of the low and high bands.
    struct ClassicRow
    {
        const char* name;
        double minMs, maxMs;
        double lowRatio, highRatio;
        double erStartMs, erEndMs;
        int erTaps;
        double erLevel;
        double diffusion;
        double preTankMs;
    };

    // Borrows a CLASSIC row, adds a character and a modulation depth floor.
    struct VintageRow
    {
        const char* name;
        int base;
        int character;
        double modDepthFloor;
        double lowMult, highMult;
    };

    // 0 Hz and 0 bits mean off; -150 dB or less means no noise.
    struct CharacterRow
    {
        double cutoffHz, rateHz;
        int bits;
        double noiseDb;
    };

    struct CosmicRow
    {
        const char* name;
        int law;
        double tankDiffusion, tapBlend, lowRatio, highRatio, decayScale;
    };

    inline constexpr std::array<ClassicRow, 12> classic { {
        { "Hall",         31,  97,  1.18, 0.55, 7,   62,  28, 0.55, 0.72, 14 },
        { "Large Hall",   41,  131, 1.2,  0.5,  11,  78,  28, 0.5,  0.72, 20 },
        { "Concert Hall", 36,  113, 1.22, 0.58, 9,   70,  30, 0.5,  0.74, 18 },
        { "Plate",        9,   37,  1.15, 0.4,  0,   0,   0,  0,    0.78, 0 },
        { "Bright Plate", 8,   33,  1,    0.62, 0,   0,   0,  0,    0.78, 0 },
        { "Room",         11,  41,  1,    0.62, 1,   48,  40, 0.8,  0.7,  6 },
        { "Small Room",   7,   26,  1,    0.65, 0.7, 30,  36, 0.85, 0.68, 4 },
        { "Drum Room",    10,  35,  0.95, 0.7,  0.8, 40,  44, 0.95, 0.65, 5 },
        { "Chamber",      17,  57,  1.05, 0.55, 4,   55,  32, 0.65, 0.74, 10 },
        { "Church",       53,  163, 1.3,  0.45, 16,  90,  24, 0.45, 0.7,  28 },
        { "Cathedral",    67,  199, 1.35, 0.42, 22,  110, 24, 0.4,  0.7,  36 },
        { "Ambience",     4,   19,  1,    0.7,  0.5, 25,  48, 1,    0.6,  2 },
    } };

    inline constexpr std::array<VintageRow, 12> vintage { {
        { "Vintage Hall",    0, 0, 2,   1,    0.9 },
        { "Vintage Plate",   3, 0, 1.5, 1,    0.9 },
        { "Vintage Room",    5, 0, 1,   1,    0.9 },
        { "Vintage Chamber", 8, 0, 1.5, 1,    0.9 },
        { "Random Hall",     1, 1, 4,   1,    1 },
        { "Chorus Space",    2, 1, 6,   1,    1 },
        { "Bright Hall",     0, 1, 2,   0.95, 1.3 },
        { "Dark Hall",       1, 1, 2,   1.15, 0.7 },
        { "Dirty Plate",     3, 0, 3,   1.05, 0.8 },
        { "Smooth Plate",    4, 2, 1,   1,    1 },
        { "Sanctuary",       9, 2, 2.5, 1.05, 0.9 },
        { "Concert 80s",     2, 1, 2,   1.05, 1 },
    } };

    inline constexpr std::array<CharacterRow, 3> characters { {
        { 7000,  20000, 12, -78 },
        { 11000, 32000, 16, -90 },
        { 16000, 0,     0,  -200 },
    } };

    inline constexpr std::array<CosmicRow, 12> cosmic { {
        { "Nebula",  3, 0.65, 0,   1,    0.8,  1 },
        { "Pulsar",  0, 0.3,  0,   1,    1,    1 },
        { "Quasar",  2, 0.55, 0,   1,    0.85, 1.5 },
        { "Comet",   1, 0.45, 0,   1.05, 0.55, 1 },
        { "Aurora",  4, 0.65, 0.8, 1,    0.85, 1.2 },
        { "Halo",    3, 0.6,  0.8, 0.95, 1,    0.8 },
        { "Eclipse", 0, 0.35, 0.8, 1.1,  0.5,  1 },
        { "Zenith",  2, 0.6,  0,   1,    0.9,  3 },
        { "Orbit",   1, 0.4,  0,   1,    0.9,  1.5 },
        { "Vortex",  4, 0.7,  0,   1.05, 0.6,  2 },
        { "Drift",   3, 0.7,  0,   1,    0.9,  5 },
        { "Horizon", 3, 0.7,  0.3, 1,    0.95, 40 },
    } };

    // COSMIC line spacing: the relative length of line i, F = i / (lines - 1).
    double cosmicLaw (int law, int i, double F);
}

// The name the panel shows: index clamped to 0..11; family 1 VINTAGE,
// 2 or more COSMIC, anything else CLASSIC.
const char* algorithmName (int family, int index);
