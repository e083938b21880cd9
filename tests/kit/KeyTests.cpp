/*
 * Pixel tests for the glass key drawing routine and for the two key components, GlassButton and
 * ToolKey, that paint through it. Each test renders a small image with kittest helpers, either
 * straight from drawGlassKey, drawTextAt or drawGlyph or as a component snapshot. It then checks
 * sampled pixels or whole regions against colours built by hand with kittest::over, so every
 * expectation depends on the order in which layers are stacked. Tests that change the theme accent
 * hold an AccentGuard so the default accent returns when they end.
 */
#include <gtest/gtest.h>

#include "Pixels.h"
#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Keys.h"
#include "kit/Theme.h"

namespace
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    using kittest::near;

    const Colour ground = zelk::kCardInk; // what the keys sit on

    // Restores the default theme accent when it goes out of scope, so an accent set by one test,
    // even one that stops at a failed assertion, does not leak into later tests.
    struct AccentGuard
    {
        ~AccentGuard() { zelk::theme::setAccent (zelk::kThemeAccent); }
    };

    // Renders an 80 by 30 key at scale 1 over the ground colour, so image pixels map one to one
    // onto key coordinates; the empty default text leaves fill and hairline free of glyphs.
    juce::Image glassKey (bool over, bool down, bool enabled, bool primary, bool selected, const juce::String& text = {})
    {
        return kittest::render (80, 30, 1.0f, [&] (juce::Graphics& g) {
            g.fillAll (ground);
            zelk::drawGlassKey (g, { 0.0f, 0.0f, 80.0f, 30.0f }, text, over, down, enabled, primary, selected, 14.0f);
        });
    }

    TEST (GlassKey, FillAndHairlineFollowTheKeysState)
    {
        auto line = [] (float a) { return zelk::kThemeLine.withAlpha (a); };
        struct Case
        {
            bool over, down, enabled, primary, selected;
            Colour fill, hairline;
        };
        // Read across the table: hover raises the fill from 0.06 to 0.10 and pressing adds nothing
        // more; selection wins over hover with a 0.16 fill and a 0.32 hairline; disabling scales
        // every alpha by 0.4, so 0.16 becomes 0.064 and 0.32 becomes 0.128; primary keys use an
        // opaque fill, and a disabled one keeps it at alpha 102, 0.4 of 255.
        const Case cases[] = {
            { false, false, true, false, false, line (0.06f), line (0.18f) },
            { true, false, true, false, false, line (0.10f), line (0.18f) },
            { true, true, true, false, false, line (0.10f), line (0.18f) },
            { false, false, true, false, true, line (0.16f), line (0.32f) },
            { true, false, true, false, true, line (0.16f), line (0.32f) },
            { false, false, false, false, false, line (0.024f), line (0.072f) }, // 0.4 of the alphas
            { false, false, false, false, true, line (0.064f), line (0.128f) },
            { false, false, true, true, false, Colour (0xffe4a43c), line (0.18f) },
            { true, false, true, true, false, Colour (0xffe6ad50), line (0.18f) },
            { false, true, true, true, false, Colour (0xffc68e34), line (0.18f) },
            // Pressed and hovered: red 228 -> 255 - 27 / 1.12 = 230 -> 230 / 1.15 = 200.
            { true, true, true, true, false, Colour (0xffc89645), line (0.18f) },
            { false, false, false, true, false, Colour (0xffe4a43c).withAlpha ((juce::uint8) 102), line (0.072f) },
        };
        for (auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "over " << c.over << " down " << c.down << " enabled " << c.enabled
                                             << " primary " << c.primary << " selected " << c.selected);
            auto image = glassKey (c.over, c.down, c.enabled, c.primary, c.selected);
            auto fill = kittest::over (c.fill, ground);
            // (40,15) is the centre and (10,4) lies inside the top-left but clear of the rounded
            // corner, so both must show the plain fill.
            EXPECT_TRUE (near (image.getPixelAt (40, 15), fill)) << image.getPixelAt (40, 15).toDisplayString (true);
            EXPECT_TRUE (near (image.getPixelAt (10, 4), fill));
            // The hairline lies over the fill, which lies over the ground, so the edge colour is
            // composited in two steps; row 0 and column 0 carry it along the top and left.
            auto edge = kittest::over (c.hairline, fill);
            EXPECT_TRUE (near (image.getPixelAt (40, 0), edge)) << image.getPixelAt (40, 0).toDisplayString (true);
            EXPECT_TRUE (near (image.getPixelAt (0, 15), edge));
            // The rasteriser covers the last column a little less than fully.
            EXPECT_TRUE (near (image.getPixelAt (79, 15), edge, 6)) << image.getPixelAt (79, 15).toDisplayString (true);
            // The corner pixel falls outside the rounded outline, so it shows mostly ground;
            // tolerance 8 allows for antialiasing.
            EXPECT_TRUE (near (image.getPixelAt (0, 0), ground, 8)) << "rounded corner";
        }
    }

    // Primary keys fill with whatever accent is current and pick a contrasting label: the light
    // accent gets kThemeOnLight, the dark one white.
    TEST (GlassKey, PrimaryFillsWithTheCurrentAccentAndPicksItsTextColour)
    {
        AccentGuard guard;
        const std::pair<juce::uint32, Colour> cases[] = {
            { 0xffd9b23a, zelk::kThemeOnLight },
            { 0xff1f3366, Colours::white },
        };
        for (auto& [accent, text] : cases)
        {
            zelk::theme::setAccent (Colour (accent));
            // At 4x, logical point (2.5, 15) becomes pixel (10, 60), near the left edge but clear
            // of the hairline and the centred text.
            auto image = kittest::render (80, 30, 4.0f, [] (juce::Graphics& g) {
                g.fillAll (ground);
                zelk::drawGlassKey (g, { 0.0f, 0.0f, 80.0f, 30.0f }, "MMM", false, false, true, true, false, 14.0f);
            });
            EXPECT_TRUE (near (image.getPixelAt (10, 60), Colour (accent)));
            EXPECT_TRUE (kittest::anyPixelNear (image, image.getBounds(), text, 2)) << Colour (accent).toDisplayString (true);
        }
    }

    TEST (GlassKey, TextAlphaAndThePressedOffset)
    {
        // At 4x a one-pixel shift becomes four image pixels, so the offset is measured as a whole
        // number rather than lost in antialiasing.
        const float scale = 4.0f;
        auto draw = [&] (bool down, bool enabled, bool selected) {
            return kittest::render (80, 30, scale, [&] (juce::Graphics& g) {
                g.fillAll (ground);
                zelk::drawGlassKey (g, { 0.0f, 0.0f, 80.0f, 30.0f }, "MMM", false, down, enabled, false, selected, 14.0f);
            });
        };
        auto fillOf = [] (float t) { return kittest::over (zelk::kThemeLine.withAlpha (t), ground); };
        // Each case gives enabled, selected and the colour inside a glyph: full text alpha on a
        // selected key, 224 on a plain key, 90 on a disabled one, each over that key's own fill.
        const std::tuple<bool, bool, Colour> cases[] = {
            { true, true, kittest::over (zelk::kThemeText, fillOf (0.16f)) },
            { true, false, kittest::over (zelk::kThemeText.withAlpha ((juce::uint8) 224), fillOf (0.06f)) },
            { false, false, kittest::over (zelk::kThemeText.withAlpha ((juce::uint8) 90), fillOf (0.024f)) },
        };
        for (auto& [enabled, selected, inside] : cases)
            EXPECT_TRUE (kittest::anyPixelNear (draw (false, enabled, selected), { 0, 0, 320, 120 }, inside, 2))
                << "enabled " << enabled << " selected " << selected;

        // Pressed: the same text one pixel lower.
        auto topOfText = [&] (const juce::Image& image) {
            // The background is sampled at the horizontal centre six rows down, inside the fill
            // and above the text; the scan keeps a six-row and forty-column margin so hairline and
            // corners never count as ink.
            auto background = image.getPixelAt (160, 6);
            // Returns the first row, going down, that differs from the background by more than 20,
            // which is the top of the glyphs; -1 means no text was found.
            for (int y = 6; y < image.getHeight() - 6; ++y)
                for (int x = 40; x < image.getWidth() - 40; ++x)
                    if (kittest::channelDistance (image.getPixelAt (x, y), background) > 20)
                        return y;
            return -1;
        };
        auto up = draw (false, true, false), down = draw (true, true, false);
        // A positive row proves a label was drawn, so the offset checks below compare real glyph
        // positions.
        ASSERT_GT (topOfText (up), 0);
        EXPECT_EQ (topOfText (down) - topOfText (up), (int) scale);
        auto disabledDown = draw (true, false, false);
        EXPECT_EQ (topOfText (disabledDown) - topOfText (draw (false, false, false)), (int) scale);
    }

    TEST (GlassKey, ButtonDrawsItsKeyInsetByOnePixel)
    {
        AccentGuard guard;
        zelk::GlassButton button ("OK");
        EXPECT_FALSE (button.primary);
        EXPECT_FALSE (button.selected);
        button.setButtonText ("Load");
        button.setSize (90, 32);
        for (auto [primary, selected, enabled, state] : { std::tuple { false, false, true, juce::Button::buttonNormal },
                                                          { true, false, true, juce::Button::buttonOver },
                                                          { false, true, true, juce::Button::buttonDown },
                                                          { true, false, false, juce::Button::buttonNormal } })
        {
            button.primary = primary;
            button.selected = selected;
            button.setEnabled (enabled);
            button.setState (state);
            auto snapshot = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
            // Hover is on for every state but normal and down only for buttonDown, so a pressed
            // button is drawn hovered as well.
            auto over = state != juce::Button::buttonNormal, down = state == juce::Button::buttonDown;
            // The expected key sits at (1,1) at 88 by 30 on a transparent image, matching a button
            // that paints nothing behind its key.
            auto expected = kittest::render (90, 32, 1.0f, [&] (juce::Graphics& g) {
                zelk::drawGlassKey (g, { 1.0f, 1.0f, 88.0f, 30.0f }, "Load", over, down, enabled, primary, selected, 14.0f);
            });
            EXPECT_TRUE (kittest::samePixels (snapshot, expected, expected.getBounds())) << primary << selected << enabled << state;
            // Column 0 lies in the one-pixel margin and must stay fully transparent.
            EXPECT_EQ (snapshot.getPixelAt (0, 16).getAlpha(), 0) << "one pixel of room around the key";
        }
    }

    // Sets the button state directly, without mouse events, and snapshots the key at the given
    // scale.
    juce::Image toolKey (zelk::parts::ToolKey& key, juce::Button::ButtonState state, float scale = 1.0f)
    {
        key.setState (state);
        juce::Component parent;
        parent.setSize (key.getWidth(), key.getHeight());
        return key.createComponentSnapshot (key.getLocalBounds(), true, scale);
    }

    TEST (ToolKey, LitFillOutlineAndLabelColours)
    {
        struct Case
        {
            bool lightsWhenOn, toggled, enabled;
            juce::Button::ButtonState state;
            bool lit, outline;
            Colour label;
        };
        const auto dimmed = [] (Colour c) { return c.withAlpha ((juce::uint8) 89); }; // 255 x 0.35
        // Each case lists lightsWhenOn, toggled, enabled and state, then lit fill, outline and
        // label colour: a key lights only when built to light and toggled on, a lit key shows no
        // outline even when hovered, and a disabled key shows none on hover.
        const Case cases[] = {
            { false, false, true, juce::Button::buttonNormal, false, false, zelk::kToolKeyText },
            { false, true, true, juce::Button::buttonNormal, false, false, zelk::kToolKeyText }, // never lit
            { false, true, true, juce::Button::buttonOver, false, true, zelk::kToolKeyText },
            { true, false, true, juce::Button::buttonOver, false, true, zelk::kToolKeyText },
            { true, true, true, juce::Button::buttonNormal, true, false, zelk::kThemeOnLight },
            { true, true, true, juce::Button::buttonOver, true, false, zelk::kThemeOnLight },
            { false, false, false, juce::Button::buttonOver, false, false, dimmed (zelk::kToolKeyText) },
            { true, true, false, juce::Button::buttonNormal, true, false, dimmed (zelk::kThemeOnLight) },
        };
        for (auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "lights " << c.lightsWhenOn << " toggled " << c.toggled
                                             << " enabled " << c.enabled << " state " << c.state);
            zelk::parts::ToolKey key ("SAVE", c.lightsWhenOn);
            key.setToggleState (c.toggled, juce::dontSendNotification);
            key.setEnabled (c.enabled);
            key.setSize (40, 23);
            auto image = toolKey (key, c.state);
            // (2,11) lies inside the key on its left, clear of the label, so it shows the lit fill
            // or nothing; (20,0) on the top row carries the lit fill or the outline.
            EXPECT_TRUE (near (image.getPixelAt (2, 11), c.lit ? zelk::kToolKeyLit : Colour())) << image.getPixelAt (2, 11).toDisplayString (true);
            EXPECT_TRUE (near (image.getPixelAt (20, 0), c.lit ? zelk::kToolKeyLit : c.outline ? zelk::kToolKeyOutline : Colour()));
            // The label is sought at 4x so glyph interiors hold the pure colour; on a lit key it
            // is composited over the lit fill.
            auto big = toolKey (key, c.state, 4.0f);
            auto background = c.lit ? zelk::kToolKeyLit : Colour();
            EXPECT_TRUE (kittest::anyPixelNear (big, big.getBounds(), c.lit ? kittest::over (c.label, background) : c.label, 2));
        }
    }

    // The key itself stays enabled; only its parent is disabled, and the key must still draw as
    // disabled.
    TEST (ToolKey, ADisabledParentDisablesTheKey)
    {
        juce::Component parent;
        zelk::parts::ToolKey key ("SAVE", false);
        parent.addAndMakeVisible (key);
        parent.setSize (40, 23);
        key.setSize (40, 23);
        parent.setEnabled (false);
        // At 4x, pixel (80,0) is logical (20,0) on the top edge, where a hover outline would be.
        auto image = toolKey (key, juce::Button::buttonOver, 4.0f);
        EXPECT_EQ (image.getPixelAt (80, 0).getAlpha(), 0) << "no hover outline";
        // The full-strength label colour must be absent and the alpha-89 one present, so the label
        // is dimmed rather than merely partly hidden.
        EXPECT_FALSE (kittest::anyPixelNear (image, image.getBounds(), zelk::kToolKeyText, 2));
        EXPECT_TRUE (kittest::anyPixelNear (image, image.getBounds(), zelk::kToolKeyText.withAlpha ((juce::uint8) 89), 2));
    }

    TEST (ToolKey, LabelOrGlyphCentredAndPressedOnePixelLower)
    {
        zelk::parts::ToolKey text ("SAVE AS", false), glyph ("menu", false);
        glyph.glyph = "\xe2\x98\xb0";
        EXPECT_EQ (text.glyph, nullptr);
        EXPECT_FLOAT_EQ (text.glyphSize, 15.0f);
        EXPECT_EQ (text.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        text.setSize (54, 23);
        glyph.setSize (29, 25);

        auto expectedText = [&] (float dy) {
            return kittest::render (54, 23, 1.0f, [&] (juce::Graphics& g) {
                // The label is centred at x 27, half the 54-pixel width, over the full 23-pixel
                // height, in typeface 1 at 11 with 0.08 kerning.
                zelk::drawTextAt (g, "SAVE AS", 27.0f, dy, 23.0f, 1, zelk::typeface (1, 11.0f, 0.08f), zelk::kToolKeyText);
            });
        };
        auto expectedGlyph = [&] (float dy) {
            return kittest::render (29, 25, 1.0f, [&] (juce::Graphics& g) {
                zelk::drawGlyph (g, { 0.0f, dy, 29.0f, 25.0f }, zelk::kToolKeyText, "\xe2\x98\xb0", 15.0f);
            });
        };
        EXPECT_TRUE (kittest::samePixels (toolKey (text, juce::Button::buttonNormal), expectedText (0.0f), { 0, 0, 54, 23 }));
        EXPECT_TRUE (kittest::samePixels (toolKey (glyph, juce::Button::buttonNormal), expectedGlyph (0.0f), { 0, 0, 29, 25 }));
        // Pressed keys are hovered too, so compare inside the outline.
        EXPECT_TRUE (kittest::samePixels (toolKey (text, juce::Button::buttonDown), expectedText (1.0f), { 2, 2, 50, 19 }));
        EXPECT_TRUE (kittest::samePixels (toolKey (glyph, juce::Button::buttonDown), expectedGlyph (1.0f), { 2, 2, 25, 21 }));
        // Guards against the glyph comparisons passing because both images are blank: the glyph
        // must ink more than 20 pixels.
        EXPECT_GT (kittest::inkedPixels (toolKey (glyph, juce::Button::buttonNormal), { 0, 0, 29, 25 }), 20);
    }
}
