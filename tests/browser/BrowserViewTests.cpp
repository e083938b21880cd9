// The browser as a person meets it: its layout and pixels at the editor's
// size, mouse, wheel and keys, the row menu and the two dialogs.
#include "MessageLoop.h"
#include "BrowserDriver.h"
#include "HangGuard.h"

#include "kit/Theme.h"

using namespace browser_test;

namespace
{
    // The name of the i-th entry of sotrand::presets::factoryPresets(); "F:" plus it makes that
    // preset's key for rec.current.
    const juce::String& factoryName (int i) { return sotrand::presets::factoryPresets()[(size_t) i].name; }

    // Renders the browser and its children at scale 1.0, so image pixels line up with the
    // component coordinates the checks use.
    juce::Image snapshot (zelk::PresetBrowser& b)
    {
        return b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
    }

    // The accent fill of the selected row: warm, where the card is navy.
    bool looksSelected (const juce::Image& image, int row)
    {
        // Rows are 40 px high from y 140. The pixel 4 px into the row at x 560 is read, and a red
        // channel more than 20 above blue counts as the accent.
        const auto c = image.getPixelAt (560, 140 + 40 * row + 4);
        return c.getRed() > c.getBlue() + 20;
    }
}

TEST (BrowserView, LayoutAtTheEditorsSize)
{
    Fixture f;
    struct Case { const char* what; juce::Component* component; juce::Rectangle<int> bounds; };
    // Expected bounds at 1180 by 560. The search box, FACTORY and USER share the strip at y 58,
    // and the four footer keys sit at y 510, right to left.
    const Case cases[] {
        { "USER", &f.b().userKey(), { 1060, 58, 92, 34 } },
        { "FACTORY", &f.b().factoryKey(), { 960, 58, 92, 34 } },
        { "search", &f.b().searchBox(), { 28, 58, 916, 34 } },
        { "LOAD", &f.b().loadKey(), { 1042, 510, 110, 36 } },
        { "SAVE AS", &f.b().saveAsKey(), { 908, 510, 124, 36 } },
        { "DELETE", &f.b().deleteKey(), { 798, 510, 100, 36 } },
        { "KEEP OPEN", &f.b().keepOpenKey(), { 664, 510, 124, 36 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.what;

    // At 560 high eight rows fit, as Model::rowCapacity gives for that height.
    EXPECT_EQ (f.b().rowCapacity(), 8);
    EXPECT_TRUE (f.b().loadKey().isVisible());
    EXPECT_TRUE (f.b().keepOpenKey().isVisible());
    EXPECT_EQ (f.b().searchBox().getTextToShowWhenEmpty(), "Search presets, tags, descriptions...");

    // Without setKeepOpen there is no KEEP OPEN key.
    Fixture plain (false, false);
    EXPECT_FALSE (plain.b().keepOpenKey().isVisible());
}

TEST (BrowserView, FirstLayoutPutsTheCurrentPresetThird)
{
    struct Case { int current; int scroll; int drawnRow; };
    // Each case gives the current preset's index, the scroll expected and the row drawn selected.
    // The preset is placed third where it can be: 10 gives scroll 8 and row 2, while 0 and 1
    // cannot move below the top. 152 of the 154 rows hits the end, scroll 154 - 8 = 146, and is
    // drawn on row 6.
    const Case cases[] { { 10, 8, 2 }, { 1, 0, 1 }, { 0, 0, 0 }, { 152, 146, 6 } };

    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        rec.current = "F:" + factoryName (c.current);
        zelk::PresetBrowser b (rec.callbacks());
        EXPECT_EQ (b.state().scroll, 0);   // no height yet: nothing laid out
        // Sizing gives the browser its first height, and that is when the first layout places the
        // current preset.
        b.setSize (1180, 560);
        EXPECT_EQ (b.state().scroll, c.scroll) << c.current;

        const auto image = snapshot (b);
        // Exactly one of the eight drawn rows carries the accent.
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ (looksSelected (image, r), r == c.drawnRow) << c.current << " row " << r;
    }
}

TEST (BrowserView, EightRowsAndAScrollThumbFromTheNinth)
{
    // A thumb pixel against the card beside it.
    const auto thumbShown = [] (const juce::Image& image)
    {
        // The thumb column at x 1149 is compared with the card at x 1155; a thumb is redder by
        // more than 12.
        const auto thumb = image.getPixelAt (1180 - 31, 150);
        const auto card = image.getPixelAt (1180 - 25, 150);
        return thumb.getRed() > card.getRed() + 12;
    };

    struct Case { int rows; bool thumb; int drawn; };
    // Up to eight rows fit with no thumb. From nine on the thumb appears, and no more than eight
    // rows are drawn.
    const Case cases[] { { 7, false, 7 }, { 8, false, 8 }, { 9, true, 8 }, { 40, true, 8 } };
    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        // The recorder's list is resized to the case's row count before the browser reads it.
        rec.items.resize ((size_t) c.rows);
        rec.current = "F:" + factoryName (0);
        zelk::PresetBrowser b (rec.callbacks());
        b.setSize (1180, 560);
        const auto image = snapshot (b);
        EXPECT_EQ (thumbShown (image), c.thumb) << c.rows;

        // A drawn row shows its star; below the last one the card is plain.
        int drawn = 0;
        // Nine row positions are probed; rowAt gives a row index only where a row is drawn.
        for (int r = 0; r < 9; ++r)
            if (b.rowAt (rowPoint (r)) >= 0)
                ++drawn;
        EXPECT_EQ (drawn, c.drawn) << c.rows;
        // The pixel 19 px into the first empty slot, at x 278, must be dark. This is only checked
        // when a slot is left empty.
        const auto below = image.getPixelAt (278, 140 + 40 * c.drawn + 19);
        if (c.drawn < 8)
            EXPECT_LT (below.getBrightness(), 0.2f) << c.rows;
    }
}

TEST (BrowserView, ClicksWithAndWithoutKeepOpen)
{
    // The double-click timeout plus a margin, so a close that waits to learn whether a second
    // click comes has had time to happen.
    const auto wait = juce::MouseEvent::getDoubleClickTimeout() + 250;

    // closesAtOnce is counted right after the clicks and closesLater after waiting. With KEEP OPEN
    // a single click only loads. Without it, the close waits out the double-click time. A double
    // click closes once either way.
    struct Case { const char* what; bool keepOpen; bool twice; int closesAtOnce; int closesLater; };
    const Case cases[] {
        { "click, KEEP OPEN on", true, false, 0, 0 },
        { "double click, KEEP OPEN on", true, true, 1, 1 },
        { "click, KEEP OPEN off", false, false, 0, 1 },     // closes once a double click can no longer come
        { "double click, KEEP OPEN off", false, true, 1, 1 },
    };

    for (const auto& c : cases)
    {
        Fixture f (c.keepOpen);
        // The fifth drawn row, under rowPoint (4), is visible index scroll + 4.
        const auto target = f.b().visibleItems()[(size_t) f.b().state().scroll + 4]->key();

        if (c.twice)
        {
            // A double click is fed as two presses, the second marked 2, followed by
            // mouseDoubleClick.
            f.b().mouseDown (mouseEvent (f.b(), rowPoint (4), 1));
            // The second press arrives while the list is still open, so it
            // lands on the list, not on what lies beneath it.
            EXPECT_EQ (f.rec.closes, 0) << c.what;
            f.b().mouseDown (mouseEvent (f.b(), rowPoint (4), 2));
            f.b().mouseDoubleClick (mouseEvent (f.b(), rowPoint (4), 2));
        }
        else
        {
            click (f.b(), rowPoint (4));
        }

        // The row is loaded once in all; the second press and the double click add no second load.
        EXPECT_EQ (f.rec.loads.joinIntoString ("|"), target) << c.what << ": loaded once";
        EXPECT_EQ (f.rec.closes, c.closesAtOnce) << c.what;
        EXPECT_EQ (f.b().state().selectedKey, target);
        // Waiting lets any delayed close fire, and still no second load follows.
        runLoop (wait);
        EXPECT_EQ (f.rec.closes, c.closesLater) << c.what;
        EXPECT_EQ (f.rec.loads.size(), 1) << c.what;
    }
}

TEST (BrowserView, FooterSaysWhatAClickDoes)
{
    struct Case { bool keepOpen; const char* hint; };
    // The footer hint depends only on whether KEEP OPEN is on.
    for (const auto& c : { Case { false, "Click to load and close" },
                           Case { true, "Click to load, double-click to load and close" } })
    {
        Fixture f (c.keepOpen);
        EXPECT_EQ (f.b().footerHint(), juce::String (c.hint));
    }

    // The KEEP OPEN key turns it over, and its look follows.
    Fixture f (false);
    EXPECT_FALSE (f.b().keepOpenKey().selected);
    // triggerClick posts the click, so posted messages are delivered before checking that the
    // recorder's keep-open flag, the key's look and the hint all turned.
    f.b().keepOpenKey().triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_TRUE (f.rec.keepOpen);
    EXPECT_TRUE (f.b().keepOpenKey().selected);
    EXPECT_EQ (f.b().footerHint(), "Click to load, double-click to load and close");

    // With no getKeepOpen the key can only ask for on, and shows off.
    quarne::test::BrowserRecorder rec;
    auto callbacks = rec.callbacks();
    callbacks.getKeepOpen = nullptr;
    juce::Array<bool> asked;
    callbacks.setKeepOpen = [&] (bool on) { asked.add (on); };
    zelk::PresetBrowser b (callbacks);
    b.keepOpenKey().triggerClick();
    b.keepOpenKey().triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (asked, juce::Array<bool> ({ true, true }));
    EXPECT_FALSE (b.keepOpenKey().selected);
}

TEST (BrowserView, TheFooterTagLine)
{
    // Each non-blank tag is trimmed, lowercased and marked with '#', and tags are joined by two
    // spaces. Text inside a tag stays, except that a space before an inner '#' becomes two: "two
    // #marks #here" gives "#two   #marks  #here", and "#c" gives "##c".
    struct Case { juce::StringArray tags; const char* line; };
    const Case cases[] {
        { {}, "" },
        { { "hall" }, "#hall" },
        { { "Hall", " dark ", "", "  ", "Wide" }, "#hall  #dark  #wide" },
        { { "a #b", "#c" }, "#a  #b  ##c" },
        { { "two  #marks #here" }, "#two   #marks  #here" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zelk::PresetBrowser::tagLine (c.tags), juce::String (c.line)) << c.tags.joinIntoString ("|");
}

// A row with thousands of tags, or texts of any length, is selected and
// painted as fast as any other; the footer follows the selection and the rows.
TEST (BrowserView, HugeMetadataPaintsQuicklyAndTheFooterFollows)
{
    // 20000 tags, and a text of 14000 repeats of a 15-character phrase (210000 characters), go
    // into the tags or into the category and description.
    juce::StringArray manyTags;
    for (int i = 0; i < 20000; ++i)
        manyTags.add ("tag" + juce::String (i));
    const auto longText = juce::String::repeatedString ("Very long text ", 14000);

    // The steps over plain rows first, in this run: what the others are measured against.
    double plainMs = 0.0;
    for (int variant = -1; variant < 2; ++variant)
    {
        SCOPED_TRACE (variant < 0 ? "plain" : variant == 0 ? "tags" : "long texts");
        quarne::test::BrowserRecorder rec;
        // The recorder's last row is a user row. It gets the huge data and is made current, so it
        // starts selected.
        auto& mine = rec.items.back();
        ASSERT_TRUE (mine.user);
        if (variant == 0)
            mine.tags = manyTags;
        else if (variant > 0)
            mine.category = mine.description = longText;
        rec.current = mine.key();
        zelk::PresetBrowser b (rec.callbacks());
        b.setSize (1180, 560);

        // Times sixteen alternating up and down presses, each followed by a full snapshot. The
        // plain baseline takes the least of three runs, the others one.
        const auto took = quarne::test::leastCostMs (variant < 0 ? 3 : 1, [] {}, [&] {
            for (int i = 0; i < 16; ++i)
            {
                b.keyPressed (juce::KeyPress (i % 2 == 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey));
                snapshot (b);
            }
        }, "eight steps off the row and back");
        if (variant < 0)
            plainMs = took;
        else
            EXPECT_LT (took, 10.0 * plainMs) << "processor time in ms against " << plainMs << " for plain rows";
        // Starting with up and ending with down, the sixteen steps end back on the huge row.
        ASSERT_EQ (b.selectedItem()->key(), rec.items.back().key());

        // The footer shows the selected row's texts as they are now.
        const juce::Rectangle<int> footer (28, 560 - 66, 500, 66);
        // The footer's bottom 66 px over 500 px, copied so later snapshots compare against a fixed
        // image.
        const auto footerOf = [&] { return snapshot (b).getClippedImage (footer).createCopy(); };
        const auto before = footerOf();
        rec.items.back().tags = { "changed" };
        rec.items.back().description = "Changed.";
        // refresh re-reads the recorder's rows, and the footer must then show the changed tags and
        // description.
        b.refresh();
        const auto refreshed = footerOf();
        // Up selects another row, whose texts must replace those in the footer.
        b.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        const auto other = footerOf();
        const auto differ = [] (const juce::Image& x, const juce::Image& y)
        {
            for (int py = 0; py < x.getHeight(); ++py)
                for (int px = 0; px < x.getWidth(); ++px)
                    if (x.getPixelAt (px, py) != y.getPixelAt (px, py))
                        return true;
            return false;
        };
        EXPECT_TRUE (differ (before, refreshed)) << "refreshed rows";
        EXPECT_TRUE (differ (refreshed, other)) << "another row";
    }
}

TEST (BrowserView, StarTogglesTheFavouriteOnly)
{
    // For both KEEP OPEN settings, two clicks on a star add and then remove the favourite. Waiting
    // past the double-click time and running timers shows that no load, close or selection change
    // follows later.
    for (bool keepOpen : { false, true })
    {
        Fixture f (keepOpen);
        const auto selected = f.b().state().selectedKey;
        const auto row = *f.b().visibleItems()[(size_t) f.b().state().scroll + 2];
        click (f.b(), starPoint (2));
        EXPECT_EQ (f.rec.favourites.joinIntoString ("|"), row.key());
        click (f.b(), starPoint (2));
        EXPECT_TRUE (f.rec.favourites.isEmpty());
        runLoop (juce::MouseEvent::getDoubleClickTimeout() + 200);
        ASSERT_TRUE (quarne::test::runTimers (juce::MouseEvent::getDoubleClickTimeout()));
        EXPECT_TRUE (f.rec.loads.isEmpty());
        EXPECT_EQ (f.rec.closes, 0);
        EXPECT_EQ (f.b().state().selectedKey, selected);
    }
}

// An owner that takes one key at a time gets only the starred row's key, so
// that a list the browser holds from before is never written back whole.
TEST (BrowserView, StarSendsItsOwnKeyToAnOwnerThatTakesOne)
{
    // With setFavourite provided, the browser reports each starred row with on or off. The
    // recorder's own list starts as F:Elsewhere to show whether it gets written.
    quarne::test::BrowserRecorder rec;
    rec.favourites = { "F:Elsewhere" };
    auto callbacks = rec.callbacks();
    juce::StringArray sent;
    callbacks.setFavourite = [&sent] (const zelk::PresetBrowserItem& row, bool on) { sent.add (row.key() + (on ? " on" : " off")); };
    zelk::PresetBrowser b (callbacks);
    b.setSize (1180, 560);

    const auto row = *b.visibleItems()[(size_t) b.state().scroll + 2];
    click (b, starPoint (2));
    click (b, starPoint (2));

    EXPECT_EQ (sent.joinIntoString ("|"), row.key() + " on|" + row.key() + " off");
    EXPECT_EQ (rec.favourites.joinIntoString ("|"), "F:Elsewhere") << "the whole list is not sent";
}

TEST (BrowserView, ArrowKeysLoadOnlyWithKeepOpen)
{
    for (bool keepOpen : { false, true })
    {
        // A second browser is built on the fixture's recorder with no current preset, so nothing
        // is selected at the start.
        Fixture f (keepOpen);
        f.rec.current = "";
        zelk::PresetBrowser b (f.rec.callbacks());
        b.setSize (1180, 560);

        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));   // nothing selected: the first row
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));     // stays on the first row
        EXPECT_EQ (b.state().selectedKey, "F:Init");
        // With KEEP OPEN each arrow press loads the row it reaches, even the last up that stays on
        // Init, giving four loads; without it arrows only select.
        EXPECT_EQ (f.rec.loads.joinIntoString ("|"), keepOpen ? "F:Init|F:" + factoryName (1) + "|F:Init|F:Init" : "");
        EXPECT_EQ (f.rec.closes, 0);

        // Modified keys are not the list's.
        EXPECT_FALSE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));

        // Return loads the selection and closes in both settings; Escape then only closes, adding
        // one close.
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (f.rec.loads[f.rec.loads.size() - 1], "F:Init");
        EXPECT_EQ (f.rec.closes, 1);
        EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (f.rec.closes, 2);
    }
}

