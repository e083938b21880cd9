/*
 * Shows a preset list with a category column, a search box and a row of keys, drawing everything
 * itself at fixed positions and reaching the host only through the Callbacks it is given.
 * PresetBrowserModel holds the rows, filter, selection, favourites and scroll: the browser feeds
 * it in refresh, reads its visibleItems to paint, and maps mouse positions to its rows and
 * categories with rowAt and categoryAt. Calls into callbacks that are followed by more work are
 * checked with a SafePointer, since a callback may delete the browser. After a change the browser
 * calls refresh or updateKeys to bring the keys and rows up to date.
 */
#include "kit/PresetBrowser.h"

#include "kit/Compat.h"
#include "kit/Dialogs.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace zelk
{
namespace
{
    // Layout in pixels. Rows start at y 140 and repeat every PresetBrowserModel::kRowPitch; each
    // row is 38 tall. Categories repeat every 31 px but are 29 tall, so categoryAt finds nothing
    // in the 2 px gap between two.
    constexpr int kListX = 262;
    constexpr int kListTop = 108;
    constexpr int kFirstRowY = 140;
    constexpr int kRowHeight = 38;
    constexpr int kStarWidth = 34;
    constexpr int kCategoryX = 28;
    constexpr int kCategoryWidth = 210;
    constexpr int kCategoryPitch = 31;
    constexpr int kCategoryHeight = 29;

    juce::Colour alpha255 (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Justification j, bool ellipsis)
    {
        compat::drawText (g, s, area, j, ellipsis);
    }

    // Column x and width of the row table, after the star cell.
    struct Columns
    {
        float nameX, nameW, categoryX, categoryW, chipX, chipW, settingsX, settingsW;
    };

    // The list spans width - 300 px from kListX; after the star cell the rest, c, is split by
    // fractions that add up to 1 with or without the chip column. For width 1000 with a chip, c =
    // 666: the name starts at 300 and is 222.4 wide, category at 522.4, chip at 642.3, settings at
    // 735.6, ending at 962, 38 px short of the right edge.
    Columns columnsFor (int width, bool withChip)
    {
        const auto c = (float) (width - 300 - kStarWidth);
        const float name = withChip ? 0.34f : 0.4f, category = withChip ? 0.18f : 0.2f,
                    chip = withChip ? 0.14f : 0.0f, settings = withChip ? 0.34f : 0.4f;
        const float x0 = (float) (kListX + kStarWidth);
        return { x0 + 4.0f, juce::jmax (0.0f, name * c - 4.0f),
                 x0 + name * c, category * c,
                 x0 + (name + category) * c, chip * c,
                 x0 + (name + category + chip) * c, settings * c };
    }

}

//==============================================================================
PresetBrowser::PresetBrowser (Callbacks c) : callbacks (std::move (c))
{
    // The model reads the recent list and the search text through these functions, so it always
    // filters on the box's current text.
    model.getRecent = callbacks.getRecent;
    model.searchText = [this] { return search.getText(); };

    const juce::String placeholder ("Search presets, tags, descriptions...");
    styleTextEditor (search, placeholder, true);
    search.setFont (typeface (1, 17.0f, 0.02f));
    // 191 of 255 is 75 % alpha.
    search.setTextToShowWhenEmpty (placeholder, alpha255 (kThemeTextDim, 191));
    search.keepTextOffTheIcon();
    search.addListener (this);
    addAndMakeVisible (search);

    // Each literal holds UTF-8 bytes, which is why it goes through fromUTF8.
    const std::pair<GlassButton*, const char*> keys[] {
        { &factory, "FACTORY \xc2\xb7 Show the factory presets." },
        { &user, "USER \xc2\xb7 Show your own presets." },
        { &del, "DELETE \xc2\xb7 Move the selected user preset to the recycle bin." },
        { &saveAs, "SAVE AS \xc2\xb7 Save the current settings as a new user preset." },
        { &load, "LOAD \xc2\xb7 Load the selected preset and close the list." },
        { &keepOpen, "KEEP OPEN \xc2\xb7 On: a click loads the preset and the list stays open, the arrow keys load as you go. "
                     "Off: a click loads it and closes the list." },
    };
    for (auto& [key, tip] : keys)
    {
        key->setTooltip (juce::String::fromUTF8 (tip));
        // KEEP OPEN is only shown when the host can store the setting.
        if (key != &keepOpen)
            addAndMakeVisible (key);
    }
    load.primary = true;

    if (callbacks.setKeepOpen != nullptr)
        addAndMakeVisible (keepOpen);
    // The key reflects the stored setting from the start.
    keepOpen.selected = keepOpenOn();

    factory.onClick = [this] { model.pressFactory(); updateKeys(); };
    user.onClick = [this] { model.pressUser(); updateKeys(); };
    del.onClick = [this]
    {
        // DELETE acts only on a user row; updateKeys also keeps it disabled otherwise.
        if (const auto* row = selectedItem(); row != nullptr && row->user)
            remove (*row);
    };
    saveAs.onClick = [this] { if (callbacks.saveAs != nullptr) callbacks.saveAs(); };
    load.onClick = [this]
    {
        // Loading may delete the browser, so closing only follows when it still exists.
        const SafePointer<PresetBrowser> safe (this);
        loadSelected();
        if (safe != nullptr)
            requestClose();
    };
    keepOpen.onClick = [this]
    {
        // Without a getter the key can only turn the setting on.
        if (callbacks.setKeepOpen != nullptr)
            callbacks.setKeepOpen (callbacks.getKeepOpen == nullptr || ! callbacks.getKeepOpen());
        keepOpen.selected = keepOpenOn();
        keepOpen.repaint();
        repaint();   // the footer says what a click does now
    };

    // Needed so that keyPressed receives the arrows, Return and Escape.
    setWantsKeyboardFocus (true);

    // Taken before refresh, so the first refresh and layout already know the selected row.
    if (callbacks.currentKey != nullptr)
        model.selectedKey = callbacks.currentKey();

    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // The search box is a member, but the listener is removed before the browser's other members
    // go.
    search.removeListener (this);
}

//==============================================================================
void PresetBrowser::refresh()
{
    // Clearing the cached footer text makes paintFooter rebuild the tag line from the new rows,
    // even when the selected key has not changed.
    footerText = {};
    // A missing callback gives an empty list or no favourites.
    model.refresh (callbacks.getItems != nullptr ? callbacks.getItems() : std::vector<Item>(),
                   callbacks.getFavourites != nullptr ? callbacks.getFavourites() : juce::StringArray(),
                   callbacks.categoryOrder, callbacks.quickStart, rowCapacity());
    // The note is shown when the User category is empty.
    userListNote = callbacks.userListNote != nullptr ? callbacks.userListNote() : juce::String();
    updateKeys();
}

void PresetBrowser::select (const Item& item)
{
    model.select (item);
    // updateKeys keeps DELETE and LOAD in line with the new selection.
    updateKeys();
}

void PresetBrowser::loadSelected()
{
    if (const auto* row = selectedItem(); row != nullptr && callbacks.load != nullptr)
    {
        const SafePointer<PresetBrowser> safe (this);
        // A copy of the row is passed, since loading may refresh the rows it points into.
        callbacks.load (Item (*row));
        if (safe != nullptr)
            repaint();
    }
}

void PresetBrowser::toggleFavourite (const Item& item)
{
    // The model flips the state first and returns the full favourites list; a host with
    // setFavourite gets the single change, otherwise setFavourites gets the whole list.
    const auto list = model.toggleFavourite (item);
    const auto favourite = model.isFavourite (item);
    const SafePointer<PresetBrowser> safe (this);
    if (callbacks.setFavourite != nullptr)
        callbacks.setFavourite (item, favourite);
    else if (callbacks.setFavourites != nullptr)
        callbacks.setFavourites (list);
    if (safe != nullptr)
        repaint();
}

void PresetBrowser::updateKeys()
{
    factory.selected = model.showFactory;
    user.selected = model.showUser;
    const auto* row = selectedItem();
    // DELETE needs a selected user row, LOAD any selected row.
    del.setEnabled (row != nullptr && row->user);
    load.setEnabled (row != nullptr);
    factory.repaint();
    user.repaint();
    repaint();
}

void PresetBrowser::requestClose()
{
    // Stopping the timer keeps a delayed close from firing a second time after this one.
    stopTimer();
    if (callbacks.close != nullptr)
        callbacks.close();
}

// A click with KEEP OPEN off closes the list only once the time for a double
// click has passed: closing at once would let the second click of a double
// click fall through to whatever lies under the list.
void PresetBrowser::timerCallback()
{
    requestClose();
}

// The tags joined with one blank, then every " #" made "  #", written in
// one pass: a row may carry thousands of tags, and replacing in the joined
// text would copy it once per tag.
juce::String PresetBrowser::tagLine (const juce::StringArray& tags)
{
    // For the tags "Bass", " Warm " and "" this gives "#bass  #warm": empty tags are skipped, each
    // tag is trimmed and lower-cased, and a '#' right after a blank, the one put between tags or
    // one inside a tag, gets a second blank before it.
    juce::MemoryOutputStream out;
    juce::juce_wchar last = 0;
    const auto put = [&] (juce::juce_wchar c)
    {
        if (c == '#' && last == ' ')
            out << ' ';
        out.appendUTF8Char (c);
        last = c;
    };

    for (auto t : tags)
    {
        if ((t = t.trim()).isEmpty())
            continue;
        if (last != 0)
            put (' ');
        put ('#');
        const auto lower = t.toLowerCase();
        for (auto p = lower.getCharPointer(); ! p.isEmpty();)
            put (p.getAndAdvance());
    }
    return out.toUTF8();
}

juce::String PresetBrowser::footerHint() const
{
    // Matches what mouseDown and mouseDoubleClick do under each KEEP OPEN setting.
    return keepOpenOn() ? "Click to load, double-click to load and close" : "Click to load and close";
}

//==============================================================================
juce::PopupMenu PresetBrowser::rowMenu (const Item& item)
{
    // Each action holds a safe pointer and a copy of its row: the menu runs
    // after the click, and the browser may be gone by then.
    const SafePointer<PresetBrowser> safe (this);
    // Each menu action wraps a capture-free function, which converts to the function pointer,
    // together with the safe pointer and the row copy; it does nothing once the browser is gone.
    const auto act = [safe, item] (void (*fn) (PresetBrowser&, const Item&))
    {
        return [safe, item, fn]
        {
            if (auto* b = safe.getComponent())
                fn (*b, item);
        };
    };

    juce::PopupMenu menu;
    menu.addSectionHeader (item.name);
    menu.addItem ("Load", act ([] (PresetBrowser& b, const Item& row)
    {
        if (b.callbacks.load == nullptr)
            return;
        const SafePointer<PresetBrowser> alive (&b);
        b.callbacks.load (row);
        if (alive != nullptr)
            b.repaint();
    }));
    // The label reflects the favourite state when the menu is built.
    menu.addItem (model.isFavourite (item) ? "Remove from favourites" : "Add to favourites",
                  act ([] (PresetBrowser& b, const Item& row) { b.toggleFavourite (row); }));

    // User rows get the editing actions; factory rows, except those in category "Init", can only
    // be hidden or unhidden, and only when the host supports it.
    if (item.user)
    {
        menu.addSeparator();
        if (callbacks.editMeta != nullptr)
            menu.addItem ("Edit category / tags...", act ([] (PresetBrowser& b, const Item& row) { b.callbacks.editMeta (row); }));
        menu.addItem ("Rename...", act ([] (PresetBrowser& b, const Item& row) { b.rename (row); }));
        menu.addItem ("Delete...", act ([] (PresetBrowser& b, const Item& row) { b.remove (row); }));
        if (callbacks.showInFolder != nullptr)
            menu.addItem ("Show in folder", act ([] (PresetBrowser& b, const Item& row) { b.callbacks.showInFolder (row); }));
    }
    else if (item.category != "Init" && callbacks.setHidden != nullptr)
    {
        menu.addSeparator();
        menu.addItem (item.hidden ? "Unhide" : "Hide", act ([] (PresetBrowser& b, const Item& row)
        {
            const SafePointer<PresetBrowser> alive (&b);
            // The row's flag is flipped and the rows are reloaded so the list shows the change.
            b.callbacks.setHidden (row, ! row.hidden);
            if (alive != nullptr)
                b.refresh();
        }));
    }
    return menu;
}

void PresetBrowser::rename (const Item& item)
{
    // Return presses Rename (result 1) and Escape presses Cancel (result 0).
    auto alert = makeAlert (this, &getLookAndFeel(), "Rename preset", "New name:");
    alert->addTextEditor ("name", item.name);
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const SafePointer<PresetBrowser> safe (this);
    const SafePointer<juce::AlertWindow> window (alert.get());
    showAlert (std::move (alert), juce::ModalCallbackFunction::create ([safe, window, item] (int result)
    {
        // The text is read from the alert window, so nothing happens once either it or the browser
        // has gone.
        if (safe == nullptr || window == nullptr || result != 1)
            return;
        const auto newName = window->getTextEditorContents ("name").trim();
        // An empty or unchanged name, or a host that cannot rename, ends it here.
        if (newName.isEmpty() || newName == item.name || safe->callbacks.rename == nullptr)
            return;
        const auto now = safe->callbacks.rename (item, newName);
        if (safe == nullptr)
            return;
        // An empty result with a non-empty reason from the host shows that reason in a message.
        if (now.isEmpty() && safe->callbacks.renameRefusal != nullptr)
            if (const auto why = safe->callbacks.renameRefusal (item, newName); why.isNotEmpty())
                showMessage (safe.getComponent(), &safe->getLookAndFeel(), "Rename preset", why);
        // The model is told the result, empty or not, before the rows are reloaded.
        safe->model.renamed (item, now);
        safe->refresh();
    }));
}

void PresetBrowser::remove (const Item& item)
{
    // The first question moves the preset to the recycle bin; only when the host reports
    // noRecycleBin, and can delete for good, does a second question offer that.
    askToRemove (item, "Move \"" + item.name + "\" to the recycle bin?", false, [] (PresetBrowser& b, const Item& row)
    {
        if (b.callbacks.remove == nullptr)
            return;

        const SafePointer<PresetBrowser> alive (&b);
        const auto result = b.callbacks.remove (row);

        // Never deleted for good unless the user says so.
        if (alive != nullptr && result == PresetRemoval::noRecycleBin && b.callbacks.removeForGood != nullptr)
            b.askToRemove (row, "The recycle bin cannot be used. Delete \"" + row.name + "\" for good?", true,
                           [] (PresetBrowser& again, const Item& r) { again.callbacks.removeForGood (r); });
    });
}

void PresetBrowser::askToRemove (const Item& item, const juce::String& question, bool forGood,
                                 std::function<void (PresetBrowser&, const Item&)> action)
{
    auto alert = makeAlert (this, &getLookAndFeel(), "Delete preset", question);
    // Delete has no key of its own, while Escape presses Cancel.
    alert->addButton ("Delete", 1);
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component* cancel = nullptr;
    // The Cancel key is found among the alert's children by its text, so the focus can be moved to
    // it below.
    for (auto* child : alert->getChildren())
        if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->getButtonText() == "Cancel")
            cancel = key;

    const SafePointer<PresetBrowser> safe (this);
    showAlert (std::move (alert), juce::ModalCallbackFunction::create ([safe, item, action = std::move (action)] (int result)
    {
        if (safe == nullptr || result != 1)
            return;
        // The action may delete the browser, so the rows are reloaded only if it still exists.
        action (*safe, item);
        if (safe != nullptr)
            safe->refresh();
    }));

    // The first key takes the focus as the window opens, and Return presses
    // the focused key: before a loss for good, that key is "Cancel".
    if (forGood && cancel != nullptr)
        cancel->grabKeyboardFocus();
}

