#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
    class Component;
    class ComponentPeer;
}

// The one place that knows which JUCE the kit is built on. JUCE 7 has no
// FontOptions, measures text with the font itself, and draws a character its
// font lacks as the font's empty box; JUCE 8 falls back to another font by
// itself. The kit builds its fonts and draws and measures its text through
// these functions so that both behave alike.
namespace zelk::compat
{
    // A font of the typeface at the height. A null typeface gives JUCE's
    // default font at that height: JUCE 7's Font (Typeface::Ptr) would
    // dereference it.
    juce::Font fontOf (juce::Typeface::Ptr typeface, float height);

    // A typeface made from font-file bytes; null when they are no readable
    // font. JUCE 7 on Linux crashes on bytes FreeType cannot open (and on a
    // font with no character map), so the bytes are tried first.
    juce::Typeface::Ptr typefaceFromFontFile (const void* data, size_t size);

    // True when the font's typeface draws the character with a glyph of its
    // own (white space counts as drawn), not with its missing-glyph box.
    bool hasGlyph (const juce::Font& font, juce::juce_wchar character);

    // The font that draws what the kit's fonts lack (arrows, stars,
    // triangles), at the height and letter spacing of the given font.
    juce::Font fallbackFontFor (const juce::Font& font);

    // The font that actually draws the character when text is drawn in font.
    juce::Font fontDrawing (const juce::Font& font, juce::juce_wchar character);

    // Width of one line of text as drawText lays it out.
    float textWidth (const juce::Font& font, const juce::String& text);

    // Text as one line of maxWidth shows it: every control character (line
    // breaks and tabs too) a space, and cut after as many characters as the
    // width could ever hold in the font, so that a name or description of
    // any length is laid out only as far as it can show.
    juce::String oneLine (const juce::String& text, const juce::Font& font, float maxWidth);

    // The same with a limit in characters.
    juce::String oneLine (const juce::String& text, int maxCharacters);

    // One line of text in the graphics' current font, placed and curtailed
    // like juce::Graphics::drawText; characters the font lacks are drawn in
    // its fallback font. The text goes through oneLine first.
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, bool useEllipsis);

    // juce::Graphics::drawFittedText on one line (squeezed down to the
    // minimum horizontal scale, then cut with an ellipsis), through oneLine.
    void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, float minimumHorizontalScale);

    // The typeface behind fallbackFontFor; never null (defined beside the
    // kit's fonts).
    juce::Typeface::Ptr symbolTypeface();

    // Makes a plug-in window ignore the desktop's display scaling, so that
    // the editor's own UI scale alone sizes it: pins the peer's platform
    // scale factor to 1 (once; a factor already pinned is left) and gives the
    // top-level component its bounds again. JUCE 7 has no such pinning (it
    // is a Windows behaviour there): nothing happens and false is returned.
    bool pinPlatformScaleToOne (juce::ComponentPeer& peer, juce::Component& topLevel);
}
