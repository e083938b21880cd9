// The VST3 editor opened as a DAW opens it, on a screen of the test's own.

#include "EditorHarness.h"
#include "ScratchHome.h"

#include <cmath>

namespace
{
    using namespace quarne::test;

    juce::File settingsFile() { return scratchHome().getChildFile ("Zelk DSP/QUARNE/settings.xml"); }

    // The plug-in's settings before it loads. No test reaches the network:
    // the first editor of a process would start the daily update check, so
    // every editor test process has it off. The quick start, which the very
    // first editor ever shows, is taken as seen unless a test says otherwise.
    bool writeSettings (bool quickStartShown)
    {
        settingsFile().getParentDirectory().createDirectory();
        return settingsFile().replaceWithText (
            juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>")
            + "<VALUE name=\"checkForUpdates\" val=\"0\"/>"
            + (quickStartShown ? "<VALUE name=\"quickStartShown\" val=\"1\"/>" : "")
            + "</PROPERTIES>\n");
    }

    [[maybe_unused]] const bool quietSettings = writeSettings (true);

    juce::String setting (const char* key)
    {
        const auto xml = juce::XmlDocument::parse (settingsFile());
        if (xml != nullptr)
            for (auto* v : xml->getChildIterator())
                if (v->getStringAttribute ("name") == key)
                    return v->getStringAttribute ("val");
        return {};
    }

    double storedUiSize (juce::AudioPluginInstance& plugin)
    {
        const auto xml = stateXml (plugin);
        return xml != nullptr ? xml->getDoubleAttribute ("uiSize", 0.0) : -1.0;
    }

    // Editor pixel of a point of the panel at UI scale s: the panel sits at
    // (-44, 40) in the 912 x 680 view, which is shown at s x 0.95.
    juce::Point<int> editorPixel (juce::Point<float> panelPoint, float s)
    {
        return { juce::roundToInt ((panelPoint.x - 44.0f) * 0.95f * s), juce::roundToInt ((panelPoint.y + 40.0f) * 0.95f * s) };
    }

    // Editor pixel of a point of the 912 x 680 view (the top bar's own
    // coordinates) at UI scale s.
    juce::Point<int> viewPixel (juce::Point<float> viewPoint, float s)
    {
        return { juce::roundToInt (viewPoint.x * 0.95f * s), juce::roundToInt (viewPoint.y * 0.95f * s) };
    }

    // Windows shown on the screen: the host's, and any menu or tooltip opened.
    int mappedWindows (const x11::PrivateDisplay& screen)
    {
        int mapped = 0;
        for (auto w : x11::childrenOf (screen.display(), screen.root()))
            mapped += x11::geometry (screen.display(), w).viewable ? 1 : 0;
        return mapped;
    }
}

TEST (Vst3Editor, OpensInTheHostWindowAtItsOwnSize)
{
    x11::PrivateDisplay screen (1280, 1024);
    auto plugin = loadQuarne();
    ASSERT_NE (plugin, nullptr);
    HostedEditor editor (*plugin, screen, { 20, 10 });
    ASSERT_TRUE (usesScreen (screen));
    ASSERT_TRUE (editor.isOpen());

    // The plug-in's window fills the host's editor, at the host's place.
    const auto bounds = editor.screenBounds();
    EXPECT_EQ (bounds.getPosition(), juce::Point (20, 10));
    EXPECT_EQ (bounds.getWidth(), editor.hostEditor()->getWidth());
    EXPECT_EQ (bounds.getHeight(), editor.hostEditor()->getHeight());
    EXPECT_GT (bounds.getWidth(), 100);
    EXPECT_GT (bounds.getHeight(), 100);
    EXPECT_TRUE (x11::geometry (screen.display(), editor.pluginWindow()).viewable);

    const auto pixels = editor.screenshot();
    EXPECT_GT (pixels.varied(), 0.05) << "the plug-in has drawn its editor";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor").empty());
}

