// Menus shown for real (these need the display test.sh gives every test).
#include <gtest/gtest.h>

#include "kit/Looks.h"
#include "kit/MenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Walks every top-level desktop window depth first and returns the first component that is a
    // Type, or nullptr; a shown menu sits in its own window, not under any component the test
    // owns.
    template <typename Type>
    Type* findOnDesktop()
    {
        // Held in a std::function so the lambda can call itself for each child; a node is checked
        // before its children, so an outer match wins over one nested inside it.
        std::function<Type* (juce::Component&)> search = [&] (juce::Component& c) -> Type* {
            if (auto* found = dynamic_cast<Type*> (&c))
                return found;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = search (*desktop.getComponent (i)))
                return found;
        return nullptr;
    }

    // Runs the message loop in 10 ms slices until the condition holds or the time runs out (3000
    // ms unless given), then tests it once more, so a change made in the last slice still counts.
    bool waitFor (const std::function<bool()>& condition, int milliseconds = 3000)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    void mouse (juce::Component& target, juce::ModifierKeys buttons)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        // The target's centre, turned into the coordinates of the window's top component, since
        // the peer takes positions relative to itself.
        auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        // Feeds the event to the peer as the window system would: no buttons is a move, a button
        // is a press, and a press followed by no buttons is a release.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    // With no window manager nothing has the focus, so JUCE takes the process
    // for a background one: it shows no tooltips and closes menus. A small
    // window of ours that takes the focus makes it the foreground process.
    struct ForegroundWindow : juce::Component
    {
        ForegroundWindow()
        {
            // Put on the desktop as a window of its own so it has a peer that can take the focus;
            // the grab is repeated until the process counts as foreground or waitFor gives up,
            // which the test's ASSERT then catches.
            setBounds (0, 0, 40, 40);
            addToDesktop (0);
            setVisible (true);
            waitFor ([this] {
                if (auto* peer = getPeer())
                    peer->grabFocus();
                return juce::Process::isForegroundProcess();
            });
        }
    };

    TEST (MenuShown, ATipRowShowsItsTooltipAndActsLikeThePlainItem)
    {
        ForegroundWindow foreground;
        ASSERT_TRUE (juce::Process::isForegroundProcess());
        zelk::MenuLook look;
        zelk::TooltipLook tooltipLook;
        // No parent and a 100 ms delay: the window looks up tips for whatever component is under
        // the mouse.
        juce::TooltipWindow tips (nullptr, 100);
        tips.setLookAndFeel (&tooltipLook);

        bool ran = false;
        auto tip = juce::String::fromUTF8 ("UNDO \xc2\xb7 one step back");
        juce::PopupMenu menu;
        menu.setLookAndFeel (&look);
        menu.addItem (zelk::tipRow (zelk::menuItem ("Undo", "Ctrl+Z", [&] { ran = true; }, true, false), tip));
        menu.addItem (zelk::menuItem ("Redo", {}, nullptr, true, false));
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 200, 10, 10 }));

        zelk::TipRow* row = nullptr;
        // The menu opens asynchronously; row is assigned inside the condition, so after the wait
        // it points at the row that was found.
        ASSERT_TRUE (waitFor ([&] { return (row = findOnDesktop<zelk::TipRow>()) != nullptr && row->isShowing(); }));
        // The tip row keeps the plain item's size: 21 high and at least as wide as the look's
        // ideal width for "Undo".
        EXPECT_EQ (row->getHeight(), 21);
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSizeWithOptions ("Undo", false, -1, w, h, {});
        EXPECT_GE (row->getWidth(), w);

        // A move with no buttons is hovering, which should highlight the row and, after the
        // tooltip delay, show its tip.
        mouse (*row, {});
        EXPECT_TRUE (waitFor ([&] { return row->isItemHighlighted(); }));
        EXPECT_TRUE (waitFor ([&] { return tips.isVisible(); })) << "no tooltip on hover";
        EXPECT_EQ (tips.getTipFor (*row), tip);

        // The menu polls the button state, so the press is held a moment.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
        mouse (*row, juce::ModifierKeys::leftButtonModifier);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        juce::ModifierKeys::currentModifiers = {};
        // The release over the row is what picks the item.
        mouse (*row, {});
        EXPECT_TRUE (waitFor ([&] { return ran; })) << "a click on the row runs its action";
        EXPECT_TRUE (waitFor ([&] { return findOnDesktop<zelk::TipRow>() == nullptr; })) << "and closes the menu";
        // Closes any menu still open before the looks it uses go out of scope.
        juce::PopupMenu::dismissAllActiveMenus();
    }
}
