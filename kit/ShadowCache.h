#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zelk
{
    // Blurred shadows drawn from masks blurred once per shape. A component
    // that repaints often (an overlay over a panel that moves at 30 Hz) owns
    // one and draws its shadows through it: the pixels are those of the
    // direct calls, the blur is done again only when a shape, its offset or
    // its radius changes (masks are made in the component's own units, as
    // juce::DropShadow makes them, whatever the scale). Message thread only.
    class ShadowCache
    {
    public:
        // As drawShadow and drawInnerShadow (Drawing.h).
        void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);
        void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);

        // As shadow.drawForPath (g, path).
        void drawForPath (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path);

        // How many masks have been blurred.
        int blurs() const noexcept { return blurCount; }

        // The most masks kept; the one drawn least recently goes first.
        static constexpr size_t maxMasks = 24;

    private:
        struct Mask
        {
            juce::Path shape;
            juce::Point<int> offset;
            int radius = 0;
            // The clip bounds the mask was cut to (inner shadows) and whether
            // they were those of a paint of the whole shape.
            juce::Rectangle<int> clip;
            bool wholeShape = false;
            juce::Rectangle<int> area;
            juce::Image image;
            juce::uint32 lastUse = 0;
        };

        // Draws the blurred shape in the graphics' current colour. A clip
        // limits the mask as juce::DropShadow limits it to the clip bounds;
        // wholeShape says those bounds are what any paint of the whole shape
        // gets (a mask cut to a partial repaint's clip is replaced by the
        // next whole one).
        void drawMask (juce::Graphics& g, const juce::Path& shape, juce::Point<int> offset, int radius,
                       const juce::Rectangle<int>* clip, bool wholeShape);

        std::vector<Mask> masks;
        juce::uint32 uses = 0;
        int blurCount = 0;
    };
}
