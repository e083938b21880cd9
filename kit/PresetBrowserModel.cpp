/*
 * Filters the preset browser's rows by category, search words and the Factory and User keys, and
 * holds the selection and scroll position. refresh takes new items and favourites, rebuilds the
 * category list and clamps the scroll; visibleItems caches its filtered rows and rebuilds them
 * when the items, category, search text, shown sources, favourites or recent list differ from the
 * cached ones. The selection is a key string rather than a pointer, so it outlives a refresh;
 * selectedItem and selectedVisibleIndex find it again by key. The scroll is clamped against a row
 * capacity that the caller passes in.
 */
#include "kit/PresetBrowserModel.h"

#include <algorithm>
#include <cmath>

namespace zelk
{
// A user preset named "Pad" gives "U:Pad" and a factory one "F:Pad", so the same name from both
// sources gives two keys.
juce::String PresetBrowserItem::key() const
{
    return (user ? "U:" : "F:") + name;
}

// Same answer as comparing with key(), but without building the key string: the prefix letter and
// colon are checked, then the rest must equal the name.
bool PresetBrowserItem::hasKey (const juce::String& k) const
{
    auto p = k.getCharPointer();
    return p.getAndAdvance() == (user ? 'U' : 'F') && p.getAndAdvance() == ':' && p.compare (name.getCharPointer()) == 0;
}

namespace
{
    // True when any key in the list names this row; favourites are tested this way.
    bool listsKey (const juce::StringArray& keys, const PresetBrowserItem& row)
    {
        return std::any_of (keys.begin(), keys.end(), [&row] (const juce::String& k) { return row.hasKey (k); });
    }
}

// With a pitch of 40, a height of 612 gives (612 - 212) / 40 = 10 rows; a height too small for one
// row still gives 1.
int PresetBrowserModel::rowCapacity (int height)
{
    return std::max (1, (height - 212) / kRowPitch);
}

// The order is the three fixed entries, Quick Start if asked for, the owner's order, then factory
// categories in the order first met; addIfNotAlreadyThere drops repeats, and empty and "Init"
// categories get no entry of their own.
juce::StringArray PresetBrowserModel::categoryList (const std::vector<Item>& rows,
                                                    const juce::StringArray& categoryOrder, bool quickStart)
{
    juce::StringArray list { "All", "Favourites", "Recent" };
    if (quickStart)
        list.add ("Quick Start");

    for (const auto& c : categoryOrder)
        list.addIfNotAlreadyThere (c);

    for (const auto& row : rows)
        if (! row.user && row.category.isNotEmpty() && row.category != "Init")
            list.addIfNotAlreadyThere (row.category);

    // Every user row is reached through "User", which always comes last.
    list.removeString ("User");
    list.add ("User");
    return list;
}

juce::StringArray PresetBrowserModel::searchWords (const juce::String& text)
{
    juce::StringArray words;
    // Splits on blanks and tabs; leading "#" signs are stripped so "#pad" searches for "pad", and
    // a lone "#" adds no word.
    for (auto piece : juce::StringArray::fromTokens (text.trim(), " \t", ""))
    {
        piece = piece.trimCharactersAtStart ("#").trim();
        if (piece.isNotEmpty())
            words.add (piece);
    }
    return words;
}

// Every word must occur, ignoring case, in the name, category, description or a tag; no words
// matches every row.
bool PresetBrowserModel::matches (const Item& item, const juce::StringArray& words)
{
    if (words.isEmpty())
        return true;

    // A word holds no blank, so it occurs in the tags joined with blanks
    // exactly when it occurs in one of them: no joined copy is needed.
    const auto inTags = [&item] (const juce::String& w)
    {
        return std::any_of (item.tags.begin(), item.tags.end(), [&w] (const juce::String& t) { return t.containsIgnoreCase (w); });
    };
    for (const auto& w : words)
        if (! (item.name.containsIgnoreCase (w) || item.category.containsIgnoreCase (w)
               || item.description.containsIgnoreCase (w) || inTags (w)))
            return false;
    return true;
}

std::vector<const PresetBrowserItem*> PresetBrowserModel::filter (const juce::String& categoryName,
                                                                  const juce::StringArray& words) const
{
    std::vector<const Item*> out;

    if (categoryName == "Recent")
    {
        // A key listed twice still gives one row.
        juce::StringArray seen;
        // Rows come in the recent list's order, not the items' order.
        for (const auto& key : getRecent != nullptr ? getRecent() : juce::StringArray())
        {
            if (seen.contains (key))
                continue;
            seen.add (key);
            for (const auto& row : items)
                if (row.hasKey (key) && matches (row, words))
                    out.push_back (&row);
        }
        return out;
    }

    for (const auto& row : items)
    {
        // User rows are reached through "User" only, whatever their category.
        const bool inCategory = categoryName == "All"          ? true
                              : categoryName == "Favourites"   ? listsKey (favourites, row)
                              : categoryName == "Quick Start"  ? row.quickStartIndex >= 0
                              : categoryName == "User"         ? row.user
                                                               : ! row.user && row.category == categoryName;
        if (inCategory && matches (row, words))
            out.push_back (&row);
    }

    // stable_sort keeps the items' order among rows with the same index.
    if (categoryName == "Quick Start")
        std::stable_sort (out.begin(), out.end(),
                          [] (const Item* a, const Item* b) { return a->quickStartIndex < b->quickStartIndex; });

    return out;
}

// Counts ignore the search text and the Factory and User keys.
int PresetBrowserModel::count (const juce::String& categoryName) const
{
    return (int) filter (categoryName, {}).size();
}

std::vector<const PresetBrowserItem*> PresetBrowserModel::visibleItems() const
{
    // The search box's text as it stands now, and the recent list only where it counts.
    const auto search = searchText != nullptr ? searchText() : juce::String();
    const auto recent = category == "Recent" && getRecent != nullptr ? getRecent() : juce::StringArray();

    // Comparing items.data() and size as well as the version makes a moved or resized items vector
    // rebuild the cache too.
    if (! (visible.made && visible.itemsVersion == itemsVersion && visible.itemsData == items.data()
           && visible.itemsSize == items.size() && visible.category == category && visible.search == search
           && visible.showFactory == showFactory && visible.showUser == showUser
           && visible.favourites == favourites && visible.recent == recent))
    {
        auto rows = filter (category, searchWords (search));
        // Drops rows whose source key is off.
        rows.erase (std::remove_if (rows.begin(), rows.end(),
                                    [this] (const Item* r) { return r->user ? ! showUser : ! showFactory; }),
                    rows.end());
        visible = { true, itemsVersion, items.data(), items.size(), category, search,
                    showFactory, showUser, favourites, recent, std::move (rows) };
    }
    // The returned pointers lead into items and go stale at the next refresh.
    return visible.rows;
}

int PresetBrowserModel::selectedVisibleIndex() const
{
    const auto rows = visibleItems();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->hasKey (selectedKey))
            return (int) i;
    return -1;
}

