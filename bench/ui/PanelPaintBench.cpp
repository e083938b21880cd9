// One full paint of the panel, as its 30 Hz timer asks for, at 1x and 2x on
// the software renderer.
#include <benchmark/benchmark.h>

#include "editor/QuarnePanel.h"
#include "processor/QuarneProcessor.h"

namespace
{
    // range(0): the scale; range(1): 1 when a knob turns every frame (a
    // drag), which redraws the cached layer of lamps and pointers too.
    void panelPaint (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
        const bool turning = state.range (1) != 0;
        QuarneProcessor processor;
        sotrand::ui::QuarnePanel panel (processor, [] (const juce::String&) { return juce::String(); });

        juce::Image image (juce::Image::RGB, (int) (panel.getWidth() * scale), (int) (panel.getHeight() * scale), false,
                           juce::SoftwareImageType());
        int tick = 0;
        for (auto _ : state)
        {
            // Meters and glow move between frames, as they do live.
            processor.meterPeaks[2] = (float) (tick % 30) / 30.0f;
            if (turning)
                processor.parameters.getParameter ("size")->setValueNotifyingHost ((float) (tick % 100) / 100.0f);
            panel.tick (1.0 / 30.0);
            ++tick;

            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (500, 320));
        }
        state.SetLabel (juce::String (scale, 0).toStdString() + "x" + (turning ? ", a knob turning" : ""));
    }
}

BENCHMARK (panelPaint)->Args ({ 1, 0 })->Args ({ 2, 0 })->Args ({ 1, 1 })->Args ({ 2, 1 })->Unit (benchmark::kMillisecond);
