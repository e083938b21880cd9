/*
 * Builds the plugin's parameter layout and the text conversions its float parameters display and
 * accept. Formatting avoids locale: values are scaled to integers with nearest and printed by
 * formatNumber. Parsing goes through readLeadingNumber, which only takes a plain decimal prefix.
 * logRange, decayAttr, hzAttr and unitAttr each pair a range or a display format with a parser.
 * createParameterLayout feeds them into JUCE parameters in the same order as kParameterIds.
 */
#include "processor/Parameters.h"

#include <charconv>
#include <cmath>
#include <limits>

// Splits the scaled integer into whole and fractional digits. For n = -1234 and d = 2: scale 100,
// whole 12, rest 34, giving "-12.34".
juce::String formatNumber (std::int64_t n, int d)
{
    std::int64_t scale = 1;
    // scale is 10^d, computed in integers so no floating rounding enters the digits.
    for (int i = 0; i < d; ++i)
        scale *= 10;

    // Magnitude as unsigned so that INT64_MIN does not overflow.
    const auto magnitude = n < 0 ? (std::uint64_t) 0 - (std::uint64_t) n : (std::uint64_t) n;
    const auto whole = magnitude / (std::uint64_t) scale;
    const auto rest = magnitude % (std::uint64_t) scale;

    // The sign is written separately because whole and rest are unsigned magnitudes.
    juce::String s (n < 0 ? "-" : "");
    s << juce::String ((juce::uint64) whole);

    if (d > 0)
        s << "." << juce::String ((juce::uint64) rest).paddedLeft ('0', d);

    return s;
}

namespace quarne
{
namespace
{
    // Nearest 64-bit integer, ties to even (the current rounding mode).
    std::int64_t nearest (double x) noexcept
    {
        // NaN and infinities format as zero rather than reaching llrint.
        if (! std::isfinite (x))
            return 0;
        // 9e18 lies below 2^63 ≈ 9.22e18, so the rounded result always fits in int64.
        x = juce::jlimit (-9.0e18, 9.0e18, x);
        return (std::int64_t) std::llrint (x);
    }

    double power10 (int d) noexcept
    {
        double p = 1.0;
        for (int i = 0; i < d; ++i)
            p *= 10.0;
        return p;
    }

