// The main menu and the control menu walked as built, item by item, and
// their actions picked as a person picks them; the shown menus on the screen.

#include "MessageLoop.h"
#include "MenuRig.h"

#include "editor/AboutInformation.h"
#include "editor/HelpTexts.h"
#include "editor/PresetCallbacks.h"
#include "kit/UrlOpener.h"
#include "presets/UserPresets.h"
#include "services/Log.h"

#include "HangGuard.h"
#include "StandInOpener.h"

using namespace menutest;

namespace
{
    // A controller message for the learn map, as the audio thread gets it.
    void sendController (QuarneProcessor& processor, int controller, int value = 64)
    {
        // Builds a buffer with one controller event at sample 0 on channel 1, and hands it
        // straight to the learn map's MIDI handler, just as the audio callback would.
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        processor.platform.midiLearn.handleMidi (midi);
    }

    void learn (QuarneProcessor& processor, const juce::String& id, int controller)
    {
        // The order matters: the parameter is armed first, so the controller that follows is taken
        // for it, and applyPending then commits the learned pair. The tests later read the result
        // back with ccForParameter and the map's mapping list.
        processor.platform.midiLearn.armLearn (id);
        sendController (processor, controller);
        processor.platform.midiLearn.applyPending();
    }

    // Every folder and document the menu would have handed to the desktop.
    struct Openers
    {
        // Calls are recorded in the order they arrive. The tests compare whole arrays, so a change
        // in the order the actions open things fails them.
        juce::Array<juce::File> documents;
        juce::StringArray urls;
        // The default member initialisers take a copy of the process-wide openers before the
        // constructor body replaces them. The destructor copies them back, so later tests get the
        // openers that were there before.
        sotrand::ui::ManualAccess previousAccess = sotrand::ui::manualAccess();
        zelk::UrlOpener previousOpener = zelk::urlOpener();

        Openers()
        {
            // No base folders means no installed manual is ever found, so the "User manual" item
            // falls back to the web address, which the URL opener below records.
            sotrand::ui::manualAccess().baseFolders = [] { return juce::Array<juce::File>(); };
            // Records the file and at once reports success through the completion callback, when
            // one is given, so no desktop program runs.
            sotrand::ui::manualAccess().openDocument = [this] (const juce::File& f, zelk::DesktopOpened done) {
                documents.add (f);
                if (done)
                    done (true);
            };
            // Keeps the URL as text without its parameters and returns true, so the caller sees
            // the opening as having worked.
            zelk::urlOpener() = [this] (const juce::URL& url) { urls.add (url.toString (false)); return true; };
        }

        ~Openers()
        {
            sotrand::ui::manualAccess() = previousAccess;
            zelk::urlOpener() = previousOpener;
        }
    };
}

