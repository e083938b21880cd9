/*
 * Tests the bounded XML gate. checkXmlBytes scans raw bytes against optional limits on depth,
 * attributes per element, elements and attributes in all, and returns an empty string or a fixed
 * refusal text. parseBoundedXml refuses bad UTF-8 and anything the gate refuses before handing the
 * text to juce::parseXML, and reports why through an optional failure string.
 * parseBoundedBinaryXml first unpacks a header-and-length container. Depth verdicts are compared
 * with the trees juce::parseXML builds. Hostile documents from shared helpers are run in child
 * processes and timed against a plain document.
 */
#include <gtest/gtest.h>

#include "services/BoundedXml.h"
#include "services/StrictUtf8.h"

#include "CrashGuard.h"
#include "HangGuard.h"
#include "HostileXml.h"

#include <algorithm>
#include <string>

using namespace zelk::support;

namespace
{
    // Passes the size explicitly, so embedded zero bytes reach the reader. failure may be null
    // when only the result matters.
    std::unique_ptr<juce::XmlElement> parse (const std::string& bytes, juce::String* failure = nullptr)
    {
        return parseBoundedXml (bytes.data(), bytes.size(), failure);
    }

    // Elements inside each other in a parsed tree, the outermost counted.
    int levelsOf (const juce::XmlElement& e)
    {
        // Text children are skipped because juce keeps text as child elements. A lone element
        // gives 1, and <a><b/></a> gives 2.
        int deepest = 0;
        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                deepest = std::max (deepest, levelsOf (*child));
        return 1 + deepest;
    }
}

// Depth counts elements left open, not ones closed by "/>". "<a><b><c/></b></a>" has a and b open,
// 2, and passes at limit 2. The four-level case has a, b, c open, 3, and is refused.
TEST (BoundedXml, CountsNestingTheWayTheParserNests)
{
    // Builds "<r>" followed by n copies of the unit and never closes anything, so each unit that
    // opens an element adds a level.
    const auto deep = [] (const juce::String& unit, int n) { return "<r>" + juce::String::repeatedString (unit, n); };

    struct Case { const char* what; juce::String text; int limit; const char* verdict; };
    // The tricky cases put "/>" in text or in double- and single-quoted values, and tags inside
    // comments, CDATA and instructions. A scanner that takes those for markup would miscount. 100
    // units against limit 64 must still be refused.
    const Case cases[] = {
        { "three levels", "<a><b><c/></b></a>", 2, "" },
        { "four levels", "<a><b><c><d/></c></b></a>", 2, "nested too deeply" },
        { "siblings do not nest", "<a>" + juce::String::repeatedString ("<b/>", 1000) + "</a>", 1, "" },
        { "closing mark in text", deep ("<a>/>", 100), 64, "nested too deeply" },
        { "closing mark in a value", deep ("<a x=\"/>\">", 100), 64, "nested too deeply" },
        { "single-quoted value", deep ("<a x='/>'>", 100), 64, "nested too deeply" },
        { "comment hides tags", "<a><!-- <b><c><d> --></a>", 1, "" },
        { "CDATA hides tags", "<a><![CDATA[<b><c><d>]]></a>", 1, "" },
        { "declaration and instruction", "<?xml version=\"1.0\"?><?x <b><c>?><a/>", 1, "" },
        { "instruction inside the element", "<a><?x?></a>", 1, "no XML" },
        { "document type", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 1, "has a document type declaration" },
        { "unclosed opening tag", deep ("<a", 1), 1, "no XML" },
    };

    // Only depth is set. The other limits keep their defaults, which, as the attribute tests show,
    // impose no limit.
    for (const auto& c : cases)
        EXPECT_EQ (checkXmlBytes (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), { .depth = c.limit }), juce::String (c.verdict)) << c.what;

    juce::String failure;
    // 40000 open levels are refused by the gate under parseBoundedXml's defaults, so the parser
    // never recurses through them.
    EXPECT_EQ (parse (deep ("<a>/>", 40000).toStdString(), &failure), nullptr);
    EXPECT_EQ (failure, "nested too deeply");
    EXPECT_NE (parse ("<QUARNEPRESET mix=\"40\"/>"), nullptr);
}

