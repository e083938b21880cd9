#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Builders for the editor's menu items. A hint is drawn at the right of the
// row (menus show a setting as "ON" or "OFF" there instead of a tick).
namespace zelk
{
    juce::PopupMenu::Item menuItem (const juce::String& text, const juce::String& hint,
                                    std::function<void()> action, bool enabled, bool ticked);

    juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& subMenu,
                                       const juce::String& hint);

    // A menu row that shows a tooltip on hover and otherwise measures, draws
    // and acts like the plain item, through the look of the menu it is in.
    class TipRow : public juce::PopupMenu::CustomComponent,
                   public juce::SettableTooltipClient
    {
    public:
        TipRow (juce::PopupMenu::Item item, const juce::String& tooltip);

        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics&) override;

        const juce::PopupMenu::Item& getShownItem() const noexcept { return shown; }

    private:
        juce::PopupMenu::Item shown;
    };

    // The item with a TipRow carrying the tooltip as its custom component.
    juce::PopupMenu::Item tipRow (juce::PopupMenu::Item item, const juce::String& tooltip);
}
