// The editor's menus as built from a real processor's state: the main menu,
// its MIDI learn sub-menu and learn list with two mappings and one armed
// control, and the control menus of a choice, a toggle and a learnt knob,
// each drawn in the menu look side by side.
#include "GalleryPage.h"

#include "editor/QuarneEditor.h"
#include "kit/Looks.h"
#include "kit/Theme.h"
#include "processor/QuarneProcessor.h"

namespace
{
    // One menu laid out as a column: paint and fit read only the flattened items, while title just
    // names the column where it is built.
    struct Column
    {
        juce::String title;
        std::vector<juce::PopupMenu::Item> items;
    };

    // Copies only the top-level rows, in menu order, because the iterator is not asked to recurse;
    // a sub-menu stays one row that still holds its subMenu.
    std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto item = it.getItem();
            item.customComponent = nullptr; // drawn as the plain row it stands for
            items.push_back (item);
        }
        return items;
    }

    // Searches recursively for the first item whose text matches exactly and returns that item's
    // sub-menu. It returns null when nothing matches or the match has no sub-menu. The pointer
    // belongs to menu and lives only as long as menu does.
    const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    // Draws every column side by side as an open popup, through MenuLook's drawing calls, with no
    // popup window.
    struct Menus : juce::Component
    {
        zelk::MenuLook look;
        std::vector<Column> columns;
        // Every column is 250 px wide, and 16 px of gap lies between columns and around the edges.
        static constexpr int width = 250, gap = 16;

        // Asks the look for a row's ideal height; -1 leaves the standard height to the look, and
        // the width it returns is dropped because columns have a fixed width.
        int rowHeight (const juce::PopupMenu::Item& item)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, -1, w, h, {});
            return h;
        }

        // Must run after all columns are pushed and before any snapshot, because the snapshot uses
        // the component's bounds.
        void fit()
        {
            int tallest = 0;
            for (auto& c : columns)
            {
                int h = 0;
                for (auto& item : c.items)
                    h += rowHeight (item);
                tallest = std::max (tallest, h);
            }
            // For six columns the width is 6 * (250 + 16) + 16 = 1612, and the height is the
            // tallest column plus 16 above and below.
            setSize ((int) columns.size() * (width + gap) + gap, tallest + 2 * gap);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kTopBarBottom);
            int x = gap;
            for (auto& c : columns)
            {
                // The same per-column sum as in fit, so the background matches the rows drawn
                // below it.
                int h = 0;
                for (auto& item : c.items)
                    h += rowHeight (item);
                {
                    // The saved state puts the origin back, so the rows after this block are
                    // placed in the component's own coordinates.
                    juce::Graphics::ScopedSaveState s (g);
                    g.setOrigin (x, gap);
                    // The background is 8 px taller than the rows: they start 4 px below its top
                    // (y = gap + 4) and end 4 px above its bottom.
                    look.drawPopupMenuBackgroundWithOptions (g, width, h + 8, {});
                }
                int y = gap + 4;
                for (auto& item : c.items)
                {
                    const juce::Rectangle<int> area (x, y, width, rowHeight (item));
                    // Section headers have their own drawer; every other row is drawn
                    // unhighlighted.
                    if (item.isSectionHeader)
                        look.drawPopupMenuSectionHeaderWithOptions (g, area, item.text, {});
                    else
                        look.drawPopupMenuItemWithOptions (g, area, false, item, {});
                    y += area.getHeight();
                }
                x += width + gap;
            }
        }
    };

    // Sets up MIDI learn on a processor first, so the menus the editor builds reflect that state.
    quarne::gallery::GalleryPage page ("editor-menus", [] (const juce::File& folder) {
        QuarneProcessor processor;
        auto& learn = processor.platform.midiLearn;
        // Each pass arms one parameter, sends one controller message on channel 1 with that CC
        // number and value 64, and applies the pending result before the next id is armed.
        for (auto [id, cc] : { std::pair ("decay", 12), std::pair ("mix", 7) })
        {
            learn.armLearn (id);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 64), 0);
            learn.handleMidi (midi);
            learn.applyPending();
        }
        // Left armed while the menus are built; it is cancelled once the snapshots are written.
        learn.armLearn ("size");

        // createEditor hands back a raw pointer, which is owned here and cast to reach the
        // editor's menu builders.
        std::unique_ptr<QuarneEditor> editor (dynamic_cast<QuarneEditor*> (processor.createEditor()));
        const auto main = editor->buildMainMenu();

        Menus menus;
        menus.columns.push_back ({ "main", itemsOf (main) });
        // Sub-menus are found by exact text; when one is missing, its column and every column
        // nested under it are left out without error.
        if (auto* midi = subMenu (main, "MIDI learn"))
        {
            menus.columns.push_back ({ "midi", itemsOf (*midi) });
            if (auto* list = subMenu (*midi, "Learn"))
                menus.columns.push_back ({ "learn", itemsOf (*list) });
        }
        // One control menu per parameter id, each in its own column after the MIDI columns.
        for (const char* id : { "space", "freeze", "decay" })
            menus.columns.push_back ({ id, itemsOf (editor->buildControlMenu (id)) });

        menus.fit();
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (menus, folder, "editor-menus", scale);

        // The editor is destroyed explicitly here, while the processor it was created from still
        // exists.
        learn.cancelLearn();
        editor.reset();
    });
}
