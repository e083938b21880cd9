/*
 * Draws and runs the about panel. refresh rebuilds the version and update rows from info.update
 * and the checking flag, then lays out the keys and repaints. startCheck marks a check as running,
 * numbers it and arms a time-out. endCheck and checkEnded clear the flag and refresh. Callbacks
 * hold SafePointers, so a card deleted before they fire is left alone. Key draws the shared glass
 * key, or an accent-filled key when it has an accent.
 */
#include "kit/AboutCard.h"

#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Keys.h"
#include "kit/UrlOpener.h"

#include <cmath>

namespace zelk
{
    namespace
    {
        // Each row is 36 px tall; rowsTop and resized use the same height to place the keys under
        // the last row.
        constexpr int kRowHeight = 36;
        // The rows and keys start here, 40 px to the right of the 340 px left column.
        constexpr int kRightColumn = 380;
        constexpr int kLeftColumnWidth = 340;
        constexpr float kCorner = 16.0f;

        // The separator placed between the version and the word 64-bit.
        const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

        juce::Font keyFont() { return typeface (2, 14.0f, 0.08f); }

        int keyWidth (const juce::String& text)
        {
            // The key's text width rounded up, plus 40 px of padding.
            return (int) std::ceil (compat::textWidth (keyFont(), text)) + 40;
        }

