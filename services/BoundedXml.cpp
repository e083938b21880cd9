#include "services/BoundedXml.h"

#include "services/StrictUtf8.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace zelk::support
{
namespace
{
    // What the parser reads: the bytes after a UTF-8 byte-order mark, up to
    // the first zero byte (where the framework's text ends, as a host state's
    // terminating zero does).
    std::string_view textOf (const void* data, std::size_t size)
    {
        std::string_view s (static_cast<const char*> (data), data == nullptr ? 0 : size);
        s = s.substr (0, s.find ('\0'));
        if (s.starts_with ("\xef\xbb\xbf"))
            s.remove_prefix (3);
        return s;
    }

    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The ASCII characters the parser takes into a name. Any other byte ends
    // a name here, where the parser might go on (it takes letters beyond
    // ASCII): such a tag is refused.
    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // ASCII letters in either case, as the parser compares them.
    bool startsWithIgnoringCase (std::string_view s, std::string_view word)
    {
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
        return s.size() >= word.size()
            && std::equal (word.begin(), word.end(), s.begin(), [&] (char a, char b) { return lower (a) == lower (b); });
    }

    // Reads a text as the framework's parser does, as far as the parser reads
    // (the end of the document element). What the parser would read otherwise
    // than this is refused: markup inside a tag (which it skips, as it skips
    // white space), a document type (which it ends at the first '>', with no
    // regard to brackets, and whose entities it expands into elements, or
    // forever), any other entity (whose name it takes up to the next ';',
    // past quotes and tags, and reads back as elements) and references to no
    // character (which it turns into bytes that are no UTF-8).
    class XmlScan
    {
    public:
        XmlScan (std::string_view textIn, XmlLimits limitsIn) : s (textIn), limits (limitsIn) {}

        juce::String verdict()
        {
            while (i < s.size())
            {
                if (s[i] == '<')
                {
                    if (auto why = markup(); why != nullptr)
                        return *why == 0 ? juce::String() : juce::String (why);
                }
                else if (depth == 0)
                {
                    // Before the document element: white space only.
                    if (! isSpace (s[i]))
                        return noXml;
                    ++i;
                }
                else if (s[i] == '&')
                {
                    if (auto why = reference(); why != nullptr)
                        return why;
                }
                else
                {
                    ++i;
                }
            }
            return noXml; // no document element, or one left open
        }

    private:
        static constexpr const char* noXml = "no XML";
        static constexpr const char* done = ""; // the document element has ended

        bool at (std::string_view word) const { return s.substr (i).starts_with (word); }

        bool skipPast (std::size_t from, std::string_view end)
        {
            const auto found = s.find (end, from);
            i = found == std::string_view::npos ? s.size() : found + end.size();
            return found != std::string_view::npos;
        }

        bool skip (bool (*what) (char))
        {
            const auto start = i;
            while (i < s.size() && what (s[i]))
                ++i;
            return i > start;
        }

        bool accept (char c)
        {
            if (i == s.size() || s[i] != c)
                return false;
            ++i;
            return true;
        }

        // At a '<': null to read on, else why to stop ("" when the document is read).
        const char* markup()
        {
            if (at ("<!--"))
                return skipPast (i + 4, "-->") ? nullptr : noXml;
            // Only before the document element: inside it, an instruction
            // followed by text sends the parser round in circles.
            if (at ("<?"))
                return depth == 0 && skipPast (i + 2, "?>") ? nullptr : noXml;
            if (depth > 0 && at ("<![CDATA["))
                return skipPast (i + 9, "]]>") ? nullptr : noXml;
            if (at ("<!"))
                return startsWithIgnoringCase (s.substr (i + 2), "DOCTYPE") ? "has a document type declaration" : noXml;

            if (at ("</"))
            {
                i += 2;
                if (depth == 0 || ! skip (isNameChar))
                    return noXml;
                skip (isSpace);
                if (! accept ('>'))
                    return noXml;
                return --depth == 0 ? done : nullptr;
            }

            ++i;
            if (! skip (isNameChar))
                return noXml;
            if (++elements > limits.elements)
                return "has too many elements";

            for (int attributes = 0;;)
            {
                const bool spaced = skip (isSpace);
                if (at ("/>"))
                {
                    i += 2;
                    return depth == 0 ? done : nullptr;
                }
                if (accept ('>'))
                    return ++depth > limits.depth ? "nested too deeply" : nullptr;

                if (! spaced || ! skip (isNameChar))
                    return noXml;
                if (++attributes > limits.attributes)
                    return "has too many attributes";
                if (++allAttributes > limits.allAttributes)
                    return "has too many attributes in all";
                skip (isSpace);
                if (! accept ('='))
                    return noXml;
                skip (isSpace);
                if (i == s.size() || (s[i] != '"' && s[i] != '\''))
                    return noXml;

                const auto quote = s[i++];
                while (i < s.size() && s[i] != quote)
                {
                    if (s[i] != '&')
                        ++i;
                    else if (auto why = reference(); why != nullptr)
                        return why;
                }
                if (! accept (quote))
                    return noXml;
            }
        }

        // At a '&': null when it is one of the references the writer makes,
        // read as far as the parser reads it; else why not.
        const char* reference()
        {
            const auto rest = s.substr (i + 1);
            for (const std::string_view name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (startsWithIgnoringCase (rest, name))
                {
                    i += 1 + name.size();
                    return nullptr;
                }
            }

            if (! rest.starts_with ('#'))
                return "has an unknown entity";

            // As many digits as the parser reads, then ';'.
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            const auto first = hex ? std::size_t (2) : std::size_t (1);
            const auto maxDigits = hex ? std::size_t (8) : std::size_t (12);
            std::int64_t code = 0;
            auto j = first;
            for (; j < rest.size() && j - first < maxDigits; ++j)
            {
                const auto c = (juce::juce_wchar) (juce::uint8) rest[j];
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c) : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
                if (digit < 0)
                    break;
                code = code * (hex ? 16 : 10) + digit;
            }

            if (j == first || j == rest.size() || rest[j] != ';'
                || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return "refers to no character";

            i += 1 + j + 1;
            return nullptr;
        }

        std::string_view s;
        XmlLimits limits;
        std::size_t i = 0;
        int depth = 0, elements = 0, allAttributes = 0;
    };
}

juce::String checkXmlBytes (const void* data, std::size_t size, XmlLimits limits)
{
    const auto text = textOf (data, size);
    if (! isStrictUtf8 (text.data(), text.size()))
        return "not UTF-8";
    return XmlScan (text, limits).verdict();
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size, juce::String* failure, XmlLimits limits)
{
    auto why = checkXmlBytes (data, size, limits);
    std::unique_ptr<juce::XmlElement> xml;

    if (why.isEmpty())
    {
        const auto text = textOf (data, size);
        xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        if (xml == nullptr)
            why = "no XML";
    }

    if (failure != nullptr)
        *failure = why;
    return xml;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::MemoryBlock& bytes, juce::String* failure)
{
    return parseBoundedXml (bytes.getData(), bytes.getSize(), failure);
}

std::unique_ptr<juce::XmlElement> parseBoundedBinaryXml (const void* data, int sizeInBytes, juce::String* failure)
{
    constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"

    auto fail = [failure] (const char* why)
    {
        if (failure != nullptr)
            *failure = why;
        return nullptr;
    };

    if (data == nullptr || sizeInBytes <= 8)
        return fail ("too short");

    if (sizeInBytes > kMaxHostStateBytes)
        return fail ("larger than any state");

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return fail ("not a state of this plug-in");

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return fail ("bad length");

    return parseBoundedXml (bytes + 8, (std::size_t) juce::jmin (length, sizeInBytes - 8), failure);
}
}