//==============================================================================
TEST (MainMenu, ItemsHintsAndHelpRowsInOrder)
{
    // The checker reports the installed version as current, so no update row leads the menu, and
    // the table below starts at "Init preset".
    checkerFinds (false);
    Rig rig;
    // The menu is only built, not shown, so this Rig needs no display.
    const auto menu = rig.editor->buildMainMenu();

    // text (empty: separator), hint, whether a help row names it by this start.
    const struct { const char* text; const char* hint; const char* help; } expected[] {
        { "Init preset", "", "INIT \xc2\xb7 every musical control" },
        { "Load preset file\xe2\x80\xa6", "", "LOAD FILE \xc2\xb7 opens a .quarne preset file from anywhere" },
        { "Save preset file\xe2\x80\xa6", "", "SAVE FILE \xc2\xb7 saves the current settings" },
        { "Open presets folder", "", "PRESETS FOLDER \xc2\xb7" },
        { "Show hidden presets", "OFF", "HIDDEN PRESETS \xc2\xb7" },
        { "Keep preset list open", "OFF", "KEEP OPEN \xc2\xb7 on: a click" },
        { "", "", "" },
        { "UI size", "100 %", "UI SIZE \xc2\xb7 window size from 75 to 200 %" },
        { "Tooltips", "ON", "TOOLTIPS \xc2\xb7 show or hide these help balloons" },
        { "", "", "" },
        { "MIDI learn", "", "MIDI \xc2\xb7 learn a controller" },
        { "", "", "" },
        { "Check for updates", "OFF", "UPDATES \xc2\xb7 once a day at most" },
        { "Check now", "", "CHECK NOW \xc2\xb7 look for a newer version right away" },
        { "", "", "" },
        { "User manual", "", "MANUAL \xc2\xb7 opens the PDF user manual" },
        { "Copy system info", "", "SYSTEM INFO \xc2\xb7 copies version" },
        { "Open log folder", "", "LOG FOLDER \xc2\xb7 quarne.log" },
        { "About QUARNE", "v1.0.2", "ABOUT \xc2\xb7" },
    };

    // rows walks the top level only, without entering sub-menus. The table has 19 entries, 4 of
    // them separators, and the size check fails first if an item is added or dropped.
    const auto got = rows (menu);
    ASSERT_EQ (got.size(), std::size (expected));
    for (size_t i = 0; i < got.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (u8 (e.text));
        // A row counts as a separator exactly when its table text is empty; the first character
        // being 0 means an empty string.
        EXPECT_EQ (got[i].separator, *e.text == 0);
        if (got[i].separator)
            continue;
        EXPECT_EQ (got[i].text, u8 (e.text));
        EXPECT_EQ (got[i].hint, u8 (e.hint));
        // Only the start of each help text is fixed here, so the wording after the given prefix
        // can change without failing the test.
        EXPECT_TRUE (got[i].tooltip.startsWith (u8 (e.help))) << got[i].tooltip;
        EXPECT_TRUE (got[i].enabled);
        EXPECT_FALSE (got[i].ticked) << "settings show ON / OFF, never a tick";
    }
}

TEST (MainMenu, AnUpdateComesFirstAndItsItemShowsTheAlert)
{
    // Now the checker finds 1.0.2 while 1.0.1 is installed. The Rig is put on the display because
    // the update item opens a real message box.
    checkerFinds (true);
    Rig rig (true);
    const auto first = rows (rig.editor->buildMainMenu()).front();
    EXPECT_EQ (first.text, u8 ("Update available: 1.0.2\xe2\x80\xa6"));
    EXPECT_EQ (first.hint, "");
    EXPECT_EQ (first.tooltip, u8 ("UPDATE \xc2\xb7 what is new, and the download link"));

    // The box appears through the message loop rather than during the call, hence the wait for it.
    first.action();
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (openAlert()->getName(), "Update available");
    // The box must take the editor's menu look, not the process default, which other editors may
    // change at any time.
    EXPECT_EQ (&openAlert()->getLookAndFeel(), &rig.editor->menuLook);
    closeAlerts();

    // Once the checker reports the version as current, the next build of the menu starts with
    // "Init preset" again. The menu reads the checker's state each time it is built.
    checkerFinds (false);
    EXPECT_EQ (rows (rig.editor->buildMainMenu()).front().text, "Init preset");
}

