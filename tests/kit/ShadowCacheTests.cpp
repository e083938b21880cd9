// Shadows drawn from the cache's masks against the same shadows blurred at
// each draw: the same pixels (up to a rounding step of the renderer), at 1x,
// 2x and the fractional scales the overlays are shown at, with each mask
// blurred once however often it is drawn.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "kit/Drawing.h"
#include "kit/ShadowCache.h"

#include <functional>

namespace
{
    using juce::Colour;

    struct Shadow
    {
        const char* name;
        juce::Rectangle<int> canvas;
        std::function<void (juce::Graphics&)> direct;
        std::function<void (juce::Graphics&, zelk::ShadowCache&)> cached;
    };

    juce::Path rounded (float x, float y, float w, float h, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (x, y, w, h, corner);
        return p;
    }

    // The overlays' shadows, where they draw them: the glass card's, the
    // plate's card, its keys and its fields, and a well at a fractional place.
    std::vector<Shadow> shadows()
    {
        const auto glassCard = rounded (16.0f, 40.0f, 400.0f, 180.0f, 16.0f);
        const auto plateCard = rounded (60.0f, 30.0f, 240.0f, 150.0f, 10.0f);
        const auto key = rounded (40.0f, 20.0f, 80.0f, 26.0f, 5.0f);
        const auto field = rounded (20.0f, 15.0f, 150.0f, 28.0f, 5.0f);
        const auto well = rounded (12.4f, 7.0f, 120.0f, 25.0f, 3.0f);
        const juce::DropShadow glass (juce::Colours::black.withAlpha ((juce::uint8) 115), 30, { 0, 8 });
        const auto keyColour = juce::Colours::black.withAlpha ((juce::uint8) 0x73);

        return {
            { "glass card", { 440, 280 },
              [=] (juce::Graphics& g) { glass.drawForPath (g, glassCard); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawForPath (g, glass, glassCard); } },
            { "plate card", { 360, 280 },
              [=] (juce::Graphics& g) { zelk::drawShadow (g, plateCard, juce::Colours::black.withAlpha (0.73f), 0.0f, 18.0f, 40.0f); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawShadow (g, plateCard, juce::Colours::black.withAlpha (0.73f), 0.0f, 18.0f, 40.0f); } },
            { "plate key", { 160, 70 },
              [=] (juce::Graphics& g) { zelk::drawShadow (g, key, keyColour, 0.0f, 2.0f, 6.0f); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawShadow (g, key, keyColour, 0.0f, 2.0f, 6.0f); } },
            { "field", { 190, 60 },
              [=] (juce::Graphics& g) { zelk::drawInnerShadow (g, field, keyColour, 0.0f, 1.0f, 3.0f); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawInnerShadow (g, field, keyColour, 0.0f, 1.0f, 3.0f); } },
            { "well", { 150, 40 },
              [=] (juce::Graphics& g) { zelk::drawInnerShadow (g, well, juce::Colours::black, 0.0f, 1.0f, 3.0f); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawInnerShadow (g, well, juce::Colours::black, 0.0f, 1.0f, 3.0f); } },
            { "hard inner edge", { 190, 60 },
              [=] (juce::Graphics& g) { zelk::drawInnerShadow (g, field, juce::Colours::white.withAlpha (0.28f), 0.0f, 1.0f, 0.0f); },
              [=] (juce::Graphics& g, zelk::ShadowCache& c) { c.drawInnerShadow (g, field, juce::Colours::white.withAlpha (0.28f), 0.0f, 1.0f, 0.0f); } },
        };
    }

    // An opaque ground with something on it for the shadows to darken, then
    // the drawing, at the scale, optionally clipped (in canvas units).
    juce::Image paint (juce::Rectangle<int> canvas, float scale, const std::function<void (juce::Graphics&)>& draw,
                       juce::Rectangle<int> clip = {})
    {
        return kittest::render (canvas.getWidth(), canvas.getHeight(), scale, [&] (juce::Graphics& g) {
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            g.setGradientFill (juce::ColourGradient (Colour (0xff2a3550), 0.0f, 0.0f, Colour (0xffc8b27a),
                                                     (float) canvas.getWidth(), (float) canvas.getHeight(), false));
            g.fillAll();
            draw (g);
        });
    }

