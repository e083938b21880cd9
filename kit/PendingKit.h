#pragma once

// TEMPORARY stand-ins for kit pieces that are being built on another branch
// (fonts, keys, drawing functions). Same names and signatures in their own
// namespace, so that they never clash with the real ones; removed when those
// are merged.
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::pending
{
    juce::Font typeface (int index, float height, float tracking);

    void drawGlassKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool over, bool down,
                       bool enabled, bool primary, bool selected, float fontHeight);
    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);
    void drawGlyph (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, const char* glyph, float size);
    void topBarSheen (juce::Image& image, int rows);

    namespace parts
    {
        class ToolKey : public juce::Button
        {
        public:
            ToolKey (const juce::String& name, bool lightsWhenOn);
            void paintButton (juce::Graphics& g, bool over, bool down) override;

            const char* glyph = nullptr;
            float glyphSize = 15.0f;
            bool lightsWhenOn = false;
        };
    }
}
