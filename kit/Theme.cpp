/*
 * Defines the brand tint helper and the adjustable theme values. Each value lives in a
 * function-local static, so it is built on first use and shared by every caller in the process.
 */
#include "Theme.h"

#include <cmath>

namespace zelk
{
    juce::Colour tintTowardBrand (juce::Colour paletteColour) noexcept
    {
        // The target keeps the input's lightness and alpha; only its hue and saturation come from
        // the brand.
        auto toward = juce::Colour::fromHSL (kThemeBrand.getHue(), kThemeBrand.getSaturationHSL(),
                                             paletteColour.getLightness(), paletteColour.getFloatAlpha());
        return paletteColour.interpolatedWith (toward, 0.55f);
    }
}

namespace zelk::theme
{
    namespace
    {
        float& glassOpacityValue()
        {
            static float opacity = 0.55f;
            return opacity;
        }
    }

    juce::Colour& accent()
    {
        static juce::Colour colour = kThemeAccent;
        return colour;
    }

    void setAccent (juce::Colour colour) { accent() = colour; }

    juce::Colour onAccent()
    {
        auto c = accent();
        auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        // A weighted root of the squared channels; the weights sum to 1, so the result runs 0..1.
        // White gives 1, above 0.55, so dark text; black gives 0, so white text.
        auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
        return brightness > 0.55f ? kThemeOnLight : juce::Colours::white;
    }

    float glassOpacity() { return glassOpacityValue(); }

    // Clamped here and starting at 0.55, so glassOpacity only ever reads within 0..1.
    void setGlassOpacity (float opacity) { glassOpacityValue() = juce::jlimit (0.0f, 1.0f, opacity); }

    // withAlpha rounds and clamps the same way, but asserts on values outside 0..1.
    juce::Colour shade (float alpha) { return juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }

    juce::Colour line (float alpha) { return kThemeLine.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }
}
