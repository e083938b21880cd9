// One opening of the preset metadata plate over a window of the editor's
// size: the half-scale snapshot, its 13 x 13 Gaussian blur and the plate
// itself; and the blur alone.
#include "kit/PresetMetaPlate.h"

#include <benchmark/benchmark.h>

namespace
{
    // A window of the editor's 912 by 680 size, painted with a vertical gradient and a 10 by 7
    // grid of coloured, labelled rings, so the snapshot and the blur work on varied pixels.
    struct BusyWindow : juce::Component
    {
        BusyWindow() { setSize (912, 680); }

        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c2433), 0, 0, juce::Colour (0xff0b0f16), 0, 680, false));
            g.fillAll();
            for (int y = 60; y < 640; y += 90)
                for (int x = 30; x < 880; x += 90)
                {
                    g.setColour (juce::Colour::fromHSV ((float) (x + y) / 1600.0f, 0.6f, 0.9f, 1.0f));
                    g.drawEllipse ((float) x, (float) y, 60.0f, 60.0f, 5.0f);
                    g.drawText ("KNOB", x, y + 64, 60, 16, juce::Justification::centred);
                }
        }
    };

    void plateOpening (benchmark::State& state)
    {
        BusyWindow window;
        for (auto _ : state)
        {
            // Each iteration opens a plate over the window and then deletes it, so the timing
            // includes both.
            auto* plate = zelk::PresetMetaPlate::open (window, "Save preset", true, { "Vocal Hall", "Vocals", { "hall" }, "" },
                                                       {}, nullptr, 1.0f / 0.9f);
            benchmark::DoNotOptimize (plate);
            delete plate;
        }
    }

    void plateBlur (benchmark::State& state)
    {
        BusyWindow window;
        // Taken once at half scale, 456 by 340 pixels, so only the blur is timed.
        const auto snapshot = window.createComponentSnapshot (window.getLocalBounds(), true, 0.5f);
        for (auto _ : state)
            benchmark::DoNotOptimize (zelk::PresetMetaPlate::blurred (snapshot));
    }
}

BENCHMARK (plateOpening)->Unit (benchmark::kMillisecond);
BENCHMARK (plateBlur)->Unit (benchmark::kMillisecond);
