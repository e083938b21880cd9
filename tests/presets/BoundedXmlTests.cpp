/*
 * Tests nestsDeeperThan, which scans raw UTF-8 text for element depth against a limit, and
 * parseBoundedXml, which returns null for text nesting too deep. Only real opening tags add depth:
 * self-closing siblings do not, a "/>" in text or in a quoted value closes nothing, and comments,
 * CDATA, declarations and instructions hide the tags inside them.
 */
#include <gtest/gtest.h>

#include "presets/BoundedXml.h"

using namespace sotrand::presets;

TEST (BoundedXml, CountsNestingTheWayTheParserNests)
{
    auto depthOver = [] (const juce::String& text, int limit) { return nestsDeeperThan (text.toRawUTF8(), text.getNumBytesAsUTF8(), limit); };
    // The "<r>" root adds one level, so 100 repeats of "<a>/>" nest 101 deep, past a limit of 64.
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

    EXPECT_EQ (parseBoundedXml (deep ("<a>/>", 40000)), nullptr);
    EXPECT_NE (parseBoundedXml ("<QUARNEPRESET mix=\"40\"/>"), nullptr);
}
