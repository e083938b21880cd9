/*
 * Paints the panel in one of two ways, chosen on every paint by skinAvailable: compiled-in skin
 * images drawn as filmstrip frames, or a vector fallback cached in two offscreen images. In the
 * fallback, the static layer holds the background, captions, screen frame and knob bodies, and it
 * is rebuilt only when the physical pixel scale changes. The controls layer is a copy of the
 * static layer with lamps and the morph bar on top, and it is recomposited only when the
 * controlsLook snapshot differs from the last one. Each paint then draws the live screen, the knob
 * pointers or skin controls, the MIDI-learn marks and the value bubbles, in that order, reading
 * the processor and animation state each time.
 */
#include "editor/QuarnePanel.h"

#include "editor/PanelLayout.h"
#include "editor/PanelStyle.h"
#include "engine/AlgorithmTables.h"
#include "kit/Compat.h"
#include "processor/QuarneProcessor.h"

#include <cmath>
#include <map>

namespace sotrand::ui
{
    namespace
    {
        // Rounds to nearest with std::nearbyint, which follows the current rounding mode; under
        // the default mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
        int roundEven (double v) noexcept { return (int) std::nearbyint (v); }

        const juce::Colour screenFill { 0xff07090b };
        const juce::Colour bezelFill { 0xff121416 };
        const juce::Colour gridColour { 0xff131b20 };
        const juce::Colour baseLineColour { 0xff1b262c };

        const char* const familyNames[] { "CLASSIC", "VINTAGE", "COSMIC" };
        const char* const sourceNames[] { "DRUM", "VOCAL", "LEAD", "FX" };

        // Meter segment thresholds in dB, from bottom to top. A segment lights when its threshold
        // is at or below the meter level, and drawScreen colours those above -3 and above -9 apart
        // from the rest. The array must hold 24 entries, the segment count drawn.
        constexpr float meterThresholds[24] { -48, -42, -36, -30, -27, -24, -21, -18, -16, -14, -12, -10,
                                              -9, -8, -7, -6, -5, -4, -3, -2, -1.5f, -1, -0.5f, 0 };

        struct KnobLabel { const char* key; const char* label; };
        // Each entry names a knob's part in the layout document and the legend printed under it;
        // the fallback draws a body, tick ring and legend for exactly these keys, whether or not a
        // control uses them.
        const KnobLabel knobLabels[] {
            { "algo", "ALGORITHM" }, { "decay", "DECAY" }, { "predelay", "PRE-DELAY" }, { "size", "SIZE" },
            { "density", "DENSITY" }, { "modrate", "MOD RATE" }, { "moddepth", "MOD DEPTH" }, { "warp", "WARP" },
            { "feedback", "FEEDBACK" }, { "lowcut", "LOW CUT" }, { "highcut", "HIGH CUT" }, { "lowmult", "LOW x" },
            { "mudguard", "MUD GUARD" }, { "duck", "DUCK" }, { "gate", "GATE" }, { "mix", "MIX" }, { "width", "WIDTH" }
        };

        // Every panel string goes through here: zelk::compat::oneLine shapes it to one line for
        // the current font and box width before drawText, which also clips to the box.
        void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, juce::Justification j)
        {
            g.drawText (zelk::compat::oneLine (s, g.getCurrentFont(), r.getWidth()), r, j, true);
        }

        // The screen's envelope: a fast attack, then 60 dB over scale x T60.
        float envelope (float t, float scale, float t60) noexcept
        {
            // Example with t60 = 2 and scale 1: at t = 0.1 the attack factor is about 0.998, and
            // at t = 2 the decay factor is 10^-3, the -60 dB point. A scale below 1 reaches that
            // point sooner.
            return (1.0f - std::exp (-60.0f * t)) * std::pow (10.0f, -3.0f * t / (scale * t60));
        }

        // Point at radius d along an angle in degrees (0 up, clockwise).
        juce::Point<float> polar (float cx, float cy, float degrees, float d) noexcept
        {
            const auto a = juce::degreesToRadians (degrees);
            // y is subtracted because screen y grows downward: 90 degrees with d = 10 gives (cx +
            // 10, cy), and 180 gives (cx, cy + 10).
            return { cx + std::sin (a) * d, cy - std::cos (a) * d };
        }

        void drawKnobBody (juce::Graphics& g, float cx, float cy, float r)
        {
            // A radius above 30 picks the large light knob. The same 30 threshold and the 0.82 /
            // 0.72 cap ratios are repeated in drawFallbackPointers and in the legend offsets, so
            // they must change together.
            const bool big = r > 30.0f;
            g.setColour (juce::Colour (0xff0a0c10));
            // The drop shadow is 4% larger than the body and shifted 2 right and 3 down.
            g.fillEllipse (cx - 1.04f * r + 2.0f, cy - 1.04f * r + 3.0f, 2.08f * r, 2.08f * r);

            const auto base = big ? juce::Colour (201, 206, 211) : juce::Colour (36, 39, 43);
            // Body and cap gradients both run from the upper right to the lower left.
            g.setGradientFill (juce::ColourGradient (base.brighter (0.25f), cx + r, cy - r, base.darker (0.5f), cx - r, cy + r, false));
            g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

            const auto c = r * (big ? 0.82f : 0.72f);
            const auto gold = kPanelGold.darker (0.1f);
            g.setGradientFill (juce::ColourGradient (gold.brighter (0.35f), cx + c, cy - c, gold.darker (0.45f), cx - c, cy + c, false));
            g.fillEllipse (cx - c, cy - c, 2.0f * c, 2.0f * c);
        }

        void drawGroupFrame (juce::Graphics& g, const char* caption, float x1, float x2)
        {
            g.setColour (kPanelLegend.withAlpha ((juce::uint8) 89));
            // The frame spans x1 to x2 and runs from y 283 down 324 pixels; every group shares
            // this vertical extent.
            g.drawRect (juce::Rectangle<float> (x1, 283.0f, x2 - x1, 324.0f), 1.0f);

            const auto font = panelFont (2, 11.0f, 0.42f);
            const auto w = zelk::compat::textWidth (font, caption) + 14.0f;
            const auto centre = (x1 + x2) * 0.5f;
            g.setColour (kPanelDoor);
            // A patch in the door colour blanks the frame's top edge behind the caption, leaving 7
            // pixels of margin on each side of the text.
            g.fillRect (centre - w * 0.5f, 278.0f, w, 10.0f);
            g.setFont (font);
            g.setColour (kPanelLegend);
            text (g, caption, { centre - w * 0.5f, 277.0f, w, 12.0f }, juce::Justification::centred);
        }

