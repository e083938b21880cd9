// The editor window over a real processor, in a host window on the display:
// its scale and size rules, the top bar it keeps up to date, the quick start
// at start-up, and what happens to its posted work and open windows when the
// host closes it. Also run under AddressSanitizer.

#include <gtest/gtest.h>

#include "DesktopTools.h"
#include "MessageLoop.h"
#include "ScratchHome.h"
#include "editor/HelpTexts.h"
#include "editor/QuarneEditor.h"
#include "kit/Theme.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"

#include <cmath>

namespace
{
    using namespace quarne::test;

    void pump (int milliseconds = 200)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Settings as a test needs them; never the update check.
    void useSettings (bool quickStartShown, bool quickStartAtStartup = false)
    {
        zelk::settings::modify ([=] (juce::PropertiesFile& f) {
            f.setValue ("checkForUpdates", false);
            f.setValue ("quickStartShown", quickStartShown);
            f.setValue ("quickStartAtStartup", quickStartAtStartup);
            f.removeValue ("tooltips");
        });
    }

    bool setting (const char* key, bool fallback)
    {
        return zelk::settings::get()->getBoolValue (key, fallback);
    }

    // A borderless window holding the editor, as a host opens it.
    struct HostWindow : juce::Component
    {
        explicit HostWindow (QuarneEditor& e)
        {
            addAndMakeVisible (e);
            setSize (e.getWidth(), e.getHeight());
            addToDesktop (0);
            setVisible (true);
        }

        void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
    };

    // The processor with its editor, on the display unless asked otherwise.
    struct Rig
    {
        explicit Rig (bool onDisplay = true)
        {
            editor.reset (dynamic_cast<QuarneEditor*> (processor.createEditorIfNeeded()));
            if (editor != nullptr && onDisplay)
                window = std::make_unique<HostWindow> (*editor);
        }

        ~Rig() { close(); }

        // The host deletes the editor; its window goes after it.
        void close()
        {
            editor.reset();
            window.reset();
        }

        QuarneProcessor processor;
        std::unique_ptr<QuarneEditor> editor;
        std::unique_ptr<HostWindow> window;
    };

    int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
}

//==============================================================================
TEST (EditorScale, FitsTheLargestTableSizeThatTheDisplayHolds)
{
    const struct { int w, h; float asked, fitted; } cases[] {
        { 1366, 728, 2.0f, 0.75f },   // of the table only 75 % fits 1326 x 608
        { 1366, 728, 1.0f, 0.75f },
        { 1920, 1040, 2.0f, 1.25f },
        { 1920, 1040, 1.3f, 1.3f },   // a scale that fits stays as it is
        { 1920, 1040, 1.45f, 1.25f },
        { 3840, 2160, 2.0f, 2.0f },
        { 300, 200, 1.0f, 0.75f },    // nothing fits: the smallest
        { 907, 766, 1.0f, 1.0f },     // 866.4 + 40 wide, 646 + 120 high
        { 907, 765, 1.0f, 0.75f },
        { 906, 766, 1.0f, 0.75f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (QuarneEditor::fitScaleToDisplay ({ 0, 0, c.w, c.h }, c.asked), c.fitted)
            << c.w << " x " << c.h << " asked " << c.asked;
}

TEST (EditorScale, SizeFollowsTheScaleAndOnlyTheUserStoresIt)
{
    useSettings (true);
    Rig rig (false);
    auto& editor = *rig.editor;
    auto& platform = rig.processor.platform;

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 866, 646));
    EXPECT_FLOAT_EQ (platform.uiSize.load(), 0.0f) << "opening stores nothing";

    const struct { float asked, applied; int w, h; } cases[] {
        { 1.5f, 1.5f, 1300, 969 },
        { 2.0f, 2.0f, 1733, 1292 },
        { 0.75f, 0.75f, 650, 484 },
        { 1.3f, 1.3f, 1126, 840 },
        { 5.0f, 2.0f, 1733, 1292 },   // clamped to the range
        { 0.1f, 0.75f, 650, 484 },
        { 0.0f, 1.0f, 866, 646 },     // never set: 100 %
        { -1.0f, 1.0f, 866, 646 },
    };
    for (const auto& c : cases)
    {
        editor.setUiScale (c.asked, false);
        EXPECT_FLOAT_EQ (editor.getUiScale(), c.applied) << c.asked;
        EXPECT_EQ (editor.getWidth(), c.w) << c.asked;
        EXPECT_NEAR (editor.getHeight(), c.h, 1) << c.asked;
        EXPECT_FLOAT_EQ (platform.uiSize.load(), 0.0f) << "the editor's own scaling stores nothing";
    }

    // The host or the corner sets a width: that scale is stored.
    editor.setSize (1300, 969);
    EXPECT_NEAR (editor.getUiScale(), 1.5005f, 1.0e-4f);
    EXPECT_NEAR (platform.uiSize.load(), 1300.0f / 866.4f, 1.0e-6f);

    // The limits and the aspect ratio the host is given.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 650);
    EXPECT_EQ (constrainer->getMinimumHeight(), 484);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1733);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1292);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 912.0 / 680.0);
    EXPECT_TRUE (editor.isResizable());
}