TEST (BrowserView, WheelScrollsByItsDelta)
{
    // The current preset at index 22 lays out with scroll 20, on the third row, and a negative
    // deltaY scrolls down. -120/256 moves three rows to 23, +120/256 moves three up to 17, and
    // -50/256 moves one row to 21.
    struct Case { float deltaX; float deltaY; int expected; };
    const Case cases[] {
        { 0.6f, 0.0f, 20 },                 // a sideways swipe leaves the list where it is
        { 0.0f, 0.0f, 20 },
        { 0.0f, -120.0f / 256.0f, 23 },     // one step of a common wheel: three rows
        { 0.0f, 120.0f / 256.0f, 17 },
        { 0.0f, -50.0f / 256.0f, 21 },
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.rec.current = "F:" + factoryName (22);
        zelk::PresetBrowser b (f.rec.callbacks());
        b.setSize (1180, 560);
        ASSERT_EQ (b.state().scroll, 20);
        // JUCE's MouseWheelDetails fields in order: deltaX, deltaY, isReversed, isSmooth,
        // isInertial.
        juce::MouseWheelDetails wheel { c.deltaX, c.deltaY, false, false, false };
        b.mouseWheelMove (mouseEvent (b, rowPoint (3), 0), wheel);
        EXPECT_EQ (b.state().scroll, c.expected) << c.deltaX << " " << c.deltaY;
    }
}

