/*
 * Sets the kit's colours on JUCE's widgets and draws popup menus as a dark glass panel.
 * ZelkLookAndFeel fills LookAndFeel_V4's colour scheme and the slider, toggle and tooltip colours.
 * MenuLook builds on it and records each window handed to preparePopupMenuWindow, so that
 * closeMenus can later hide and dismiss whichever of them still exist. Items, section headers and
 * hints all go through drawMenuText, which upper-cases the text and draws it twice: a shadow copy
 * one pixel up, then the coloured copy. Item widths are measured from the same upper-cased text in
 * menuFont, so a row is as wide as what is drawn in it.
 */
#include "Looks.h"

#include "Compat.h"
#include "Fonts.h"
#include "Theme.h"

#include <cmath>

namespace zelk
{
    ZelkLookAndFeel::ZelkLookAndFeel()
    {
        // The nine entries follow LookAndFeel_V4's ColourScheme order: window background, widget
        // background, menu background, outline, default text, default fill, highlighted text,
        // highlighted fill, menu text.
        setColourScheme ({ kThemeNight, kThemeNavy, kThemeInk, kThemeSteel, kThemePaper,
                           kThemeSteel, kThemeInk, kThemeAmber, kThemePaper });
        setColour (juce::Slider::thumbColourId, kThemeAmber);
        // 153 of 255 is about 60 % alpha, so the slider track shows as a paler version of the
        // thumb's colour.
        setColour (juce::Slider::trackColourId, kThemeAmber.withAlpha ((juce::uint8) 153));
        setColour (juce::Slider::rotarySliderFillColourId, kThemeAmber);
        setColour (juce::ToggleButton::tickColourId, kThemeAmber);
        setColour (juce::TooltipWindow::backgroundColourId, kTooltipBackground);
        setColour (juce::TooltipWindow::textColourId, kTooltipText);
        setColour (juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);
    }

    MenuLook::MenuLook()
    {
        // 230 of 255 is about 90 % alpha; drawPopupMenuBackgroundWithOptions paints its own panel
        // over this colour.
        setColour (juce::PopupMenu::backgroundColourId, kMenuBackground.withAlpha ((juce::uint8) 230));
        setColour (juce::PopupMenu::textColourId, kMenuText);
        setColour (juce::PopupMenu::highlightedTextColourId, kMenuTextHighlight);
        setColour (juce::PopupMenu::highlightedBackgroundColourId, kThemeLine.withAlpha ((juce::uint8) 13));
    }

    void MenuLook::preparePopupMenuWindow (juce::Component& window)
    {
        // An entry whose window has been deleted reads as null through its SafePointer; those are
        // dropped first, so the list does not grow by one with every menu ever opened.
        menuWindows.removeIf ([] (const auto& w) { return w == nullptr; });
        menuWindows.add (&window);
    }

    // As PopupMenu::dismissAllActiveMenus does for every menu: out of the
    // look, hidden, and out of the modal state, which deletes it.
    void MenuLook::closeMenus()
    {
        // Each window that still exists is detached from this look before it is hidden and leaves
        // the modal state, so it no longer draws through this look while it goes away.
        for (int i = menuWindows.size(); --i >= 0;)
        {
            if (auto* window = menuWindows.getReference (i).getComponent())
            {
                window->setLookAndFeel (nullptr);
                window->setVisible (false);
                window->exitModalState (0);
            }
        }
        // Emptied afterwards, so a second call does nothing until new menus are prepared.
        menuWindows.clear();
    }

    // Used both by getPopupMenuFont and by the width measure in
    // getIdealPopupMenuItemSizeWithOptions, so measured and drawn text match.
    juce::Font menuFont() { return typeface (2, 11.5f, 0.12f); }