TEST (Vst3Editor, HostResizeReachesThePluginWindow)
{
    QuarneOnScreen s;
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    const auto before = editor.size();
    for (auto grow : { juce::Point (200, 150), juce::Point (-60, 300) })
    {
        editor.hostResize (before.x + grow.x, before.y + grow.y);
        // The plug-in may constrain the size; host and plug-in agree on it.
        EXPECT_EQ (editor.size(), juce::Point (editor.hostEditor()->getWidth(), editor.hostEditor()->getHeight()));
        EXPECT_NE (editor.size(), before);
    }
    EXPECT_TRUE (pumpUntil ([&] { return editor.screenshot().varied() > 0.05; })) << "drawn at its new size";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-resized").empty());
}

// A project's state is restored before the editor opens, and the editor's
// size travels with it.
TEST (Vst3Editor, OpensOverARestoredState)
{
    QuarneOnScreen s (1280, 1024, [] (juce::XmlElement& state) {
        state.setAttribute ("uiSize", 1.5);
        state.setAttribute ("presetName", "Restored");
    });
    ASSERT_TRUE (s.ready());

    const auto xml = stateXml (*s.plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("uiSize"), 1.5);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Restored");
}

// Fitting depends on the screen the editor opens on: each of these runs on a
// screen of the size it names.
class Vst3EditorOnScreen : public ::testing::TestWithParam<juce::Point<int>> {};

TEST_P (Vst3EditorOnScreen, EditorFitsTheScreen)
{
    const auto wanted = GetParam();
    QuarneOnScreen s (wanted.x, wanted.y);
    ASSERT_TRUE (s.ready());

    EXPECT_TRUE (juce::Rectangle (0, 0, wanted.x, wanted.y).contains (s.editor->screenBounds()));
    const auto name = "vst3-screen-" + std::to_string (wanted.x) + "x" + std::to_string (wanted.y);
    EXPECT_FALSE (x11::saveScreenshot (x11::captureScreen (s.screen.display()), name).empty());
}

INSTANTIATE_TEST_SUITE_P (Screens, Vst3EditorOnScreen,
                          ::testing::Values (juce::Point (1366, 768), juce::Point (3840, 2160)),
                          [] (const auto& info) {
                              return std::to_string (info.param.x) + "x" + std::to_string (info.param.y);
                          });

