#pragma once

#include <juce_graphics/juce_graphics.h>

// The image operations behind the frosted glass of the overlays. They work on
// software ARGB images so that the result does not depend on the renderer.
namespace zelk
{
    // A software ARGB image of width x height: halved by 2 x 2 averaging while
    // the image is at least twice the target both ways, then resampled (high
    // quality) only when the halving did not land on the target. Invalid for
    // an invalid image or a size below 1.
    juce::Image downscaleImage (const juce::Image& image, int width, int height);

    // One separable box blur pass (radius 4, edges clamped) in place. Images
    // that are not four bytes per pixel are left alone.
    void blurImage (juce::Image& image);

    // The rectangle of the image whose pixels are all fully opaque, spanned
    // by the opaque run through its middle row and column; empty when it has
    // none (or holds a pixel that is not). The whole image when it has no alpha.
    juce::Rectangle<int> opaquePart (const juce::Image& image);

    // Where an image of the given size with that opaque part, stretched over
    // width x height, shows only opaque pixels, in whole target pixels: less
    // the pixel at the part's edge that resampling blends with the one beyond.
    juce::Rectangle<int> opaqueWhenStretched (juce::Rectangle<int> part, juce::Point<int> imageSize, int width, int height);

    // A quarter-size, thrice-blurred copy: what the glass shows of the window
    // behind it. Invalid for an invalid image.
    juce::Image frostedBackdrop (const juce::Image& snapshot);
}
