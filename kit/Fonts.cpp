/*
 * Builds the kit's fonts from embedded font files. loadTypeface finds a resource by its file name.
 * TypefaceSet loads the seven faces once and substitutes a fallback for any that fail. typefacePtr
 * keeps one set for the whole process in a function-local static. typeface wraps a face at a
 * height and turns tracking into a kerning factor, and symbolTypeface builds the embedded symbol
 * face once in the same way.
 */
#include "Fonts.h"

#include "Compat.h"
#include "Resources.h"

#include <QuarneSymbolFontData.h>

namespace zelk
{
    juce::Typeface::Ptr loadTypeface (const char* fileName)
    {
        for (auto* resourceName : fontResourceNames)
        {
            // Matches on the file name derived from each resource name, so the first resource with
            // that file name is the one used.
            if (juce::String (fontResourceFileName (resourceName)) != juce::String (fileName))
                continue;
            int size = 0;
            auto* bytes = findFontResource (resourceName, size);
            // A negative size from the lookup becomes 0 rather than wrapping to a huge size_t.
            return compat::typefaceFromFontFile (bytes, (size_t) juce::jmax (0, size));
        }
        return nullptr;
    }

    TypefaceSet::TypefaceSet (const std::function<juce::Typeface::Ptr (const char*)>& load)
        : fallback (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain).getTypefacePtr())
    {
        for (size_t i = 0; i < faces.size(); ++i)
        {
            faces[i] = load (typefaceFileNames[i]);
            if (faces[i] == nullptr)
            {
                DBG ("Font " << typefaceFileNames[i] << " could not be loaded; using the default font");
                faces[i] = fallback;
            }
        }
    }

    juce::Typeface::Ptr TypefaceSet::operator[] (int index) const
    {
        if (index < 0 || index >= numTypefaces)
            return fallback;
        return faces[(size_t) index];
    }

    juce::Typeface::Ptr typefacePtr (int index)
    {
        // Built on the first call and shared by every later one; C++ makes that first construction
        // of a local static thread-safe.
        static const TypefaceSet set (loadTypeface);
        return set[index];
    }

    juce::Font typeface (int index, float height, float tracking)
    {
        auto font = compat::fontOf (typefacePtr (index), height);
        if (tracking != 0.0f)
        {
            auto fontHeight = font.getHeight();
            // The kerning factor is relative to the font's own height, so tracking x height is
            // divided by it: height 14, tracking 0.08 and font height 14 give 0.08. A zero height
            // would divide by zero, so kerning stays unset then.
            if (fontHeight > 0.0f)
                font.setExtraKerningFactor (height * tracking / fontHeight);
        }
        return font;
    }
}

namespace zelk::compat
{
    juce::Typeface::Ptr symbolTypeface()
    {
        static const juce::Typeface::Ptr typeface = [] {
            auto face = compat::typefaceFromFontFile (quarne_symbol_font_data::DejaVuSans_ttf,
                                           (size_t) quarne_symbol_font_data::DejaVuSans_ttfSize);
            // An unreadable embedded font falls back to the default font at 12, so the pointer
            // returned is not null.
            return face != nullptr ? face : juce::Font (12.0f).getTypefacePtr();
        }();
        return typeface;
    }
}
