#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>

namespace sotrand::ui
{
    // Decoded skin images shared by every instance, by file name.
    class SkinImageCache
    {
    public:
        juce::Image find (const juce::String& fileName) const;
        void store (const juce::String& fileName, const juce::Image& image);
        void clear();
        size_t size() const;

    private:
        mutable std::mutex mutex;
        std::map<juce::String, juce::Image> images;
    };

    SkinImageCache& skinImageCache();
}
