// The control menu and the save-as flow through the VST3 editor, driven as a
// person drives it: mouse and keys through the host's window.

#include "EditorHarness.h"
#include "ScopedDataHome.h"
#include "ScratchHome.h"

#include <set>

namespace
{
    using namespace quarne::test;

    juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    // Editor pixel of a point of the metadata plate at 100 %: the plate is
    // laid out at 0.9 of the view's size (its card at (171, 158)) and the
    // view is shown at 0.95.
    juce::Point<int> platePixel (float x, float y)
    {
        return { juce::roundToInt (x / 0.9f * 0.95f), juce::roundToInt (y / 0.9f * 0.95f) };
    }

    juce::File userPresetFile (const juce::String& name)
    {
        return scratchHome().getChildFile ("Zelk DSP/QUARNE/Presets/" + name + ".quarne");
    }

    // SAVE AS in the top bar at (528, 8, 54, 23), at 100 %, and a name.
    juce::File saveAs (HostedEditor& editor, const juce::String& name)
    {
        editor.click (juce::roundToInt (555.0f * 0.95f), juce::roundToInt (19.5f * 0.95f));
        pumpMessages (400);
        editor.type (name);
        editor.key ("Return");
        const auto file = userPresetFile (name);
        pumpUntil ([&file] { return file.existsAsFile(); });
        return file;
    }

    // The name well opens the browser, whose 1180 x 560 content sits at
    // (16, 172) in the overlay, shown at 888 / 1180. The category "User",
    // its ninth entry at (28, 108 + 31 x 8, 210, 29), lists the one user
    // preset in the first row, at y 140, 38 high. Its menu opens at the
    // mouse, whose point this returns: the header, Load, Add to favourites, a
    // separator, "Edit category / tags..." 73 px lower, then "Rename..." 88 px lower.
    juce::Point<int> openUserRowMenu (HostedEditor& editor)
    {
        const float e = 888.0f / 1180.0f;
        const auto contentPixel = [e] (float x, float y) {
            return juce::Point<int> (juce::roundToInt ((16.0f + x) * e * 0.95f), juce::roundToInt ((172.0f + y) * e * 0.95f));
        };
        editor.click (juce::roundToInt (280.0f * 0.95f), juce::roundToInt (19.0f * 0.95f));
        pumpMessages (400);
        const auto user = contentPixel (128.0f, 108.0f + 31.0f * 8.0f + 14.0f), row = contentPixel (400.0f, 159.0f);
        editor.click (user.x, user.y);
        pumpMessages (300);
        editor.click (row.x, row.y, 3);
        pumpMessages (300);
        return row;
    }

    std::set<x11::Window> shownWindows (const x11::PrivateDisplay& screen)
    {
        std::set<x11::Window> shown;
        for (auto w : x11::childrenOf (screen.display(), screen.root()))
            if (x11::geometry (screen.display(), w).viewable)
                shown.insert (w);
        return shown;
    }

    // A window shown since the set was taken (0 when none came within the time).
    x11::Window newWindow (const x11::PrivateDisplay& screen, const std::set<x11::Window>& before)
    {
        x11::Window found = 0;
        pumpUntil ([&] {
            for (auto w : shownWindows (screen))
                if (before.count (w) == 0)
                    found = w;
            return found != 0;
        });
        return found;
    }
}

// Right-click the decay knob, "Type a value…", 3.5 and Return: the host reads
// 3.5 s.
TEST (Vst3MenuFlows, TypeAValueFromTheControlMenu)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    auto* decay = hostParameter (*s.plugin, "Decay");
    ASSERT_NE (decay, nullptr);
    ASSERT_EQ (decay->getCurrentValueAsText(), "2.50 s");

    // The decay knob's centre at panel (344, 360), at 100 %.
    editor.click (juce::roundToInt ((344.0f - 44.0f) * 0.95f), juce::roundToInt ((360.0f + 40.0f) * 0.95f), 3);
    pumpMessages (300);
    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700), "vst3-control-menu").empty());

    // Past the header: Default, then "Type a value…".
    for (const char* key : { "Down", "Down", "Return" })
        editor.key (key);
    pumpMessages (300);

    editor.type ("3.5");
    editor.key ("Return");
    pumpUntil ([decay] { return decay->getCurrentValueAsText() == "3.50 s"; });
    EXPECT_EQ (decay->getCurrentValueAsText(), "3.50 s");
}

