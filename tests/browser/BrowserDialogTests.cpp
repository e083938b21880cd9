// The browser's rename and delete dialogs, and keys typed into its search
// box, on a display (run under xvfb-run).
#include "MessageLoop.h"
#include "BrowserDriver.h"
#include "ScopedDataHome.h"
#include "ScratchHome.h"

#include "editor/PresetCallbacks.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

using namespace browser_test;

namespace
{
    // Runs the message loop for 30 ms so a dialog opened asynchronously can enter its modal state.
    // It then returns the frontmost modal component, but only if it is an AlertWindow. It returns
    // nullptr when nothing is modal or the frontmost modal component is of another type, which
    // tests use to check that no dialog is open.
    juce::AlertWindow* openAlert()
    {
        runLoop (30);
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    // Ends the dialog as one of its buttons would, with the result code the browser's callback
    // receives. The tests pass 1 to confirm and 0 to cancel. The 60 ms loop lets that callback,
    // and any further dialog it opens, run before the caller looks.
    void dismiss (juce::AlertWindow& alert, int result)
    {
        alert.exitModalState (result);
        runLoop (60);
    }

    // The tests rely on the recorder's sample list ending with the user preset keyed "U:My Vocal
    // Hall". The reference points into the browser's state, so a refresh of the list can replace
    // it, and a row that must outlive the browser is copied, as the delete-after-destruction test
    // does.
    const zelk::PresetBrowserItem& userRow (zelk::PresetBrowser& b)
    {
        return b.state().items.back();
    }

    // The box's message, as it gives it to screen readers after its title.
    juce::String messageOf (juce::AlertWindow& alert)
    {
        // The description is the title, ". ", then the message, so "Delete preset. Move …?" gives
        // "Move …?". If the title prefix is missing, fromFirstOccurrenceOf returns an empty
        // string.
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    // Searches only the alert's direct children and returns the first TextButton whose text
    // matches exactly. It returns nullptr when there is none, so tests can check which keys a
    // dialog offers.
    juce::TextButton* keyOf (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->getButtonText() == text)
                return key;
        return nullptr;
    }

    // Answers a question as a person does: a click on a key, or a key on
    // the keyboard, which goes to the focused component first.
    void answer (juce::AlertWindow& alert, const juce::String& how)
    {
        // Escape and Return are routed like keyboard input. If the focused component is inside the
        // alert, it gets the key first. The alert handles the key itself when nothing is focused,
        // focus is elsewhere, or the focused component does not take it. Any other text is taken
        // as a key label to click, and an unknown label clicks nothing.
        if (how == "Escape" || how == "Return")
        {
            const juce::KeyPress key (how == "Escape" ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == nullptr || ! alert.isParentOf (focused) || ! focused->keyPressed (key))
                static_cast<juce::Component&> (alert).keyPressed (key);
        }
        else if (auto* key = keyOf (alert, how))
        {
            // Button::triggerClick posts the click as a message rather than acting at once, so the
            // loop run below is what delivers it.
            key->triggerClick();
        }
        // Lets the posted click or key reach the dialog, and its result callback run, before the
        // caller checks for the next dialog.
        runLoop (60);
    }

    // Writes PNG snapshots at 1x and 2x scale, for example "browser-rename-dialog-2x.png". The old
    // file is deleted first because juce::FileOutputStream appends to an existing file, which
    // would leave stale bytes behind the new image.
    void saveShots (juce::Component& c, const juce::String& name)
    {
        const auto folder = juce::File (QUARNE_SCREENSHOT_DIR);
        folder.createDirectory();
        for (const int scale : { 1, 2 })
        {
            const auto file = folder.getChildFile (name + "-" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, (float) scale), out);
        }
    }
}

