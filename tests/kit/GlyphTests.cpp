/*
 * Guards against empty boxes in drawn text. hasGlyph must tell real glyphs from the missing-glyph
 * box, and fontDrawing must pick, for each character, a font that has it: the kit face or the
 * symbol fallback. The compat drawText must draw fallback characters on the text's own baseline,
 * while drawing plain text exactly as JUCE does. textWidth must add up widths across both fonts.
 * kitSymbols and everyKitCharacter give the characters to check, and drawn and samePixels render
 * into a 160 × 40 image and compare the results.
 */
#include <gtest/gtest.h>

#include "kit/Compat.h"
#include "kit/Fonts.h"

// No text the kit draws may show an empty box: each character must be drawn by
// a font that has a glyph for it, the kit's own or the symbol font.
namespace
{
    using juce::String;

    // Everything the kit's texts use beyond plain ASCII: separators, ellipsis,
    // the close cross, arrows, stars, menu triangles and the tool key symbols.
    String kitSymbols()
    {
        // Kept as raw UTF-8. The tests walk it one code point at a time, so every symbol added
        // here is checked in every kit face and in the symbol font.
        return String::fromUTF8 ("\xc2\xb7\xe2\x80\xa6\xc3\x97\xe2\x80\xb9\xe2\x80\xba\xe2\x86\x92\xe2\x98\x85\xe2\x98\x86"
                                 "\xe2\x96\xb8\xe2\x96\xbe\xe2\x87\xa5\xe2\x9f\xb2\xe2\x86\xb6\xe2\x86\xb7\xe2\x98\xb0");
    }

    String everyKitCharacter()
    {
        String all;
        // Printable ASCII, 0x20 to 0x7e.
        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            all += String::charToString (c);
        return all + kitSymbols();
    }

    TEST (Glyphs, TheCheckTellsRealGlyphsFromTheMissingGlyphBox)
    {
        auto barlow = zelk::typeface (2, 14.0f, 0.0f);
        auto symbols = zelk::compat::fallbackFontFor (barlow);
        // Each row gives a character, whether Barlow has it, and whether the symbol font has it.
        const std::tuple<juce::juce_wchar, bool, bool> cases[] = {
            // character, in Barlow, in the symbol font
            { 'A', true, true },
            { ' ', true, true },
            { 0x2605, false, true }, // black star
            { 0x25b8, false, true }, // small right triangle
            { 0xe000, false, false }, // private use: no font has it
        };
        for (auto& [c, inBarlow, inSymbols] : cases)
        {
            EXPECT_EQ (zelk::compat::hasGlyph (barlow, c), inBarlow) << (int) c;
            EXPECT_EQ (zelk::compat::hasGlyph (symbols, c), inSymbols) << (int) c;
        }
    }

    TEST (Glyphs, EveryCharacterTheKitDrawsHasARealGlyphInEachKitFont)
    {
        auto text = everyKitCharacter();
        for (int index = 0; index < zelk::numTypefaces; ++index)
        {
            auto font = zelk::typeface (index, 12.0f, 0.08f);
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
            {
                auto c = t.getAndAdvance();
                // fontDrawing returns the font that will actually draw c, so the check holds
                // whichever font it chose.
                auto drawnBy = zelk::compat::fontDrawing (font, c);
                EXPECT_TRUE (zelk::compat::hasGlyph (drawnBy, c))
                    << "font " << index << " character U+" << String::toHexString ((int) c);
            }
        }
    }