        void drawSectionCaptions (juce::Graphics& g)
        {
            g.setColour (kPanelLegend.withAlpha ((juce::uint8) 217));
            g.setFont (panelFont (2, 8.5f, 0.22f));
            // Fixed x positions in the top band; each caption box is 70 wide at y 229.5.
            const std::pair<const char*, float> captions[] { { "SOURCE", 106.0f }, { "SPACE", 328.0f }, { "MORPH", 516.0f }, { "SNAPSHOT", 618.0f } };
            for (auto [caption, x] : captions)
                text (g, caption, { x, 229.5f, 70.0f, 14.0f }, juce::Justification::centredLeft);
        }

        // Screen geometry read from the document's "screen" object. "plot" is a two-number array
        // read through varToPoint, and its x and y are taken as the plot's left and right edges.
        // base and top are the plot's bottom and top y, and readout and meters are the x of those
        // columns.
        struct ScreenGeometry
        {
            juce::Rectangle<float> rect;
            float plotLeft, plotRight, base, top, readout, meters;

            explicit ScreenGeometry (const juce::var& screen)
                : rect (varToRect (screen["rect"])),
                  plotLeft (varToPoint (screen["plot"]).x), plotRight (varToPoint (screen["plot"]).y),
                  base ((float) screen["base"]), top ((float) screen["top"]),
                  readout ((float) screen["readout"]), meters ((float) screen["meters"])
            {
            }

            // Maps a fraction of the plot width to x: with left 100 and right 400, 0.5 gives 250.
            // Multiples of 1/6 are whole seconds on the 6 s time axis.
            float plotX (float fraction) const noexcept { return plotLeft + (plotRight - plotLeft) * fraction; }
        };

        // Bezel, grid, dividers and readout separators: the fallback screen's
        // full-colour frame, which never changes.
        void drawScreenFrame (juce::Graphics& g, const ScreenGeometry& s)
        {
            const auto& R = s.rect;
            g.setColour (bezelFill);
            g.fillRoundedRectangle (R.expanded (9.0f), 4.0f);
            g.setColour (kPanelGold.withAlpha (0.55f));
            g.drawRoundedRectangle (R.expanded (11.0f), 4.0f, 2.0f);
            g.setColour (screenFill);
            g.fillRect (R);

            g.setColour (gridColour);
            // Five vertical grid lines mark 1 to 5 seconds. They are snapped to whole pixels and
            // reach from 8 above the plot top down to the baseline.
            for (int i = 1; i <= 5; ++i)
            {
                const auto x = (float) roundEven (s.plotX ((float) i / 6.0f));
                g.fillRect (x, s.top - 8.0f, 1.0f, s.base - (s.top - 8.0f));
            }
            g.setColour (baseLineColour);
            g.fillRect (s.plotLeft, (float) roundEven (s.base), s.plotRight - s.plotLeft, 1.0f);
            // The column dividers sit 6 left of the readout column and 8 left of the meters, inset
            // 8 from the screen's top and bottom.
            g.fillRect ((float) roundEven (s.readout - 6.0f), R.getY() + 8.0f, 1.0f, R.getHeight() - 16.0f);
            g.fillRect ((float) roundEven (s.meters - 8.0f), R.getY() + 8.0f, 1.0f, R.getHeight() - 16.0f);

            g.setColour (gridColour);
            // Separators fall 11.5 above each readout row, whose centres drawScreen places at 78 +
            // 23 j below the screen top, so the two offsets must stay in step.
            for (int j = 0; j < 5; ++j)
                g.fillRect (s.readout + 2.0f, R.getY() + 78.0f + 23.0f * (float) j - 11.5f, 156.0f, 0.5f);
        }