// SAVE AS in the top bar, "My Hall" on the plate, Return: a fresh instance
// given the host state comes back with the user preset "My Hall".
TEST (Vst3MenuFlows, SaveAsThroughTheTopBarSurvivesTheHostState)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    // The SAVE AS key at (528, 8, 54, 23) of the top bar, at 100 %.
    editor.click (juce::roundToInt (555.0f * 0.95f), juce::roundToInt (19.5f * 0.95f));
    pumpMessages (400);
    editor.type ("My Hall");
    EXPECT_FALSE (editor.saveScreenshot ("vst3-save-as-plate").empty());
    editor.key ("Return");

    const auto file = userPresetFile ("My Hall");
    pumpUntil ([&file] { return file.existsAsFile(); });
    ASSERT_TRUE (file.existsAsFile());

    const auto state = stateBytes (*s.plugin);
    auto fresh = loadQuarne();
    ASSERT_NE (fresh, nullptr);
    restoreBytes (*fresh, state);
    pumpMessages (100);

    const auto restored = stateXml (*fresh);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "My Hall");
    EXPECT_EQ (restored->getStringAttribute ("presetBank"), "user");
}

// The host closes the editor while the browser's delete question is open:
// the question goes with the editor, the host carries on, nothing is deleted,
// and an editor opened again works.
TEST (Vst3MenuFlows, ClosingTheEditorWithTheBrowsersDeleteQuestionOpen)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());

    // SAVE AS "Doomed": a user preset, current, and so selected in the browser.
    const auto file = saveAs (*s.editor, "Doomed");
    ASSERT_TRUE (file.existsAsFile());

    // The name well opens the browser; its DELETE key, at (798, 510, 100, 36)
    // of the 1180 x 560 content that sits at (16, 172) in the overlay, shown
    // at 888 / 1180 in the view.
    s.editor->click (juce::roundToInt (280.0f * 0.95f), juce::roundToInt (19.0f * 0.95f));
    pumpMessages (400);
    const auto browser = s.editor->screenshot();
    const float e = 888.0f / 1180.0f;
    s.editor->click (juce::roundToInt ((16.0f + 848.0f) * e * 0.95f), juce::roundToInt ((172.0f + 528.0f) * e * 0.95f));
    const auto bounds = s.editor->screenBounds();
    const juce::Rectangle<int> middle (bounds.getWidth() / 2 - 100, bounds.getHeight() / 2 - 40, 200, 80);
    const auto changed = [&] (const x11::Pixels& before) {
        const auto now = s.editor->screenshot();
        int differing = 0;
        for (int y = middle.getY(); y < middle.getBottom(); ++y)
            for (int x = middle.getX(); x < middle.getRight(); ++x)
                differing += now.at (x, y) != before.at (x, y);
        return differing > middle.getWidth() * middle.getHeight() / 4;
    };
    ASSERT_TRUE (pumpUntil ([&] { return changed (browser); })) << "the delete question opened over the browser";
    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700),
                                       "vst3-browser-delete-question").empty());

    s.editor.reset();
    pumpMessages (300);
    const auto left = x11::capture (s.screen.display(), s.screen.root(), bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    EXPECT_LT (left.varied(), 0.01) << "no window of the editor is left on the screen";
    EXPECT_TRUE (file.existsAsFile());

    s.editor = std::make_unique<HostedEditor> (*s.plugin, s.screen);
    EXPECT_TRUE (s.ready());
}

