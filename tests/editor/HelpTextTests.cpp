/*
 * Tests the texts the editor shows for parameters and the setup line it builds for a support
 * report. helpText gives one "LABEL separator sentence" text for each id in kParameterIds, and
 * empty text for any other id; the id must match exactly. valueText reads a live QuarneProcessor's
 * parameter as text and answers "?" for an unknown id. The setup tests change the sidechain bus
 * and two choice parameters through setText, then split setupLine into lines and compare each
 * against systemReport and pathLines.
 */
#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "editor/HelpTexts.h"
#include "processor/QuarneProcessor.h"
#include "services/SystemReport.h"

namespace
{
    using namespace sotrand::ui;

    // The separator is built from UTF-8 bytes and joins each help text's label to its sentence;
    // the tests count it and split on it.
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    // Overlapping matches are counted, because the search resumes one character after each hit:
    // "aaa" holds "aa" twice.
    int occurrences (const juce::String& text, const juce::String& part)
    {
        int count = 0;
        for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
            ++count;
        return count;
    }

    // The text goes through the parameter's own parser, so "4.2" or a choice name such as "Cosmic"
    // becomes a normalised value as a host would send it; a failed ASSERT here returns from this
    // helper only, and the calling test goes on.
    void setText (QuarneProcessor& p, const char* id, const juce::String& text)
    {
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }
}

TEST (HelpText, EveryParameterHasOneLabelAndOneSentence)
{
    for (const auto* id : kParameterIds)
    {
        SCOPED_TRACE (id);
        const auto text = helpText (id);
        // A second separator would make the split below ambiguous. The label must be non-empty and
        // already trimmed, and the sentence must be longer than ten characters with no closing
        // period.
        ASSERT_EQ (occurrences (text, separator), 1) << text;

        const auto label = text.upToFirstOccurrenceOf (separator, false, false);
        const auto sentence = text.fromFirstOccurrenceOf (separator, false, false);
        EXPECT_FALSE (label.isEmpty());
        EXPECT_EQ (label, label.trim());
        EXPECT_GT (sentence.length(), 10);
        EXPECT_FALSE (sentence.endsWithChar ('.'));
    }
}

TEST (HelpText, TextsAreTheTablesOwn)
{
    const std::pair<const char*, const char*> cases[] {
        { "decay", "DECAY \xc2\xb7 how long the tail lasts (RT60), up to Inf" },
        { "bypass", "BYPASS \xc2\xb7 QUARNE out of the path" },
        { "layers", "ER / ALL / LATE \xc2\xb7 the early reflections, both, or the tail alone" },
        { "lowMult", "LOW x \xc2\xb7 how long the lows ring compared to the mids" },
        { "mix", "MIX \xc2\xb7 dry and reverb: the dry stays full up to 50 %, the reverb is full from 50 %" },
        { "sync", "SYNC \xc2\xb7 MS: free pre-delay. 1/4, 1/8, 1/16: locked to the host tempo" },
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ (helpText (id), juce::String (juce::CharPointer_UTF8 (text))) << id;
}

TEST (HelpText, OtherIdsHaveNone)
{
    // Lookup is exact: a different case, a leading or trailing space, the empty id, and ids
    // outside the table all give empty text.
    for (const auto* id : { "Decay", "DECAY", "", " decay", "decay ", "mix2", "morphA", "uiSize" })
        EXPECT_TRUE (helpText (id).isEmpty()) << "'" << id << "'";
}

TEST (ValueText, IsTheParametersCurrentValueText)
{
    QuarneProcessor p;
    EXPECT_EQ (valueText (p, "decay"), p.parameters.getParameter ("decay")->getCurrentValueAsText());

    setText (p, "decay", "4.2");
    setText (p, "space", "Cosmic");
    // "4.2" reads back as "4.20 s", the decay's text form with two decimals and its unit.
    EXPECT_EQ (valueText (p, "decay"), "4.20 s");
    EXPECT_EQ (valueText (p, "space"), "Cosmic");

    // Unknown ids give "?" rather than empty text, so a missing value still shows up in a report.
    for (const auto* id : { "nope", "", "Decay" })
        EXPECT_EQ (valueText (p, id), "?") << id;
}

TEST (SetupLine, ReportThenSetupThenPaths)
{
    using Set = juce::AudioChannelSet;
    const struct { const char* name; Set sidechain; const char* space; const char* ending; } cases[] {
        { "sidechain disabled", Set::disabled(), "Vintage", ", sidechain off" },
        { "sidechain enabled", Set::stereo(), "Cosmic", ", sidechain on" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuarneProcessor p;
        auto layout = p.getBusesLayout();
        // Input bus 1 is the one set here; the rest of the test relies on the processor accepting
        // the layout.
        layout.inputBuses.getReference (1) = c.sidechain;
        ASSERT_TRUE (p.setBusesLayout (layout));
        setText (p, "space", c.space);
        setText (p, "quality", "Eco");

        juce::StringArray lines;
        lines.addTokens (setupLine (p), "\n", "");
        const auto report = zelk::support::systemReport (p, kBuildNumber);
        const auto paths = zelk::support::pathLines();
        // The text must be the report's lines, one setup line, then the path lines, in that order;
        // for example, 10 report lines and 3 path lines make 14.
        ASSERT_EQ (lines.size(), report.size() + 1 + paths.size());

        for (int i = 0; i < report.size(); ++i)
            EXPECT_EQ (lines[i], report[i]);

        // The line ends with "sidechain off" when bus 1 is disabled and "sidechain on" when it is
        // stereo.
        EXPECT_EQ (lines[report.size()],
                   "Setup: space " + juce::String (c.space) + ", algorithm " + valueText (p, "algo")
                       + ", quality " + valueText (p, "quality") + ", duck key " + valueText (p, "duckKey") + c.ending);
        EXPECT_TRUE (lines[report.size()].contains ("quality Eco"));

        for (int i = 0; i < paths.size(); ++i)
            EXPECT_EQ (lines[report.size() + 1 + i], paths[i]);

        EXPECT_FALSE (setupLine (p).endsWithChar ('\n'));
    }
}

TEST (SetupLine, NamesNoFolderOfTheUser)
{
    QuarneProcessor p;
    const auto text = setupLine (p);
    // The scratch home's folder name stands for the user's name.
    EXPECT_FALSE (text.contains (quarne::test::scratchHome().getFileName()));
    EXPECT_FALSE (text.contains (quarne::test::scratchHome().getFullPathName()));
    // Paths must show through an environment variable, not the expanded folder.
    EXPECT_TRUE (text.contains ("%USERPROFILE%") || text.contains ("%APPDATA%")) << text;
}