// Each case types a name, closes the dialog and then checks several things: which rename call was
// made, the selection, whether the list was reloaded, and whether a refusal message followed.
TEST (BrowserDialogs, Rename)
{
    // Fields: the text typed; the dialog result (1 renames, 0 cancels); what the owner's rename
    // returns (empty for a failed rename, otherwise the name it gave the preset); the expected
    // "old>new" call, or empty for none; the selected key afterwards; and the reason the owner
    // gives when asked.
    struct Case { const char* typed; int result; const char* returns; const char* expectCall; const char* selected; const char* refusal = ""; };
    const Case cases[] {
        { "  Big Hall  ", 1, "Big Hall", "My Vocal Hall>Big Hall", "U:Big Hall" },
        { "Odd/Name", 1, "OddName", "My Vocal Hall>Odd/Name", "U:OddName" },   // the owner's cleaned name is followed
        { "Big Hall", 1, "", "My Vocal Hall>Big Hall", "U:My Vocal Hall" },    // the rename failed, with nothing to say
        { "Big Hall", 1, "", "My Vocal Hall>Big Hall", "U:My Vocal Hall", "Taken." },   // the owner says why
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
        // Counts reloads of the list so the test can tell whether the browser refreshed after the
        // dialog.
        callbacks.getItems = [&] { ++refreshes; return rec.items; };
        // When the owner reports a new name, the last row is renamed so the reloaded list holds
        // that name and the browser can select it. Returning an empty string reports a failed
        // rename.
        callbacks.rename = [&] (const zelk::PresetBrowserItem& i, const juce::String& n)
        {
            calls.add (i.name + ">" + n);
            if (juce::String (c.returns).isNotEmpty())
                rec.items.back().name = c.returns;
            return juce::String (c.returns);
        };
        juce::StringArray asked;
        // Records every time the browser asks for the reason a rename was refused, and answers
        // with the case's reason.
        callbacks.renameRefusal = [&] (const zelk::PresetBrowserItem& i, const juce::String& n)
        {
            asked.add (i.name + ">" + n);
            return juce::String (c.refusal);
        };
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);
        // Taken after construction, so the list load done while the browser is being built is not
        // counted as a refresh.
        const auto before = refreshes;

        b.rename (userRow (b));
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Rename preset");
        // The name box starts with the preset's current name.
        EXPECT_EQ (alert->getTextEditorContents ("name"), "My Vocal Hall");
        alert->getTextEditor ("name")->setText (c.typed);
        // The "  Big Hall  " case shows the typed name is trimmed before the call. The blank,
        // unchanged and cancelled cases show that no call is made at all.
        dismiss (*alert, c.result);

        EXPECT_EQ (calls.joinIntoString ("|"), juce::String (c.expectCall)) << c.typed;
        EXPECT_EQ (b.state().selectedKey, juce::String (c.selected)) << c.typed;
        // The list is reloaded exactly when rename was called, whether or not the rename
        // succeeded.
        EXPECT_EQ (refreshes > before, calls.size() > 0) << c.typed;

        // Only a refused rename asks why, and only a reason is said.
        const bool refused = calls.size() > 0 && juce::String (c.returns).isEmpty();
        EXPECT_EQ (asked.joinIntoString ("|"), refused ? juce::String (c.expectCall) : juce::String()) << c.typed;
        auto* message = openAlert();
        // A message box follows only when the owner gave a non-empty reason. An empty reason
        // leaves the refusal unannounced.
        EXPECT_EQ (message != nullptr, juce::String (c.refusal).isNotEmpty()) << c.typed;
        if (message != nullptr)
        {
            EXPECT_EQ (message->getName(), "Rename preset");
            EXPECT_EQ (messageOf (*message), juce::String (c.refusal));
            EXPECT_NE (keyOf (*message, "OK"), nullptr);
            // The message has an OK key, and Return on the keyboard must close it.
            answer (*message, "Return");
            EXPECT_EQ (openAlert(), nullptr) << "Return closes the message";
        }
    }
}