// A tag list typed in one burst, typed in bursts that each end a few keys
// past a comma (the box reports its change only after them) or pasted into
// the tag box is stored whole by SAVE: every tag, each cut to 32 characters.
TEST (Vst3MenuFlows, EveryTagOfAPastedOrQuicklyTypedListIsStored)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    // The card's fields (card at (171, 158) of the plate): tags (34, 139,
    // 412, 30), taken at its right end, where no chip is (a click on a chip
    // removes its tag); description (34, 197, 412, 30); SAVE ends at x 446,
    // y 248 to 274.
    const auto tags = platePixel (171.0f + 444.0f, 158.0f + 154.0f);
    const auto description = platePixel (171.0f + 240.0f, 158.0f + 212.0f);
    const auto save = platePixel (171.0f + 436.0f, 158.0f + 261.0f);

    const auto a40 = juce::String::repeatedString ("a", 40), a32 = juce::String::repeatedString ("a", 32);
    const auto b40 = juce::String::repeatedString ("b", 40), b32 = juce::String::repeatedString ("b", 32);
    // Typed: the bursts in turn, the message loop running after each.
    const struct { const char* name; bool pasted; juce::StringArray bursts; juce::StringArray stored; } cases[] {
        { "Typed", false, { "vocal, plate, bright, shimmer, long tail, ballad, " + a40 },
          { "vocal", "plate", "bright", "shimmer", "long tail", "ballad", a32 } },
        { "Paced", false, { "choir, wi", "de, lus", "h, slow d", "ecay, night" },
          { "choir", "wide", "lush", "slow decay", "night" } },
        { "Pasted", true, { "warm, room, dense, airy, slow swell, tape, " + b40 },
          { "warm", "room", "dense", "airy", "slow swell", "tape", b32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.click (juce::roundToInt (555.0f * 0.95f), juce::roundToInt (19.5f * 0.95f)); // SAVE AS
        pumpMessages (400);
        editor.type (c.name);

        if (c.pasted)
        {
            // Typed into the description box in place of its text, cut, and
            // pasted into the tag box.
            editor.click (description.x, description.y);
            editor.key ("a", { "Control_L" });
            editor.burst (c.bursts.joinIntoString (""));
            editor.key ("a", { "Control_L" });
            editor.key ("x", { "Control_L" });
            editor.click (tags.x, tags.y);
            editor.key ("v", { "Control_L" });
        }
        else
        {
            editor.click (tags.x, tags.y);
            for (const auto& burst : c.bursts)
                editor.burst (burst);
        }
        pumpMessages (300);
        EXPECT_FALSE (editor.saveScreenshot (juce::String ("vst3-plate-tags-" + juce::String (c.name).toLowerCase()).toStdString()).empty());
        editor.click (save.x, save.y);

        const auto file = userPresetFile (c.name);
        ASSERT_TRUE (pumpUntil ([&file] { return file.existsAsFile(); }));
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        const auto text = xml->getStringAttribute ("presetTags");
        auto stored = juce::StringArray::fromTokens (text, ",", "");
        stored.trim();
        ASSERT_GE (stored.size(), c.stored.size()) << text;
        stored.removeRange (0, stored.size() - c.stored.size()); // the current preset's own tags come first
        EXPECT_EQ (stored, c.stored) << text;
        if (c.pasted)
            EXPECT_EQ (xml->getStringAttribute ("presetDescription"), "") << "the list was cut from the description";
    }
}

// Where no trash can be used, the browser's DELETE asks a second question
// before deleting for good, in its own window; Return (its focused key is
// CANCEL) and Escape keep the file.
TEST (Vst3MenuFlows, DeletingWithNoUsableTrashAsksAgainAndKeepsTheFile)
{
    const auto data = scratchHome().getChildFile ("vst3-no-trash");
    data.createDirectory();
    ASSERT_TRUE (data.getChildFile ("Trash").replaceWithText ("not a folder"));
    const ScopedDataHome home (data);

    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    const auto file = saveAs (*s.editor, "Kept");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();

    // The name well opens the browser with "Kept" selected; its DELETE key
    // at (798, 510, 100, 36) of the content at (16, 172), shown at 888 / 1180.
    const auto panel = s.editor->screenshot();
    const juce::Rectangle<int> middle (190, 240, 475, 190);
    s.editor->click (juce::roundToInt (280.0f * 0.95f), juce::roundToInt (19.0f * 0.95f));
    ASSERT_TRUE (pumpUntil ([&] { return difference (panel, s.editor->screenshot(), middle) > 10.0; })) << "the browser opened";
    const float e = 888.0f / 1180.0f;
    const auto deleteKey = juce::Point<int> (juce::roundToInt ((16.0f + 848.0f) * e * 0.95f), juce::roundToInt ((172.0f + 528.0f) * e * 0.95f));

    for (const char* second : { "Return", "Escape" })
    {
        const auto before = shownWindows (s.screen);
        s.editor->click (deleteKey.x, deleteKey.y);
        const auto question = newWindow (s.screen, before);
        ASSERT_NE (question, 0u) << "the delete question";
        x11::focus (s.screen.display(), question);
        x11::pressKey (s.screen.display(), "Return");   // its focused key: Delete

        auto withQuestion = before;
        withQuestion.insert (question);
        const auto forGood = newWindow (s.screen, withQuestion);
        ASSERT_NE (forGood, 0u) << "the second question";
        ASSERT_NE (forGood, question);
        pumpMessages (300);   // for the screenshot only: the window takes keys once it is shown
        const auto g = x11::geometry (s.screen.display(), forGood);
        EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), g.screenX, g.screenY, g.width, g.height),
                                           "vst3-delete-for-good-question").empty());
        x11::focus (s.screen.display(), forGood);
        x11::pressKey (s.screen.display(), second);
        EXPECT_TRUE (pumpUntil ([&] { return shownWindows (s.screen) == before; })) << second << ": the question closes";
        pumpMessages (200);
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), text) << second;
    }
}

