#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers read back from stored text: host states and preset files. Never
// goes through the framework's text-to-number reader on untrusted text, whose
// exponent reading overflows on long exponents.
namespace sotrand::presets
{
    // The decimal number that a text wholly is, apart from blanks around it.
    std::optional<double> decimalText (const juce::String& text);

    // What a text reads as, like the framework's conversion (the number it
    // starts with, else 0); nothing when the number is not finite or the text
    // spells NaN or infinity.
    std::optional<double> leadingNumber (const juce::String& text);

    // A stored value that is exactly a finite number, or text that is wholly one.
    std::optional<double> exactNumber (const juce::var& v);

    // The number a stored value reads as; nothing when it is not finite.
    std::optional<double> readNumber (const juce::var& v);
}