// A host may close the editor at any moment, with the plug-in's paints and
// posted messages still waiting.
TEST (Vst3Editor, ClosingWithWorkPendingIsClean)
{
    x11::PrivateDisplay screen (1280, 1024);
    ASSERT_TRUE (usesScreen (screen));
    auto plugin = loadQuarne();
    ASSERT_NE (plugin, nullptr);

    for (int round = 0; round < 3; ++round)
    {
        {
            HostedEditor editor (*plugin, screen);
            ASSERT_TRUE (editor.isOpen());
            if (editor.hostEditor()->isResizable())
                editor.hostEditor()->setSize (editor.size().x + 40, editor.size().y + 40);
            findParameter (*plugin, "Decay")->setValueNotifyingHost (0.1f * (float) (round + 1));
        }
        pumpMessages (200);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    // The instance still processes after its editors went.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->prepareToPlay (48000.0, 512);
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();
}


//==============================================================================
// Opening size: the stored UI size, fitted to the screen's work area and
// never below 100 % by fitting. Each row runs on a screen of its own size.
struct OpeningCase
{
    int screenW, screenH;
    double storedSize; // 0: the state has no UI size
    int width, height;
};

class Vst3EditorOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P (Vst3EditorOpening, OpensAtTheStoredScaleFittedToTheScreen)
{
    const auto c = GetParam();
    QuarneOnScreen s (c.screenW, c.screenH, [&c] (juce::XmlElement& state) {
        if (c.storedSize > 0.0)
            state.setAttribute ("uiSize", c.storedSize);
        else
            state.removeAttribute ("uiSize");
    });
    ASSERT_TRUE (s.ready());

    EXPECT_EQ (s.editor->size(), juce::Point (c.width, c.height));
    EXPECT_EQ (juce::Point (s.editor->hostEditor()->getWidth(), s.editor->hostEditor()->getHeight()), juce::Point (c.width, c.height))
        << "host and plug-in agree on the size";

    // Fitting at start-up leaves the stored size as it was.
    EXPECT_NEAR (storedUiSize (*s.plugin), c.storedSize, 1.0e-6);

    const auto shot = s.editor->screenshot();
    EXPECT_GT (shot.varied(), 0.05) << "the editor has drawn itself";
    const auto name = "vst3-editor-" + std::to_string (c.screenW) + "x" + std::to_string (c.screenH) + "-"
                    + std::to_string (c.width) + "x" + std::to_string (c.height);
    EXPECT_FALSE (x11::saveScreenshot (shot, name).empty());
}

INSTANTIATE_TEST_SUITE_P (Screens, Vst3EditorOpening,
                          ::testing::Values (OpeningCase { 1366, 768, 0.0, 866, 646 },
                                             OpeningCase { 1366, 768, 2.0, 866, 646 },
                                             OpeningCase { 1920, 1080, 1.3, 1126, 840 },
                                             OpeningCase { 1920, 1080, 2.0, 1083, 808 },
                                             OpeningCase { 3840, 2160, 2.0, 1733, 1292 }),
                          [] (const auto& info) {
                              const auto& c = info.param;
                              return std::to_string (c.screenW) + "x" + std::to_string (c.screenH) + "_stored"
                                   + std::to_string (juce::roundToInt (c.storedSize * 100.0));
                          });

//==============================================================================
// The UI size menu applies a size as chosen and stores it with the project.
TEST (Vst3Editor, UiSizeMenuResizesAndStoresTheSize)
{
    QuarneOnScreen s (1920, 1200);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    ASSERT_EQ (editor.size(), juce::Point (866, 646));

    // MENU, then through the menu with the keys: UI size (the seventh item)
    // > 150 % (75, 100, 125, 150).
    editor.click (viewPixel ({ 885.5f, 19.5f }, 1.0f).x, viewPixel ({ 885.5f, 19.5f }, 1.0f).y);
    pumpMessages (300);
    for (const char* key : { "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Down", "Down" })
        editor.key (key);
    pumpMessages (300);
    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1366, 700), "vst3-editor-ui-size-menu").empty());
    editor.key ("Return");
    pumpUntil ([&editor] { return editor.size() == juce::Point (1300, 969); });

    EXPECT_EQ (editor.size(), juce::Point (1300, 969));
    EXPECT_NEAR (storedUiSize (*s.plugin), 1.5, 1.0e-6);
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-150").empty());
}

// Dragging the corner sizes the window freely, in the design's proportions,
// and the size becomes the stored UI size.
TEST (Vst3Editor, CornerDragStoresTheScaleItGives)
{
    QuarneOnScreen s (1920, 1200);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    ASSERT_EQ (editor.size(), juce::Point (866, 646));

    editor.drag ({ 861, 641 }, { 861 + 434, 641 + 323 });
    pumpUntil ([&editor] { return editor.size().x == 1300; });

    EXPECT_EQ (editor.size().x, 1300);
    EXPECT_NEAR (editor.size().y, 1300.0 * 680.0 / 912.0, 1.0);
    EXPECT_NEAR (storedUiSize (*s.plugin), 1300.0 / 866.4, 1.0e-4);
    EXPECT_NEAR (storedUiSize (*s.plugin), 1.5005, 1.0e-4);
}