void PresetBrowserModel::refresh (std::vector<Item> newItems, juce::StringArray newFavourites,
                                  const juce::StringArray& categoryOrder, bool quickStart, int capacity)
{
    items = std::move (newItems);
    // Bumping the version makes visibleItems rebuild even when the new vector reuses the old
    // storage.
    ++itemsVersion;
    favourites = std::move (newFavourites);
    categories = categoryList (items, categoryOrder, quickStart);
    // A category that vanished with the new items falls back to "All".
    if (! categories.contains (category))
        category = "All";
    clampScroll (capacity);
}

const PresetBrowserItem* PresetBrowserModel::selectedItem() const
{
    for (const auto& row : items)
        if (row.hasKey (selectedKey))
            return &row;
    return nullptr;
}

bool PresetBrowserModel::isFavourite (const Item& item) const
{
    return listsKey (favourites, item);
}

// Returns the changed list so the owner can store it.
const juce::StringArray& PresetBrowserModel::toggleFavourite (const Item& item)
{
    const auto key = item.key();
    if (favourites.contains (key))
        favourites.removeString (key);
    else
        favourites.add (key);
    return favourites;
}

void PresetBrowserModel::pressFactory()
{
    // Both shown: factory is hidden. Otherwise factory is shown. So pressing Factory while only
    // factory is shown leaves it shown, and the keys cannot hide both sources starting from one
    // shown.
    showFactory = ! (showFactory && showUser);
    scroll = 0;
}

void PresetBrowserModel::pressUser()
{
    showUser = ! (showUser && showFactory);
    scroll = 0;
}

void PresetBrowserModel::renamed (const Item& item, const juce::String& newName)
{
    // The selection follows the rename to the new name under the user prefix.
    if (newName.isNotEmpty() && item.key() == selectedKey)
        selectedKey = "U:" + newName;
}

void PresetBrowserModel::clampScroll (int capacity)
{
    const auto n = (int) visibleItems().size();
    // With 25 visible rows and a capacity of 10, scroll stays within 0 to 15.
    scroll = scroll < 0 ? 0 : std::min (scroll, std::max (0, n - capacity));
}

void PresetBrowserModel::firstLayout (int capacity)
{
    // Puts the selected row third from the top where the clamp allows.
    if (const auto i = selectedVisibleIndex(); i >= 0)
        scroll = i - 2;
    laidOut = true;
    clampScroll (capacity);
}

const PresetBrowserItem* PresetBrowserModel::moveSelection (int delta, int capacity)
{
    const auto rows = visibleItems();
    const auto n = (int) rows.size();
    if (n == 0)
        return nullptr;

    auto i = selectedVisibleIndex();
    // With no selected row visible, the first row is chosen; otherwise the move stops at either
    // end.
    i = i >= 0 ? juce::jlimit (0, n - 1, i + delta) : 0;
    selectedKey = rows[(size_t) i]->key();

    // Scrolls just enough to keep row i in view: capacity 10, scroll 0 and i 12 give lowest 3, so
    // scroll becomes 3.
    const auto lowest = std::max (0, i - capacity + 1);
    scroll = scroll < lowest ? lowest : std::min (i, scroll);
    return selectedItem();
}

void PresetBrowserModel::wheel (float deltaY, int capacity)
{
    if (deltaY == 0.0f || ! std::isfinite (deltaY))
        return;

    // The framework scales one wheel step to a fraction of a unit (about 0.2
    // on X11, 0.47 on Windows); times 256 that is pixels of travel, which
    // moves the list by rows of 40 pixels. A change of direction starts over.
    const auto rows = -deltaY * 256.0f / (float) kRowPitch;
    if ((rows > 0.0f) != (wheelRows > 0.0f))
        wheelRows = 0.0f;
    wheelRows += rows;

    // Truncating toward zero leaves a remainder with the same sign as the travel.
    const auto whole = (int) wheelRows;   // toward zero
    wheelRows -= (float) whole;
    scroll += whole;
    clampScroll (capacity);
}
}