namespace
{
    // How the value box is opened, how long the user waits, what is typed,
    // and whether a value was typed and the editor closed and opened again
    // first.
    struct ValueBoxWay
    {
        enum Opening { menuItemClicked, menuByKeys, ctrlClick };
        const char* name;
        Opening opening;
        int pauseMs;
        const char* typed;
        bool reopened = false;
    };

    // Test names show the way's name, not its bytes.
    void PrintTo (const ValueBoxWay& way, std::ostream* out) { *out << way.name; }

    class Vst3ValueBox : public ::testing::TestWithParam<ValueBoxWay> {};
}

// "Type a value…" in the knob's menu, clicked or reached by keys, and
// Ctrl+click on the knob open the value box with the keyboard focus in it
// and its text selected: a value typed at once or after a pause, with no
// click, replaces the text, and Return sets it. Opened again, the box closes
// when the keyboard focus goes to another window. The same in an editor
// closed with the keyboard focus in a box and opened again. Each way in a
// process of its own: a box left open by one would take the next one's
// clicks.
TEST_P (Vst3ValueBox, TakesTheTypingAndClosesWhenTheFocusGoes)
{
    const auto& way = GetParam();
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto* decay = hostParameter (*s.plugin, "Decay");
    ASSERT_NE (decay, nullptr);

    // The decay knob's centre at panel (344, 360), at 100 %, and the box
    // over it (80 x 22); the menu opens at the mouse, "Type a value…" its
    // second item, past the header and Default.
    const juce::Point<int> knob (juce::roundToInt ((344.0f - 44.0f) * 0.95f), juce::roundToInt ((360.0f + 40.0f) * 0.95f));
    const juce::Rectangle<int> box (knob.x - 36, knob.y - 9, 72, 18);
    const auto open = [&] {
        auto& editor = *s.editor;
        if (way.opening == ValueBoxWay::ctrlClick)
        {
            editor.click (knob.x, knob.y, 1, { "Control_L" });
            return;
        }
        editor.click (knob.x, knob.y, 3);
        pumpMessages (300);
        if (way.opening == ValueBoxWay::menuItemClicked)
            editor.click (knob.x + 60, knob.y + 60);
        else
            for (auto* key : { "Down", "Down", "Return" })
                editor.keyToFocus (key);
    };

    const auto typeAndReturn = [&] (const char* typed) {
        s.editor->typeToFocus (typed);
        s.editor->keyToFocus ("Return");
        const auto wanted = decay->getText (decay->getValueForText (typed), 64);
        EXPECT_TRUE (pumpUntil ([&] { return decay->getCurrentValueAsText() == wanted; })) << decay->getCurrentValueAsText() << ", not " << wanted;
    };

    if (way.reopened)
    {
        open();
        typeAndReturn ("1");
        s.editor.reset();
        pumpMessages (300);
        s.editor = std::make_unique<HostedEditor> (*s.plugin, s.screen);
        ASSERT_TRUE (s.ready());
    }

    auto& editor = *s.editor;
    open();
    pumpMessages (way.pauseMs);
    if (way.pauseMs > 0)
        EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700), "vst3-value-box").empty());
    typeAndReturn (way.typed);

    // Again, then the focus goes to another window, as a click into the
    // host's own window takes it: the box closes, and the value stays.
    x11::moveTo (s.screen.display(), 1200, 700);
    pumpMessages (300);
    const auto closed = editor.screenshot();
    const auto value = decay->getCurrentValueAsText();
    const auto windows = shownWindows (s.screen);
    open();
    // The menu gone first, so that its pixels never pass for the box's.
    ASSERT_TRUE (pumpUntil ([&] { return shownWindows (s.screen) == windows; })) << "the menu closed";
    x11::moveTo (s.screen.display(), 1200, 700);
    pumpMessages (100);
    ASSERT_TRUE (pumpUntil ([&] { return difference (closed, editor.screenshot(), box) > 10.0; })) << "the box opened";
    const auto other = x11::createWindow (s.screen.display(), 1100, 600, 200, 100);
    x11::focus (s.screen.display(), other);
    EXPECT_TRUE (pumpUntil ([&] { return difference (closed, editor.screenshot(), box) < 2.0; })) << "the box closed";
    EXPECT_EQ (decay->getCurrentValueAsText(), value);
    x11::destroyWindow (s.screen.display(), other);
}

