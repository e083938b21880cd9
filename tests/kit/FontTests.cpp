/*
 * Checks the kit's typeface table and its fallbacks. Each index 0..6 gives a fixed family and
 * style, made once per process. The tracking passed to typeface becomes the font's extra kerning
 * factor. Indexes outside the table, wrong file names, garbage and truncated font data give null
 * or the default font, which must still draw. inkedPixels draws text into a 120 × 30 image and
 * counts pixels with nonzero alpha, as proof that something visible was drawn.
 */
#include <gtest/gtest.h>

#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Resources.h"

namespace
{
    TEST (Fonts, EachIndexIsItsFamilyAndStyle)
    {
        // Indexed by typeface index: four condensed weights, then three regular-width ones.
        const std::pair<const char*, const char*> faces[] = {
            { "Barlow Condensed", "Regular" }, { "Barlow Condensed", "SemiBold" }, { "Barlow Condensed", "Bold" },
            { "Barlow Condensed", "Black" },   { "Barlow", "Regular" },            { "Barlow", "SemiBold" },
            { "Barlow", "Bold" },
        };
        for (int i = 0; i < zelk::numTypefaces; ++i)
        {
            auto face = zelk::typefacePtr (i);
            ASSERT_NE (face, nullptr) << i;
            EXPECT_EQ (face->getName(), faces[i].first) << i;
            EXPECT_EQ (face->getStyle(), faces[i].second) << i;
            // Asking for the same index again must return the very same object.
            EXPECT_EQ (zelk::typefacePtr (i).get(), face.get()) << "made once per process";
        }
    }

    TEST (Fonts, TrackingBecomesTheKerningFactor)
    {
        auto menu = zelk::typeface (2, 11.5f, 0.12f);
        EXPECT_EQ (menu.getTypefacePtr(), zelk::typefacePtr (2));
        EXPECT_EQ (menu.getTypefaceName(), "Barlow Condensed");
        EXPECT_EQ (menu.getTypefaceStyle(), "Bold");
        EXPECT_FLOAT_EQ (menu.getHeight(), 11.5f);
        EXPECT_FLOAT_EQ (menu.getExtraKerningFactor(), 0.12f);

        auto plain = zelk::typeface (4, 12.0f, 0.0f);
        EXPECT_EQ (plain.getTypefaceName(), "Barlow");
        EXPECT_FLOAT_EQ (plain.getHeight(), 12.0f);
        EXPECT_EQ (plain.getExtraKerningFactor(), 0.0f);

        // Tracking adds tracking x height after each letter.
        auto untracked = zelk::typeface (2, 11.5f, 0.0f);
        // "SAVE" has 4 letters, so the expected extra width is 4 × 0.12 × 11.5 = 5.52 px.
        EXPECT_NEAR (zelk::compat::textWidth (menu, "SAVE") - zelk::compat::textWidth (untracked, "SAVE"),
                     4 * 0.12f * 11.5f, 0.01f);
    }

    int inkedPixels (const juce::Font& font, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 0, 0, 120, 30, juce::Justification::centred);
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return inked;
    }

    TEST (Fonts, AnIndexOutsideTheSevenGivesTheDefaultFont)
    {
        // The indexes lie on both sides of the table, including the most negative int.
        for (int index : { -1, 7, 100, std::numeric_limits<int>::min() })
        {
            auto face = zelk::typefacePtr (index);
            ASSERT_NE (face, nullptr) << index;
            EXPECT_NE (face->getName(), "Barlow Condensed") << index;
            // More than 20 inked pixels shows the default font really draws text.
            EXPECT_GT (inkedPixels (zelk::typeface (index, 12.0f, 0.1f), "Text"), 20) << index;
        }
    }

    TEST (Fonts, MissingOrUnreadableFontFilesGiveTheDefaultFont)
    {
        EXPECT_NE (zelk::loadTypeface ("Barlow-Bold.ttf"), nullptr);
        // Only the exact file name loads. A lower-case name, a name without the extension, an
        // empty name and the resource symbol name are all refused.
        for (auto* name : { "barlow-bold.ttf", "Barlow-Bold", "", "BarlowBold_ttf" })
            EXPECT_EQ (zelk::loadTypeface (name), nullptr) << name;
        EXPECT_EQ (zelk::loadTypeface (nullptr), nullptr);

        const char garbage[] = "this is not a font file at all, only some text standing in for one";
        EXPECT_EQ (zelk::compat::typefaceFromFontFile (garbage, sizeof (garbage)), nullptr);
        EXPECT_EQ (zelk::compat::typefaceFromFontFile (nullptr, 100), nullptr);
        EXPECT_EQ (zelk::compat::typefaceFromFontFile (garbage, 0), nullptr);
        int size = 0;
        auto* bold = zelk::findFontResource ("BarlowBold_ttf", size);
        ASSERT_NE (bold, nullptr);
        // Data cut after 12 or 400 bytes must be refused outright.
        for (size_t cut : { (size_t) 12, (size_t) 400 })
            EXPECT_EQ (zelk::compat::typefaceFromFontFile (bold, cut), nullptr) << "cut at " << cut;
        // Cut in its glyph data, a font still opens; its lost glyphs must not crash the drawing.
        if (auto half = zelk::compat::typefaceFromFontFile (bold, (size_t) size / 2))
            inkedPixels (zelk::compat::fontOf (half, 12.0f), "Text with glyphs from the whole alphabet");

        // A set whose files are missing, unreadable or fine, entry by entry.
        zelk::TypefaceSet set ([&] (const char* file) -> juce::Typeface::Ptr {
            auto name = juce::String (file);
            if (name == "BarlowCondensed-Bold.ttf")
                return zelk::compat::typefaceFromFontFile (garbage, sizeof (garbage));
            if (name == "Barlow-Regular.ttf")
                return zelk::loadTypeface (file);
            return nullptr;
        });
        // Runs from -1 to numTypefaces, one index past each end. Every entry must be non-null and
        // must draw, and only index 4 may be Barlow.
        for (int i = -1; i <= zelk::numTypefaces; ++i)
        {
            auto face = set[i];
            ASSERT_NE (face, nullptr) << i;
            EXPECT_EQ (face->getName() == "Barlow", i == 4) << i;
            EXPECT_GT (inkedPixels (zelk::compat::fontOf (face, 12.0f), "Text"), 20) << i;
        }
        // fontOf with a null typeface must also give a font that draws.
        EXPECT_GT (inkedPixels (zelk::compat::fontOf (nullptr, 12.0f), "Text"), 20);
    }
}
