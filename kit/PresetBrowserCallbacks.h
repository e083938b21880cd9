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
        std::function<bool (const Item&)> remove;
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
