/*
 * Wraps the two generated resource tables in spans and their lookups so that a failed lookup
 * returns null with size 0. The file-name searches walk one array and read the parallel array at
 * the same index, so each table's arrays must keep one order and length.
 */
#include "Resources.h"

#include <QuarneFontData.h>
#include <QuarneUiData.h>

#include <cstring>

namespace zelk
{
    const std::span<const char* const> resourceNames { quarne_ui_data::namedResourceList,
                                                       (size_t) quarne_ui_data::namedResourceListSize };
    const std::span<const char* const> resourceFileNames { quarne_ui_data::originalFilenames,
                                                           (size_t) quarne_ui_data::namedResourceListSize };
    const std::span<const char* const> fontResourceNames { quarne_font_data::namedResourceList,
                                                           (size_t) quarne_font_data::namedResourceListSize };
    const std::span<const char* const> fontFileNames { quarne_font_data::originalFilenames,
                                                       (size_t) quarne_font_data::namedResourceListSize };

    namespace
    {
        using Lookup = const char* (*) (const char*, int&);

        const char* lookUp (Lookup lookup, const char* resourceName, int& size)
        {
            // Cleared first so the early return for a null or empty name also reports size 0.
            size = 0;
            if (resourceName == nullptr || *resourceName == 0)
                return nullptr;
            auto* bytes = lookup (resourceName, size);
            // Discards whatever the lookup wrote when it found nothing.
            if (bytes == nullptr)
                size = 0;
            return bytes;
        }
    }

    const char* findResource (const char* resourceName, int& size)
    {
        return lookUp (quarne_ui_data::getNamedResource, resourceName, size);
    }

    const char* findFontResource (const char* resourceName, int& size)
    {
        return lookUp (quarne_font_data::getNamedResource, resourceName, size);
    }

    const char* fontResourceFileName (const char* resourceName)
    {
        if (resourceName == nullptr)
            return nullptr;
        // A linear scan; a repeated name yields its first file name.
        for (size_t i = 0; i < fontResourceNames.size(); ++i)
            if (std::strcmp (fontResourceNames[i], resourceName) == 0)
                return fontFileNames[i];
        return nullptr;
    }

    const char* findResourceByFileName (const juce::String& fileName, int& size)
    {
        for (size_t i = 0; i < resourceFileNames.size(); ++i)
            if (juce::String (resourceFileNames[i]) == fileName)
                return findResource (resourceNames[i], size);
        size = 0;
        return nullptr;
    }
}
