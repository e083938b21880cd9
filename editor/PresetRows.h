#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kit/PresetBrowserCallbacks.h"

#include <functional>
#include <vector>

// Every preset of the product as one row, for the preset browser and the
// quick-start tiles: the factory bank, then the readable user preset files.
namespace sotrand::ui
{
    struct PresetRow
    {
        bool user = false;
        int index = 0;                 // factory list index, or position in the user file listing
        juce::String name;
        juce::String category;
        juce::String description;
        juce::StringArray tags;
        bool hidden = false;
        int quickStartIndex = -1;
        juce::NamedValueSet values;    // every non-global parameter
        juce::String summary, family;  // from the values, made with the row (see withSummary)

        float valueOf (const juce::Identifier& id, float fallback) const;
    };

    // Factory rows ("Init" first; hidden ones only while hidden presets are
    // shown), then one row per readable user file, named after its file.
    std::vector<PresetRow> browserItems (juce::AudioProcessorValueTreeState& tree);

    // The same rows handed to fn one by one, without copying them.
    void visitPresetRows (juce::AudioProcessorValueTreeState& tree, const std::function<void (const PresetRow&)>& fn);

    // One line such as "PLATE · 1.8 S · PRE 12 MS · MIX 25%".
    juce::String presetSummary (const PresetRow& row);

    // The row with its summary and family worked out once, so that a browser
    // refresh does not format them again for every row.
    PresetRow withSummary (PresetRow row);

    // "CLASSIC", "VINTAGE" or "COSMIC", from the row's "space".
    juce::String familyName (const PresetRow& row);

    zelk::PresetBrowserChipLook chipLookFor (const juce::String& family);

    zelk::PresetBrowserItem toBrowserItem (const PresetRow& row);
}
