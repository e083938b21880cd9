/*
 * Implements the frosted card overlay. The constructor snapshots the parent once, blurs it to a
 * quarter-size backdrop and finds the backdrop's fully opaque part. resized centres the card and
 * works out where its glass hides what is behind it. paint draws the dimming, the drop shadow, the
 * stretched backdrop clipped to the card, the theme tint, a top highlight and a hairline edge.
 * Every way of closing only calls onClose.
 */
#include "kit/GlassOverlay.h"

#include "kit/ImageFilters.h"
#include "kit/KeyboardFocus.h"
#include "kit/Theme.h"

namespace zelk
{
    namespace
    {
        constexpr float kCardCorner = 16.0f;
        constexpr int kCloseKeySize = 28;
    }

    GlassOverlay::GlassOverlay (juce::Component& parent, std::unique_ptr<juce::Component> c,
                                juce::Point<int> size, std::function<void()> close)
        : content (std::move (c)), contentSize (size), onClose (std::move (close))
    {
        // Taken once, while the overlay is not yet in the parent, so the overlay is not in its own
        // backdrop; later changes behind it never reach the glass.
        backdrop = frostedBackdrop (parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f));
        backdropOpaque = opaquePart (backdrop);

        if (content != nullptr)
            addAndMakeVisible (*content);

        addAndMakeVisible (closeButton);
        // Captures this; the button is a member, so the lambda cannot outlive the overlay.
        closeButton.onClick = [this] {
            if (onClose)
                onClose();
        };

        // The overlay itself takes the focus so that Escape reaches keyPressed.
        setWantsKeyboardFocus (true);
    }

    GlassOverlay::~GlassOverlay() = default;

    void GlassOverlay::resized()
    {
        const int cw = contentSize.x, ch = contentSize.y;
        // Centred with integer halves: an overlay 801 wide and a card 400 wide give x = 400 - 200
        // = 200.
        contentArea = { getWidth() / 2 - cw / 2, getHeight() / 2 - ch / 2, cw, ch };

        if (content != nullptr)
            content->setBounds (contentArea);

        // 42 is the key's 28 plus a 14 px margin, so the key sits 14 px in from the card's right
        // edge and 14 px below its top.
        closeButton.setBounds (contentArea.getX() + cw - 42, contentArea.getY() + 14, kCloseKeySize, kCloseKeySize);

        // The card but its rounded corners, where the glass is opaque.
        opaqueArea.clear();
        // Two crossing rectangles, each 1 px in on the short side and the corner radius in on the
        // long side, leave out the rounded corners: a 400 x 300 card gives 368 x 298 and 398 x
        // 268.
        opaqueArea.add (contentArea.reduced (juce::roundToInt (kCardCorner), 1));
        opaqueArea.add (contentArea.reduced (1, juce::roundToInt (kCardCorner)));
        // Clipped to where the stretched backdrop is fully opaque, so a snapshot with transparent
        // parts shrinks the area, and a missing one empties it.
        opaqueArea.clipTo (opaqueWhenStretched (backdropOpaque, { backdrop.getWidth(), backdrop.getHeight() }, getWidth(), getHeight()));
    }

    void GlassOverlay::mouseDown (const juce::MouseEvent& e)
    {
        // The whole rectangle counts as the card, its rounded corners too.
        if (! contentArea.contains (e.getPosition()) && onClose)
            onClose();
    }

    bool GlassOverlay::keyPressed (const juce::KeyPress& key)
    {
        // Escape with a modifier, or with no onClose set, returns false so the key goes on to the
        // parent.
        if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown() || ! onClose)
            return false;

        onClose();
        return true;
    }

    // The overlay's content had the focus when one of its menus opened: the
    // window may hand it back there after the menu.
    void GlassOverlay::focusGained (FocusChangeType) { focusArrivedIn (*this); }
    void GlassOverlay::focusOfChildComponentChanged (FocusChangeType) { focusArrivedIn (*this); }

    void GlassOverlay::paint (juce::Graphics& g)
    {
        const auto card = contentArea.toFloat();

        // Alpha 89 of 255, about 35 % black, dims the window around the card.
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 89));

        juce::Path p;
        p.addRoundedRectangle (card, kCardCorner);

        shadows.drawForPath (g, juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 115), 30, { 0, 8 }), p);

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        if (backdrop.isValid())
        {
            // Stretched over the whole overlay, so the blur lines up with the window behind.
            const auto toWindow = juce::AffineTransform::scale ((float) getWidth() / (float) backdrop.getWidth(),
                                                                (float) getHeight() / (float) backdrop.getHeight());
            // The fill's transform maps backdrop pixels to overlay pixels, so filling the card
            // path shows only the blurred window under the card.
            g.setFillType (juce::FillType (backdrop, toWindow));
            g.fillPath (p);
        }

        // The theme's glass colour, at its opacity, is laid over the blurred backdrop.
        g.setColour (kThemeGlass.withAlpha (theme::glassOpacity()));
        g.fillPath (p);

        // A vertical gradient, from faint line colour at the card's top to transparent at its
        // bottom, lights the upper part.
        g.setGradientFill (juce::ColourGradient (kThemeLine.withAlpha ((juce::uint8) 15), card.getX(), card.getY(),
                                                 kThemeLine.withAlpha ((juce::uint8) 0), card.getX(), card.getBottom(), false));
        g.fillPath (p);

        g.setColour (kThemeLine.withAlpha ((juce::uint8) 36));
        // Half a pixel in, so the 1 px stroke falls on whole pixels; jmax keeps the size at 0 or
        // more for a card under 1 px.
        g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f,
                                juce::jmax (0.0f, card.getWidth() - 1.0f), juce::jmax (0.0f, card.getHeight() - 1.0f),
                                kCardCorner, 1.0f);
    }

    //==========================================================================
    GlassOverlay::CloseButton::CloseButton() : juce::Button ("close")
    {
        setTooltip ("Close");
    }

    void GlassOverlay::CloseButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const juce::Rectangle<float> disc (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

        // Hovered, the disc's fill rises from alpha 26 to 41.
        g.setColour (kThemeLine.withAlpha ((juce::uint8) (over ? 41 : 26)));
        g.fillEllipse (disc);
        g.setColour (kThemeLine.withAlpha ((juce::uint8) 51));
        g.drawEllipse (disc, 1.0f);

        // At 28 x 28 the cross spans 10 to 18.
        const float a = juce::jmax (0.0f, w - 1.0f - 19.0f), b = juce::jmax (0.0f, h - 1.0f - 19.0f);
        // Pressed, the whole cross drops half a pixel.
        const float d = down ? 0.5f : 0.0f;
        g.setColour (kThemeText);
        g.drawLine (10.0f, 10.0f + d, 10.0f + a, 10.0f + d + b, 1.6f);
        g.drawLine (10.0f + a, 10.0f + d, 10.0f, 10.0f + d + b, 1.6f);
    }
}
