// The quick-start panel with the product's featured presets, on the glass
// colour it is shown over: as it first opens, and with another tile lit and
// the start-up check cleared.
#include "GalleryPage.h"

#include "editor/AboutInformation.h"
#include "editor/PresetRows.h"
#include "editor/QuickStartTiles.h"
#include "kit/Theme.h"
#include "processor/QuarneProcessor.h"

namespace quarne::gallery
{
    namespace
    {
        void writeOnGlass (juce::Component& c, const juce::File& folder, const juce::String& name)
        {
            for (float scale : { 1.0f, 2.0f })
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                                   juce::roundToInt ((float) c.getHeight() * scale), true);
                {
                    juce::Graphics g (image);
                    g.fillAll (zelk::kThemeGlass);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    c.paintEntireComponent (g, true);
                }
                writeImage (image, folder, name + "@" + juce::String ((int) scale) + "x");
            }
        }

        const GalleryPage quickStartPage ("quick-start", [] (const juce::File& folder)
        {
            QuarneProcessor processor;
            const auto tiles = sotrand::ui::quickStartTiles (sotrand::ui::browserItems (processor.parameters));

            sotrand::ui::QuickStartPanel::Callbacks ticked;
            ticked.getShowAtStartup = [] { return true; };
            sotrand::ui::QuickStartPanel first (tiles, 0, ticked, sotrand::ui::svgDrawable ("wordmark-cream.svg"));
            writeOnGlass (first, folder, "quick-start");

            sotrand::ui::QuickStartPanel::Callbacks unticked;
            unticked.getShowAtStartup = [] { return false; };
            sotrand::ui::QuickStartPanel other (tiles, 4, unticked, nullptr);
            writeOnGlass (other, folder, "quick-start-tile4-no-mark");
        });
    }
}
