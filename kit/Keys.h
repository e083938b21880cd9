#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's two kinds of key: the glass text key of the overlays and the
// small flat tool key of the top bar.
namespace zelk
{
    // One glass key: a rounded card with a gold hairline, or, as a primary
    // key, a card filled with the theme accent. A disabled key draws at 0.4
    // of its alphas; a pressed key's text moves down 1 px.
    void drawGlassKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool over, bool down,
                       bool enabled, bool primary, bool selected, float fontHeight);

    class GlassButton : public juce::Button
    {
    public:
        explicit GlassButton (const juce::String& name);

        bool primary = false;  // filled with the accent
        bool selected = false; // the selected look

    protected:
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };
}

namespace zelk::parts
{
    // A small flat key with a text label, or a symbol glyph drawn in its
    // place; lit (a light fill) while its toggle state is on, when it lightsWhenOn.
    class ToolKey : public juce::Button
    {
    public:
        ToolKey (const juce::String& name, bool lightsWhenOn);

        const char* glyph = nullptr; // a UTF-8 string literal, drawn instead of the text
        float glyphSize = 15.0f;
        bool lightsWhenOn;

    protected:
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };
}