//==============================================================================
// A click at the editor pixel of a panel point reaches that point: the
// SNAPSHOT key B at panel (708, 236.5) switches the sound to slot B, which
// lights its key and turns the top bar's copy key to "B → A". The editor's
// Ctrl keys then work on it; the ones it does not use pass through.
TEST (Vst3Editor, PanelClicksAndCtrlKeysThroughTheWindow)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    ASSERT_EQ (editor.size(), juce::Point (866, 646));

    const auto snapB = editorPixel ({ 708.0f, 236.5f }, 1.0f);
    ASSERT_EQ (snapB, juce::Point (631, 263));

    // What changes with the slot: the top bar's slot keys and copy key, and
    // the SNAPSHOT keys' row on the panel.
    const juce::Rectangle<int> slotKeys (viewPixel ({ 751.0f, 8.0f }, 1.0f).x, 7, 120, 23);
    const juce::Rectangle<int> snapRow (snapB.x - 90, snapB.y - 12, 180, 24);
    const auto settled = [&editor] { pumpMessages (350); return editor.screenshot(); };

    const auto slotA = settled();
    editor.click (snapB.x, snapB.y);
    pumpUntil ([&] { return difference (slotA, editor.screenshot(), slotKeys) > 4.0; });
    const auto slotB = settled();
    ASSERT_GT (difference (slotA, slotB, slotKeys), 4.0) << "the top bar shows slot B";
    ASSERT_GT (difference (slotA, slotB, snapRow), 2.0) << "the SNAPSHOT key B is lit";
    EXPECT_FALSE (x11::saveScreenshot (slotB, "vst3-editor-slot-b").empty());

    const auto showsSlot = [&] (const x11::Pixels& now) -> char {
        const auto toA = difference (now, slotA, slotKeys) + difference (now, slotA, snapRow);
        const auto toB = difference (now, slotB, slotKeys) + difference (now, slotB, snapRow);
        return toA < 1.0 ? 'A' : toB < 1.0 ? 'B' : '?';
    };
    ASSERT_EQ (showsSlot (slotB), 'B');

    struct Step
    {
        const char* key;
        std::initializer_list<const char*> modifiers;
        char slotAfter;
        const char* what;
    };
    const Step steps[] {
        { "z", { "Control_L" }, 'A', "Ctrl+Z undoes the switch" },
        { "y", { "Control_L" }, 'B', "Ctrl+Y redoes it" },
        { "z", { "Control_L", "Alt_L" }, 'A', "Ctrl+Alt+Z still undoes" },
        { "y", { "Control_L", "Shift_L" }, 'A', "Ctrl+Shift+Y passes through" },
        { "z", { "Control_L", "Shift_L" }, 'B', "Ctrl+Shift+Z redoes" },
        { "c", { "Control_L" }, 'B', "Ctrl+C passes through: nothing is copied" },
    };
    for (const auto& step : steps)
    {
        editor.key (step.key, step.modifiers);
        pumpMessages (350); // long enough for a key that passes through to show that nothing happened
        pumpUntil ([&] { return showsSlot (editor.screenshot()) == step.slotAfter; });
        EXPECT_EQ (showsSlot (editor.screenshot()), step.slotAfter) << step.what;
    }

    // Ctrl+Shift+C copies the slot and says so on the copy key for a moment.
    editor.key ("c", { "Control_L", "Shift_L" });
    pumpUntil ([&] { return showsSlot (editor.screenshot()) == '?'; }, 800);
    const auto copied = editor.screenshot();
    EXPECT_EQ (showsSlot (copied), '?') << "the copy key reads COPIED";
    EXPECT_FALSE (x11::saveScreenshot (copied, "vst3-editor-copied").empty());
    pumpUntil ([&] { return showsSlot (editor.screenshot()) == 'B'; });
    EXPECT_EQ (showsSlot (editor.screenshot()), 'B') << "COPIED goes again";
}