    juce::AudioParameterFloatAttributes withTexts (const juce::String& label,
                                                   std::function<juce::String (float)> toText,
                                                   std::function<float (const juce::String&)> fromText)
    {
        // Attaches the unit label and both conversions to one attribute set. The formatter is
        // wrapped by text to match JUCE's two-argument signature.
        return juce::AudioParameterFloatAttributes()
                   .withLabel (label)
                   .withStringFromValueFunction (text (std::move (toText)))
                   .withValueFromStringFunction (std::move (fromText));
    }
}

float readLeadingNumber (const juce::String& textIn)
{
    // The text is converted to a UTF-8 byte string so that from_chars can scan it directly.
    const auto utf8 = textIn.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;

    bool negative = false;
    // from_chars rejects a leading '+', so both signs are consumed here and applied at the end.
    if (p < end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    // Only plain decimal numbers: "nan", "inf" and hex read as no number.
    const bool startsWithDigit = p < end && (std::isdigit ((unsigned char) *p)
                                             || (*p == '.' && p + 1 < end && std::isdigit ((unsigned char) p[1])));
    if (! startsWithDigit)
        return 0.0f;

    double value = 0.0;
    // from_chars stops at the first character that cannot continue the number, so "250 ms" reads
    // as 250 and the rest is ignored.
    const auto result = std::from_chars (p, end, value, std::chars_format::fixed | std::chars_format::scientific);

    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<float>::max();
    else if (result.ec != std::errc() || ! std::isfinite (value))
        return 0.0f;

    // Keeps the result inside float range so the final cast cannot overflow. For example, "1e300"
    // reads as the largest float.
    value = juce::jlimit (-(double) std::numeric_limits<float>::max(),
                          (double) std::numeric_limits<float>::max(), value);
    return (float) (negative ? -value : value);
}

juce::String formatHz (float v)
{
    const double hz = v;
    // Below 10 Hz two decimals are shown: 2.5 reads "2.50 Hz". Up to 999 Hz whole numbers are
    // shown: 440 reads "440 Hz". Otherwise kilohertz with two decimals: 12000 reads "12.00 kHz".
    if (const auto centi = nearest (hz * 100.0); centi < 1000)
        return formatNumber (centi, 2) + " Hz";
    if (const auto whole = nearest (hz); whole < 1000)
        return formatNumber (whole, 0) + " Hz";
    return formatNumber (nearest (hz / 1000.0 * 100.0), 2) + " kHz";
}

juce::String formatDecay (float v)
{
    const double s = v;
    // 99.9 s and above is shown as "Inf". The processor treats the same threshold as infinite
    // decay.
    if (s >= 99.9)
        return "Inf";
    if (const auto centi = nearest (s * 100.0); centi < 1000)
        return formatNumber (centi, 2) + " s";
    // Above 9.99 s one decimal is shown: 12.34 reads "12.3 s".
    return formatNumber (nearest (s * 10.0), 1) + " s";
}

juce::NormalisableRange<float> logRange (float start, float end)
{
    // Logarithmic mapping s·(e/s)^p. On 0.1..100, p = 0.5 gives 0.1·√1000 ≈ 3.16.
    return { start, end,
             [] (float s, float e, float p) { return s * std::pow (e / s, p); },
             [] (float s, float e, float v)
             {
                 // Out-of-range values (a typed 0 or negative number) must not
                 // reach the logarithm: they would come back as NaN.
                 v = juce::jlimit (s, e, std::isfinite (v) ? v : s);
                 // Inverse of the mapping above: 3.16 on 0.1..100 maps back to about 0.5.
                 return std::log (v / s) / std::log (e / s);
             },
             [] (float s, float e, float v)
             {
                 // NaN fails v >= s and so snaps to the start.
                 if (! (v >= s)) return s;
                 if (v > e) return e;
                 return v;
             } };
}

std::function<juce::String (float, int)> text (std::function<juce::String (float)> format)
{
    // Drops the maximum-length argument that JUCE passes, since every format here ignores it.
    return [format = std::move (format)] (float v, int) { return format (v); };
}

std::function<float (const juce::String&)> number()
{
    return [] (const juce::String& t) { return readLeadingNumber (t); };
}

juce::AudioParameterFloatAttributes decayAttr()
{
    // Any text starting with "inf" maps to 100, the top of the decay range, which displays as
    // "Inf". Other values are clamped to the range.
    return withTexts ("s", formatDecay, [] (const juce::String& t)
    {
        const auto s = t.trim().toLowerCase();
        if (s.startsWith ("inf"))
            return 100.0f;
        return juce::jlimit (0.1f, 100.0f, readLeadingNumber (s));
    });
}

juce::AudioParameterFloatAttributes hzAttr()
{
    return withTexts ("Hz", formatHz, [] (const juce::String& t)
    {
        const auto s = t.trim().toLowerCase();
        auto v = readLeadingNumber (s);
        // Any 'k' in the text scales by 1000, so "1.5k" and "1.5 kHz" both give 1500.
        if (s.containsChar ('k'))
            v *= 1000.0f;
        return v;
    });
}

juce::AudioParameterFloatAttributes unitAttr (const juce::String& unit, int decimals)
{
    // The scale is computed once and captured, rather than rebuilt on every format call.
    const auto scale = power10 (decimals);
    return withTexts (unit,
                      [unit, decimals, scale] (float v)
                      {
                          // For example, v = 12.345 with 1 decimal gives nearest(123.45) = 123,
                          // which prints "12.3".
                          auto s = formatNumber (nearest ((double) v * scale), decimals);
                          return unit.isEmpty() ? s : s + " " + unit;
                      },
                      number());
}
} // namespace quarne

namespace
{
    // Every ParameterID carries this same version hint.
    constexpr int kVersionHint = 1;