// The rename dialog opens with the keyboard focus in its name box and the
// name selected: keys typed through its window, with no click, replace the
// name, and Return renames.
TEST (BrowserDialogs, RenameTakesTheTypingInItsNameBox)
{
    quarne::test::BrowserRecorder rec;
    juce::StringArray calls;
    auto callbacks = rec.callbacks();
    // Returns the typed name unchanged, so the owner always reports success.
    callbacks.rename = [&] (const zelk::PresetBrowserItem& i, const juce::String& n) { calls.add (i.name + ">" + n); return n; };
    zelk::PresetBrowser b (callbacks);
    b.setSize (1180, 560);

    b.rename (userRow (b));
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    auto* box = alert->getTextEditor ("name");
    ASSERT_NE (box, nullptr);
    // Passing false checks the name box itself has focus, not one of its children.
    EXPECT_TRUE (box->hasKeyboardFocus (false));
    EXPECT_EQ (box->getHighlightedText().toStdString(), "My Vocal Hall");
    saveShots (*alert, "browser-rename-dialog");

    // Characters go through the alert's window peer, as the window system delivers them, so they
    // reach whichever component has the focus. Each KeyPress carries the character as both key
    // code and text, with no modifiers.
    for (const auto c : juce::String ("Big Hall"))
        alert->getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));
    // Return at the window level, with no click on the Rename key, must confirm the dialog.
    alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    EXPECT_EQ (calls.joinIntoString ("|").toStdString(), "My Vocal Hall>Big Hall");
    EXPECT_EQ (openAlert(), nullptr);
}

TEST (BrowserDialogs, Delete)
{
    // The same flow is run once with the dialog confirmed (1) and once cancelled (0).
    for (int result : { 1, 0 })
    {
        quarne::test::BrowserRecorder rec;
        juce::StringArray removed;
        auto callbacks = rec.callbacks();
        callbacks.remove = [&] (const zelk::PresetBrowserItem& i)
        {
            // Imitates a successful removal by dropping the last row, which is the user preset.
            removed.add (i.key());
            rec.items.pop_back();
            return zelk::PresetRemoval::removed;
        };
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);

        // DELETE works on the selected user row only.
        b.select (b.state().items.front());
        b.deleteKey().triggerClick();
        ASSERT_TRUE (quarne::test::deliverPosted (3));
        EXPECT_EQ (openAlert(), nullptr);

        b.select (userRow (b));
        b.deleteKey().triggerClick();
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Delete preset");
        dismiss (*alert, result);

        EXPECT_EQ (removed.joinIntoString ("|"), result == 1 ? "U:My Vocal Hall" : "");
        // The sample list holds 154 rows, one of them the user preset. A confirmed delete leaves
        // 153.
        EXPECT_EQ (b.state().items.size(), result == 1 ? 153u : 154u);
        // After a delete nothing is selected, so DELETE is disabled. After Cancel the user row
        // stays selected and DELETE stays enabled.
        EXPECT_EQ (b.deleteKey().isEnabled(), result == 0);
    }
}

