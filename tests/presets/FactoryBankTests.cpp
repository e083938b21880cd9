/*
 * Tests of the factory preset bank: its sizes and order, name lookups, featured entries, the exact
 * rows of chosen presets, loading values into a QuarneProcessor, the tag list, a lint of every
 * row, and whether the words in each name are borne out by its values. The helper preset finds a
 * list entry by name and records a failure when it is missing, and pairValue reads one pair from a
 * preset's values with a fallback the caller chooses. The bank holds the rows, and the preset list
 * is Init followed by those rows.
 */
#include <gtest/gtest.h>

#include "presets/FactoryBank.h"
#include "presets/PresetValues.h"
#include "processor/QuarneProcessor.h"

#include <cmath>
#include <map>
#include <algorithm>
#include <functional>
#include <set>

using namespace sotrand::presets;

namespace
{
    const FactoryPreset& preset (const juce::String& name)
    {
        const auto index = factoryIndex (name);
        EXPECT_GE (index, 0) << name;
        // A missing name gives index -1; jmax turns that into 0, so the lookup returns Init
        // instead of reading before the list, and the failure is left to the expectation above.
        return factoryPresets()[(size_t) juce::jmax (0, index)];
    }

    float pairValue (const FactoryPreset& p, const char* id, float fallback)
    {
        // The pairs are searched in order and the first matching id wins; the fallback stands in
        // for a pair the preset leaves out.
        for (const auto& [key, value] : p.values)
            if (juce::String (key) == id)
                return value;
        return fallback;
    }

}

TEST (FactoryBank, ListIndicesAndLookups)
{
    ASSERT_EQ (factoryBank().size(), 152u);
    // The list is one longer than the bank because Init comes first.
    ASSERT_EQ (factoryPresets().size(), 153u);
    EXPECT_EQ (factoryCategories(), juce::StringArray ("Drums", "Vocals", "Leads", "FX"));

    struct Case { const char* name; int index; };
    // Lookup is exact and case-sensitive, so "init" and an empty name give -1; 39, 77 and 115 are
    // the first entries of the second, third and fourth categories, 1 + 38 per block.
    for (const auto& c : { Case { "Init", 0 }, Case { "Tight Kit Room", 1 }, Case { "Vocal Hall", 39 },
                           Case { "Lead Shimmer", 77 }, Case { "Endless Pad", 115 }, Case { "Freeze Shimmer", 152 },
                           Case { "init", -1 }, Case { "tight kit room", -1 }, Case { "No Such Preset", -1 }, Case { "", -1 } })
        EXPECT_EQ (factoryIndex (c.name), c.index) << c.name;

    // The list is Init, then each category's block in bank order.
    for (size_t i = 0; i < factoryBank().size(); ++i)
    {
        // Bank row i is listed at i + 1 because Init holds index 0.
        const auto& listed = factoryPresets()[i + 1];
        EXPECT_EQ (listed.name, factoryBank()[i].preset.name);
        // 38 rows per category: row 38, for example, is the first Vocals row and is listed at 39.
        EXPECT_EQ (listed.category, factoryCategories()[(int) (i / 38)]) << listed.name;
    }

    const auto& init = factoryPresets()[0];
    EXPECT_EQ (init.category, "Init");
    EXPECT_TRUE (init.values.empty());
    // Init sets no pairs, so its value set is empty as well.
    EXPECT_TRUE (factoryValues (init).isEmpty());
    EXPECT_EQ (init.description, "Every control at its default.");
    EXPECT_EQ (init.tags, juce::StringArray ("default", "init"));
}

TEST (FactoryBank, FeaturedPresets)
{
    const auto& featured = featuredPresets();
    ASSERT_EQ (featured.size(), 6u);
    const char* names[] { "Tight Kit Room", "Snare Plate", "Vocal Hall", "Ballad Plate", "Lead Shimmer", "Endless Pad" };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (featured[i].name, names[i]);
        // Each title is the preset's name in capitals, and each description is taken from the list
        // entry of the same name.
        EXPECT_EQ (featured[i].title, juce::String (names[i]).toUpperCase());
        EXPECT_EQ (featured[i].description, preset (names[i]).description);
    }
    EXPECT_EQ (featured[0].title, "TIGHT KIT ROOM");
}

