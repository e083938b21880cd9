#pragma once

#include <algorithm>
#include <string>
#include <vector>

// XML texts that the framework's parser reads otherwise than a byte scanner
// would: a document type that it ends at its first '>', entities that it
// expands forever or reads back as elements, references that it turns into
// bytes that are no UTF-8, markup that it skips inside a tag, an instruction
// that it reads round in circles. Each crashed, hung or damaged a load; each
// must be refused at once.
namespace quarne::test
{
    // A way to nest elements, `levels` deep: prologue, the root's start tag,
    // head, then `open` once per level (and, when closed, `close` once per
    // level and the root's end tag); then, when there is one, the epilogue
    // and the root again as an empty element. `refusal` says why it is not read.
    struct NestingTrick
    {
        const char* what;
        std::string prologue, head, open, close;
        const char* refusal;
        std::string epilogue = {};
    };

    inline std::vector<NestingTrick> nestingTricks()
    {
        return {
            { "plain elements", "", "", "<a>", "</a>", "nested too deeply" },
            { "behind a document type that ends at its first '>'", "<!DOCTYPE x [>", "", "<a>", "</a>", "has a document type declaration" },
            { "behind a document type with elements declared", "<!DOCTYPE r [<!ELEMENT a ANY>]>", "", "<a>", "</a>",
              "has a document type declaration" },
            // Read with its brackets, the declaration would hold the levels and
            // the document be the empty root after it; the parser ends the
            // declaration at its first '>' and reads the levels.
            { "inside a document type's brackets, as the parser does not read them", "<!DOCTYPE x [>", "", "<a>", "</a>",
              "has a document type declaration", "]>" },
            { "a comment inside the tag hides its '>'", "", "", "<a<!--/>-->>", "</a>", "no XML" },
            { "an instruction inside the tag hides its '>'", "", "", "<a<?/>?>>", "</a>", "no XML" },
            { "a comment between '<' and the name", "", "", "<<!--/>-->a>", "</a>", "no XML" },
            { "a stray quote in an earlier tag hides the rest", "", "<q '>", "<a>", "</a>", "no XML" },
            { "an entity holding a closing tag", "", "", "<a>&</x>;", "</a>", "has an unknown entity" },
        };
    }

    // `rootTag` is the root's name with any attributes ("QUARNE presetName=\"x\"").
    inline std::string nested (const NestingTrick& t, const std::string& rootTag, int levels, bool closed)
    {
        std::string text = t.prologue + "<" + rootTag + ">" + t.head;
        text.reserve (text.size() + (size_t) levels * (t.open.size() + t.close.size()) + 64);
        for (int i = 0; i < levels; ++i)
            text += t.open;
        if (closed)
        {
            for (int i = 0; i < levels; ++i)
                text += t.close;
            text += "</" + rootTag.substr (0, rootTag.find (' ')) + ">";
        }
        if (! t.epilogue.empty())
            text += t.epilogue + "<" + rootTag + "/>";
        return text;
    }

    struct HostileXml
    {
        std::string what, text;
    };

    // Whole documents with the given root (with any attributes), each under
    // 256 KB, as a preset file or a host state's text would hold them.
    inline std::vector<HostileXml> hostileXmlTable (const std::string& rootTag)
    {
        const auto root = rootTag.substr (0, rootTag.find (' '));
        std::vector<HostileXml> table {
            { "an entity that expands forever",
              "<!DOCTYPE x [<!ENTITY e \"ab;&\">]><" + rootTag + " presetName=\"&e;\"/>" },
            { "an entity that grows forever",
              "<!DOCTYPE x [<!ENTITY e \"abf;&\"><!ENTITY f \"XY\">]><" + rootTag + " presetName=\"&e;\"/>" },
            { "a reference to a surrogate in the name", "<" + rootTag + " presetName=\"A&#xD800;B\"/>" },
            { "a reference above U+10FFFF in the category", "<" + rootTag + " presetCategory=\"&#x110000;\"/>" },
            { "a reference of eleven digits in the tags", "<" + rootTag + " presetTags=\"a, &#99999999999;\"/>" },
            { "a reference to character zero", "<" + rootTag + " presetName=\"A&#0;B\"/>" },
            { "an instruction followed by text inside the element", "<" + rootTag + "> <?x?>text</" + root + ">" },
        };

        const auto tricks = nestingTricks();
        table.push_back ({ "100 levels behind a document type, all closed", nested (tricks[1], rootTag, 100, true) });
        for (const auto& t : tricks)
        {
            // As deep as 240 KB allow, up to 40,000 levels (the stack gives out near 30,000).
            const auto levels = std::min (40000, 240000 / (int) t.open.size());
            table.push_back ({ std::string (t.what) + ", " + std::to_string (levels) + " levels", nested (t, rootTag, levels, false) });
        }
        return table;
    }
}