    TEST (Glyphs, ToolKeySymbolsAreInTheSymbolFont)
    {
        // Taken from face 0. The symbol font itself must hold each kit symbol, without relying on
        // a further fallback.
        auto symbols = zelk::compat::fallbackFontFor (zelk::typeface (0, 15.0f, 0.0f));
        auto text = kitSymbols();
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            auto c = t.getAndAdvance();
            EXPECT_TRUE (zelk::compat::hasGlyph (symbols, c)) << "U+" << String::toHexString ((int) c);
        }
    }

    juce::Image drawn (const std::function<void (juce::Graphics&)>& draw)
    {
        // Cleared to transparent, so any nonzero alpha is ink.
        juce::Image image (juce::Image::ARGB, 160, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        draw (g);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Walks a's size only. Every image compared here comes from drawn, so all are 160 × 40.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    TEST (Glyphs, MissingCharactersAreDrawnInTheSymbolFontOnTheTextsLine)
    {
        auto barlow = zelk::typeface (2, 16.0f, 0.0f);
        auto symbols = zelk::compat::fallbackFontFor (barlow);
        juce::Rectangle<float> area (10.0f, 5.0f, 140.0f, 30.0f);
        auto star = String::fromUTF8 ("\xe2\x98\x85");

        // A lone star: exactly the symbol font's star where the line puts it.
        auto withFallback = drawn ([&] (juce::Graphics& g) {
            g.setFont (barlow);
            zelk::compat::drawText (g, star, area, juce::Justification::centredLeft, false);
        });
        // Draws the star in the symbol font on Barlow's baseline: centre y minus half of Barlow's
        // height plus its ascent. With the area spanning 5..35 and a height of 16, that is 12 plus
        // the ascent.
        auto inSymbols = drawn ([&] (juce::Graphics& g) {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (symbols, star, area.getX(),
                                  area.getCentreY() - barlow.getHeight() * 0.5f + barlow.getAscent());
            glyphs.draw (g);
        });
        auto boxInBarlow = drawn ([&] (juce::Graphics& g) {
            g.setFont (barlow);
            g.drawText (star, area, juce::Justification::centredLeft, false);
        });
        EXPECT_TRUE (samePixels (withFallback, inSymbols));
        // JUCE alone draws Barlow's missing-glyph box, which must differ from the fallback
        // drawing.
        EXPECT_FALSE (samePixels (withFallback, boxInBarlow));

        // Text the font has all of is drawn as JUCE draws it.
        for (auto just : { juce::Justification::centred, juce::Justification::centredRight, juce::Justification::topLeft })
        {
            auto ours = drawn ([&] (juce::Graphics& g) {
                g.setFont (barlow);
                zelk::compat::drawText (g, "SAVE AS", area, just, true);
            });
            auto juces = drawn ([&] (juce::Graphics& g) {
                g.setFont (barlow);
                g.drawText ("SAVE AS", area, just, true);
            });
            // For text that Barlow covers fully, the pixels must be identical at all three
            // justifications.
            EXPECT_TRUE (samePixels (ours, juces)) << (int) just;
        }
    }

    TEST (Glyphs, MixedTextIsMeasuredAndCurtailedAcrossFonts)
    {
        auto barlow = zelk::typeface (1, 11.0f, 0.08f);
        auto symbols = zelk::compat::fallbackFontFor (barlow);
        auto arrow = String::fromUTF8 (" \xe2\x86\x92 ");
        auto label = "A" + arrow + "B";
        // Expected width: "A", two spaces and "B" measured in Barlow, plus the arrow measured in
        // the symbol font, within 0.01 px.
        EXPECT_NEAR (zelk::compat::textWidth (barlow, label),
                     barlow.getStringWidthFloat ("A") + zelk::compat::textWidth (barlow, " ") * 2.0f
                         + symbols.getStringWidthFloat (String::fromUTF8 ("\xe2\x86\x92"))
                         + barlow.getStringWidthFloat ("B"),
                     0.01f);

        // Too long for its box with ellipsis: nothing is drawn past the box.
        auto longText = String::fromUTF8 ("FAVOURITES \xe2\x98\x85 AND MORE AND MORE AND MORE");
        juce::Rectangle<float> box (0.0f, 0.0f, 60.0f, 40.0f);
        auto image = drawn ([&] (juce::Graphics& g) {
            g.setFont (barlow);
            zelk::compat::drawText (g, longText, box, juce::Justification::centredLeft, true);
        });
        int inkedInside = 0, inkedOutside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                (x < 62 ? inkedInside : inkedOutside) += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        // More than 30 inked pixels inside shows the cut text was still drawn.
        EXPECT_GT (inkedInside, 30);
        EXPECT_EQ (inkedOutside, 0);
    }
}
