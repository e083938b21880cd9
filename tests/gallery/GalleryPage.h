#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A page of the gallery: a function that draws one or more kit or editor
// elements and writes them as PNGs into the folder it is given. Each page
// registers itself from its own file with a static GalleryPage.
namespace quarne::gallery
{
    struct GalleryPage
    {
        using Draw = std::function<void (const juce::File& folder)>;

        GalleryPage (const char* name, Draw draw);

        static std::vector<GalleryPage*>& all();

        const char* name;
        Draw draw;
    };

    // Draws a component into an image at the given scale (1 or 2) with no
    // display and writes it as folder/<name>@<scale>x.png.
    juce::File writeSnapshot (juce::Component& component, const juce::File& folder,
                              const juce::String& name, float scale);

    // Writes an image already drawn as folder/<name>.png.
    juce::File writeImage (const juce::Image& image, const juce::File& folder, const juce::String& name);
}
