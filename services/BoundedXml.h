#pragma once

#include <juce_core/juce_core.h>

#include "services/HostStateLimit.h"

#include <cstddef>
#include <limits>
#include <memory>

// Every XML text from outside (host states, preset files from anywhere, the
// settings file) is read through here, as bytes: it must be strict UTF-8
// (the framework's decoder turns malformed bytes into markup and can run past
// the end), nest no deeper than our documents can (the framework's reader
// and the element destructor recurse once per level), and hold nothing that
// the framework's reader expands (a document type, entities) or reads in
// another way than a scanner would: such a text never reaches the parser.
namespace zelk::support
{
    constexpr int kMaxXmlDepth = 64;

    // More attributes than any element of ours has (a preset file's about
    // 40, a host state's MORPH 33). The framework pools every attribute's
    // name as it parses, and finds an attribute, by index or by name, by
    // walking the element's list from its start: an element crowded with
    // attributes costs the square of their number to read.
    constexpr int kMaxXmlAttributes = 256;

    // What a text may hold. The framework's settings reader adds each value
    // by looking through those it already has: a file crowded with elements
    // costs the square of their number to read. Attribute names of the whole
    // document share one pool, kept sorted as each new name goes in: many
    // elements each with many names of their own cost the square of them all.
    struct XmlLimits
    {
        static constexpr int any = std::numeric_limits<int>::max();

        int depth = kMaxXmlDepth;
        int attributes = any;    // in any one element
        int elements = any;      // in the whole document
        int allAttributes = any; // in the whole document
    };

    // Why the bytes may not reach the XML parser ("not UTF-8", "nested too
    // deeply", "has a document type declaration", "has an unknown entity",
    // "refers to no character", "no XML"); empty when they may. A leading
    // UTF-8 byte-order mark is allowed; the text ends at the first zero byte.
    //
    // The text is read as the parser reads it, up to the end of the document
    // element, where the parser stops: comments, CDATA and quoted values hide
    // what they hold, and the depth is the number of elements open inside
    // each other (one closed by "/>" opens nothing). Only plain markup passes
    // (ASCII names, spaced and quoted attributes, nothing else inside a tag,
    // processing instructions only before the document element) with
    // references to "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric
    // references to characters: all that the framework's writer makes. An
    // element with more attributes than the limits allow "has too many
    // attributes", a document with more elements "has too many elements",
    // with more attributes in all "has too many attributes in all".
    juce::String checkXmlBytes (const void* data, std::size_t size, XmlLimits limits = {});

    // The parsed element, or null with the reason in failure (when given):
    // the bytes fail checkXmlBytes, or they are no XML.
    std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size,
                                                       juce::String* failure = nullptr, XmlLimits limits = {});
    std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::MemoryBlock& bytes, juce::String* failure = nullptr);

    // The bounded counterpart of juce::AudioProcessor::getXmlFromBinary: the
    // magic "VC2!", a 32-bit little-endian text length above 0, then the text
    // (cut at the end of the data when the length says more). Data of more
    // than kMaxHostStateBytes is refused unread.
    std::unique_ptr<juce::XmlElement> parseBoundedBinaryXml (const void* data, int sizeInBytes, juce::String* failure = nullptr);
}
