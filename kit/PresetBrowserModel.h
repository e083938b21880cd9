#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

// The preset browser's logic with no drawing: its rows, the category list, the
// category and search filter, favourites, the FACTORY / USER filter, the
// selection and the scroll offset. Needs nothing but the core module, so it
// is tested with no display.
namespace zelk
{
    // One row of the browser. Its key ("U:" or "F:" + name) identifies it in
    // the favourites and recent lists and in the selection.
    struct PresetBrowserItem
    {
        bool user = false;
        int index = 0;                 // position in the owner's source list; not read here
        juce::String name;
        juce::String category;
        juce::String description;
        juce::StringArray tags;
        bool hidden = false;
        int quickStartIndex = -1;
        juce::String summary;
        juce::String family;

        juce::String key() const;

        // Whether key is this row's key, compared in place: asked for every
        // row on every paint.
        bool hasKey (const juce::String& key) const;
    };

    class PresetBrowserModel
    {
    public:
        using Item = PresetBrowserItem;

        static constexpr int kRowPitch = 40;

        // Rows that fit into a browser of this height.
        static int rowCapacity (int height);

        static juce::StringArray categoryList (const std::vector<Item>& items,
                                               const juce::StringArray& categoryOrder, bool quickStart);
        static juce::StringArray searchWords (const juce::String& text);
        // Whether the row holds every word (as searchWords makes them: no blanks).
        static bool matches (const Item& item, const juce::StringArray& words);

        // The rows of a category that hold every word, in list order (recent
        // order for "Recent", Quick Start order for "Quick Start").
        std::vector<const Item*> filter (const juce::String& categoryName, const juce::StringArray& words) const;

        // Rows of a category without search and without the FACTORY / USER filter.
        int count (const juce::String& categoryName) const;

        // The rows drawn now: the chosen category, the search text, then the
        // FACTORY / USER filter. The pointers lead into items and hold until
        // the next refresh. Worked out again whenever any of those, the
        // favourites, the recent list or the rows differ from the last call.
        std::vector<const Item*> visibleItems() const;

        // Position of the selected row in the visible list, -1 when not there.
        int selectedVisibleIndex() const;

        void refresh (std::vector<Item> newItems, juce::StringArray newFavourites,
                      const juce::StringArray& categoryOrder, bool quickStart, int capacity);

        const Item* selectedItem() const;
        void select (const Item& item) { selectedKey = item.key(); }

        // Adds the row's key, or removes every copy of it; returns the new list.
        const juce::StringArray& toggleFavourite (const Item& item);
        bool isFavourite (const Item& item) const;

        void pressFactory();
        void pressUser();

        // After a user preset was renamed to newName (empty: it kept its name).
        void renamed (const Item& item, const juce::String& newName);

        void clampScroll (int capacity);

        // The first layout with a height puts the selected row third from the top.
        void firstLayout (int capacity);

        // Up (-1) or down (+1) through the visible rows; selects the row
        // reached, scrolls it into view and returns it (null: nothing visible).
        const Item* moveSelection (int delta, int capacity);

        // A wheel movement: whole rows by its size, the remainder kept for the
        // next one; an event with no vertical movement does nothing.
        void wheel (float deltaY, int capacity);

        std::function<juce::StringArray()> getRecent;

        // The search box's text as it stands, read at every use: keys that
        // arrive before the box announces a change must see what was typed.
        std::function<juce::String()> searchText;

        std::vector<Item> items;         // changed by refresh only
        juce::StringArray categories;
        juce::StringArray favourites;
        juce::String category { "All" };
        juce::String selectedKey;
        bool laidOut = false;
        bool showFactory = true;
        bool showUser = true;
        int scroll = 0;

    private:
        float wheelRows = 0.0f;
        std::uint64_t itemsVersion = 0;

        // The last visible rows with what they were worked out from: paints,
        // mouse moves and tooltips ask for them again and again, and a
        // search through long descriptions is not cheap.
        struct Visible
        {
            bool made = false;
            std::uint64_t itemsVersion = 0;
            const Item* itemsData = nullptr;
            size_t itemsSize = 0;
            juce::String category, search;
            bool showFactory = true, showUser = true;
            juce::StringArray favourites, recent;
            std::vector<const Item*> rows;
        };
        mutable Visible visible;
    };
}
