// The browser's logic with no display: categories, search, filters, order,
// favourites, selection and scrolling.
#include <gtest/gtest.h>

#include "kit/PresetBrowserModel.h"

#include <functional>

namespace
{
    using Model = zelk::PresetBrowserModel;
    using Item = zelk::PresetBrowserItem;

    // Builds a factory row. A quickStart of -1 keeps it out of Quick Start, as Init and Kick Plate
    // show below. The tags text is split at each space, so "room snare" gives two tags.
    Item factory (const char* name, const char* category, int quickStart = -1,
                  const char* description = "", const char* tags = "")
    {
        Item i;
        i.name = name;
        i.category = category;
        i.quickStartIndex = quickStart;
        i.description = description;
        i.tags = juce::StringArray::fromTokens (tags, " ", "");
        return i;
    }

    // A user row is a factory row with the user flag set. With no category given it is filed under
    // "User", and its key takes the U: form instead of F:, as the expected strings show.
    Item user (const char* name, const char* category = "User")
    {
        auto i = factory (name, category);
        i.user = true;
        return i;
    }

    // Turns rows into their keys in the same order, so each expectation can be written and
    // compared as one "|"-joined string.
    juce::StringArray keysOf (const std::vector<const Item*>& rows)
    {
        juce::StringArray keys;
        for (const auto* r : rows)
            keys.add (r->key());
        return keys;
    }

    // Splits a case's "|"-separated text with no quote characters. An empty text gives an empty
    // array, which the tables use for no favourites, no recent rows or no category order.
    juce::StringArray split (const char* text) { return juce::StringArray::fromTokens (text, "|", ""); }

    // A small bank: Init, two drums, a vocal with tags, an FX row carrying a
    // category that the category order does not name, and two user rows.
    std::vector<Item> bank()
    {
        // Row positions matter to the tests: index 2 is Kick Plate, renamed in one refresh case,
        // and index 4 is Glass Wash, removed to make Textures vanish. The Quick Start positions 0,
        // 1 and 2 sit on Vox Hall, Glass Wash and Snare Room, which gives that category's order.
        return { factory ("Init", "Init", -1, "Every control at its default.", "default init"),
                 factory ("Snare Room", "Drums", 2, "Tight room for snares.", "room snare"),
                 factory ("Kick Plate", "Drums", -1, "Short plate.", "plate kick"),
                 factory ("Vox Hall", "Vocals", 0, "Warm hall for vocals.", "hall vocal warm"),
                 factory ("Glass Wash", "Textures", 1, "Endless shimmer.", "shimmer pad"),
                 user ("My Hall"),
                 user ("Drum Thing", "Drums") };
    }

    // Refreshes a fresh model with the given rows, no favourites, the category order Drums,
    // Vocals, Leads, FX and Quick Start offered. The capacity of 8 matches the eight rows the view
    // shows at the editor's height.
    Model loaded (std::vector<Item> rows = bank(), int capacity = 8)
    {
        Model m;
        m.refresh (std::move (rows), {}, { "Drums", "Vocals", "Leads", "FX" }, true, capacity);
        return m;
    }
}

TEST (BrowserModel, CategoryListOrder)
{
    // Each case gives the rows, the category order as "|" text, whether Quick Start is offered,
    // and the whole list expected.
    struct Case { const char* what; std::vector<Item> rows; const char* order; bool quickStart; const char* expected; };
    const Case cases[] {
        { "built-ins, Quick Start, the order, then factory categories, User last",
          bank(), "Drums|Vocals|Leads|FX", true, "All|Favourites|Recent|Quick Start|Drums|Vocals|Leads|FX|Textures|User" },
        { "no Quick Start when not offered", bank(), "Drums", false, "All|Favourites|Recent|Drums|Vocals|Textures|User" },
        { "User named by the order still comes last",
          bank(), "User|Drums", false, "All|Favourites|Recent|Drums|Vocals|Textures|User" },
        { "a user row's category adds nothing; Init and empty categories add nothing",
          { factory ("Init", "Init"), factory ("Blank", ""), user ("Mine", "Pads"), factory ("A", "Leads") },
          "", false, "All|Favourites|Recent|Leads|User" },
        { "comparison is exact: a category differing in case is another one",
          { factory ("A", "drums"), factory ("B", "Drums") }, "Drums", false, "All|Favourites|Recent|Drums|drums|User" },
        { "a factory category called User is still listed once, last",
          { factory ("A", "User"), factory ("B", "Leads") }, "", true, "All|Favourites|Recent|Quick Start|Leads|User" },
    };

    // In the first case All, Favourites and Recent come first, then Quick Start, then the order as
    // given. Leads and FX are listed though no row carries them, then comes Textures, a factory
    // category the order leaves out, and User at the end. The second case shows unnamed categories
    // following in row order: Vocals before Textures.
    for (const auto& c : cases)
        EXPECT_EQ (Model::categoryList (c.rows, split (c.order), c.quickStart).joinIntoString ("|"),
                   juce::String (c.expected)) << c.what;
}

