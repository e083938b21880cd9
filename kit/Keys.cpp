/*
 * Paints the kit's keys. drawGlassKey draws a rounded key in one of two styles: a filled accent
 * key for a primary action, or a faint line-coloured key that grows stronger when selected or
 * hovered. A disabled key fades to 40 %. GlassButton paints itself through it. ToolKey is a small
 * toolbar key that, when made to, lights up while toggled on, and shows either a symbol glyph or
 * its text.
 */
#include "Keys.h"

#include "Compat.h"
#include "Drawing.h"
#include "Fonts.h"
#include "Theme.h"

namespace zelk
{
    namespace
    {
        // An alpha scaled by k, rounded and capped at 255.
        juce::Colour scaledAlpha (juce::Colour colour, float k)
        {
            // Alpha 200 at k = 0.4 gives 80; the cap matters only when k is above 1.
            return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * k)));
        }

        // Each channel brightened toward 255 when over, then darkened when down.
        juce::uint8 primaryChannel (juce::uint8 c, bool over, bool down)
        {
            // Over, the distance to 255 shrinks by 1.12: c = 100 gives 255 - 155 / 1.12, about
            // 116.6, truncated to 116; down then divides by 1.15, giving 100.
            auto c1 = (int) (255.0 - (255.0 - c) / (1.0 + (over ? 0.12 : 0.0)));
            return (juce::uint8) (int) (c1 / (1.0 + (down ? 0.15 : 0.0)));
        }
    }

    void drawGlassKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool over, bool down,
                       bool enabled, bool primary, bool selected, float fontHeight)
    {
        // A disabled key keeps 40 % of every alpha, fill, outline and text alike.
        auto k = enabled ? 1.0f : 0.4f;
        // Half a pixel in, so the 1 px outline falls on whole pixels.
        juce::Rectangle<float> hairline (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                         juce::jmax (0.0f, area.getHeight() - 1.0f));
        juce::Colour textColour;

        if (primary)
        {
            auto accent = theme::accent();
            g.setColour (scaledAlpha (juce::Colour (primaryChannel (accent.getRed(), over, down),
                                                    primaryChannel (accent.getGreen(), over, down),
                                                    primaryChannel (accent.getBlue(), over, down),
                                                    accent.getAlpha()),
                                      k));
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (theme::line (0.18f * k));
            g.drawRoundedRectangle (hairline, 6.0f, 1.0f);
            textColour = theme::onAccent();
        }
        else
        {
            // Selected outranks hover, which outranks the resting tint.
            auto t = selected ? 0.16f : over ? 0.10f : 0.06f;
            g.setColour (theme::line (t * k));
            g.fillRoundedRectangle (area, 6.0f);
            g.setColour (theme::line ((selected ? 0.32f : 0.18f) * k));
            g.drawRoundedRectangle (hairline, 6.0f, 1.0f);
            textColour = kThemeText.withAlpha ((juce::uint8) (selected ? 255 : 224));
        }

        g.setColour (scaledAlpha (textColour, k));
        g.setFont (typeface (2, fontHeight, 0.08f));
        // Pressed, the label drops by one pixel.
        compat::drawText (g, text, area.translated (0.0f, down ? 1.0f : 0.0f), juce::Justification::centred, false);
    }

    GlassButton::GlassButton (const juce::String& name) : juce::Button (name)
    {
        // It draws no focus, so it takes none: Return or Space would press it
        // unseen. A click leaves the focus with the overlay it sits in.
        setWantsKeyboardFocus (false);
    }

    void GlassButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        // A 1 px margin on every side keeps the anti-aliased outline inside the component.
        drawGlassKey (g, { 1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f), juce::jmax (0.0f, (float) getHeight() - 2.0f) },
                      getButtonText(), over, down, isEnabled(), primary, selected, 14.0f);
    }
}

namespace zelk::parts
{
    ToolKey::ToolKey (const juce::String& name, bool lights) : juce::Button (name), lightsWhenOn (lights)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // It draws no focus, so it takes none: Return or Space would press it unseen.
        setWantsKeyboardFocus (false);
    }

    void ToolKey::paintButton (juce::Graphics& g, bool over, bool down)
    {
        auto w = (float) getWidth(), h = (float) getHeight();
        auto enabled = isEnabled();
        juce::Colour label;

        // Only a key made with lights set fills when toggled on; any other key looks the same on
        // or off.
        if (lightsWhenOn && getToggleState())
        {
            g.setColour (kToolKeyLit);
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
            label = kThemeOnLight;
        }
        else
        {
            if (over && enabled)
            {
                g.setColour (kToolKeyOutline);
                g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 3.0f, 1.0f);
            }
            label = kToolKeyText;
        }

        if (! enabled)
            label = label.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) label.getAlpha() * 0.35f)));

        // A disabled key's label does not move when pressed.
        auto dy = down && enabled ? 1.0f : 0.0f;
        // A set glyph is drawn in place of the button text, which is otherwise centred at half the
        // width.
        if (glyph != nullptr)
            drawGlyph (g, { 0.0f, dy, w, h }, label, glyph, glyphSize);
        else
            drawTextAt (g, getButtonText(), w * 0.5f, dy, h, 1, typeface (1, 11.0f, 0.08f), label);
    }
}
