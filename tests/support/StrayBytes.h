#pragma once

#include <string>
#include <vector>

// Byte sequences that are no UTF-8, and where in a saved state's XML text to
// insert them: the damage of a broken disk or a bad copy that made the
// framework's XML reader loop forever.
namespace quarne::test
{
    struct StrayBytes
    {
        const char* what;
        std::string bytes;
    };

    inline std::vector<StrayBytes> strayByteTable()
    {
        std::string continuations;
        for (int b = 0x80; b <= 0xbf; ++b)
            continuations += static_cast<char> (b);

        return {
            { "lone continuation 0x80", "\x80" },
            { "lone continuation 0xA6 (reads as '&')", "\xa6" },
            { "lone continuation 0xBF", "\xbf" },
            { "run 0xBB 0xA6 0x03", "\xbb\xa6\x03" },
            { "run 0x81 0xA3 0x83 0xA6", "\x81\xa3\x83\xa6" },
            { "every continuation byte", continuations },
            { "overlong lead 0xC0", "\xc0\xaf" },
            { "overlong lead 0xC1", "\xc1\xbf" },
            { "surrogate 0xED 0xA0 0x80", "\xed\xa0\x80" },
            { "lead 0xF5", "\xf5\x80\x80\x80" },
            { "lead 0xF8", "\xf8\x88\x80\x80\x80" },
            { "lead 0xFE", "\xfe" },
            { "lead 0xFF", "\xff" },
            { "lead without its continuation", "\xe2(" },
            { "lead 0xE2 with nothing after it", "\xe2" },
        };
    }

    struct InsertionPoint
    {
        const char* what;
        std::string after; // inserted right after the first occurrence; empty: at the very end
    };

    // Places in a state's text: inside attribute values, inside element
    // names, and the very end (where a lead byte has nothing left to read).
    inline std::vector<InsertionPoint> stateInsertionPoints()
    {
        return {
            { "inside a PARAM value", "id=\"decay\" value=\"" },
            { "inside a PARAM id", "<PARAM id=\"mi" },
            { "inside a MORPH number", "a3=\"0" },
            { "inside an element name", "<PAR" },
            { "inside the root's name", "<QUA" },
            { "at the very end", "" },
        };
    }

    // The XML text with the bytes inserted at the point; empty when the text
    // has no such place.
    inline std::string insertStrayBytes (const std::string& xml, const InsertionPoint& at, const std::string& bytes)
    {
        if (at.after.empty())
            return xml + bytes;

        const auto found = xml.find (at.after);
        if (found == std::string::npos)
            return {};

        auto result = xml;
        result.insert (found + at.after.size(), bytes);
        return result;
    }
}