INSTANTIATE_TEST_SUITE_P (Ways, Vst3ValueBox,
                          ::testing::Values (ValueBoxWay { "MenuItemClickedTypedAtOnce", ValueBoxWay::menuItemClicked, 0, "12.5" },
                                             ValueBoxWay { "MenuByKeysTypedTwoSecondsLater", ValueBoxWay::menuByKeys, 2000, "3.5" },
                                             ValueBoxWay { "CtrlClickTypedAtOnce", ValueBoxWay::ctrlClick, 0, "7" },
                                             ValueBoxWay { "CtrlClickInAReopenedEditor", ValueBoxWay::ctrlClick, 0, "7", true },
                                             ValueBoxWay { "MenuItemClickedInAReopenedEditor", ValueBoxWay::menuItemClicked, 0, "12.5", true }),
                          [] (const ::testing::TestParamInfo<ValueBoxWay>& info) { return std::string (info.param.name); });

namespace
{
    // Editor pixels at 100 % of a panel point (the panel sits at (-44, 40)
    // in the view) and of a view point (the top bar's), the view shown at 0.95.
    juce::Point<int> panelPixel (float x, float y)
    {
        return { juce::roundToInt ((x - 44.0f) * 0.95f), juce::roundToInt ((y + 40.0f) * 0.95f) };
    }

    juce::Point<int> viewPixel (float x, float y)
    {
        return { juce::roundToInt (x * 0.95f), juce::roundToInt (y * 0.95f) };
    }

    // A press with the value box open over the decay knob: where (editor
    // pixels), dragged on by how much, with Ctrl held or not, the parameter
    // the press itself moves up, and the one the typing then sets (empty
    // when none).
    struct PressWithValueBox
    {
        const char* name;
        juce::Point<int> at;
        juce::Point<int> dragBy;
        bool withCtrl;
        const char* moved;
        const char* typedInto;
    };

