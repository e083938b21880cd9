/*
 * Pins the theme's colours and its shared settings. It checks the ARGB value of every constant,
 * how palette colours are tinted toward the brand, which text colour is chosen on the accent, and
 * the writable shared accent. It also checks the clamping of glass opacity and how line and shade
 * turn a float alpha into a byte. The accent and glass opacity live beyond any one test, so tests
 * that change them put them back: accent through AccentGuard's destructor, opacity by a last
 * setGlassOpacity (0.55f).
 */
#include <gtest/gtest.h>

#include "kit/Theme.h"

namespace
{
    using juce::Colour;

    // One row of the table: a printable name for the failure message, the constant and the ARGB it
    // must equal.
    struct NamedColour
    {
        const char* name;
        Colour value;
        juce::uint32 expected;
    };

    // Every theme constant with the value it must come out as.
    const NamedColour themeConstants[] = {
        { "kThemeAccent", zelk::kThemeAccent, 0xffe4a43c },
        { "kThemeHighlight", zelk::kThemeHighlight, 0xfff5deae },
        { "kThemeLine", zelk::kThemeLine, 0xffc9b98a },
        { "kTooltipBackground", zelk::kTooltipBackground, 0xfff3ead3 },
        { "kTooltipText", zelk::kTooltipText, 0xff1d1a10 },
        { "kTopBarTop", zelk::kTopBarTop, 0xff32353c },
        { "kTopBarBottom", zelk::kTopBarBottom, 0xff1b2029 },
        { "kToolKeyText", zelk::kToolKeyText, 0xffd2cdbf },
        { "kToolKeyLit", zelk::kToolKeyLit, 0xffecedf1 },
        { "kThemeOnLight", zelk::kThemeOnLight, 0xff0c1325 },
        { "kToolKeyOutline", zelk::kToolKeyOutline, 0xff6c6e74 },
        { "kTopBarWell", zelk::kTopBarWell, 0xff0c1325 },
        { "kTopBarWellEdge", zelk::kTopBarWellEdge, 0xff1d2a4c },
        { "kTopBarWellEdgeHover", zelk::kTopBarWellEdgeHover, 0xff283965 },
        { "kTopBarText", zelk::kTopBarText, 0xffecedf1 },
        { "kTopBarSource", zelk::kTopBarSource, 0xff4d66a4 },
        { "kPlateText", zelk::kPlateText, 0xffecedf1 },
        { "kPlateLabel", zelk::kPlateLabel, 0xffa4b2d4 },
        { "kPlateField", zelk::kPlateField, 0xffccd4e7 },
        { "kCardInk", zelk::kCardInk, 0xff0c1325 },
        { "kCardNavy", zelk::kCardNavy, 0xff1d2a4c },
        { "kPlateBeadLight", zelk::kPlateBeadLight, 0xffe6eaf3 },
        { "kPlateBeadMid", zelk::kPlateBeadMid, 0xffa4b2d4 },
        { "kPlateBeadDark", zelk::kPlateBeadDark, 0xff394e82 },
        { "kMenuBackground", zelk::kMenuBackground, 0xff1d2a4c },
        { "kMenuPanelTop", zelk::kMenuPanelTop, 0xff1d2a4c },
        { "kMenuPanelBottom", zelk::kMenuPanelBottom, 0xff141e38 },
        { "kMenuBorder", zelk::kMenuBorder, 0xff0c1325 },
        { "kMenuText", zelk::kMenuText, 0xffecedf1 },
        { "kMenuTextDim", zelk::kMenuTextDim, 0xffa4b2d4 },
        { "kMenuTextHighlight", zelk::kMenuTextHighlight, 0xfff5deae },
        { "kMenuTick", zelk::kMenuTick, 0xffe4a43c },
        { "kThemeGlass", zelk::kThemeGlass, 0xff141e38 },
        { "kThemeText", zelk::kThemeText, 0xffecedf1 },
        { "kThemeTextDim", zelk::kThemeTextDim, 0xffa4b2d4 },
        { "kThemeTextFaint", zelk::kThemeTextFaint, 0xff768abd },
        { "kThemeTextSoft", zelk::kThemeTextSoft, 0xffccd4e7 },
        { "kThemeWell", zelk::kThemeWell, 0xff0c1325 },
        { "kThemeMark", zelk::kThemeMark, 0xffe4a43c },
    };

    TEST (Theme, EveryConstantHasItsValue)
    {
        // The count is pinned at 39, so a row removed from the table fails here rather than going
        // unchecked.
        EXPECT_EQ (std::size (themeConstants), 39u);
        for (auto& c : themeConstants)
            EXPECT_EQ (c.value.getARGB(), c.expected) << c.name << " is " << c.value.toDisplayString (true);
    }

