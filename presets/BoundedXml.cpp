/*
 * Guards the XML parser by measuring how deeply raw text nests before parsing it. nestsDeeperThan
 * walks the bytes once, skipping comments, CDATA, processing instructions and declarations. Each
 * closing tag lowers the depth and each opening tag that is not self-closing raises it, and the
 * walk stops as soon as the limit is passed. parseBoundedXml hands the text to juce::parseXML only
 * after that check.
 */
#include "presets/BoundedXml.h"

#include <string_view>

namespace sotrand::presets
{
bool nestsDeeperThan (const char* text, std::size_t length, int maxDepth)
{
    const std::string_view s (text, length);
    int depth = 0;
    std::size_t i = 0;

    auto skipPast = [&] (std::string_view end)
    {
        const auto found = s.find (end, i);
        // An unterminated construct skips to the end of the text.
        i = found == std::string_view::npos ? s.size() : found + end.size();
    };

    while (i < s.size())
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        const auto rest = s.substr (i);
        if (rest.starts_with ("<!--"))        { i += 4; skipPast ("-->"); continue; }
        if (rest.starts_with ("<![CDATA["))   { i += 9; skipPast ("]]>"); continue; }
        if (rest.starts_with ("<?"))          { i += 2; skipPast ("?>"); continue; }

        if (rest.starts_with ("<!"))
        {
            // A declaration, possibly with an internal subset in brackets.
            int brackets = 0;
            // Brackets are counted so that a '>' inside an internal subset does not end the
            // declaration.
            for (i += 2; i < s.size(); ++i)
            {
                if (s[i] == '[') ++brackets;
                else if (s[i] == ']') --brackets;
                else if (s[i] == '>' && brackets <= 0) { ++i; break; }
            }
            continue;
        }

        if (rest.starts_with ("</"))
        {
            --depth;
            i += 2;
            skipPast (">");
            continue;
        }

        // An opening tag: find its end outside quoted attribute values.
        char quote = 0;
        bool selfClosing = false;
        std::size_t j = i + 1;
        for (; j < s.size(); ++j)
        {
            const auto c = s[j];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                // Self-closing is judged by the byte before '>': <a/> leaves the depth as it was.
                selfClosing = s[j - 1] == '/';
                break;
            }
        }

        // With maxDepth 64, the 65th element opened inside the others returns true.
        if (! selfClosing && ++depth > maxDepth)
            return true;

        // A tag with no closing '>' leaves j at the end, which ends the loop.
        i = j + 1;
    }

    return false;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, int maxDepth)
{
    // The length is the UTF-8 byte count, matching the raw pointer that is scanned.
    if (nestsDeeperThan (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth))
        return nullptr;
    return juce::parseXML (text);
}
}