    void drawMenuText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, juce::Colour colour, float height)
    {
        auto upper = text.toUpperCase();
        g.setFont (typeface (2, height, 0.12f));
        // The shadow's alpha is 0.55 of the text colour's alpha, so dimmed text gets a fainter
        // shadow: a colour at alpha 0.4 gives a shadow at 0.22.
        g.setColour (juce::Colours::black.withAlpha (colour.getFloatAlpha() * 0.55f));
        compat::drawText (g, upper, area.translated (0.0f, -1.0f), justification, true);
        g.setColour (colour);
        compat::drawText (g, upper, area, justification, true);
    }

    void drawMenuPanel (juce::Graphics& g, juce::Rectangle<float> area)
    {
        auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        auto line = [] (int alpha) { return kThemeLine.withAlpha ((juce::uint8) alpha); };
        {
            // The fills below are clipped to a rounded rectangle inset by 1 px, so they stay
            // inside the borders drawn after the clip is restored; jmax keeps the size at zero or
            // above when the area is under 2 px wide or high.
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 6.0f);
            g.reduceClipRegion (clip);

            g.setGradientFill ({ kMenuPanelTop.withAlpha ((juce::uint8) 217), x, y,
                                 kMenuPanelBottom.withAlpha ((juce::uint8) 230), x, y + h, false });
            g.fillRect (area);

            g.setColour (line (6));
            // One-pixel scan lines every second row at alpha 6 of 255.
            for (auto yy = y + 1.0f; yy < y + h; yy += 2.0f)
                g.fillRect (x, yy, w, 1.0f);

            // A glow fading from the top-left corner towards a point 0.4 of the width across and
            // 0.28 of the width down: for a width of 200 it ends at (80, 56) from the corner.
            juce::ColourGradient glow (line (20), x, y, line (0), x + 0.4f * w, y + 0.28f * w, false);
            glow.addColour (0.55, line (5));
            g.setGradientFill (glow);
            g.fillRect (area);

            g.setColour (line (84));
            // A brighter hairline along the top, kept 4 px in from each side.
            g.fillRect (x + 4.0f, y + 1.0f, w - 8.0f, 1.0f);
        }
        // Drawn outside the saved clip. The outer border sits on half-pixel coordinates so the 1
        // px stroke covers whole pixels; the inner one is 1 px further in with a radius 1 px
        // smaller, so the two curves stay parallel.
        g.setColour (kMenuBorder);
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 6.5f, 1.0f);
        g.setColour (line (33));
        g.drawRoundedRectangle (x + 1.5f, y + 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 5.5f, 1.0f);
    }

    void MenuLook::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                       const juce::PopupMenu::Options&)
    {
        drawMenuPanel (g, { 0.0f, 0.0f, (float) width, (float) height });
    }

    void MenuLook::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& itemArea,
                                                 bool isHighlighted, const juce::PopupMenu::Item& item,
                                                 const juce::PopupMenu::Options&)
    {
        auto area = itemArea.toFloat();
        auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

        if (item.isSeparator)
        {
            // The middle is floored so both lines fall on whole pixel rows; a dark line over a
            // light one gives a grooved rule.
            auto y0 = std::floor (y + h * 0.5f);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 135));
            g.fillRect (x + 6.0f, y0, w - 12.0f, 1.0f);
            g.setColour (kThemeLine.withAlpha ((juce::uint8) 18));
            g.fillRect (x + 6.0f, y0 + 1.0f, w - 12.0f, 1.0f);
            return;
        }

        // A ticked row takes this look even while highlighted, with a 2 px bar at its left edge.
        if (item.isTicked)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 56));
            g.fillRect (area);
            g.setColour (kMenuTick);
            g.fillRect (x, y, 2.0f, h);
        }
        else if (isHighlighted && item.isEnabled)
        {
            g.setColour (kThemeLine.withAlpha ((juce::uint8) 13));
            g.fillRect (area);
        }

        // A disabled row takes the dim colour at 102 of 255 (about 40 %), whatever its other
        // states.
        auto textColour = ! item.isEnabled ? kMenuTextDim.withAlpha ((juce::uint8) 102)
                          : item.isTicked  ? kMenuTextHighlight
                                           : kMenuText;
        // Text and hint share this area, inset 9 px on each side: the text is left-aligned and the
        // hint right-aligned in it, so a long text can run under the hint.
        juce::Rectangle<float> textArea (x + 9.0f, y, juce::jmax (0.0f, w - 18.0f), h);
        drawMenuText (g, item.text, textArea, juce::Justification::centredLeft, textColour, 11.5f);

        auto hint = item.shortcutKeyDescription;
        // A sub-menu row gets the glyph literal after its hint, or alone when it has none.
        if (item.subMenu != nullptr)
        {
            auto triangle = juce::String::fromUTF8 ("\xe2\x96\xb8");
            hint = hint.isEmpty() ? triangle : hint + " " + triangle;
        }
        if (hint.isNotEmpty())
            drawMenuText (g, hint, textArea, juce::Justification::centredRight,
                          hint == "ON" ? kThemeHighlight : kMenuTextDim.withAlpha ((juce::uint8) 140), 10.0f);
    }

    void MenuLook::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                          const juce::String& sectionName,
                                                          const juce::PopupMenu::Options&)
    {
        auto r = area.toFloat();
        drawMenuText (g, sectionName, { r.getX() + 9.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 18.0f), r.getHeight() },
                      juce::Justification::centredLeft, kMenuTextDim, 9.0f);
    }

    juce::Font MenuLook::getPopupMenuFont() { return menuFont(); }

    void MenuLook::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                         int& idealWidth, int& idealHeight,
                                                         const juce::PopupMenu::Options&)
    {
        if (isSeparator)
        {
            idealWidth = 50;
            idealHeight = 9;
            return;
        }
        // The measured upper-case text plus 90 px for the insets and the hint: a text 60 px wide
        // gives a row 150 px wide. The height is fixed at 21, and standardHeight is ignored.
        idealWidth = juce::roundToInt (compat::textWidth (menuFont(), text.toUpperCase())) + 90;
        idealHeight = 21;
    }

    int MenuLook::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) { return 10; }
}
