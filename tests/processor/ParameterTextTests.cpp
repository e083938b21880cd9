/*
 * Checks the processor's parameter layout and the text each parameter shows or accepts, going
 * through the processor's own parameter tree. The fixture finds a parameter by ID, reporting a
 * missing ID in the failure, and moves between plain and normalised values with that parameter's
 * range. The tests therefore use the same mapping and text functions a host would call. The free
 * function formatNumber, which turns a scaled integer into fixed-point text, is tested separately.
 */
#include <gtest/gtest.h>

#include "processor/QuarneProcessor.h"

namespace
{
    struct Fixture : ::testing::Test
    {
        QuarneProcessor processor;

        juce::RangedAudioParameter& param (const char* id)
        {
            auto* p = processor.parameters.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        // getText takes a normalised value, so the plain value is converted through the
        // parameter's range first; 64 is the maximum text length.
        juce::String textOf (const char* id, float plain)
        {
            auto& p = param (id);
            return p.getText (p.convertTo0to1 (plain), 64);
        }

        // getValueForText yields a normalised value; converting it back lets the cases be written
        // in plain units.
        float plainFromText (const char* id, const juce::String& text)
        {
            auto& p = param (id);
            return p.convertFrom0to1 (p.getValueForText (text));
        }
    };
}

// The count comes from kParameterIds, and each parameter must sit at the same index as its ID
// there, with version hint 1, automatable and not a meta parameter.
TEST_F (Fixture, LayoutHoldsTheThirtyEightParametersInOrder)
{
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), (int) kParameterIds.size());

    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (kParameterIds[(size_t) i]));
        EXPECT_EQ (p->getVersionHint(), 1) << kParameterIds[(size_t) i];
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
    }
}

// The twelve algorithm choices are the strings "1" to "12", and the default shows "1".
TEST_F (Fixture, AlgorithmChoicesAreTheNumbersOneToTwelve)
{
    auto* algo = dynamic_cast<juce::AudioParameterChoice*> (&param ("algo"));
    ASSERT_NE (algo, nullptr);
    ASSERT_EQ (algo->choices.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (algo->choices[i], juce::String (i + 1));
    EXPECT_EQ (algo->getCurrentValueAsText(), "1");
}

TEST_F (Fixture, ValueTexts)
{
    struct Case { const char* id; float plain; const char* text; };
    // Rounding picks the format: decay 9.996 rounds to 10.0 and switches to one decimal, while
    // 9.99 keeps two; lowCut 999.6 rounds to 1000 and switches to "1.00 kHz", while 999.4 stays
    // "999 Hz".
    const Case cases[] = {
        { "decay", 99.9f, "Inf" },
        { "decay", 100.0f, "Inf" },
        { "decay", 2.5f, "2.50 s" },
        { "decay", 12.5f, "12.5 s" },
        { "decay", 10.0f, "10.0 s" },
        { "decay", 9.996f, "10.0 s" },
        { "decay", 9.99f, "9.99 s" },
        { "modRate", 0.5f, "0.50 Hz" },
        { "modRate", 9.994f, "9.99 Hz" },
        { "modRate", 9.996f, "10 Hz" },
        { "lowCut", 80.0f, "80 Hz" },
        { "lowCut", 999.4f, "999 Hz" },
        { "lowCut", 999.6f, "1.00 kHz" },
        { "highCut", 12000.0f, "12.00 kHz" },
        { "preDelay", 20.0f, "20 ms" },
        { "lowMult", 1.0f, "1.00 x" },
        { "size", 5.0f, "5.0" },
        { "width", 150.0f, "150 %" },
        { "mix", 30.0f, "30 %" },
        { "space", 2.0f, "Cosmic" },
        { "layers", 1.0f, "All" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.id, c.plain), juce::String (c.text)) << c.id << " " << c.plain;
}

TEST_F (Fixture, TypedTextsSetValues)
{
    struct Case { const char* id; const char* text; float plain; };
    // Parsing ignores case and leading spaces, accepts a "k" multiplier, and clamps to the range:
    // decay "0.01" becomes its 0.1 minimum and "500" its 100 maximum, and "-3" for size becomes 0.
    const Case cases[] = {
        { "decay", "INF", 100.0f },
        { "decay", " infinite", 100.0f },
        { "decay", "0.01", 0.1f },
        { "decay", "500", 100.0f },
        { "decay", "3.2 s", 3.2f },
        { "lowCut", "2k", 2000.0f },
        { "lowCut", "2 kHz", 2000.0f },
        { "modRate", "2 hz", 2.0f },
        { "preDelay", "  125 ms", 125.0f },
        { "size", "-3", 0.0f },
        { "width", "abc", 0.0f },
        { "lowMult", "1.5 x", 1.5f },
        // NaN and infinities are not numbers: read as "no number", then clamped.
        { "size", "nan", 0.0f },
        { "decay", "nan", 0.1f },
        { "lowCut", "NaN Hz", 10.0f },
        { "lowCut", "-5 Hz", 10.0f },
        { "mix", "inf", 0.0f },
        { "mix", "1e999", 100.0f },
    };

    // Every parsed value must be finite, so NaN, infinite or overflowing text can never reach a
    // parameter as NaN.
    for (const auto& c : cases)
    {
        const auto v = plainFromText (c.id, c.text);
        EXPECT_TRUE (std::isfinite (v)) << c.id << " '" << c.text << "'";
        // The relative term 1e-5 scales with the target, and the absolute 1e-5 keeps zero targets
        // from needing exact equality.
        EXPECT_NEAR (v, c.plain, c.plain * 1e-5f + 1e-5f) << c.id << " '" << c.text << "'";
    }
}

TEST_F (Fixture, RangesMapTheMiddleOfTheKnob)
{
    // The knob's midpoint maps to 125 ms of pre-delay.
    EXPECT_NEAR (param ("preDelay").convertFrom0to1 (0.5f), 125.0f, 1e-3f);
    // For lowCut the midpoint is the geometric mean of 10 and 2000, sqrt(20000), about 141.4 Hz.
    EXPECT_NEAR (param ("lowCut").convertFrom0to1 (0.5f), std::sqrt (10.0f * 2000.0f), 1e-2f);
    // For modRate the midpoint is sqrt(0.01 * 10), about 0.316 Hz.
    EXPECT_NEAR (param ("modRate").convertFrom0to1 (0.5f), std::sqrt (0.01f * 10.0f), 1e-5f);
    EXPECT_NEAR (param ("lowMult").convertFrom0to1 (0.5f), 1.0f, 1e-6f);
    // The top of the width range is 150 %.
    EXPECT_NEAR (param ("width").convertFrom0to1 (1.0f), 150.0f, 1e-4f);
}

// The integer is the value times 10 to the power of the decimals: 250 with 2 decimals gives
// "2.50", -4 gives "-0.04" and 5 with 1 gives "0.5".
TEST (FormatNumber, FixedPointWithoutLocale)
{
    EXPECT_EQ (formatNumber (-4, 2), "-0.04");
    EXPECT_EQ (formatNumber (250, 2), "2.50");
    EXPECT_EQ (formatNumber (1234567, 0), "1234567");
    EXPECT_EQ (formatNumber (5, 1), "0.5");
    // The int64 minimum has no positive int64 counterpart, so its full digits must still come out.
    EXPECT_EQ (formatNumber (std::numeric_limits<std::int64_t>::min(), 0), "-9223372036854775808");
}
