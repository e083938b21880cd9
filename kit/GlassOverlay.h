#pragma once

#include "kit/ShadowCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelk
{
    // Shows one component as a card over a frosted copy of the window behind
    // it, with a round close key in the card's top right corner. The close
    // key, Escape and a click beside the card all call onClose; the overlay
    // never closes itself, its owner removes and deletes it. The caller sets
    // the bounds (normally the parent's whole area) and adds it to the parent.
    class GlassOverlay : public juce::Component
    {
    public:
        GlassOverlay (juce::Component& parent, std::unique_ptr<juce::Component> content,
                      juce::Point<int> contentSize, std::function<void()> onClose);
        ~GlassOverlay() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType cause) override;
        void focusOfChildComponentChanged (FocusChangeType cause) override;
        void resized() override;

        juce::Component* getContent() const noexcept { return content.get(); }
        juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }
        juce::Button& getCloseButton() noexcept { return closeButton; }
        // The blurred quarter-size snapshot of the parent; invalid when none was taken.
        const juce::Image& getBackdrop() const noexcept { return backdrop; }
        // Where the card hides what is behind the overlay: its opaque glass
        // but the rounded corners. Nothing behind needs to be drawn again
        // there. Empty when no opaque backdrop was taken.
        const juce::RectangleList<int>& getOpaqueArea() const noexcept { return opaqueArea; }

        class CloseButton : public juce::Button
        {
        public:
            CloseButton();
            void paintButton (juce::Graphics& g, bool over, bool down) override;
        };

    private:
        juce::Image backdrop;
        ShadowCache shadows;   // the card's, blurred once per card size
        std::unique_ptr<juce::Component> content;
        juce::Point<int> contentSize;
        juce::Rectangle<int> contentArea;
        juce::RectangleList<int> opaqueArea;
        juce::Rectangle<int> backdropOpaque;   // in the backdrop's pixels
        CloseButton closeButton;

    public:
        std::function<void()> onClose;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassOverlay)
    };
}
