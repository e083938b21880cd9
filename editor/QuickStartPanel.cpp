/*
 * Draws and drives the quick-start card: a gold-tinted header, a grid of preset tiles, a footer
 * hint and three child controls. The selected index is the one shared state: mouse movement,
 * clicks and arrow keys change it, and every path that moves it repaints. Return, START and a
 * double-click on a tile all go through pickSelected, which hands the selected tile's preset name
 * to onPick and then calls onClose. Tile geometry comes only from tileBounds, so painting and
 * hit-testing always agree.
 */
#include "editor/QuickStartPanel.h"

#include "editor/PanelStyle.h"
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace sotrand::ui
{
    namespace
    {
        // One line at (x, y), as wide as the text, left-aligned and never cut.
        void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                       float x, float y, float h)
        {
            g.setFont (font);
            g.setColour (colour);
            // The box is the measured text width plus 4, so the left-justified text fits and the
            // false flag keeps it from ever being shortened with an ellipsis.
            zelk::compat::drawText (g, text, { x, y, zelk::compat::textWidth (font, text) + 4.0f, h },
                                    juce::Justification::left, false);
        }

        void drawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                             juce::Rectangle<int> area)
        {
            g.setFont (font);
            g.setColour (colour);
            // Unlike drawLine, this keeps the text inside the given area and may squeeze it
            // horizontally to 0.9 of its width to make it fit.
            zelk::compat::drawFittedLine (g, text, area, juce::Justification::left, 0.9f);
        }
    }

    void QuickStartPanel::Check::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                              bool ticked, bool, bool highlighted, bool)
    {
        // A one-pixel inset on every side, clamped so a box smaller than 2 pixels gives an empty
        // rectangle instead of a negative size.
        const juce::Rectangle<float> box (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

        if (! ticked)
        {
            g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.18f : 0.1f));
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
            return;
        }

        g.setColour (kPanelGold);
        g.fillRoundedRectangle (box, 3.0f);

        const auto x0 = box.getX(), y0 = box.getY(), bw = box.getWidth(), bh = box.getHeight();
        juce::Path tick;
        // The tick's three points are fractions of the box, so it scales with the box: down from
        // the left middle to near the bottom, then up to the upper right.
        tick.startNewSubPath (x0 + 0.24f * bw, y0 + 0.5f * bh);
        tick.lineTo (x0 + 0.43f * bw, y0 + bh - 0.27f * bh);
        tick.lineTo (x0 + bw - 0.2f * bw, y0 + 0.27f * bh);
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    QuickStartPanel::QuickStartPanel (std::vector<Tile> t, int currentTile, Callbacks c,
                                      std::unique_ptr<juce::Drawable> mark)
        : tiles (std::move (t)), callbacks (std::move (c)), wordmark (std::move (mark))
    {
        // Clamps the starting tile into range: with six tiles a currentTile of 9 becomes 5. With
        // no tiles the upper bound is 0, so selected is 0 and pickSelected skips onPick.
        selected = juce::jlimit (0, juce::jmax ((int) tiles.size() - 1, 0), currentTile);

        setWantsKeyboardFocus (true);

        startButton.primary = true;
        startButton.setButtonText ("START");
        browseButton.setButtonText ("BROWSE ALL");

        showAtStartup.setColour (juce::ToggleButton::textColourId, zelk::kThemeText);
        showAtStartup.setLookAndFeel (&check);
        // An unset getter counts as ticked, as the header states.
        showAtStartup.setToggleState (callbacks.getShowAtStartup == nullptr || callbacks.getShowAtStartup(),
                                      juce::dontSendNotification);

        showAtStartup.onClick = [this] {
            if (callbacks.setShowAtStartup)
                callbacks.setShowAtStartup (showAtStartup.getToggleState());
        };
        browseButton.onClick = [this] {
            if (callbacks.onBrowseAll)
                callbacks.onBrowseAll();
        };
        startButton.onClick = [this] { pickSelected(); };

        addAndMakeVisible (showAtStartup);
        addAndMakeVisible (browseButton);
        addAndMakeVisible (startButton);

        setSize (width, height);
    }

    QuickStartPanel::~QuickStartPanel() = default;

    juce::Rectangle<int> QuickStartPanel::tileBounds (int index)
    {
        // Tile 4, for example, is column 1 and row 1, giving x = 30 + 352 = 382 and y = 112 + 146
        // = 258. The 352 step minus the 334 width leaves an 18-pixel gap between columns.
        return { 30 + (index % 3) * 352, 112 + (index / 3) * 146, tileWidth, tileHeight };
    }

    int QuickStartPanel::tileAt (juce::Point<int> point) const
    {
        // Linear scan: a point in a gap between tiles or outside the grid returns -1.
        for (int i = 0; i < (int) tiles.size(); ++i)
            if (tileBounds (i).contains (point))
                return i;
        return -1;
    }

    void QuickStartPanel::pickSelected()
    {
        // The range check guards the empty-tile case, where selected is 0 but no tile exists;
        // onClose is still called.
        if (juce::isPositiveAndBelow (selected, (int) tiles.size()) && callbacks.onPick)
            callbacks.onPick (tiles[(size_t) selected].presetName);
        if (callbacks.onClose)
            callbacks.onClose();
    }

    void QuickStartPanel::select (int index)
    {
        if (index != selected)
        {
            selected = index;
            repaint();
        }
    }

    void QuickStartPanel::resized()
    {
        showAtStartup.setBounds (26, 418, 200, 26);
        startButton.setBounds (960, 412, 110, 38);
        // Placed from START's x: 960 - 164 = 796, and its width of 152 leaves a 12-pixel gap
        // before START.
        browseButton.setBounds (startButton.getX() - 164, 412, 152, 38);
    }

    bool QuickStartPanel::keyPressed (const juce::KeyPress& key)
    {
        const int count = (int) tiles.size();
        const auto mods = key.getModifiers();
        // Any modifier lets the key pass on to other handlers, and with no tiles no key is taken.
        if (count == 0 || mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
            return false;

        const int code = key.getKeyCode();
        if (code == juce::KeyPress::returnKey)
        {
            pickSelected();
            return true;
        }

        int next;
        if (code == juce::KeyPress::leftKey)
            next = (selected + count - 1) % count;
        else if (code == juce::KeyPress::rightKey)
            next = (selected + 1) % count;
        else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
            next = (selected + 3) % count; // with two rows of three: the other row
        else
            return false;

        selected = next;
        repaint();
        return true;
    }

    void QuickStartPanel::mouseMove (const juce::MouseEvent& e)
    {
        if (auto i = tileAt (e.getPosition()); i >= 0)
            select (i);
    }

    void QuickStartPanel::mouseDown (const juce::MouseEvent& e)
    {
        if (auto i = tileAt (e.getPosition()); i >= 0)
            select (i);
    }

    void QuickStartPanel::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // A double-click picks whatever is selected, which the preceding mouseDown has already
        // moved to the tile under the pointer.
        if (tileAt (e.getPosition()) >= 0)
            pickSelected();
    }

    void QuickStartPanel::paint (juce::Graphics& g)
    {
        // A vertical gradient over the top 60 pixels, from faint gold to fully transparent.
        g.setGradientFill (juce::ColourGradient (kPanelGold.withAlpha ((juce::uint8) 41), 550.0f, 0.0f,
                                                 kPanelGold.withAlpha ((juce::uint8) 0), 550.0f, 60.0f, false));
        g.fillRect (0, 0, width, 60);

        if (wordmark != nullptr)
        {
            wordmark->drawWithin (g, { 30.0f, 16.0f, 122.0f, 49.0f },
                                  juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
        }
        else
        {
            const auto font = zelk::typeface (2, 34.0f, 0.04f);
            drawLine (g, "QUARNE", font, kPanelCream, 30.0f, 22.0f, 40.0f);
        }

        drawLine (g, "QUICK START", zelk::typeface (1, 22.0f, 0.18f), zelk::kThemeText, 176.0f, 26.0f, 32.0f);
        drawLine (g, "Pick a starting point. Every tile is a factory preset you can tweak and save.",
                  zelk::typeface (5, 14.0f, 0.0f), zelk::kThemeTextSoft, 30.0f, 72.0f, 24.0f);

        const auto titleFont = zelk::typeface (1, 21.0f, 0.1f);
        const auto descriptionFont = zelk::typeface (5, 14.0f, 0.0f);
        const auto summaryFont = zelk::typeface (5, 12.0f, 0.02f);

        for (int i = 0; i < (int) tiles.size(); ++i)
        {
            const auto& tile = tiles[(size_t) i];
            const auto r = tileBounds (i);
            const auto x = (float) r.getX(), y = (float) r.getY();
            const bool isSelected = i == selected;

            g.setColour (juce::Colour (isSelected ? 0xe0263049 : 0xd00c1120));
            g.fillRoundedRectangle (r.toFloat(), 6.0f);
            g.setColour (isSelected ? kPanelGold : juce::Colours::white.withAlpha ((juce::uint8) 31));
            // Offset by half a pixel and one pixel smaller than the tile, so the stroke lines up
            // with the tile's filled edge.
            g.drawRoundedRectangle (x + 0.5f, y + 0.5f, 333.0f, 127.0f, 6.0f, isSelected ? 1.5f : 1.0f);

            drawLine (g, tile.title, titleFont, zelk::kThemeText, x + 22.0f, y + 18.0f, 30.0f);
            drawFittedLine (g, tile.description, descriptionFont, zelk::kThemeText.withAlpha ((juce::uint8) 217),
                            { r.getX() + 22, r.getY() + 52, 294, 22 });
            // The lit tile's summary in gold: the dark ink meant for it vanishes on the lit tile's navy.
            drawFittedLine (g, tile.summary, summaryFont, isSelected ? kPanelGold : zelk::kThemeTextFaint,
                            { r.getX() + 22, r.getY() + 86, 294, 20 });
        }

        const auto footer = juce::String ("Click the ") + "QUARNE" + " logo to open this again";
        const auto footerFont = zelk::typeface (5, 12.0f, 0.02f);
        // Centres the footer on x = 490: a footer 200 pixels wide starts at 390.
        drawLine (g, footer, footerFont, zelk::kThemeTextFaint, 490.0f - zelk::compat::textWidth (footerFont, footer) / 2.0f,
                  419.0f, 24.0f);
    }
}
