// The browser's rename and delete dialogs, and keys typed into its search
// box, on a display (run under xvfb-run).
#include "BrowserDriver.h"

#include "editor/PresetCallbacks.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

using namespace browser_test;

namespace
{
    juce::AlertWindow* openAlert()
    {
        runLoop (30);
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    void dismiss (juce::AlertWindow& alert, int result)
    {
        alert.exitModalState (result);
        runLoop (60);
    }

    const zelk::PresetBrowserItem& userRow (zelk::PresetBrowser& b)
    {
        return b.state().items.back();
    }
}

TEST (BrowserDialogs, Rename)
{
    struct Case { const char* typed; int result; const char* returns; const char* expectCall; const char* selected; };
    const Case cases[] {
        { "  Big Hall  ", 1, "Big Hall", "My Vocal Hall>Big Hall", "U:Big Hall" },
        { "Odd/Name", 1, "OddName", "My Vocal Hall>Odd/Name", "U:OddName" },   // the owner's cleaned name is followed
        { "Big Hall", 1, "", "My Vocal Hall>Big Hall", "U:My Vocal Hall" },    // the rename failed
        { "My Vocal Hall", 1, "x", "", "U:My Vocal Hall" },                    // unchanged
        { "   ", 1, "x", "", "U:My Vocal Hall" },                              // blank
        { "Big Hall", 0, "x", "", "U:My Vocal Hall" },                         // Cancel
    };

    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        rec.current = "U:My Vocal Hall";
        juce::StringArray calls;
        int refreshes = 0;
        auto callbacks = rec.callbacks();
        callbacks.getItems = [&] { ++refreshes; return rec.items; };
        callbacks.rename = [&] (const zelk::PresetBrowserItem& i, const juce::String& n)
        {
            calls.add (i.name + ">" + n);
            if (juce::String (c.returns).isNotEmpty())
                rec.items.back().name = c.returns;
            return juce::String (c.returns);
        };
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);
        const auto before = refreshes;

        b.rename (userRow (b));
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Rename preset");
        EXPECT_EQ (alert->getTextEditorContents ("name"), "My Vocal Hall");
        alert->getTextEditor ("name")->setText (c.typed);
        dismiss (*alert, c.result);

        EXPECT_EQ (calls.joinIntoString ("|"), juce::String (c.expectCall)) << c.typed;
        EXPECT_EQ (b.state().selectedKey, juce::String (c.selected)) << c.typed;
        EXPECT_EQ (refreshes > before, calls.size() > 0) << c.typed;
    }
}

TEST (BrowserDialogs, Delete)
{
    for (int result : { 1, 0 })
    {
        quarne::test::BrowserRecorder rec;
        juce::StringArray removed;
        auto callbacks = rec.callbacks();
        callbacks.remove = [&] (const zelk::PresetBrowserItem& i)
        {
            removed.add (i.key());
            rec.items.pop_back();
            return true;
        };
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);

        // DELETE works on the selected user row only.
        b.select (b.state().items.front());
        b.deleteKey().triggerClick();
        runLoop (30);
        EXPECT_EQ (openAlert(), nullptr);

        b.select (userRow (b));
        b.deleteKey().triggerClick();
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Delete preset");
        dismiss (*alert, result);

        EXPECT_EQ (removed.joinIntoString ("|"), result == 1 ? "U:My Vocal Hall" : "");
        EXPECT_EQ (b.state().items.size(), result == 1 ? 153u : 154u);
        EXPECT_EQ (b.deleteKey().isEnabled(), result == 0);
    }
}

TEST (BrowserDialogs, AnswersForADeletedBrowserDoNothing)
{
    for (bool renaming : { true, false })
    {
        quarne::test::BrowserRecorder rec;
        int calls = 0;
        auto callbacks = rec.callbacks();
        callbacks.rename = [&] (const zelk::PresetBrowserItem&, const juce::String&) { ++calls; return juce::String ("New"); };
        callbacks.remove = [&] (const zelk::PresetBrowserItem&) { ++calls; return true; };
        auto b = std::make_unique<zelk::PresetBrowser> (callbacks);
        const auto row = userRow (*b);
        renaming ? b->rename (row) : b->remove (row);
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        if (renaming)
            alert->getTextEditor ("name")->setText ("New");
        b.reset();
        dismiss (*alert, 1);
        EXPECT_EQ (calls, 0);
    }
}

namespace
{
    // A key typed while the component has the focus, routed as the window
    // routes it: the component, then its parents in turn, until one takes
    // it. (Real focus is shared by every test process on the display, so the
    // test does not rely on it.)
    bool type (juce::Component& focused, const juce::KeyPress& key)
    {
        for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
            if (target->keyPressed (key))
                return true;
        return false;
    }
}

