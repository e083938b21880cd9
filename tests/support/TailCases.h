#pragma once

#include <string>
#include <vector>

// Settings whose tail rings longest in different ways (COSMIC's decay scale,
// spread and feedback law, the low band's ratio and "Low Multiply"), for the
// test hosts to check that the tail they are told about holds the sound.
// Parameters by their displayed names, as a plain value (CLAP) and as the
// text a host's text entry takes (VST3).
namespace quarne::test
{
    struct TailSetting
    {
        std::string name;
        double plain;
        std::string text;
    };

    struct TailCase
    {
        const char* what;
        std::vector<TailSetting> settings;
        bool endless; // reported as 300 s
    };

    inline std::vector<TailCase> tailCases()
    {
        const TailSetting wetOnly { "Mix", 100.0, "100" };
        const TailSetting cosmic { "Space", 2.0, "Cosmic" };
        return {
            { "CLASSIC Hall", { wetOnly }, false },
            { "CLASSIC Cathedral, Low Multiply 2", { wetOnly, { "Algorithm", 10.0, "11" }, { "Decay", 3.0, "3" }, { "Low Multiply", 2.0, "2" } }, false },
            { "VINTAGE Dark Hall", { wetOnly, { "Space", 1.0, "Vintage" }, { "Algorithm", 7.0, "8" }, { "Decay", 4.0, "4" } }, false },
            { "COSMIC Drift, spread 100", { wetOnly, cosmic, { "Algorithm", 10.0, "11" }, { "Pre-Delay", 100.0, "100" } }, false },
            { "COSMIC Nebula, spread 300, feedback 80 %", { wetOnly, cosmic, { "Algorithm", 0.0, "1" }, { "Pre-Delay", 300.0, "300" }, { "Feedback", 80.0, "80" } }, false },
            { "COSMIC Horizon", { wetOnly, cosmic, { "Algorithm", 11.0, "12" } }, false },
            { "COSMIC feedback 100 %", { wetOnly, cosmic, { "Algorithm", 0.0, "1" }, { "Feedback", 100.0, "100" } }, true },
        };
    }

    // The level the tail must fall below within the reported time, and how
    // long the loud input lasts before it.
    constexpr float kTailFloor = 3.1623e-5f; // -90 dBFS
    constexpr double kTailInputSeconds = 0.5;
    // An endless tail is rendered this long to show that it still rings.
    constexpr double kEndlessRenderSeconds = 20.0;
}
