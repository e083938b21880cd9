// Writes PNGs of the user interface's elements, at 1x and 2x, with no display,
// so that a person can look at them: quarne_gallery [folder] [page-name ...]
#include "GalleryPage.h"

#include <iostream>

namespace quarne::gallery
{
    // Each static page adds itself to all() while it is being constructed, so every page is listed
    // before main runs; the order across files follows static initialisation, which C++ leaves
    // unspecified.
    GalleryPage::GalleryPage (const char* n, Draw d) : name (n), draw (std::move (d)) { all().push_back (this); }

    // A function-local static is built on first call, so pages in other files can register during
    // their own static initialisation without depending on this file's order.
    std::vector<GalleryPage*>& GalleryPage::all()
    {
        static std::vector<GalleryPage*> pages;
        return pages;
    }

    // The old file is deleted first because a JUCE FileOutputStream writes after any existing
    // content. A failed open or encode is only printed, and the file is returned anyway.
    juce::File writeImage (const juce::Image& image, const juce::File& folder, const juce::String& name)
    {
        auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            std::cerr << "could not write " << file.getFullPathName() << "\n";
        return file;
    }

    juce::File writeSnapshot (juce::Component& component, const juce::File& folder,
                              const juce::String& name, float scale)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        return writeImage (image, folder, name + "@" + juce::String ((int) scale) + "x");
    }
}

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI side so that components, fonts and images work without a window.
    juce::ScopedJuceInitialiser_GUI juce;
    using quarne::gallery::GalleryPage;

    // The first argument names the output folder, relative to the working directory; without it
    // the folder is "gallery".
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    folder.createDirectory();

    // Any further arguments pick pages by exact name; with none, every registered page is drawn.
    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int drawn = 0;
    for (auto* page : GalleryPage::all())
    {
        if (! wanted.isEmpty() && ! wanted.contains (page->name))
            continue;
        page->draw (folder);
        ++drawn;
        std::cout << "page " << page->name << "\n";
    }
    std::cout << drawn << " pages written to " << folder.getFullPathName() << "\n";
    // Returns 0 even when some images could not be written.
    return 0;
}
