/*
 * Builds popup-menu items: a plain item with a hint, action, enabled and ticked state; a sub-menu
 * item that holds its own copy of a menu; and a row with a tooltip. The tooltip row is a TipRow
 * that keeps a copy of its item and asks the look of the menu it sits in to measure and draw that
 * copy, so it looks like the plain rows around it.
 */
#include "MenuItems.h"

namespace zelk
{
    juce::PopupMenu::Item menuItem (const juce::String& text, const juce::String& hint,
                                    std::function<void()> action, bool enabled, bool ticked)
    {
        juce::PopupMenu::Item item (text);
        item.shortcutKeyDescription = hint;
        item.action = std::move (action);
        item.isEnabled = enabled;
        item.isTicked = ticked;
        return item;
    }

    juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& subMenu,
                                       const juce::String& hint)
    {
        juce::PopupMenu::Item item (text);
        item.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
        item.shortcutKeyDescription = hint;
        return item;
    }

    TipRow::TipRow (juce::PopupMenu::Item item, const juce::String& tooltip)
        : juce::PopupMenu::CustomComponent (true), shown (std::move (item))
    {
        // The copy is drawn as a plain item, so it carries no custom component.
        shown.customComponent = nullptr;
        setTooltip (tooltip);
    }

    void TipRow::getIdealSize (int& idealWidth, int& idealHeight)
    {
        // The standard height is passed as -1 and the options as empty, since this measure needs
        // neither.
        getLookAndFeel().getIdealPopupMenuItemSizeWithOptions (shown.text, false, -1, idealWidth, idealHeight, {});
    }

    void TipRow::paint (juce::Graphics& g)
    {
        // A disabled row never draws as highlighted.
        getLookAndFeel().drawPopupMenuItemWithOptions (g, getLocalBounds(), isItemHighlighted() && shown.isEnabled,
                                                       shown, {});
    }

    juce::PopupMenu::Item tipRow (juce::PopupMenu::Item item, const juce::String& tooltip)
    {
        // The TipRow copies the item before this assignment, so its copy does not refer back to
        // itself.
        item.customComponent = new TipRow (item, tooltip);
        return item;
    }
}
