// A repaint of the editor with an overlay open (the preset browser, the
// SAVE AS plate alone and over the browser, the about card, the quick start),
// against the same repaint of the editor alone, at 1x and 2x on the software
// renderer: of the whole editor, and of what one frame of the panel's
// animation asks for (its meters and lamps move at 30 Hz, behind the overlay
// too, and each frame paints whatever lies over what it repaints).
//
// Each iteration paints both editors, in turn, on the same thread; the
// counter "xAlone" is the ratio of their CPU times in this run.
#include <benchmark/benchmark.h>

#include "editor/QuarneEditor.h"
#include "processor/QuarneProcessor.h"

#include <ctime>

namespace
{
    enum Overlay { browser, plate, plateOverBrowser, about, quickStart };

    const char* overlayName (Overlay o)
    {
        switch (o)
        {
            case browser: return "browser";
            case plate: return "SAVE AS plate";
            case plateOverBrowser: return "SAVE AS plate over the browser";
            case about: return "about card";
            case quickStart: return "quick start";
        }
        return "";
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    struct OpenEditor
    {
        OpenEditor() : owned (processor.createEditorIfNeeded()), editor (dynamic_cast<QuarneEditor&> (*owned))
        {
            editor.closeOverlay();   // the first editor ever shows the quick start
        }

        // One frame: the meters move, the panel ticks, and the editor is
        // painted whole or where the panel's frame asks, as a window does.
        void frame (juce::Image& image, float scale, bool whole, int tick)
        {
            processor.meterPeaks[2] = (float) (tick % 30) / 30.0f;
            editor.panel.tick (1.0 / 30.0);

            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (! whole)
            {
                juce::RectangleList<int> dirty;
                for (const auto& r : editor.panel.frameArea())
                    dirty.add (editor.getLocalArea (&editor.panel, r.toFloat()).getSmallestIntegerContainer());
                g.reduceClipRegion (dirty);
            }
            editor.paintEntireComponent (g, true);
        }

        QuarneProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> owned;
        QuarneEditor& editor;
    };

    void overlayRepaint (benchmark::State& state)
    {
        const auto overlay = (Overlay) state.range (0);
        const auto scale = (float) state.range (1);
        const bool whole = state.range (2) == 0;

        OpenEditor alone, covered;
        switch (overlay)
        {
            case browser: covered.editor.showPresetBrowser (true); break;
            case plate: covered.editor.showSaveAs(); break;
            case plateOverBrowser: covered.editor.showPresetBrowser (true); covered.editor.showSaveAs(); break;
            case about: covered.editor.showAbout(); break;
            case quickStart: covered.editor.showQuickStart (true); break;
        }

        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) alone.editor.getWidth() * scale),
                           juce::roundToInt ((float) alone.editor.getHeight() * scale), false, juce::SoftwareImageType());

        // What is made once (fonts, images, caches) is made before timing.
        alone.frame (image, scale, true, 0);
        covered.frame (image, scale, true, 0);

        double aloneSeconds = 0.0, coveredSeconds = 0.0;
        int tick = 1;
        for (auto _ : state)
        {
            const auto t0 = threadSeconds();
            alone.frame (image, scale, whole, tick);
            const auto t1 = threadSeconds();
            covered.frame (image, scale, whole, tick);
            const auto t2 = threadSeconds();
            ++tick;

            aloneSeconds += t1 - t0;
            coveredSeconds += t2 - t1;
            state.SetIterationTime (t2 - t1);
            benchmark::DoNotOptimize (image.getPixelAt (400, 300));
        }

        state.counters["aloneMs"] = 1000.0 * aloneSeconds / (double) state.iterations();
        state.counters["xAlone"] = aloneSeconds > 0.0 ? coveredSeconds / aloneSeconds : 0.0;
        state.SetLabel (juce::String (overlayName (overlay)).toStdString() + ", " + std::to_string ((int) scale) + "x, "
                        + (whole ? "whole editor" : "a panel frame"));
    }
}

BENCHMARK (overlayRepaint)
    ->ArgsProduct ({ { browser, plate, plateOverBrowser, about, quickStart }, { 1, 2 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
