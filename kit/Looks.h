#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's looks: colours for JUCE's own widgets, the popup-menu drawing (a
// dark glass panel with gold hairlines, condensed upper-case text with a
// one-pixel shadow, an amber bar for ticked items) and the tooltip colours.
// Plain objects owned by their user; components must not outlive them.
namespace zelk
{
    // The kit's colour scheme for JUCE's widgets; draws nothing of its own.
    class ZelkLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ZelkLookAndFeel();
    };

    // Popup menus in the kit's style. It knows the menu windows it draws,
    // so that its owner can close them before it goes (closeMenus).
    class MenuLook : public ZelkLookAndFeel
    {
    public:
        MenuLook();

        // Closes at once every menu and sub-menu still open in this look;
        // menus in other looks stay open.
        void closeMenus();

        void preparePopupMenuWindow (juce::Component& window) override;

        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                                 const juce::PopupMenu::Options&) override;
        void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                           const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
        void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName,
                                                    const juce::PopupMenu::Options&) override;
        juce::Font getPopupMenuFont() override;
        void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardHeight,
                                                   int& idealWidth, int& idealHeight,
                                                   const juce::PopupMenu::Options&) override;
        int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    private:
        juce::Array<juce::Component::SafePointer<juce::Component>> menuWindows;
    };

    // The tooltip window's look: LookAndFeel_V4's tooltip drawing in the
    // colours its owner sets (kTooltipBackground, kTooltipText, no outline).
    class TooltipLook : public juce::LookAndFeel_V4
    {
    };

    // The menu font: Barlow Condensed Bold 11.5 with tracking 0.12.
    juce::Font menuFont();

    // The kit's menu text: upper-cased, Barlow Condensed Bold at height with
    // tracking 0.12, over a black shadow one pixel higher; ellipsis when too long.
    void drawMenuText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, juce::Colour colour, float height);

    // The menu's glass panel over area.
    void drawMenuPanel (juce::Graphics& g, juce::Rectangle<float> area);
}
