// An editor closed by its host while its dialogs or menus are open: what it
// opened goes with it, before its looks do, and a look change on the desktop
// afterwards finds nothing that points into it; another instance's menus and
// dialogs stay open. Needs a display; also run under AddressSanitizer.

#include "MessageLoop.h"
#include "MenuRig.h"

#include "kit/PresetBrowser.h"
#include "kit/PresetMetaPlate.h"
#include "presets/UserPresets.h"

using namespace menutest;
namespace presets = sotrand::presets;

namespace
{
    using WindowPointer = juce::Component::SafePointer<juce::Component>;

    const zelk::PresetBrowserItem* userRow (zelk::PresetBrowser& browser, const juce::String& name)
    {
        for (const auto& item : browser.state().items)
            if (item.user && item.name == name)
                return &item;
        return nullptr;
    }

    void openBrowserDialog (QuarneEditor& e, bool rename)
    {
        e.processor.platform.saveUserPreset ("Mine", {}, false);
        e.showPresetBrowser (true);
        ASSERT_NE (e.browser, nullptr);
        const auto* row = userRow (*e.browser, "Mine");
        ASSERT_NE (row, nullptr);
        const auto copy = *row;
        if (rename)
            e.browser->rename (copy);
        else
            e.browser->remove (copy);
    }

    // A right-click at a point of the component, as its window delivers it.
    void rightClick (juce::Component& c, juce::Point<int> p)
    {
        const auto now = juce::Time::getCurrentTime();
        c.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                       juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &c, &c, now, p.toFloat(), now, 1, false));
    }

    zelk::PresetMetaPlate* openPlate (QuarneEditor& e)
    {
        for (auto* child : e.view.getChildren())
            if (auto* plate = dynamic_cast<zelk::PresetMetaPlate*> (child))
                return plate;
        return nullptr;
    }

    zelk::online::UpdateInfo anUpdate()
    {
        zelk::online::UpdateInfo info;
        info.latest = "1.0.3";
        info.download = "https://example.test/quarne.zip";
        return info;
    }

    // What a person can leave open in an editor, and how it is opened.
    struct Opener
    {
        const char* name;
        std::function<void (QuarneEditor&)> open;
    };

    const std::vector<Opener>& dialogs()
    {
        static const std::vector<Opener> all {
            { "rename", [] (QuarneEditor& e) { openBrowserDialog (e, true); } },
            { "delete", [] (QuarneEditor& e) { openBrowserDialog (e, false); } },
            { "replace question", [] (QuarneEditor& e) {
                  e.saveAsWith ("Twice", "User", {}, {}, false);
                  e.saveAsWith ("Twice", "User", {}, "new", false);
              } },
            { "message box", [] (QuarneEditor& e) { e.showMessage ("The preset file could not be written."); } },
            { "update notice", [] (QuarneEditor& e) { e.showUpdateNotice (anUpdate()); } },
            { "file dialog", [] (QuarneEditor& e) { e.loadPresetFile(); } },
        };
        return all;
    }

    const std::vector<Opener>& menus()
    {
        static const std::vector<Opener> all {
            { "main menu", [] (QuarneEditor& e) { e.showMainMenu(); } },
            { "control menu", [] (QuarneEditor& e) { e.showControlMenu ("decay"); } },
            { "browser's row menu", [] (QuarneEditor& e) {
                  e.showPresetBrowser (true);
                  rightClick (*e.browser, { 400, 140 + 19 });
              } },
            { "search box's text menu", [] (QuarneEditor& e) {
                  e.showPresetBrowser (true);
                  rightClick (e.browser->searchBox(), { 20, 10 });
              } },
            { "plate's category menu", [] (QuarneEditor& e) {
                  e.showSaveAs();
                  if (auto* plate = openPlate (e))
                      plate->showCategoryMenu();
              } },
        };
        return all;
    }

    // Opens it and returns the window that appeared on the desktop.
    WindowPointer openWindow (QuarneEditor& e, const Opener& opener)
    {
        const auto before = desktopWindows();
        opener.open (e);
        waitFor ([&] { return newDesktopWindow (before) != nullptr; });
        pump (60);
        return WindowPointer (newDesktopWindow (before));
    }

    bool isOpen (const WindowPointer& window)
    {
        return window != nullptr && window->isVisible() && desktopWindows().contains (window.getComponent());
    }

    // Another instance's editor, opening or closing, changes the default look
    // of the process at any time.
    void changeTheDefaultLook()
    {
        juce::LookAndFeel_V4 other;
        juce::LookAndFeel::setDefaultLookAndFeel (&other);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    struct Lifetime : ::testing::Test
    {
        void SetUp() override
        {
            presets::presetFolder().deleteRecursively();
            presets::presetFolder().createDirectory();
            QuarneEditor::useSystemFileDialogs = false;
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            closeAlerts();
            pump (60);
        }

        // With no window manager, menus stay open only in the foreground process.
        ForegroundWindow focus;
    };
}

