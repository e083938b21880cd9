// A preset browser refresh as the editor's browser makes it: every row of the
// product (the factory bank and 500 user preset files that did not change),
// the favourites, the category list. Runs in a scratch home folder. And the
// rows shown, which each paint, mouse move and tooltip works out.
#include <benchmark/benchmark.h>

#include "editor/PresetCallbacks.h"
#include "kit/PresetBrowserModel.h"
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

namespace
{
    // What every paint, mouse move and tooltip asks of the list: the rows
    // shown now, over 153 factory rows and 433 user rows with descriptions of
    // 2,000 characters; with no search (0), with a search word (1), and with
    // a search that changes before every call, as while typing (2).
    void BrowserVisibleRows586 (benchmark::State& state)
    {
        std::vector<zelk::PresetBrowserItem> items (586);
        for (size_t i = 0; i < items.size(); ++i)
        {
            auto& item = items[i];
            item.user = i >= 153;
            item.name = "Preset " + juce::String ((int) i);
            item.category = item.user ? "User" : "Drums";
            item.description = juce::String::repeatedString ("A long description. ", 100);
            item.tags = { "hall", "dark", "wide" };
            item.summary = "LARGE HALL - 2.5 S - PRE 20 MS - MIX 30%";
        }

        zelk::PresetBrowserModel model;
        const auto mode = state.range (0);
        int calls = 0;
        model.searchText = [mode, &calls]
        {
            return mode == 0 ? juce::String() : mode == 1 || calls % 2 == 0 ? juce::String ("dark") : juce::String ("dar");
        };
        model.refresh (std::move (items), { "F:Preset 3", "U:Preset 200" }, { "Drums" }, false, 8);

        for (auto _ : state)
        {
            ++calls;
            benchmark::DoNotOptimize (model.visibleItems().size());
        }
    }
}

BENCHMARK (BrowserVisibleRows586)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