//==============================================================================
int PresetBrowser::categoryAt (juce::Point<int> p) const
{
    // A hit needs x inside the column and y below its top. For y = 200: (200 - 108) / 31 = 2, but
    // the remainder 30 is at least 29, so the point lies in the gap and gives -1.
    if (p.x < kCategoryX || p.x >= kCategoryX + kCategoryWidth || p.y < kListTop)
        return -1;
    const auto i = (p.y - kListTop) / kCategoryPitch;
    if (i >= model.categories.size() || (p.y - kListTop) - i * kCategoryPitch >= kCategoryHeight)
        return -1;
    return i;
}

int PresetBrowser::rowAt (juce::Point<int> p) const
{
    // The list spans x from 262 to width - 38. The screen row is the offset from y 140 divided by
    // the row pitch; a point in the gap below a row's 38 px, past the last row shown, or past the
    // last item gives -1, else the scroll is added to give an index into visibleItems.
    if (p.x < kListX || p.x >= kListX + getWidth() - 300 || p.y < kFirstRowY)
        return -1;
    const auto r = (p.y - kFirstRowY) / PresetBrowserModel::kRowPitch;
    if (r >= rowCapacity() || (p.y - kFirstRowY) - r * PresetBrowserModel::kRowPitch >= kRowHeight)
        return -1;
    const auto index = model.scroll + r;
    return index < (int) visibleItems().size() ? index : -1;
}