//==============================================================================
// After a drag or click on the panel the keyboard focus is the editor's, not
// a top-bar key's that shows no sign of having it: Return opens no menu, and
// the keys do reach the editor: its Ctrl+Z then takes the press back.
TEST (Vst3Editor, ReturnAfterAClickOnThePanelOpensNothing)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    const auto bounds = editor.screenBounds();
    const auto decay = editorPixel ({ 344.0f, 360.0f }, 1.0f);
    const auto freeze = editorPixel ({ 224.0f, 567.0f }, 1.0f);

    const struct { const char* what; const char* shot; const char* parameter; std::function<void()> press; } presses[] {
        { "the DECAY knob dragged", "vst3-editor-return-after-knob", "Decay", [&] { editor.drag (decay, decay - juce::Point (0, 30)); } },
        { "FREEZE clicked", "vst3-editor-return-after-freeze", "Freeze", [&] { editor.click (freeze.x, freeze.y); } },
    };
    for (const auto& [what, shot, parameter, press] : presses)
    {
        SCOPED_TRACE (what);
        auto* pressed = findParameter (*s.plugin, parameter);
        ASSERT_NE (pressed, nullptr);
        const auto before = pressed->getCurrentValueAsText();
        press();
        ASSERT_TRUE (pumpUntil ([&] { return pressed->getCurrentValueAsText() != before; })) << "the press changed " << parameter;
        // The mouse rests off the editor, so that no tooltip shows.
        x11::moveTo (s.screen.display(), bounds.getRight() + 100, bounds.getBottom() + 50);
        pumpMessages (300);
        const auto windows = mappedWindows (s.screen);

        editor.key ("Return");
        pumpMessages (600);
        EXPECT_EQ (mappedWindows (s.screen), windows) << "Return opened a window (the main menu)";
        EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700), shot).empty());
        if (mappedWindows (s.screen) != windows)
            editor.key ("Escape");

        editor.key ("z", { "Control_L" });
        EXPECT_TRUE (pumpUntil ([&] { return pressed->getCurrentValueAsText() == before; })) << "Ctrl+Z reached the editor";
    }
}

// A click on one of the browser's glass keys leaves the keyboard focus with
// the browser, whose rows show what Return acts on: Return does not press the
// key again unseen, it loads the selected row and closes the browser.
TEST (Vst3Editor, ReturnAfterAClickOnABrowserKeyPressesNoKey)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    ASSERT_NE (setting ("presetKeepOpen"), "1");

    // The current preset, Init, is the browser's selected row; the sound
    // moves away from it, so that loading it shows.
    auto* decay = findParameter (*s.plugin, "Decay");
    ASSERT_NE (decay, nullptr);
    const auto initDecay = decay->getCurrentValueAsText();
    setText (*s.plugin, "Decay", "7.0");
    ASSERT_TRUE (pumpUntil ([&] { return decay->getCurrentValueAsText() != initDecay; }));
    const juce::Rectangle<int> middle (200, 200, 466, 300);

    // The name well opens the browser; its KEEP OPEN key at (664, 510, 124,
    // 36) of the 1180 x 560 content that sits at (16, 172) in the overlay,
    // shown at 888 / 1180.
    const auto well = viewPixel ({ 280.0f, 19.0f }, 1.0f);
    editor.click (well.x, well.y);
    pumpMessages (400);
    const float e = 888.0f / 1180.0f;
    const auto keepOpen = viewPixel ({ (16.0f + 726.0f) * e, (172.0f + 528.0f) * e }, 1.0f);

    editor.click (keepOpen.x, keepOpen.y);
    ASSERT_TRUE (pumpUntil ([] { return setting ("presetKeepOpen") == "1"; })) << "the click turned KEEP OPEN on";
    x11::moveTo (s.screen.display(), editor.screenBounds().getRight() + 100, editor.screenBounds().getBottom() + 50);
    pumpMessages (300);

    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700),
                                       "vst3-editor-browser-keep-open-clicked").empty());
    const auto open = editor.screenshot();

    // The browser's own Return loads its selected row and closes it.
    editor.key ("Return");
    pumpMessages (600);
    EXPECT_EQ (setting ("presetKeepOpen"), "1") << "Return pressed KEEP OPEN again";
    EXPECT_TRUE (pumpUntil ([&] { return decay->getCurrentValueAsText() == initDecay; })) << "Return loaded the selected row";
    EXPECT_TRUE (pumpUntil ([&] { return difference (open, editor.screenshot(), middle) > 10.0; })) << "Return closed the browser";
}

