// A popup menu in the kit's look with rows in every state, and a tooltip.
#include "GalleryPage.h"

#include "kit/Looks.h"
#include "kit/MenuItems.h"
#include "kit/Theme.h"

namespace
{
    // One row to draw: the item itself, whether it is drawn highlighted, and whether it goes
    // through the section header drawer instead.
    struct Row
    {
        juce::PopupMenu::Item item;
        bool highlighted = false;
        bool header = false;
    };

    std::vector<Row> rows()
    {
        auto u = [] (const char* s) { return juce::String::fromUTF8 (s); };
        // A single sub-menu is shared by both sub-menu rows; its content is never drawn here.
        juce::PopupMenu sub;
        sub.addItem ("75 %", nullptr);
        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        // The header is a bare item holding only text; the header flag on its row picks how it is
        // drawn.
        juce::PopupMenu::Item header;
        header.text = "Presets";

        std::vector<Row> r;
        r.push_back ({ header, false, true });
        r.push_back ({ zelk::menuItem ("Init preset", {}, nullptr, true, false) });
        r.push_back ({ zelk::menuItem (u ("Load preset file\xe2\x80\xa6"), {}, nullptr, true, false), true });
        r.push_back ({ zelk::menuItem ("Current sound", {}, nullptr, true, true) });
        r.push_back ({ zelk::menuItem ("Ticked and highlighted", {}, nullptr, true, true), true });
        r.push_back ({ zelk::menuItem ("Undo (disabled)", {}, nullptr, false, false) });
        r.push_back ({ zelk::menuItem ("Disabled highlighted", "OFF", nullptr, false, false), true });
        r.push_back ({ separator });
        r.push_back ({ zelk::menuItem ("Tooltips", "ON", nullptr, true, false) });
        r.push_back ({ zelk::menuItem ("Check for updates", "OFF", nullptr, true, false) });
        r.push_back ({ zelk::menuItem ("Lower-case hint", "on", nullptr, true, false) });
        r.push_back ({ zelk::subMenuItem ("Window size", sub, "100 %") });
        r.push_back ({ zelk::subMenuItem ("MIDI learn", sub, {}), true });
        r.push_back ({ zelk::menuItem (u ("A very long item text that the menu cuts with an ellipsis \xe2\x80\xa6"), {}, nullptr, true, false) });
        return r;
    }

    struct Menu : juce::Component
    {
        zelk::MenuLook look;
        // Rows use fixed heights, 9 px for the separator and 21 px otherwise, both here and in
        // paint, instead of asking the look.
        std::vector<Row> items = rows();
        static constexpr int width = 260;

        Menu()
        {
            int h = 0;
            for (auto& row : items)
                h += row.item.isSeparator ? 9 : 21;
            // With 13 rows and one separator, h = 13 * 21 + 9 = 282, so the component is 280 x
            // 322: a 10 px margin around the background and 10 px of padding inside it.
            setSize (width + 20, h + 20 + 20);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kTopBarBottom);
            {
                juce::Graphics::ScopedSaveState s (g);
                g.setOrigin (10, 10);
                // The background is inset 10 px, so its height is getHeight() - 20, which is 302
                // here.
                look.drawPopupMenuBackgroundWithOptions (g, width, getHeight() - 20, {});
            }
            // Rows start at x = 20, y = 20 and are 240 px wide, 10 px inside the background on
            // each side.
            int y = 20;
            for (auto& row : items)
            {
                auto h = row.item.isSeparator ? 9 : 21;
                juce::Rectangle<int> area (20, y, width - 20, h);
                if (row.header)
                    look.drawPopupMenuSectionHeaderWithOptions (g, area, row.item.text, {});
                else
                    look.drawPopupMenuItemWithOptions (g, area, row.highlighted, row.item, {});
                y += h;
            }
        }
    };

    // The tooltip drawn on its own through TooltipLook, sized to the bounds the look gives for the
    // text.
    struct Tooltip : juce::Component
    {
        zelk::TooltipLook look;
        juce::String tip = juce::String::fromUTF8 ("UNDO \xc2\xb7 Undo the last change (Ctrl/Cmd+Z).");

        Tooltip()
        {
            // The colours are set on the look before it measures and draws, with the outline made
            // transparent.
            look.setColour (juce::TooltipWindow::backgroundColourId, zelk::kTooltipBackground);
            look.setColour (juce::TooltipWindow::textColourId, zelk::kTooltipText);
            look.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);
            setLookAndFeel (&look);
            // The 1000 x 1000 parent area keeps the text from being clamped, and the component
            // adds 10 px on every side.
            auto bounds = look.getTooltipBounds (tip, {}, { 0, 0, 1000, 1000 });
            setSize (bounds.getWidth() + 20, bounds.getHeight() + 20);
        }

        // Clears the look in the destructor body, which runs before the member look is destroyed.
        ~Tooltip() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kTopBarBottom);
            // The origin is shifted without being restored, since nothing is drawn after the
            // tooltip.
            g.setOrigin (10, 10);
            look.drawTooltip (g, tip, getWidth() - 20, getHeight() - 20);
        }
    };

    quarne::gallery::GalleryPage page ("kit-menu", [] (const juce::File& folder) {
        Menu menu;
        Tooltip tooltip;
        for (float scale : { 1.0f, 2.0f })
        {
            quarne::gallery::writeSnapshot (menu, folder, "kit-menu", scale);
            quarne::gallery::writeSnapshot (tooltip, folder, "kit-tooltip", scale);
        }
    });
}
