#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The user interface's only source of fonts: seven embedded Barlow faces,
// made once per process and shared by every font the kit builds.
//   0 Barlow Condensed Regular   4 Barlow Regular
//   1 Barlow Condensed SemiBold  5 Barlow SemiBold
//   2 Barlow Condensed Bold      6 Barlow Bold
//   3 Barlow Condensed Black
namespace zelk
{
    inline constexpr int numTypefaces = 7;

    // File names of the seven faces, in index order.
    inline constexpr std::array<const char*, numTypefaces> typefaceFileNames {
        "BarlowCondensed-Regular.ttf", "BarlowCondensed-SemiBold.ttf", "BarlowCondensed-Bold.ttf",
        "BarlowCondensed-Black.ttf", "Barlow-Regular.ttf", "Barlow-SemiBold.ttf", "Barlow-Bold.ttf"
    };

    // A typeface made from the embedded font file of that name; null when no
    // embedded font has the name or its bytes are not a readable font.
    juce::Typeface::Ptr loadTypeface (const char* fileName);

    // The seven faces, loaded by file name in index order. A face that cannot
    // be loaded, and any index outside 0..6, gives JUCE's default sans-serif
    // typeface, so that text still shows.
    class TypefaceSet
    {
    public:
        explicit TypefaceSet (const std::function<juce::Typeface::Ptr (const char* fileName)>& load);

        juce::Typeface::Ptr operator[] (int index) const;

    private:
        std::array<juce::Typeface::Ptr, numTypefaces> faces;
        juce::Typeface::Ptr fallback;
    };

    // The process-wide face of an index (never null, see TypefaceSet).
    juce::Typeface::Ptr typefacePtr (int index);

    // A kit font: the face of index at height, with tracking x height of
    // extra space after every letter (the kerning factor; left unset at 0).
    juce::Font typeface (int index, float height, float tracking);
}