bool PresetBrowser::inStarCell (juce::Point<int> p) const
{
    // Checks x alone: callers only use it for points rowAt has placed in a row.
    return p.x >= kListX && p.x < kListX + juce::jmin (getWidth() - 300, kStarWidth);
}

juce::Rectangle<int> PresetBrowser::footerArea() const
{
    // At most 520 px wide, and kept 44 px short of KEEP OPEN when that key is shown.
    const auto f = keepOpen.isVisible() ? juce::jmin (keepOpen.getX() - 44, 520) : 520;
    return { 28, getHeight() - 68, f, 68 };
}

//==============================================================================
void PresetBrowser::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The top keys are right-aligned with the search box filling the rest; the bottom keys are
    // laid out from the right, each 10 px apart.
    user.setBounds (w - 120, 58, 92, 34);
    factory.setBounds (user.getX() - 100, 58, 92, 34);
    search.setBounds (28, 58, factory.getX() - 44, 34);

    const auto y = h - 50;
    load.setBounds (w - 138, y, 110, 36);
    saveAs.setBounds (load.getX() - 134, y, 124, 36);
    del.setBounds (saveAs.getX() - 110, y, 100, 36);
    keepOpen.setBounds (del.getX() - 134, y, 124, 36);

    // The first layout with a real height sets the scroll once; later resizes only keep it within
    // the rows.
    if (! model.laidOut && h > 0)
        model.firstLayout (rowCapacity());
    else
        model.clampScroll (rowCapacity());
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // Panel card.
    const juce::Rectangle<float> card (18.0f, 98.0f, w - 36.0f, h - 168.0f);
    g.setColour (kThemeWell.withAlpha (0.76f));
    g.fillRoundedRectangle (card, 8.0f);
    // A faint sheen over the card's top 120 px.
    g.setGradientFill (juce::ColourGradient (kThemeLine.withAlpha (0.04f), 0.0f, 98.0f,
                                             kThemeLine.withAlpha (0.0f), 0.0f, 218.0f, false));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (kThemeLine.withAlpha (0.08f));
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (kThemeLine.withAlpha (0.1f));
    g.fillRect (juce::Rectangle<float> (26.0f, 98.5f, w - 52.0f, 1.0f));

    // Title.
    g.setFont (typeface (2, 16.0f, 0.3f));
    g.setColour (kThemeTextDim);
    text (g, "PRESETS", { 28.0f, 22.0f, 300.0f, 22.0f }, juce::Justification::centredLeft, false);

    // Search box well and magnifier.
    const auto box = search.getBounds().toFloat();
    drawFieldFrame (g, box);
    // The magnifier sits in the room keepTextOffTheIcon keeps free at the box's left.
    const juce::Point<float> centre (box.getX() + 17.0f, box.getCentreY() - 1.0f);
    g.setColour (kThemeTextFaint);
    g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre), 1.6f);
    g.drawLine ({ centre + juce::Point<float> (4.3f, 4.3f), centre + juce::Point<float> (8.5f, 8.5f) }, 1.8f);

    paintCategories (g);

    g.setColour (kThemeLine.withAlpha (0.08f));
    // The divider between the category column and the list.
    g.fillRect (juce::Rectangle<float> (250.0f, (float) kListTop, 1.0f, h - 180.0f));

    // Column headers.
    const auto cols = columnsFor (getWidth(), callbacks.chipHeader.isNotEmpty());
    g.setFont (typeface (2, 14.0f, 0.2f));
    g.setColour (kThemeTextDim.withAlpha (0.85f));
    const auto header = [&] (const juce::String& s, float x, float width)
    {
        text (g, s, { x, (float) kListTop, width, 26.0f }, juce::Justification::centredLeft, false);
    };
    header ("NAME", cols.nameX, cols.nameW);
    header ("CATEGORY", cols.categoryX, cols.categoryW);
    if (callbacks.chipHeader.isNotEmpty())
        header (callbacks.chipHeader, cols.chipX, cols.chipW);
    header ("SETTINGS", cols.settingsX, cols.settingsW);
    g.setColour (kThemeLine.withAlpha (0.08f));
    // The rule under the headers, 4 px above the first row.
    g.fillRect (juce::Rectangle<float> ((float) kListX, 136.0f, w - 300.0f, 1.0f));

    const auto rows = visibleItems();
    paintRows (g, rows);

    const auto n = (int) rows.size(), k = rowCapacity();
    if (n == 0)
    {
        // An empty list says why, by category; any other category, or a search with no hits, says
        // no presets match.
        const auto empty = model.category == "Favourites" ? "Click a star to add favourites"
                         : model.category == "User"       ? (userListNote.isNotEmpty() ? userListNote : "Save a preset to see it here")
                         : model.category == "Recent"     ? "Presets you load show up here"
                                                          : "No presets match";
        g.setFont (typeface (1, 17.0f, 0.0f));
        g.setColour (kThemeTextDim);
        text (g, empty, { (float) kListX, (float) kFirstRowY, w - 300.0f, 80.0f }, juce::Justification::centred, false);
    }
    else if (n > k)
    {
        // The thumb's length is the shown share of the rows, at least 24 px, and it moves through
        // the rest of the span as the scroll goes from 0 to n - k: with 10 of 40 rows shown it is
        // a quarter of the span, and at scroll 30 it reaches the bottom.
        const auto span = (float) (k * PresetBrowserModel::kRowPitch);
        const auto thumb = juce::jmax (24.0f, span * (float) k / (float) n);
        const auto top = (float) kFirstRowY + (span - thumb) * (float) model.scroll / (float) juce::jmax (1, n - k);
        g.setColour (kThemeLine.withAlpha (0.18f));
        g.fillRoundedRectangle ({ w - 32.0f, top, 3.0f, thumb }, 1.5f);
    }

    paintFooter (g);
}