TEST (FactoryBank, MakeFactoryPresetSplitsAndLowersTags)
{
    // The tag text is split on spaces with empty pieces dropped and each piece lowered, giving
    // "big", "hall", "80s"; the boolean marks the entry featured.
    const auto e = makeFactoryPreset ("FX", "X", true, { { "mix", 10.0f } }, "D.", "  Big  HALL 80s ");
    EXPECT_EQ (e.preset.tags, juce::StringArray ("big", "hall", "80s"));
    EXPECT_TRUE (e.featured);
    EXPECT_EQ (e.preset.values.size(), 1u);
}

TEST (FactoryBank, GivenRowsAreExact)
{
    struct Row { const char* name; std::vector<std::pair<const char*, float>> pairs; const char* description; const char* tags; };
    const Row rows[] {
        { "Tight Kit Room", { { "space", 0 }, { "algo", 7 }, { "decay", 0.6f }, { "preDelay", 0 }, { "mix", 22 }, { "source", 0 }, { "density", 9 }, { "lowCut", 120 }, { "highCut", 10000 } },
          "A short, dense room that glues a kit without washing it.", "drums kit room tight" },
        { "Snare Plate", { { "space", 0 }, { "algo", 3 }, { "decay", 1.6f }, { "preDelay", 10 }, { "mix", 25 }, { "source", 0 }, { "lowCut", 180 }, { "highCut", 9000 }, { "mudGuard", 5 } },
          "The classic bright plate behind a snare.", "snare plate bright" },
        { "Vocal Hall", { { "space", 0 }, { "algo", 0 }, { "decay", 2.2f }, { "preDelay", 60 }, { "mix", 22 }, { "source", 1 }, { "lowCut", 180 }, { "highCut", 9000 }, { "duck", 4 }, { "mudGuard", 4 } },
          "A clear hall that stays out of the words.", "vocal hall clear" },
        { "Ballad Plate", { { "space", 0 }, { "algo", 3 }, { "decay", 2.6f }, { "preDelay", 70 }, { "mix", 25 }, { "source", 1 }, { "lowCut", 200 }, { "highCut", 9000 }, { "duck", 3 } },
          "The long, smooth plate of a ballad.", "vocal plate ballad" },
        { "Vocal Plate 1/8", { { "space", 0 }, { "algo", 3 }, { "decay", 2 }, { "preDelay", 0 }, { "mix", 22 }, { "source", 1 }, { "sync", 2 }, { "lowCut", 200 } },
          "A plate with a 1/8 note pre-delay.", "vocal plate sync" },
        { "Lead Shimmer", { { "space", 0 }, { "algo", 2 }, { "decay", 4 }, { "preDelay", 40 }, { "mix", 30 }, { "source", 2 }, { "shimmer", 2 }, { "lowCut", 200 }, { "duck", 4 } },
          "Octave shimmer under a lead line.", "lead shimmer octave" },
        { "Endless Pad", { { "space", 2 }, { "algo", 10 }, { "decay", 8 }, { "preDelay", 120 }, { "mix", 50 }, { "source", 3 }, { "feedback", 75 }, { "modDepth", 6 } },
          "A slow, endless cosmic drift.", "pad endless cosmic drift" },
        { "Frozen Space", { { "space", 0 }, { "algo", 1 }, { "decay", 6 }, { "preDelay", 0 }, { "mix", 100 }, { "source", 3 }, { "freeze", 1 }, { "killDry", 1 } },
          "Holds whatever is in the tank forever.", "freeze hold drone" },
        { "Infinite Shimmer", { { "space", 0 }, { "algo", 2 }, { "decay", 100 }, { "preDelay", 40 }, { "mix", 60 }, { "source", 3 }, { "shimmer", 2 } },
          "An infinite octave-climbing shimmer.", "shimmer infinite pad" },
        { "Pulsar Echoes", { { "space", 2 }, { "algo", 1 }, { "decay", 2 }, { "preDelay", 0 }, { "mix", 40 }, { "source", 3 }, { "sync", 1 }, { "feedback", 55 } },
          "Clear echoes on quarter notes melting into a wash.", "echo sync quarter cosmic" },
        { "Warp Drive", { { "space", 2 }, { "algo", 0 }, { "decay", 3 }, { "preDelay", 180 }, { "mix", 50 }, { "source", 3 }, { "feedback", 55 }, { "warp", 100 }, { "modDepth", 6 } },
          "Full warp: smeared, pitch-wandering space.", "warp smear pitch" },
    };

    for (const auto& row : rows)
    {
        const auto& p = preset (row.name);
        ASSERT_EQ (p.values.size(), row.pairs.size()) << row.name;
        for (size_t i = 0; i < row.pairs.size(); ++i)
        {
            // The pair ids are C strings, so they are compared by content with STREQ; order
            // matters as well as value.
            EXPECT_STREQ (p.values[i].first, row.pairs[i].first) << row.name;
            EXPECT_EQ (p.values[i].second, row.pairs[i].second) << row.name << " " << row.pairs[i].first;
        }
        EXPECT_EQ (p.description, row.description) << row.name;
        // The expected tags are the row's text split on single spaces.
        EXPECT_EQ (p.tags, juce::StringArray::fromTokens (row.tags, " ", "")) << row.name;
    }
}

