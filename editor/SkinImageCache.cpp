#include "editor/SkinImageCache.h"

#include "processor/QuarneProcessor.h"

namespace sotrand::ui
{
    juce::Image SkinImageCache::find (const juce::String& fileName) const
    {
        std::lock_guard lock (mutex);
        const auto it = images.find (fileName);
        return it != images.end() ? it->second : juce::Image();
    }

    void SkinImageCache::store (const juce::String& fileName, const juce::Image& image)
    {
        std::lock_guard lock (mutex);
        images[fileName] = image;
    }

    void SkinImageCache::clear()
    {
        std::lock_guard lock (mutex);
        images.clear();
    }

    size_t SkinImageCache::size() const
    {
        std::lock_guard lock (mutex);
        return images.size();
    }

    SkinImageCache& skinImageCache()
    {
        static SkinImageCache cache;
        [[maybe_unused]] static const bool emptiedByTheLastInstance = []
        {
            QuarneProcessor::emptyWhenLastInstanceGoes ([] { skinImageCache().clear(); });
            return true;
        }();
        return cache;
    }
}
