#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>

// The files compiled into the plug-in, found by name. Two tables: the fonts,
// and the files of resources/ (layout document, logos). A resource name is the
// file name with every "-" removed and the "." before the extension made "_"
// ("BarlowCondensed-Bold.ttf" is "BarlowCondensedBold_ttf"). Both lookups hash
// the name and compare only the hash.
namespace zelk
{
    // The UI table: resource names and, in the same order, file names.
    extern const std::span<const char* const> resourceNames;
    extern const std::span<const char* const> resourceFileNames;

    // The font table, likewise.
    extern const std::span<const char* const> fontResourceNames;
    extern const std::span<const char* const> fontFileNames;

    // The tables' hash of a resource name: h = 31 h + byte, bytes taken as
    // signed, wrapping in 32 bits.
    constexpr std::uint32_t resourceNameHash (const char* name) noexcept
    {
        std::uint32_t h = 0;
        if (name != nullptr)
            for (; *name != 0; ++name)
                h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;
        return h;
    }

    // Bytes and size of a UI-table entry; null and size 0 for a null or empty
    // name or one that is not in the table.
    const char* findResource (const char* resourceName, int& size);

    // The same over the font table.
    const char* findFontResource (const char* resourceName, int& size);

    // File name of a font-table entry by its resource name; null when none.
    const char* fontResourceFileName (const char* resourceName);

    // A UI-table entry by its file name, exactly as written ("bg_1x.jpg");
    // null and size 0 when no entry has that name.
    const char* findResourceByFileName (const juce::String& fileName, int& size);
}