void PresetBrowser::paintCategories (juce::Graphics& g)
{
    for (int i = 0; i < model.categories.size(); ++i)
    {
        const auto& name = model.categories[i];
        const auto y = (float) (kListTop + kCategoryPitch * i);
        const bool chosen = name == model.category;
        const juce::Rectangle<float> entry ((float) kCategoryX, y, (float) kCategoryWidth, (float) kCategoryHeight);

        if (chosen || i == hoverCategory)
        {
            g.setColour (kThemeLine.withAlpha (chosen ? 0.14f : 0.08f));
            g.fillRoundedRectangle (entry, 6.0f);
        }

        g.setFont (typeface (1, 18.0f, 0.03f));
        g.setColour (chosen ? kThemeText : kThemeText.withAlpha (0.92f));
        // Name and count share the same band: the name from x 40, the count right-aligned at x
        // 226.
        text (g, name, { 40.0f, y, 198.0f, (float) kCategoryHeight }, juce::Justification::centredLeft, true);

        g.setFont (typeface (1, 16.0f, 0.0f));
        g.setColour (kThemeTextDim.withAlpha (0.8f));
        text (g, juce::String (model.count (name)), { 28.0f, y, 198.0f, (float) kCategoryHeight },
              juce::Justification::centredRight, false);
    }
}