    int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
    {
        int largest = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                largest = juce::jmax (largest, kittest::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        return largest;
    }

    // 1x and 2x, and the scales the glass card and the plate are shown at
    // in the editor at 100 % (0.95 x 888 / 1180, 0.95 / 0.9).
    constexpr float kScales[] { 1.0f, 2.0f, 0.95f * 888.0f / 1180.0f, 0.95f / 0.9f };
}

TEST (ShadowCache, DrawsTheDirectShadowsPixelsAtEveryScale)
{
    int largest = 0;
    for (const auto& shadow : shadows())
    {
        for (const float scale : kScales)
        {
            SCOPED_TRACE (std::string (shadow.name) + " at " + std::to_string (scale));
            zelk::ShadowCache cache;
            const auto direct = paint (shadow.canvas, scale, shadow.direct);
            const auto first = paint (shadow.canvas, scale, [&] (juce::Graphics& g) { shadow.cached (g, cache); });
            const auto blurs = cache.blurs();
            const auto again = paint (shadow.canvas, scale, [&] (juce::Graphics& g) { shadow.cached (g, cache); });

            const auto d = largestDifference (direct, first, direct.getBounds());
            EXPECT_LE (d, 1);
            largest = juce::jmax (largest, d);
            EXPECT_TRUE (kittest::samePixels (first, again, first.getBounds())) << "drawn from the mask made first";
            EXPECT_EQ (cache.blurs(), blurs) << "no blur at the second draw";
        }
    }
    std::cout << "largest difference from the direct shadows: " << largest << " (of 255)" << std::endl;
}

// A repaint of part of the picture (what moves behind an overlay) draws
// there what a repaint of the whole does (up to the renderer's rounding
// step, which depends on where its rows start), from the same masks.
TEST (ShadowCache, APartialRepaintMatchesTheWholeAndBlursNothing)
{
    for (const auto& shadow : shadows())
    {
        for (const float scale : kScales)
        {
            SCOPED_TRACE (std::string (shadow.name) + " at " + std::to_string (scale));
            zelk::ShadowCache cache;
            const auto whole = paint (shadow.canvas, scale, [&] (juce::Graphics& g) { shadow.cached (g, cache); });
            const auto blurs = cache.blurs();

            // A band across the middle and a corner, in canvas units.
            const auto c = shadow.canvas;
            for (const auto part : { c.withTrimmedTop (c.getHeight() / 3).withHeight (c.getHeight() / 4),
                                     c.withTrimmedLeft (c.getWidth() / 2).withTrimmedBottom (c.getHeight() / 2) })
            {
                const auto partial = paint (c, scale, [&] (juce::Graphics& g) { shadow.cached (g, cache); }, part);
                const auto pixels = (part.toFloat() * scale).getSmallestIntegerContainer().reduced (1);
                EXPECT_LE (largestDifference (whole, partial, pixels), 1) << part.toString();
            }
            EXPECT_EQ (cache.blurs(), blurs);
        }
    }
}

// Masks depend on the shape, its offset and radius, not on the colour: a
// key's hover colour draws from the same mask; another shape gets its own.
TEST (ShadowCache, OneMaskPerShapeOffsetAndRadius)
{
    zelk::ShadowCache cache;
    const auto key = rounded (40.0f, 20.0f, 80.0f, 26.0f, 5.0f);
    const auto draw = [&] (const juce::Path& p, Colour colour, float dy, float radius) {
        paint ({ 200, 80 }, 1.0f, [&] (juce::Graphics& g) { cache.drawShadow (g, p, colour, 0.0f, dy, radius); });
    };

    draw (key, juce::Colours::black, 2.0f, 6.0f);
    EXPECT_EQ (cache.blurs(), 1);
    draw (key, juce::Colours::navy, 2.0f, 6.0f);
    EXPECT_EQ (cache.blurs(), 1);
    draw (key, juce::Colours::black, 3.0f, 6.0f);
    draw (key, juce::Colours::black, 2.0f, 8.0f);
    draw (rounded (40.0f, 20.0f, 90.0f, 26.0f, 5.0f), juce::Colours::black, 2.0f, 6.0f);
    EXPECT_EQ (cache.blurs(), 4);
    draw (key, juce::Colours::black, 2.0f, 6.0f);
    EXPECT_EQ (cache.blurs(), 4);
}
