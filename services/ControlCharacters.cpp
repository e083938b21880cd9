/*
 * Replaces control characters with spaces within at most maxCharacters characters, scanning once
 * to see whether the text can be returned as it is before building a UTF-32 copy.
 */
#include "services/ControlCharacters.h"

#include <vector>

namespace zelk::support
{
    juce::String controlsAsSpaces (const juce::String& text, int maxCharacters)
    {
        int count = 0;
        bool clean = true;
        auto p = text.getCharPointer();
        for (; ! p.isEmpty() && count < maxCharacters; ++count)
            clean = ! isControlCharacter (p.getAndAdvance()) && clean;

        // Returned whole only when no control was seen and the scan reached the end; a clean text
        // longer than the cap is still cut.
        if (clean && p.isEmpty())
            return text;

        std::vector<juce::juce_wchar> chars;
        chars.reserve ((size_t) count + 1);
        p = text.getCharPointer();
        for (int i = 0; i < count; ++i)
        {
            const auto c = p.getAndAdvance();
            chars.push_back (isControlCharacter (c) ? (juce::juce_wchar) ' ' : c);
        }
        chars.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (chars.data()));
    }
}