TEST (BrowserDialogs, SearchBoxPassesArrowsAndReturnToTheList)
{
    Fixture f (true);
    f.rec.current = "";
    zelk::PresetBrowser b (f.rec.callbacks());
    b.setSize (1180, 560);
    auto& box = b.searchBox();

    // Typing filters; the arrows walk the filtered rows and load them (KEEP
    // OPEN is on); Return loads and closes.
    box.insertTextAtCaret ("snare");
    runLoop (50);
    const auto rows = b.visibleItems();
    ASSERT_GE (rows.size(), 3u);

    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (f.rec.loads.joinIntoString ("|"), rows[0]->key() + "|" + rows[1]->key() + "|" + rows[0]->key());
    EXPECT_EQ (f.rec.closes, 0);
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (f.rec.loads.size(), 4);
    EXPECT_EQ (f.rec.closes, 1);

    // Other keys still edit the text; Escape asks to close.
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (box.getText(), "snar");
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (f.rec.loads.size(), 4);
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::escapeKey)));
    runLoop (50);
    EXPECT_EQ (f.rec.closes, 2);
}

// A search typed in one burst, with Down and Return right behind it: the box
// announces its change by a posted message, which has not arrived when the
// keys act, so the keys must see the box's text itself.
TEST (BrowserDialogs, KeysTypedInOneBurstActOnTheTypedSearch)
{
    Fixture f;
    f.rec.current = "F:Init";
    zelk::PresetBrowser b (f.rec.callbacks());
    b.setSize (1180, 560);
    runLoop (20);
    auto& box = b.searchBox();

    for (auto c : juce::String ("snare"))
        ASSERT_TRUE (type (box, juce::KeyPress (c, {}, c)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::returnKey)));

    EXPECT_EQ (box.getText(), "snare");
    EXPECT_EQ (f.rec.loads.joinIntoString ("|"), "F:Snare Plate");
    EXPECT_EQ (f.rec.closes, 1);
    runLoop (50);
}

TEST (BrowserDialogs, DeletingTheLoadedUserPresetOverRealFiles)
{
    sotrand::presets::presetFolder().deleteRecursively();
    QuarneProcessor processor;
    sotrand::presets::Preset preset;
    preset.name = "Studio A";
    preset.values.set ("decay", 3.0);
    juce::String saved;
    ASSERT_EQ (sotrand::presets::savePreset (preset, false, saved), sotrand::presets::saved);
    ASSERT_TRUE (processor.platform.loadUserPreset ("Studio A"));
    sotrand::presets::setFavourites ({ "U:Studio A", "F:Init" });

    auto callbacks = sotrand::ui::presetCallbacks (processor);
    {
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);
        ASSERT_NE (b.selectedItem(), nullptr);
        EXPECT_EQ (b.selectedItem()->key(), "U:Studio A");
        EXPECT_EQ (b.state().items.size(), 154u);
        EXPECT_TRUE (b.deleteKey().isEnabled());

        b.deleteKey().triggerClick();
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        dismiss (*alert, 1);

        EXPECT_FALSE (sotrand::presets::fileForName ("Studio A").exists());
        EXPECT_EQ (b.state().items.size(), 153u);
        EXPECT_EQ (b.selectedItem(), nullptr);
        EXPECT_FALSE (b.deleteKey().isEnabled());
        EXPECT_FALSE (b.loadKey().isEnabled());
        EXPECT_EQ (sotrand::presets::favourites().joinIntoString ("|"), "F:Init");
    }

    // Opened again, nothing is selected: the sound now counts as from a file.
    zelk::PresetBrowser again (callbacks);
    again.setSize (1180, 560);
    EXPECT_EQ (again.state().selectedKey, "");
    EXPECT_EQ (again.state().scroll, 0);
}

// A search longer than the box scrolls along as it is typed; the text is cut
// off where the box's indent begins, so the magnifier stays clear.
TEST (BrowserDialogs, ALongSearchStaysOffTheMagnifier)
{
    Fixture f;
    auto& box = f.b().searchBox();
    const auto field = box.getBounds();
    const juce::Rectangle<int> icon (field.getX(), field.getY(), 28, field.getHeight());

    const auto typed = [&] (const juce::String& text, int scale) {
        box.clear();
        for (auto c : text)
            type (box, juce::KeyPress (c, {}, c));
        EXPECT_EQ (box.getText(), text);
        return f.b().createComponentSnapshot (field.expanded (4), true, (float) scale);
    };
    const auto longText = juce::String::repeatedString ("dark wide hall ", 14).trimEnd();

    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        const auto shortShot = typed ("hall", scale);
        const auto longShot = typed (longText, scale);
        ASSERT_GT (box.getTextIndexAt (40, box.getHeight() / 2), 10) << "the text has scrolled along";
        const auto shots = juce::File (QUARNE_SCREENSHOT_DIR);
        shots.createDirectory();
        for (const auto& [name, image] : { std::pair (juce::String ("short"), shortShot), std::pair (juce::String ("long"), longShot) })
        {
            const auto file = shots.getChildFile ("browser-search-" + name + "-" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        // The icon's part of the box looks the same under a short and a long search.
        int differing = 0;
        const auto area = (icon - field.expanded (4).getPosition()) * scale;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differing += shortShot.getPixelAt (x, y) != longShot.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);

        // And the long search is drawn, up to the box's right end.
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getRight() + 8 * scale; x < (field.getWidth() - 20) * scale; ++x)
                ink += longShot.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (ink, 400 * scale * scale);
    }
}
