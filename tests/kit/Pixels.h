#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Small helpers for probing what the kit draws.
namespace kittest
{
    // An image of w x h drawn at scale (transparent unless the drawing fills it).
    inline juce::Image render (int w, int h, float scale, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    inline int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }

    // True when every channel is within tolerance (unpremultiplying a faint
    // pixel loses a little of its colour).
    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2) { return channelDistance (a, b) <= tolerance; }

    // Is some pixel of the region within tolerance of the colour?
    inline bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour, int tolerance = 3)
    {
        region = region.getIntersection (image.getBounds());
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                    return true;
        return false;
    }

    inline int inkedPixels (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background = {})
    {
        region = region.getIntersection (image.getBounds());
        int inked = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                inked += image.getPixelAt (x, y) != background ? 1 : 0;
        return inked;
    }

    inline bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
    {
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // colour drawn over an opaque background
    inline juce::Colour over (juce::Colour top, juce::Colour background) { return background.overlaidWith (top); }
}