TEST (BrowserModel, ChosenCategoryFallsBackOnlyWhenItVanishes)
{
    // A chosen category survives a refresh while anything still supplies it. The built-ins, Quick
    // Start, User and any category named by the order are always supplied, so only Textures can
    // fall back to All here.
    struct Case { const char* chosen; bool rowsKeepIt; const char* expected; };
    const Case cases[] {
        { "Textures", true, "Textures" },
        { "Textures", false, "All" },     // only a factory row carried it
        { "Drums", false, "Drums" },      // named by the category order
        { "Favourites", false, "Favourites" },
        { "Quick Start", false, "Quick Start" },
        { "User", false, "User" },
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        m.category = c.chosen;
        auto rows = bank();
        if (! c.rowsKeepIt)
            rows.erase (rows.begin() + 4);   // Glass Wash, the only Textures row
        // The refresh passes the same category order as loaded(), so only the removed row can
        // change what is listed.
        m.refresh (rows, {}, { "Drums", "Vocals", "Leads", "FX" }, true, 8);
        EXPECT_EQ (m.category, juce::String (c.expected)) << c.chosen;
    }
}

// searchWords splits at runs of blanks, strips every leading '#' and drops words that were only
// '#'. The words keep their case, yet "HALL" finds "Vox Hall", so matching ignores case. A row
// matches when each word is found in its name, tags, description or category.
TEST (BrowserModel, SearchWordsAndMatches)
{
    struct Case { const char* text; const char* words; const char* matchingKeys; };
    const Case cases[] {
        { "", "", "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
        { "  # ## #  ", "", "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
        { "hall", "hall", "F:Vox Hall|U:My Hall" },
        { "#HALL", "HALL", "F:Vox Hall|U:My Hall" },
        { "##Hall   warm", "Hall|warm", "F:Vox Hall" },          // several blanks separate like one
        { "#warm", "warm", "F:Vox Hall" },                        // a tag
        { "snares", "snares", "F:Snare Room" },                   // the description
        { "drums", "drums", "F:Snare Room|F:Kick Plate|U:Drum Thing" },   // the category
        { "plate kick", "plate|kick", "F:Kick Plate" },
        { "room vocal", "room|vocal", "" },                       // every word must match
        { "# room", "room", "F:Snare Room" },                     // a lone "#" is dropped
    };

    const auto rows = bank();
    for (const auto& c : cases)
    {
        const auto words = Model::searchWords (c.text);
        EXPECT_EQ (words.joinIntoString ("|"), juce::String (c.words)) << c.text;

        juce::StringArray keys;
        // Every row of the bank is tried in list order, so the expected keys keep bank order.
        for (const auto& r : rows)
            if (Model::matches (r, words))
                keys.add (r.key());
        EXPECT_EQ (keys.joinIntoString ("|"), juce::String (c.matchingKeys)) << c.text;
    }
}

// Each case sets recent keys, favourites and a category on a freshly loaded model. Drums leaves
// out the user row filed there. Quick Start sorts by position: Vox Hall (0), Glass Wash (1), Snare
// Room (2). Recent keeps the recent order, drops keys with no row and shows each key once.
TEST (BrowserModel, CategoryFilters)
{
    struct Case { const char* category; const char* recent; const char* favourites; const char* expected; };
    const Case cases[] {
        { "All", "", "", "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
        { "Drums", "", "", "F:Snare Room|F:Kick Plate" },             // not the user row filed under Drums
        { "User", "", "", "U:My Hall|U:Drum Thing" },
        { "Quick Start", "", "", "F:Vox Hall|F:Glass Wash|F:Snare Room" },
        { "Favourites", "", "U:My Hall|F:Kick Plate", "F:Kick Plate|U:My Hall" },   // list order, not favourite order
        { "Recent", "U:My Hall|F:Kick Plate|F:Init", "", "U:My Hall|F:Kick Plate|F:Init" },
        { "Recent", "F:Gone|F:Vox Hall", "", "F:Vox Hall" },           // rows no longer there drop out
        { "Recent", "F:Vox Hall|U:My Hall|F:Vox Hall|U:My Hall", "", "F:Vox Hall|U:My Hall" },   // one row per key
        { "Leads", "", "", "" },
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        const auto recent = split (c.recent);
        // The recent list is read through a callback at the time the rows are asked for; this
        // lambda holds its own copy of the case's list.
        m.getRecent = [recent] { return recent; };
        m.favourites = split (c.favourites);
        m.category = c.category;
        EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), juce::String (c.expected)) << c.category << " " << c.recent;
    }
}

// The visible rows are asked for on every paint, mouse move and tooltip, and
// are kept from one call to the next: whatever they depend on that changes
// in between shows at the next call.
TEST (BrowserModel, VisibleRowsFollowEachChangeOfWhatTheyDependOn)
{
    // change edits the model, or the search text and recent list the model reads through its
    // callbacks, between the calls before and after.
    struct Case
    {
        const char* what;
        const char* category;
        std::function<void (Model&, juce::String& search, juce::StringArray& recent)> change;
        const char* before;
        const char* after;
    };
    const char* all = "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing";
    // In the USER case the Drums category already leaves user rows out, so the rows stay the same.
    // In the last case the refresh keeps every key but Kick Plate, renamed Kick Room, which the
    // kept rows must pick up.
    const Case cases[] {
        { "the search text", "All", [] (Model&, juce::String& search, juce::StringArray&) { search = "hall"; },
          all, "F:Vox Hall|U:My Hall" },
        { "the category", "All", [] (Model& m, juce::String&, juce::StringArray&) { m.category = "Drums"; },
          all, "F:Snare Room|F:Kick Plate" },
        { "FACTORY", "All", [] (Model& m, juce::String&, juce::StringArray&) { m.pressFactory(); },
          all, "U:My Hall|U:Drum Thing" },
        { "USER", "Drums", [] (Model& m, juce::String&, juce::StringArray&) { m.pressUser(); },
          "F:Snare Room|F:Kick Plate", "F:Snare Room|F:Kick Plate" },
        { "a star", "Favourites", [] (Model& m, juce::String&, juce::StringArray&) { m.toggleFavourite (factory ("Kick Plate", "Drums")); },
          "F:Init", "F:Init|F:Kick Plate" },
        { "the favourites set anew", "Favourites", [] (Model& m, juce::String&, juce::StringArray&) { m.favourites = { "U:My Hall" }; },
          "F:Init", "U:My Hall" },
        { "the recent list", "Recent", [] (Model&, juce::String&, juce::StringArray& recent) { recent.insert (0, "F:Vox Hall"); },
          "U:Drum Thing", "F:Vox Hall|U:Drum Thing" },
        { "a refresh with other rows", "All",
          [] (Model& m, juce::String&, juce::StringArray&) { m.refresh ({ factory ("Init", "Init"), user ("New") }, m.favourites, {}, true, 8); },
          all, "F:Init|U:New" },
        { "a refresh with the same rows", "Drums",
          [] (Model& m, juce::String&, juce::StringArray&) { auto rows = bank(); rows[2].name = "Kick Room"; m.refresh (rows, m.favourites, {}, true, 8); },
          "F:Snare Room|F:Kick Plate", "F:Snare Room|F:Kick Room" },
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        juce::String search;
        juce::StringArray recent { "U:Drum Thing" };
        // search and recent are captured by reference, so a change made to them after this point
        // is what the model reads at its next call.
        m.searchText = [&search] { return search; };
        m.getRecent = [&recent] { return recent; };
        // Starting with F:Init starred gives the Favourites cases one row before the star or the
        // new set.
        m.favourites = { "F:Init" };
        m.category = c.category;

        EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), juce::String (c.before)) << c.what;
        // Asking again with nothing changed must give the same rows.
        EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), juce::String (c.before)) << c.what << ", asked again";
        c.change (m, search, recent);
        EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), juce::String (c.after)) << c.what;

        // Each row shown is one of the model's own rows.
        for (const auto* row : m.visibleItems())
            EXPECT_TRUE (row >= m.items.data() && row < m.items.data() + m.items.size()) << c.what;
    }
}

