// Menus shown for real on the display test.sh gives every test.
#include <gtest/gtest.h>

#include "DesktopTools.h"
#include "kit/Looks.h"
#include "kit/MenuItems.h"

namespace
{
    using namespace quarne::test;

    TEST (MenuShown, ATipRowShowsItsTooltipAndActsLikeThePlainItem)
    {
        ForegroundWindow foreground;
        ASSERT_TRUE (juce::Process::isForegroundProcess());

        zelk::MenuLook look;
        zelk::TooltipLook tooltipLook;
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
        ASSERT_TRUE (waitFor ([&] { return (row = findOnDesktop<zelk::TipRow>()) != nullptr && row->isShowing(); }));
        EXPECT_EQ (row->getHeight(), 21);
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSizeWithOptions ("Undo", false, -1, w, h, {});
        EXPECT_GE (row->getWidth(), w);

        ASSERT_TRUE (sendMouse (*row, {}));
        EXPECT_TRUE (waitFor ([&] { return row->isItemHighlighted(); }));
        EXPECT_TRUE (waitFor ([&] { return tips.isVisible(); })) << "no tooltip on hover";
        EXPECT_EQ (tips.getTipFor (*row), tip);

        ASSERT_TRUE (click (*row));
        EXPECT_TRUE (waitFor ([&] { return ran; })) << "a click on the row runs its action";
        EXPECT_TRUE (waitFor ([&] { return findOnDesktop<zelk::TipRow>() == nullptr; })) << "and closes the menu";
        juce::PopupMenu::dismissAllActiveMenus();
        tips.setLookAndFeel (nullptr);
    }
}
