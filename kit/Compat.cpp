/*
 * Keeps font loading, glyph checks and one-line text drawing working across JUCE versions. From
 * JUCE 8 on, glyph checks ask the typeface and text goes straight to Graphics. Before 8, a text
 * with characters its font lacks is split into runs drawn by the font or by the fallback from
 * fallbackFontFor, then laid out glyph by glyph. Every drawn string first passes through oneLine,
 * which caps its character count by the available width. pinPlatformScaleToOne fixes a window
 * peer's platform scale at 1 when nothing has set one.
 */
#include "Compat.h"

#include "services/ControlCharacters.h"

#if JUCE_LINUX && JUCE_MAJOR_VERSION < 8
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace zelk::compat
{
    juce::Typeface::Ptr typefaceFromFontFile (const void* data, size_t size)
    {
        // Null data or zero size gives no typeface.
        if (data == nullptr || size == 0)
            return nullptr;
       #if JUCE_LINUX && JUCE_MAJOR_VERSION < 8
        // On older Linux builds, FreeType must open the data and find at least one charmap before
        // JUCE is given it. The face and library are released whether or not it could be read.
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return nullptr;
        FT_Face face = nullptr;
        auto readable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0
                        && face != nullptr && face->num_charmaps > 0;
        if (face != nullptr)
            FT_Done_Face (face);
        FT_Done_FreeType (library);
        if (! readable)
            return nullptr;
       #endif
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
        // A typeface JUCE creates without a name is also rejected.
        if (typeface == nullptr || typeface->getName().isEmpty())
            return nullptr;
        return typeface;
    }

   #if JUCE_MAJOR_VERSION >= 8
    juce::Font fontOf (juce::Typeface::Ptr typeface, float height)
    {
        // A null typeface gives the default font at the requested height.
        if (typeface == nullptr)
            return juce::Font (juce::FontOptions().withHeight (height));
        return juce::Font (juce::FontOptions (typeface).withHeight (height));
    }

    bool hasGlyph (const juce::Font& font, juce::juce_wchar character)
    {
        // Whitespace always counts as present, so spaces never move text to the fallback font.
        if (juce::CharacterFunctions::isWhitespace (character))
            return true;
        auto typeface = font.getTypefacePtr();
        return typeface != nullptr && typeface->getNominalGlyphForCodepoint (character).has_value();
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, bool useEllipsis)
    {
        g.drawText (oneLine (text, g.getCurrentFont(), area.getWidth()), area, justification, useEllipsis);
    }
   #else
    juce::Font fontOf (juce::Typeface::Ptr typeface, float height)
    {
        if (typeface == nullptr)
            return juce::Font (height);
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
    }

    namespace
    {
        // A missing character comes back from a font file as the file's
        // missing-glyph outline; U+FFFF is never mapped, so its outline is that box.
        bool typefaceHasGlyph (juce::Typeface& typeface, juce::juce_wchar character)
        {
            // The cache holds each typeface it has seen, so that an address
            // it keys by can never come back as another typeface.
            static std::map<std::pair<juce::Typeface*, juce::juce_wchar>, std::pair<juce::Typeface::Ptr, bool>> known;
            // The key is the typeface's address plus the character, so each pair is tested once.
            auto key = std::make_pair (&typeface, character);
            if (auto found = known.find (key); found != known.end())
                return found->second.second;

            juce::Path glyph, missing;
            auto drawn = typeface.getOutlineForGlyph ((int) character, glyph);
            typeface.getOutlineForGlyph (0xffff, missing);
            // A glyph counts only if it has a non-empty outline, and that outline or its advance
            // width differs from U+FFFF's missing-glyph box.
            auto result = drawn && ! glyph.isEmpty()
                          && (glyph != missing
                              || typeface.getStringWidth (juce::String::charToString (character))
                                     != typeface.getStringWidth (juce::String::charToString (0xffff)));
            known[key] = { juce::Typeface::Ptr (&typeface), result };
            return result;
        }

        struct Run
        {
            juce::Font font;
            juce::String text;
        };

        // Splits text into runs of one font each; empty when the font draws all of it.
        std::vector<Run> runsOf (const juce::Font& font, const juce::String& text)
        {
            // Neighbouring characters drawn by the same font share a run. For example, a, then a
            // character only the fallback has, then b, gives three runs. Note that a character
            // neither font has stays in the base font's run.
            std::vector<Run> runs;
            bool anyMissing = false;
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
            {
                auto c = t.getAndAdvance();
                auto drawnBy = fontDrawing (font, c);
                auto own = drawnBy == font;
                anyMissing = anyMissing || ! own;
                if (runs.empty() || ! (runs.back().font == drawnBy))
                    runs.push_back ({ drawnBy, {} });
                runs.back().text += juce::String::charToString (c);
            }
            // When no character needed the fallback, the runs are discarded so callers take the
            // plain single-font path.
            if (! anyMissing)
                runs.clear();
            return runs;
        }

        // Glyphs of the runs on one baseline, cut like GlyphArrangement's
        // curtailed line: a glyph that ends past maxWidth + 1 ends the line.
        juce::GlyphArrangement layOut (const juce::Font& font, const std::vector<Run>& runs,
                                       float maxWidth, bool useEllipsis)
        {
            juce::GlyphArrangement glyphs;
            // x is the pen position, moved by each finished run's full advance.
            float x = 0.0f;
            bool cut = false;
            for (auto& run : runs)
            {
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                run.font.getGlyphPositions (run.text, numbers, offsets);
                auto t = run.text.getCharPointer();
                for (int i = 0; i < numbers.size() && ! cut; ++i)
                {
                    // offsets holds one more entry than numbers, so i + 1 is the glyph's right
                    // edge. A glyph ending more than 1 px past maxWidth stops all later runs.
                    if (x + offsets[i + 1] > maxWidth + 1.0f)
                    {
                        cut = true;
                        break;
                    }
                    auto white = t.isWhitespace();
                    glyphs.addGlyph ({ run.font, t.getAndAdvance(), numbers[i], x + offsets[i], 0.0f,
                                       offsets[i + 1] - offsets[i], white });
                }
                if (cut)
                    break;
                x += offsets.getLast();
            }

            // The ellipsis is used only when the line was cut and at least three glyphs were
            // placed.
            if (cut && useEllipsis && glyphs.getNumGlyphs() >= 3)
            {
                auto dot = font.getStringWidthFloat (".");
                float at = 0.0f;
                // Glyphs are removed from the end until three dots fit from the removed glyph's
                // left edge. For maxWidth 50 and a dot 4 px wide, that edge must be at most 38.
                while (glyphs.getNumGlyphs() > 0)
                {
                    at = glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getLeft();
                    glyphs.removeRangeOfGlyphs (glyphs.getNumGlyphs() - 1, 1);
                    if (at + dot * 3.0f <= maxWidth)
                        break;
                }
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                font.getGlyphPositions (".", numbers, offsets);
                // Each dot is added only while its start is still within maxWidth.
                for (int i = 0; i < 3 && at <= maxWidth; ++i, at += dot)
                    glyphs.addGlyph ({ font, '.', numbers.getFirst(), at, 0.0f, dot, false });
            }
            return glyphs;
        }
    }

    bool hasGlyph (const juce::Font& font, juce::juce_wchar character)
    {
        if (juce::CharacterFunctions::isWhitespace (character))
            return true;
        auto typeface = font.getTypefacePtr();
        return typeface != nullptr && typefaceHasGlyph (*typeface, character);
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        auto runs = runsOf (font, text);
        if (runs.empty())
            return font.getStringWidthFloat (text);
        float width = 0.0f;
        for (auto& run : runs)
            width += run.font.getStringWidthFloat (run.text);
        return width;
    }

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, bool useEllipsis)
    {
        auto font = g.getCurrentFont();
        auto shown = oneLine (text, font, area.getWidth());
        auto runs = runsOf (font, shown);
        if (runs.empty())
        {
            g.drawText (shown, area, justification, useEllipsis);
            return;
        }

        auto glyphs = layOut (font, runs, area.getWidth(), useEllipsis);
        if (glyphs.getNumGlyphs() == 0)
            return;

        // Placed by the line box of the text's own font, so that a fallback
        // glyph with taller metrics does not move the line.
        auto last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1);
        // The line box uses the base font's ascent and height and runs from 0 to the last glyph's
        // right edge.
        juce::Rectangle<float> line (0.0f, -font.getAscent(), last.getRight(), font.getHeight());
        auto dx = area.getX();
        // Left justification is the default; centred and right shift by the space left over.
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            dx += (area.getWidth() - line.getWidth()) * 0.5f;
        else if (justification.testFlags (juce::Justification::right))
            dx += area.getWidth() - line.getRight();
        auto dy = area.getY();
        // Vertical placement is top, bottom, or otherwise centred on the line box.
        if (justification.testFlags (juce::Justification::top))
            dy -= line.getY();
        else if (justification.testFlags (juce::Justification::bottom))
            dy += area.getHeight() - line.getBottom();
        else
            dy += (area.getHeight() - line.getHeight()) * 0.5f - line.getY();
        // A count of -1 moves every glyph.
        glyphs.moveRangeOfGlyphs (0, -1, dx, dy);
        glyphs.draw (g);
    }
   #endif

    juce::String oneLine (const juce::String& text, const juce::Font& font, float maxWidth)
    {
        // No glyph of the kit's fonts advances less than 0.075 of the font's
        // height (the narrowest, an apostrophe, about 0.1), so a line of
        // maxWidth never shows more characters than this; one more keeps a
        // longer text overflowing, so that it is cut where it would be.
        const auto minAdvance = 0.075 * font.getHeight() * font.getHorizontalScale();
        // No limit when the advance is not positive or the width is infinite.
        auto limit = std::numeric_limits<int>::max();
        if (minAdvance > 0.0 && std::isfinite (maxWidth))
            limit = (int) juce::jmin (1.0e9, std::floor (juce::jmax (0.0, (double) maxWidth + 1.0) / minAdvance) + 2.0);
        return oneLine (text, limit);
    }

    juce::String oneLine (const juce::String& text, int maxCharacters)
    {
        return support::controlsAsSpaces (text, maxCharacters);
    }

    void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification, float minimumHorizontalScale)
    {
        // A scale of 0 or less uses JUCE's default minimum scale.
        const auto scale = minimumHorizontalScale > 0.0f ? minimumHorizontalScale
                                                         : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        // The width is divided by the scale because squeezed text fits more characters: 100 px at
        // 0.9 allows for about 111 px. The text is drawn on one line.
        g.drawFittedText (oneLine (text, g.getCurrentFont(), (float) area.getWidth() / scale),
                          area, justification, 1, scale);
    }

    juce::Font fallbackFontFor (const juce::Font& font)
    {
        auto fallback = fontOf (symbolTypeface(), font.getHeight());
        // The fallback copies the height and extra kerning only.
        fallback.setExtraKerningFactor (font.getExtraKerningFactor());
        return fallback;
    }

    juce::Font fontDrawing (const juce::Font& font, juce::juce_wchar character)
    {
        if (hasGlyph (font, character))
            return font;
        auto fallback = fallbackFontFor (font);
        // When the fallback lacks the character too, the original font is kept and draws its own
        // missing glyph.
        return hasGlyph (fallback, character) ? fallback : font;
    }
}

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::compat
{
#if JUCE_MAJOR_VERSION >= 8
    bool pinPlatformScaleToOne (juce::ComponentPeer& peer, juce::Component& topLevel)
    {
        // A peer that already has a custom scale is left as it is and false is returned.
        if (peer.getCustomPlatformScaleFactor().has_value())
            return false;
        peer.setCustomPlatformScaleFactor (1.0f);
        // The bounds are applied again so the peer resizes under the new scale.
        peer.setBounds (topLevel.getBounds(), false);
        return true;
    }
#else
    bool pinPlatformScaleToOne (juce::ComponentPeer&, juce::Component&)
    {
        // Before JUCE 8 nothing is changed and the result is always false.
        return false;
    }
#endif
}
