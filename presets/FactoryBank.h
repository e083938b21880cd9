#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace sotrand::presets
{
    // A factory preset: sparse (parameter id, plain value) pairs over the
    // defaults.
    struct FactoryPreset
    {
        juce::String category;
        juce::String name;
        std::vector<std::pair<const char*, float>> values;
        juce::String description;
        juce::StringArray tags;
    };

    struct BankEntry
    {
        FactoryPreset preset;
        bool featured = false;
    };

    struct FeaturedPreset
    {
        juce::String title;
        juce::String description;
        juce::String name;
    };

    BankEntry makeFactoryPreset (const juce::String& category, const juce::String& name, bool featured,
                                 std::vector<std::pair<const char*, float>> pairs,
                                 const juce::String& description, const juce::String& tagsText);

    const std::vector<BankEntry>& factoryBank();
    const juce::StringArray& factoryCategories();

    // "Init" first, then the bank grouped by category; an index is a host
    // program number.
    const std::vector<FactoryPreset>& factoryPresets();
    int factoryIndex (const juce::String& name);
    const std::vector<FeaturedPreset>& featuredPresets();
    juce::StringArray allFactoryTags();
    juce::NamedValueSet factoryValues (const FactoryPreset& preset);
}
