// The glass overlay as the user meets it: where the card and its close key
// sit, what closes it, and what its pixels show over a window.
#include "kit/GlassOverlay.h"
#include "kit/Theme.h"

#include "UiProbes.h"

#include <gtest/gtest.h>

using overlaytest::hex;
using overlaytest::mouseAt;
using overlaytest::near;
using overlaytest::runMessages;

namespace
{
    // A window behind the overlay: one flat colour.
    struct Backdrop : juce::Component
    {
        // A flat fill makes every pixel of the window behind the overlay predictable in the pixel
        // checks.
        Backdrop (int w, int h, juce::Colour c) : colour (c) { setSize (w, h); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    // A parent window with a GlassOverlay covering all of it. closes counts how many times the
    // overlay's onClose callback has run.
    struct Scene
    {
        Scene (int w, int h, int cw, int ch, juce::Colour colour = juce::Colour (0xff808080))
            : parent (w, h, colour)
        {
            auto content = std::make_unique<juce::Component>();
            // The card content is an empty component; cw and ch give the card's size, which the
            // overlay centres within the parent.
            overlay = std::make_unique<zelk::GlassOverlay> (parent, std::move (content), juce::Point<int> { cw, ch },
                                                            [this] { ++closes; });
            overlay->setBounds (parent.getLocalBounds());
            parent.addAndMakeVisible (*overlay);
        }

        // The overlay is released before the parent it was built over.
        ~Scene() { overlay.reset(); }

        Backdrop parent;
        std::unique_ptr<zelk::GlassOverlay> overlay;
        int closes = 0;
    };

}

TEST (GlassOverlay, CardAndCloseKeySitWhereTheSizesSay)
{
    struct Case { int w, h, cw, ch; juce::Rectangle<int> card, close; };
    // The card is centred by integer halves, and the 28 px close key sits 14 px in from the card's
    // top-right corner. For example, (1108 - 960) / 2 = 74 and (826 - 420) / 2 = 203, and 74 + 960
    // - 42 = 992.
    const Case cases[] = {
        { 1108, 826, 960, 420, { 74, 203, 960, 420 }, { 992, 217, 28, 28 } },
        { 912, 680, 600, 400, { 156, 140, 600, 400 }, { 714, 154, 28, 28 } },
        { 101, 51, 31, 11, { 35, 20, 31, 11 }, { 24, 34, 28, 28 } }, // odd sizes drop the halves
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << "x" << c.h);
        Scene scene (c.w, c.h, c.cw, c.ch);
        EXPECT_EQ (scene.overlay->getContentArea(), c.card);
        EXPECT_EQ (scene.overlay->getContent()->getBounds(), c.card);
        EXPECT_EQ (scene.overlay->getCloseButton().getBounds(), c.close);
    }
}

TEST (GlassOverlay, BackdropIsAQuarterOfTheParent)
{
    struct Case { int w, h, bw, bh; };
    // The backdrop is a quarter of the parent by integer division but never smaller than 1 px. So
    // 826 / 4 = 206, and 5 x 3 gives 1 x 1.
    for (const auto& c : { Case { 912, 680, 228, 170 }, Case { 5, 3, 1, 1 }, Case { 1108, 826, 277, 206 } })
    {
        SCOPED_TRACE (testing::Message() << c.w << "x" << c.h);
        Scene scene (c.w, c.h, 2, 2, juce::Colour (0xff336699));
        const auto& backdrop = scene.overlay->getBackdrop();
        ASSERT_TRUE (backdrop.isValid());
        EXPECT_EQ (backdrop.getBounds(), juce::Rectangle<int> (c.bw, c.bh));
        // A flat window stays flat (a resample may fade the outer edge a little).
        EXPECT_TRUE (near (backdrop.getPixelAt (0, 0), juce::Colour (0xff336699), 1)) << hex (backdrop.getPixelAt (0, 0));
        EXPECT_GE (backdrop.getPixelAt (0, 0).getAlpha(), 250);
    }
}

TEST (GlassOverlay, AClickBesideTheCardCloses)
{
    Scene scene (1108, 826, 960, 420); // card (74, 203) to (1034, 623)
    struct Case { juce::Point<int> at; bool closes; };
    // The card's right and bottom edges are exclusive: x 1034 and y 623 already lie beside it, as
    // do x 73 and y 202.
    const Case cases[] = {
        { { 10, 10 }, true },
        { { 73, 203 }, true },
        { { 74, 202 }, true },
        { { 1034, 400 }, true },
        { { 500, 623 }, true },
        { { 74, 203 }, false },   // the rounded-off corner still counts as the card
        { { 1033, 622 }, false },
        { { 554, 413 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.at.x << "," << c.at.y);
        scene.closes = 0;
        scene.overlay->mouseDown (mouseAt (*scene.overlay, c.at.toFloat()));
        EXPECT_EQ (scene.closes, c.closes ? 1 : 0);
    }

    // With onClose cleared, a click beside the card must simply do nothing.
    scene.overlay->onClose = nullptr;
    scene.overlay->mouseDown (mouseAt (*scene.overlay, { 10.0f, 10.0f })); // nothing to call
}

TEST (GlassOverlay, EscapeClosesOnlyWithoutModifiersAndWithACallback)
{
    struct Case { const char* name; juce::ModifierKeys mods; int key; bool callback; bool consumed; };
    // Escape is consumed and closes the overlay only with no modifiers and a callback set. Return
    // is never consumed.
    const Case cases[] = {
        { "plain Escape", {}, juce::KeyPress::escapeKey, true, true },
        { "shift", juce::ModifierKeys::shiftModifier, juce::KeyPress::escapeKey, true, false },
        { "control", juce::ModifierKeys::ctrlModifier, juce::KeyPress::escapeKey, true, false },
        { "alt", juce::ModifierKeys::altModifier, juce::KeyPress::escapeKey, true, false },
        { "no callback", {}, juce::KeyPress::escapeKey, false, false },
        { "Return", {}, juce::KeyPress::returnKey, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene scene (400, 300, 200, 100);
        if (! c.callback)
            scene.overlay->onClose = nullptr;
        // closes must follow consumed exactly, so a key that is consumed also calls onClose once.
        EXPECT_EQ (scene.overlay->keyPressed (juce::KeyPress (c.key, c.mods, 0)), c.consumed);
        EXPECT_EQ (scene.closes, c.consumed ? 1 : 0);
    }

    Scene scene (400, 300, 200, 100);
    // The overlay asks for keyboard focus, which is how Escape reaches its keyPressed.
    EXPECT_TRUE (scene.overlay->getWantsKeyboardFocus());
}

TEST (GlassOverlay, TheCloseKeyCallsOnCloseOnce)
{
    Scene scene (1108, 826, 960, 420);
    auto& key = scene.overlay->getCloseButton();
    EXPECT_EQ (key.getName(), "close");
    EXPECT_EQ (key.getTooltip(), "Close");
    EXPECT_TRUE (key.isVisible());

    // triggerClick reaches the button's listeners asynchronously, so a short dispatch loop runs
    // before closes is read.
    key.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (scene.closes, 1);

    // With onClose cleared, a second click must leave the count at one.
    scene.overlay->onClose = nullptr;
    key.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (scene.closes, 1);
}

TEST (GlassOverlay, PixelsShowDimmedWindowAndTintedGlass)
{
    const juce::Colour grey (0xff808080);
    Scene scene (1108, 826, 960, 420, grey);
    // Snapshotting the parent with its children captures the overlay as it sits over the flat
    // window.
    const auto image = scene.parent.createComponentSnapshot (scene.parent.getLocalBounds(), true, 1.0f);

    // Beside the card: the window under black at alpha 89.
    const auto dimmed = grey.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 89));
    EXPECT_TRUE (near (image.getPixelAt (10, 10), dimmed, 1)) << hex (image.getPixelAt (10, 10));

    // In the card: the frosted window (flat here) under the glass tint and
    // the top-down sheen, whose alpha falls from 15 to 0 over the card.
    const auto glass = zelk::kThemeGlass.withAlpha (zelk::theme::glassOpacity());
    for (int y : { 220, 413, 600 })
    {
        // The sheen alpha falls linearly from the card's top at y 203 over its 420 px height. At y
        // 413 that is 15 * (1 - 210 / 420) = 7.5, which rounds to 8; at y 220 it is about 14.4,
        // giving 14; at y 600 it is about 0.8, giving 1.
        const float sheen = 15.0f * (1.0f - (float) (y - 203) / 420.0f);
        const auto expected = grey.overlaidWith (glass).overlaidWith (zelk::kThemeLine.withAlpha ((juce::uint8) juce::roundToInt (sheen)));
        EXPECT_TRUE (near (image.getPixelAt (300, y), expected, 2)) << y << ": " << hex (image.getPixelAt (300, y)) << " wanted " << hex (expected);
    }

    // The shadow darkens the window just under the card more than beside it.
    EXPECT_LT (image.getPixelAt (500, 630).getBrightness(), image.getPixelAt (500, 800).getBrightness());
    // Well below the card the shadow has faded out, leaving only the plain dimming.
    EXPECT_TRUE (near (image.getPixelAt (500, 800), dimmed, 1));

    // The glass opacity is the theme's.
    const auto before = zelk::theme::glassOpacity();
    // The opacity is restored straight after the snapshot, so later tests see the theme's own
    // value.
    zelk::theme::setGlassOpacity (1.0f);
    const auto opaque = scene.parent.createComponentSnapshot (scene.parent.getLocalBounds(), true, 1.0f);
    zelk::theme::setGlassOpacity (before);
    const float sheen = 15.0f * (1.0f - (413.0f - 203.0f) / 420.0f);
    // At full opacity no grey shows through the glass, so the expected colour is the glass with
    // only the sheen over it.
    EXPECT_TRUE (near (opaque.getPixelAt (300, 413), zelk::kThemeGlass.overlaidWith (zelk::kThemeLine.withAlpha ((juce::uint8) juce::roundToInt (sheen))), 2))
        << hex (opaque.getPixelAt (300, 413));
}

TEST (GlassOverlay, CloseKeyDrawsItsCrossAndDisc)
{
    // The close key is painted on its own, into an image exactly its size, outside any overlay.
    zelk::GlassOverlay::CloseButton key;
    key.setSize (28, 28);
    juce::Image image (juce::Image::ARGB, 28, 28, true);
    {
        juce::Graphics g (image);
        key.paintButton (g, false, false);
    }

    // The cross runs corner to corner from 10 to 18; the disc is faint
    // hairline colour at alpha 26 between the cross and the ring.
    EXPECT_GT (image.getPixelAt (14, 14).getAlpha(), 200);
    EXPECT_TRUE (near (image.getPixelAt (14, 14), zelk::kThemeText, 24)) << hex (image.getPixelAt (14, 14));
    EXPECT_NEAR (image.getPixelAt (14, 5).getAlpha(), 26, 2);
    // (8, 8) lies on the cross's diagonal but short of 10, so its alpha must equal that of the
    // plain disc.
    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), image.getPixelAt (14, 5).getAlpha()); // no cross beyond 10
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    juce::Image over (juce::Image::ARGB, 28, 28, true);
    {
        juce::Graphics g (over);
        key.paintButton (g, true, false);
    }
    // Painting it as highlighted raises the disc's alpha from about 26 to about 41.
    EXPECT_NEAR (over.getPixelAt (14, 5).getAlpha(), 41, 2);
}
