/*
 * Fills the kit preset browser's callback record for one processor. Listing goes through
 * visitPresetRows, which gives factory rows and then user rows, each converted to a browser item.
 * Favourites, hidden flags and the recent list are read and written through the preset lists.
 * Renaming and deleting go through the processor's platform. currentKey turns the platform's
 * present identity into the key the browser uses to mark the current row.
 */
#include "editor/PresetCallbacks.h"

#include "editor/AboutInformation.h"

#include "editor/PresetRows.h"
#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

namespace sotrand::ui
{
zelk::PresetBrowserCallbacks presetCallbacks (QuarneProcessor& processor)
{
    using Item = zelk::PresetBrowserItem;
    // The lambdas copy this pointer, so they stay callable after presetCallbacks returns.
    auto* p = &processor;

    zelk::PresetBrowserCallbacks c;

    // A fresh vector is built on every call, so a user file added since the last call shows up
    // here.
    c.getItems = [p]
    {
        std::vector<Item> items;
        visitPresetRows (p->parameters, [&items] (const PresetRow& row) { items.push_back (toBrowserItem (row)); });
        return items;
    };

    c.categoryOrder = presets::factoryCategories();
    // The quick-start view is offered only when at least one featured preset exists.
    c.quickStart = ! presets::featuredPresets().empty();
    c.chipHeader = "SPACE";
    c.chipLook = [] (const Item& item) { return chipLookFor (item.family); };

    c.getFavourites = [] { return presets::favourites(); };
    // Empty entries and repeats are dropped by the list itself.
    c.setFavourites = [] (const juce::StringArray& keys) { presets::setFavourites (keys); };
    // A star changes its own key only: other instances' favourites stay.
    c.setFavourite = [] (const Item& item, bool favourite) { presets::setFavourite (item.key(), favourite); };

    c.rename = [p] (const Item& item, const juce::String& newName)
    {
        // An empty string tells the browser the rename did not happen. On success it gets the name
        // the file now carries, as safeFileName produces it from newName.
        return p->platform.renameUserPreset (item.name, newName) ? presets::safeFileName (newName) : juce::String();
    };
    c.renameRefusal = [] (const Item& item, const juce::String& newName)
    {
        // An empty result means nothing refuses the new name.
        return presets::isPresetNameTaken (item.name, newName)
                   ? "A preset named \"" + presets::safeFileName (newName) + "\" already exists."
                   : juce::String();
    };
    c.remove = [p] (const Item& item)
    {
        // The three delete results map onto the browser's removal values. Any value outside them
        // leaves the switch and also ends as failed.
        switch (p->platform.deleteUserPreset (item.name))
        {
            case presets::DeleteResult::deleted:      return zelk::PresetRemoval::removed;
            case presets::DeleteResult::noRecycleBin: return zelk::PresetRemoval::noRecycleBin;
            case presets::DeleteResult::failed:       break;
        }
        return zelk::PresetRemoval::failed;
    };
    c.removeForGood = [p] (const Item& item) { return p->platform.deleteUserPresetForGood (item.name); };
    c.showInFolder = [] (const Item& item)
    {
        // Through the desktop opener that tests replace: no file manager starts.
        if (const auto file = presets::fileForName (item.name); file.existsAsFile())
            openFolder (file.getParentDirectory());
    };

    c.currentKey = [p]() -> juce::String
    {
        const auto identity = p->platform.identity();
        // A preset loaded from a file anywhere has no browser key, so no row is marked current.
        if (identity.source == sotrand::file)
            return {};
        return presets::presetKey (identity.source == sotrand::user, identity.name);
    };

    c.setHidden = [] (const Item& item, bool hide) { presets::setHidden (item.name, hide); };
    c.getRecent = [] { return presets::recent(); };
    c.userListNote = []
    {
        // An empty note means the user list is shown without any remark.
        return presets::presetFolderUnreadable() ? juce::String ("The presets folder cannot be read") : juce::String();
    };
    return c;
}
}