        juce::Colour lightened (juce::Colour c)
        {
            // Moves each channel towards white by shrinking its distance by 1.12: 143 becomes 255
            // - 112 / 1.12 = 155. Alpha is kept.
            const auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / 1.12f); };
            return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
        }

        juce::Colour darkened (juce::Colour c)
        {
            // Divides each channel by 1.15, so 230 becomes 200.
            const auto down = [] (juce::uint8 v) { return (juce::uint8) ((float) v / 1.15f); };
            return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
        }

        bool isBright (juce::Colour c)
        {
            const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
            // Weighted brightness with green counting most: pure yellow gives about 0.97 and takes
            // dark text, while pure blue gives about 0.26 and takes white text.
            return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.55f;
        }
    }

    juce::String siteKeyText (const juce::String& website)
    {
        // The part after the first colon is dropped, so a port does not show on the key.
        return juce::URL (website).getDomain().upToFirstOccurrenceOf (":", false, false).toUpperCase();
    }

    //==========================================================================
    AboutCard::Key::Key (const juce::String& keyText, const juce::Colour* accentColour)
        : juce::Button (keyText), accent (accentColour)
    {
    }

    void AboutCard::Key::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto bounds = getLocalBounds().toFloat();

        // A key with no accent uses the shared glass drawing, which handles hover and press
        // itself.
        if (accent == nullptr)
        {
            drawGlassKey (g, bounds.reduced (1.0f), getButtonText(), over, down, isEnabled(), false, false, 14.0f);
            return;
        }

        // A disabled key is drawn at 40% opacity for its fill, outline and text.
        const float f = isEnabled() ? 1.0f : 0.4f;
        auto fill = *accent;
        if (over)
            fill = lightened (fill);
        // Hover and press can both apply; the press then darkens the fill that was already
        // lightened.
        if (down)
            fill = darkened (fill);

        const auto inner = bounds.reduced (1.0f);
        g.setColour (fill.withMultipliedAlpha (f));
        g.fillRoundedRectangle (inner, 6.0f);
        g.setColour (kThemeLine.withAlpha (0.18f * f));
        g.drawRoundedRectangle (bounds.reduced (1.5f), 6.0f, 1.0f);

        // The text colour is judged on the plain accent, so hover and press never switch it
        // between dark and white.
        g.setColour ((isBright (*accent) ? kThemeOnLight : juce::Colours::white).withMultipliedAlpha (f));
        g.setFont (keyFont());
        // Pressed text drops 1 px.
        compat::drawText (g, getButtonText(), inner.translated (0.0f, down ? 1.0f : 0.0f), juce::Justification::centred, false);
    }

    //==========================================================================
    AboutCard::AboutCard (AboutInfo i)
        : info (std::move (i)),
          checkKey ("CHECK FOR UPDATES", &info.accent),
          manualKey ("MANUAL", nullptr),
          siteKey (siteKeyText (info.website), nullptr)
    {
        checkKey.setTooltip ("Look for a newer version now");
        manualKey.setTooltip ("Open the user manual");
        siteKey.setTooltip ("Open " + siteKeyText (info.website).toLowerCase() + " in your browser");

        checkKey.onClick = [this] { startCheck(); };
        // A supplied openManual wins over manualUrl; when both are empty the key does nothing.
        manualKey.onClick = [this] {
            if (info.openManual)
                info.openManual();
            else if (info.manualUrl.isNotEmpty())
                openUrl (info.manualUrl);
        };
        siteKey.onClick = [this] {
            if (info.website.isNotEmpty())
                openUrl (info.website);
        };

        for (auto* key : { &checkKey, &manualKey, &siteKey })
            addAndMakeVisible (key);

        // The rows are built here so the first layout and paint have them.
        refresh();
    }

    AboutCard::~AboutCard() = default;

    void AboutCard::refresh()
    {
        // The state is read again on every refresh; an empty update function gives state 0.
        update = info.update ? info.update() : AboutUpdate {};

        rows.clear();
        auto version = info.version;
        if (info.build > 0)
            version << " (build " << info.build << ")";
        rows.push_back ({ "Version", version + dot + "64-bit", false });

        Row updates { "Updates", {}, false };
        // A running check wins over any stored state. State 2 is the only highlighted row. State
        // 0, or any other value, shows the last check's status text, or "Not checked" when there
        // is none.
        if (checking)
            updates.value = "Checking...";
        else if (update.state == 2)
            updates = { "Updates", "Version " + update.version + " available", true };
        else if (update.state == 1)
            updates.value = "Up to date";
        else if (update.state == 3)
            updates.value = "Could not check";
        else
            updates.value = statusText.isNotEmpty() ? statusText : juce::String ("Not checked");
        rows.push_back (updates);

        // The key is disabled during a check; startCheck also refuses a second start.
        checkKey.setEnabled (! checking);
        // The keys' y depends on the row count, so the layout is redone here.
        resized();
        repaint();
    }

    void AboutCard::startCheck()
    {
        if (! info.checkForUpdates || checking)
            return;

        checking = true;
        // Old status text is cleared so it cannot show once this check ends.
        statusText.clear();
        // Each start gets a new number; a time-out from an earlier check then fails the comparison
        // and does nothing.
        const int thisCheck = ++checkNumber;
        refresh();

        // A check that never reports back (refused, or one already running
        // whose end was missed) must not keep the key disabled.
        juce::Timer::callAfterDelay (checkTimeoutMs, [card = juce::Component::SafePointer<AboutCard> (this), thisCheck] {
            // The time-out acts only when the same check is still running, and it ends the check
            // with empty status text.
            if (card != nullptr && card->checking && card->checkNumber == thisCheck)
                card->endCheck ({});
        });

        // A completion arriving after the time-out still calls endCheck and replaces the status
        // text.
        info.checkForUpdates ([card = juce::Component::SafePointer<AboutCard> (this)] (const juce::String& status) {
            if (card != nullptr)
                card->endCheck (status);
        });
    }

    void AboutCard::endCheck (const juce::String& status)
    {
        checking = false;
        // The status text shows only while the update state is 0.
        statusText = status;
        refresh();
    }

    void AboutCard::checkEnded()
    {
        // Unlike endCheck, this keeps the status text that is already stored.
        checking = false;
        refresh();
    }

    //==========================================================================
    int AboutCard::rowsTop() const
    {
        // Rows and keys centred in the height; never above 52.
        const int spare = (getHeight() - kRowHeight * (int) rows.size() - 218) / 2;
        // The spare space is split above and below the rows, the gap and the keys, with 52 px
        // added. At 420 px high with two rows, (420 - 72 - 218) / 2 = 65 gives 117. When the spare
        // is below 1 the top is 52.
        return spare < 1 ? 52 : spare + 52;
    }

    void AboutCard::resized()
    {
        int x = kRightColumn;
        // The keys sit 28 px below the last row.
        const int y = rowsTop() + kRowHeight * (int) rows.size() + 28;
        for (auto* key : { &checkKey, &manualKey, &siteKey })
        {
            const int w = keyWidth (key->getButtonText());
            key->setBounds (x, y, w, 36);
            // A 10 px gap follows each key.
            x += w + 10;
        }
    }

    void AboutCard::paint (juce::Graphics& g)
    {
        const int W = getWidth(), H = getHeight();
        const float h = (float) H;

        // Left column, inside the card's rounded outline.
        {
            // The clip to the rounded outline is undone at the end of this block, so later drawing
            // is not clipped.
            juce::Graphics::ScopedSaveState state (g);
            juce::Path outline;
            outline.addRoundedRectangle (0.0f, 0.0f, (float) W, h, kCorner);
            g.reduceClipRegion (outline);

            const juce::Rectangle<float> left (0.0f, 0.0f, (float) kLeftColumnWidth, h);
            g.setGradientFill (juce::ColourGradient (kCardNavy.withAlpha ((juce::uint8) 235), 0.0f, 0.0f,
                                                     kCardInk.withAlpha ((juce::uint8) 140), (float) kLeftColumnWidth, h, false));
            g.fillRect (left);
            // A faint sheen over the top half of the column, drawn over the diagonal navy
            // gradient.
            g.setGradientFill (juce::ColourGradient (kThemeLine.withAlpha ((juce::uint8) 15), 0.0f, 0.0f,
                                                     kThemeLine.withAlpha ((juce::uint8) 0), 0.0f, h / 2.0f, false));
            g.fillRect (left);
            g.setColour (kThemeLine.withAlpha ((juce::uint8) 26));
            // A 1 px divider down the column's right edge.
            g.fillRect ((float) kLeftColumnWidth - 1.0f, 0.0f, 1.0f, h);
        }

        // Logo block.
        const float c = h / 2.0f;
        // Without a monogram the word mark sits near the vertical centre; with one, it moves below
        // the monogram.
        float y = c - 38.0f;
        if (info.monogram != nullptr)
        {
            info.monogram->drawWithin (g, { 36.0f, c - 115.0f, 268.0f, 128.0f }, juce::RectanglePlacement::centred, 1.0f);
            y = c + 39.0f;
        }

        if (info.wordmark != nullptr)
            info.wordmark->drawWithin (g, { 36.0f, y, 268.0f, 40.0f }, juce::RectanglePlacement::centred, 1.0f);
        else
        {
            g.setFont (typeface (3, 40.0f, 0.06f));
            g.setColour (kThemeText);
            compat::drawText (g, info.product, { 36.0f, y, 268.0f, 40.0f }, juce::Justification::centred, false);
        }

        g.setFont (typeface (1, 15.0f, 0.16f));
        g.setColour (kThemeTextDim);
        compat::drawText (g, info.tagline, { 12.0f, y + 56.0f, 316.0f, 20.0f }, juce::Justification::centred, false);

        // Rows.
        const float u = (float) juce::jmax (0, W - 416);
        const float labelWidth = 0.34f * u;
        const float x0 = (float) kRightColumn;
        auto rowY = (float) rowsTop();

        for (const auto& row : rows)
        {
            g.setFont (typeface (1, 15.0f, 0.04f));
            g.setColour (kThemeTextFaint);
            compat::drawText (g, row.label, { x0, rowY, labelWidth, (float) kRowHeight }, juce::Justification::centredLeft, false);

            g.setFont (typeface (1, 16.0f, 0.03f));
            g.setColour (row.highlight ? kThemeHighlight : kThemeText);
            // The value may be squeezed down to 90% of its width before it is cut.
            compat::drawFittedLine (g, row.value, juce::Rectangle<float> (x0 + labelWidth, rowY, u - labelWidth, (float) kRowHeight).toNearestInt(),
                                    juce::Justification::centredLeft, 0.9f);

            g.setColour (kThemeLine.withAlpha ((juce::uint8) 23));
            // The divider falls on the last pixel row of each 36 px row.
            g.fillRect (x0, rowY + 35.0f, u, 1.0f);
            rowY += (float) kRowHeight;
        }

        // Footer.
        g.setColour (kThemeLine.withAlpha ((juce::uint8) 26));
        g.fillRect (x0, h - 96.0f, u, 1.0f);

        float logoWidth = 0.0f;
        if (info.makerLogo != nullptr)
        {
            const auto b = info.makerLogo->getDrawableBounds();
            // The logo is scaled to 22 px high and keeps its aspect ratio; a zero height gives
            // zero width, so nothing is drawn.
            logoWidth = b.getHeight() > 0.0f ? 22.0f * b.getWidth() / b.getHeight() : 0.0f;
            info.makerLogo->drawWithin (g, { x0 + u - logoWidth, h - 68.0f, logoWidth, 22.0f }, juce::RectanglePlacement::centred, 0.85f);
        }

        const juce::String lines[] = { "Designed and built by Zelk DSP.", info.trademark,
                                       "All other trademarks are the property of their owners." };
        g.setFont (typeface (1, 13.0f, 0.03f));
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (i == 0 ? kThemeTextDim : kThemeTextFaint);
            // Footer lines leave room for the logo plus a 20 px gap. Their width never goes below
            // 0, and they end in an ellipsis when too long.
            compat::drawText (g, lines[i], { x0, h - 84.0f + 18.0f * (float) i, juce::jmax (0.0f, u - logoWidth - 20.0f), 18.0f },
                              juce::Justification::centredLeft, true);
        }
    }
}
