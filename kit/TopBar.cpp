/*
 * Builds and draws the editor's top strip. The constructor wires eleven tool keys to the public
 * callbacks, and the setters store state and repaint only the name area when something changes.
 * paint draws a cached background, the logo, the preset name well and the optional badge. Mouse
 * handling tests badgeBounds before nameArea and routes clicks to onBadge or onPresets. nameLayout
 * splits the width between kNameLeft and a right limit (fixed, or set by the badge) between the
 * source label and the name, keeping the name at least kMinNameWidth wide where the room allows.
 */
#include "kit/TopBar.h"

#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace zelk
{
    namespace
    {
        // The separator placed between a tooltip's header and its body, here and in the
        // constructor.
        const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
        // The same text the prev and next keys carry, reused for the name area.
        const juce::String presetsTip = "PRESETS" + dot + "Click the name for the list; the arrows step through.";

        // The badge's right edge sits 5 px right of kTextLimit; with a badge, the text limit
        // becomes the badge's left edge minus 8.
        constexpr float kBadgeRight = 412.9f, kBadgeTop = 11.5f, kBadgeHeight = 16.0f;
        constexpr float kTextLimit = 407.9f;     // right end of the name text without a badge
        constexpr float kNameLeft = 154.9f;
        // Works out to 4.0 (141.9 + 17 - 154.9); nameLayout takes it from the room along with
        // kNameLeft.
        constexpr float kNameGap = 141.9f + 17.0f - kNameLeft; // between the name and its source label
        // The preset name keeps this much room; a long source label gives way.
        constexpr float kMinNameWidth = 64.0f;
        // The y where the flat dark band starts under the gradient; paint also passes it to the
        // sheen, scaled to device pixels.
        constexpr int kBottomLine = 39;

        juce::Font badgeFont()  { return typeface (2, 10.0f, 0.12f); }
        juce::Font sourceFont() { return typeface (1, 10.0f, 0.12f); }
        juce::Font nameFont()   { return typeface (1, 12.5f, 0.06f); }

        // Scales only the RGB channels by k and keeps alpha; paint uses 0.625 for the bottom band
        // and 2/3 for the well fill.
        juce::Colour scaledRgb (juce::Colour c, float k)
        {
            return juce::Colour::fromFloatRGBA (c.getFloatRed() * k, c.getFloatGreen() * k, c.getFloatBlue() * k, c.getFloatAlpha());
        }

        // The maker's mark, drawn when no monogram is given: two polygons in a 256 x 256 box.
        juce::Path fallbackMark()
        {
            juce::Path p;
            const float a[][2] = { { 0, 0 }, { 187, 0 }, { 187, 158 }, { 81, 52 }, { 23, 52 }, { 23, 256 }, { 0, 256 } };
            const float b[][2] = { { 69, 98 }, { 175, 204 }, { 233, 204 }, { 233, 0 }, { 256, 0 }, { 256, 256 }, { 69, 256 } };
            for (const auto* poly : { &a, &b })
            {
                p.startNewSubPath ((*poly)[0][0], (*poly)[0][1]);
                // Starts at 1 because vertex 0 opened the subpath.
                for (size_t i = 1; i < std::size (*poly); ++i)
                    p.lineTo ((*poly)[i][0], (*poly)[i][1]);
                p.closeSubPath();
            }
            // 256 x 0.078125 = 20, so the mark fills 14..34 across and 9.5..29.5 down.
            p.applyTransform (juce::AffineTransform::scale (0.078125f).translated (14.0f, 9.5f));
            return p;
        }

        // One row of key data. A null glyph leaves the key's own glyph fields as they were; header
        // and body make up the tooltip.
        struct KeySpec
        {
            const char* glyph;
            float glyphSize;
            const char* header;
            const char* body;
        };
    }

    TopBar::TopBar (juce::String t) : title (std::move (t))
    {
        // specs, keys and actions are parallel arrays: entry i of each belongs to the same key, so
        // all three must stay in the same order.
        const KeySpec specs[] = {
            { "\xe2\x80\xb9", 17.0f, "PRESETS", "Click the name for the list; the arrows step through." },
            { "\xe2\x80\xba", 17.0f, "PRESETS", "Click the name for the list; the arrows step through." },
            { "\xe2\x9f\xb2", 14.0f, "LOAD DEFAULT", "Back to the default preset." },
            { nullptr, 15.0f, "SAVE", "Save over your user preset, or as a new one." },
            { nullptr, 15.0f, "SAVE AS", "Save the current settings as a new user preset." },
            { "\xe2\x86\xb6", 15.0f, "UNDO", "Undo the last change (Ctrl/Cmd+Z)." },
            { "\xe2\x86\xb7", 15.0f, "REDO", "Redo the last undone change (Ctrl/Cmd+Y)." },
            { nullptr, 15.0f, "A", "Settings slot A. Click to switch." },
            { nullptr, 15.0f, "B", "Settings slot B. Click to switch." },
            { nullptr, 15.0f, "COPY", "Copy the current settings to the other slot." },
            { "\xe2\x98\xb0", 15.0f, "MENU", "Window size, presets, MIDI learn, tooltips and more." },
        };

        parts::ToolKey* keys[] = { &prevKey, &nextKey, &defaultKey, &saveKey, &saveAsKey, &undoKey,
                                   &redoKey, &slotAKey, &slotBKey, &copyKey, &menuKey };
        // Null for A and B: those two get their clicks after the loop, because they pass a slot
        // number.
        std::function<void()>* actions[] = { &onPrev, &onNext, &onLoadDefault, &onSave, &onSaveAs, &onUndo,
                                             &onRedo, nullptr, nullptr, &onCopy, &onMenu };

        for (size_t i = 0; i < std::size (keys); ++i)
        {
            auto& key = *keys[i];
            if (specs[i].glyph != nullptr)
            {
                key.glyph = specs[i].glyph;
                key.glyphSize = specs[i].glyphSize;
            }
            key.setTooltip (juce::String (specs[i].header) + dot + specs[i].body);
            addAndMakeVisible (key);

            // The lambda captures a pointer to the member std::function, not its current value. A
            // callback assigned after construction is therefore still called, and an empty one is
            // skipped.
            if (auto* action = actions[i])
                key.onClick = [action] {
                    if (*action)
                        (*action)();
                };
        }

        // onSlot is read at click time, so it too may be assigned after construction.
        slotAKey.onClick = [this] { if (onSlot) onSlot (0); };
        slotBKey.onClick = [this] { if (onSlot) onSlot (1); };

        // Lights A and gives COPY its first label, replacing the text the member was built with.
        setSlot (0, juce::String::fromUTF8 ("A \xe2\x86\x92 B"));
        // The design size that the fixed coordinates in resized and paint are written for.
        setSize (1000, 40);
    }

    TopBar::~TopBar() = default;

    //==========================================================================
    void TopBar::setSlot (int newSlot, juce::String label)
    {
        // Any value other than 0 or 1 lights neither key.
        slot = newSlot;
        slotAKey.setToggleState (slot == 0, juce::dontSendNotification);
        slotBKey.setToggleState (slot == 1, juce::dontSendNotification);
        copyLabel = std::move (label);
        // While COPIED shows, the new label is only stored; the timer from showCopied puts it up
        // when it fires.
        if (copyKey.getButtonText() != "COPIED")
            copyKey.setButtonText (copyLabel);
    }

    void TopBar::setPreset (juce::String name, juce::String label)
    {
        // Unchanged input returns early, so repeated calls cost no repaint.
        if (name == presetName && label == sourceLabel)
            return;
        presetName = std::move (name);
        sourceLabel = std::move (label);
        repaintNameArea();
    }

    void TopBar::setBadge (juce::String text)
    {
        if (text == badgeText)
            return;
        badgeText = std::move (text);
        repaintNameArea();
    }

    void TopBar::setUndoRedoEnabled (bool canUndo, bool canRedo)
    {
        undoKey.setEnabled (canUndo);
        redoKey.setEnabled (canRedo);
    }

    void TopBar::setLogos (std::unique_ptr<juce::Drawable> newMonogram, std::unique_ptr<juce::Drawable> newWordmark)
    {
        // A null pointer makes paint fall back to the drawn mark or the title text.
        monogram = std::move (newMonogram);
        wordmark = std::move (newWordmark);
        repaint();
    }

    void TopBar::showCopied()
    {
        copyKey.setButtonText ("COPIED");
        // The SafePointer reads null if the bar is deleted within kCopiedMs, and the callback then
        // does nothing.
        juce::Timer::callAfterDelay (kCopiedMs, [bar = juce::Component::SafePointer<TopBar> (this)] {
            if (bar != nullptr)
                bar->copyKey.setButtonText (bar->copyLabel);
        });
    }

    juce::Rectangle<float> TopBar::badgeBounds() const
    {
        // An empty rectangle contains no point, so tooltipAt and mouseUp pass over the badge while
        // there is no text.
        if (badgeText.isEmpty())
            return {};
        // 8 px of padding on each side, with the right edge fixed. For example, text 40 wide gives
        // w = 56 and x = 356.9.
        const float w = compat::textWidth (badgeFont(), badgeText) + 16.0f;
        return { kBadgeRight - w, kBadgeTop, w, kBadgeHeight };
    }

    TopBar::NameLayout TopBar::nameLayout() const
    {
        const auto badge = badgeBounds();
        // Without a badge the limit is 407.9; with the 56-wide badge above it is 356.9 - 8 =
        // 348.9.
        const float limit = badge.isEmpty() ? kTextLimit : badge.getX() - 8.0f;
        float labelWidth = sourceLabel.isEmpty() ? 0.0f : compat::textWidth (sourceFont(), sourceLabel) + 8.0f;

        // A long label with a badge would leave the name no room at all.
        const float room = limit - kNameLeft - kNameGap;
        if (room - labelWidth < kMinNameWidth)
            labelWidth = juce::jlimit (0.0f, labelWidth, room - kMinNameWidth);

        const auto area = nameArea();
        // The label is right-aligned against limit; the name starts at kNameLeft, takes what is
        // left, and never gets a negative width.
        return { { limit - labelWidth, area.getY(), labelWidth, area.getHeight() },
                 { kNameLeft, area.getY(), juce::jmax (0.0f, room - labelWidth), area.getHeight() } };
    }

    //==========================================================================
    juce::String TopBar::tooltipAt (juce::Point<float> p) const
    {
        // The badge is checked first, as in mouseUp. Outside both areas, the empty string means no
        // tooltip.
        if (badgeBounds().contains (p))
            return "UPDATE" + dot + "A newer version is available: what is new, and the download link.";
        if (nameArea().contains (p))
            return presetsTip;
        return {};
    }

    juce::String TopBar::getTooltip()
    {
        // The mouse position relative to this component, so tooltipAt gets bar coordinates.
        return tooltipAt (getMouseXYRelative().toFloat());
    }

    void TopBar::hoverAt (juce::Point<float> p)
    {
        const bool hover = nameArea().contains (p);
        setMouseCursor (hover ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        // Repaints only when the hover state flips, so moving within the area costs no repaint.
        if (hover != nameHover)
        {
            nameHover = hover;
            repaintNameArea();
        }
    }

    void TopBar::mouseMove (const juce::MouseEvent& e) { hoverAt (e.position); }
    // (-1, -1) lies outside nameArea, so leaving the bar clears the hover.
    void TopBar::mouseExit (const juce::MouseEvent&)   { hoverAt ({ -1.0f, -1.0f }); }

    void TopBar::mouseUp (const juce::MouseEvent& e)
    {
        // Right clicks and drags do nothing; a click acts on release.
        if (e.mods.isRightButtonDown() || e.mouseWasDraggedSinceMouseDown())
            return;

        // The badge lies inside the name area: it is asked first.
        if (badgeBounds().contains (e.position))
        {
            if (onBadge)
                onBadge();
        }
        else if (nameArea().contains (e.position))
        {
            if (onPresets)
                onPresets();
        }
    }

    void TopBar::repaintNameArea()
    {
        // Name, label, badge and the well's outline all lie within nameArea, so this covers every
        // change the setters and hover make.
        repaint (nameArea().getSmallestIntegerContainer().expanded (2));
    }

    //==========================================================================
    void TopBar::resized()
    {
        // r is the width beyond 900. At width 1000 it is 100, so A lands at round(839.4) = 839 and
        // MENU ends at 988. The left keys keep fixed positions.
        const float r = (float) getWidth() - 900.0f;
        const auto right = [r] (float c) { return juce::roundToInt (r + c); };

        prevKey.setBounds (114, 8, 22, 23);
        nextKey.setBounds (424, 8, 22, 23);
        defaultKey.setBounds (452, 8, 24, 23);
        saveKey.setBounds (482, 8, 40, 23);
        saveAsKey.setBounds (528, 8, 54, 23);
        undoKey.setBounds (588, 8, 28, 24);
        redoKey.setBounds (622, 8, 28, 24);
        slotAKey.setBounds (right (739.4f), 8, 24, 23);
        slotBKey.setBounds (right (769.3f), 8, 24, 23);
        copyKey.setBounds (right (799.2f), 8, 52, 23);
        menuKey.setBounds (right (859.2f), 7, 29, 25);
    }

    void TopBar::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();

        // Background: gradient, bottom line and sheen, made once per pixel
        // scale and size.
        const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
        // At least 1 px each way, so a zero-size bar still makes a valid image.
        const int cacheW = juce::jmax (1, juce::roundToInt (w * s)), cacheH = juce::jmax (1, juce::roundToInt (h * s));
        // The cache is rebuilt only when the scale or the pixel size changes; the null check
        // covers the first paint.
        if (backgroundCache.isNull() || ! juce::approximatelyEqual (s, backgroundScale)
            || backgroundCache.getWidth() != cacheW || backgroundCache.getHeight() != cacheH)
        {
            backgroundScale = s;
            backgroundCache = juce::Image (juce::Image::ARGB, cacheW, cacheH, true, juce::SoftwareImageType());
            juce::Graphics cg (backgroundCache);
            // Drawn in logical units under the scale, so the cache holds device pixels.
            cg.addTransform (juce::AffineTransform::scale (s));
            cg.setGradientFill (juce::ColourGradient (kTopBarTop, 0.0f, 0.0f, kTopBarBottom, 0.0f, (float) kBottomLine, false));
            cg.fillRect (0.0f, 0.0f, w, h);
            cg.setColour (scaledRgb (kTopBarBottom, 0.625f));
            // Below kBottomLine lies a flat band at 0.625 of the gradient's bottom colour; at the
            // design height of 40 this is one logical row.
            cg.fillRect (0.0f, (float) kBottomLine, w, h - (float) kBottomLine);
            topBarSheen (backgroundCache, juce::roundToInt ((float) kBottomLine * s));
        }
        // Drawn into the logical w x h rectangle, which maps the device-pixel cache back at scale
        // s.
        g.drawImage (backgroundCache, juce::Rectangle<float> (w, h));

        // Logo and word mark.
        if (monogram != nullptr)
            monogram->drawWithin (g, { 12.0f, 7.5f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
        else
        {
            g.setColour (kTopBarText);
            g.fillPath (fallbackMark());
        }

        // The width from the word mark's left edge at 44 to 6 px short of prevKey; with prevKey at
        // 114 this is 64.
        const float a = (float) prevKey.getX() - 6.0f - 44.0f;
        if (wordmark != nullptr)
            wordmark->drawWithin (g, { 44.0f, 11.0f, juce::jmax (0.0f, a), 17.0f },
                                  juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
        else
        {
            g.setFont (typeface (2, 16.0f, 0.08f));
            g.setColour (kTopBarText);
            compat::drawFittedLine (g, title, { 44, 8, juce::roundToInt (a), 23 }, juce::Justification::centredLeft, 0.7f);
        }

        // Name well.
        const auto area = nameArea();
        juce::Path well;
        well.addRoundedRectangle (area, 3.0f);
        // The well's fill is kTopBarWell with its RGB at two thirds.
        g.setColour (scaledRgb (kTopBarWell, 2.0f / 3.0f));
        g.fillPath (well);
        drawInnerShadow (g, well, juce::Colours::black, 0.0f, 1.0f, 3.0f);
        g.setColour (nameHover ? kTopBarWellEdgeHover : kTopBarWellEdge);
        // Inset half a pixel from nameArea on each side (142.4 against 141.9, 275 against 276), so
        // the 1 px stroke stays inside the area.
        g.drawRoundedRectangle (142.4f, 7.0f, 275.0f, 25.0f, 3.0f, 1.0f);

        // Source label and preset name.
        const auto layout = nameLayout();
        // Skipped when nameLayout has squeezed the label to zero width.
        if (sourceLabel.isNotEmpty() && layout.label.getWidth() > 0.0f)
        {
            g.setFont (sourceFont());
            g.setColour (kTopBarSource);
            // Recomputes nameLayout's unclamped width, so cut is true only when the label was
            // shrunk.
            const bool cut = compat::textWidth (sourceFont(), sourceLabel) + 8.0f > layout.label.getWidth();
            compat::drawText (g, sourceLabel, layout.label, juce::Justification::centredRight, cut);
        }

        g.setFont (nameFont());
        g.setColour (kTopBarText);
        compat::drawText (g, presetName, layout.name, juce::Justification::centredLeft, true);

        // Badge.
        if (const auto b = badgeBounds(); ! b.isEmpty())
        {
            // Byte alphas: 0x29 (41/255, about 0.16) for the fill and 0x99 (153/255, 0.6) for the
            // border.
            g.setColour (kThemeAccent.withAlpha ((juce::uint8) 0x29));
            g.fillRoundedRectangle (b, 4.0f);
            g.setColour (kThemeAccent.withAlpha ((juce::uint8) 0x99));
            // Inset half a pixel so the 1 px stroke stays inside b; jmax keeps a tiny rectangle
            // from getting a negative size.
            g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                    juce::jmax (0.0f, b.getHeight() - 1.0f), 4.0f, 1.0f);
            const float tw = compat::textWidth (badgeFont(), badgeText);
            g.setFont (badgeFont());
            g.setColour (kThemeHighlight);
            // The text is centred by hand from its measured width, with 4 px of slack, and passed
            // false, unlike the name's true.
            compat::drawText (g, badgeText, { b.getCentreX() - tw * 0.5f, b.getY(), tw + 4.0f, b.getHeight() },
                              juce::Justification::centredLeft, false);
        }
    }
}
