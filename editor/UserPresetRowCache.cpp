#include "editor/UserPresetRowCache.h"

#include "presets/PresetValues.h"
#include "presets/UserPresets.h"

#include <filesystem>

namespace sotrand::ui
{
namespace
{
    // Nanosecond times: a file rewritten within the same second is still seen.
    bool stampOf (const juce::File& file, std::int64_t& modified, std::uintmax_t& size)
    {
        std::error_code error;
        const std::filesystem::path path (file.getFullPathName().toStdString());
        const auto time = std::filesystem::last_write_time (path, error);
        if (error)
            return false;
        size = std::filesystem::file_size (path, error);
        if (error)
            return false;
        modified = (std::int64_t) time.time_since_epoch().count();
        return true;
    }

    std::optional<PresetRow> readRow (const juce::File& file, juce::AudioProcessorValueTreeState& tree)
    {
        const auto preset = presets::readPresetFile (file);
        if (! preset)
            return std::nullopt;

        PresetRow row;
        row.user = true;
        // The file's own name: "presetName" inside may say otherwise.
        row.name = file.getFileNameWithoutExtension();
        row.category = preset->meta.category;
        row.tags = preset->meta.tags;
        row.description = preset->meta.description;
        row.values = presets::targetValues (tree, preset->values);
        return row;
    }
}

UserPresetRowCache& UserPresetRowCache::instance()
{
    static UserPresetRowCache cache;
    return cache;
}

void UserPresetRowCache::clear()
{
    entries.clear();
    reads = 0;
}

std::vector<PresetRow> UserPresetRowCache::rows (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<PresetRow> out;
    std::unordered_map<std::string, Entry> kept;

    const auto files = presets::userPresetFiles();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        auto path = file.getFullPathName().toStdString();

        Entry entry;
        if (! stampOf (file, entry.modified, entry.size))
            continue;

        const auto found = entries.find (path);
        if (found != entries.end() && found->second.modified == entry.modified && found->second.size == entry.size)
        {
            entry.row = std::move (found->second.row);
        }
        else
        {
            entry.row = readRow (file, tree);
            ++reads;
        }

        if (entry.row)
        {
            out.push_back (*entry.row);
            out.back().index = i;
        }
        kept.emplace (std::move (path), std::move (entry));
    }

    // Files that left the listing leave the cache.
    entries = std::move (kept);
    return out;
}
}
