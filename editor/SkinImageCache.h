#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>
#include <optional>

namespace sotrand::ui
{
    // Decoded skin images shared by every instance, by file name. A file
    // that is missing is stored as a null image so that it is looked for
    // once. The last processor clears the cache from its destructor, which a
    // host may run on any thread, so every access takes the lock.
    class SkinImageCache
    {
    public:
        // The stored image (possibly null), or nothing when the name was never stored.
        std::optional<juce::Image> find (const juce::String& fileName) const;
        void store (const juce::String& fileName, const juce::Image& image);
        void clear();
        size_t size() const;

    private:
        mutable std::mutex mutex;
        std::map<juce::String, juce::Image> images;
    };

    SkinImageCache& skinImageCache();
}
