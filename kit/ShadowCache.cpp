#include "kit/ShadowCache.h"

#include "kit/Drawing.h"

#include <algorithm>
#include <cmath>

namespace zelk
{
    namespace
    {
        // juce::DropShadow's blur, step for step (JUCE keeps it private):
        // 2 x radius passes of a three-tap mean each way, so that a mask
        // made here has the very pixels of the one it makes at each paint.
        void blurTriplets (juce::uint8* d, int num, const int delta) noexcept
        {
            juce::uint32 last = d[0];
            d[0] = (juce::uint8) ((d[0] + d[delta] + 1) / 3);
            d += delta;

            num -= 2;

            do
            {
                const juce::uint32 newLast = d[0];
                d[0] = (juce::uint8) ((last + d[0] + d[delta] + 1) / 3);
                d += delta;
                last = newLast;
            }
            while (--num > 0);

            d[0] = (juce::uint8) ((last + d[0] + 1) / 3);
        }

        void blurMask (juce::Image& mask, int radius)
        {
            const juce::Image::BitmapData bm (mask, juce::Image::BitmapData::readWrite);
            const int repetitions = 2 * radius;

            for (int y = 0; y < bm.height; ++y)
                for (int i = repetitions; --i >= 0;)
                    blurTriplets (bm.data + bm.lineStride * y, bm.width, bm.pixelStride);

            for (int x = 0; x < bm.width; ++x)
                for (int i = repetitions; --i >= 0;)
                    blurTriplets (bm.data + bm.pixelStride * x, bm.height, bm.lineStride);
        }

        int blurRadius (float radius) { return juce::roundToInt (radius); }
    }

    void ShadowCache::drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
    {
        auto moved = path;
        moved.applyTransform (juce::AffineTransform::translation (dx, dy));
        g.setColour (colour);

        if (radius <= 0.5f)
            g.fillPath (moved);
        else
            drawMask (g, moved, {}, blurRadius (radius), nullptr, true);
    }

    void ShadowCache::drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
    {
        const auto ring = innerShadowRing (path, dx, dy, radius);

        // The blur reaches only as far past the clip as juce::DropShadow
        // lets it: the mask depends on the clip's bounds, which a paint of
        // the whole shape gets from the ring, the shape and the pixel grid.
        // (A clip to a path keeps the top left of the clip it narrows: the
        // ring's bounds first, so that the renderer scans no more than them.)
        const auto ringBounds = ring.getBounds().getSmallestIntegerContainer();
        const bool wholeShape = g.getClipBounds().contains (ringBounds);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (ringBounds);
        g.reduceClipRegion (path);
        g.setColour (colour);

        if (radius <= 0.5f)
        {
            g.fillPath (ring);
            return;
        }

        const auto clip = g.getClipBounds();
        drawMask (g, ring, {}, blurRadius (radius), &clip, wholeShape);
    }

    void ShadowCache::drawForPath (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
    {
        g.setColour (shadow.colour);
        drawMask (g, path, shadow.offset, shadow.radius, nullptr, true);
    }

    void ShadowCache::drawMask (juce::Graphics& g, const juce::Path& shape, juce::Point<int> offset, int radius,
                                const juce::Rectangle<int>* clip, bool wholeShape)
    {
        jassert (radius > 0);

        auto found = std::find_if (masks.begin(), masks.end(), [&] (const Mask& m) {
            return m.radius == radius && m.offset == offset && m.shape == shape;
        });

        // A drop shadow is made whole: juce::DropShadow cuts it to the clip
        // only where the blur has faded to nothing. A mask cut to a clip
        // serves a paint of the whole shape only when made for the same
        // bounds, and a partial repaint when it reaches over its clip.
        const bool usable = found != masks.end()
                         && (clip == nullptr
                             || (wholeShape ? found->wholeShape && found->clip == *clip
                                            : found->wholeShape || found->clip.contains (*clip)));

        if (! usable)
        {
            auto area = (shape.getBounds().getSmallestIntegerContainer() + offset).expanded (radius + 1);
            if (clip != nullptr)
                area = area.getIntersection (clip->expanded (radius + 1));

            juce::Image image;
            if (area.getWidth() > 2 && area.getHeight() > 2)
            {
                image = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
                {
                    juce::Graphics g2 (image);
                    g2.setColour (juce::Colours::white);
                    g2.fillPath (shape, juce::AffineTransform::translation ((float) (offset.x - area.getX()),
                                                                            (float) (offset.y - area.getY())));
                }
                blurMask (image, radius);
                ++blurCount;
            }

            if (found == masks.end())
            {
                if (masks.size() >= maxMasks)
                    masks.erase (std::min_element (masks.begin(), masks.end(),
                                                   [] (const Mask& a, const Mask& b) { return a.lastUse < b.lastUse; }));
                found = masks.emplace (masks.end());
                found->shape = shape;
                found->offset = offset;
                found->radius = radius;
            }

            found->clip = clip != nullptr ? *clip : juce::Rectangle<int>();
            found->wholeShape = wholeShape;
            found->area = area;
            found->image = std::move (image);
        }

        found->lastUse = ++uses;
        if (! found->image.isValid())
            return;

        // Clipped to the mask first: to draw an image's alpha the renderer
        // scans the whole bounding box of its clip (a clip to the mask's
        // area changes none of its pixels).
        juce::Graphics::ScopedSaveState state (g);
        if (clip == nullptr)
            g.reduceClipRegion (found->area);
        g.drawImageAt (found->image, found->area.getX(), found->area.getY(), true);
    }
}