void PresetBrowser::paintRows (juce::Graphics& g, const std::vector<const Item*>& rows)
{
    const auto rowWidth = (float) (getWidth() - 300);
    const bool withChip = callbacks.chipHeader.isNotEmpty();
    const auto cols = columnsFor (getWidth(), withChip);

    // Stops at the last row that fits or the last item, whichever comes first.
    for (int r = 0; r < rowCapacity() && model.scroll + r < (int) rows.size(); ++r)
    {
        const auto& row = *rows[(size_t) (model.scroll + r)];
        const auto y = (float) (kFirstRowY + PresetBrowserModel::kRowPitch * r);
        const juce::Rectangle<float> area ((float) kListX, y, rowWidth, (float) kRowHeight);

        // The selection is matched by key, not by position, so it follows its row through
        // filtering and scrolling.
        if (row.hasKey (model.selectedKey))
        {
            g.setColour (theme::accent().withAlpha (0.3f));
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (theme::accent().withAlpha (0.85f));
            // Height 37 with the half-pixel offset puts the 1 px outline inside the 38 px row.
            g.drawRoundedRectangle ({ area.getX() + 0.5f, y + 0.5f, juce::jmax (0.0f, rowWidth - 1.0f), 37.0f }, 6.0f, 1.0f);
        }
        else if (r == hoverRow)
        {
            g.setColour (kThemeLine.withAlpha (0.09f));
            g.fillRoundedRectangle (area, 6.0f);
        }

        const bool favourite = model.isFavourite (row);
        g.setFont (typeface (2, 19.0f, 0.0f));
        g.setColour (favourite ? kThemeMark : kThemeTextFaint.withAlpha (0.8f));
        // One of two glyph literals, chosen by the favourite state.
        text (g, juce::String::fromUTF8 (favourite ? "\xe2\x98\x85" : "\xe2\x98\x86"),
              { (float) kListX, y, (float) juce::jmin (getWidth() - 300, kStarWidth), (float) kRowHeight },
              juce::Justification::centred, false);

        g.setFont (typeface (1, 19.0f, 0.02f));
        // Hidden rows are drawn at half alpha (128 of 255).
        g.setColour (row.hidden ? alpha255 (kThemeText, 128) : kThemeText);
        text (g, row.name, { cols.nameX, y, cols.nameW, (float) kRowHeight }, juce::Justification::centredLeft, true);

        g.setFont (typeface (1, 17.0f, 0.03f));
        g.setColour (kThemeTextSoft);
        text (g, row.category, { cols.categoryX, y, cols.categoryW, (float) kRowHeight }, juce::Justification::centredLeft, true);

        if (withChip && row.family.isNotEmpty())
        {
            // Without a chipLook callback every chip uses the same default look.
            const auto look = callbacks.chipLook != nullptr ? callbacks.chipLook (row)
                                                            : ChipLook { kThemeLine.withAlpha (0.12f), kThemeText };
            const auto font = typeface (2, 12.5f, 0.12f);
            // The chip is 14 px wider than its text but no wider than its column less 4 px.
            const auto chipWidth = juce::jmin (compat::textWidth (font, row.family) + 14.0f, cols.chipW - 4.0f);
            const juce::Rectangle<float> chip (cols.chipX, y + 9.0f, juce::jmax (0.0f, chipWidth), 20.0f);
            g.setColour (look.fill);
            g.fillRoundedRectangle (chip, 4.0f);
            g.setFont (font);
            g.setColour (look.text);
            text (g, row.family, chip, juce::Justification::centred, false);
        }

        g.setFont (typeface (1, 17.0f, 0.03f));
        g.setColour (alpha255 (kThemeTextSoft, 230));
        text (g, row.summary, { cols.settingsX, y, juce::jmax (0.0f, cols.settingsW - 8.0f), (float) kRowHeight },
              juce::Justification::centredLeft, true);
    }
}