// A panel point (x, y) is at editor pixel ((x - 44) x 0.95 s, (y + 40) x 0.95 s),
// exactly so with the scale the whole-pixel width gives (w / 912).
TEST (EditorScale, PanelPointsMapThroughTheScale)
{
    useSettings (true);
    Rig rig (false);
    auto& editor = *rig.editor;

    for (float s : { 0.75f, 1.0f, 1.5f, 2.0f })
    {
        editor.setUiScale (s, false);
        const float shown = (float) editor.getWidth() / 912.0f;
        for (auto p : { juce::Point (708.0f, 236.5f), juce::Point (44.0f, 0.0f), juce::Point (956.0f, 640.0f), juce::Point (108.0f, 380.0f) })
        {
            const auto got = editor.getLocalPoint (&editor.panel, p);
            EXPECT_NEAR (got.x, (p.x - 44.0f) * shown, 1.0e-3f) << s << " " << p.toString();
            EXPECT_NEAR (got.y, (p.y + 40.0f) * shown, 1.0e-3f) << s << " " << p.toString();
            EXPECT_NEAR (got.x, (p.x - 44.0f) * 0.95f * s, 0.5f) << s << " " << p.toString();
            EXPECT_NEAR (got.y, (p.y + 40.0f) * 0.95f * s, 0.5f) << s << " " << p.toString();
        }
    }
    editor.setUiScale (1.0f, false);
    EXPECT_EQ (editor.getLocalPoint (&editor.panel, juce::Point (708.0f, 236.5f)).roundToInt(), juce::Point (631, 263));
}

//==============================================================================
TEST (EditorTopBar, ShowsPresetSlotUndoAndNoBadgeWithoutUpdate)
{
    useSettings (true);
    Rig rig (false);
    auto& editor = *rig.editor;
    auto& platform = rig.processor.platform;
    auto& bar = editor.topBar;

    EXPECT_EQ (bar.getPresetName(), "Init");
    EXPECT_EQ (bar.getSourceLabel(), "FACTORY");
    EXPECT_EQ (bar.copyKey.getButtonText(), juce::String::fromUTF8 ("A \xe2\x86\x92 B"));
    EXPECT_FALSE (bar.undoKey.isEnabled());
    EXPECT_TRUE (bar.badgeBounds().isEmpty());

    const struct { int slot; const char* label; bool aLit, bLit; } slots[] {
        { 1, "B \xe2\x86\x92 A", false, true },
        { 2, "C \xe2\x86\x92 D", false, false },
        { 3, "D \xe2\x86\x92 C", false, false },
        { 0, "A \xe2\x86\x92 B", true, false },
    };
    for (const auto& c : slots)
    {
        platform.selectSlot (c.slot);
        ASSERT_TRUE (deliverPosted()); // the change message
        EXPECT_EQ (bar.copyKey.getButtonText(), juce::String::fromUTF8 (c.label)) << c.slot;
        EXPECT_EQ (bar.slotAKey.getToggleState(), c.aLit) << c.slot;
        EXPECT_EQ (bar.slotBKey.getToggleState(), c.bLit) << c.slot;
    }
    EXPECT_TRUE (bar.undoKey.isEnabled()) << "the switches are undo steps";

    // Undo back to the start: nothing left to undo, redo available.
    while (rig.processor.undoManager.canUndo())
        platform.undo();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (bar.undoKey.isEnabled());
    EXPECT_TRUE (bar.redoKey.isEnabled());

    // The source label follows the preset's origin.
    const struct { sotrand::PresetSource source; const char* label; } sources[] {
        { sotrand::user, "USER" }, { sotrand::file, "FILE" }, { sotrand::factory, "FACTORY" },
    };
    for (const auto& c : sources)
    {
        platform.setIdentity ({ "Hall X", c.source, 0 }, false);
        editor.refreshTopBar();
        EXPECT_EQ (bar.getPresetName(), "Hall X");
        EXPECT_EQ (bar.getSourceLabel(), c.label);
    }
}

TEST (EditorLooks, SetsTheKitAccentGlassAndTooltips)
{
    useSettings (true);
    Rig rig (false);
    auto& editor = *rig.editor;

    EXPECT_EQ (zelk::theme::accent(), juce::Colour (0xffd9b23a));
    EXPECT_FLOAT_EQ (zelk::theme::glassOpacity(), 0.86f);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.menuLook);
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.menuLook);

    ASSERT_NE (editor.tooltipWindow, nullptr) << "tooltips are on by default";
    EXPECT_EQ (&editor.tooltipWindow->getLookAndFeel(), &editor.tooltipLook);
    EXPECT_EQ (editor.tooltipLook.findColour (juce::TooltipWindow::backgroundColourId), zelk::kThemeCream);
    EXPECT_EQ (editor.tooltipLook.findColour (juce::TooltipWindow::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (editor.panel.findControl ("decay")->getTooltip(), sotrand::ui::helpText ("decay"));

    editor.setTooltips (false);
    EXPECT_EQ (editor.tooltipWindow, nullptr);
    EXPECT_FALSE (setting ("tooltips", true));
    editor.setTooltips (true);
    EXPECT_NE (editor.tooltipWindow, nullptr);
    EXPECT_TRUE (setting ("tooltips", false));

    // The last editor's look is the default; closing the first leaves it.
    Rig second (false);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second.editor->menuLook);
    rig.close();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second.editor->menuLook);
    second.close();
    EXPECT_EQ (dynamic_cast<zelk::MenuLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr) << "no dead look stays the default";
}

