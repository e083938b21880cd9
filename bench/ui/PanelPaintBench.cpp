// One full paint of the panel, as its 30 Hz timer asks for, at 1x and 2x on
// the software renderer.
#include <benchmark/benchmark.h>

#include "editor/QuarnePanel.h"
#include "processor/QuarneProcessor.h"

namespace
{
    void panelPaint (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
        QuarneProcessor processor;
        sotrand::ui::QuarnePanel panel (processor, [] (const juce::String&) { return juce::String(); });

        juce::Image image (juce::Image::RGB, (int) (panel.getWidth() * scale), (int) (panel.getHeight() * scale), false,
                           juce::SoftwareImageType());
        int tick = 0;
        for (auto _ : state)
        {
            // Meters and glow move between frames, as they do live.
            processor.meterPeaks[2] = (float) (tick % 30) / 30.0f;
            panel.tick (1.0 / 30.0);
            ++tick;

            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (500, 320));
        }
        state.SetLabel (juce::String (scale, 0).toStdString() + "x");
    }
}

BENCHMARK (panelPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
