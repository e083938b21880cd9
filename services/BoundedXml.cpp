#include "services/BoundedXml.h"

#include "services/StrictUtf8.h"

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
}

bool nestsDeeperThan (const char* text, std::size_t length, int maxDepth)
{
    const std::string_view s (text, length);
    int depth = 0;
    std::size_t i = 0;

    auto skipPast = [&] (std::string_view end)
    {
        const auto found = s.find (end, i);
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
                selfClosing = s[j - 1] == '/';
                break;
            }
        }

        if (! selfClosing && ++depth > maxDepth)
            return true;

        i = j + 1;
    }

    return false;
}

juce::String checkXmlBytes (const void* data, std::size_t size, int maxDepth)
{
    const auto text = textOf (data, size);
    if (! isStrictUtf8 (text.data(), text.size()))
        return "not UTF-8";
    if (nestsDeeperThan (text.data(), text.size(), maxDepth))
        return "nested too deeply";
    return {};
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size, juce::String* failure, int maxDepth)
{
    auto why = checkXmlBytes (data, size, maxDepth);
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