TEST (MainMenu, SettingItemsShowTheirStateAndWriteTheInverse)
{
    // Each toggle names its menu text and the settings key its action writes.
    const struct { const char* text; const char* key; bool fallback; } toggles[] {
        { "Show hidden presets", "showHiddenPresets", false },
        { "Keep preset list open", "presetKeepOpen", false },
        { "Tooltips", "tooltips", true },
        { "Check for updates", "checkForUpdates", true },
    };

    Rig rig;
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.text);
        // Both starting values are run, so the action is shown to write the inverse in each
        // direction.
        for (const bool start : { false, true })
        {
            zelk::settings::modify ([key = juce::String (t.key), start] (juce::PropertiesFile& f) { f.setValue (key, start); });
            const auto row = find (rig.editor->buildMainMenu(), t.text);
            EXPECT_EQ (row.hint, start ? "ON" : "OFF");
            row.action();

            // Written and saved at once: the file on disk has it.
            juce::PropertiesFile onDisk (zelk::settings::file(), zelk::settings::options());
            // The value is read through a new PropertiesFile on the same file, not through the
            // cached settings, so it passes only if the action also saved to disk.
            EXPECT_EQ (onDisk.getBoolValue (t.key, ! start), ! start);
            // A fresh build of the menu shows the written inverse in its hint.
            EXPECT_EQ (find (rig.editor->buildMainMenu(), t.text).hint, start ? "OFF" : "ON");
        }
    }
    // The last pass started tooltips at true and the action wrote false, so by now the editor must
    // have dropped its tooltip window. This line checks the two agree.
    EXPECT_EQ (rig.editor->tooltipWindow != nullptr, zelk::settings::get()->getBoolValue ("tooltips", true));
    // Puts the quiet settings back for the tests that follow, since the loop above changed several
    // keys.
    quietSettings();
}

TEST (MainMenu, UiSizeTicksOnlyAnExactSizeAndStoresThePickedOne)
{
    Rig rig;
    auto& editor = *rig.editor;

    // 1300 / 866.4 gives a scale of about 1.5005. The hint rounds this to "150 %", but no sub-menu
    // row is ticked, because ticks need an exact table size.
    editor.setSize (1300, 969); // a corner drag: 1300 / 866.4
    ASSERT_NEAR (editor.getUiScale(), 1.5005f, 1.0e-4f);
    auto menu = editor.buildMainMenu();
    auto size = find (menu, "UI size");
    EXPECT_EQ (size.hint, "150 %");
    ASSERT_NE (size.subMenu, nullptr);

    const auto sizes = rows (*size.subMenu);
    ASSERT_EQ (sizes.size(), 5u);
    const char* texts[] { "75 %", "100 %", "125 %", "150 %", "200 %" };
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        EXPECT_EQ (sizes[i].text, texts[i]);
        EXPECT_FALSE (sizes[i].ticked) << texts[i] << ": 1.5005 is no table size";
        EXPECT_EQ (sizes[i].hint, "");
    }

    // The third row is "125 %"; picking it sets the scale exactly.
    sizes[2].action();
    EXPECT_FLOAT_EQ (editor.getUiScale(), 1.25f);
    // The chosen size is also stored in the processor's uiSize, which outlives the editor.
    EXPECT_FLOAT_EQ (rig.processor.platform.uiSize.load(), 1.25f);
    // 866.4 × 1.25 = 1083, so the editor is resized from the picked scale rather than kept at the
    // dragged width.
    EXPECT_EQ (editor.getWidth(), 1083);

    menu = editor.buildMainMenu();
    size = find (menu, "UI size");
    EXPECT_EQ (size.hint, "125 %");
    // After the exact pick, only the third row, 125 %, is ticked.
    const auto after = rows (*size.subMenu);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ (after[i].ticked, i == 2) << texts[i];
}

