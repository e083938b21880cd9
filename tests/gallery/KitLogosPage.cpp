// The seven embedded logos, each on the ground it is made for.
#include "GalleryPage.h"

#include "kit/Resources.h"
#include "kit/Theme.h"

namespace
{
    // Logos in a two-column grid, each cell filled with the ground its file is paired with.
    struct Logos : juce::Component
    {
        struct Logo
        {
            const char* file;
            juce::Colour ground;
        };
        // Every file is paired with the colour it is drawn on.
        std::vector<Logo> logos { { "wordmark-cream.svg", zelk::kCardInk },  { "wordmark-dark.svg", zelk::kThemeCream },
                                  { "lockup-cream.svg", zelk::kCardInk },    { "lockup-dark.svg", zelk::kThemeCream },
                                  { "monogram-cream.svg", zelk::kCardInk },  { "monogram-dark.svg", zelk::kThemeCream },
                                  { "zelk-horizontal-reversed.svg", zelk::kTopBarBottom } };

        // Rows are rounded up: 7 logos give (7 + 1) / 2 = 4 rows, so 480 x 400.
        Logos() { setSize (480, 100 * (int) ((logos.size() + 1) / 2)); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kTopBarBottom);
            for (size_t i = 0; i < logos.size(); ++i)
            {
                // Column i % 2 and row i / 2, so i = 6 lands at (0, 300); the cell to its right
                // keeps the background fill.
                juce::Rectangle<float> cell ((float) (i % 2) * 240.0f, (float) (i / 2) * 100.0f, 240.0f, 100.0f);
                g.setColour (logos[i].ground);
                g.fillRect (cell);
                int size = 0;
                // A logo whose resource is not found, or whose data does not parse into a
                // drawable, leaves its cell blank.
                auto* bytes = zelk::findResourceByFileName (logos[i].file, size);
                if (auto drawable = bytes != nullptr ? juce::Drawable::createFromImageData (bytes, (size_t) size) : nullptr)
                    drawable->drawWithin (g, cell.reduced (20.0f, 24.0f), juce::RectanglePlacement::centred, 1.0f);
            }
        }
    };

    quarne::gallery::GalleryPage page ("kit-logos", [] (const juce::File& folder) {
        Logos logos;
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (logos, folder, "kit-logos", scale);
    });
}
