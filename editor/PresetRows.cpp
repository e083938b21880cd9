/*
 * Turns every preset into a PresetRow and formats rows for the browser. Factory rows are built
 * once per program run from the bank, with the values loading each would set and a summary made up
 * front. User rows come from UserPresetRowCache after them. visitPresetRows applies the hidden
 * list at each visit, and browserItems only collects what it visits. presetSummary reads parameter
 * values out of a row's NamedValueSet into one line, and toBrowserItem copies a row into the kit's
 * item type.
 */
#include "editor/PresetRows.h"

#include "editor/UserPresetRowCache.h"
#include "engine/AlgorithmTables.h"
#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/PresetValues.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace sotrand::ui
{
namespace
{
    // Halves go to the even neighbour (the default rounding mode).
    int rounded (float v)
    {
        // Example: 2.5 gives 2 and 3.5 gives 4.
        return (int) std::nearbyint (v);
    }

    // Made once: an identifier made from text looks it up in the string pool.
    namespace ids
    {
        // These must match the parameter IDs stored in row.values. A name that matches nothing
        // makes valueOf return its fallback.
        const juce::Identifier space { "space" }, algo { "algo" }, decay { "decay" }, preDelay { "preDelay" },
                               feedback { "feedback" }, shimmer { "shimmer" }, freeze { "freeze" },
                               reverse { "reverse" }, bloom { "bloom" }, gate { "gate" }, duck { "duck" }, mix { "mix" };
    }

    int familyIndex (const PresetRow& row)
    {
        // The clamp keeps familyName's array index in range. For example, space 1.6 rounds to 2
        // (COSMIC), and a stray 5 also ends as 2.
        return juce::jlimit (0, 2, rounded (row.valueOf (ids::space, 0.0f)));
    }

    // Six significant digits, no trailing zeros, no locale: 12, 12.5, 10.25.
    juce::String shortNumber (float v)
    {
        std::ostringstream out;
        // The classic locale keeps the decimal point a dot whatever the user's system locale uses.
        out.imbue (std::locale::classic());
        out << v;
        return out.str();
    }

    // The bank never changes and every parameter tree has the same layout, so
    // the factory rows, with what loading each preset would set, are made once.
    const std::vector<PresetRow>& factoryRows (juce::AudioProcessorValueTreeState& tree)
    {
        // The static is initialised only on the first call, with the tree passed then. Later calls
        // return the same rows and ignore their tree argument.
        static const auto rows = [&tree]
        {
            const auto& featured = presets::featuredPresets();
            const auto& factory = presets::factoryPresets();
            std::vector<PresetRow> made;
            for (size_t i = 0; i < factory.size(); ++i)
            {
                const auto& entry = factory[i];
                PresetRow row;
                row.index = (int) i;
                row.name = entry.name;
                row.category = entry.category;
                row.description = entry.description;
                row.tags = entry.tags;
                for (size_t f = 0; f < featured.size(); ++f)
                    if (featured[f].name == entry.name)
                        row.quickStartIndex = (int) f;   // the last one when several match
                // The values are what loading the entry would set on this tree, not the bank's raw
                // numbers.
                row.values = presets::targetValues (tree, presets::factoryValues (entry));
                made.push_back (withSummary (std::move (row)));
            }
            return made;
        }();
        return rows;
    }

    juce::String decayText (float d)
    {
        // Decays of 99.9 s and above read INF. Below 10 s one decimal is shown (2.5 gives "2.5
        // S"), and above that shortNumber is used (12.5 gives "12.5 S", 10 gives "10 S").
        if (d >= 99.9f)
            return "INF";
        return (d < 10.0f ? juce::String (d, 1) : shortNumber (d)) + " S";
    }
}

float PresetRow::valueOf (const juce::Identifier& id, float fallback) const
{
    // A missing id gives the fallback. A present one is read as double and then narrowed to float.
    if (const auto* v = values.getVarPointer (id))
        return (float) (double) *v;
    return fallback;
}

juce::String familyName (const PresetRow& row)
{
    static const char* const names[] { "CLASSIC", "VINTAGE", "COSMIC" };
    return names[familyIndex (row)];
}

juce::String presetSummary (const PresetRow& row)
{
    const auto family = familyIndex (row);
    const bool cosmic = family == 2;
    // The algorithm index is clamped to 0..11 and the family to 0..2 before algorithmName sees
    // them.
    const auto algo = juce::jlimit (0, 11, rounded (row.valueOf (ids::algo, 0.0f)));

    juce::StringArray parts;
    parts.add (juce::String (algorithmName (family, algo)).toUpperCase());
    parts.add (decayText (row.valueOf (ids::decay, 2.5f)));
    // Cosmic rows call the time DELAY and add an FB part. The others call it PRE.
    parts.add ((cosmic ? "DELAY " : "PRE ") + juce::String (rounded (row.valueOf (ids::preDelay, 20.0f))) + " MS");
    if (cosmic)
        parts.add ("FB " + juce::String (rounded (row.valueOf (ids::feedback, 50.0f))) + "%");

    // Shimmer 0 adds nothing, 1 adds "+7", and 2 or more adds "+12".
    const auto shimmer = rounded (row.valueOf (ids::shimmer, 0.0f));
    if (shimmer == 1)
        parts.add ("SHIMMER +7");
    else if (shimmer >= 2)
        parts.add ("SHIMMER +12");

    // A switch counts as on at 0.5 or above, and is named by its identifier in capitals, for
    // example "FREEZE".
    for (const auto* flag : { &ids::freeze, &ids::reverse, &ids::bloom })
        if (row.valueOf (*flag, 0.0f) >= 0.5f)
            parts.add (flag->toString().toUpperCase());

    // An amount appears only at 0.5 or above, with its rounded value: gate 3.4 gives "GATE 3".
    for (const auto* amount : { &ids::gate, &ids::duck })
        if (const auto v = row.valueOf (*amount, 0.0f); v >= 0.5f)
            parts.add (amount->toString().toUpperCase() + " " + juce::String (rounded (v)));

    parts.add ("MIX " + juce::String (rounded (row.valueOf (ids::mix, 30.0f))) + "%");
    // Parts are joined in the order added, so MIX always ends the line.
    return parts.joinIntoString (juce::String::fromUTF8 (" \xc2\xb7 "));
}

PresetRow withSummary (PresetRow row)
{
    row.summary = presetSummary (row);
    // A non-empty family is what toBrowserItem takes as the sign that the summary was already
    // made.
    row.family = familyName (row);
    return row;
}

zelk::PresetBrowserChipLook chipLookFor (const juce::String& family)
{
    // Any other string, CLASSIC and an empty one included, gets the last look.
    if (family == "VINTAGE")
        return { juce::Colour (0xffc98a3b), juce::Colour (0xff14100a) };
    if (family == "COSMIC")
        return { juce::Colour (0xff6f7fc0), juce::Colour (0xff0b1020) };
    return { juce::Colour (0xffd9b23a), juce::Colour (0xff10151f) };
}

zelk::PresetBrowserItem toBrowserItem (const PresetRow& row)
{
    zelk::PresetBrowserItem item;
    item.user = row.user;
    item.index = row.index;
    item.name = row.name;
    item.category = row.category;
    item.description = row.description;
    item.tags = row.tags;
    item.hidden = row.hidden;
    item.quickStartIndex = row.quickStartIndex;
    // Rows that never passed through withSummary have an empty family, so both fields are
    // formatted here instead.
    item.summary = row.family.isNotEmpty() ? row.summary : presetSummary (row);
    item.family = row.family.isNotEmpty() ? row.family : familyName (row);
    return item;
}

void visitPresetRows (juce::AudioProcessorValueTreeState& tree, const std::function<void (const PresetRow&)>& fn)
{
    // The hidden list and the show-hidden setting are read once per visit, not once per row.
    const auto hiddenList = presets::hidden();
    const auto showHidden = presets::showHidden();

    for (const auto& row : factoryRows (tree))
    {
        if (! hiddenList.contains (row.name))
        {
            fn (row);
        }
        else if (showHidden)
        {
            // A copy carries the hidden flag, so the cached factory row itself stays unflagged.
            auto hidden = row;
            hidden.hidden = true;
            fn (hidden);
        }
    }

    // User rows always follow every factory row.
    UserPresetRowCache::instance().visit (tree, fn);
}

std::vector<PresetRow> browserItems (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<PresetRow> rows;
    // Unlike visitPresetRows, this copies each row into the result.
    visitPresetRows (tree, [&rows] (const PresetRow& row) { rows.push_back (row); });
    return rows;
}
}