TEST (BrowserView, CategoriesAndCounts)
{
    Fixture f;
    f.rec.favourites = { "F:Init", "U:My Vocal Hall" };
    f.b().refresh();
    EXPECT_EQ (f.b().state().categories.joinIntoString ("|"), "All|Favourites|Recent|Quick Start|Drums|Vocals|Leads|FX|User");

    // A click on a category chooses it and goes to the top.
    click (f.b(), categoryPoint (4));
    // Clicking category entry 4 chooses Drums, resets scroll to 0 and shows its 38 rows without
    // loading anything.
    EXPECT_EQ (f.b().state().category, "Drums");
    EXPECT_EQ (f.b().state().scroll, 0);
    EXPECT_EQ (f.b().visibleItems().size(), 38u);
    EXPECT_TRUE (f.rec.loads.isEmpty());

    // Counts ignore the search and the FACTORY / USER filter.
    f.b().searchBox().setText ("snare", false);
    // setText was told not to notify, so the change is passed on by calling textEditorTextChanged
    // directly.
    f.b().textEditorTextChanged (f.b().searchBox());
    // FACTORY hides the factory rows; its click is posted and delivered before the checks.
    f.b().factoryKey().triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_FALSE (f.b().state().showFactory);
    EXPECT_TRUE (f.b().visibleItems().empty());
    // The counts stay those without search or filter: 154 in all, 38 Drums, the two starred rows
    // and the one user row.
    EXPECT_EQ (f.b().state().count ("Drums"), 38);
    EXPECT_EQ (f.b().state().count ("All"), 154);
    EXPECT_EQ (f.b().state().count ("Favourites"), 2);
    EXPECT_EQ (f.b().state().count ("User"), 1);
}

