/*
 * Paints the kit's text fields, shadows, aligned text, symbol glyphs and the top bar's sheen in
 * the theme colours. Text goes through compat, so characters the font lacks come from the fallback
 * font. Outer and inner shadows share fillOrBlur, which fills sharply for a small radius and blurs
 * otherwise; the inner shadow clips to the shape and paints the ring around it. topBarSheen
 * changes an already painted image in place, pixel by pixel.
 */
#include "Drawing.h"

#include "Compat.h"
#include "Fonts.h"
#include "Theme.h"

#include <cmath>
#include <vector>

namespace zelk
{
    void styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon)
    {
        auto font = typeface (1, 15.0f, 0.02f);
        editor.setFont (font);
        // setFont only affects text typed later; this restyles text already in the editor as well.
        editor.applyFontToAllText (font, true);
        editor.setTextToShowWhenEmpty (placeholder, kThemeTextFaint);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::textColourId, kThemeText);
        editor.setColour (juce::TextEditor::highlightColourId, kThemeLine.withAlpha (0.2f));
        editor.setColour (juce::CaretComponent::caretColourId, kThemeText);
        // A 32-pixel left indent leaves room for an icon at the field's left edge.
        editor.setIndents (withIcon ? 32 : 10, 7);
    }

    void drawFieldFrame (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (kThemeWell.withAlpha (0.55f));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (kThemeLine.withAlpha (0.1f));
        // Inset by half a pixel so the 1-pixel outline falls inside r; jmax keeps the size from
        // going negative when r is narrower than a pixel.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                juce::jmax (0.0f, r.getHeight() - 1.0f), 6.0f, 1.0f);
    }

    namespace
    {
        void fillOrBlur (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius)
        {
            // Example: radius 0.4 is filled hard, while radius 2.6 becomes a 3-pixel blur with no
            // offset, since the path was already moved.
            if (radius <= 0.5f)
            {
                g.setColour (colour);
                g.fillPath (path);
            }
            else
            {
                juce::DropShadow (colour, juce::roundToInt (radius), {}).drawForPath (g, path);
            }
        }
    }

    void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
    {
        auto moved = path;
        moved.applyTransform (juce::AffineTransform::translation (dx, dy));
        fillOrBlur (g, moved, colour, radius);
    }

    juce::Path innerShadowRing (const juce::Path& path, float dx, float dy, float radius)
    {
        // The margin keeps the ring's outer edge beyond the shape after it is shifted and blurred.
        // Example: dx 2, dy 3, radius 4 gives 2 + 8 + 3 + 4 = 17.
        const auto margin = std::abs (dx) + 2.0f * radius + std::abs (dy) + 4.0f;
        juce::Path ring;
        ring.addRectangle (path.getBounds().expanded (margin));
        ring.addPath (path);
        // Even-odd filling turns the shape into a hole, so the ring is everything around the
        // shape.
        ring.setUsingNonZeroWinding (false);
        ring.applyTransform (juce::AffineTransform::translation (dx, dy));
        return ring;
    }

    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
    {
        const auto ring = innerShadowRing (path, dx, dy, radius);

        // Only the part of the shifted ring that falls inside the shape shows; the clip is
        // restored when the scope ends.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        fillOrBlur (g, ring, colour, radius);
    }

    void drawTextAt (juce::Graphics& g, const juce::String& text, float x, float y, float height, int align,
                     const juce::Font& font, juce::Colour colour)
    {
        auto width = compat::textWidth (font, text);
        // align 1 centres the text on x and 2 ends it at x. Example: width 40, x 100, align 1
        // gives x 80.
        if (align == 1)
            x -= width * 0.5f;
        else if (align == 2)
            x -= width;
        g.setFont (font);
        g.setColour (colour);
        // Four pixels of slack keep rounding from cutting the measured text short.
        compat::drawText (g, text, { x, y, width + 4.0f, height }, juce::Justification::centredLeft, false);
    }

    void drawGlyph (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, const char* glyph, float size)
    {
        g.setColour (colour);
        g.setFont (compat::fontOf (compat::symbolTypeface(), size));
        compat::drawText (g, juce::String::fromUTF8 (glyph != nullptr ? glyph : ""), r, juce::Justification::centred, false);
    }

    juce::Rectangle<int> wholePixelsInside (juce::Rectangle<float> r)
    {
        // Rounds inward. Example: x 1.2 to 5.8 gives 2 to 5. If r is thinner than a pixel, the
        // result has no area and an empty rectangle is returned.
        const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (r.getX()), (int) std::ceil (r.getY()),
                                                                      (int) std::floor (r.getRight()), (int) std::floor (r.getBottom()));
        return inside.isEmpty() ? juce::Rectangle<int>() : inside;
    }

    float sigmoid (float x, float k) { return 1.0f / (1.0f + std::exp (-x / k)); }

    void topBarSheen (juce::Image& image, int rows)
    {
        auto width = image.getWidth();
        // A negative rows value covers the whole image; otherwise it is capped at its height.
        auto n = rows < 0 ? image.getHeight() : juce::jmin (rows, image.getHeight());
        if (width <= 0 || n <= 0)
            return;

        auto s = [] (float t) { return sigmoid (t, 0.012f); };
        std::vector<float> band ((size_t) width), ramp ((size_t) width);
        for (int x = 0; x < width; ++x)
        {
            auto u = ((float) x + 0.5f) / (float) width;
            // Each product of a rising and a falling sigmoid forms a soft-edged plateau, giving
            // two bright bands: about u 0.66 to 0.8 at 0.2, and 0.835 to 0.985 at 0.26. Example: u
            // 0.73 gives about 0.2.
            band[(size_t) x] = 0.2f * s (u - 0.66f) * s (0.8f - u) + 0.26f * s (0.985f - u) * s (u - 0.835f);
            auto p = juce::jlimit (0.0f, 1.0f, (u - 0.3f) / 0.7f);
            // Darkens the left (-0.06 at u 0) and brightens the right (+0.08 at u 1).
            ramp[(size_t) x] = 0.08f * std::pow (p, 1.5f) - 0.06f * (1.0f - u);
        }

        juce::Image::BitmapData pixels (image, 0, 0, width, n, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < n; ++y)
        {
            // The bands weaken from full strength at the top row to three quarters at the bottom
            // row.
            auto e = 0.75f + 0.25f * (1.0f - ((float) y + 0.5f) / (float) n);
            for (int x = 0; x < width; ++x)
            {
                auto amount = 0.42f * (e * band[(size_t) x] + ramp[(size_t) x]);
                if (std::abs (amount) < 0.0001f)
                    continue;
                auto c = pixels.getPixelColour (x, y);
                // Fully transparent pixels are left alone, so the sheen adds nothing outside the
                // painted shape.
                if (c.getAlpha() == 0)
                    continue;
                auto r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
                if (amount > 0.0f)
                {
                    // Positive amounts move each channel towards white, blue and green a little
                    // less than red; negative amounts scale the channels down.
                    r = 1.0f - (1.0f - r) * (1.0f - amount);
                    gr = 1.0f - (1.0f - gr) * (1.0f - 0.98f * amount);
                    b = 1.0f - (1.0f - b) * (1.0f - 0.94f * amount);
                }
                else
                {
                    r *= 1.0f + amount;
                    gr *= 1.0f + amount;
                    b *= 1.0f + amount;
                }
                // The pixel's own alpha is kept, so edges keep their antialiasing.
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (r, gr, b, 1.0f).withAlpha (c.getAlpha()));
            }
        }
    }
}
