/*
 * Loads the named typeface once, on the first call, and hands back that same pointer on every
 * later call.
 */
#include "Compat.h"

namespace zelk::compat
{
    juce::Typeface::Ptr symbolTypeface()
    {
        static juce::Typeface::Ptr typeface = juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain).getTypefacePtr();
        return typeface;
    }
}