void PresetBrowser::paintFooter (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setColour (alpha255 (kThemeLine, 20));
    g.fillRect (juce::Rectangle<float> (28.0f, h - 68.0f, (float) getWidth() - 56.0f, 1.0f));

    const auto f = (float) footerArea().getWidth();
    const auto* row = selectedItem();
    if (row != nullptr && (row->description.isNotEmpty() || ! row->tags.isEmpty()))
    {
        // The selected row's texts, made when the selection or the rows change.
        if (! footerText.made || footerText.key != model.selectedKey)
            footerText = { true, model.selectedKey, tagLine (row->tags) };

        g.setFont (typeface (1, 16.0f, 0.03f));
        g.setColour (alpha255 (kThemeText, 217));
        // The first line shows the description, or the name when there is none.
        text (g, row->description.isNotEmpty() ? row->description : row->name, { 28.0f, h - 66.0f, f, 34.0f },
              juce::Justification::bottomLeft, true);
        g.setFont (typeface (1, 14.0f, 0.04f));
        g.setColour (kThemeTextDim);
        text (g, footerText.tags, { 28.0f, h - 34.0f, f, 34.0f }, juce::Justification::topLeft, true);
        return;
    }

    // Counts every row in the model, not only the visible ones.
    int factoryRows = 0, userRows = 0;
    for (const auto& r : model.items)
        ++(r.user ? userRows : factoryRows);

    g.setFont (typeface (1, 16.0f, 0.03f));
    g.setColour (kThemeTextDim);
    text (g, juce::String (factoryRows) + juce::String::fromUTF8 (" factory \xc2\xb7 ") + juce::String (userRows)
                 + juce::String::fromUTF8 (" user \xc2\xb7 ") + footerHint(),
          footerArea().toFloat(), juce::Justification::centredLeft, true);
}