    TEST (Theme, TintPullsPaletteColoursTowardTheBrand)
    {
        const std::pair<Colour, juce::uint32> cases[] = {
            { zelk::kThemePaper, 0xffecedf1 },
            { zelk::kThemeInk, 0xff0c1325 },
            { zelk::kThemeFog, 0xffa4b2d4 },
            { zelk::kThemeDusk, 0xff394e82 },
            { zelk::kThemeMist, 0xff4d66a4 },
            // The brand keeps its own hue and saturation, so it stays itself.
            { zelk::kThemeBrand, 0xff1f3366 },
        };
        // Each palette colour must come out as the exact ARGB listed once tinted.
        for (auto& [palette, expected] : cases)
            EXPECT_EQ (zelk::tintTowardBrand (palette).getARGB(), expected) << palette.toDisplayString (true);
    }

    // Restores the default accent when the test leaves, even when an ASSERT ends it early.
    struct AccentGuard
    {
        ~AccentGuard() { zelk::theme::setAccent (zelk::kThemeAccent); }
    };

    TEST (Theme, OnAccentPicksDarkTextOnBrightAccents)
    {
        AccentGuard guard;
        // From the brightness notes, the cut lies between 0.502 (grey gets white text) and 0.694
        // (amber gets dark text); pure white and pure black are the two ends.
        const std::pair<juce::uint32, Colour> cases[] = {
            { 0xffe4a43c, zelk::kThemeOnLight }, // amber, brightness 0.694
            { 0xffd9b23a, zelk::kThemeOnLight }, // panel gold, 0.718
            { 0xff1f3366, juce::Colours::white }, // brand, 0.205
            { 0xff808080, juce::Colours::white }, // grey, 0.502
            { 0xffffffff, zelk::kThemeOnLight },
            { 0xff000000, juce::Colours::white },
        };
        for (auto& [accent, expected] : cases)
        {
            zelk::theme::setAccent (Colour (accent));
            EXPECT_EQ (zelk::theme::onAccent(), expected) << Colour (accent).toDisplayString (true);
        }
    }

    TEST (Theme, AccentStartsAmberAndIsSharedThroughItsReference)
    {
        AccentGuard guard;
        EXPECT_EQ (zelk::theme::accent(), zelk::kThemeAccent);
        // accent() returns a reference, so assigning through it changes what every later read
        // sees.
        zelk::theme::accent() = Colour (0xffd9b23a);
        EXPECT_EQ (zelk::theme::accent().getARGB(), 0xffd9b23au);
        zelk::theme::setAccent (zelk::kThemeBrand);
        EXPECT_EQ (zelk::theme::accent(), zelk::kThemeBrand);
    }

    TEST (Theme, GlassOpacityIsClampedToUnitRange)
    {
        // Expects the starting value of 0.55, which holds only while every test that changes the
        // opacity restores it.
        EXPECT_FLOAT_EQ (zelk::theme::glassOpacity(), 0.55f);
        // Below 0 becomes 0, above 1 becomes 1, and values in range, the ends included, are stored
        // as given.
        const std::pair<float, float> cases[] = { { -0.2f, 0.0f }, { 1.7f, 1.0f }, { 0.86f, 0.86f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };
        for (auto& [given, stored] : cases)
        {
            zelk::theme::setGlassOpacity (given);
            EXPECT_FLOAT_EQ (zelk::theme::glassOpacity(), stored) << given;
        }
        zelk::theme::setGlassOpacity (0.55f);
    }

    TEST (Theme, ShadeAndLineRoundAlphaToAByte)
    {
        // The alpha is clamped and rounded to the nearest byte: 0.2 × 255 = 51 = 0x33, 0.35 × 255
        // = 89.25 → 0x59, 0.05 × 255 = 12.75 → 0x0d (rounded up, not cut); line keeps the colour
        // c9b98a, shade keeps black.
        const std::tuple<float, juce::uint32, juce::uint32> cases[] = {
            // alpha, line, shade
            { 0.2f, 0x33c9b98a, 0x33000000 },
            { 0.35f, 0x59c9b98a, 0x59000000 },
            { 0.05f, 0x0dc9b98a, 0x0d000000 },
            { -1.0f, 0x00c9b98a, 0x00000000 },
            { 2.0f, 0xffc9b98a, 0xff000000 },
        };
        for (auto& [alpha, line, shade] : cases)
        {
            EXPECT_EQ (zelk::theme::line (alpha).getARGB(), line) << alpha;
            EXPECT_EQ (zelk::theme::shade (alpha).getARGB(), shade) << alpha;
        }
    }
}
