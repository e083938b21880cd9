#pragma once

#include "editor/PanelLayout.h"

#include <map>

namespace panel_test
{
    // The layout document as checked in.
    juce::String documentText();

    // A small skin made by the tests: files by name, installed in place of
    // the plug-in's compiled-in files for as long as it lives. Counts how
    // often each name was looked for.
    struct TinySkin
    {
        TinySkin();
        ~TinySkin();

        void addImage (const juce::String& fileName, const juce::Image& image);
        void addText (const juce::String& fileName, const juce::String& text);
        void addBackgrounds (juce::Colour colour);
        // The checked-in document, with a part member changed when given.
        void addLayout (const juce::String& key = {}, const juce::String& member = {}, const juce::var& value = {});

        std::map<juce::String, juce::MemoryBlock> files;
        std::map<juce::String, int> lookups;
    };

    juce::Image solidImage (int w, int h, juce::Colour colour);
    // A vertical filmstrip of frames of w x h, frame i filled with colours[i].
    juce::Image filmstrip (int w, int h, const std::vector<juce::Colour>& colours);
}
