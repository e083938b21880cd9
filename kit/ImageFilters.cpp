/*
 * Makes the frosted backdrop and the facts the overlay needs about it. A snapshot is cut to a
 * quarter size by repeated 2 x 2 averaging and, if needed, a final resample. It then gets three
 * separable box-blur passes. opaquePart and opaqueWhenStretched find where the stretched glass can
 * show only fully opaque pixels. All pixel work reads software ARGB bitmaps as four bytes per
 * pixel.
 */
#include "kit/ImageFilters.h"

#include <cmath>
#include <vector>

namespace zelk
{
    namespace
    {
        constexpr int kBlurRadius = 4;
        // The pixel and four on each side: nine pixels.
        constexpr int kBlurWindow = 2 * kBlurRadius + 1;

        juce::Image halved (const juce::Image& source)
        {
            // An odd width or height drops its last column or row: 5 x 3 becomes 2 x 1.
            const int w = source.getWidth() / 2, h = source.getHeight() / 2;
            juce::Image result (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());

            const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    const auto* a = in.getPixelPointer (2 * x, 2 * y);
                    const auto* b = in.getPixelPointer (2 * x + 1, 2 * y);
                    const auto* c = in.getPixelPointer (2 * x, 2 * y + 1);
                    const auto* d = in.getPixelPointer (2 * x + 1, 2 * y + 1);
                    auto* o = out.getPixelPointer (x, y);

                    for (int i = 0; i < 4; ++i)
                        o[i] = (juce::uint8) ((a[i] + b[i] + c[i] + d[i] + 2) >> 2);
                }
            }

            return result;
        }

        // One line of the box blur: count pixels, stride bytes apart, four
        // bytes each. The window reads the end pixels again beyond the ends.
        void blurLine (juce::uint8* start, int count, int stride, std::vector<int>& scratch)
        {
            // Positions beyond either end read the first or the last pixel.
            const auto at = [&] (int p) { return start + juce::jlimit (0, count - 1, p) * stride; };

            // The window sum for pixel 0 covers positions -4 to 4, and -4 to -1 all read pixel 0.
            int sum[4] = {};
            for (int p = -kBlurRadius; p <= kBlurRadius; ++p)
                for (int c = 0; c < 4; ++c)
                    sum[c] += at (p)[c];

            for (int p = 0; p < count; ++p)
            {
                const auto* entering = at (p + kBlurRadius + 1);
                const auto* leaving = at (p - kBlurRadius);
                for (int c = 0; c < 4; ++c)
                {
                    // Results go to scratch because writing in place would overwrite pixels that
                    // the window still subtracts later; the division truncates.
                    scratch[(size_t) (4 * p + c)] = sum[c] / kBlurWindow;
                    // Slides the window one step: for p = 0 it adds pixel 5 and drops position -4,
                    // leaving the sum over -3 to 5 for p = 1.
                    sum[c] += entering[c] - leaving[c];
                }
            }

            for (int p = 0; p < count; ++p)
                for (int c = 0; c < 4; ++c)
                    start[p * stride + c] = (juce::uint8) scratch[(size_t) (4 * p + c)];
        }
    }

    juce::Image downscaleImage (const juce::Image& image, int width, int height)
    {
        if (! image.isValid() || width < 1 || height < 1)
            return {};

        // The conversions may return the very same pixel data when the image already is software
        // ARGB, hence the check below.
        auto current = juce::SoftwareImageType().convert (image.convertedToFormat (juce::Image::ARGB));
        if (current.getPixelData() == image.getPixelData())
            current = current.createCopy(); // never hand back the caller's own pixels

        // Halves while both sides stay at least twice the target: 1000 x 800 to 250 x 200 halves
        // twice and lands exactly, so no resample follows.
        while (current.getWidth() >= 2 * width && current.getHeight() >= 2 * height)
            current = halved (current);

        if (current.getWidth() == width && current.getHeight() == height)
            return current;

        juce::Image result (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Whatever size the halving left is resampled straight onto the target.
        g.drawImage (current, juce::Rectangle<float> ((float) width, (float) height), juce::RectanglePlacement::stretchToFit);
        return result;
    }

    void blurImage (juce::Image& image)
    {
        if (! image.isValid())
            return;

        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        if (data.pixelStride != 4)
            return;

        const int w = data.width, h = data.height;
        // One scratch buffer, sized for the longer of a row and a column, serves both passes.
        std::vector<int> scratch ((size_t) (4 * juce::jmax (w, h)));

        for (int y = 0; y < h; ++y)
            blurLine (data.getLinePointer (y), w, data.pixelStride, scratch);

        for (int x = 0; x < w; ++x)
            blurLine (data.getPixelPointer (x, 0), h, data.lineStride, scratch);
    }

    juce::Rectangle<int> opaquePart (const juce::Image& image)
    {
        if (! image.isValid())
            return {};

        const int w = image.getWidth(), h = image.getHeight();
        // Without alpha every pixel counts as opaque.
        if (! image.hasAlphaChannel())
            return image.getBounds();

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto opaque = [&data] (int x, int y) { return data.getPixelColour (x, y).getAlpha() == 255; };
        // Walks in from each edge, along the middle row and column, to the first opaque pixel: a
        // 100 x 80 image with ten transparent columns at its left gives x0 = 10.
        int x0 = 0, x1 = w, y0 = 0, y1 = h;
        while (x0 < w && ! opaque (x0, h / 2)) ++x0;
        while (x1 > x0 && ! opaque (x1 - 1, h / 2)) --x1;
        while (y0 < h && ! opaque (w / 2, y0)) ++y0;
        while (y1 > y0 && ! opaque (w / 2, y1 - 1)) --y1;

        const auto part = juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1);
        if (part.isEmpty())
            return {};

        // Any pixel inside the spanned rectangle that is not opaque rejects the whole rectangle
        // rather than shrinking it.
        for (int y = part.getY(); y < part.getBottom(); ++y)
            for (int x = part.getX(); x < part.getRight(); ++x)
                if (! opaque (x, y))
                    return {};
        return part;
    }

    juce::Rectangle<int> opaqueWhenStretched (juce::Rectangle<int> part, juce::Point<int> imageSize, int width, int height)
    {
        const auto inner = part.reduced (1);
        if (inner.isEmpty() || imageSize.x < 1 || imageSize.y < 1)
            return {};

        // Image pixel i covers [i, i + 1) x scale of the target.
        const double sx = (double) width / imageSize.x, sy = (double) height / imageSize.y;
        // Rounds inwards: a part 0, 0, 100, 80 of a 100 x 80 image stretched over 400 x 320 gives
        // inner 1 to 99 by 1 to 79 and a target of 4 to 396 by 4 to 316.
        const auto target = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (inner.getX() * sx), (int) std::ceil (inner.getY() * sy),
                                                                      (int) std::floor (inner.getRight() * sx), (int) std::floor (inner.getBottom() * sy));
        return target.isEmpty() ? juce::Rectangle<int>() : target;
    }

    juce::Image frostedBackdrop (const juce::Image& snapshot)
    {
        if (! snapshot.isValid())
            return {};

        // A quarter of each side, at least 1: a 1600 x 1000 snapshot gives 400 x 250, reached by
        // halving twice.
        auto backdrop = downscaleImage (snapshot, juce::jmax (1, snapshot.getWidth() / 4), juce::jmax (1, snapshot.getHeight() / 4));
        for (int pass = 0; pass < 3; ++pass)
            blurImage (backdrop);
        return backdrop;
    }
}