// When the recycle bin cannot take the preset, a second question asks
// before it is deleted for good; anything but "Delete" keeps it, Return too.
TEST (BrowserDialogs, DeleteAsksAgainBeforeDeletingForGood)
{
    using zelk::PresetRemoval;
    // Fields: a label for failure messages; what the first removal attempt returns; whether a
    // removeForGood callback is supplied; the answer given to the second question, which is empty
    // when no second question is expected; and the expected calls.
    struct Case { const char* what; PresetRemoval result; bool offered; const char* second; const char* calls; };
    const Case cases[] {
        { "moved to the bin", PresetRemoval::removed, true, "", "bin" },
        { "nothing to delete", PresetRemoval::failed, true, "", "bin" },
        { "no bin, and no delete for good offered", PresetRemoval::noRecycleBin, false, "", "bin" },
        { "no bin: Cancel", PresetRemoval::noRecycleBin, true, "Cancel", "bin" },
        { "no bin: Escape", PresetRemoval::noRecycleBin, true, "Escape", "bin" },
        { "no bin: Return", PresetRemoval::noRecycleBin, true, "Return", "bin" },
        { "no bin: Delete", PresetRemoval::noRecycleBin, true, "Delete", "bin|for good" },
    };

    for (const auto& c : cases)
    {
        quarne::test::BrowserRecorder rec;
        juce::StringArray calls;
        int refreshes = 0;
        auto callbacks = rec.callbacks();
        callbacks.getItems = [&] { ++refreshes; return rec.items; };
        callbacks.remove = [&] (const zelk::PresetBrowserItem& i)
        {
            EXPECT_EQ (i.key(), "U:My Vocal Hall");
            calls.add ("bin");
            // Only a removal that succeeds drops the row. A failed removal and one with no bin
            // leave the list as it was.
            if (c.result == PresetRemoval::removed)
                rec.items.pop_back();
            return c.result;
        };
        // Leaving removeForGood unset is how the "not offered" case stops the browser from asking
        // the second question.
        if (c.offered)
            callbacks.removeForGood = [&] (const zelk::PresetBrowserItem& i)
            {
                EXPECT_EQ (i.key(), "U:My Vocal Hall");
                calls.add ("for good");
                rec.items.pop_back();
                return true;
            };
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);

        b.remove (userRow (b));
        auto* first = openAlert();
        ASSERT_NE (first, nullptr) << c.what;
        EXPECT_EQ (messageOf (*first), "Move \"My Vocal Hall\" to the recycle bin?");
        // Clicks the key labelled "Delete" on the first question. That calls remove, recorded as
        // "bin".
        answer (*first, "Delete");

        auto* second = openAlert();
        EXPECT_EQ (second != nullptr, juce::String (c.second).isNotEmpty()) << c.what;
        if (second != nullptr)
        {
            EXPECT_EQ (second->getName(), "Delete preset");
            EXPECT_EQ (messageOf (*second), "The recycle bin cannot be used. Delete \"My Vocal Hall\" for good?");
            EXPECT_NE (keyOf (*second, "Delete"), nullptr);
            EXPECT_NE (keyOf (*second, "Cancel"), nullptr);
            const auto before = refreshes;
            // Only the "Delete" answer reaches removeForGood. Cancel, Escape and Return all keep
            // the preset.
            answer (*second, c.second);
            EXPECT_EQ (openAlert(), nullptr) << c.what;
            // The list is reloaded only when the preset was deleted for good, which is the only
            // case with a second call.
            EXPECT_EQ (refreshes > before, calls.size() > 1) << c.what;
        }

        EXPECT_EQ (calls.joinIntoString ("|"), juce::String (c.calls)) << c.what;
        // One row disappears when the bin took the preset or it was deleted for good; otherwise
        // all 154 rows stay.
        EXPECT_EQ (b.state().items.size(), c.result == PresetRemoval::removed || calls.size() > 1 ? 153u : 154u) << c.what;
    }
}

// A dialog can outlive the browser that opened it. Once the browser is gone, answering must not
// reach any callback.
TEST (BrowserDialogs, AnswersForADeletedBrowserDoNothing)
{
    for (const juce::String dialog : { "rename", "delete", "delete for good" })
    {
        quarne::test::BrowserRecorder rec;
        int calls = 0;
        auto callbacks = rec.callbacks();
        callbacks.rename = [&] (const zelk::PresetBrowserItem&, const juce::String&) { ++calls; return juce::String ("New"); };
        callbacks.remove = [&] (const zelk::PresetBrowserItem&) { ++calls; return zelk::PresetRemoval::noRecycleBin; };
        callbacks.removeForGood = [&] (const zelk::PresetBrowserItem&) { ++calls; return true; };
        auto b = std::make_unique<zelk::PresetBrowser> (callbacks);
        const auto row = userRow (*b);
        // Rename opens the rename dialog. Remove opens the first delete question, which for the
        // second-question case is answered below.
        dialog == "rename" ? b->rename (row) : b->remove (row);
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        if (dialog == "rename")
            alert->getTextEditor ("name")->setText ("New");
        if (dialog == "delete for good")
        {
            // Confirming the first question calls remove, which reports no recycle bin. With
            // removeForGood supplied, the second question opens. The counter is reset so that call
            // is not counted.
            dismiss (*alert, 1);
            alert = openAlert();
            ASSERT_NE (alert, nullptr) << "the second question";
            calls = 0;
        }
        // Destroys the browser while its dialog is still modal.
        b.reset();
        dismiss (*alert, 1);
        EXPECT_EQ (calls, 0) << dialog;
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
        // Returns true at the first component whose keyPressed takes the key. It returns false
        // only when the focused component and all its parents decline it.
        for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
            if (target->keyPressed (key))
                return true;
        return false;
    }
}