TEST (MainMenu, MidiLearnListsMappingsAndTheArmedParameter)
{
    Rig rig;
    auto& editor = *rig.editor;
    auto& map = rig.processor.platform.midiLearn;

    {
        // Kept in its own block so this menu copy is gone before the filled map is built below.
        SCOPED_TRACE ("no mappings");
        const auto menu = editor.buildMainMenu();
        const auto midi = find (menu, "MIDI learn");
        EXPECT_EQ (midi.hint, "");
        const auto none = find (menu, "No mappings yet");
        // With no mappings, a disabled placeholder row stands in the list, and its hint tells how
        // to start learning.
        EXPECT_FALSE (none.enabled);
        EXPECT_EQ (none.hint, "Right-click a control");
        EXPECT_FALSE (find (menu, "Clear all").enabled);
        EXPECT_FALSE (has (menu, "Cancel learn"));
    }

    // Decay gets CC 7 and mix gets CC 3. Size is only armed and no controller follows, so it stays
    // armed while the menu is built.
    learn (rig.processor, "decay", 7);
    learn (rig.processor, "mix", 3);
    map.armLearn ("size");

    const auto menu = editor.buildMainMenu();
    // The hint counts mappings: two learned, so "2 CC". The armed size is not counted.
    EXPECT_EQ (find (menu, "MIDI learn").hint, "2 CC");

    // The learn list: every automatable parameter in order, ticked when armed.
    const auto learnRow = find (menu, "Learn");
    EXPECT_EQ (learnRow.tooltip, u8 ("LEARN \xc2\xb7 pick a control, then move a knob or fader on your MIDI controller"));
    ASSERT_NE (learnRow.subMenu, nullptr);
    const auto list = rows (*learnRow.subMenu);
    int automatable = 0;
    for (auto* p : rig.processor.getParameters())
        automatable += p->isAutomatable() ? 1 : 0;
    // The learn list holds one row per automatable parameter, so its length must match that count.
    EXPECT_EQ ((int) list.size(), automatable);

    for (const auto& r : list)
    {
        SCOPED_TRACE (r.text);
        // Only the armed parameter is ticked. The rows of mapped parameters show their controller
        // in the hint.
        EXPECT_EQ (r.ticked, r.text == "Size");
        EXPECT_EQ (r.hint, r.text == "Decay" ? "CC 7" : r.text == "Mix" ? "CC 3" : "");
    }

    // While a parameter is armed, "Cancel learn" appears, and its hint names that parameter's
    // display name.
    EXPECT_EQ (find (menu, "Cancel learn").hint, "Size");
    EXPECT_FALSE (has (menu, "No mappings yet"));

    // Mappings in controller order, each with its help row.
    const auto midiRows = rows (*find (menu, "MIDI learn").subMenu);
    juce::StringArray forgets;
    for (const auto& r : midiRows)
        if (r.text.startsWith ("Forget"))
        {
            forgets.add (r.text);
            EXPECT_EQ (r.tooltip, u8 ("FORGET \xc2\xb7 removes this controller from the control"));
        }
    // CC 3 comes before CC 7 even though decay was learned first, so the rows follow controller
    // number, not learn order.
    EXPECT_EQ (forgets, juce::StringArray ({ "Forget CC 3  Mix", "Forget CC 7  Decay" }));

    // Picking: learn another, cancel, forget one, clear all.
    find (menu, "Width").action();
    // Actions from the menu built before still act on the live map. Picking Width arms width in
    // place of size.
    EXPECT_EQ (map.learningParameterId(), "width");
    find (editor.buildMainMenu(), "Cancel learn").action();
    EXPECT_TRUE (map.learningParameterId().isEmpty());
    // Forgetting one mapping leaves the other: decay loses CC 7 while mix keeps CC 3.
    find (menu, "Forget CC 7  Decay").action();
    EXPECT_EQ (map.ccForParameter ("decay"), -1);
    EXPECT_EQ (map.ccForParameter ("mix"), 3);
    const auto clear = find (editor.buildMainMenu(), "Clear all");
    // One mapping is still left, so "Clear all" is enabled, unlike in the empty case above.
    EXPECT_TRUE (clear.enabled);
    clear.action();
    EXPECT_TRUE (map.getMappings().empty());
}

