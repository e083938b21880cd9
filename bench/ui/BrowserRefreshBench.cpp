// A preset browser refresh as the editor's browser makes it: every row of the
// product (the factory bank and 500 user preset files that did not change),
// the favourites, the category list. Runs in a scratch home folder.
#include <benchmark/benchmark.h>

#include "editor/PresetCallbacks.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

namespace
{
    void writeUserPresets (int count)
    {
        sotrand::presets::presetFolder().deleteRecursively();
        for (int i = 0; i < count; ++i)
        {
            sotrand::presets::Preset p;
            p.name = "User preset " + juce::String (i);
            p.meta.tags = { "bench", "wide" };
            p.meta.description = "A preset written for the benchmark.";
            p.values.set ("decay", 1.0 + i % 20);
            p.values.set ("space", i % 3);
            p.values.set ("mix", 25.0);
            juce::String saved;
            sotrand::presets::savePreset (p, true, saved);
            // Written long ago, as a user's presets are.
            sotrand::presets::fileForName (saved).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (1));
        }
        sotrand::presets::presetFolder().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (1));
    }

    void BrowserRefresh500UnchangedUserFiles (benchmark::State& state)
    {
        writeUserPresets (500);
        QuarneProcessor processor;
        const auto callbacks = sotrand::ui::presetCallbacks (processor);
        zelk::PresetBrowserModel model;
        model.getRecent = callbacks.getRecent;

        // The first refresh reads every file; the measured ones find them unchanged.
        model.refresh (callbacks.getItems(), callbacks.getFavourites(), callbacks.categoryOrder, callbacks.quickStart, 8);

        for (auto _ : state)
        {
            model.refresh (callbacks.getItems(), callbacks.getFavourites(), callbacks.categoryOrder, callbacks.quickStart, 8);
            benchmark::DoNotOptimize (model.items.data());
        }
        state.counters["rows"] = (double) model.items.size();
        sotrand::presets::presetFolder().deleteRecursively();
    }
}

BENCHMARK (BrowserRefresh500UnchangedUserFiles)->Unit (benchmark::kMillisecond);