// Attributes are counted per element, as the parser reads them: what a
// quoted value, a comment or text holds is none. Without a limit any number
// passes.
TEST (BoundedXml, CountsAttributesPerElement)
{
    // Root and 100 children each carry three attributes, 303 in all. This passes because the limit
    // here is per element.
    std::string many = "<r a=\"1\" b=\"2\" c=\"3\">";
    for (int i = 0; i < 100; ++i)
        many += "<e a=\"1\" b=\"2\" c=\"3\"/>";
    many += "</r>";

    struct Case { const char* what; std::string text; const char* verdict; };
    const Case cases[] = {
        { "three on the root", "<r a=\"1\" b=\"2\" c='3'/>", "" },
        { "four on the root", "<r a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>", "has too many attributes" },
        { "three on each of many elements", many, "" },
        { "four on an element inside", "<r><e a=\"\" b=\"\" c=\"\" d=\"\"></e></r>", "has too many attributes" },
        { "attribute-like text in a value, a comment and text",
          "<r a=\" b='1' c='2' d='3'\"><!-- <e a='' b='' c='' d=''/> --> x='1' y='2' z='3' w='4'</r>", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (checkXmlBytes (c.text.data(), c.text.size(), { .attributes = 3 }), juce::String (c.verdict)) << c.what;
        // With no limits given, every case passes, which shows each refusal comes from the limit
        // alone.
        EXPECT_EQ (checkXmlBytes (c.text.data(), c.text.size()), juce::String()) << c.what << ", with no limit";

        juce::String failure;
        const auto xml = parseBoundedXml (c.text.data(), c.text.size(), &failure, { .attributes = 3 });
        // *c.verdict != 0 is true for a non-empty expected verdict. The parse must then return
        // null and report the same text.
        EXPECT_EQ (xml == nullptr, *c.verdict != 0) << c.what;
        EXPECT_EQ (failure, juce::String (c.verdict)) << c.what;
    }
}

// Elements are counted across the whole document, the root included. "<r><a></a><b/></r>" is three
// and passes at 3. A fourth is refused whether it is a sibling or nested.
TEST (BoundedXml, CountsElementsInTheWholeDocument)
{
    struct Case { const char* what; const char* text; const char* verdict; };
    const Case cases[] = {
        { "three, closed both ways", "<r><a></a><b/></r>", "" },
        { "four", "<r><a/><b/><c/></r>", "has too many elements" },
        { "four, nested", "<r><a><b><c/></b></a></r>", "has too many elements" },
        { "markup in a value, a comment and CDATA",
          "<r a='&lt;x/&gt;'><!-- <p/><q/><s/> --><![CDATA[<z/><w/><v/>]]><a/></r>", "" },
    };

    for (const auto& c : cases)
    {
        const std::string text (c.text);
        EXPECT_EQ (checkXmlBytes (text.data(), text.size(), { .elements = 3 }), juce::String (c.verdict)) << c.what;
        EXPECT_EQ (checkXmlBytes (text.data(), text.size()), juce::String()) << c.what << ", with no limit";
    }
}

// Attributes in all count those of every element; what a quoted value, a
// comment or CDATA holds is none.
TEST (BoundedXml, CountsAttributesInTheWholeDocument)
{
    struct Case { const char* what; const char* text; const char* verdict; };
    const Case cases[] = {
        { "four, on three elements", "<r a='1'><e b='' c=''/><e d=''/></r>", "" },
        { "five, on three elements", "<r a='1'><e b='' c=''/><e d='' e=''/></r>", "has too many attributes in all" },
        { "five on one element", "<r a='' b='' c='' d='' e=''/>", "has too many attributes in all" },
        { "attribute-like text in a value, a comment and CDATA",
          "<r a=\" b='1' c='2'\"><!-- <e a='' b=''/> --><![CDATA[<e a='' b=''/>]]><e b='' c='' d=''/></r>", "" },
    };

    for (const auto& c : cases)
    {
        const std::string text (c.text);
        // With allAttributes 4, the first case has 1+2+1 attributes and passes, and one more is
        // refused. In the last case only a on the root and b, c, d on e count, again four.
        EXPECT_EQ (checkXmlBytes (text.data(), text.size(), { .allAttributes = 4 }), juce::String (c.verdict)) << c.what;
        EXPECT_EQ (checkXmlBytes (text.data(), text.size()), juce::String()) << c.what << ", with no limit";
    }
}

// The gate and the parser read the same documents alike: whatever the gate
// lets through at a depth, the parser reads no deeper (plus one element
// closed by "/>"), and the documents the writer makes pass at their depth.
TEST (BoundedXml, AgreesWithTheParserOnTrickyDocuments)
{
    const auto check = [] (const std::string& text, int limit) { return checkXmlBytes (text.data(), text.size(), { .depth = limit }); };

    // Gate and parser on one text, at every limit up to `upTo`.
    const auto agree = [&] (const std::string& what, const std::string& text, int upTo)
    {
        // Parsed once, straight through juce::parseXML without the gate, to give the tree the
        // gate's verdicts are measured against.
        const auto parsed = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        for (int limit = 0; limit <= upTo; ++limit)
        {
            const auto verdict = check (text, limit);
            if (parsed == nullptr)
                continue; // the parser found it broken: its depth is not known here
            if (verdict.isEmpty())
            {
                // Passing at limit n allows a tree of n+1 levels, the extra one being a
                // self-closing innermost element the gate does not count.
                EXPECT_LE (levelsOf (*parsed), limit + 1) << what << ", passed at " << limit;
            }
            if (verdict == "nested too deeply")
            {
                // Other verdicts, such as "no XML", are not compared with the parser here.
                EXPECT_GT (levelsOf (*parsed), limit) << what << ", refused at " << limit;
            }
        }
    };

    // What the writer makes, with every character it escapes.
    juce::XmlElement root ("QUARNE");
    // The string holds markup characters, both quotes, control and multi-byte characters, and the
    // closing marks of CDATA, comments and instructions, so the writer has to escape each of them.
    const auto awkward = juce::String::fromUTF8 ("<a> & \"b\" 'c' />\t\n\x01\x1b\x7f \xc2\x85 \xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb9 ]]> --> ?>");
    root.setAttribute ("presetName", awkward);
    // CR LF and a lone CR in a value test that line breaks survive writing and the gate.
    root.setAttribute ("lines", "a\r\nb\rc");
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "decay");
    param->setAttribute ("value", 0.6000000238418579);
    // Root, MORPH and ROW make three levels. ROW has a text child, so it is not self-closing and
    // counts, which gives depth 3 for the written document.
    auto* morph = root.createNewChildElement ("MORPH")->createNewChildElement ("ROW");
    morph->addTextElement (awkward);
    morph->setAttribute ("edit", awkward);

    struct Readable { const char* what; std::string text; int depth; };
    // Each depth is the smallest limit the gate passes. It is checked there and refused one below.
    // "closing tags of other names" stays at 3 because a closing tag only closes, whatever its
    // name. "what follows the document element" passes at 0 because <r/> leaves nothing open.
    const Readable readable[] = {
        { "a written document", root.toString().toStdString(), 3 },
        { "a written host state", root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString(), 3 },
        { "comments, instructions and CDATA",
          "<?xml version=\"1.0\"?>\n<!-- <x><y> -->\n<?pi <x> ?>\n<r><!-- <a> --><![CDATA[<b><c>]]>text<!-- <d> -->text<e/></r>", 1 },
        { "closing marks in text and values", "<r a=\"/>\" b='</r>' c=\"<d>\">/> </r>", 1 },
        { "references that spell markup", "<r a=\"&lt;b&gt;\">&lt;c&gt;&#60;d&#62;&#x3C;e&#x3e;&AMP;&Quot;&apos;</r>", 1 },
        { "closing tags of other names", "<r><a><b></x></y></z>", 3 },
        { "what follows the document element", "<r/><a><a><a>&e;<!DOCTYPE x [>", 0 },
        { "spaces the parser skips", "<r \n a = \"1\"\t b='2' ><c\r\n/></r >", 1 },
        { "64 levels", "<r>" + juce::String::repeatedString ("<a>", 63).toStdString() + juce::String::repeatedString ("</a>", 63).toStdString() + "</r>", 64 },
    };

    for (const auto& r : readable)
    {
        const auto parsed = juce::parseXML (juce::String::fromUTF8 (r.text.data(), (int) r.text.size()));
        ASSERT_NE (parsed, nullptr) << r.what << ": the parser reads it";
        EXPECT_EQ (check (r.text, r.depth), "") << r.what;
        // Depth 0 has no smaller limit to be refused at.
        if (r.depth > 0)
        {
            EXPECT_EQ (check (r.text, r.depth - 1), "nested too deeply") << r.what;
        }
        agree (r.what, r.text, r.depth + 2);
    }

    // Written and parsed back through the gate: the same tree.
    const auto back = parse (root.toString().toStdString());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&root, false));

    // Ways to nest that a scanner may miscount: the gate refuses each, at any
    // size; three levels deep, the parser reads no deeper than the gate let through.
    for (const auto& t : quarne::test::nestingTricks())
    {
        // A three-level document built by the helper must get exactly the trick's expected verdict
        // at limit 2, and the parser is compared at limits up to 6.
        const auto small = quarne::test::nested (t, "r", 3, true);
        EXPECT_EQ (check (small, 2), juce::String (t.refusal)) << t.what;
        agree (t.what, small, 6);

        // A stack overflow in the parser shows in a child process; the gate
        // lets no such document through.
        const auto deep = quarne::test::nested (t, "r", 100000, false);
        // 100000 levels at kMaxXmlDepth: a trick the gate missed would send the parser this deep.
        const auto verdict = check (deep, kMaxXmlDepth);
        EXPECT_EQ (verdict, juce::String (t.refusal)) << t.what;
        if (verdict.isEmpty())
        {
            // EXPECT_EXIT runs the parse in a child process, so a stack overflow fails this case
            // without ending the run. std::_Exit(0) leaves at once with code 0, so any crash shows
            // as another status.
            EXPECT_EXIT ({ juce::parseXML (juce::String::fromUTF8 (deep.data(), (int) deep.size())); std::_Exit (0); },
                         ::testing::ExitedWithCode (0), "") << t.what << ": the parser, given what the gate passed";
        }
    }
}

