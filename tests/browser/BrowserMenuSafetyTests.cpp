// The row menu outlives the click that opened it: its actions must not touch
// a browser that has been deleted meanwhile. Also run under AddressSanitizer.
#include "BrowserDriver.h"

using namespace browser_test;

TEST (BrowserMenuSafety, ActionsOfADeletedBrowsersMenuDoNothing)
{
    quarne::test::BrowserRecorder rec;
    int calls = 0;
    auto callbacks = rec.callbacks();
    callbacks.editMeta = [&] (const zelk::PresetBrowserItem&) { ++calls; };
    callbacks.showInFolder = [&] (const zelk::PresetBrowserItem&) { ++calls; };
    callbacks.setHidden = [&] (const zelk::PresetBrowserItem&, bool) { ++calls; };
    callbacks.load = [&] (const zelk::PresetBrowserItem&) { ++calls; };
    callbacks.setFavourites = [&] (const juce::StringArray&) { ++calls; };

    auto browser = std::make_unique<zelk::PresetBrowser> (callbacks);
    browser->setSize (1180, 560);

    // The menu as it stands open, for a user row and a factory row.
    std::vector<juce::PopupMenu> menus { browser->rowMenu (browser->state().items.back()),
                                         browser->rowMenu (browser->state().items[3]) };

    // Open for real too, from a right click, then the browser goes.
    rightClick (*browser, rowPoint (1));
    runLoop (50);
    browser.reset();

    int actions = 0;
    for (const auto& menu : menus)
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().action != nullptr)
            {
                it.getItem().action();
                ++actions;
            }
    EXPECT_EQ (actions, 9);
    runLoop (50);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);   // no dialog for a gone browser

    juce::PopupMenu::dismissAllActiveMenus();
    runLoop (50);
    EXPECT_EQ (calls, 0);
}
