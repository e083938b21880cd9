// The top bar at the editor's width (912) and at its built width (1000): as
// it opens, and with a user preset, slot B, an update badge and the pointer
// over the name.
#include "GalleryPage.h"

#include "editor/AboutInformation.h"
#include "kit/TopBar.h"

namespace
{
    void writeBar (zelk::TopBar& bar, const juce::File& folder, const juce::String& name)
    {
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (bar, folder, name, scale);
    }

    quarne::gallery::GalleryPage page ("top-bar", [] (const juce::File& folder) {
        for (int width : { 912, 1000 })
        {
            zelk::TopBar bar ("QUARNE");
            bar.setLogos (sotrand::ui::svgDrawable ("monogram-cream.svg"), sotrand::ui::svgDrawable ("wordmark-cream.svg"));
            bar.setSize (width, 40);
            bar.setPreset ("Init", "FACTORY");
            bar.setUndoRedoEnabled (false, false);
            writeBar (bar, folder, "top-bar-" + juce::String (width));

            bar.setPreset ("Cathedral Wash After Midnight With Long Tails", "USER");
            bar.setSlot (1, juce::String::fromUTF8 ("B \xe2\x86\x92 A"));
            bar.setBadge ("UPDATE 1.0.10");
            bar.setUndoRedoEnabled (true, false);
            const auto now = juce::Time::getCurrentTime();
            bar.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 200.0f, 20.0f }, {}, 1.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, now, { 200.0f, 20.0f }, now, 0, false));
            writeBar (bar, folder, "top-bar-" + juce::String (width) + "-busy");
        }

        // Without logos: the fallback mark and the product name.
        zelk::TopBar bare ("QUARNE");
        bare.setSize (912, 40);
        bare.showCopied();
        writeBar (bare, folder, "top-bar-912-no-logos");
    });
}
