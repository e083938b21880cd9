/*
 * Holds one host block's settings as a plain aggregate with defaults. The engine clamps many of
 * these values itself rather than trusting the ranges noted here.
 */
#pragma once

#include "engine/Modes.h"

// The values the processor hands the engine once per host block.
struct ReverbBlockParams
{
    Family family = Family::classic;
    int algorithm = 0;       // 0..11
    float feedback = 0.5f;   // 0..1
    float warp = 0.0f;       // 0..1
    ShimmerMode shimmer = ShimmerMode::off;
    bool reverse = false;
    bool bloom = false;
    bool hq = true;
    bool mono = false;
    // In COSMIC this value is read as the spread, clamped to 10..1000 ms. The applied pre-delay
    // then comes from the tank's shortest line instead.
    float preDelayMs = 20.0f;
    float decaySeconds = 2.5f;
    bool infinite = false;
    bool freeze = false;
    float size = 5.0f;       // 0..10
    float density = 7.0f;    // 0..10
    float modRate = 0.5f;    // Hz
    float modDepth = 3.0f;   // 0..10
    float lowCut = 80.0f;    // Hz
    float highCut = 12000.0f;
    bool eqPre = false;
    float lowMult = 1.0f;
    bool dark = false;
    bool air = false;
    float width = 1.0f;      // 0..1.5
    Layers layers = Layers::all;
};