// With the SAVE AS plate open, resizing the window by its corner leaves the
// keyboard focus in the plate's name box: a name typed next and Return save
// the preset under that name.
TEST (Vst3Editor, TheCornerLeavesTheFocusInThePlatesNameBox)
{
    QuarneOnScreen s (1920, 1200);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    ASSERT_EQ (editor.size(), juce::Point (866, 646));

    const auto saveAs = viewPixel ({ 555.0f, 19.5f }, 1.0f);
    editor.click (saveAs.x, saveAs.y);
    pumpMessages (400);

    editor.drag ({ 861, 641 }, { 861 + 434, 641 + 323 });
    ASSERT_TRUE (pumpUntil ([&editor] { return editor.size().x == 1300; }));
    pumpMessages (300);

    editor.type ("Corner Room");
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-plate-after-corner").empty());
    editor.key ("Return");

    const auto file = scratchHome().getChildFile ("Zelk DSP/QUARNE/Presets/Corner Room.quarne");
    EXPECT_TRUE (pumpUntil ([&file] { return file.existsAsFile(); })) << "the name went to the name box";
}

//==============================================================================
// The very first editor ever opened shows the quick start, over the panel;
// the second does not.
TEST (Vst3Editor, QuickStartOnTheFirstEditorOnly)
{
    ASSERT_TRUE (writeSettings (false));
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    pumpMessages (600);
    const auto first = s.editor->screenshot();
    EXPECT_EQ (setting ("quickStartShown"), "1");
    EXPECT_FALSE (x11::saveScreenshot (first, "vst3-editor-first-open").empty());

    s.editor.reset();
    pumpMessages (200);
    s.editor = std::make_unique<HostedEditor> (*s.plugin, s.screen);
    ASSERT_TRUE (s.editor->isOpen());
    pumpMessages (600);
    const auto second = s.editor->screenshot();

    // The overlay covers the window with frosted glass: the middle of the
    // window differs a lot between the two openings.
    const juce::Rectangle<int> middle (200, 200, 466, 300);
    EXPECT_GT (difference (first, second, middle), 10.0) << "the first opening shows the quick start, the second not";
}

//==============================================================================
// The preset browser opened from the top bar's name well: a double-click on a
// factory row loads that preset once (one undo step takes it back) and
// closes the browser.
TEST (Vst3Editor, BrowserFromTheNameWellLoadsADoubleClickedRowOnce)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    const auto presetName = [&s] {
        const auto xml = stateXml (*s.plugin);
        return xml != nullptr ? xml->getStringAttribute ("presetName") : juce::String();
    };
    ASSERT_EQ (presetName(), "Init");

    const juce::Rectangle<int> middle (200, 200, 466, 300);
    pumpMessages (350);
    const auto closed = editor.screenshot();

    const auto well = viewPixel ({ 280.0f, 19.0f }, 1.0f);
    editor.click (well.x, well.y);
    ASSERT_TRUE (pumpUntil ([&] { return difference (closed, editor.screenshot(), middle) > 10.0; }))
        << "the browser covers the panel";
    pumpMessages (300);
    const auto open = editor.screenshot();
    EXPECT_FALSE (x11::saveScreenshot (open, "vst3-editor-browser").empty());

    // The fourth row of the list: the browser's content (1180 x 560) sits at
    // (16, 172) in the overlay, which the view shows at 888 / 1180.
    const float e = 888.0f / 1180.0f;
    const auto row = viewPixel ({ (16.0f + 400.0f) * e, (172.0f + 140.0f + 3.0f * 38.0f + 19.0f) * e }, 1.0f);
    const auto at = editor.screenBounds().getPosition() + row;
    x11::click (s.screen.display(), at.x, at.y);
    pumpMessages (40);
    x11::click (s.screen.display(), at.x, at.y);

    ASSERT_TRUE (pumpUntil ([&] { return presetName() != "Init"; })) << "the row was loaded";
    const auto loaded = presetName();
    EXPECT_TRUE (pumpUntil ([&] { return difference (open, editor.screenshot(), middle) > 10.0; }))
        << "the browser closes";
    pumpMessages (500);
    EXPECT_EQ (presetName(), loaded);
    EXPECT_FALSE (x11::saveScreenshot (editor.screenshot(), "vst3-editor-browser-closed").empty());

    // The top bar's undo key: one step back is the state before the load.
    const auto undo = viewPixel ({ 602.0f, 20.0f }, 1.0f);
    editor.click (undo.x, undo.y);
    EXPECT_TRUE (pumpUntil ([&] { return presetName() == "Init"; })) << loaded << " was loaded more than once";
}