TEST (FactoryBank, LoadingFrozenSpaceSetsItsPairsAndDefaultsTheRest)
{
    QuarneProcessor p;
    applyValues (p.parameters, factoryValues (preset ("Frozen Space")));
    EXPECT_FLOAT_EQ (p.getRawValue ("freeze"), 1.0f);
    EXPECT_FLOAT_EQ (p.getRawValue ("killDry"), 1.0f);
    EXPECT_FLOAT_EQ (p.getRawValue ("mix"), 100.0f);
    // Frozen Space sets no size pair, so size keeps the value 5 that the test expects of an
    // untouched control.
    EXPECT_FLOAT_EQ (p.getRawValue ("size"), 5.0f);

    const auto values = factoryValues (preset ("Frozen Space"));
    // The eight pairs become eight values in row order, "space" first.
    EXPECT_EQ (values.size(), 8);
    EXPECT_EQ (values.getName (0).toString(), "space");
    // The value set holds decay as a double, so the expected float is widened the same way before
    // comparing.
    EXPECT_DOUBLE_EQ ((double) values["decay"], (double) 6.0f);

    // Loading Init afterwards brings every control back.
    applyValues (p.parameters, factoryValues (preset ("Init")));
    // Init's values are empty, so this passes only if applying values returns every pair missing
    // from the set to its default.
    EXPECT_EQ (countChangedParameters (p.parameters, {}), 0);
}

TEST (FactoryBank, Tags)
{
    const auto tags = allFactoryTags();
    EXPECT_EQ (tags.size(), 176);
    ASSERT_GE (tags.size(), 3);
    // The tags are sorted as plain strings, so digits come before letters: "70s", "80s", then
    // "abyss".
    EXPECT_EQ (tags[0], "70s");
    EXPECT_EQ (tags[1], "80s");
    EXPECT_EQ (tags[2], "abyss");
    EXPECT_TRUE (tags.contains ("default"));
    EXPECT_TRUE (tags.contains ("init"));
    // Strictly increasing means sorted and free of duplicates.
    for (int i = 1; i < tags.size(); ++i)
        EXPECT_LT (tags[i - 1], tags[i]);
}