TEST (BrowserView, CategoriesBelowTheCardStillAnswer)
{
    // At 400 high the card ends at y 330; "FX" (the 8th entry) lies below it.
    Fixture f;
    // At 400 high four rows fit, so the card is shorter than the category list beside it.
    f.b().setSize (1180, 400);
    EXPECT_EQ (f.b().rowCapacity(), 4);
    click (f.b(), categoryPoint (7));
    EXPECT_EQ (f.b().state().category, "FX");
    // Hovering User, the entry after FX, must light it. It is compared with Leads, two entries of
    // 31 px higher.
    f.b().mouseMove (mouseEvent (f.b(), categoryPoint (8), 0));
    const auto image = f.b().createComponentSnapshot (f.b().getLocalBounds(), true, 1.0f);
    const auto hovered = image.getPixelAt (232, categoryPoint (8).y);
    const auto plain = image.getPixelAt (232, categoryPoint (8).y - 31 - 31);   // "Leads", neither chosen nor hovered
    EXPECT_GT (hovered.getBrightness(), plain.getBrightness());
}

TEST (BrowserView, KeysFollowTheSelection)
{
    struct Case { const char* current; bool load; bool del; };
    // LOAD needs a selected row that exists, and DELETE a selected user row. U:Gone is not in the
    // list, so both stay disabled. LOAD is always drawn as the primary key.
    const Case cases[] { { "", false, false }, { "F:Init", true, false }, { "U:My Vocal Hall", true, true }, { "U:Gone", false, false } };
    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        rec.current = c.current;
        zelk::PresetBrowser b (rec.callbacks());
        b.setSize (1180, 560);
        EXPECT_EQ (b.loadKey().isEnabled(), c.load) << c.current;
        EXPECT_EQ (b.deleteKey().isEnabled(), c.del) << c.current;
        EXPECT_TRUE (b.loadKey().primary);
    }
}