//==============================================================================
void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto category = categoryAt (e.getPosition());
    const auto index = rowAt (e.getPosition());
    // The hover row is kept relative to the scroll, as paintRows compares it with its screen row;
    // the list is repainted only when something changed.
    const auto row = index < 0 ? -1 : index - model.scroll;
    if (category != hoverCategory || row != hoverRow)
    {
        hoverCategory = category;
        hoverRow = row;
        repaint();
    }
}

void PresetBrowser::mouseExit (const juce::MouseEvent&)
{
    hoverCategory = -1;
    hoverRow = -1;
    repaint();
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    if (const auto c = categoryAt (e.getPosition()); c >= 0)
    {
        model.category = model.categories[c];
        // A new category starts at its top.
        model.scroll = 0;
        repaint();
        return;
    }

    const auto index = rowAt (e.getPosition());
    if (index < 0)
        return;
    // A copy: selecting and loading may refresh the rows.
    const auto row = *visibleItems()[(size_t) index];

    if (e.mods.isRightButtonDown())
    {
        select (row);
        auto menu = rowMenu (row);
        // The menu draws in the browser's own look.
        menu.setLookAndFeel (&getLookAndFeel());
        // Tied to the browser, so the menu goes when the browser does.
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetComponent (this)
                                .withTargetScreenArea (juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 1, 1)));
        return;
    }

    if (inStarCell (e.getPosition()))
    {
        // A star click toggles the favourite without selecting or loading the row.
        toggleFavourite (row);
        return;
    }

    // The second press of a double click: the first one loaded the row, and
    // the double click itself decides about closing.
    if (e.getNumberOfClicks() > 1)
        return;

    select (row);
    const SafePointer<PresetBrowser> safe (this);
    loadSelected();
    // Only when KEEP OPEN is off and the host can close does a delayed close start.
    if (safe != nullptr && ! keepOpenOn() && callbacks.close != nullptr)
        startTimer (juce::MouseEvent::getDoubleClickTimeout());
}