// Every row against the structure of the bank, and every value against the
// parameter it sets.
TEST (FactoryBank, LintOfEveryRow)
{
    QuarneProcessor proc;
    const char* leading[] { "space", "algo", "decay", "preDelay", "mix", "source" };
    const std::set<juce::String> optional { "lowCut", "highCut", "density", "gate", "duck", "mudGuard", "dark", "air", "width",
                                            "feedback", "modDepth", "shimmer", "bloom", "reverse", "sync", "warp", "freeze", "killDry" };
    std::set<juce::String> names;

    for (const auto& entry : factoryBank())
    {
        const auto& p = entry.preset;
        SCOPED_TRACE (p.name.toStdString());

        EXPECT_TRUE (names.insert (p.name).second) << "duplicate name";
        EXPECT_TRUE (p.name.isNotEmpty() && p.name.trim() == p.name);

        // Six fixed leading pairs plus one to four optional ones give seven to ten pairs.
        ASSERT_GE (p.values.size(), 7u);
        ASSERT_LE (p.values.size(), 10u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_STREQ (p.values[i].first, leading[i]);
        // source is the category's index: Drums 0, Vocals 1, Leads 2, FX 3, as in Vocal Hall's
        // source of 1.
        EXPECT_EQ (p.values[5].second, (float) factoryCategories().indexOf (p.category)) << "source is the category";

        std::set<juce::String> seen;
        for (size_t i = 0; i < p.values.size(); ++i)
        {
            const juce::String id (p.values[i].first);
            const auto v = p.values[i].second;
            EXPECT_TRUE (seen.insert (id).second) << id << " twice";
            if (i >= 6)
            {
                // Pairs after the sixth must come from the optional set; the leading six are
                // checked by position above.
                EXPECT_TRUE (optional.count (id) == 1) << id << " may not be set by a factory preset";
            }

            auto* param = proc.parameters.getParameter (id);
            ASSERT_NE (param, nullptr) << id;
            EXPECT_FALSE (isGlobalParameter (id));
            const auto& range = param->getNormalisableRange();
            // Each value must lie inside its parameter's range and be a value the range itself
            // would snap to, so stepped and choice parameters get whole legal steps.
            EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << id << " = " << v;
            EXPECT_EQ (range.snapToLegalValue (v), v) << id << " = " << v << " is no legal step";
        }

        EXPECT_TRUE (p.description.endsWithChar ('.')) << p.description;
        EXPECT_TRUE (p.description.isNotEmpty() && juce::CharacterFunctions::isUpperCase (p.description[0])) << p.description;
        for (auto* stop : { ". ", "! ", "? " })
            EXPECT_FALSE (p.description.contains (stop)) << "one sentence: " << p.description;

        EXPECT_GE (p.tags.size(), 2);
        EXPECT_LE (p.tags.size(), 4);
        for (const auto& tag : p.tags)
        {
            EXPECT_TRUE (tag.isNotEmpty() && tag.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-&")) << tag;
            // Each tag must appear once in its preset's list.
            EXPECT_EQ (std::count (p.tags.begin(), p.tags.end(), tag), 1) << tag;
        }
    }

    int perCategory[4] {};
    for (const auto& entry : factoryBank())
        ++perCategory[juce::jlimit (0, 3, factoryCategories().indexOf (entry.preset.category))];
    for (auto n : perCategory)
        EXPECT_EQ (n, 38);
}

// What a name promises, the preset must do.
TEST (FactoryBank, NamesAreKept)
{
    using Check = std::function<bool (const FactoryPreset&)>;
    // is builds a check from a parameter id, a test on its value and the value to assume when the
    // preset leaves that pair out.
    const auto is = [] (const char* id, std::function<bool (float)> test, float fallback) -> Check
    {
        return [=] (const FactoryPreset& p) { return test (pairValue (p, id, fallback)); };
    };
    // on means the pair is exactly 1, counting a missing pair as 0.
    const auto on = [&] (const char* id) { return is (id, [] (float v) { return v == 1.0f; }, 0.0f); };
    const auto above = [&] (const char* id, float limit) { return is (id, [=] (float v) { return v > limit; }, 0.0f); };
    // Family and algorithm pairs, written family * 100 + algorithm.
    const auto algorithm = [] (std::initializer_list<int> allowed) -> Check
    {
        const std::vector<int> list (allowed);
        return [list] (const FactoryPreset& p)
        {
            // space 0 with algo 3 gives 3, and space 1 with algo 8 gives 108, so one number names
            // both family and algorithm.
            const auto code = (int) pairValue (p, "space", 0) * 100 + (int) pairValue (p, "algo", 0);
            return std::find (list.begin(), list.end(), code) != list.end();
        };
    };
    // VINTAGE is family 1, the same number the plate and room lists use as their hundreds.
    const auto vintage = is ("space", [] (float v) { return v == 1.0f; }, 0.0f);

    struct Rule { const char* word; const char* what; Check holds; };
    const Rule rules[] {
        { "Gate",      "gates",                     above ("gate", 0) },
        { "Lofi",      "uses the VINTAGE family",   vintage },
        { "Vintage",   "uses the VINTAGE family",   vintage },
        { "80s",       "uses the VINTAGE family",   vintage },
        { "79",        "uses the VINTAGE family",   vintage },
        { "Mono",      "narrows the width",         is ("width", [] (float v) { return v <= 30; }, 100) },
        { "Wide",      "widens",                    is ("width", [] (float v) { return v > 100; }, 100) },
        { "Reverse",   "reverses",                  on ("reverse") },
        { "Shimmer",   "shimmers",                  above ("shimmer", 0) },
        { "Freeze",    "freezes",                   on ("freeze") },
        { "Frozen",    "freezes",                   on ("freeze") },
        { "Hold",      "freezes",                   on ("freeze") },
        { "Duck",      "ducks",                     above ("duck", 0) },
        { "Bloom",     "blooms",                    on ("bloom") },
        { "Warp",      "warps",                     above ("warp", 0) },
        { "Mud",       "guards against mud",        above ("mudGuard", 0) },
        { "Dark",      "is dark",                   [] (auto& p) { return pairValue (p, "dark", 0) == 1 || pairValue (p, "highCut", 12000) <= 6000; } },
        { "Air",       "adds air",                  on ("air") },
        { "Infinite",  "never ends",                [] (auto& p) { return pairValue (p, "decay", 0) >= 99.9f || pairValue (p, "freeze", 0) == 1; } },
        { "1/8",       "syncs to eighths",          is ("sync", [] (float v) { return v == 2; }, 0) },
        { "Tempo",     "syncs",                     above ("sync", 0) },
        { "Telephone", "is band-limited",           [] (auto& p) { return pairValue (p, "lowCut", 80) >= 400 && pairValue (p, "highCut", 12000) <= 4000; } },
        { "Echo",      "echoes (COSMIC or synced)", [] (auto& p) { return pairValue (p, "space", 0) == 2 || pairValue (p, "sync", 0) > 0; } },
        { "Plate",     "is a plate",                algorithm ({ 3, 4, 101, 108, 109 }) },
        { "Room",      "is a room",                 algorithm ({ 5, 6, 7, 8, 11, 102 }) },
        { "Booth",     "is a small room",           algorithm ({ 6, 11 }) },
        { "Chamber",   "is a chamber",              algorithm ({ 8, 103 }) },
        { "Church",    "is a church",               algorithm ({ 9, 10, 110 }) },
        { "Cathedral", "is a cathedral",            algorithm ({ 10 }) },
        { "Sanctuary", "is a sanctuary",            algorithm ({ 9, 10, 110 }) },
        { "Random",    "wanders at random",         algorithm ({ 104 }) },
        { "Chorus",    "is chorused",               algorithm ({ 105 }) },
        { "Smooth",    "is the smooth plate",       algorithm ({ 109 }) },
        { "Dirty",     "is the dirty plate",        algorithm ({ 108 }) },
    };

    for (const auto& entry : factoryBank())
    {
        const auto& p = entry.preset;
        // Hyphens become spaces, so "Mud-Guard" yields "Mud" as a word of its own.
        const auto words = juce::StringArray::fromTokens (p.name.replaceCharacter ('-', ' '), " ", "");
        for (const auto& rule : rules)
        {
            bool named = false;
            // A word matches a rule's word as written or with one of these endings, so "Gated"
            // matches "Gate" and "Echoes" matches "Echo"; matching is case-sensitive.
            for (const auto& w : words)
                for (auto* suffix : { "", "s", "d", "es", "ed", "y" })
                    named = named || w == juce::String (rule.word) + suffix;

            // A rule is checked only when the name carries its word; other presets may use the
            // feature freely.
            if (named)
            {
                EXPECT_TRUE (rule.holds (p)) << p.name << " " << rule.what;
            }
        }
    }
}
