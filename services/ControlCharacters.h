#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// Texts from outside (names, tags and descriptions from files and host
// states) may carry control characters: shown or logged, they become spaces,
// so that a line stays one line and carries no terminal controls.
namespace zelk::support
{
    // C0 controls (line breaks and tabs too), DEL and the C1 controls.
    constexpr bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    // The text up to its first maxCharacters characters, every control
    // character a space; the text itself when nothing changes. Reads no
    // further than maxCharacters, so a text of any length costs no more.
    juce::String controlsAsSpaces (const juce::String& text, int maxCharacters = std::numeric_limits<int>::max());
}
