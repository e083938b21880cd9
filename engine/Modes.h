#pragma once

// Modes at the engine's boundary. Their numbers are the parameters' stored
// and host-visible values, so they never change.
enum class Family { classic = 0, vintage = 1, cosmic = 2 };
enum class ShimmerMode { off = 0, fifthUp = 1, octaveUp = 2 };
enum class Layers { early = 0, all = 1, late = 2 };

// From a parameter's index: below 0 is CLASSIC, 2 or more COSMIC.
constexpr Family familyFromIndex (int index)
{
    return index <= 0 ? Family::classic : index == 1 ? Family::vintage : Family::cosmic;
}

// Anything but 1 or 2 is off.
constexpr ShimmerMode shimmerFromIndex (int index)
{
    return index == 1 ? ShimmerMode::fifthUp : index == 2 ? ShimmerMode::octaveUp : ShimmerMode::off;
}

// 0 Early, 2 Late, anything else All.
constexpr Layers layersFromIndex (int index)
{
    return index == 0 ? Layers::early : index == 2 ? Layers::late : Layers::all;
}