TEST (BrowserDialogs, SearchBoxPassesArrowsAndReturnToTheList)
{
    // The argument turns KEEP OPEN on, so moving through the rows loads each one without closing
    // the browser.
    Fixture f (true);
    // With no current preset nothing is selected, so the first Down goes to filtered row 0.
    f.rec.current = "";
    zelk::PresetBrowser b (f.rec.callbacks());
    b.setSize (1180, 560);
    auto& box = b.searchBox();

    // Typing filters; the arrows walk the filtered rows and load them (KEEP
    // OPEN is on); Return loads and closes.
    box.insertTextAtCaret ("snare");
    // Lets the box's change message arrive so the list is filtered before the rows are read.
    runLoop (50);
    const auto rows = b.visibleItems();
    // Rows 0 and 1 are walked, so at least two are needed. Three ensures Down from row 0 has
    // somewhere to go.
    ASSERT_GE (rows.size(), 3u);

    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::upKey)));
    // Down, Down, Up gives loads of row 0, row 1, row 0, with no close while KEEP OPEN is on.
    EXPECT_EQ (f.rec.loads.joinIntoString ("|"), rows[0]->key() + "|" + rows[1]->key() + "|" + rows[0]->key());
    EXPECT_EQ (f.rec.closes, 0);
    // Return loads the selected row 0 again, making the fourth load, and closes once.
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (f.rec.loads.size(), 4);
    EXPECT_EQ (f.rec.closes, 1);

    // Other keys still edit the text; Escape asks to close.
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (box.getText(), "snar");
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::leftKey)));
    // Left only moves the caret, so no load follows.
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
    // KEEP OPEN is off here, so Down only selects and Return is the single key that loads.
    Fixture f;
    f.rec.current = "F:Init";
    zelk::PresetBrowser b (f.rec.callbacks());
    b.setSize (1180, 560);
    runLoop (20);
    auto& box = b.searchBox();

    // No loop runs between the keys, so the posted change message from the box cannot arrive
    // before Down and Return act.
    for (auto c : juce::String ("snare"))
        ASSERT_TRUE (type (box, juce::KeyPress (c, {}, c)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (type (box, juce::KeyPress (juce::KeyPress::returnKey)));

    EXPECT_EQ (box.getText(), "snare");
    // The first row filtered by "snare" is "F:Snare Plate". It loads although "F:Init" was current
    // when typing began.
    EXPECT_EQ (f.rec.loads.joinIntoString ("|"), "F:Snare Plate");
    EXPECT_EQ (f.rec.closes, 1);
    runLoop (50);
}

TEST (BrowserDialogs, DeletingTheLoadedUserPresetOverRealFiles)
{
    // Starts from an empty preset folder so the list holds exactly the one user preset saved
    // below.
    sotrand::presets::presetFolder().deleteRecursively();
    QuarneProcessor processor;
    sotrand::presets::Preset preset;
    preset.name = "Studio A";
    preset.values.set ("decay", 3.0);
    juce::String saved;
    ASSERT_EQ (sotrand::presets::savePreset (preset, false, saved), sotrand::presets::saved);
    ASSERT_TRUE (processor.platform.loadUserPreset ("Studio A"));
    // The deleted preset's favourite must go, while the factory favourite stays.
    sotrand::presets::setFavourites ({ "U:Studio A", "F:Init" });

    auto callbacks = sotrand::ui::presetCallbacks (processor);
    {
        zelk::PresetBrowser b (callbacks);
        b.setSize (1180, 560);
        ASSERT_NE (b.selectedItem(), nullptr);
        EXPECT_EQ (b.selectedItem()->key(), "U:Studio A");
        // The list holds 153 non-user rows plus "Studio A".
        EXPECT_EQ (b.state().items.size(), 154u);
        EXPECT_TRUE (b.deleteKey().isEnabled());

        b.deleteKey().triggerClick();
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        dismiss (*alert, 1);

        // The confirmed delete removed the file from disk, the row from the list and the
        // selection, so both DELETE and LOAD are disabled.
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
    // A new browser finds no selected key and starts scrolled to the top.
    EXPECT_EQ (again.state().selectedKey, "");
    EXPECT_EQ (again.state().scroll, 0);
}

namespace
{
    // Looks the row up by name among user rows each time, since a delete or rename reloads the
    // list. Returns nullptr when no user row has that name.
    const zelk::PresetBrowserItem* userItem (zelk::PresetBrowser& b, const juce::String& name)
    {
        for (const auto& item : b.state().items)
            if (item.user && item.name == name)
                return &item;
        return nullptr;
    }

    // Writes the preset file directly as an XML declaration and one QUARNEPRESET element whose
    // attributes are passed in as raw text. The file is named after the preset with the ".quarne"
    // extension.
    juce::File putPreset (const juce::String& name, const juce::String& attributes)
    {
        const auto folder = sotrand::presets::presetFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".quarne");
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARNEPRESET " + attributes + "/>\r\n");
        return file;
    }
}

// Over real files with a trash that cannot be used: the DELETE key's
// question, then the second; Cancel keeps the file and its favourite,
// Delete loses both.
TEST (BrowserDialogs, DeletingForGoodOverRealFilesOnlyWhenAgreed)
{
    sotrand::presets::presetFolder().deleteRecursively();
    const auto data = quarne::test::scratchHome().getChildFile ("unusable-data");
    data.deleteRecursively();
    data.createDirectory();
    ASSERT_TRUE (data.getChildFile ("Trash").replaceWithText ("not a folder"));
    const quarne::test::ScopedDataHome home (data);

    QuarneProcessor processor;
    const auto file = putPreset ("Alpha", "decay=\"3.0\" presetName=\"Alpha\"");
    const auto text = file.loadFileAsString();
    sotrand::presets::setFavourites ({ "U:Alpha" });

    zelk::PresetBrowser b (sotrand::ui::presetCallbacks (processor));
    b.setSize (1180, 560);
    // Cancel runs first on the same file and browser, so the Delete pass also proves Cancel kept
    // the row.
    for (const juce::String how : { "Cancel", "Delete" })
    {
        ASSERT_NE (userItem (b, "Alpha"), nullptr) << how;
        b.select (*userItem (b, "Alpha"));
        b.deleteKey().triggerClick();
        auto* first = openAlert();
        ASSERT_NE (first, nullptr) << how;
        answer (*first, "Delete");

        auto* second = openAlert();
        ASSERT_NE (second, nullptr) << how;
        EXPECT_EQ (messageOf (*second), "The recycle bin cannot be used. Delete \"Alpha\" for good?");
        if (how == "Cancel")
            saveShots (*second, "browser-delete-for-good");
        // Cancel must leave the file's full text as it was. Delete must leave no file, no row and
        // no favourite.
        answer (*second, how);

        const bool kept = how == "Cancel";
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), kept ? text : juce::String()) << how;
        EXPECT_EQ (userItem (b, "Alpha") != nullptr, kept) << how;
        EXPECT_EQ (sotrand::presets::favourites().joinIntoString ("|"), kept ? "U:Alpha" : "") << how;
    }
    EXPECT_EQ (data.getChildFile ("Trash").loadFileAsString(), "not a folder");
}