    std::unique_ptr<juce::RangedAudioParameter> makeBoolParameter (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, kVersionHint }, name, defaultValue);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeChoiceParameter (const char* id, const char* name,
                                                                     const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, kVersionHint }, name, choices, defaultIndex);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeFloatParameter (const char* id, const char* name,
                                                                    juce::NormalisableRange<float> range, float defaultValue,
                                                                    const juce::AudioParameterFloatAttributes& attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, kVersionHint }, name, range, defaultValue, attributes);
    }

    juce::NormalisableRange<float> linear (float start, float end, float skew = 1.0f)
    {
        // Interval 0 makes the range continuous. A skew below 1 gives finer control near the
        // start, as pre-delay's 0.5 does.
        return { start, end, 0.0f, skew };
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace quarne;

    juce::StringArray algorithms;
    // Choice names "1" to "12", stored as indices 0 to 11.
    for (int i = 1; i <= 12; ++i)
        algorithms.add (juce::String (i));

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> p;
    // The push order must match kParameterIds, because the processor addresses parameters by index
    // into that list.
    p.push_back (makeBoolParameter ("active", "Active", true));
    p.push_back (makeBoolParameter ("bypass", "Bypass", false));
    p.push_back (makeChoiceParameter ("quality", "Quality", { "Eco", "HQ" }, 1));
    p.push_back (makeChoiceParameter ("input", "Input", { "Mono", "Stereo" }, 1));
    p.push_back (makeBoolParameter ("mixLock", "Mix Lock", false));
    p.push_back (makeChoiceParameter ("source", "Source", { "Drum", "Vocal", "Lead", "FX" }, 1));
    p.push_back (makeChoiceParameter ("space", "Space", { "Classic", "Vintage", "Cosmic" }, 0));
    p.push_back (makeFloatParameter ("morph", "Morph", linear (0, 100), 0, unitAttr ("%", 0)));
    p.push_back (makeChoiceParameter ("algo", "Algorithm", algorithms, 0));
    p.push_back (makeFloatParameter ("decay", "Decay", logRange (0.1f, 100), 2.5f, decayAttr()));
    p.push_back (makeFloatParameter ("preDelay", "Pre-Delay", linear (0, 500, 0.5f), 20, unitAttr ("ms", 0)));
    p.push_back (makeFloatParameter ("size", "Size", linear (0, 10), 5, unitAttr ({}, 1)));
    p.push_back (makeFloatParameter ("density", "Density", linear (0, 10), 7, unitAttr ({}, 1)));
    p.push_back (makeBoolParameter ("freeze", "Freeze", false));
    p.push_back (makeBoolParameter ("reverse", "Reverse", false));
    p.push_back (makeChoiceParameter ("sync", "Pre-Delay Sync", { "ms", "1/4", "1/8", "1/16" }, 0));
    p.push_back (makeFloatParameter ("modRate", "Mod Rate", logRange (0.01f, 10), 0.5f, hzAttr()));
    p.push_back (makeFloatParameter ("modDepth", "Mod Depth", linear (0, 10), 3, unitAttr ({}, 1)));
    p.push_back (makeFloatParameter ("warp", "Warp", linear (0, 100), 0, unitAttr ("%", 0)));
    p.push_back (makeFloatParameter ("feedback", "Feedback", linear (0, 100), 50, unitAttr ("%", 0)));
    p.push_back (makeBoolParameter ("modSync", "Mod Sync", false));
    p.push_back (makeBoolParameter ("bloom", "Bloom", false));
    p.push_back (makeChoiceParameter ("shimmer", "Shimmer", { "Off", "+7", "+12" }, 0));
    p.push_back (makeFloatParameter ("lowCut", "Low Cut", logRange (10, 2000), 80, hzAttr()));
    p.push_back (makeFloatParameter ("highCut", "High Cut", logRange (1000, 20000), 12000, hzAttr()));
    p.push_back (makeFloatParameter ("lowMult", "Low Multiply", logRange (0.5f, 2), 1, unitAttr ("x", 2)));
    p.push_back (makeFloatParameter ("mudGuard", "Mud Guard", linear (0, 10), 0, unitAttr ({}, 1)));
    p.push_back (makeBoolParameter ("dark", "Dark", false));
    p.push_back (makeBoolParameter ("air", "Air", false));
    p.push_back (makeChoiceParameter ("eqPos", "EQ Position", { "Pre", "Post" }, 1));
    p.push_back (makeFloatParameter ("duck", "Duck", linear (0, 10), 0, unitAttr ({}, 1)));
    p.push_back (makeFloatParameter ("gate", "Gate", linear (0, 10), 0, unitAttr ({}, 1)));
    p.push_back (makeBoolParameter ("duckListen", "Duck Listen", false));
    p.push_back (makeChoiceParameter ("duckKey", "Duck Key", { "Internal", "External" }, 0));
    p.push_back (makeFloatParameter ("mix", "Mix", linear (0, 100), 30, unitAttr ("%", 0)));
    p.push_back (makeFloatParameter ("width", "Width", linear (0, 150), 100, unitAttr ("%", 0)));
    p.push_back (makeBoolParameter ("killDry", "Kill Dry", false));
    p.push_back (makeChoiceParameter ("layers", "Layers", { "Early", "All", "Late" }, 1));

    // Only the count is checked here. The processor constructor checks each id against its index.
    jassert (p.size() == kParameterIds.size());
    return { p.begin(), p.end() };
}
