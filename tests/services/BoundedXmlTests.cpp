#include <gtest/gtest.h>

#include "services/BoundedXml.h"
#include "services/StrictUtf8.h"

#include <string>

using namespace zelk::support;

namespace
{
    std::unique_ptr<juce::XmlElement> parse (const std::string& bytes, juce::String* failure = nullptr)
    {
        return parseBoundedXml (bytes.data(), bytes.size(), failure);
    }
}

TEST (BoundedXml, CountsNestingTheWayTheParserNests)
{
    auto depthOver = [] (const juce::String& text, int limit) { return nestsDeeperThan (text.toRawUTF8(), text.getNumBytesAsUTF8(), limit); };
    const auto deep = [] (const juce::String& unit, int n) { return "<r>" + juce::String::repeatedString (unit, n); };

    struct Case { const char* what; juce::String text; int limit; bool over; };
    const Case cases[] = {
        { "three levels", "<a><b><c/></b></a>", 2, false },
        { "four levels", "<a><b><c><d/></c></b></a>", 2, true },
        { "siblings do not nest", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", 1, false },
        { "closing mark in text", deep ("<a>/>", 100), 64, true },
        { "closing mark in a value", deep ("<a x=\"/>\">", 100), 64, true },
        { "single-quoted value", deep ("<a x='/>'>", 100), 64, true },
        { "comment hides tags", "<a><!-- <b><c><d> --></a>", 1, false },
        { "CDATA hides tags", "<a><![CDATA[<b><c><d>]]></a>", 1, false },
        { "declaration and instruction", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 1, false },
        { "unclosed opening tag", deep ("<a", 1), 1, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (depthOver (c.text, c.limit), c.over) << c.what;

    juce::String failure;
    EXPECT_EQ (parse (deep ("<a>/>", 40000).toStdString(), &failure), nullptr);
    EXPECT_EQ (failure, "nested too deeply");
    EXPECT_NE (parse ("<QUARNEPRESET mix=\"40\"/>"), nullptr);
}

TEST (BoundedXml, AcceptsOnlyStrictUtf8)
{
    struct Case { const char* what; std::string bytes; bool valid; };
    const Case cases[] = {
        { "ASCII", "abc", true },
        { "empty", "", true },
        { "two-byte", "\xc3\xa9", true },
        { "three-byte", "\xe2\x86\x92", true },
        { "four-byte", "\xf0\x9f\x8e\xb9", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "last before surrogates", "\xed\x9f\xbf", true },
        { "first after surrogates", "\xee\x80\x80", true },
        { "stray continuation", "a\x80z", false },
        { "stray continuation at the end", "a\xbf", false },
        { "run of continuations", "1\xbb\xa6\x03" "2", false },
        { "overlong two-byte lead C0", "\xc0\xaf", false },
        { "overlong two-byte lead C1", "\xc1\xbf", false },
        { "overlong three-byte", "\xe0\x80\xaf", false },
        { "overlong four-byte", "\xf0\x80\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead F5", "\xf5\x80\x80\x80", false },
        { "lead FF", "\xff", false },
        { "lead byte at the very end", "abc\xe2", false },
        { "sequence cut at the end", "abc\xe2\x86", false },
        { "lead followed by ASCII", "\xc3(", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;

        // The reader refuses the same bytes inside an attribute value, before parsing.
        juce::String failure;
        const auto xml = parse ("<a v=\"" + c.bytes + "\"/>", &failure);
        EXPECT_EQ (xml != nullptr, c.valid) << c.what;
        EXPECT_EQ (failure, c.valid ? juce::String() : juce::String ("not UTF-8")) << c.what;
    }

    // A zero byte is no text; the XML text ends there, as the framework's does.
    EXPECT_FALSE (isStrictUtf8 ("a\0b", 3));
    EXPECT_NE (parse (std::string ("<a/>\0\xa6", 6)), nullptr);

    // Only the given bytes count: a valid text ending where a sequence starts is whole.
    const std::string cut = "ok\xe2\x86\x92";
    EXPECT_TRUE (isStrictUtf8 (cut.data(), 2));
    EXPECT_FALSE (isStrictUtf8 (cut.data(), 3));
}

TEST (BoundedXml, ReadsAByteOrderMarkAndTheBinaryContainer)
{
    const auto xml = parse ("\xef\xbb\xbf<a v=\"\xc3\xa9\"/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), juce::String::fromUTF8 ("\xc3\xa9"));

    const auto container = [] (const std::string& text, int extraLength = 0)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + extraLength);
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    struct Case { const char* what; juce::MemoryBlock data; const char* failure; };
    const Case cases[] = {
        { "whole", container ("<S a=\"1\"/>"), "" },
        { "length past the end is cut", container ("<S a=\"1\"/>", 1000), "" },
        { "too short", juce::MemoryBlock ("VC2!\0\0\0", 8), "too short" },
        { "wrong magic", juce::MemoryBlock ("VC3!\x05\0\0\0<a/>\0", 13), "not a state of this plug-in" },
        { "zero length", container ("<S/>", -4), "bad length" },
        { "negative length", container ("<S/>", -0x7fffffff), "bad length" },
        { "stray byte", container ("<S a=\"1\xa6\"/>"), "not UTF-8" },
        { "no XML", container ("just text"), "no XML" },
    };

    for (const auto& c : cases)
    {
        juce::String failure;
        const auto parsed = parseBoundedBinaryXml (c.data.getData(), (int) c.data.getSize(), &failure);
        EXPECT_EQ (failure, juce::String (c.failure)) << c.what;
        EXPECT_EQ (parsed != nullptr, *c.failure == 0) << c.what;
    }
}