TEST (BrowserView, RowMenus)
{
    // Menu texts are joined by "|": the bracketed header first, with "-" for a separator. Init
    // offers no Hide even with setHidden. User rows always offer Rename and Delete, and offer Edit
    // and Show in folder only when those callbacks are given.
    struct Case { const char* key; bool editMeta; bool showInFolder; bool setHidden; bool favourite; const char* texts; };
    const Case cases[] {
        { "F:Init", true, true, true, false, "[Init]|Load|Add to favourites" },
        { "F:Init", true, true, true, true, "[Init]|Load|Remove from favourites" },
        { "F:Tight Kit Room", true, true, true, false, "[Tight Kit Room]|Load|Add to favourites|-|Hide" },
        { "F:Tight Kit Room", true, true, false, false, "[Tight Kit Room]|Load|Add to favourites" },
        { "U:My Vocal Hall", true, true, true, false,
          "[My Vocal Hall]|Load|Add to favourites|-|Edit category / tags...|Rename...|Delete...|Show in folder" },
        { "U:My Vocal Hall", false, false, true, true, "[My Vocal Hall]|Load|Remove from favourites|-|Rename...|Delete..." },
    };

    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        if (c.favourite)
            rec.favourites = { c.key };
        auto callbacks = rec.callbacks();
        if (c.editMeta)
            callbacks.editMeta = [] (const zelk::PresetBrowserItem&) {};
        if (c.showInFolder)
            callbacks.showInFolder = [] (const zelk::PresetBrowserItem&) {};
        if (c.setHidden)
            callbacks.setHidden = [] (const zelk::PresetBrowserItem&, bool) {};
        zelk::PresetBrowser b (callbacks);

        const zelk::PresetBrowserItem* row = nullptr;
        // The row is found among the browser's own rows by key; a reference into that list is what
        // rowMenu receives.
        for (const auto& i : b.state().items)
            if (i.key() == c.key)
                row = &i;
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (menuTexts (b.rowMenu (*row)).joinIntoString ("|"), juce::String (c.texts)) << c.key;
    }

    // A hidden row offers Unhide, which hides no more and refreshes.
    quarne::test::BrowserRecorder rec;
    juce::StringArray calls;
    auto callbacks = rec.callbacks();
    callbacks.setHidden = [&] (const zelk::PresetBrowserItem& i, bool hide) { calls.add (i.name + (hide ? " hide" : " show")); };
    zelk::PresetBrowser b (callbacks);
    // A copy of row 5 marked hidden is enough for the menu to offer Unhide. Running that action
    // calls setHidden with false for the row.
    auto hidden = b.state().items[5];
    hidden.hidden = true;
    const auto menu = b.rowMenu (hidden);
    EXPECT_TRUE (menuTexts (menu).contains ("Unhide"));
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Unhide")
            it.getItem().action();
    EXPECT_EQ (calls.joinIntoString ("|"), hidden.name + " show");
}

TEST (BrowserView, RightClickSelectsBeforeTheMenu)
{
    // A right click selects the row under it without loading or closing. After the menu has been
    // open and is dismissed, still nothing loads.
    Fixture f;
    const auto row = *f.b().visibleItems()[(size_t) f.b().state().scroll + 5];
    rightClick (f.b(), rowPoint (5));
    EXPECT_EQ (f.b().state().selectedKey, row.key());
    EXPECT_TRUE (f.rec.loads.isEmpty());
    EXPECT_EQ (f.rec.closes, 0);
    runLoop (50);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    EXPECT_TRUE (f.rec.loads.isEmpty());
}