TEST (BrowserModel, QuickStartKeepsListOrderForEqualPositions)
{
    // Two rows share each position: A and D at 0, C and B at 1. The sort keeps list order among
    // equals, so A precedes D and C precedes B.
    auto m = loaded ({ factory ("C", "FX", 1), factory ("A", "FX", 0), factory ("B", "FX", 1), factory ("D", "FX", 0) });
    m.category = "Quick Start";
    EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), "F:A|F:D|F:C|F:B");
}

TEST (BrowserModel, FactoryAndUserKeys)
{
    // Presses as F (FACTORY) and U (USER); then what is shown.
    struct Case { const char* presses; bool factoryShown; bool userShown; const char* allKeys; };
    // FACTORY and USER each hide their own rows when both are shown, and bring both back when
    // their own rows were the hidden ones. A press that would leave nothing shown does nothing. So
    // in "UF" USER hides user rows and FACTORY is then ignored, and in "FU" USER is ignored.
    const Case cases[] {
        { "", true, true, "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
        { "F", false, true, "U:My Hall|U:Drum Thing" },
        { "FF", true, true, "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
        { "U", true, false, "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash" },
        { "UF", true, false, "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash" },   // only factory shown: FACTORY does nothing
        { "FU", false, true, "U:My Hall|U:Drum Thing" },
        { "UU", true, true, "F:Init|F:Snare Room|F:Kick Plate|F:Vox Hall|F:Glass Wash|U:My Hall|U:Drum Thing" },
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        // A scroll of 3 before the presses shows that any press, even one that changes nothing,
        // goes back to the top.
        m.scroll = 3;
        // Walks the press string up to its terminating zero, one key press per character.
        for (auto p = c.presses; *p != 0; ++p)
            *p == 'F' ? m.pressFactory() : m.pressUser();
        EXPECT_EQ (m.showFactory, c.factoryShown) << c.presses;
        EXPECT_EQ (m.showUser, c.userShown) << c.presses;
        // Whatever the presses, at least one kind of row stays shown.
        EXPECT_TRUE (m.showFactory || m.showUser);
        EXPECT_EQ (keysOf (m.visibleItems()).joinIntoString ("|"), juce::String (c.allKeys)) << c.presses;
        if (*c.presses != 0)
            EXPECT_EQ (m.scroll, 0);
    }
}

TEST (BrowserModel, CountsIgnoreSearchAndTheFactoryUserFilter)
{
    // The search "zzz" matches nothing and FACTORY hides the factory rows, so nothing is visible,
    // yet each count still comes from the category alone. F:Nobody has no row and is not counted,
    // the repeated Vox Hall counts once in Recent, and Drums counts its two factory rows but not
    // the user row filed there.
    auto m = loaded();
    m.favourites = { "F:Init", "U:My Hall", "F:Nobody" };
    m.getRecent = [] { return juce::StringArray { "F:Vox Hall", "F:Vox Hall", "U:Drum Thing" }; };
    m.searchText = [] { return juce::String ("zzz"); };
    m.pressFactory();

    const std::pair<const char*, int> expected[] {
        { "All", 7 }, { "Favourites", 2 }, { "Recent", 2 }, { "Quick Start", 3 },
        { "Drums", 2 }, { "Vocals", 1 }, { "Leads", 0 }, { "Textures", 1 }, { "User", 2 },
    };
    for (const auto& [category, n] : expected)
        EXPECT_EQ (m.count (category), n) << category;
    EXPECT_TRUE (m.visibleItems().empty());
}

TEST (BrowserModel, FavouriteToggle)
{
    // Toggling appends a key that is absent and removes every copy of one that is present. From
    // F:Init|U:My Hall, two toggles of Init remove it and then append it, so it ends last.
    struct Case { const char* start; const char* row; bool user; int times; const char* expected; };
    const Case cases[] {
        { "F:Init|U:My Hall", "Vox Hall", false, 1, "F:Init|U:My Hall|F:Vox Hall" },
        { "F:Init|U:My Hall", "Vox Hall", false, 2, "F:Init|U:My Hall" },     // as it was
        { "F:Init|U:My Hall", "Init", false, 2, "U:My Hall|F:Init" },         // moves to the end
        { "U:My Hall|F:Init|U:My Hall", "My Hall", true, 1, "F:Init" },       // every copy goes
        { "F:My Hall", "My Hall", true, 1, "F:My Hall|U:My Hall" },           // user and factory keys differ
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        m.favourites = split (c.start);
        // The row's category plays no part here. Its key comes from its name and user flag, so a
        // user My Hall and a factory My Hall are different favourites.
        auto row = factory (c.row, "Drums");
        row.user = c.user;
        for (int i = 0; i < c.times; ++i)
            m.toggleFavourite (row);
        EXPECT_EQ (m.favourites.joinIntoString ("|"), juce::String (c.expected)) << c.row << " x" << c.times;
    }
}

TEST (BrowserModel, RenameKeepsTheSelection)
{
    // The selected key follows a rename only when the renamed row is the selected one. An empty
    // new name leaves the key as it was, and with nothing selected nothing is selected afterwards.
    struct Case { const char* selected; const char* renamed; const char* newName; const char* expected; };
    const Case cases[] {
        { "U:My Hall", "My Hall", "Big Hall", "U:Big Hall" },
        { "U:My Hall", "Drum Thing", "Drum Stuff", "U:My Hall" },   // another row: selection stays
        { "U:My Hall", "My Hall", "", "U:My Hall" },                // the name did not change
        { "", "My Hall", "Big Hall", "" },
    };

    for (const auto& c : cases)
    {
        auto m = loaded();
        m.selectedKey = c.selected;
        m.renamed (user (c.renamed), c.newName);
        EXPECT_EQ (m.selectedKey, juce::String (c.expected)) << c.renamed;
    }
}

TEST (BrowserModel, SelectionSurvivesFilteringAndFollowsAllRows)
{
    // select stores the row's key. After choosing Drums the row is not among the visible rows
    // (index -1), yet selectedItem still finds it among all rows.
    auto m = loaded();
    m.select (user ("My Hall"));
    m.category = "Drums";
    EXPECT_EQ (m.selectedVisibleIndex(), -1);
    ASSERT_NE (m.selectedItem(), nullptr);
    EXPECT_TRUE (m.selectedItem()->user);
    EXPECT_EQ (m.selectedItem()->name, "My Hall");

    // A refresh with the same rows keeps the key; once All is shown, My Hall is the sixth visible
    // row, index 5.
    m.refresh (bank(), {}, {}, true, 8);
    EXPECT_EQ (m.selectedKey, "U:My Hall");
    m.category = "All";
    EXPECT_EQ (m.selectedVisibleIndex(), 5);

    // With the row gone from the model's rows, selectedItem finds nothing.
    m.refresh ({ factory ("Init", "Init") }, {}, {}, true, 8);
    EXPECT_EQ (m.selectedItem(), nullptr);
}

namespace
{
    // Names are the index padded to two digits, P00 to P19, all in the FX category, so list order
    // and visible index agree.
    std::vector<Item> numbered (int n)
    {
        std::vector<Item> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back (factory (("P" + juce::String (i).paddedLeft ('0', 2)).toRawUTF8(), "FX"));
        return rows;
    }
}

// The window is the 8 rows from scroll, and moving out of it scrolls just enough to bring the row
// back. From 7 at scroll 0, down to 8 gives scroll 1. From 15 at scroll 0, up to 14 gives 14 - 8 +
// 1 = 7, the bottom row. With nothing selected any move selects row 0 and scrolls to it.
TEST (BrowserModel, ArrowKeysMoveTheSelectionAndScrollIt)
{
    // 20 rows, 8 visible at once.
    struct Case { int selected; int scroll; int delta; int expectedSelected; int expectedScroll; };
    const Case cases[] {
        { -1, 0, +1, 0, 0 },      // nothing selected: the first row
        { -1, 5, -1, 0, 0 },
        { 0, 0, -1, 0, 0 },       // up on the first row stays
        { 19, 12, +1, 19, 12 },   // down on the last row stays
        { 7, 0, +1, 8, 1 },       // just below the window scrolls one row
        { 5, 5, -1, 4, 4 },       // just above the window scrolls up to it
        { 3, 0, +1, 4, 0 },       // inside the window: no scrolling
        { 15, 0, -1, 14, 7 },     // far below the window: the row ends up at the bottom
    };

    for (const auto& c : cases)
    {
        auto m = loaded (numbered (20));
        if (c.selected >= 0)
            m.selectedKey = m.visibleItems()[(size_t) c.selected]->key();
        m.scroll = c.scroll;
        // moveSelection returns the row it reached, which must be the one now selected.
        const auto* reached = m.moveSelection (c.delta, 8);
        ASSERT_NE (reached, nullptr);
        EXPECT_EQ (m.selectedVisibleIndex(), c.expectedSelected) << c.selected << " " << c.delta;
        EXPECT_EQ (reached->key(), m.selectedKey);
        EXPECT_EQ (m.scroll, c.expectedScroll) << c.selected << " " << c.delta;
    }

    // When the search leaves no visible rows there is nothing to move to, and the result is null.
    auto empty = loaded (numbered (20));
    empty.searchText = [] { return juce::String ("nothing like this"); };
    EXPECT_EQ (empty.moveSelection (1, 8), nullptr);
}

TEST (BrowserModel, WheelMovesByItsDelta)
{
    // One wheel step is about 0.195 on X11 (50 px) and 0.47 on Windows (120 px).
    struct Case { std::vector<float> deltas; int start; int expected; };
    const Case cases[] {
        { { 0.0f }, 5, 5 },                          // a horizontal swipe: nothing
        { { 0.0f, 0.0f, 0.0f }, 0, 0 },
        { { -120.0f / 256.0f }, 0, 3 },              // one Windows step: three rows down
        { { 120.0f / 256.0f }, 5, 2 },               // and up
        { { -50.0f / 256.0f }, 0, 1 },
        { { -50.0f / 256.0f, -50.0f / 256.0f, -50.0f / 256.0f, -50.0f / 256.0f }, 0, 5 },   // remainders add up
        { { -0.02f }, 4, 4 },                        // less than a row: kept for later
        { { -3.0f }, 0, 12 },                        // clamped at the end (20 rows, 8 shown)
        { { 1.5f }, 3, 0 },                          // and at the top
    };

    for (const auto& c : cases)
    {
        auto m = loaded (numbered (20));
        m.scroll = c.start;
        // Deltas are fed one call at a time, and a negative delta scrolls down. Four steps of
        // -50/256 each move one row alone but five together, so the part short of a row is carried
        // between calls; -0.02 moves nothing yet. The end clamp is 20 - 8 = 12.
        for (auto d : c.deltas)
            m.wheel (d, 8);
        EXPECT_EQ (m.scroll, c.expected) << c.deltas.front() << " x" << c.deltas.size();
    }
}

TEST (BrowserModel, FirstLayoutPutsTheSelectionThird)
{
    struct Case { int selected; int expectedScroll; };
    // The selection is put on the third row, scroll = selected - 2, kept within 0 to 12. So 10
    // gives 8, 1 gives 0 where -1 would be, 19 gives 17 clamped to 12, and no selection stays at
    // 0.
    const Case cases[] { { 10, 8 }, { 1, 0 }, { 19, 12 }, { -1, 0 } };

    for (const auto& c : cases)
    {
        auto m = loaded (numbered (20), 8);
        if (c.selected >= 0)
            m.selectedKey = "F:P" + juce::String (c.selected).paddedLeft ('0', 2);
        m.firstLayout (8);
        // firstLayout also marks the model as laid out.
        EXPECT_TRUE (m.laidOut);
        EXPECT_EQ (m.scroll, c.expectedScroll) << c.selected;
    }
}

TEST (BrowserModel, RowCapacity)
{
    // The cases agree with one row per 40 px after 212 px for the rest, never fewer than one: 292
    // gives (292 - 212) / 40 = 2, 291 gives 1, 1000 gives 19, and 0 still gives 1.
    const std::pair<int, int> cases[] { { 560, 8 }, { 0, 1 }, { 252, 1 }, { 292, 2 }, { 291, 1 }, { 1000, 19 } };
    for (const auto& [height, rows] : cases)
        EXPECT_EQ (Model::rowCapacity (height), rows) << height;
}
