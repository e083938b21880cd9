#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit's small drawing vocabulary: text boxes in the kit's look, shadows,
// anchored text, symbol glyphs and the top bar's sheen.
namespace zelk
{
    // Gives a text editor the kit's font, colours and indents; withIcon leaves
    // room at the left for an icon its owner draws.
    void styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon);

    // The well behind a text box.
    void drawFieldFrame (juce::Graphics& g, juce::Rectangle<float> r);

    // The path moved by (dx, dy), filled hard when radius <= 0.5, else blurred.
    void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);

    // The frame around the path, moved by (dx, dy), wide enough for the blur:
    // blurred and clipped to the path, it is the path's inner shadow.
    juce::Path innerShadowRing (const juce::Path& path, float dx, float dy, float radius);

    // A shadow that falls inside the path, cast by its edge moved by (dx, dy).
    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);

    // One line of text anchored at x: align 0 left, 1 centre, 2 right; drawn
    // in a box of the given height from y, vertically centred, never cut.
    void drawTextAt (juce::Graphics& g, const juce::String& text, float x, float y, float height, int align,
                     const juce::Font& font, juce::Colour colour);

    // A symbol (UTF-8; nothing when null) centred in r, in the symbol font at size.
    void drawGlyph (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, const char* glyph, float size);

    // The largest rectangle of whole pixels inside r.
    juce::Rectangle<int> wholePixelsInside (juce::Rectangle<float> r);

    // 1 / (1 + exp(-x / k)).
    float sigmoid (float x, float k);

    // Brightens two soft bands and the right end of the image's top rows, and
    // darkens its left part a little, in place; rows < 0 means every row.
    void topBarSheen (juce::Image& image, int rows);
}
