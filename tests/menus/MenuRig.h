#pragma once

// What the menu and flow tests share: an editor over a real processor (in a
// host window when a test needs the display), the menus walked as a person
// reads them, the open message box, and an update that the process-wide
// checker has found.

#include "DesktopTools.h"
#include "editor/QuarneEditor.h"
#include "kit/MenuItems.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"

#include <gtest/gtest.h>

namespace menutest
{
    using namespace quarne::test;

    inline void pump (int milliseconds = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    // Settings as the tests need them: no update check, no quick start.
    inline void quietSettings()
    {
        zelk::settings::modify ([] (juce::PropertiesFile& f) {
            f.setValue ("checkForUpdates", false);
            f.setValue ("quickStartShown", true);
            f.setValue ("quickStartAtStartup", false);
        });
    }

    struct HostWindow : juce::Component
    {
        explicit HostWindow (juce::Component& e)
        {
            addAndMakeVisible (e);
            setSize (e.getWidth(), e.getHeight());
            addToDesktop (0);
            setVisible (true);
        }
    };

    struct Rig
    {
        explicit Rig (bool onDisplay = false)
        {
            quietSettings();
            editor.reset (dynamic_cast<QuarneEditor*> (processor.createEditorIfNeeded()));
            if (onDisplay)
                window = std::make_unique<HostWindow> (*editor);
        }

        ~Rig()
        {
            editor.reset();
            window.reset();
        }

        QuarneProcessor processor;
        std::unique_ptr<QuarneEditor> editor;
        std::unique_ptr<HostWindow> window;
    };

    // A row as a person reads it: text, hint, state, tooltip.
    struct Row
    {
        juce::String text, hint, tooltip;
        bool enabled = false, ticked = false, separator = false, header = false;
        const juce::PopupMenu* subMenu = nullptr;
        std::function<void()> action;
    };

    inline std::vector<Row> rows (const juce::PopupMenu& menu)
    {
        std::vector<Row> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            Row r;
            r.text = item.text;
            r.hint = item.shortcutKeyDescription;
            r.enabled = item.isEnabled;
            r.ticked = item.isTicked;
            r.separator = item.isSeparator;
            r.header = item.isSectionHeader;
            r.subMenu = item.subMenu.get();
            r.action = item.action;
            if (auto* tipRow = dynamic_cast<zelk::TipRow*> (item.customComponent.get()))
                r.tooltip = tipRow->getTooltip();
            out.push_back (r);
        }
        return out;
    }

    // The row with this text, searching sub-menus too; fails the test when missing.
    inline Row find (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (const auto& r : rows (menu))
        {
            if (r.text == text)
                return r;
            if (r.subMenu != nullptr)
                if (auto inner = find (*r.subMenu, text); inner.text == text)
                    return inner;
        }
        return {};
    }

    inline bool has (const juce::PopupMenu& menu, const juce::String& text) { return find (menu, text).text == text; }

    inline juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

    // The message box or question on the screen, if any.
    inline juce::AlertWindow* openAlert()
    {
        auto& mcm = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < mcm.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (mcm.getModalComponent (i)))
                return alert;
        return nullptr;
    }

    // The box's message, as it gives it to screen readers after its title.
    inline juce::String messageOf (juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    inline juce::StringArray keyTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;
        for (auto* child : alert.getChildren())
            if (auto* key = dynamic_cast<juce::TextButton*> (child))
                texts.add (key->getButtonText());
        return texts;
    }

    // Presses a key of the open box and lets what it posts run.
    inline void press (const juce::String& keyText)
    {
        auto* alert = openAlert();
        if (alert != nullptr)
            for (auto* child : alert->getChildren())
                if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->getButtonText() == keyText)
                {
                    key->triggerClick();
                    break;
                }
        // Until the answered box is gone (another may follow it at once).
        const juce::Component::SafePointer<juce::AlertWindow> answered (alert);
        waitFor ([answered] { return answered == nullptr || ! answered->isCurrentlyModal(); });
        pump (60);
    }

    inline void closeAlerts()
    {
        while (auto* alert = openAlert())
        {
            alert->exitModalState (0);
            const juce::Component::SafePointer<juce::AlertWindow> closed (alert);
            waitFor ([closed] { return closed == nullptr || ! closed->isCurrentlyModal(); });
        }
        pump (30);
    }

    // A picture of a component as the screen shows it, at 1x and 2x, in
    // build-tests/screenshots/ for a person to look at.
    inline void saveShot (juce::Component& c, const juce::String& name)
    {
        const auto folder = juce::File (QUARNE_SCREENSHOT_DIR);
        folder.createDirectory();
        for (const int scale : { 1, 2 })
        {
            const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, (float) scale);
            const auto file = folder.getChildFile (name + "-" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }

    // A window that appeared on the desktop since the list was taken.
    inline juce::Component* newDesktopWindow (const juce::Array<juce::Component*>& before)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); ! before.contains (c) && c->isVisible())
                return c;
        return nullptr;
    }

    inline juce::Array<juce::Component*> desktopWindows()
    {
        juce::Array<juce::Component*> all;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            all.add (desktop.getComponent (i));
        return all;
    }

    // The process-wide checker finds 1.0.2 while 1.0.1 is installed (true),
    // or reports the installed version current (false).
    inline void checkerFinds (bool update)
    {
        auto& checker = zelk::online::UpdateChecker::instance();
        checker.currentVersion = update ? "1.0.1" : "1.0.2";
        checker.httpRequest = [] (const juce::URL&, const juce::String&, int) {
            juce::MemoryBlock body;
            juce::File (QUARNE_SERVICES_TEST_DATA).getChildFile ("signed-feed-sample.json").loadFileAsData (body);
            return body;
        };
        checker.check (true);
    }
}
