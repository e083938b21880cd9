#pragma once

// TEMPORARY stand-ins for the kit's glass key and text box styling, which are
// being built on another branch. Same names and signatures in their own
// namespace; the preset browser switches to the real ones (one using-line in
// PresetBrowser.h) and this file goes when they are merged.
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::browserpending
{
    class GlassButton : public juce::Button
    {
    public:
        explicit GlassButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics& g, bool over, bool down) override;

        bool primary = false;
        bool selected = false;
    };

    void styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon);
    void drawFieldFrame (juce::Graphics& g, juce::Rectangle<float> r);
}