void PresetBrowser::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click on a row's star, or off any row, closes nothing; requestClose also stops the
    // delayed close.
    if (e.mods.isRightButtonDown() || inStarCell (e.getPosition()) || rowAt (e.getPosition()) < 0)
        return;
    requestClose();
}

void PresetBrowser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The model scrolls by the wheel's vertical delta within the rows that fit.
    model.wheel (wheel.deltaY, rowCapacity());
    repaint();
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Keys with modifiers go unhandled, so the parent can use them.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key == juce::KeyPress::escapeKey)
    {
        if (callbacks.close == nullptr)
            return false;
        requestClose();
        return true;
    }

    // With no rows the arrows and Return are left unhandled.
    if (visibleItems().empty())
        return false;

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        model.moveSelection (key == juce::KeyPress::upKey ? -1 : 1, rowCapacity());
        updateKeys();
        // With KEEP OPEN on the arrows load each row they reach.
        if (keepOpenOn())
            loadSelected();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        const SafePointer<PresetBrowser> safe (this);
        // Return loads and then closes, if the load left the browser alive.
        loadSelected();
        if (safe != nullptr)
            requestClose();
        return true;
    }
    return false;
}

bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    // Plain arrows and Return go unhandled here, so they pass on to the browser's keyPressed
    // instead of moving the caret.
    if (plain && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)
                  || key.isKeyCode (juce::KeyPress::returnKey)))
        return false;
    return juce::TextEditor::keyPressed (key);
}

// The box clips its text to its border, not to its indent: the icon's part
// of the indent becomes border, and the text starts where it did.
void PresetBrowser::SearchBox::keepTextOffTheIcon()
{
    const auto border = getBorder();
    // The border's left side grows by the icon's room while the left indent shrinks by the same
    // amount.
    setBorder ({ border.getTop(), border.getLeft() + iconRoom, border.getBottom(), border.getRight() });
    setIndents (getLeftIndent() - iconRoom, getTopIndent());
}

// The placeholder is placed by the indent alone, so it moves by the icon's
// room to stay where it was. (The box draws no outline: its outline colours
// are transparent.)
void PresetBrowser::SearchBox::paintOverChildren (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState state (g);
    // The shifted origin moves the placeholder, drawn by the text editor's paintOverChildren,
    // right by the icon's room.
    g.setOrigin ({ iconRoom, 0 });
    juce::TextEditor::paintOverChildren (g);
}

juce::String PresetBrowser::getTooltip()
{
    // Only a row under the mouse has a tooltip.
    const auto index = rowAt (getMouseXYRelative());
    if (index < 0)
        return {};

    // A tooltip wraps what it is given: a description from a file of any
    // length is cut to what fits a tooltip's few lines before it is laid out.
    const auto rows = visibleItems();
    const auto& description = rows[(size_t) index]->description;
    const auto shown = compat::oneLine (description, maxTooltipCharacters);
    // When the description was cut, a suffix literal is appended to show it.
    return shown.length() < description.length() ? shown + juce::String::fromUTF8 ("\xe2\x80\xa6") : shown;
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor&)
{
    // A new search starts at the top of the list.
    model.scroll = 0;
    repaint();
}

void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Escape in the search box closes the browser, as Escape does in keyPressed.
    requestClose();
}
}