TEST (MainMenu, FoldersAndTheManualGoThroughTheOpener)
{
    Openers openers;
    Rig rig;
    const auto menu = rig.editor->buildMainMenu();

    const auto presets = sotrand::presets::presetFolder();
    const auto logs = zelk::support::logFolder();
    // Both folders are deleted first, so the actions must create them before handing them to the
    // opener.
    presets.deleteRecursively();
    logs.deleteRecursively();

    find (menu, "Open presets folder").action();
    find (menu, "Open log folder").action();
    EXPECT_TRUE (presets.isDirectory()) << "a missing folder is made first";
    EXPECT_TRUE (logs.isDirectory());
    // The presets folder comes first, then the log folder, in the order the items were picked.
    EXPECT_EQ (openers.documents, juce::Array<juce::File> ({ presets, logs }));

    // No PDF installed: the web manual goes to the browser opener.
    find (menu, "User manual").action();
    // The web manual address is recorded exactly once.
    EXPECT_EQ (openers.urls, juce::StringArray (sotrand::ui::webManualUrl()));

    // The support text goes to the clipboard.
    find (menu, "Copy system info").action();
    // The system info copied is the same line that setupLine builds for this processor.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), sotrand::ui::setupLine (rig.processor));

    // The browser's "Show in folder" of a user preset opens its folder the same way.
    rig.processor.platform.saveUserPreset ("Shown", {}, false);
    // A row built by hand with only the user flag and name is enough for "Show in folder" to find
    // the saved preset.
    zelk::PresetBrowserItem row;
    row.user = true;
    row.name = "Shown";
    sotrand::ui::presetCallbacks (rig.processor).showInFolder (row);
    // For this user preset the folder handed over is the presets folder itself, so it appears a
    // second time.
    EXPECT_EQ (openers.documents, juce::Array<juce::File> ({ presets, logs, presets }));
}

TEST (MainMenu, OpeningNeverWaitsForTheDesktopAndItsAnswerOutlivesTheEditor)
{
    // The desktop's own opener, running a stand-in that fails once let go:
    // before its answer time, or after it, when it was taken as showing the
    // manual (as xdg-open with no application for PDFs does).
    const struct { const char* name; int answerMs; } answers[] {
        { "fails before its answer time", 3600 * 1000 },
        { "fails after its answer time", 300 },
    };

    // One desktop answer comes far later than the test's run, the other after 300 ms. Both runs
    // must end with the same single web fallback.
    for (const auto& [name, answerMs] : answers)
    {
        SCOPED_TRACE (name);
        Openers openers;
        // Puts back the real document opener, so picks go through the desktop's opener, while URLs
        // are still only recorded.
        sotrand::ui::manualAccess().openDocument = openers.previousAccess.openDocument;
        // A small file with a PDF header is placed where manualFileIn expects it, and baseFolders
        // points there, so the manual counts as installed.
        const auto base = quarne::test::scratchHome().getChildFile ("installed");
        const auto manual = sotrand::ui::manualFileIn (base);
        manual.getParentDirectory().createDirectory();
        manual.replaceWithText ("%PDF-1.7\n");
        sotrand::ui::manualAccess().baseFolders = [base] { return juce::Array<juce::File> { base }; };
        quarne::test::StandInOpener standIn (1, true, answerMs);

        auto rig = std::make_unique<Rig>();
        rig->processor.platform.saveUserPreset ("Shown", {}, false);
        zelk::PresetBrowserItem row;
        row.user = true;
        row.name = "Shown";
        const auto menu = rig->editor->buildMainMenu();

        // Each comes back while its opener still runs.
        const std::pair<const char*, std::function<void()>> picks[] {
            { "Open presets folder", find (menu, "Open presets folder").action },
            { "Open log folder", find (menu, "Open log folder").action },
            { "User manual", find (menu, "User manual").action },
            { "Show in folder", [&] { sotrand::ui::presetCallbacks (rig->processor).showInFolder (row); } },
        };
        for (const auto& [pickName, pick] : picks)
            quarne::test::timedCall (pick, pickName, quarne::test::kHangLimit);

        // Four picks, so four openers must have started.
        ASSERT_TRUE (standIn.waitForStarts (4));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
        // Timers run so the openers' watch has checked at least once before any opener finishes.
        // No fallback URL may have appeared yet.
        ASSERT_TRUE (quarne::test::runTimers (250)) << "and the openers' watch has looked since";
        EXPECT_TRUE (openers.urls.isEmpty());

        // The editor and its processor go first; the manual's answer comes after.
        rig.reset();
        // The opener's answer is let through only after the editor and processor are deleted. The
        // fallback must still arrive, and without touching them.
        standIn.release();
        ASSERT_TRUE (quarne::test::pumpUntil ([&] { return ! openers.urls.isEmpty() && ! standIn.anyLeft(); }));
        // Letting more timers run gives a duplicate fallback the chance to appear, so the next
        // check can prove there is only one.
        ASSERT_TRUE (quarne::test::runTimers (250)); // a second fallback would come now
        EXPECT_EQ (openers.urls, juce::StringArray (sotrand::ui::webManualUrl())) << "once";
        EXPECT_EQ (standIn.arguments().size(), 4);
        // The recorded arguments must include the installed manual's full path with the "1:"
        // prefix, one entry among four.
        EXPECT_TRUE (standIn.arguments().contains ("1:" + manual.getFullPathName()));
    }
}