// Renaming onto another preset's name over real files: the user is told
// why, and neither file changes. A rename that goes ahead keeps what the
// file holds.
TEST (BrowserDialogs, RenamingOntoAnotherPresetSaysWhyOverRealFiles)
{
    sotrand::presets::presetFolder().deleteRecursively();
    QuarneProcessor processor;
    // The extra attributes let the successful rename show that the file's other contents survive.
    const auto lead = putPreset ("Lead", "decay=\"3.0\" presetAuthor=\"Sam\" presetName=\"Lead\" comment=\"keep me\"");
    const auto other = putPreset ("Other", "decay=\"1.0\" presetName=\"Other\"");
    const auto leadText = lead.loadFileAsString(), otherText = other.loadFileAsString();

    zelk::PresetBrowser b (sotrand::ui::presetCallbacks (processor));
    b.setSize (1180, 560);
    // "Other" is refused because that preset exists. "Lead Two" then succeeds, since the refused
    // pass left "Lead" in place.
    for (const juce::String typed : { "Other", "Lead Two" })
    {
        ASSERT_NE (userItem (b, "Lead"), nullptr) << typed;
        b.rename (*userItem (b, "Lead"));
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        alert->getTextEditor ("name")->setText (typed);
        // Clicks the dialog's "Rename" key.
        answer (*alert, "Rename");

        auto* message = openAlert();
        if (typed == "Other")
        {
            ASSERT_NE (message, nullptr) << "the refusal is said";
            EXPECT_EQ (message->getName(), "Rename preset");
            EXPECT_EQ (messageOf (*message), "A preset named \"Other\" already exists.");
            saveShots (*message, "browser-rename-taken");
            answer (*message, "OK");
            EXPECT_EQ (lead.loadFileAsString(), leadText);
            EXPECT_EQ (other.loadFileAsString(), otherText);
        }
        else
        {
            EXPECT_EQ (message, nullptr);
            const auto renamed = sotrand::presets::fileForName ("Lead Two");
            const auto xml = juce::parseXML (renamed);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getStringAttribute ("presetName"), "Lead Two");
            EXPECT_EQ (xml->getStringAttribute ("presetAuthor"), "Sam");
            EXPECT_EQ (xml->getStringAttribute ("comment"), "keep me");
            // The rename moved the file, so nothing is left under the old name.
            EXPECT_FALSE (lead.exists());
        }
    }
    // No dialog may be left open once both passes are done.
    EXPECT_EQ (openAlert(), nullptr);
}

