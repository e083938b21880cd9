#include "presets/StoredNumber.h"

#include <cmath>
#include <string_view>

namespace sotrand::presets
{
namespace
{
    constexpr std::string_view kBlanks { " \t\r\n" };

    // Exponents with more digits than this overflow the framework's text
    // reader (a signed overflow); no finite float needs them.
    constexpr size_t kMaxExponentDigits = 6;

    // The decimal number at the start of some bytes: sign, digits, point,
    // exponent. Scanned on the raw bytes, so that no stray byte of a damaged
    // text can hide inside a character.
    struct DecimalScan
    {
        size_t length = 0;
        bool hasDigits = false;
        bool nonZero = false;
        size_t exponentDigits = 0;
        bool negativeExponent = false;
    };

    DecimalScan scanDecimal (std::string_view s)
    {
        DecimalScan scan;
        size_t i = 0;
        auto digits = [&]
        {
            size_t n = 0;
            for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++n)
                scan.nonZero = scan.nonZero || s[i] != '0';
            return n;
        };

        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        auto mantissa = digits();
        if (i < s.size() && s[i] == '.')
        {
            ++i;
            mantissa += digits();
        }
        if (mantissa == 0)
            return scan;

        scan.hasDigits = true;
        scan.length = i;

        if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
        {
            ++i;
            bool negative = false;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                negative = s[i++] == '-';
            const auto wasNonZero = scan.nonZero;
            if (const auto n = digits(); n > 0)
            {
                scan.length = i;
                scan.exponentDigits = n;
                scan.negativeExponent = negative;
            }
            scan.nonZero = wasNonZero;
        }
        return scan;
    }

    std::string_view trimBlanks (std::string_view s)
    {
        const auto first = s.find_first_not_of (kBlanks);
        if (first == std::string_view::npos)
            return {};
        return s.substr (first, s.find_last_not_of (kBlanks) - first + 1);
    }

    std::optional<double> finite (double d)
    {
        return std::isfinite (d) ? std::optional<double> (d) : std::nullopt;
    }

}

// The decimal number that a text wholly is, apart from blanks around it.
std::optional<double> decimalText (const juce::String& text)
{
    const auto body = trimBlanks ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    const auto scan = scanDecimal (body);
    if (! scan.hasDigits || scan.length != body.size() || scan.exponentDigits > kMaxExponentDigits)
        return std::nullopt;
    return finite (juce::String (body.data(), body.size()).getDoubleValue());
}

// What a text reads as, like the framework's number conversion (the
// number it starts with, else 0) but without its overflow; nothing when
// the number is not finite.
std::optional<double> leadingNumber (const juce::String& text)
{
    std::string_view s (text.toRawUTF8(), text.getNumBytesAsUTF8());
    s = s.substr (std::min (s.size(), s.find_first_not_of (kBlanks)));

    auto word = juce::String (s.data(), std::min (s.size(), (size_t) 4)).toLowerCase();
    if (word.startsWithChar ('+') || word.startsWithChar ('-'))
        word = word.substring (1);
    if (word.startsWith ("nan") || word.startsWith ("inf"))
        return std::nullopt;

    const auto scan = scanDecimal (s);
    if (! scan.hasDigits)
        return 0.0;
    if (scan.exponentDigits > kMaxExponentDigits)
        return scan.nonZero && ! scan.negativeExponent ? std::nullopt : std::optional<double> (0.0);
    return finite (juce::String (s.data(), scan.length).getDoubleValue());
}

// The number a stored value stands for, when it is exactly that: a finite
// number, or text that is wholly one finite decimal number.
std::optional<double> exactNumber (const juce::var& v)
{
    if (v.isDouble() || v.isInt() || v.isInt64())
        return finite ((double) v);
    if (v.isString())
        return decimalText (v.toString());
    return std::nullopt;
}

// The number a stored value reads as (what the parameter tree would make
// of it), or nothing when it is not finite.
std::optional<double> readNumber (const juce::var& v)
{
    if (v.isString())
        return leadingNumber (v.toString());
    return finite ((double) v);
}

}