TEST (MainMenu, InitPresetLoadsInitWithoutRecentAndActionsOutliveNoEditor)
{
    Rig rig;
    auto& platform = rig.processor.platform;
    // Preset loads are queued, so runPendingActions must run before the current name changes.
    platform.loadFactoryPreset (5, false);
    platform.runPendingActions();

    auto menu = rig.editor->buildMainMenu();
    find (menu, "Init preset").action();
    platform.runPendingActions();
    EXPECT_EQ (platform.currentName(), "Init");

    // The editor closes while its menu is still held: the items do nothing.
    platform.loadFactoryPreset (5, false);
    platform.runPendingActions();
    const auto name = platform.currentName();
    // The menu copy is kept after the editor goes. Each item's action must then do nothing,
    // including "100 %", which find reaches inside the size sub-menu.
    rig.editor.reset();
    for (const auto* text : { "Init preset", "Tooltips", "Keep preset list open", "Check now", "About QUARNE", "Copy system info" })
        find (menu, text).action();
    find (menu, "100 %").action();
    platform.runPendingActions();
    EXPECT_EQ (platform.currentName(), name);
    // uiSize stays 0 in this Rig's processor, so the size item stored nothing after its editor was
    // gone.
    EXPECT_FLOAT_EQ (platform.uiSize.load(), 0.0f);
}

//==============================================================================
TEST (ControlMenu, ValuesByKindThenLearnAndHelp)
{
    Rig rig;
    auto& editor = *rig.editor;
    auto& tree = rig.processor.parameters;
    // Sets the space choice to index 2 through its normalised value, so the third row is the
    // ticked one.
    tree.getParameter ("space")->setValueNotifyingHost (tree.getParameter ("space")->convertTo0to1 (2.0f));
    tree.getParameter ("freeze")->setValueNotifyingHost (1.0f);

    const auto decayDefault = tree.getParameter ("decay")->getText (tree.getParameter ("decay")->getDefaultValue(), 1024);
    // In each case, a null value stands for the Default row, whose text is built from the
    // parameter's default. A ticked index of -1 means no row is ticked.
    const struct { const char* id; std::vector<const char*> values; int ticked; } cases[] {
        { "space", { "Classic", "Vintage", "Cosmic" }, 2 },
        { "freeze", { "Off", "On" }, 1 },
        { "decay", { nullptr, "Type a value\xe2\x80\xa6" }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto got = rows (editor.buildControlMenu (c.id));
        // The menu holds the header, the values, a separator, the learn row, a separator and the
        // help row, so there must be at least five rows more than values. The exact count is
        // checked at the end.
        ASSERT_GE (got.size(), c.values.size() + 5);

        EXPECT_TRUE (got[0].header);
        EXPECT_EQ (got[0].text, tree.getParameter (c.id)->getName (40));

        for (size_t i = 0; i < c.values.size(); ++i)
        {
            const auto& r = got[i + 1];
            const auto text = c.values[i] != nullptr ? u8 (c.values[i]) : "Default (" + decayDefault + ")";
            EXPECT_EQ (r.text, text);
            EXPECT_EQ (r.ticked, (int) i == c.ticked);
            // Only the Default row carries the double-click hint, which points to the other way of
            // resetting a control.
            EXPECT_EQ (r.hint, c.values[i] == nullptr ? "Dbl-click" : "");
            EXPECT_TRUE (r.tooltip.isEmpty()) << "no help rows in this menu";
        }

        size_t next = c.values.size() + 1;
        EXPECT_TRUE (got[next++].separator);
        EXPECT_EQ (got[next++].text, "MIDI learn");
        EXPECT_TRUE (got[next++].separator);
        EXPECT_EQ (got[next].text, sotrand::ui::helpText (c.id));
        EXPECT_FALSE (got[next].enabled);
        EXPECT_EQ (got.size(), next + 1);
    }

    // An unknown id, or an id that differs only in case, gives an empty menu rather than a
    // failure.
    EXPECT_TRUE (rows (editor.buildControlMenu ("noSuchParameter")).empty());
    EXPECT_TRUE (rows (editor.buildControlMenu ("Decay")).empty()) << "ids are exact";
}

TEST (ControlMenu, ChoicesAndTogglesSetThePickedValue)
{
    Rig rig;
    auto& editor = *rig.editor;
    auto& tree = rig.processor.parameters;

    find (editor.buildControlMenu ("space"), "Vintage").action();
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("space"))->getIndex(), 1);
    find (editor.buildControlMenu ("freeze"), "On").action();
    // The toggle's value is tested against 0.5, the midpoint of its 0 to 1 range, not for exact
    // equality.
    EXPECT_GT (tree.getParameter ("freeze")->getValue(), 0.5f);
    EXPECT_TRUE (find (editor.buildControlMenu ("freeze"), "On").ticked);
    find (editor.buildControlMenu ("freeze"), "Off").action();
    EXPECT_LT (tree.getParameter ("freeze")->getValue(), 0.5f);
}

