#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The panel's geometry document, the compiled-in skin images and the small
// readers that turn the document's arrays into points and rectangles. The
// document and the image cache are shared by every instance in the process.
namespace sotrand::ui
{
    // The process-wide parsed layout document, loaded on first use.
    const juce::var& layout();

    // Parses the embedded "ui_layout.json", or the compiled-in default text
    // when no such file is embedded.
    juce::var loadLayout();

    // Loads the document again (after the embedded files were swapped in a test).
    void reloadLayout();

    // The compact text used when no document is embedded.
    const char* defaultLayoutText();

    // Bytes and size of a compiled-in file by its exact file name; null and 0
    // when there is none.
    const char* findEmbeddedFile (const juce::String& fileName, int& size);

    // Replaces where compiled-in files are found (tests build their own small
    // skins with it); an empty function restores the plug-in's own files.
    using EmbeddedFileFinder = std::function<const char* (const juce::String& fileName, int& size)>;
    void setEmbeddedFileFinder (EmbeddedFileFinder finder);

    // A skin is drawn only when it is complete: the layout document and both
    // backgrounds are compiled in and the backgrounds decode. Anything less
    // draws the vector fallback, for the panel and its screen alike.
    bool skinAvailable();

    // The image of name + "_1x." / "_2x." + extension, decoded once per
    // process (a missing file is remembered too). Null when missing.
    juce::Image loadSkinImage (const juce::String& name, const juce::String& extension, bool use2x);

    // Empties the image cache; safe from any thread.
    void clearSkinImageCache();

    juce::Point<float> varToPoint (const juce::var& v);
    juce::Rectangle<float> varToRect (const juce::var& v);
    juce::Rectangle<float> partBox (const juce::var& parts, const juce::String& key);

    // The square of side 2.6 x radius around a knob's centre.
    juce::Rectangle<float> knobBoundsFromPart (const juce::var& parts, const juce::String& key);

    // Frames in a part's filmstrip; anything below 2 counts as one.
    int partFrames (const juce::var& parts, const juce::String& key);
}