// A search longer than the box scrolls along as it is typed; the text is cut
// off where the box's indent begins, so the magnifier stays clear.
TEST (BrowserDialogs, ALongSearchStaysOffTheMagnifier)
{
    Fixture f;
    auto& box = f.b().searchBox();
    const auto field = box.getBounds();
    // Treats the first 28 pixels of the box, across its full height, as the magnifier's area.
    const juce::Rectangle<int> icon (field.getX(), field.getY(), 28, field.getHeight());

    // Clears the box, types the text one key at a time, and snapshots the box with a 4-pixel
    // margin at the given scale.
    const auto typed = [&] (const juce::String& text, int scale) {
        box.clear();
        for (auto c : text)
            type (box, juce::KeyPress (c, {}, c));
        EXPECT_EQ (box.getText(), text);
        return f.b().createComponentSnapshot (field.expanded (4), true, (float) scale);
    };
    // Fourteen copies of "dark wide hall " with the final space trimmed make 209 characters, far
    // wider than the box.
    const auto longText = juce::String::repeatedString ("dark wide hall ", 14).trimEnd();

    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        const auto shortShot = typed ("hall", scale);
        const auto longShot = typed (longText, scale);
        // The character under x = 40 lies past index 10, so the start of the text has scrolled out
        // of view.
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
        // Moves the icon rectangle into snapshot coordinates and scales it. With the snapshot
        // origin 4 pixels above and left of the box, the icon starts at (4, 4) at 1x and at (8,
        // 8), 56 pixels wide, at 2x.
        const auto area = (icon - field.expanded (4).getPosition()) * scale;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                differing += shortShot.getPixelAt (x, y) != longShot.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);

        // And the long search is drawn, up to the box's right end.
        int ink = 0;
        // Counts bright pixels, taken as text, from 8 scaled pixels right of the icon to 20 pixels
        // short of the box's width. The threshold grows with the square of the scale, as the pixel
        // count does.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getRight() + 8 * scale; x < (field.getWidth() - 20) * scale; ++x)
                ink += longShot.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (ink, 400 * scale * scale);
    }
}
