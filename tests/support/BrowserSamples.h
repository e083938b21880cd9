/*
 * Builds preset-browser items from the factory bank the way the product does, and provides a
 * recorder that stands in for the editor. sampleBrowserItems turns each factory preset into a
 * PresetRow with its featured position and factory values, converts it with toBrowserItem, and can
 * append one user row. BrowserRecorder keeps the state that the browser callbacks read and write:
 * items, favourites, recent, current and keepOpen. It also records each load by item key and
 * counts closes, so tests can check what the browser asked for.
 */
#pragma once

#include "editor/PresetRows.h"
#include "kit/PresetBrowser.h"
#include "presets/FactoryBank.h"

// Browser rows as the product makes them, without reading any file: the
// factory bank (its sparse values, as the summary reads them) and one user
// row. For the browser's tests and its gallery page.
namespace quarne::test
{
    inline std::vector<zelk::PresetBrowserItem> sampleBrowserItems (bool withUserRow = true)
    {
        std::vector<zelk::PresetBrowserItem> items;
        const auto& bank = sotrand::presets::factoryPresets();
        const auto& featured = sotrand::presets::featuredPresets();
        for (size_t i = 0; i < bank.size(); ++i)
        {
            sotrand::ui::PresetRow row;
            // The index is the preset's position in the bank.
            row.index = (int) i;
            row.name = bank[i].name;
            row.category = bank[i].category;
            row.description = bank[i].description;
            row.tags = bank[i].tags;
            // Set to the position of the featured preset with the same name; when no name matches,
            // the row keeps its default.
            for (size_t f = 0; f < featured.size(); ++f)
                if (featured[f].name == row.name)
                    row.quickStartIndex = (int) f;
            row.values = sotrand::presets::factoryValues (bank[i]);
            items.push_back (sotrand::ui::toBrowserItem (row));
        }

        if (withUserRow)
        {
            sotrand::ui::PresetRow mine;
            mine.user = true;
            mine.name = "My Vocal Hall";
            mine.category = "User";
            mine.description = "The hall I use on lead vocals, a little darker.";
            mine.tags = { "vocal", "hall", "dark" };
            // The user row sets only these five values, sparse like the factory ones.
            mine.values.set ("space", 0.0);
            mine.values.set ("algo", 1.0);
            mine.values.set ("decay", 3.2);
            mine.values.set ("preDelay", 35.0);
            mine.values.set ("mix", 24.0);
            items.push_back (sotrand::ui::toBrowserItem (mine));
        }
        return items;
    }

    // A record like the editor's: rows, categories, chips, and counters of
    // what the browser asked for.
    struct BrowserRecorder
    {
        std::vector<zelk::PresetBrowserItem> items = sampleBrowserItems();
        juce::StringArray favourites, recent;
        juce::String current;
        bool keepOpen = false;
        juce::StringArray loads;
        int closes = 0;

        zelk::PresetBrowserCallbacks callbacks (bool withKeepOpen = true)
        {
            zelk::PresetBrowserCallbacks c;
            // Every callback captures this, so none may be called after the recorder is destroyed
            // or moved.
            c.getItems = [this] { return items; };
            c.categoryOrder = sotrand::presets::factoryCategories();
            c.quickStart = true;
            c.chipHeader = "SPACE";
            c.chipLook = [] (const zelk::PresetBrowserItem& i) { return sotrand::ui::chipLookFor (i.family); };
            c.getFavourites = [this] { return favourites; };
            c.setFavourites = [this] (const juce::StringArray& f) { favourites = f; };
            c.currentKey = [this] { return current; };
            // Records each loaded item's key in order, for tests to compare.
            c.load = [this] (const zelk::PresetBrowserItem& i) { loads.add (i.key()); };
            c.getRecent = [this] { return recent; };
            c.close = [this] { ++closes; };
            // Without this, the keep-open callbacks stay unset, for tests of a browser that lacks
            // the option.
            if (withKeepOpen)
            {
                c.getKeepOpen = [this] { return keepOpen; };
                c.setKeepOpen = [this] (bool on) { keepOpen = on; };
            }
            return c;
        }
    };
}
