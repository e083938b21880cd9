#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// XML from outside (host states, preset files) is parsed only when it nests
// no deeper than our documents can: the framework's reader and the element
// destructor recurse once per level and would run out of stack.
namespace sotrand::presets
{
    constexpr int kMaxXmlDepth = 64;

    // Whether the text opens more than maxDepth elements inside each other.
    // Counts as the parser nests: tags only outside text, quoted attribute
    // values, comments, CDATA and processing instructions; a "/>" or "</"
    // anywhere else closes nothing.
    bool nestsDeeperThan (const char* text, std::size_t length, int maxDepth);

    // The parsed element, or null when the text is no XML or nests too deep.
    std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, int maxDepth = kMaxXmlDepth);
}
