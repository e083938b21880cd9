// The row menu outlives the click that opened it: its actions must not touch
// a browser that has been deleted meanwhile. Also run under AddressSanitizer.
#include "MessageLoop.h"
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
    browser->setBounds (0, 0, 1180, 560);
    browser->addToDesktop (0);
    browser->setVisible (true);

    // The menu as it stands open, for a user row and a factory row.
    std::vector<juce::PopupMenu> menus { browser->rowMenu (browser->state().items.back()),
                                         browser->rowMenu (browser->state().items[3]) };

    // Open for real too, from a right click, then the browser goes. (Whether
    // the menu stays up depends on the display's focus, which other test
    // processes share, so it is not checked here.)
    rightClick (*browser, rowPoint (1));
    runLoop (100);
    browser.reset();
    runLoop (100);

    int actions = 0;
    for (const auto& menu : menus)
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().action != nullptr)
            {
                it.getItem().action();
                ++actions;
            }
    EXPECT_EQ (actions, 9);
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    EXPECT_EQ (calls, 0);
    // No rename or delete dialog opens for a browser that is gone.
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)), nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    EXPECT_EQ (calls, 0);
}