TEST (ControlMenu, LearnItemsFollowTheMap)
{
    Rig rig;
    auto& editor = *rig.editor;
    auto& map = rig.processor.platform.midiLearn;

    learn (rig.processor, "decay", 12);
    auto menu = editor.buildControlMenu ("decay");
    // With a mapping in place, the learn row names the current controller and a clear row appears;
    // the plain "MIDI learn" row is gone.
    EXPECT_TRUE (has (menu, "MIDI learn (now CC 12)"));
    EXPECT_TRUE (has (menu, "Clear MIDI (CC 12)"));
    EXPECT_FALSE (has (menu, "MIDI learn"));

    find (menu, "MIDI learn (now CC 12)").action();
    // Learning again arms decay but keeps CC 12 until a new controller comes, so the clear row
    // stays.
    EXPECT_EQ (map.learningParameterId(), "decay");
    menu = editor.buildControlMenu ("decay");
    EXPECT_TRUE (find (menu, "Cancel MIDI learn").enabled);
    EXPECT_TRUE (has (menu, "Clear MIDI (CC 12)"));
    find (menu, "Cancel MIDI learn").action();
    EXPECT_TRUE (map.learningParameterId().isEmpty());

    find (editor.buildControlMenu ("decay"), "Clear MIDI (CC 12)").action();
    // Clearing removes the mapping, and the next build shows the plain learn row again.
    EXPECT_EQ (map.ccForParameter ("decay"), -1);
    menu = editor.buildControlMenu ("decay");
    EXPECT_TRUE (has (menu, "MIDI learn"));
    EXPECT_FALSE (has (menu, "Clear MIDI (CC 12)"));
}

namespace
{
    // Counts only the gesture begin and end callbacks; the other callbacks are left empty.
    struct GestureCount : juce::AudioProcessorListener
    {
        int begins = 0, ends = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    };
}

