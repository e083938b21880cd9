// TEMPORARY stand-ins, see PendingKit.h.
#include "kit/PendingKit.h"

#include "kit/Theme.h"

namespace zelk::pending
{
    juce::Font typeface (int index, float height, float tracking)
    {
        // Indices 0 and 4 give a plain font and every other index a bold one; a tracking of zero
        // leaves the kerning alone.
        juce::Font f (height, index == 0 || index == 4 ? juce::Font::plain : juce::Font::bold);
        if (tracking != 0.0f)
            f.setExtraKerningFactor (tracking);
        return f;
    }

    void drawGlassKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool over, bool down,
                       bool enabled, bool, bool selected, float fontHeight)
    {
        // A disabled key scales every alpha by 0.4. The fill is 0.16 when selected, 0.10 when
        // hovered and 0.06 otherwise, so a disabled hovered key fills at 0.04.
        const float k = enabled ? 1.0f : 0.4f;
        g.setColour (kThemeLine.withAlpha ((selected ? 0.16f : over ? 0.10f : 0.06f) * k));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (kThemeLine.withAlpha (0.18f * k));
        g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
        g.setColour (kThemeText.withAlpha (k));
        g.setFont (typeface (2, fontHeight, 0.08f));
        // A pressed key's text moves down 1 px.
        g.drawText (text, area.translated (0, down ? 1.0f : 0.0f), juce::Justification::centred, false);
    }

    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float)
    {
        juce::Graphics::ScopedSaveState s (g);
        // The clip keeps only the part of the offset stroke that lies inside the path, so the line
        // appears along the inner edge on the side opposite the offset.
        g.reduceClipRegion (path);
        g.setColour (colour.withMultipliedAlpha (0.5f));
        g.strokePath (path, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (dx, dy));
    }

    void drawGlyph (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, const char* glyph, float size)
    {
        g.setColour (colour);
        g.setFont (juce::Font ("DejaVu Sans", size, juce::Font::plain));
        // A null glyph draws an empty string.
        g.drawText (juce::String::fromUTF8 (glyph != nullptr ? glyph : ""), r, juce::Justification::centred, false);
    }

    void topBarSheen (juce::Image&, int) {}

    namespace parts
    {
        ToolKey::ToolKey (const juce::String& name, bool lights) : juce::Button (name), lightsWhenOn (lights)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }

        void ToolKey::paintButton (juce::Graphics& g, bool over, bool down)
        {
            const auto b = getLocalBounds().toFloat();
            auto colour = kToolKeyText;
            // The lit fill applies only when the key lights when on and its toggle is on; the
            // hover outline is then skipped and the text uses kThemeOnLight.
            if (lightsWhenOn && getToggleState())
            {
                g.setColour (kToolKeyLit);
                g.fillRoundedRectangle (b, 3.0f);
                colour = kThemeOnLight;
            }
            else if (over && isEnabled())
            {
                g.setColour (kToolKeyOutline);
                g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
            }
            // A disabled key's text or glyph drops to 0.35 of its alpha.
            if (! isEnabled())
                colour = colour.withMultipliedAlpha (0.35f);
            // The 1 px press shift applies only to an enabled key.
            const float dy = down && isEnabled() ? 1.0f : 0.0f;
            if (glyph != nullptr)
                drawGlyph (g, b.translated (0, dy), colour, glyph, glyphSize);
            else
            {
                g.setColour (colour);
                g.setFont (typeface (1, 11, 0.08f));
                g.drawText (getButtonText(), b.translated (0, dy), juce::Justification::centred, false);
            }
        }
    }
}