// References: the five named ones in any case, and numbers that name a
// character, load as that character; anything else is refused, in a value
// and in text.
TEST (BoundedXml, ReferencesAreTheWritersOrRefused)
{
    // loads is the single character expected between x and y. It is 0 and unused for refused
    // references.
    struct Case { const char* reference; juce::juce_wchar loads; const char* verdict; };
    // Included are leading zeros, either case of x, the bounds around the surrogate range and
    // 0x10FFFF written in hex and decimal. A missing semicolon is refused: "&amp" as an unknown
    // entity, "&#65" as no character.
    const Case cases[] = {
        { "&amp;", '&', "" }, { "&LT;", '<', "" }, { "&Gt;", '>', "" }, { "&quot;", '"', "" }, { "&apos;", '\'', "" },
        { "&#1;", 1, "" }, { "&#9;", 9, "" }, { "&#65;", 'A', "" }, { "&#000000000065;", 'A', "" }, { "&#x41;", 'A', "" },
        { "&#X0000041;", 'A', "" }, { "&#xD7FF;", 0xd7ff, "" }, { "&#xE000;", 0xe000, "" }, { "&#x10FFFF;", 0x10ffff, "" },
        { "&#1114111;", 0x10ffff, "" }, { "&#128569;", 0x1f639, "" },
        { "&e;", 0, "has an unknown entity" }, { "&amp", 0, "has an unknown entity" }, { "& ;", 0, "has an unknown entity" },
        { "&", 0, "has an unknown entity" }, { "&nbsp;", 0, "has an unknown entity" }, { "&</x>;", 0, "has an unknown entity" },
        { "&#;", 0, "refers to no character" }, { "&#x;", 0, "refers to no character" }, { "&#1a;", 0, "refers to no character" },
        { "&#0;", 0, "refers to no character" }, { "&#x0;", 0, "refers to no character" }, { "&#xD800;", 0, "refers to no character" },
        { "&#xDFFF;", 0, "refers to no character" }, { "&#x110000;", 0, "refers to no character" },
        { "&#1114112;", 0, "refers to no character" }, { "&#99999999999;", 0, "refers to no character" },
        { "&#x123456789;", 0, "refers to no character" }, { "&#1234567890123;", 0, "refers to no character" },
        { "&#65", 0, "refers to no character" }, { "&#-1;", 0, "refers to no character" },
    };

    for (const auto& c : cases)
    {
        // Each reference sits between x and y both in a value and in text, so a loaded reference
        // must yield exactly one character in both places.
        const std::string inValue = "<r v=\"x" + std::string (c.reference) + "y\"/>";
        const std::string inText = "<r>x" + std::string (c.reference) + "y</r>";
        for (const auto& text : { inValue, inText })
        {
            juce::String failure;
            const auto xml = parse (text, &failure);
            EXPECT_EQ (failure, juce::String (c.verdict)) << text;
            if (xml == nullptr)
                continue;
            const auto read = text == inValue ? xml->getStringAttribute ("v") : xml->getAllSubText();
            EXPECT_EQ (read, "x" + juce::String::charToString (c.loads) + "y") << text;
        }
    }
}

