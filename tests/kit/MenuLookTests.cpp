/*
 * Pixel and value tests for MenuLook, the kit's popup menu look, and for the item builders
 * menuItem, subMenuItem and tipRow. Rows are drawn through drawPopupMenuItemWithOptions and
 * checked by sampling pixels against composited colours or by comparing whole regions with the
 * same text drawn by hand through drawMenuText. Other tests cover the separator, section header,
 * panel background, ideal sizes and the colour ids MenuLook shares with ZelkLookAndFeel. The
 * TipRow tests require the wrapper to measure and paint exactly like the plain row it shows.
 */
#include <gtest/gtest.h>

#include "Pixels.h"
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Looks.h"
#include "kit/MenuItems.h"
#include "kit/Theme.h"

namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    using kittest::near;

    // Every row here is 220 by 21 logical pixels, the height the look reports for a normal item.
    constexpr int rowW = 220, rowH = 21;

    // Draws one row with a fresh MenuLook over a background that defaults to transparent, so a row
    // that paints nothing reads back as alpha 0; options are left empty.
    juce::Image drawRow (const juce::PopupMenu::Item& item, bool highlighted, float scale = 1.0f,
                         Colour background = {}, int height = rowH)
    {
        zelk::MenuLook look;
        return kittest::render (rowW, height, scale, [&] (juce::Graphics& g) {
            g.fillAll (background);
            look.drawPopupMenuItemWithOptions (g, { 0, 0, rowW, height }, highlighted, item, {});
        });
    }

    juce::PopupMenu::Item item (const juce::String& text, const juce::String& hint, bool enabled, bool ticked)
    {
        return zelk::menuItem (text, hint, nullptr, enabled, ticked);
    }

    // A tick paints a dark fill and a kMenuTick bar, highlight paints a faint line-colour fill in
    // both places, and a tick outranks highlight and stays on a disabled row.
    TEST (MenuLook, RowFillsFollowTickHighlightAndEnabled)
    {
        const Colour none, tickFill = Colours::black.withAlpha ((juce::uint8) 56),
                           highlight = zelk::kThemeLine.withAlpha ((juce::uint8) 13);
        struct Case
        {
            bool ticked, highlighted, enabled;
            Colour fill, bar;
        };
        const Case cases[] = {
            { false, false, true, none, none },
            { false, true, true, highlight, highlight },
            { false, true, false, none, none }, // a disabled row never lights up
            { true, false, true, tickFill, zelk::kMenuTick },
            { true, true, true, tickFill, zelk::kMenuTick },
            { true, true, false, tickFill, zelk::kMenuTick },
        };
        for (auto& c : cases)
        {
            auto image = drawRow (item ({}, {}, c.enabled, c.ticked), c.highlighted);
            SCOPED_TRACE (testing::Message() << "ticked " << c.ticked << " highlighted " << c.highlighted << " enabled " << c.enabled);
            // The bar is the two leftmost columns, sampled top, middle and bottom; a bar as faint
            // as the highlight, alpha 13, gets tolerance 12, stronger ones 2.
            for (int x : { 0, 1 })
                for (int y : { 0, 10, 20 })
                    EXPECT_TRUE (near (image.getPixelAt (x, y), c.bar, c.bar.getAlpha() < 32 ? 12 : 2)) << x << "," << y << " " << image.getPixelAt (x, y).toDisplayString (true);
            // A faint pixel read back unpremultiplied keeps its alpha but not all of its colour.
            auto tolerance = c.fill.getAlpha() < 32 ? 12 : 2;
            // Fill points start at x 2, just right of the bar, and reach the bottom-right pixel;
            // alpha is also compared exactly, since the loose colour tolerance alone would accept
            // a different faint alpha.
            for (auto [x, y] : { std::pair { 2, 10 }, { 110, 0 }, { 110, 10 }, { 219, 20 } })
                EXPECT_TRUE (near (image.getPixelAt (x, y), c.fill, tolerance) && image.getPixelAt (x, y).getAlpha() == c.fill.getAlpha()) << x << "," << y << " " << image.getPixelAt (x, y).toDisplayString (true);
        }
    }

    // A separator ignores the item's text, tick and highlight and draws only two one-pixel lines
    // across the row, inset six pixels at each end.
    TEST (MenuLook, SeparatorIsADarkLineOverAFaintGoldOne)
    {
        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        separator.text = "ignored";
        separator.isTicked = true;
        // y0 = height / 2 gives 4 for 9, 10 for 21 and 5 for 10, so the lines fall on rows 4-5,
        // 10-11 and 5-6.
        for (int height : { 9, 21, 10 })
        {
            auto image = drawRow (separator, true, 1.0f, {}, height);
            auto y0 = height / 2;
            SCOPED_TRACE (height);
            // The dark line runs from x 6 to rowW - 7, here 213, in black at alpha 135; the line
            // beneath is the theme line colour at alpha 18.
            EXPECT_TRUE (near (image.getPixelAt (6, y0), Colours::black.withAlpha ((juce::uint8) 135)));
            EXPECT_TRUE (near (image.getPixelAt (rowW - 7, y0), Colours::black.withAlpha ((juce::uint8) 135)));
            EXPECT_TRUE (near (image.getPixelAt (100, y0 + 1), zelk::kThemeLine.withAlpha ((juce::uint8) 18), 8));
            EXPECT_EQ (image.getPixelAt (100, y0 + 1).getAlpha(), 18);
            int inkedElsewhere = 0;
            // Every pixel outside the two lines, including columns 0-5 and 214-219 of those rows,
            // must stay transparent.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < rowW; ++x)
                    if (! ((y == y0 || y == y0 + 1) && x >= 6 && x < rowW - 6))
                        inkedElsewhere += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            EXPECT_EQ (inkedElsewhere, 0);
        }
    }

    // The colour of a glyph's inside: text over its shadow over the row.
    Colour textInside (Colour text, Colour row)
    {
        // The shadow's alpha is 0.55 of the text's, so dimmed text casts a lighter shadow: text at
        // alpha 102, 0.4, gives black at about 0.22.
        auto shadow = Colours::black.withAlpha (text.getFloatAlpha() * 0.55f);
        return kittest::over (text, kittest::over (shadow, row));
    }

    // Text is kMenuText, kMenuTextHighlight when ticked and kMenuTextDim at alpha 102 when
    // disabled; the hint is kThemeHighlight only for the exact text "ON", otherwise kMenuTextDim
    // at 140, enabled or not.
    TEST (MenuLook, TextAndHintColours)
    {
        const Colour panel = zelk::kMenuPanelBottom;
        const Colour dim = zelk::kMenuTextDim.withAlpha ((juce::uint8) 102);
        const Colour hintDim = zelk::kMenuTextDim.withAlpha ((juce::uint8) 140);
        struct Case
        {
            bool enabled, ticked;
            const char* hint;
            Colour text, hintColour;
        };
        const Case cases[] = {
            { true, false, "OFF", zelk::kMenuText, hintDim },
            { true, false, "ON", zelk::kMenuText, zelk::kThemeHighlight },
            { true, false, "on", zelk::kMenuText, hintDim }, // only "ON" exactly lights up
            { true, true, "Ctrl+Z", zelk::kMenuTextHighlight, hintDim },
            { false, false, "ON", dim, zelk::kThemeHighlight },
            { false, true, "OFF", dim, hintDim },
        };
        // Drawn at 4x over the panel colour so glyph interiors are wide enough to hold the pure
        // composited colour.
        const float scale = 4.0f;
        for (auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "enabled " << c.enabled << " ticked " << c.ticked << " hint " << c.hint);
            auto image = drawRow (item ("MMMM", c.hint, c.enabled, c.ticked), true, scale, panel);
            auto row = image.getPixelAt (image.getWidth() - 2, image.getHeight() / 2); // clear of any text
            // Every row is drawn highlighted, yet the fill follows the first test: the tick fill
            // wins, a disabled row gets none, otherwise the highlight shows.
            EXPECT_TRUE (near (row, kittest::over (c.ticked ? Colours::black.withAlpha ((juce::uint8) 56)
                                                     : c.enabled ? zelk::kThemeLine.withAlpha ((juce::uint8) 13) : Colour(),
                                                   panel)));
            // The label is sought in the left half and the hint in the right quarter, so the two
            // colours cannot be mistaken for each other.
            auto left = juce::Rectangle<int> (0, 0, image.getWidth() / 2, image.getHeight());
            auto right = juce::Rectangle<int> (image.getWidth() * 3 / 4, 0, image.getWidth() / 4, image.getHeight());
            EXPECT_TRUE (kittest::anyPixelNear (image, left, textInside (c.text, row), 3));
            EXPECT_TRUE (kittest::anyPixelNear (image, right, textInside (c.hintColour, row), 3));
        }
    }

    // The row's hint region drawn by the look against the same text drawn by hand.
    void expectHintDrawnAs (const juce::PopupMenu::Item& row, const juce::String& expected)
    {
        // Rendered at 2x into 440 by 42 pixels; the reference uses the same 9-pixel inset at both
        // ends, left-aligned text at 11.5 and right-aligned hint at 10.
        auto image = drawRow (row, false, 2.0f);
        auto reference = kittest::render (rowW, rowH, 2.0f, [&] (juce::Graphics& g) {
            zelk::drawMenuText (g, row.text, { 9.0f, 0.0f, rowW - 18.0f, rowH }, juce::Justification::centredLeft,
                                zelk::kMenuText, 11.5f);
            zelk::drawMenuText (g, expected, { 9.0f, 0.0f, rowW - 18.0f, rowH }, juce::Justification::centredRight,
                                zelk::kMenuTextDim.withAlpha ((juce::uint8) 140), 10.0f);
        });
        EXPECT_TRUE (kittest::samePixels (image, reference, image.getBounds())) << expected;
        // At 2x the rectangle from x rowW is the right half, where the hint lies, so this fails if
        // both images were blank there.
        EXPECT_GT (kittest::inkedPixels (image, { rowW, 0, rowW, rowH * 2 }), 10);
    }

    // Submenu rows show their hint in upper case, a space and the triangle, or the triangle alone
    // when there is no hint; plain items just upper-case their hint.
    TEST (MenuLook, SubMenuRowsEndInATriangle)
    {
        juce::PopupMenu sub;
        sub.addItem ("Inner", nullptr);
        auto triangle = juce::String::fromUTF8 ("\xe2\x96\xb8");
        expectHintDrawnAs (zelk::subMenuItem ("Window size", sub, {}), triangle);
        expectHintDrawnAs (zelk::subMenuItem ("Window size", sub, "100 %"), "100 % " + triangle);
        expectHintDrawnAs (zelk::subMenuItem ("Presets", sub, "recent"), "RECENT " + triangle);
        expectHintDrawnAs (item ("Tooltips", "Off", true, false), "OFF");
    }

    TEST (MenuLook, MenuTextIsUpperCaseWithAShadowOnePixelUp)
    {
        auto draw = [] (const juce::String& text, Colour colour) {
            return kittest::render (120, 24, 4.0f, [&] (juce::Graphics& g) {
                zelk::drawMenuText (g, text, { 4.0f, 2.0f, 110.0f, 20.0f }, juce::Justification::centredLeft, colour, 11.5f);
            });
        };
        // Lower and upper case render identically, so drawMenuText upper-cases before drawing.
        EXPECT_TRUE (kittest::samePixels (draw ("Save as", zelk::kMenuText), draw ("SAVE AS", zelk::kMenuText), { 0, 0, 480, 96 }));

        // The shadow: black at 0.55 of the text's alpha, the text's shape moved up.
        auto image = draw ("I", zelk::kMenuText);
        // Finds the topmost inked row, which belongs to the shadow since it lies above the text.
        int top = -1;
        for (int y = 0; y < image.getHeight() && top < 0; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0) { top = y; break; }
        ASSERT_GE (top, 0);
        // At 4x the one-pixel shadow offset spans four rows: the first three show shadow black at
        // 0.55, and from top + 5 the text itself shows.
        EXPECT_TRUE (kittest::anyPixelNear (image, { 0, top, 480, 3 }, Colours::black.withAlpha (0.55f), 2));
        EXPECT_TRUE (kittest::anyPixelNear (image, { 0, top + 5, 480, 40 }, zelk::kMenuText, 1));

        auto faint = draw ("I", zelk::kMenuText.withAlpha (0.4f));
        // The shadow follows the text's alpha: text at 0.4 gives black at 0.4 × 0.55 = 0.22.
        EXPECT_TRUE (kittest::anyPixelNear (faint, { 0, top, 480, 3 }, Colours::black.withAlpha (0.4f * 0.55f), 2));

        // Too long for its area: cut with an ellipsis, nothing drawn past the area.
        auto cut = kittest::render (120, 24, 1.0f, [] (juce::Graphics& g) {
            zelk::drawMenuText (g, "A rather long menu text that cannot fit", { 4.0f, 2.0f, 60.0f, 20.0f },
                                juce::Justification::centredLeft, zelk::kMenuText, 11.5f);
        });
        // The area ends at x 64; nothing may be inked from x 66 on, leaving two pixels for
        // antialiasing, while more than 40 inked pixels prove the cut text still drew.
        EXPECT_EQ (kittest::inkedPixels (cut, { 66, 0, 54, 24 }), 0);
        EXPECT_GT (kittest::inkedPixels (cut, { 0, 0, 66, 24 }), 40);
    }

    // Width is the upper-cased text's width in typeface 2 at 11.5 with 0.12 kerning, rounded, plus
    // 90; height is 21 whatever the text, an empty string included, and the 40 passed as standard
    // height does not change it.
    TEST (MenuLook, IdealSizesAndBorder)
    {
        zelk::MenuLook look;
        for (auto* text : { "Save", "Load preset file\xe2\x80\xa6", "A", "" })
        {
            auto s = juce::String::fromUTF8 (text);
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (s, false, 40, w, h, {});
            EXPECT_EQ (w, juce::roundToInt (zelk::compat::textWidth (zelk::typeface (2, 11.5f, 0.12f), s.toUpperCase())) + 90) << s;
            EXPECT_EQ (h, 21) << s;
        }
        int w = 0, h = 0;
        // A separator measures 50 by 9 whatever its text; the popup border is 10.
        look.getIdealPopupMenuItemSizeWithOptions ("Separator text", true, 40, w, h, {});
        EXPECT_EQ (w, 50);
        EXPECT_EQ (h, 9);
        EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions ({}), 10);

        // The menu font must be the same typeface, height and kerning the width formula above
        // uses.
        auto font = look.getPopupMenuFont();
        EXPECT_EQ (font.getTypefacePtr(), zelk::typefacePtr (2));
        EXPECT_FLOAT_EQ (font.getHeight(), 11.5f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.12f);
    }

    // A section header is the upper-cased title in kMenuTextDim at size 9, with the same 9-pixel
    // inset as a row.
    TEST (MenuLook, SectionHeaderIsSmallDimText)
    {
        zelk::MenuLook look;
        auto image = kittest::render (rowW, rowH, 1.0f, [&] (juce::Graphics& g) {
            look.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, rowW, rowH }, "Window size", {});
        });
        auto reference = kittest::render (rowW, rowH, 1.0f, [&] (juce::Graphics& g) {
            zelk::drawMenuText (g, "WINDOW SIZE", { 9.0f, 0.0f, rowW - 18.0f, rowH }, juce::Justification::centredLeft,
                                zelk::kMenuTextDim, 9.0f);
        });
        EXPECT_TRUE (kittest::samePixels (image, reference, image.getBounds()));
        EXPECT_GT (kittest::inkedPixels (image, image.getBounds()), 20);
    }

    TEST (MenuLook, PanelIsARoundedGlassWithDarkBorder)
    {
        zelk::MenuLook look;
        const int w = 200, h = 120;
        auto image = kittest::render (w, h, 1.0f, [&] (juce::Graphics& g) {
            look.drawPopupMenuBackgroundWithOptions (g, w, h, {});
        });
        // Corners are transparent and the four edge midpoints show kMenuBorder.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // round corner
        EXPECT_EQ (image.getPixelAt (w - 1, h - 1).getAlpha(), 0);
        for (auto [x, y] : { std::pair { w / 2, 0 }, { w / 2, h - 1 }, { 0, h / 2 }, { w - 1, h / 2 } })
            EXPECT_TRUE (near (image.getPixelAt (x, y), zelk::kMenuBorder)) << x << "," << y;
        // Near the bottom the gradient has reached the darker navy at 0.9.
        auto bottom = image.getPixelAt (w - 20, h - 4);
        // 0.9 × 255 = 229.5, so the alpha is checked against 230 with room for the gradient's
        // step.
        EXPECT_NEAR (bottom.getAlpha(), 230, 6);
        EXPECT_TRUE (near (bottom.withAlpha ((juce::uint8) 255), zelk::kMenuPanelBottom, 8)) << bottom.toDisplayString (true);
        // The top hairline is brighter than the panel under it.
        EXPECT_GT (image.getPixelAt (w / 2, 1).getBrightness(), image.getPixelAt (w / 2, 4).getBrightness());
    }

    // MenuLook reports the same base colours as ZelkLookAndFeel plus its own popup colours; the
    // slider track is amber at 153, 0.6 of 255, and the menu background kMenuBackground at 230.
    TEST (Looks, ColourIdsOfTheKitLooks)
    {
        zelk::ZelkLookAndFeel base;
        zelk::MenuLook menu;
        const std::pair<int, Colour> baseColours[] = {
            { juce::ResizableWindow::backgroundColourId, zelk::kThemeNight },
            { juce::Slider::thumbColourId, zelk::kThemeAmber },
            { juce::Slider::trackColourId, zelk::kThemeAmber.withAlpha ((juce::uint8) 153) },
            { juce::Slider::rotarySliderFillColourId, zelk::kThemeAmber },
            { juce::ToggleButton::tickColourId, zelk::kThemeAmber },
            { juce::TooltipWindow::backgroundColourId, zelk::kTooltipBackground },
            { juce::TooltipWindow::textColourId, zelk::kTooltipText },
            { juce::TooltipWindow::outlineColourId, Colours::transparentBlack },
        };
        for (auto& [id, colour] : baseColours)
        {
            EXPECT_EQ (base.findColour (id), colour) << std::hex << id;
            EXPECT_EQ (menu.findColour (id), colour) << std::hex << id;
        }
        const std::pair<int, Colour> menuColours[] = {
            { juce::PopupMenu::backgroundColourId, zelk::kMenuBackground.withAlpha ((juce::uint8) 230) },
            { juce::PopupMenu::textColourId, zelk::kMenuText },
            { juce::PopupMenu::highlightedTextColourId, zelk::kMenuTextHighlight },
            { juce::PopupMenu::highlightedBackgroundColourId, zelk::kThemeLine.withAlpha ((juce::uint8) 13) },
        };
        for (auto& [id, colour] : menuColours)
            EXPECT_EQ (menu.findColour (id), colour) << std::hex << id;

        // The V4 colour scheme is set too, so juce components that read it get amber, ink and
        // paper.
        auto scheme = base.getCurrentColourScheme();
        using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
        EXPECT_EQ (scheme.getUIColour (UI::highlightedFill), zelk::kThemeAmber);
        EXPECT_EQ (scheme.getUIColour (UI::menuBackground), zelk::kThemeInk);
        EXPECT_EQ (scheme.getUIColour (UI::defaultText), zelk::kThemePaper);
    }

    // menuItem takes text, hint, action, enabled and ticked in that order; the hint travels as
    // shortcutKeyDescription.
    TEST (MenuItems, BuildersCarryTextHintActionAndFlags)
    {
        int runs = 0;
        auto i = zelk::menuItem ("Tooltips", "ON", [&] { ++runs; }, false, true);
        EXPECT_EQ (i.text, "Tooltips");
        EXPECT_EQ (i.shortcutKeyDescription, "ON");
        EXPECT_FALSE (i.isEnabled);
        EXPECT_TRUE (i.isTicked);
        ASSERT_TRUE (i.action != nullptr);
        i.action();
        EXPECT_EQ (runs, 1);

        juce::PopupMenu sub;
        sub.addItem ("One", nullptr);
        // subMenuItem stores a copy of the submenu, so items added to sub afterwards do not reach
        // the row.
        auto s = zelk::subMenuItem ("Size", sub, "100 %");
        ASSERT_NE (s.subMenu, nullptr);
        EXPECT_EQ (s.subMenu->getNumItems(), 1);
        sub.addItem ("Two", nullptr);
        EXPECT_EQ (s.subMenu->getNumItems(), 1) << "the item holds a copy";
        EXPECT_EQ (s.shortcutKeyDescription, "100 %");

        auto tip = juce::String::fromUTF8 ("UNDO \xc2\xb7 one step back");
        // tipRow wraps an item in a TipRow custom component carrying the tooltip; the shown item
        // has no custom component, and the wrapper keeps the original action, so runs goes from 1
        // to 11.
        auto t = zelk::tipRow (zelk::menuItem ("Undo", {}, [&] { runs += 10; }, true, false), tip);
        auto* row = dynamic_cast<zelk::TipRow*> (t.customComponent.get());
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getTooltip(), tip);
        EXPECT_EQ (row->getShownItem().text, "Undo");
        EXPECT_EQ (row->getShownItem().customComponent, nullptr);
        EXPECT_TRUE (row->isTriggeredAutomatically());
        t.action();
        EXPECT_EQ (runs, 11);
    }

    // TipRow must measure and paint exactly like the plain item drawn through the same look, for
    // enabled and disabled rows.
    TEST (MenuItems, TipRowMeasuresAndDrawsThroughItsLook)
    {
        zelk::MenuLook look;
        for (bool enabled : { true, false })
        {
            auto plain = zelk::menuItem ("Save preset file", "ON", nullptr, enabled, false);
            auto t = zelk::tipRow (plain, "tip");
            auto* row = dynamic_cast<zelk::TipRow*> (t.customComponent.get());
            row->setLookAndFeel (&look);
            int w = 0, h = 0, ew = 0, eh = 0;
            row->getIdealSize (w, h);
            // The expected size comes from the look with standard height -1 and must equal what
            // the row reports.
            look.getIdealPopupMenuItemSizeWithOptions (plain.text, false, -1, ew, eh, {});
            EXPECT_EQ (w, ew);
            EXPECT_EQ (h, eh);

            row->setSize (rowW, rowH);
            row->setHighlighted (true);
            auto snapshot = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
            // The row is set highlighted, but a disabled row never lights up, so the expected
            // image passes enabled as the highlight flag.
            auto expected = drawRow (plain, enabled);
            EXPECT_TRUE (kittest::samePixels (snapshot, expected, expected.getBounds())) << enabled;
            row->setLookAndFeel (nullptr);
        }
    }
}