    void PrintTo (const PressWithValueBox& press, std::ostream* out) { *out << press.name; }

    class Vst3ValueBoxPress : public ::testing::TestWithParam<PressWithValueBox> {};
}

// With no window manager a click on a part that takes no keyboard focus
// leaves the focus where it was. A press outside the open value box closes
// it as a loss of focus does: the value stays, the keys typed next set
// nothing, and what was pressed does what a press there always does (a
// Ctrl+click on another knob opens the box there). A press in the box keeps
// it, and the typing goes there.
TEST_P (Vst3ValueBoxPress, OutsideTheBoxClosesItAndTheTypingSetsNothing)
{
    const auto& press = GetParam();
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    const auto parameter = [&] (const char* name) { return *name != 0 ? hostParameter (*s.plugin, name) : nullptr; };
    auto* decay = parameter ("Decay");
    auto* active = parameter ("Active");
    auto* moved = parameter (press.moved);
    auto* typedInto = parameter (press.typedInto);
    ASSERT_NE (decay, nullptr);
    ASSERT_NE (active, nullptr);
    ASSERT_TRUE (*press.moved == 0 || moved != nullptr) << press.moved;
    ASSERT_TRUE (*press.typedInto == 0 || typedInto != nullptr) << press.typedInto;

    const auto values = [&] {
        std::vector<float> all;
        for (auto* p : s.plugin->getParameters())
            all.push_back (p == moved ? 0.0f : p->getValue());
        return all;
    };

    // The box (80 x 22) over the decay knob's centre.
    const auto knob = panelPixel (344.0f, 360.0f);
    const juce::Rectangle<int> box (knob.x - 36, knob.y - 9, 72, 18);
    const auto awayAndShot = [&] {
        x11::moveTo (s.screen.display(), 1200, 700);
        pumpMessages (100);
        return editor.screenshot();
    };

    const auto closed = awayAndShot();
    const auto decayText = decay->getCurrentValueAsText();
    const auto movedBefore = moved != nullptr ? moved->getValue() : 0.0f;
    const auto before = values();

    editor.click (knob.x, knob.y, 1, { "Control_L" });
    ASSERT_TRUE (pumpUntil ([&] { return difference (closed, awayAndShot(), box) > 10.0; })) << "the box opened";

    if (! press.dragBy.isOrigin())
        editor.drag (press.at, press.at + press.dragBy);
    else if (press.withCtrl)
        editor.click (press.at.x, press.at.y, 1, { "Control_L" });
    else
        editor.click (press.at.x, press.at.y);

    const auto boxShown = [&] { return difference (closed, awayAndShot(), box) > 10.0; };
    if (typedInto == decay)
        EXPECT_TRUE (boxShown()) << "the box stayed";
    else
        EXPECT_TRUE (pumpUntil ([&] { return ! boxShown(); })) << "the box closed";
    EXPECT_FALSE (x11::saveScreenshot (editor.screenshot(), std::string ("vst3-value-box-press-") + press.name).empty());

    if (moved != nullptr)
        EXPECT_GT (moved->getValue(), movedBefore + 0.05f) << "the drag moved " << press.moved;
    EXPECT_EQ (values(), before) << "the press changed something else";

    // All selected, a value and Return; then the ACTIVE lamp, whose switch
    // says that the keys before it have been handled.
    const bool activeBefore = active->getValue() >= 0.5f;
    editor.keyToFocus ("a", { "Control_L" });
    editor.typeToFocus ("9");
    editor.keyToFocus ("Return");
    const auto lamp = panelPixel (108.0f, 380.0f);
    editor.click (lamp.x, lamp.y);
    ASSERT_TRUE (pumpUntil ([&] { return (active->getValue() >= 0.5f) != activeBefore; }, 30000)) << "the lamp's click";

    if (typedInto != nullptr)
        EXPECT_EQ (typedInto->getCurrentValueAsText(), typedInto->getText (typedInto->getValueForText ("9"), 64))
            << "the typing went to the box over " << press.typedInto;
    if (typedInto != decay)
        EXPECT_EQ (decay->getCurrentValueAsText(), decayText) << "the typing reached a closed box";
}

