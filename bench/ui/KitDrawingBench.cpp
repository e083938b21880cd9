// The kit's per-pixel and per-paint costs: the top bar's sheen over a bar
// image at 1x and 2x, a popup menu panel, and a line of kit text with a
// symbol drawn from the symbol font.
#include <benchmark/benchmark.h>

#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Looks.h"

static void topBarSheen (benchmark::State& state)
{
    auto scale = (int) state.range (0);
    juce::Image bar (juce::Image::ARGB, 1000 * scale, 40 * scale, false);
    for (auto _ : state)
    {
        bar.clear (bar.getBounds(), juce::Colour (0xff32353c));
        zelk::topBarSheen (bar, -1);
        benchmark::DoNotOptimize (bar.getPixelAt (0, 0));
    }
}
BENCHMARK (topBarSheen)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void menuPanel (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 260, 400, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        zelk::drawMenuPanel (g, image.getBounds().toFloat());
    }
}
BENCHMARK (menuPanel)->Unit (benchmark::kMillisecond);

static void textWithSymbol (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 200, 24, true);
    auto label = juce::String::fromUTF8 ("A \xe2\x86\x92 B");
    zelk::compat::symbolTypeface(); // made once per process, not part of a paint
    for (auto _ : state)
    {
        juce::Graphics g (image);
        zelk::drawTextAt (g, label, 100.0f, 0.0f, 24.0f, 1, zelk::typeface (1, 11.0f, 0.08f), juce::Colours::white);
    }
}
BENCHMARK (textWithSymbol)->Unit (benchmark::kMicrosecond);