        // A 48-bit linear congruential generator: the tail texture's fixed grain.
        struct Grain
        {
            // The generator is seeded with 7 on each construction, and drawScreen makes a fresh
            // one per paint, so the bar heights repeat exactly every frame instead of flickering.
            std::uint64_t state = 7;
            double next() noexcept
            {
                // The mask keeps the state to 48 bits, so the multiply-add wraps modulo 2^48.
                state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1);
                // The top 32 of the 48 bits divided by 2^32 give a value in [0, 1) that never
                // reaches 1.
                return (double) (state >> 16) / 4294967296.0;
            }
        };
    }

    //==============================================================================
    juce::String decayReadoutText (bool freeze, float decaySeconds)
    {
        // The cases are checked in order. Freeze wins over any decay, 99.9 s and above reads INF,
        // and under 10 s shows one decimal. The rest are rounded to whole seconds, so 10.5 gives
        // 10 under ties-to-even and 12.6 gives 13.
        if (freeze)
            return "HOLD";
        if (decaySeconds >= 99.9f)
            return "INF";
        if (decaySeconds < 10.0f)
            return juce::String (decaySeconds, 1);
        return juce::String (roundEven (decaySeconds));
    }

    juce::String algorithmName (int family, int index)
    {
        // Family and index are clamped to 0..2 and 0..11 before the engine's table lookup, so
        // out-of-range parameter values still name a real algorithm.
        return juce::String (::algorithmName (juce::jlimit (0, 2, family), juce::jlimit (0, 11, index))).toUpperCase();
    }

    juce::String familyAndIndexText (int family, int index)
    {
        // Example: family 1 with index 4 gives "VINTAGE  05 / 12", the index shown one-based and
        // zero-padded to two digits.
        return juce::String (familyNames[juce::jlimit (0, 2, family)]) + "  "
             + juce::String (juce::jlimit (0, 11, index) + 1).paddedLeft ('0', 2) + " / 12";
    }

    juce::String lampCaption (const juce::String& key)
    {
        // The map is built once, on the first call. Numbered keys are the options of one multi-way
        // control, such as sync0 to sync3. Any key not listed gives an empty string, so that
        // control draws no caption.
        static const std::map<juce::String, juce::String> captions {
            { "freeze", "FREEZE" }, { "reverse", "REVERSE" }, { "clear", "CLEAR" }, { "modsync", "MOD SYNC" },
            { "bloom", "BLOOM" }, { "dark", "DARK" }, { "air", "AIR" }, { "listen", "LISTEN" },
            { "killdry", "KILL DRY" }, { "mixlock", "MIX LOCK" },
            { "sync0", "MS" }, { "sync1", "1/4" }, { "sync2", "1/8" }, { "sync3", "1/16" },
            { "shimmer0", "OFF" }, { "shimmer1", "+7" }, { "shimmer2", "+12" },
            { "eqpos0", "PRE" }, { "eqpos1", "POST" }, { "dkey0", "INT" }, { "dkey1", "EXT" },
            { "layers0", "ER" }, { "layers1", "ALL" }, { "layers2", "LATE" },
            { "quality0", "ECO" }, { "quality1", "HQ" }, { "input0", "MONO" }, { "input1", "ST" },
            { "source0", "DRUM" }, { "source1", "VOCAL" }, { "source2", "LEAD" }, { "source3", "FX" },
            { "space0", "CLASSIC" }, { "space1", "VINTAGE" }, { "space2", "COSMIC" },
            { "morph0", "A" }, { "morph1", "B" },
            { "snap0", "A" }, { "snap1", "B" }, { "snap2", "C" }, { "snap3", "D" },
            { "undo0", "UNDO" }, { "undo1", "REDO" },
        };
        const auto it = captions.find (key);
        return it != captions.end() ? it->second : juce::String();
    }

    bool drawFilmstripFrame (const juce::var& parts, bool use2x, juce::Graphics& g,
                             const juce::String& key, int frameIndex, float opacity)
    {
        const auto image = loadSkinImage (key, "png", use2x);
        // A missing image, or an opacity of 0.002 or less, draws nothing and returns false.
        if (! image.isValid() || opacity <= 0.002f)
            return false;

        const auto frames = partFrames (parts, key);
        // Frames are stacked top to bottom in one image and share its height by integer division:
        // 640 rows over 64 frames gives 10-row frames, and any leftover rows go unused.
        const auto frameHeight = image.getHeight() / frames;
        const auto box = partBox (parts, key).toNearestInt();
        // More frames than image rows leaves no frame to draw.
        if (frameHeight < 1 || box.isEmpty())
            return false;

        // Out-of-range indices are clamped to the first or last frame.
        const auto index = juce::jlimit (0, frames - 1, frameIndex);
        const auto frame = image.getClippedImage ({ 0, frameHeight * index, image.getWidth(), frameHeight });

        // The save state keeps the opacity change local to this frame.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
        // Scales the frame's width and height to the layout box, then moves it to the box's
        // origin; the x scale uses the whole image width because every frame is full width.
        g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) box.getWidth() / (float) image.getWidth(),
                                                                     (float) box.getHeight() / (float) frameHeight)
                                           .translated ((float) box.getX(), (float) box.getY()));
        return true;
    }

    //==============================================================================
    void QuarnePanel::paint (juce::Graphics& g)
    {
        // Scales above 1.01 use the _2x images; the rest, including exactly 1, use _1x.
        const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const bool use2x = pixelScale > 1.01f;
        // Resampling quality matters here because skin images and cached layers are both drawn
        // scaled.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        const bool skin = skinAvailable();
        if (skin)
        {
            // The background is stretched to the full width and a fixed height of 640.
            g.drawImage (loadSkinImage ("bg", "jpg", use2x), juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 640.0f));
        }
        else
        {
            paintFallbackLayers (g, pixelScale);
        }

        // The screen goes over the background in both modes, before the controls.
        drawScreen (g, skin);

        // The fallback's lamps are in its cached layer and its knob pointers
        // are drawn now: neither overlaps the screen, so the order changes no pixel.
        if (skin)
            drawSkinControls (g, use2x);
        else
            drawFallbackPointers (g);

        // Learn marks and value bubbles come last, so they lie over both the skin and the fallback
        // controls.
        drawLearnMarks (g);
        drawValueBubbles (g);
    }

    std::vector<float> QuarnePanel::controlsLook() const
    {
        // Records everything the cached controls layer depends on: one lit flag per non-knob
        // control in the order of controls, then the lamp glow, then the raw morph value that sets
        // the morph bar's length. If drawFallbackControls read any other changing value, its layer
        // would go stale.
        std::vector<float> look;
        look.reserve (controls.size() + 2);
        for (auto& c : controls)
            if (! c->isKnob())
                look.push_back (c->isLit() ? 1.0f : 0.0f);
        look.push_back (anim.lampGlow);
        look.push_back (processor.getRawValue ("morph"));
        return look;
    }

    void QuarnePanel::paintFallbackLayers (juce::Graphics& g, float pixelScale)
    {
        // The layer size is in physical pixels: a 1000-wide panel at scale 2 gives 2000.
        const auto w = juce::roundToInt ((float) getWidth() * pixelScale);
        const auto h = juce::roundToInt ((float) getHeight() * pixelScale);

        // The static layer is rebuilt only on first use or when the pixel scale changes. Clearing
        // the look forces the controls layer to be recomposited from the new static layer.
        if (! staticLayer.isValid() || layerScale != pixelScale)
        {
            layerScale = pixelScale;
            controlsLayerLook.clear();
            // The image is opaque RGB and is not cleared, because drawFallbackBackground fills it
            // entirely.
            staticLayer = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
            juce::Graphics sg (staticLayer);
            // The drawing code works in panel coordinates, and this transform scales it up to the
            // layer's pixels.
            sg.addTransform (juce::AffineTransform::scale (pixelScale));
            drawFallbackBackground (sg);
            drawSectionCaptions (sg);
            drawScreenFrame (sg, ScreenGeometry (layout()["screen"]));

            const auto& parts = layout()["parts"];
            for (const auto& [key, label] : knobLabels)
            {
                const auto& part = parts[juce::Identifier (key)];
                const auto centre = varToPoint (part["centre"]);
                drawKnobBody (sg, centre.x, centre.y, (float) part["radius"]);
            }
        }

        // Recomposited only when the look snapshot changes or the layer does not exist yet.
        if (auto look = controlsLook(); look != controlsLayerLook || ! controlsLayer.isValid())
        {
            controlsLayerLook = std::move (look);
            // Reallocated only when missing or of another size; otherwise it is painted over in
            // place.
            if (! controlsLayer.isValid() || controlsLayer.getWidth() != w || controlsLayer.getHeight() != h)
                controlsLayer = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
            juce::Graphics cg (controlsLayer);
            // The static layer is copied before the transform is added, so its pixels map one to
            // one.
            cg.drawImageAt (staticLayer, 0, 0);
            cg.addTransform (juce::AffineTransform::scale (pixelScale));
            drawFallbackControls (cg);
        }

        // Scaling by the inverse brings the physical-pixel layer back to panel coordinates.
        g.drawImageTransformed (controlsLayer, juce::AffineTransform::scale (1.0f / pixelScale));
    }

    void QuarnePanel::drawSkinControls (juce::Graphics& g, bool use2x)
    {
        const auto& parts = layout()["parts"];
        for (auto& c : controls)
        {
            if (c->isKnob())
            {
                // The shadow image is optional and goes under the knob at the layout's shadowBox.
                if (auto shadow = loadSkinImage (c->key + "_shadow", "png", use2x); shadow.isValid())
                    g.drawImage (shadow, varToRect (parts[juce::Identifier (c->key)]["shadowBox"]));

                // A stepped knob maps its index over 11, and continuous knobs use the parameter's
                // normalised value. A knob with no parameter shows frame 0. Example: index 6 on a
                // 61-frame strip picks round(60 x 6 / 11) = round(32.7) = 33.
                const auto v = c->kind == Control::steppedKnob ? (float) c->currentIndex() / 11.0f
                                                               : (c->parameter != nullptr ? c->parameter->getValue() : 0.0f);
                drawFilmstripFrame (parts, use2x, g, c->key, roundEven ((partFrames (parts, c->key) - 1) * v), 1.0f);
            }
            else if (c->isLit())
            {
                // Lit lamps draw frame 1 of their strip at the lamp glow's opacity; unlit lamps
                // draw nothing and leave the background's pixels.
                drawFilmstripFrame (parts, use2x, g, c->key, 1, anim.lampGlow);
            }
        }
    }

    void QuarnePanel::drawFallbackBackground (juce::Graphics& g)
    {
        // Fills the whole layer, which paintFallbackLayers relies on because its image is not
        // cleared.
        g.fillAll (juce::Colour (0xff1a1c20));

        g.setGradientFill (juce::ColourGradient (kPanelNavy.darker (0.25f), 44.0f, 0.0f, kPanelNavy.brighter (0.25f), 956.0f, 0.0f, false));
        // The top band spans x 44 to 956 with a left-to-right navy gradient.
        g.fillRoundedRectangle (44.0f, 5.0f, 912.0f, 240.0f, 3.0f);

        // The door rectangle comes from the layout document, with a horizontal gradient across its
        // own width.
        const auto door = varToRect (layout()["door"]);
        g.setGradientFill (juce::ColourGradient (kPanelDoor.darker (0.3f), door.getX(), 0.0f, kPanelDoor.brighter (0.35f), door.getRight(), 0.0f, false));
        g.fillRoundedRectangle (door, 3.0f);

        const juce::String product ("QUARNE");
        g.setFont (panelFont (3, 40.0f, 0.0f));
        g.setColour (kPanelLegend.withAlpha ((juce::uint8) 64));
        // The first letter is drawn three times, 4.5 pixels apart, in faint legend, gold and full
        // legend colour, with the last on top. The rest of the name follows at x 90 in a font that
        // differs only in its last argument.
        text (g, product.substring (0, 1), { 73.0f, 287.0f, 30.0f, 44.0f }, juce::Justification::centredLeft);
        g.setColour (kPanelGold);
        text (g, product.substring (0, 1), { 68.5f, 287.0f, 30.0f, 44.0f }, juce::Justification::centredLeft);
        g.setColour (kPanelLegend);
        text (g, product.substring (0, 1), { 64.0f, 287.0f, 30.0f, 44.0f }, juce::Justification::centredLeft);
        g.setFont (panelFont (3, 40.0f, 0.1f));
        text (g, product.substring (1), { 90.0f, 287.0f, 120.0f, 44.0f }, juce::Justification::centredLeft);

        g.setFont (panelFont (2, 9.5f, 0.3f));
        g.setColour (kPanelLegend.withAlpha ((juce::uint8) 153));
        text (g, "ALGORITHMIC", { 67.0f, 338.0f, 120.0f, 12.0f }, juce::Justification::centredLeft);
        g.setColour (kPanelGold);
        text (g, "SPACE REVERB", { 67.0f, 351.0f, 120.0f, 12.0f }, juce::Justification::centredLeft);

        g.setColour (kPanelLegend);
        g.setFont (panelFont (2, 10.5f, 0.2f));
        text (g, "ACTIVE", { 40.0f, 374.0f, 48.0f, 12.0f }, juce::Justification::centredRight);
        g.setFont (panelFont (2, 13.0f, 0.12f));
        text (g, "ZELK DSP", { 64.0f, 404.0f, 110.0f, 16.0f }, juce::Justification::centredLeft);
        g.setFont (panelFont (2, 10.0f, 0.2f));
        text (g, "QUALITY", { 64.0f, 435.0f, 100.0f, 12.0f }, juce::Justification::centred);
        text (g, "INPUT", { 64.0f, 477.0f, 100.0f, 12.0f }, juce::Justification::centred);

        // Each group frame covers its own x span, with the caption centred on that span.
        drawGroupFrame (g, "SPACE", 186.0f, 414.0f);
        drawGroupFrame (g, "MOTION", 424.0f, 566.0f);
        drawGroupFrame (g, "TONE", 576.0f, 718.0f);
        drawGroupFrame (g, "DYNAMICS", 728.0f, 830.0f);
        drawGroupFrame (g, "OUTPUT", 840.0f, 944.0f);

        g.setColour (kPanelLegend);
        g.setFont (panelFont (2, 10.0f, 0.2f));
        // Row captions for the option rows, all at y 587.
        const std::pair<const char*, float> rows[] { { "SYNC", 198.0f }, { "SHIMMER", 434.0f }, { "EQ", 588.0f } };
        for (auto [caption, x] : rows)
            text (g, caption, { x, 587.0f, 60.0f, 12.0f }, juce::Justification::centredLeft);

        const auto& parts = layout()["parts"];
        for (const auto& [key, label] : knobLabels)
        {
            const auto& part = parts[juce::Identifier (key)];
            const auto centre = varToPoint (part["centre"]);
            const auto r = (float) part["radius"];
            // Only the algo knob is treated as stepped here, recognised by its key.
            const bool stepped = juce::String (key) == "algo";

            g.setColour (kPanelLegend.withAlpha ((juce::uint8) 178));
            // Algo gets 25 ticks every 15 degrees from 0 to 360, so the first and last both land
            // at the top. Other knobs get 11 ticks every 27 degrees from -135 to 135, so j = 0, 5
            // and 10 fall at -135, 0 and 135.
            const int ticks = stepped ? 25 : 11;
            for (int j = 0; j < ticks; ++j)
            {
                const auto angle = stepped ? (float) j * 360.0f / 24.0f : (float) j * 27.0f - 135.0f;
                // Every fifth tick reaches 11 beyond the radius instead of 8; all ticks start 5
                // beyond it.
                const auto outer = r + (j % 5 == 0 ? 11.0f : 8.0f);
                g.drawLine ({ polar (centre.x, centre.y, angle, r + 5.0f), polar (centre.x, centre.y, angle, outer) }, 0.9f);
            }

            const bool big = r > 30.0f;
            g.setColour (kPanelLegend);
            g.setFont (panelFont (2, big ? 13.5f : 12.5f, 0.16f));
            // The legend sits below the knob in a 100-wide centred box, 25 past the radius for
            // large knobs and 18 for small ones.
            text (g, label, { centre.x - 50.0f, centre.y + r + (big ? 25.0f : 18.0f), 100.0f, 16.0f }, juce::Justification::centred);
        }
    }

    // Pointers are drawn live on every paint, on top of the cached layer, so knob movement never
    // forces a layer rebuild.
    void QuarnePanel::drawFallbackPointers (juce::Graphics& g)
    {
        const auto& parts = layout()["parts"];
        g.setColour (juce::Colour (0xff15120b));
        for (auto& c : controls)
        {
            // Knobs with no parameter, stepped ones included, get no pointer.
            if (! c->isKnob() || c->parameter == nullptr)
                continue;
            const auto& part = parts[juce::Identifier (c->key)];
            const auto centre = varToPoint (part["centre"]);
            const auto r = (float) part["radius"];
            // Uses the same cap ratios as drawKnobBody, so the pointer runs from 15% to 92% of the
            // gold cap's radius.
            const auto cap = r * (r > 30.0f ? 0.82f : 0.72f);
            // Stepped knobs turn 30 degrees per index from the top, 0 to 330 for indices 0 to 11,
            // landing on every second algo tick. Continuous values map 0 to -135, 0.5 to straight
            // up and 1 to 135.
            const auto angle = c->kind == Control::steppedKnob ? (float) c->currentIndex() * 30.0f
                                                               : c->parameter->getValue() * 270.0f - 135.0f;
            // The line width is 7% of the radius, but at least 1.5.
            g.drawLine ({ polar (centre.x, centre.y, angle, 0.15f * cap), polar (centre.x, centre.y, angle, 0.92f * cap) },
                        juce::jmax (0.07f * r, 1.5f));
        }
    }

    void QuarnePanel::drawFallbackControls (juce::Graphics& g)
    {
        const auto& parts = layout()["parts"];
        // Reads only the lit flags, glow and morph value that controlsLook records, so the cached
        // layer stays in step with that snapshot.
        const auto glow = anim.lampGlow;

        for (auto& c : controls)
        {
            const auto& part = parts[juce::Identifier (c->key)];

            // Knobs are drawn elsewhere, and prev and next are drawn as arrows on the screen.
            if (c->isKnob() || c->key == "prev" || c->key == "next")
                continue;

            const auto box = varToRect (part["box"]);
            const bool lit = c->isLit();

            // The active lamp is round: a gold ring 2 inside its box and the lamp 4 inside, at no
            // less than 0.3 alpha when lit.
            if (c->key == "active")
            {
                g.setColour (kPanelGold.darker (0.3f));
                g.fillEllipse (box.reduced (2.0f));
                g.setColour (lit ? kPanelLampOn.withAlpha (juce::jmax (glow, 0.3f)) : kPanelLampOff);
                g.fillEllipse (box.reduced (4.0f));
                continue;
            }

            g.setColour (juce::Colour (0xff05060a));
            // A dark outline 1.3 wider on each side sits under the lamp face, which is at no less
            // than 0.35 alpha when lit.
            g.fillRoundedRectangle (box.expanded (1.3f), 2.0f);
            g.setColour (lit ? kPanelLampOn.withAlpha (juce::jmax (glow, 0.35f)) : kPanelLampOff);
            g.fillRoundedRectangle (box, 2.0f);

            const auto caption = lampCaption (c->key);
            // Option buttons and the source, morph, snapshot and undo groups carry their caption
            // inside the box; other lamps carry it 21 above.
            const bool inside = c->kind == Control::choiceOption || c->key.startsWith ("source") || c->key.startsWith ("morph")
                             || c->key.startsWith ("snap") || c->key.startsWith ("undo");
            if (inside)
            {
                // Lit lamps take dark text and unlit ones light text, so the caption contrasts
                // with the face.
                g.setColour (lit ? juce::Colour (0xff1a1406) : juce::Colour (0xffe9e1cf));
                // Boxes under 15 high get the smaller 8.5 font.
                g.setFont (panelFont (2, box.getHeight() < 15.0f ? 8.5f : 9.5f, 0.05f));
                text (g, caption, box, juce::Justification::centred);
            }
            else
            {
                g.setColour (kPanelLegend);
                g.setFont (panelFont (2, 10.0f, 0.2f));
                text (g, caption, { box.getCentreX() - 40.0f, box.getY() - 21.0f, 80.0f, 12.0f }, juce::Justification::centred);
            }
        }

        // The morph bar runs 2 below morph0, starting at its left edge, and reaches morph1's right
        // edge at a raw morph of 100. At 50 over an 80-pixel span it is 40 long.
        const auto m0 = partBox (parts, "morph0");
        const auto m1 = partBox (parts, "morph1");
        g.setColour (kPanelGold.withAlpha (juce::jmax (glow, 0.3f) * 0.9f));
        g.fillRect (m0.getX(), m0.getBottom() + 2.0f, (m1.getRight() - m0.getX()) * processor.getRawValue ("morph") / 100.0f, 1.5f);
    }

    //==============================================================================
    void QuarnePanel::drawScreen (juce::Graphics& g, bool skin)
    {
        // Drawn live on every paint in both modes, from the processor's current values.
        const ScreenGeometry s (layout()["screen"]);
        const auto& R = s.rect;
        const auto PL = s.plotLeft, PR = s.plotRight, B = s.base, T = s.top, H = B - T;
        const auto XR = s.readout, XM = s.meters;
        // Screen brightness: a lamp glow of 0 still gives 0.25 and a glow of 1 gives 1. at()
        // scales alpha by it, while unlit meter segments and width pips use a fixed alpha and
        // ignore it.
        const auto b = juce::jlimit (0.0f, 1.0f, anim.lampGlow * 0.75f + 0.25f);
        const auto at = [b] (juce::Colour c, float alpha = 1.0f) { return c.withAlpha (alpha * b); };

        const auto freeze = processor.getRawValue ("freeze") >= 0.5f;
        const auto decay = processor.getMorphedValue ("decay");
        // Family and algorithm are rounded and clamped so the table lookups stay in range.
        const auto family = juce::jlimit (0, 2, roundEven (processor.getRawValue ("space")));
        const auto algo = juce::jlimit (0, 11, roundEven (processor.getRawValue ("algo")));
        const bool cosmic = family == 2;
        // Under tempo sync the engine's time is the tempo's, not the knob's.
        const auto preDelayMs = processor.makeBlockParams().preDelayMs;

        // Time scale.
        g.setColour (at (kPanelLabel));
        g.setFont (panelFont (2, 8.0f, 0.02f));
        // Seven labels sit at the sixths of the plot: 0 to 5, then "6 s" at the right edge.
        for (int i = 0; i <= 6; ++i)
            text (g, i < 6 ? juce::String (i) : juce::String ("6 s"), { s.plotX ((float) i / 6.0f) - 12.0f, B + 3.0f, 24.0f, 12.0f },
                  juce::Justification::centred);

        // Header.
        g.setFont (panelFont (2, 8.5f, 0.3f));
        text (g, familyAndIndexText (family, algo), { PL, R.getY() + 6.0f, 200.0f, 14.0f }, juce::Justification::centredLeft);
        text (g, "SOURCE", { PR - 110.0f, R.getY() + 6.0f, 70.0f, 14.0f }, juce::Justification::centredRight);
        g.setColour (at (kPanelGlow));
        // The source name comes from the raw source value, rounded and clamped to the four names.
        text (g, sourceNames[juce::jlimit (0, 3, roundEven (processor.getRawValue ("source")))], { PR - 36.0f, R.getY() + 6.0f, 36.0f, 14.0f },
              juce::Justification::centredRight);

        // Algorithm name: a soft ghost behind the sharp name.
        g.setFont (panelFont (1, 20.0f, 0.12f));
        const auto name = algorithmName (family, algo);
        g.setColour (at (kPanelGlow, 0.18f));
        // The ghost is 2 pixels up and left, 4 wider and 4 taller, at 18% alpha under the sharp
        // name.
        text (g, name, { PL - 2.0f, R.getY() + 20.0f, 174.0f, 28.0f }, juce::Justification::centredLeft);
        g.setColour (at (kPanelGlow));
        text (g, name, { PL, R.getY() + 22.0f, 170.0f, 24.0f }, juce::Justification::centredLeft);

        // Preset arrows and name.
        const auto prev = varToRect (layout()["screen"]["prev"]);
        const auto next = varToRect (layout()["screen"]["next"]);
        g.setColour (at (kPanelLabel));
        juce::Path arrows;
        // The triangles are inset 4 from their boxes, prev pointing left and next pointing right.
        arrows.addTriangle (prev.getRight() - 4.0f, prev.getY() + 4.0f, prev.getRight() - 4.0f, prev.getBottom() - 4.0f, prev.getX() + 4.0f, prev.getCentreY());
        arrows.addTriangle (next.getX() + 4.0f, next.getY() + 4.0f, next.getX() + 4.0f, next.getBottom() - 4.0f, next.getRight() - 4.0f, next.getCentreY());
        g.fillPath (arrows);
        g.setFont (panelFont (2, 8.5f, 0.2f));
        // The name's area is the gap between the arrows less 2 pixels on each side, in whole
        // pixels.
        const auto nameArea = juce::Rectangle<float> (prev.getRight() + 2.0f, prev.getY(), next.getX() - prev.getRight() - 4.0f,
                                                       prev.getHeight()).toNearestInt();
        // Cut to what the line can show before it is upper-cased: a name may be of any length.
        const auto presetName = zelk::compat::oneLine (processor.platform.currentName(), g.getCurrentFont(),
                                                       (float) nameArea.getWidth() / 0.7f).toUpperCase();
        // The name was cut for the area's width divided by 0.7, the same factor passed here.
        zelk::compat::drawFittedLine (g, presetName, nameArea, juce::Justification::centred, 0.7f);

        // Plot.
        const auto t60 = (freeze || decay >= 99.9f) ? 1000.0f : decay;
        // The t60 above draws freeze, or a decay of 99.9 and more, as 1000 s, almost flat: at 6 s
        // the envelope is 10^-0.018, about 0.96. Pre-delay becomes a fraction of the 6-second
        // plot, capped at half of it, so 300 ms gives 0.05.
        const auto pd = juce::jlimit (0.0f, 0.5f, preDelayMs / 1000.0f / 6.0f);
        // The second curve reaches -60 dB at 45% of t60 with dark on, and at 75% without.
        const auto s2 = processor.getRawValue ("dark") >= 0.5f ? 0.45f : 0.75f;
        // Heights scale with the level glow; a glow of 0 still draws at 0.55.
        const auto L = anim.levelGlow * 0.45f + 0.55f;

        {
            juce::Graphics::ScopedSaveState saved (g);
            // Clips to the plot, extended 12 above its top to make room for the pre-delay label.
            g.reduceClipRegion (roundEven (PL), roundEven (T - 12.0f), roundEven (PR - PL), roundEven (H + 12.0f));

            juce::RectangleList<float> bars;
            Grain grain;
            // One bar every 2.4 pixels, 1.6 wide. Each bar's time is its x fraction less the
            // pre-delay, times 6, never below 0. Bars before the pre-delay therefore sit at t = 0,
            // where the envelope is 0.
            for (float x = PL; x < PR; x += 2.4f)
            {
                const auto t = juce::jmax ((x - PL) / (PR - PL) - pd, 0.0f) * 6.0f;
                const auto r = grain.next();
                // The grain scales each bar to between 70% and 100% of the envelope, and bars of
                // 0.5 pixels or less are skipped.
                const auto h = envelope (t, 1.0f, t60) * H * L * (float) (juce::jmin (r, 0.9999999) * 0.3 + 0.7);
                if (h > 0.5f)
                    bars.addWithoutMerging ({ x, B - h, 1.6f, h });
            }
            g.setColour (at (kPanelTail, 0.55f));
            g.fillRectList (bars);

            // Outside the cosmic family, five reflection spikes stand at fixed fractions after the
            // pre-delay, each with a fixed relative height.
            if (! cosmic)
            {
                g.setColour (at (juce::Colour (0xfff4f8ff)));
                const std::pair<float, float> reflections[] { { 0.004f, 0.98f }, { 0.011f, 0.72f }, { 0.019f, 0.86f }, { 0.028f, 0.58f }, { 0.037f, 0.66f } };
                for (auto [f, a] : reflections)
                    g.fillRect (s.plotX (pd + f) - 0.7f, B - a * H * L, 1.4f, a * H * L);
            }

            // Samples the envelope at 161 evenly spaced points and peaks at 92% of the plot
            // height, so the curve stays under the top.
            const auto curve = [&] (float scale, juce::Colour colour, float width)
            {
                juce::Path p;
                for (int i = 0; i <= 160; ++i)
                {
                    const auto t = juce::jmax ((float) i / 160.0f - pd, 0.0f) * 6.0f;
                    const juce::Point<float> pt { s.plotX ((float) i / 160.0f), B - envelope (t, scale, t60) * H * 0.92f * L };
                    if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
                }
                // A 22% alpha stroke three times as wide is laid down first as a glow under the
                // sharp line.
                g.setColour (at (colour, 0.22f));
                g.strokePath (p, juce::PathStrokeType (width * 3.0f));
                g.setColour (at (colour));
                g.strokePath (p, juce::PathStrokeType (width));
            };
            curve (1.0f, kPanelGlow, 1.5f);
            curve (s2, kPanelBlue, 1.0f);

            g.setColour (at (kPanelLabel));
            // A dashed marker stands at the pre-delay: 4-pixel dashes every 8 pixels, from 4 above
            // the top down to the baseline.
            const auto markerX = s.plotX (pd) - 0.3f;
            for (float y = T - 4.0f; y < B; y += 8.0f)
                g.fillRect (markerX, y, 0.6f, 4.0f);
            g.setFont (panelFont (2, 7.5f, 0.12f));
            text (g, juce::String (cosmic ? "DELAY " : "PRE ") + juce::String (roundEven (preDelayMs)) + " ms",
                  { s.plotX (pd) + 4.0f, T - 12.0f, 80.0f, 10.0f }, juce::Justification::centredLeft);

            // The RT60 marker is drawn only when t60 fits within the plot's 6 seconds, placed at
            // t60 / 6 past the pre-delay: 3 s with a pd of 0.05 lands at 0.55 of the width.
            if (t60 < 6.0f)
            {
                const auto f = t60 / 6.0f + pd;
                g.setColour (at (kPanelGlow));
                g.fillRect (s.plotX (f) - 0.4f, B - 0.3f * H, 0.8f, 0.3f * H);
                text (g, "RT60 " + juce::String (t60, 1) + " s", { s.plotX (f) + 5.0f, B - 0.3f * H - 2.0f, 80.0f, 10.0f },
                      juce::Justification::centredLeft);
            }
        }

        // Readout column.
        g.setColour (at (kPanelLabel));
        g.setFont (panelFont (2, 9.0f, 0.3f));
        text (g, "DECAY", { XR + 4.0f, R.getY() + 7.0f, 80.0f, 14.0f }, juce::Justification::centredLeft);
        // Drawn with the same ghost-behind-sharp method as the algorithm name, using the text from
        // decayReadoutText.
        const auto readout = decayReadoutText (freeze, decay);
        g.setFont (panelFont (1, 34.0f, 0.02f));
        g.setColour (at (kPanelGlow, 0.18f));
        text (g, readout, { XR + 2.0f, R.getY() + 20.0f, 120.0f, 40.0f }, juce::Justification::centredLeft);
        g.setColour (at (kPanelGlow));
        text (g, readout, { XR + 4.0f, R.getY() + 22.0f, 120.0f, 40.0f }, juce::Justification::centredLeft);

        // Five rows. In the cosmic family the first reads DELAY and the fourth shows feedback as a
        // percentage in place of density. Pre-delay shows the engine's value from makeBlockParams.
        const std::pair<juce::String, juce::String> rows[] {
            { cosmic ? "DELAY" : "PRE-DELAY", juce::String (roundEven (preDelayMs)) + " ms" },
            { "SIZE", juce::String (processor.getMorphedValue ("size"), 1) },
            { "LOW x", juce::String (processor.getMorphedValue ("lowMult"), 2) },
            cosmic ? std::pair<juce::String, juce::String> { "FEEDBACK", juce::String (roundEven (processor.getMorphedValue ("feedback"))) + " %" }
                   : std::pair<juce::String, juce::String> { "DENSITY", juce::String (processor.getMorphedValue ("density"), 1) },
            { "MORPH", juce::String (roundEven (processor.getRawValue ("morph"))) + " %" },
        };
        for (int j = 0; j < 5; ++j)
        {
            // Row centres at 78 + 23 j below the screen top line up with the separators
            // drawScreenFrame draws 11.5 above them.
            const auto y = R.getY() + 78.0f + 23.0f * (float) j;
            g.setColour (at (kPanelLabel));
            g.setFont (panelFont (2, 9.0f, 0.22f));
            text (g, rows[j].first, { XR + 4.0f, y - 8.0f, 90.0f, 16.0f }, juce::Justification::centredLeft);
            g.setColour (at (kPanelGlow));
            g.setFont (panelFont (1, 14.0f, 0.02f));
            text (g, rows[j].second, { XR + 70.0f, y - 8.0f, 88.0f, 16.0f }, juce::Justification::centredRight);
        }

        // Meters.
        const auto bottom = R.getBottom() - 40.0f;
        // 24 segments share the height from 22 below the screen top to 40 above its bottom, each
        // inset 0.7 at top and bottom.
        const auto pitch = (bottom - (R.getY() + 22.0f)) / 24.0f;
        // Four columns form two pairs 8 apart, the second pair 50 to the right; the fallback's IN
        // and OUT captions sit over these pairs.
        const float columns[] { XM, XM + 8.0f, XM + 50.0f, XM + 58.0f };
        for (size_t k = 0; k < 4; ++k)
        {
            for (int i = 1; i <= 24; ++i)
            {
                const auto threshold = meterThresholds[i - 1];
                const auto colour = threshold > -3.0f ? juce::Colour (0xffff4a36)
                                  : threshold > -9.0f ? juce::Colour (0xffffb43c) : juce::Colour (0xff62e06a);
                // Segment i counts up from the bottom and lights when its threshold is at or below
                // that column's level, so a level of -6 lights the 16 lowest.
                const bool lit = threshold <= anim.meterLevels[k];
                g.setColour (lit ? at (colour) : colour.withAlpha ((juce::uint8) 20));
                g.fillRoundedRectangle (columns[k], bottom - (float) i * pitch + 0.7f, 6.0f, pitch - 1.4f, 1.2f);
            }
        }

        // Width pips.
        const auto pips = roundEven (processor.getMorphedValue ("width") / 150.0f * 15.0f);
        // Width over 150 is mapped to 15 pips, so a width of 100 lights 10.
        for (int l = 0; l < 15; ++l)
        {
            g.setColour (l < pips ? at (kPanelGold) : kPanelGold.withAlpha ((juce::uint8) 20));
            g.fillRoundedRectangle (XM - 2.0f + 4.9f * (float) l, R.getBottom() - 22.0f, 3.6f, 6.0f, 1.0f);
        }

        // The fallback draws these captions itself; with a skin they are left out.
        if (! skin)
        {
            g.setColour (at (kPanelLabel));
            g.setFont (panelFont (2, 8.0f, 0.2f));
            text (g, "IN", { XM - 2.0f, R.getY() + 6.0f, 18.0f, 10.0f }, juce::Justification::centred);
            text (g, "OUT", { XM + 46.0f, R.getY() + 6.0f, 22.0f, 10.0f }, juce::Justification::centred);
            g.setFont (panelFont (2, 7.0f, 0.12f));
            text (g, "MONO", { XM - 2.0f, R.getBottom() - 14.0f, 30.0f, 10.0f }, juce::Justification::centredLeft);
            text (g, "WIDE", { XM + 42.0f, R.getBottom() - 14.0f, 30.0f, 10.0f }, juce::Justification::centredRight);
        }
    }

    //==============================================================================
    void QuarnePanel::drawLearnMarks (juce::Graphics& g)
    {
        // The pulse swings between 0.1 and 0.8 as the tick count advances, at 0.3 radians per
        // tick.
        const auto pulse = juce::jlimit (0.0f, 1.0f, std::sin ((float) anim.tickCount * 0.3f) * 0.35f + 0.45f);

        for (auto& c : controls)
        {
            // Controls without a parameter get neither a learn mark nor a CC label.
            if (c->parameter == nullptr)
                continue;
            const auto id = c->parameter->getParameterID();
            const auto r = c->getBounds().toFloat();

            // Marks the control whose parameter ID is the learn target: knobs get a ring inset 4,
            // and toggles an outline 2 outside. Choice options get no mark.
            if (learnTargetId.isNotEmpty() && id == learnTargetId && c->kind != Control::choiceOption)
            {
                g.setColour (zelk::kThemeAmber.withAlpha (pulse));
                if (c->isKnob())
                    g.drawEllipse (r.getX() + 4.0f, r.getY() + 4.0f, juce::jmax (0.0f, r.getWidth() - 8.0f), juce::jmax (0.0f, r.getHeight() - 8.0f), 2.0f);
                else if (c->kind == Control::toggle)
                    g.drawRoundedRectangle (r.getX() - 2.0f, r.getY() - 2.0f, r.getWidth() + 4.0f, r.getHeight() + 4.0f, 3.0f, 2.0f);
            }

            // CC labels go only on plain knobs, one for each mapping whose ID matches, centred
            // across the knob's bottom edge.
            if (c->kind != Control::knob)
                continue;
            for (auto& [cc, mappedId] : midiMappings)
            {
                if (mappedId != id)
                    continue;
                g.setColour (kPanelGold);
                g.setFont (panelFont (1, 9.0f, 0.06f));
                text (g, "CC " + juce::String (cc), { r.getX(), r.getBottom() - 6.0f, r.getWidth(), 11.0f }, juce::Justification::centred);
            }
        }
    }

    void QuarnePanel::drawValueBubbles (juce::Graphics& g)
    {
        for (auto& c : controls)
        {
            // Only hovered or dragged knobs that have a parameter get a bubble.
            if (! c->isKnob() || ! (c->hovered || c->dragging) || c->parameter == nullptr)
                continue;

            // A stepped knob shows the algorithm name for the current space family and its index;
            // other knobs show the parameter's own text.
            const auto label = c->kind == Control::steppedKnob
                                 ? algorithmName (roundEven (processor.getRawValue ("space")), c->currentIndex())
                                 : c->parameter->getCurrentValueAsText();
            const auto font = panelFont (1, 11.0f, 0.04f);
            const auto w = zelk::compat::textWidth (font, label) + 12.0f;
            const auto r = c->getBounds().toFloat();
            // The bubble is as wide as the text plus 12 and 15 high, starting 4 above the
            // control's top.
            const juce::Rectangle<float> bubble { r.getCentreX() - w * 0.5f, r.getY() - 4.0f, w, 15.0f };

            g.setColour (zelk::kThemeWell.withAlpha ((juce::uint8) 230));
            g.fillRoundedRectangle (bubble, 3.0f);
            g.setColour (zelk::kThemePaper);
            g.setFont (font);
            text (g, label, bubble, juce::Justification::centred);
        }
    }
}
