#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Keys.h"
#include "kit/PresetBrowserCallbacks.h"
#include "kit/PresetBrowserModel.h"

// The kit's preset list: categories with counts, a search box, rows with a
// favourite star, name, category, chip and settings summary, a footer, and
// keys to filter, delete, save, load and keep the list open. It knows nothing
// of presets: it shows and calls what its owner puts into the Callbacks. The
// browser never closes itself; it asks its owner through close.
namespace zelk
{
    class PresetBrowser : public juce::Component,
                          public juce::TooltipClient,
                          public juce::TextEditor::Listener,
                          private juce::Timer
    {
    public:
        using Item = PresetBrowserItem;
        using ChipLook = PresetBrowserChipLook;
        using Callbacks = PresetBrowserCallbacks;

        explicit PresetBrowser (Callbacks callbacks);
        ~PresetBrowser() override;

        void refresh();
        // The rows drawn now, leading into the browser's rows (valid until the next refresh).
        std::vector<const Item*> visibleItems() const { return model.visibleItems(); }
        const Item* selectedItem() const { return model.selectedItem(); }
        void select (const Item& item);
        void loadSelected();
        void toggleFavourite (const Item& item);
        void updateKeys();

        juce::PopupMenu rowMenu (const Item& item);
        void rename (const Item& item);
        void remove (const Item& item);

        // Index in the visible list of the drawn row under the point, or -1.
        int rowAt (juce::Point<int> point) const;

        // The browser's data as it stands (read by the owner's tests and tooltips).
        const PresetBrowserModel& state() const noexcept { return model; }
        int rowCapacity() const { return PresetBrowserModel::rowCapacity (getHeight()); }

        // The footer's hint, which says what a click and a double-click do now.
        juce::String footerHint() const;

        // The footer's line of tags: "#" + each tag trimmed and in lower case,
        // empty ones left out, two blanks before each "#" that follows a blank.
        static juce::String tagLine (const juce::StringArray& tags);

        juce::TextEditor& searchBox() noexcept { return search; }
        GlassButton& factoryKey() noexcept { return factory; }
        GlassButton& userKey() noexcept { return user; }
        GlassButton& deleteKey() noexcept { return del; }
        GlassButton& saveAsKey() noexcept { return saveAs; }
        GlassButton& loadKey() noexcept { return load; }
        GlassButton& keepOpenKey() noexcept { return keepOpen; }

        void resized() override;
        void paint (juce::Graphics& g) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;

        // The description of the row under the mouse, cut to this many characters.
        juce::String getTooltip() override;
        static constexpr int maxTooltipCharacters = 1000;

        void textEditorTextChanged (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    private:
        // A one-line box: plain Up, Down and Return go on to the list. Its
        // text starts at the magnifier indent and, scrolled along, is cut off
        // short of the magnifier.
        struct SearchBox : juce::TextEditor
        {
            // The part of the indent that the magnifier takes.
            static constexpr int iconRoom = 28;

            void keepTextOffTheIcon();
            bool keyPressed (const juce::KeyPress& key) override;
            void paintOverChildren (juce::Graphics& g) override;
        };

        Callbacks callbacks;
        PresetBrowserModel model;

        SearchBox search;
        GlassButton factory { "FACTORY" }, user { "USER" }, del { "DELETE" }, saveAs { "SAVE AS..." },
                    load { "LOAD" }, keepOpen { "KEEP OPEN" };

        juce::String userListNote;
        int hoverCategory = -1;
        int hoverRow = -1;

        // The footer's tag line of the selected row, kept until the
        // selection or the rows change.
        struct FooterText
        {
            bool made = false;
            juce::String key, tags;
        } footerText;

        bool keepOpenOn() const { return callbacks.getKeepOpen != nullptr && callbacks.getKeepOpen(); }
        void requestClose();
        void timerCallback() override;

        // A delete question: "Delete" and "Cancel" (Escape); action runs on
        // "Delete" while the browser exists, then the browser refreshes.
        // Before a delete for good, Return presses "Cancel".
        void askToRemove (const Item& item, const juce::String& question, bool forGood,
                          std::function<void (PresetBrowser&, const Item&)> action);

        int categoryAt (juce::Point<int> p) const;
        bool inStarCell (juce::Point<int> p) const;
        juce::Rectangle<int> footerArea() const;

        void paintCategories (juce::Graphics& g);
        void paintRows (juce::Graphics& g, const std::vector<const Item*>& rows);
        void paintFooter (juce::Graphics& g);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
    };
}
