/*
 * Pixel and metric tests for the kit's drawing helpers: text editor styling, the field frame,
 * outer and inner shadows, anchored text, glyphs, the sigmoid, the top bar sheen and one-line text
 * cutting. Most tests draw through kittest::render into a small image and then probe single
 * pixels, either exactly or with near(), or count inked pixels in a region. The grey and
 * changedRows helpers let the sheen tests count the rows that differ from a uniform grey. The
 * one-line tests compare the compat drawing helpers with JUCE's own drawing, pixel by pixel, and
 * against a time budget.
 */
#include <gtest/gtest.h>

#include "HangGuard.h"
#include "Pixels.h"
#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    using kittest::near;

    TEST (TextBox, StyledWithTheKitsFontColoursAndIndents)
    {
        // Runs once without and once with the search icon. The icon only widens the left indent,
        // from 10 to 32.
        for (bool withIcon : { false, true })
        {
            juce::TextEditor editor;
            editor.setText ("Hall", false);
            zelk::styleTextEditor (editor, "Search presets", withIcon);
            auto font = editor.getFont();
            EXPECT_EQ (font.getTypefacePtr(), zelk::typefacePtr (1));
            EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.02f);
            EXPECT_EQ (editor.getTextToShowWhenEmpty(), "Search presets");
            EXPECT_EQ (editor.getLeftIndent(), withIcon ? 32 : 10);
            EXPECT_EQ (editor.getTopIndent(), 7);
            // The background and both outline colours are transparent, so the editor draws no
            // frame of its own. The failure message prints the id in hex.
            const std::pair<int, Colour> colours[] = {
                { juce::TextEditor::backgroundColourId, Colours::transparentBlack },
                { juce::TextEditor::outlineColourId, Colours::transparentBlack },
                { juce::TextEditor::focusedOutlineColourId, Colours::transparentBlack },
                { juce::TextEditor::textColourId, zelk::kThemeText },
                { juce::TextEditor::highlightColourId, Colour (0x33c9b98a) },
                { juce::CaretComponent::caretColourId, zelk::kThemeText },
            };
            for (auto& [id, colour] : colours)
                EXPECT_EQ (editor.findColour (id), colour) << std::hex << id;
        }
    }

    TEST (TextBox, EmptyBoxShowsThePlaceholderInTheFaintColour)
    {
        juce::TextEditor editor;
        zelk::styleTextEditor (editor, "MMMM", false);
        editor.setSize (200, 32);
        // The snapshot is taken at scale 4, so the 10 px indent becomes 40 image pixels and the 32
        // px height becomes 128. The region { 0, 0, 40, 128 } is therefore the whole indent.
        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 4.0f);
        // A tolerance of 2 allows for antialiased edges of the placeholder glyphs.
        EXPECT_TRUE (kittest::anyPixelNear (image, image.getBounds(), zelk::kThemeTextFaint, 2));
        EXPECT_EQ (kittest::inkedPixels (image, { 0, 0, 40, 128 }), 0) << "nothing left of the 10 px indent";
    }

    TEST (Drawing, FieldFrameIsAWellWithAFaintHairline)
    {
        auto ground = zelk::kCardNavy;
        auto image = kittest::render (100, 30, 1.0f, [&] (juce::Graphics& g) {
            g.fillAll (ground);
            zelk::drawFieldFrame (g, { 0.0f, 0.0f, 100.0f, 30.0f });
        });
        // The expected inside is the theme well at alpha 140 composed over the ground. The top row
        // is the theme line at alpha 26 composed over that well.
        auto well = kittest::over (zelk::kThemeWell.withAlpha ((juce::uint8) 140), ground);
        EXPECT_TRUE (near (image.getPixelAt (50, 15), well));
        EXPECT_TRUE (near (image.getPixelAt (50, 0), kittest::over (zelk::kThemeLine.withAlpha ((juce::uint8) 26), well)));
        // The corner pixel stays within 10 of the ground colour, so the frame leaves the very
        // corner almost uncovered.
        EXPECT_TRUE (near (image.getPixelAt (0, 0), ground, 10));
    }

    juce::Path square (float x, float y, float size)
    {
        juce::Path p;
        p.addRectangle (x, y, size, size);
        return p;
    }

    TEST (Drawing, ShadowIsHardUpToHalfAPixelOfRadius)
    {
        // The square covers 10..30 on both axes. drawShadow is called with 5 and 3, and the pixel
        // checks below show these shift the shadow right by 5 and down by 3.
        auto shadow = [] (float radius) {
            return kittest::render (60, 60, 1.0f, [&] (juce::Graphics& g) {
                zelk::drawShadow (g, square (10.0f, 10.0f, 20.0f), Colours::black, 5.0f, 3.0f, radius);
            });
        };
        // With radius 0.5 the shadow covers exactly x 15..34 and y 13..32. So (14,13), (35,20) and
        // (20,12) each lie one pixel outside it.
        auto hard = shadow (0.5f);
        EXPECT_EQ (hard.getPixelAt (15, 13), Colours::black);
        EXPECT_EQ (hard.getPixelAt (34, 32), Colours::black);
        EXPECT_EQ (hard.getPixelAt (14, 13).getAlpha(), 0);
        EXPECT_EQ (hard.getPixelAt (35, 20).getAlpha(), 0);
        EXPECT_EQ (hard.getPixelAt (20, 12).getAlpha(), 0);

        auto soft = shadow (0.6f); // a blur of radius 1 spreads past the edge
        // At radius 0.6, pixel 35, one past the hard edge, is partly inked. Pixel 40, five past,
        // stays clear.
        auto spread = soft.getPixelAt (35, 20).getAlpha();
        EXPECT_GT (spread, 0);
        EXPECT_LT (spread, 255);
        EXPECT_EQ (soft.getPixelAt (40, 20).getAlpha(), 0);
    }

    TEST (Drawing, InnerShadowStaysInsideItsShape)
    {
        auto image = kittest::render (60, 60, 1.0f, [] (juce::Graphics& g) {
            zelk::drawInnerShadow (g, square (10.0f, 10.0f, 40.0f), Colours::black, 0.0f, 2.0f, 0.0f);
        });
        // The edge moved down by 2 shades the top two rows inside.
        for (int x : { 10, 30, 49 })
        {
            // The checks at the left edge, the middle and the right edge each show rows 10 and 11
            // fully black and row 12 clear.
            EXPECT_EQ (image.getPixelAt (x, 10), Colours::black) << x;
            EXPECT_EQ (image.getPixelAt (x, 11), Colours::black) << x;
            EXPECT_EQ (image.getPixelAt (x, 12).getAlpha(), 0) << x;
        }
        // The sum of ink in the four 10 px margins around the 40 px square must be zero: nothing
        // drawn outside the shape.
        EXPECT_EQ (kittest::inkedPixels (image, { 0, 0, 60, 10 }) + kittest::inkedPixels (image, { 0, 50, 60, 10 })
                       + kittest::inkedPixels (image, { 0, 0, 10, 60 }) + kittest::inkedPixels (image, { 50, 0, 10, 60 }),
                   0);

        auto blurred = kittest::render (60, 60, 1.0f, [] (juce::Graphics& g) {
            zelk::drawInnerShadow (g, square (10.0f, 10.0f, 40.0f), Colours::black, 0.0f, 2.0f, 4.0f);
        });
        // With blur radius 4 the shade fades with depth: row 10 is darker than row 14, the centre
        // is untouched, and still nothing reaches above the shape.
        EXPECT_GT (blurred.getPixelAt (30, 10).getAlpha(), blurred.getPixelAt (30, 14).getAlpha());
        EXPECT_EQ (blurred.getPixelAt (30, 30).getAlpha(), 0);
        EXPECT_EQ (kittest::inkedPixels (blurred, { 0, 0, 60, 10 }), 0);
    }

    TEST (Drawing, TextAtIsAnchoredLeftCentreOrRight)
    {
        // align 0 starts the text at the anchor, 1 centres it on the anchor, and 2 ends it there.
        auto font = zelk::typeface (1, 11.0f, 0.08f);
        auto label = juce::String::fromUTF8 ("A \xe2\x86\x92 B");
        auto width = zelk::compat::textWidth (font, label);
        for (int align : { 0, 1, 2 })
        {
            const float anchor = 100.0f;
            auto image = kittest::render (200, 24, 1.0f, [&] (juce::Graphics& g) {
                zelk::drawTextAt (g, label, anchor, 0.0f, 24.0f, align, font, Colours::white);
            });
            // Finds the leftmost and rightmost inked columns over the whole image. right stays -1
            // if nothing is drawn.
            int left = 200, right = -1;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 200; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 0)
                        left = juce::jmin (left, x), right = juce::jmax (right, x);
            // For example, with a text width w and align 1, the ink should start near 100 - w/2
            // and end near 100 + w/2.
            auto start = anchor - (align == 1 ? width * 0.5f : align == 2 ? width : 0.0f);
            // Ink sits within the advance, give or take side bearings and tracking.
            EXPECT_NEAR ((float) left, start, 2.0f) << align;
            EXPECT_NEAR ((float) right + 1.0f, start + width, 3.0f) << align;
        }
    }

    TEST (Drawing, GlyphOfNullDrawsNothing)
    {
        auto image = kittest::render (30, 30, 1.0f, [] (juce::Graphics& g) {
            // Both a null pointer and an empty string must draw nothing.
            zelk::drawGlyph (g, { 0.0f, 0.0f, 30.0f, 30.0f }, Colours::white, nullptr, 15.0f);
            zelk::drawGlyph (g, { 0.0f, 0.0f, 30.0f, 30.0f }, Colours::white, "", 15.0f);
        });
        EXPECT_EQ (kittest::inkedPixels (image, image.getBounds()), 0);
    }

    TEST (Drawing, SigmoidIsTheLogisticCurve)
    {
        // The four checks fit 1/(1+exp(-x/k)). At x = k the result is 1/(1+e^-1). At x = ±1 with k
        // = 0.012, x/k is about ±83, so the curve is within 1e-6 of 0 and 1.
        EXPECT_FLOAT_EQ (zelk::sigmoid (0.0f, 0.012f), 0.5f);
        EXPECT_NEAR (zelk::sigmoid (0.012f, 0.012f), 1.0f / (1.0f + std::exp (-1.0f)), 1e-6);
        EXPECT_NEAR (zelk::sigmoid (-1.0f, 0.012f), 0.0f, 1e-6);
        EXPECT_NEAR (zelk::sigmoid (1.0f, 0.012f), 1.0f, 1e-6);
    }

    juce::Image grey (int w, int h, juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        // Uninitialised, then fully cleared to opaque mid grey. The format can be chosen so the
        // sheen can also be tried on an RGB image.
        juce::Image image (format, w, h, false);
        image.clear (image.getBounds(), Colour (0xff808080));
        return image;
    }

    // Counts the rows that hold at least one pixel other than the grey. The break moves on to the
    // next row at its first changed pixel.
    int changedRows (const juce::Image& image)
    {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != Colour (0xff808080))
                {
                    ++rows;
                    break;
                }
        return rows;
    }

    TEST (TopBarSheen, BandsAndRampOnTheTopRows)
    {
        // Values worked out from the sheen's weights for 100 x 4 images: black
        // shows the brightening (red a little more than green, green than
        // blue), white the darkening of the left part.
        auto sheened = [] (Colour base) {
            juce::Image image (juce::Image::ARGB, 100, 4, false);
            image.clear (image.getBounds(), base);
            // A row count of -1 treats every row, as the first row-count case below shows.
            zelk::topBarSheen (image, -1);
            return image;
        };
        auto black = sheened (Colours::black), white = sheened (Colours::white);
        // Each probe gives an image, x, y and the exact ARGB value expected. Any change to the
        // sheen's weights shifts these values.
        const std::tuple<const juce::Image*, int, int, juce::uint32> probes[] = {
            { &black, 73, 0, 0xff171716 }, // first band, top row
            { &black, 90, 0, 0xff21201f }, // second band, top row
            { &black, 90, 3, 0xff1c1b1a }, // the same, bottom row: weaker
            { &black, 99, 0, 0xff111010 }, // right edge, past the band
            { &black, 60, 0, 0xff000000 }, // between ramp and band: too little to show
            { &white, 5, 0, 0xfff9f9f9 },  // left part: darkened
            { &white, 20, 0, 0xfffafafa },
            { &white, 90, 0, 0xffffffff },
        };
        for (auto& [image, x, y, expected] : probes)
            EXPECT_EQ (image->getPixelAt (x, y), Colour (expected))
                << x << "," << y << " " << image->getPixelAt (x, y).toDisplayString (true);
    }

    TEST (TopBarSheen, RowsTreatedAndPixelsLeftAlone)
    {
        // Each pair is the rows argument and the rows expected to change in a 10-row image. -1
        // gives all 10, 25 is held to 10, 3 gives 3 and 0 gives none.
        const std::pair<int, int> cases[] = { { -1, 10 }, { 3, 3 }, { 25, 10 }, { 10, 10 }, { 0, 0 } };
        for (auto& [rows, changed] : cases)
        {
            auto image = grey (60, 10);
            zelk::topBarSheen (image, rows);
            EXPECT_EQ (changedRows (image), changed) << rows;
        }

        // An image without alpha is treated as well, on all of its rows.
        auto rgb = grey (60, 10, juce::Image::RGB);
        zelk::topBarSheen (rgb, -1);
        EXPECT_EQ (changedRows (rgb), 10);

        // A transparent image with one half-transparent pixel at x 45.
        juce::Image clear (juce::Image::ARGB, 60, 4, true);
        clear.setPixelAt (45, 0, Colour (0x80808080));
        zelk::topBarSheen (clear, -1);
        EXPECT_EQ (clear.getPixelAt (44, 0), Colour (0x00000000)) << "a fully transparent pixel stays as it is";
        // The half-transparent pixel keeps its alpha of 0x80, and its red rises above 0x80.
        EXPECT_EQ (clear.getPixelAt (45, 0).getAlpha(), 0x80);
        EXPECT_GT (clear.getPixelAt (45, 0).getRed(), 0x80);

        // A default-constructed image has no pixels.
        juce::Image empty;
        zelk::topBarSheen (empty, -1); // nothing to do, nothing to crash
    }

    //==========================================================================
    // One line of text: control characters as spaces, and laid out no
    // further than the line can show.
    TEST (OneLine, ControlCharactersBecomeSpaces)
    {
        // A width of 1000 is wide enough that none of these texts is cut, so only the replacement
        // of control characters shows.
        const auto font = zelk::typeface (1, 16.0f, 0.03f);
        struct Case { const char* text; const char* shown; };
        // Each control character becomes exactly one space: CR LF gives two spaces, ESC leaves its
        // following "[2J", DEL gives one space, and each two-byte C1 control gives one space. In
        // the last case none of the characters is a control, so the text comes back unchanged.
        const Case cases[] {
            { "Plate", "Plate" },
            { "Two\nlines", "Two lines" },
            { "CR\r\nLF", "CR  LF" },
            { "Tab\there", "Tab here" },
            { "Bell\x07 esc\x1b[2J del\x7f", "Bell  esc [2J del " },
            { "C1\xc2\x85next \xc2\x9f", "C1 next  " },
            { "Caf\xc3\xa9 \xe2\x98\x85 \xc2\xa0kept", "Caf\xc3\xa9 \xe2\x98\x85 \xc2\xa0kept" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (zelk::compat::oneLine (juce::String::fromUTF8 (c.text), font, 1000.0f), juce::String::fromUTF8 (c.shown))
                << c.text;

        // Text with nothing to change is handed back as it is.
        const juce::String plain ("Big Hall");
        // Equal buffer addresses prove the same string was returned without a copy.
        EXPECT_EQ (zelk::compat::oneLine (plain, font, 1000.0f).getCharPointer().getAddress(), plain.getCharPointer().getAddress());

        // The overload taking a count keeps at most that many characters after replacement.
        // "a\nbcdef" becomes "a bcdef" and is cut to "a b". A count of 0 gives an empty string.
        EXPECT_EQ (zelk::compat::oneLine ("a\nbcdef", 3), "a b");
        EXPECT_EQ (zelk::compat::oneLine ("abc", 0), "");
    }

    // The cut rests on this: no character a name is made of advances less
    // than 0.075 of the font's height, in any of the kit's faces.
    TEST (OneLine, NoGlyphIsNarrowerThanTheCutAssumes)
    {
        // All seven kit faces at height 20, plus the fallback font. The bound is therefore 0.075 ×
        // 20 = 1.5 px.
        std::vector<juce::Font> fonts;
        for (int index = 0; index < 7; ++index)
            fonts.push_back (zelk::typeface (index, 20.0f, 0.0f));
        fonts.push_back (zelk::compat::fallbackFontFor (fonts.front()));

        for (const auto& font : fonts)
            for (juce::juce_wchar c = 0x20; c < 0x250; ++c)
            {
                // Controls are spaces by then; a soft hyphen is a format mark with no width.
                if ((c >= 0x7f && c <= 0x9f) || c == 0xad)
                    continue;
                const auto ch = juce::String::charToString (c);
                EXPECT_GE (zelk::compat::textWidth (font, ch), 0.075f * font.getHeight())
                    << font.getTypefaceName() << " U+" << juce::String::toHexString ((int) c);
            }
    }

    // Text cut to what shows draws the very pixels of the whole text: the
    // same glyphs, the same ellipsis, at every placement.
    TEST (OneLine, ACutLineDrawsLikeTheWholeOne)
    {
        // 400 repeats run far past the 280 px box, so the cut really drops text.
        const auto whole = juce::String::repeatedString ("Long hall with a dark tail, ", 400);
        const auto same = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };

        for (int index : { 1, 2, 4 })
            for (float height : { 8.5f, 12.5f, 19.0f })
                for (auto j : { juce::Justification::centredLeft, juce::Justification::centred, juce::Justification::centredRight })
                {
                    const auto font = zelk::typeface (index, height, 0.06f);
                    // cut picks the compat helper over JUCE's call. fitted picks the fitted
                    // drawing, with one line and a minimum scale of 0.7.
                    const auto draw = [&] (bool cut, bool fitted)
                    {
                        // Rendered at scale 2, so differences below a pixel in glyph placement
                        // still change the pixels.
                        return kittest::render (300, 30, 2.0f, [&] (juce::Graphics& g) {
                            g.setFont (font);
                            g.setColour (Colours::white);
                            if (fitted)
                                cut ? zelk::compat::drawFittedLine (g, whole, { 10, 0, 280, 30 }, j, 0.7f)
                                    : g.drawFittedText (whole, { 10, 0, 280, 30 }, j, 1, 0.7f);
                            else
                                cut ? zelk::compat::drawText (g, whole, { 10.0f, 0.0f, 280.0f, 30.0f }, j, true)
                                    : g.drawText (whole, juce::Rectangle<float> { 10.0f, 0.0f, 280.0f, 30.0f }, j, true);
                        });
                    };
                    // Must match for every face, height and justification. The message prints all
                    // three so a failing case can be found.
                    EXPECT_TRUE (same (draw (true, false), draw (false, false))) << index << " " << height << " " << (int) j;
                    EXPECT_TRUE (same (draw (true, true), draw (false, true))) << index << " fitted " << height << " " << (int) j;
                }
    }

    TEST (OneLine, AVeryLongLineCostsLittle)
    {
        // 20000 repeats give 200000 characters in the text.
        const auto whole = juce::String::repeatedString ("Long hall ", 20000);
        juce::Image image (juce::Image::ARGB, 400, 30, true);
        juce::Graphics g (image);
        g.setFont (zelk::typeface (1, 16.0f, 0.03f));
        g.setColour (Colours::white);
        const auto tenLines = [&] (const juce::String& text) {
            // text is captured by value, so the closure keeps its own string after tenLines
            // returns. g is captured by reference to the one image-backed context.
            return [&g, text] {
                for (int i = 0; i < 10; ++i)
                {
                    zelk::compat::drawText (g, text, { 0.0f, 0.0f, 400.0f, 30.0f }, juce::Justification::centredLeft, true);
                    zelk::compat::drawFittedLine (g, text, { 0, 0, 400, 30 }, juce::Justification::centred, 0.7f);
                }
            };
        };
        // The same drawn with a line that overflows the width a little, in this run.
        const auto plainMs = quarne::test::plainCostMs (tenLines (juce::String::repeatedString ("Long hall ", 8)), "ten short lines");
        // The long run may cost less than ten times the short one only if the cut keeps the work
        // near what the 400 px box can show.
        const auto took = quarne::test::leastCostMs (3, [] {}, tenLines (whole), "ten long lines");
        EXPECT_LT (took, 10.0 * plainMs) << "processor time in ms against " << plainMs << " for short lines";
    }
}
