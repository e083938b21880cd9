#pragma once

#include <juce_core/juce_core.h>

#include "services/HostStateLimit.h"

#include <cstddef>
#include <memory>

// Every XML text from outside (host states, preset files from anywhere, the
// settings file) is read through here, as bytes: it must be strict UTF-8
// (the framework's decoder turns malformed bytes into markup and can run past
// the end) and nest no deeper than our documents can (the framework's reader
// and the element destructor recurse once per level).
namespace zelk::support
{
    constexpr int kMaxXmlDepth = 64;

    // Whether the text opens more than maxDepth elements inside each other.
    // Counts as the parser nests: tags only outside text, quoted attribute
    // values, comments, CDATA and processing instructions; a "/>" or "</"
    // anywhere else closes nothing.
    bool nestsDeeperThan (const char* text, std::size_t length, int maxDepth);

    // Why the bytes may not reach the XML parser ("not UTF-8", "nested too
    // deeply"); empty when they may. A leading UTF-8 byte-order mark is
    // allowed; the text ends at the first zero byte.
    juce::String checkXmlBytes (const void* data, std::size_t size, int maxDepth = kMaxXmlDepth);

    // The parsed element, or null with the reason in failure (when given):
    // the bytes fail checkXmlBytes, or they are no XML.
    std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size,
                                                       juce::String* failure = nullptr, int maxDepth = kMaxXmlDepth);
    std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::MemoryBlock& bytes, juce::String* failure = nullptr);

    // The bounded counterpart of juce::AudioProcessor::getXmlFromBinary: the
    // magic "VC2!", a 32-bit little-endian text length above 0, then the text
    // (cut at the end of the data when the length says more). Data of more
    // than kMaxHostStateBytes is refused unread.
    std::unique_ptr<juce::XmlElement> parseBoundedBinaryXml (const void* data, int sizeInBytes, juce::String* failure = nullptr);
}