//==============================================================================
// The very first editor shows the quick start (posted), later ones only when
// asked to at start-up, and none when an overlay is already open.
TEST (EditorQuickStart, ShownOnTheFirstEditorAndWhenAskedFor)
{
    const struct { bool shownBefore, atStartup, overlayFirst, shows; const char* what; } cases[] {
        { false, false, false, true, "first editor ever" },
        { true, false, false, false, "a later editor" },
        { true, true, false, true, "a later editor, asked for at start-up" },
        { false, false, true, false, "an overlay opened before the message arrived" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useSettings (c.shownBefore, c.atStartup);
        Rig rig;
        ASSERT_NE (rig.editor, nullptr);
        EXPECT_TRUE (setting ("quickStartShown", false));
        EXPECT_EQ (rig.editor->overlay, nullptr) << "shown through a posted message";
        if (c.overlayFirst)
            rig.editor->openOverlay (std::make_unique<juce::Component>(), { 960, 420 });
        ASSERT_TRUE (deliverPosted (3));
        EXPECT_EQ (rig.editor->quickStart != nullptr, c.shows);
    }
}

//==============================================================================
// The host closes the editor while its posted work waits: nothing of it runs
// on the deleted editor.
TEST (EditorLifetime, PostedWorkDoesNothingOnceTheEditorIsGone)
{
    const struct { const char* what; bool quickStartShown; std::function<void (QuarneEditor&, std::function<void()>&, bool&)> pend; } cases[] {
        { "scale re-application and quick start", false, [] (QuarneEditor&, std::function<void()>&, bool&) {} },
        { "deferred close", true, [] (QuarneEditor& e, std::function<void()>&, bool& ran) {
              e.closeLater ([&ran] (QuarneEditor&) { ran = true; });
          } },
        { "deferred action", true, [] (QuarneEditor& e, std::function<void()>& later, bool& ran) {
              later = act (e, [&ran] (QuarneEditor&) { ran = true; });
          } },
        { "overlay's close key", true, [] (QuarneEditor& e, std::function<void()>&, bool&) {
              e.showQuickStart (true);
              ASSERT_NE (e.overlay, nullptr);
              e.overlay->onClose();
          } },
        { "message box", true, [] (QuarneEditor& e, std::function<void()>&, bool&) { e.showMessage ("Pending"); } },
        { "update notice with a status receiver", true, [] (QuarneEditor& e, std::function<void()>&, bool& ran) {
              e.pendingStatus = [&ran] (const juce::String&) { ran = true; };
              zelk::online::UpdateInfo info;
              info.latest = "9.9.9";
              e.showUpdateNotice (info);
              ran = false; // the receiver ran now, as it should
          } },
        { "copied flash", true, [] (QuarneEditor& e, std::function<void()>&, bool&) { e.topBar.showCopied(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useSettings (c.quickStartShown);
        bool ran = false;
        std::function<void()> later;
        {
            Rig rig;
            ASSERT_NE (rig.editor, nullptr);
            c.pend (*rig.editor, later, ran);
        }
        if (later)
            later();
        // Whatever was posted has run, and every timer the editor starts
        // (none longer than 950 ms) has fired, however slow the machine.
        ASSERT_TRUE (deliverPosted (3));
        ASSERT_TRUE (runTimers (950));
        EXPECT_FALSE (ran);
        EXPECT_EQ (modalCount(), 0);
    }
}

// Menus and message boxes drawn in the editor's look are closed with it,
// before the look goes.
TEST (EditorLifetime, ClosingDismissesItsMenusAndMessageBoxes)
{
    ForegroundWindow foreground;

    const struct { bool menu, message; } cases[] { { true, false }, { false, true }, { true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.menu ? "menu " : "") + (c.message ? "message box" : ""));
        useSettings (true);
        Rig rig;
        ASSERT_NE (rig.editor, nullptr);
        pump();

        if (c.message)
            rig.editor->showMessage ("Still open");
        if (c.menu)
            rig.editor->showMainMenu();
        pump();
        ASSERT_GT (modalCount(), 0) << "the windows are open";
        if (c.message)
        {
            ASSERT_NE (findOnDesktop<juce::AlertWindow>(), nullptr);
        }

        rig.close();
        ASSERT_TRUE (deliverPosted (3));
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu is left open";
        EXPECT_EQ (modalCount(), 0);
        EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr) << "no message box is left open";
    }
}
