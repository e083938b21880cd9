// The about card on its own (960 x 420), and in the glass overlay over a
// sample window, as the editor shows it.
#include "GalleryPage.h"

#include "editor/AboutInformation.h"
#include "kit/AboutCard.h"
#include "kit/Fonts.h"
#include "kit/GlassOverlay.h"
#include "kit/Theme.h"
#include "kit/TopBar.h"

namespace
{
    // Something busy to be frosted: a top bar over a panel of coloured
    // knobs, lamps and text.
    struct SampleWindow : juce::Component
    {
        SampleWindow()
        {
            bar.setLogos (sotrand::ui::svgDrawable ("monogram-cream.svg"), sotrand::ui::svgDrawable ("wordmark-cream.svg"));
            bar.setPreset ("Cathedral Wash", "FACTORY");
            addAndMakeVisible (bar);
        }

        void resized() override { bar.setBounds (0, 0, getWidth(), 40); }

        void paint (juce::Graphics& g) override
        {
            // A dark gradient that starts just under the 40-pixel bar, with knob outlines drawn
            // over it in the four colours in turn.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c2433), 0, 40, juce::Colour (0xff0b0f16), 0, (float) getHeight(), false));
            g.fillAll();
            const juce::Colour colours[] = { juce::Colour (0xffd9b23a), juce::Colour (0xffe8806e), juce::Colour (0xff5aa7d6), juce::Colour (0xffecedf1) };
            int i = 0;
            // Rows every 150 px from y 90 and columns every 140 px from x 50, stopping 60 px short
            // of the edges; at 1108 by 826 that gives 5 rows of 8, or 40 knobs.
            for (int y = 90; y < getHeight() - 60; y += 150)
                for (int x = 50; x < getWidth() - 60; x += 140, ++i)
                {
                    const auto c = colours[i % 4];
                    g.setColour (c.withAlpha (0.85f));
                    g.drawEllipse ((float) x, (float) y, 80.0f, 80.0f, 6.0f);
                    g.fillRect ((float) x + 37.0f, (float) y + 4.0f, 6.0f, 30.0f);
                    g.setFont (zelk::typeface (2, 14.0f, 0.1f));
                    g.drawText ("KNOB " + juce::String (i + 1), x, y + 90, 80, 20, juce::Justification::centred);
                }
        }

        zelk::TopBar bar { "QUARNE" };
    };

    // The card is transparent where the glass shows through: draw it on the
    // glass colour so that the page reads as it will on screen.
    void writeOnGlass (zelk::AboutCard& card, const juce::File& folder, const juce::String& name, float scale)
    {
        // The card's size times the scale, so the 960 by 420 card at 2x gives 1920 by 840, cleared
        // to transparent.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) card.getWidth() * scale),
                           juce::roundToInt ((float) card.getHeight() * scale), true);
        {
            juce::Graphics g (image);
            g.fillAll (zelk::kThemeGlass);
            // The scale transform makes the card paint at the image's resolution.
            g.addTransform (juce::AffineTransform::scale (scale));
            card.paintEntireComponent (g, true);
        }
        // The scale is appended to the name, as in about-card@2x.
        quarne::gallery::writeImage (image, folder, name + "@" + juce::String ((int) scale) + "x");
    }

    zelk::AboutInfo sampleInfo()
    {
        auto info = sotrand::ui::aboutInfo();
        // Replaces the update lookup with a fixed answer, so the overlay images always show the
        // same update state.
        info.update = [] { return zelk::AboutUpdate { 2, "1.0.10" }; };
        return info;
    }

    quarne::gallery::GalleryPage page ("about", [] (const juce::File& folder) {
        // Glass opacity and accent are global theme settings, so both are saved here and restored
        // after the last image.
        const auto before = zelk::theme::glassOpacity();
        const auto accentBefore = zelk::theme::accent();
        zelk::theme::setGlassOpacity (0.86f); // what the editor sets
        zelk::theme::setAccent (juce::Colour (0xffd9b23a));

        {
            zelk::AboutCard card (sotrand::ui::aboutInfo());
            card.setSize (960, 420);
            for (float scale : { 1.0f, 2.0f })
                writeOnGlass (card, folder, "about-card", scale);

            // Without drawables the card falls back to the product name.
            auto bare = sotrand::ui::aboutInfo();
            // Clears all three drawables and the build number.
            bare.monogram = bare.wordmark = bare.makerLogo = nullptr;
            bare.build = 0;
            zelk::AboutCard plain (bare);
            plain.setSize (960, 420);
            writeOnGlass (plain, folder, "about-card-no-logos", 1.0f);
        }

        SampleWindow window;
        window.setSize (1108, 826);
        // Written before the overlay is added, so one image shows the window unfrosted.
        quarne::gallery::writeSnapshot (window, folder, "overlay-backdrop", 1.0f);

        // The overlay takes ownership of its card, shows it at 960 by 420 over the window, and is
        // given an empty callback.
        zelk::GlassOverlay overlay (window, std::make_unique<zelk::AboutCard> (sampleInfo()), { 960, 420 }, [] {});
        overlay.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (overlay);
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (window, folder, "overlay-about", scale);
        // The overlay is taken out of the window's children before the theme is restored.
        window.removeChildComponent (&overlay);

        zelk::theme::setGlassOpacity (before);
        zelk::theme::setAccent (accentBefore);
    });
}