//==============================================================================
// Resting the mouse on a control shows its help text in the tooltip look
// after a moment, beside the mouse; with tooltips off nothing shows.
TEST (Vst3Editor, TooltipShowsTheHelpOfTheControlUnderTheMouse)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    editor.key ("Shift_L"); // the window has the focus, as after any click into it

    const auto bounds = editor.screenBounds();
    const auto decay = editorPixel ({ 344.0f, 360.0f }, 1.0f);
    const juce::Rectangle<int> beside (decay.x + 30, decay.y - 12, 280, 16);
    const auto restOn = [&] (juce::Point<int> p) {
        x11::moveTo (s.screen.display(), bounds.getX() + p.x, bounds.getY() + p.y);
        pumpMessages (150);
    };

    restOn ({ 400, 630 });
    restOn (decay);
    const auto before = editor.screenshot();
    EXPECT_TRUE (pumpUntil ([&] { return difference (before, editor.screenshot(), beside) > 10.0; }))
        << "a tooltip appeared beside the DECAY knob";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-tooltip").empty());

    // MENU > Tooltips (the eighth item) switches them off.
    restOn ({ 400, 630 });
    pumpMessages (300);
    const auto menuKey = viewPixel ({ 885.5f, 19.5f }, 1.0f);
    editor.click (menuKey.x, menuKey.y);
    for (const char* key : { "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" })
        editor.key (key);
    EXPECT_EQ (setting ("tooltips"), "0");

    restOn (decay);
    const auto quiet = editor.screenshot();
    pumpMessages (1500);
    EXPECT_LT (difference (quiet, editor.screenshot(), beside), 2.0) << "no tooltip with tooltips off";
}

//==============================================================================
// An overlay that a menu item opens takes the keyboard focus, so that Escape
// closes it: the window, getting the focus back from the menu, must not hand
// it to the editor behind the overlay.
TEST (Vst3Editor, AnOverlayOpenedFromTheMainMenuTakesEscape)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    pumpMessages (300);
    const juce::Rectangle<int> view (0, 0, 800, 500);
    const auto plain = editor.screenshot();

    // MENU > About QUARNE, its fifteenth item, by keys as a user may choose it.
    const auto menuKey = viewPixel ({ 885.5f, 19.5f }, 1.0f);
    editor.click (menuKey.x, menuKey.y);
    pumpMessages (300);
    for (int i = 0; i < 15; ++i)
        editor.keyToFocus ("Down");
    editor.keyToFocus ("Return");
    pumpMessages (800);
    EXPECT_FALSE (editor.saveScreenshot ("vst3-about-from-menu").empty());
    ASSERT_GT (difference (plain, editor.screenshot(), view), 5.0) << "the about card opened";

    editor.keyToFocus ("Escape");
    EXPECT_TRUE (pumpUntil ([&] { return difference (plain, editor.screenshot(), view) < 2.0; })) << "Escape closed it";
}
