/*
 * Checks the number readers. decimalText accepts a text only when the whole of it is one finite
 * decimal, with spaces allowed around it. leadingNumber reads the number a text starts with, gives
 * 0 when there is none, and gives nothing when that number is not finite. exactNumber and
 * readNumber apply the same rules to vars.
 */
#include <gtest/gtest.h>

#include "presets/StoredNumber.h"

using namespace sotrand::presets;

TEST (StoredNumber, TextsReadBackAsNumbersOrNothing)
{
    struct Case { const char* text; std::optional<double> whole, leading; };
    const auto none = std::optional<double>();
    const Case cases[] = {
        { "12.5", 12.5, 12.5 },
        { "  -3e2 ", -300.0, -300.0 },
        { ".5", 0.5, 0.5 },
        { "12 dB", none, 12.0 },
        { "abc", none, 0.0 },
        { "", none, 0.0 },
        { "nan", none, none },
        { "-inf", none, none },
        { "1e999", none, none },
        // Exponents long enough to overflow the framework's own reader.
        { "1e9999999999", none, none },
        { "1e-9999999999", none, 0.0 },
        { "0x10", none, 0.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (decimalText (c.text), c.whole) << "'" << c.text << "'";
        EXPECT_EQ (leadingNumber (c.text), c.leading) << "'" << c.text << "'";
    }

    EXPECT_EQ (exactNumber (juce::var (2.5)), 2.5);
    EXPECT_EQ (exactNumber (juce::var ("7")), 7.0);
    EXPECT_FALSE (exactNumber (juce::var (std::numeric_limits<double>::quiet_NaN())).has_value());
    EXPECT_EQ (readNumber (juce::var ("4 s")), 4.0);
    EXPECT_FALSE (readNumber (juce::var (std::numeric_limits<double>::infinity())).has_value());
}