TEST_F (Lifetime, ClosingTheEditorDeletesItsDialogsBeforeTheLooksChange)
{
    for (const auto& opener : dialogs())
    {
        SCOPED_TRACE (opener.name);
        Rig rig (true);
        const auto window = openWindow (*rig.editor, opener);
        ASSERT_TRUE (isOpen (window));
        // The kit's dialogs are centred over what they belong to (the
        // browser's over the browser, which is centred over the editor);
        // the file dialog is JUCE's own and centred on the screen.
        if (juce::String (opener.name) != "file dialog")
        {
            EXPECT_LE (window->getScreenBounds().getCentre().getDistanceFrom (rig.editor->getScreenBounds().getCentre()), 3)
                << window->getScreenBounds().toString() << " editor " << rig.editor->getScreenBounds().toString();
        }

        rig.editor.reset();
        EXPECT_EQ (window, nullptr) << "deleted with the editor, not only hidden";
        changeTheDefaultLook();
        ASSERT_TRUE (deliverPosted (3));
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F (Lifetime, ClosingTheEditorWithThePlateOpen)
{
    Rig rig (true);
    rig.editor->showSaveAs();
    juce::Component::SafePointer<zelk::PresetMetaPlate> plate (openPlate (*rig.editor));
    ASSERT_NE (plate, nullptr);

    rig.editor.reset();
    EXPECT_EQ (plate, nullptr);
    changeTheDefaultLook();
    ASSERT_TRUE (deliverPosted (3));
}

TEST_F (Lifetime, ClosingTheEditorClosesItsMenusAtOnce)
{
    for (const auto& opener : menus())
    {
        SCOPED_TRACE (opener.name);
        Rig rig (true);
        const auto window = openWindow (*rig.editor, opener);
        ASSERT_TRUE (isOpen (window));

        rig.editor.reset();
        EXPECT_FALSE (isOpen (window));
        changeTheDefaultLook();
        EXPECT_TRUE (waitFor ([&] { return window == nullptr; }));
    }
}

// Two instances of the plug-in in one host: closing the second editor leaves
// what the first has open, whichever of them set the default look last.
TEST_F (Lifetime, ClosingOneEditorLeavesAnothersMenusAndDialogs)
{
    std::vector<Opener> all (dialogs());
    all.insert (all.end(), menus().begin(), menus().end());

    for (const auto& opener : all)
    {
        SCOPED_TRACE (opener.name);
        auto first = std::make_unique<Rig> (true);
        auto second = std::make_unique<Rig> (true);
        const auto kept = openWindow (*first->editor, opener);
        ASSERT_TRUE (isOpen (kept));

        second.reset();
        changeTheDefaultLook();
        ASSERT_TRUE (deliverPosted (3));
        EXPECT_TRUE (isOpen (kept)) << "the other editor's window stays";

        first.reset();
        EXPECT_TRUE (waitFor ([&] { return ! isOpen (kept); })) << "and goes with its own editor";
    }
}