// What crashed, hung or damaged a load: refused at once.
TEST (BoundedXml, HostileDocumentsAreRefusedAtOnce)
{
    // A plain preset document read in this run: what each is measured against, byte for byte.
    const std::string plain = "<QUARNEPRESET decay=\"5\" presetName=\"Plain\" presetCategory=\"User\" presetTags=\"hall, wide\""
                              " presetDescription=\"A plain description of a plain preset.\"/>";
    const auto plainMs = quarne::test::plainCostMs ([&] { parse (plain); }, "a plain document");

    for (const auto& h : quarne::test::hostileXmlTable ("QUARNEPRESET decay=\"5\""))
    {
        // A document that does not survive in the child process under the hang limit is not timed
        // or checked further.
        if (! quarne::test::survivesInChild ([&] { parse (h.text); }, h.what, quarne::test::kHangLimit))
            continue;

        juce::String failure;
        std::unique_ptr<juce::XmlElement> xml;
        // The time of three runs, from the helper, is compared with costLimitMs given the plain
        // time, both sizes and a factor of 10.
        const auto took = quarne::test::leastCostMs (3, [] {}, [&] { xml = parse (h.text, &failure); }, h.what);
        EXPECT_EQ (xml, nullptr) << h.what;
        EXPECT_TRUE (failure.isNotEmpty()) << h.what;
        EXPECT_LT (took, quarne::test::costLimitMs (plainMs, plain.size(), h.text.size(), 10.0))
            << h.what << ": processor time in ms against " << plainMs << " for a plain document";
    }
}