// Another knob dragged up or Ctrl+clicked; beside the box on its own knob;
// the knob's legend; the panel's plain background; the top bar's empty
// stretch between REDO and the slot keys; the box itself.
INSTANTIATE_TEST_SUITE_P (Where, Vst3ValueBoxPress,
                          ::testing::Values (PressWithValueBox { "AnotherKnobDragged", panelPixel (300.0f, 468.0f), { 0, -40 }, false, "Size", "" },
                                             PressWithValueBox { "AnotherKnobCtrlClicked", panelPixel (300.0f, 468.0f), {}, true, "", "Size" },
                                             PressWithValueBox { "ItsOwnKnobBesideTheBox", panelPixel (344.0f, 384.0f), {}, false, "", "" },
                                             PressWithValueBox { "ItsOwnLegend", panelPixel (344.0f, 423.0f), {}, false, "", "" },
                                             PressWithValueBox { "PanelBackground", panelPixel (144.0f, 534.0f), {}, false, "", "" },
                                             PressWithValueBox { "TopBarEmptySpace", viewPixel (690.0f, 20.0f), {}, false, "", "" },
                                             PressWithValueBox { "TheBoxItself", panelPixel (344.0f, 360.0f), {}, false, "", "Decay" }),
                          [] (const ::testing::TestParamInfo<PressWithValueBox>& info) { return std::string (info.param.name); });

// A saved user preset, "Old Room", with its row's menu open in the browser.
struct Vst3RowMenu : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (s.ready());
        file = saveAs (*s.editor, "Old Room");
        ASSERT_TRUE (file.existsAsFile());
        row = openUserRowMenu (*s.editor);
    }

    QuarneOnScreen s { 1366, 768 };
    juce::File file;
    juce::Point<int> row;
};

// "Rename..." in a user row's menu opens the dialog with the keyboard focus
// in its name box and the name selected: a new name typed at once, with no
// click, replaces it, and Return renames the file.
TEST_F (Vst3RowMenu, RenameTakesTheTypedName)
{
    auto& editor = *s.editor;
    const auto before = shownWindows (s.screen);
    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700), "vst3-browser-row-menu").empty());
    editor.click (row.x + 60, row.y + 88);
    const auto dialog = newWindow (s.screen, before);
    ASSERT_NE (dialog, 0u) << "the rename dialog";
    const auto g = x11::geometry (s.screen.display(), dialog);
    const auto shot = [&] (const char* name) {
        EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), g.screenX, g.screenY, g.width, g.height), name).empty());
    };
    pumpMessages (100);
    shot ("vst3-rename-dialog");

    editor.typeToFocus ("New Room");
    shot ("vst3-rename-typed");
    editor.keyToFocus ("Return");

    const auto renamed = userPresetFile ("New Room");
    EXPECT_TRUE (pumpUntil ([&] { return renamed.existsAsFile() && ! file.existsAsFile(); })) << "renamed";
}

// "Edit category / tags..." in the row menu opens the plate with the
// keyboard focus in its description box: typed at once, without a click,
// the description is stored on Return. The window, getting the focus back
// from the menu, must not hand it to the browser behind the plate (whose
// Return would load the row).
TEST_F (Vst3RowMenu, EditCategoryTagsTakesTheTypedDescription)
{
    auto& editor = *s.editor;
    editor.click (row.x + 60, row.y + 73);
    pumpMessages (400);
    editor.typeToFocus ("dark");
    EXPECT_FALSE (editor.saveScreenshot ("vst3-plate-from-row-menu").empty());
    editor.keyToFocus ("Return");

    EXPECT_TRUE (pumpUntil ([&] {
        const auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr && xml->getStringAttribute ("presetDescription") == "dark";
    })) << "the typed description was stored";
}
