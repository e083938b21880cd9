#pragma once

#include <juce_graphics/juce_graphics.h>

#include "kit/PresetBrowserModel.h"

#include <functional>
#include <vector>

// What the preset browser shows and calls, filled by its owner. Every member
// may be empty: the browser then leaves out what depends on it.
namespace zelk
{
    struct PresetBrowserChipLook
    {
        juce::Colour fill;
        juce::Colour text;
    };

    // What became of a preset the browser asked to remove.
    enum class PresetRemoval
    {
        removed,
        noRecycleBin,   // the recycle bin cannot take it: it is still there
        failed
    };

    struct PresetBrowserCallbacks
    {
        using Item = PresetBrowserItem;

        std::function<std::vector<Item>()> getItems;
        juce::StringArray categoryOrder;
        bool quickStart = false;
        juce::String chipHeader;
        std::function<PresetBrowserChipLook (const Item&)> chipLook;
        std::function<juce::StringArray()> getFavourites;
        std::function<void (const juce::StringArray&)> setFavourites;
        // Adds (true) or removes one row's key; when set, a star calls it in
        // place of setFavourites, so that it changes only its own key of a
        // list that others may have changed since the last refresh.
        std::function<void (const Item&, bool)> setFavourite;
        // Returns the name the preset now has, empty when it kept its name.
        std::function<juce::String (const Item&, const juce::String&)> rename;
        // Asked after a rename that left the name as it was: why, said to
        // the user; empty says nothing.
        std::function<juce::String (const Item&, const juce::String&)> renameRefusal;
        // Moves the preset to the recycle bin.
        std::function<PresetRemoval (const Item&)> remove;
        // Deletes the preset for good. Offered only when the recycle bin
        // could not take it, and called only when the user agreed.
        std::function<bool (const Item&)> removeForGood;
        std::function<void (const Item&)> showInFolder;
        std::function<juce::String()> currentKey;
        std::function<void (const Item&)> load;
        std::function<void (const Item&)> editMeta;
        std::function<void (const Item&, bool)> setHidden;
        std::function<juce::StringArray()> getRecent;
        // Read at each refresh: a note said in place of the empty User list's
        // hint, such as why the user's presets cannot be listed; empty for
        // the hint.
        std::function<juce::String()> userListNote;
        std::function<void()> saveAs;
        std::function<void()> close;
        std::function<bool()> getKeepOpen;
        std::function<void (bool)> setKeepOpen;
    };
}
