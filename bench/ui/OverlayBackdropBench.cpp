// The glass overlay's backdrop: snapshot size in, quarter size out, three
// blur passes; made once each time an overlay opens.
#include "kit/ImageFilters.h"

#include <benchmark/benchmark.h>

namespace
{
    void frostedBackdrop (benchmark::State& state)
    {
        const int w = (int) state.range (0), h = (int) state.range (1);
        juce::Image window (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        {
            juce::Graphics g (window);
            g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::navy, (float) w, (float) h, false));
            g.fillAll();
        }

        for (auto _ : state)
            benchmark::DoNotOptimize (zelk::frostedBackdrop (window));
    }
}

// The editor at 100 % and at 200 % pixel scale.
BENCHMARK (frostedBackdrop)->Args ({ 912, 680 })->Args ({ 1824, 1360 })->Unit (benchmark::kMillisecond);