TEST (BoundedXml, AcceptsOnlyStrictUtf8)
{
    struct Case { const char* what; std::string bytes; bool valid; };
    // The valid cases mark the edges: the highest code point and the code points just below and
    // above the surrogates. The invalid ones cover stray continuations, overlong forms,
    // surrogates, leads above the range and sequences cut short.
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
        // The same bytes placed in a value must be refused with "not UTF-8" before parsing, and
        // pass when valid.
        const auto xml = parse ("<a v=\"" + c.bytes + "\"/>", &failure);
        EXPECT_EQ (xml != nullptr, c.valid) << c.what;
        EXPECT_EQ (failure, c.valid ? juce::String() : juce::String ("not UTF-8")) << c.what;
    }

    // A zero byte is no text; the XML text ends there, as the framework's does.
    EXPECT_FALSE (isStrictUtf8 ("a\0b", 3));
    // The text ends at the zero byte, so the stray byte after it is never checked and the document
    // loads.
    EXPECT_NE (parse (std::string ("<a/>\0\xa6", 6)), nullptr);

    // Only the given bytes count: a valid text ending where a sequence starts is whole.
    const std::string cut = "ok\xe2\x86\x92";
    // Only the first two bytes are given, so the multi-byte sequence after them is not part of the
    // text.
    EXPECT_TRUE (isStrictUtf8 (cut.data(), 2));
    EXPECT_FALSE (isStrictUtf8 (cut.data(), 3));
}

TEST (BoundedXml, ReadsAByteOrderMarkAndTheBinaryContainer)
{
    // The byte order mark is skipped, and the value's two-byte character loads as one character.
    const auto xml = parse ("\xef\xbb\xbf<a v=\"\xc3\xa9\"/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), juce::String::fromUTF8 ("\xc3\xa9"));

    const auto container = [] (const std::string& text, int extraLength = 0)
    {
        // Magic, then the stated length (text size plus extraLength), then the text and a zero
        // byte. writeInt writes both integers little-endian.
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
        // The container path reports the same UTF-8 and "no XML" failures as the plain reader.
        const auto parsed = parseBoundedBinaryXml (c.data.getData(), (int) c.data.getSize(), &failure);
        EXPECT_EQ (failure, juce::String (c.failure)) << c.what;
        EXPECT_EQ (parsed != nullptr, *c.failure == 0) << c.what;
    }
}
