#pragma once

#include "kit/Keys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelk
{
    // The strip along the top of the editor: logo, the preset name area with
    // its source label and an optional notice badge, and eleven tool keys.
    // It knows nothing of the processor: keys and clicks go out through the
    // callbacks, state comes in through the setters. Built at 1000 x 40; the
    // left keys keep their place and A, B, COPY and MENU follow the right
    // edge, so any width works. Message thread only.
    class TopBar : public juce::Component,
                   public juce::TooltipClient
    {
    public:
        explicit TopBar (juce::String title);
        ~TopBar() override;

        std::function<void()> onPrev, onNext, onLoadDefault, onSave, onSaveAs, onUndo, onRedo, onCopy, onMenu;
        std::function<void()> onPresets; // a click in the preset name area
        std::function<void()> onBadge;   // a click on the badge
        std::function<void (int)> onSlot; // A passes 0, B passes 1

        // Lights A for slot 0 and B for slot 1 (neither for 2 and 3) and sets
        // the COPY key's label, unless it is showing "COPIED".
        void setSlot (int slot, juce::String copyLabel);
        void setPreset (juce::String name, juce::String sourceLabel);
        void setBadge (juce::String text);
        void setUndoRedoEnabled (bool canUndo, bool canRedo);
        void setLogos (std::unique_ptr<juce::Drawable> monogram, std::unique_ptr<juce::Drawable> wordmark);

        // "COPIED" on the COPY key for 900 ms.
        void showCopied();

        // Empty while there is no badge text.
        juce::Rectangle<float> badgeBounds() const;

        juce::String getTooltip() override;
        // The tooltip for a point in bar coordinates.
        juce::String tooltipAt (juce::Point<float> position) const;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        // The preset name area (hover, click and tooltip target).
        static juce::Rectangle<float> nameArea() noexcept { return { 141.9f, 6.5f, 276.0f, 26.0f }; }

        // Where the source label and the preset name are drawn (bar coordinates).
        struct NameLayout
        {
            juce::Rectangle<float> label, name;
        };
        NameLayout nameLayout() const;

        int getSlot() const noexcept { return slot; }
        const juce::String& getPresetName() const noexcept { return presetName; }
        const juce::String& getSourceLabel() const noexcept { return sourceLabel; }
        bool isNameHovered() const noexcept { return nameHover; }
        const juce::Image& getBackgroundCache() const noexcept { return backgroundCache; }

        static constexpr int kCopiedMs = 900;

    private:
        void hoverAt (juce::Point<float> position);
        void repaintNameArea();

        juce::String title;
        juce::String presetName { "Default" };
        juce::String sourceLabel { "FACTORY" };
        juce::String badgeText;
        juce::String copyLabel;
        int slot = 0;
        bool nameHover = false;
        std::unique_ptr<juce::Drawable> monogram, wordmark;
        juce::Image backgroundCache;
        float backgroundScale = 0.0f;

    public:
        // The eleven keys, in child order.
        parts::ToolKey prevKey { "prev", false }, nextKey { "next", false }, defaultKey { "default", false },
                       saveKey { "SAVE", false }, saveAsKey { "SAVE AS", false }, undoKey { "undo", false },
                       redoKey { "redo", false }, slotAKey { "A", true }, slotBKey { "B", true },
                       copyKey { "A > B", false }, menuKey { "menu", false };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
    };
}