TEST (ControlMenu, DefaultIsOneGestureAndOneUndoStep)
{
    Rig rig;
    auto& processor = rig.processor;
    auto* decay = processor.parameters.getParameter ("decay");

    // The move to 0.9 is made as its own gesture, and then the undo history is cleared, so the
    // Default pick is the only step left to undo.
    decay->beginChangeGesture();
    decay->setValueNotifyingHost (0.9f);
    decay->endChangeGesture();
    processor.undoManager.clearUndoHistory();

    GestureCount gestures;
    processor.addListener (&gestures);
    find (rig.editor->buildControlMenu ("decay"), "Default (" + decay->getText (decay->getDefaultValue(), 1024) + ")").action();
    processor.removeListener (&gestures);

    EXPECT_FLOAT_EQ (decay->getValue(), decay->getDefaultValue());
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // Undo goes through the platform's queue, so runPendingActions must run before the value is
    // read.
    processor.platform.undo();
    processor.platform.runPendingActions();
    EXPECT_FLOAT_EQ (decay->getValue(), 0.9f) << "one undo takes the whole change back";
    EXPECT_FALSE (processor.undoManager.canUndo()) << "and it was one step";
}

TEST (ControlMenu, TypeAValueOpensThePanelsValueEditor)
{
    Rig rig (true);
    // The value editor appears through the message loop. It must be placed inside the panel, not
    // in a separate window of its own.
    find (rig.editor->buildControlMenu ("decay"), u8 ("Type a value\xe2\x80\xa6")).action();
    ASSERT_TRUE (waitFor ([] { return findOnDesktop<juce::TextEditor>() != nullptr; }));
    auto* box = findOnDesktop<juce::TextEditor>();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (rig.editor->panel.isParentOf (box));
}

//==============================================================================
// On the screen: the menus open where they are meant to, in the editor's
// look, and are kept as pictures (screenshots/menu-*.png).
TEST (MenusShown, MainMenuAtTheMenuKeyAndControlMenuAtTheMouse)
{
    // Without a window manager, menus stay open only while this process is in the foreground.
    ForegroundWindow focus;
    Rig rig (true);
    auto& editor = *rig.editor;
    learn (rig.processor, "decay", 12);
    pump (100);

    editor.showControlMenu ("noSuchParameter");
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    // An empty menu is never shown, so after the posted messages run there is no active menu to
    // dismiss.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "an empty menu is not shown";

    auto before = desktopWindows();
    editor.showMainMenu();
    ASSERT_TRUE (waitFor ([&] { return newDesktopWindow (before) != nullptr; }));
    pump (200);
    auto* menu = newDesktopWindow (before);
    const auto key = editor.topBar.menuKey.getScreenBounds();
    // 236 is the smallest width this menu may have.
    EXPECT_GE (menu->getWidth(), 236);
    // The menu must lie below the MENU key or above it, with 2 pixels of slack for borders.
    EXPECT_TRUE (menu->getScreenBounds().getY() >= key.getBottom() - 2 || menu->getScreenBounds().getBottom() <= key.getY() + 2)
        << "next to the MENU key: " << menu->getScreenBounds().toString() << " key " << key.toString();
    EXPECT_EQ (&menu->getLookAndFeel(), &editor.menuLook);
    saveShot (*menu, "menu-main");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (waitFor ([&] { return newDesktopWindow (before) == nullptr; }));

    // The control menu opens at the mouse.
    const auto knob = editor.panel.getScreenBounds().getCentre();
    // The mouse is moved to the panel's centre so the control menu has a known point to open at.
    juce::Desktop::setMousePosition (knob);
    before = desktopWindows();
    editor.showControlMenu ("decay");
    ASSERT_TRUE (waitFor ([&] { return newDesktopWindow (before) != nullptr; }));
    pump (200);
    menu = newDesktopWindow (before);
    // A loose bound: the menu's centre lies within its own width plus height of the point.
    EXPECT_LT (menu->getScreenBounds().getCentre().getDistanceFrom (knob), menu->getWidth() + menu->getHeight());
    // The menu either covers the point just below and to the right of the mouse, or lies wholly to
    // one side of it.
    EXPECT_TRUE (menu->getScreenBounds().expanded (2).contains (knob.translated (1, 1))
                 || menu->getScreenBounds().getX() >= knob.x - 2 || menu->getScreenBounds().getRight() <= knob.x + 2);
    saveShot (*menu, "menu-control-decay");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}
