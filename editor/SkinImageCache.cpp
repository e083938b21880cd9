#include "editor/SkinImageCache.h"

namespace sotrand::ui
{
    std::optional<juce::Image> SkinImageCache::find (const juce::String& fileName) const
    {
        std::lock_guard lock (mutex);
        if (const auto it = images.find (fileName); it != images.end())
            return it->second;
        return std::nullopt;
    }

    void SkinImageCache::store (const juce::String& fileName, const juce::Image& image)
    {
        std::lock_guard lock (mutex);
        images[fileName] = image;
    }

    void SkinImageCache::clear()
    {
        // The images are released outside the lock: a panel painting on the
        // message thread never waits for pixel memory being freed elsewhere.
        std::map<juce::String, juce::Image> old;
        {
            std::lock_guard lock (mutex);
            old.swap (images);
        }
    }

    size_t SkinImageCache::size() const
    {
        std::lock_guard lock (mutex);
        return images.size();
    }

    SkinImageCache& skinImageCache()
    {
        static SkinImageCache cache;
        return cache;
    }
}
