/*
 * Caches one parsed row per user preset file and rereads a file only when its time stamp or size
 * changed, or when it was read too soon after a change to trust that stamp. files() keeps the
 * folder listing on the same terms, keyed on the folder's own time stamp. visit() walks that
 * listing, refreshes stale entries and passes each readable row to the callback. A generation
 * counter then lets it drop entries the walk did not reach. rows() collects what visit() passes
 * out.
 */
#include "editor/UserPresetRowCache.h"

#include "presets/PresetValues.h"
#include "presets/UserPresets.h"
#include "services/SharedFiles.h"

#include <filesystem>

namespace sotrand::ui
{
namespace
{
    using zelk::support::pathOf;
    using Clock = std::filesystem::file_time_type::clock;

    // A change later than this before the read may share its time stamp
    // with a change after the read.
    constexpr auto kSettleTime = std::chrono::seconds (2);

    // Fails when either the time or the size cannot be read, for example when the file vanished
    // after the listing. visit() then skips the file without marking its entry, so the sweep at
    // the end removes it.
    bool stampOf (const juce::File& file, Clock::time_point& modified, std::uintmax_t& size)
    {
        std::error_code error;
        const auto path = pathOf (file);
        modified = std::filesystem::last_write_time (path, error);
        if (error)
            return false;
        size = std::filesystem::file_size (path, error);
        return ! error;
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
        return withSummary (std::move (row));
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
    listedFolder = juce::File();
    listing.clear();
}

const juce::Array<juce::File>& UserPresetRowCache::files()
{
    const auto folder = presets::presetFolder();
    std::error_code error;
    const auto modified = std::filesystem::last_write_time (pathOf (folder), error);
    // An unreadable folder time gives stamp 0, and the error alone forces a fresh listing below.
    const auto stamp = error ? std::int64_t (0) : (std::int64_t) modified.time_since_epoch().count();

    if (error || folder != listedFolder || ! listingSettled || stamp != listingModified)
    {
        // A listing taken within two seconds of the folder's last change is not trusted, so the
        // next call lists the folder again even if the stamp still matches.
        listingSettled = ! error && modified + kSettleTime < Clock::now();
        listing = presets::userPresetFiles();
        listedFolder = folder;
        listingModified = stamp;
    }
    return listing;
}

void UserPresetRowCache::visit (juce::AudioProcessorValueTreeState& tree, const std::function<void (const PresetRow&)>& fn)
{
    ++generation;

    const auto& listed = files();
    for (int i = 0; i < listed.size(); ++i)
    {
        const auto& file = listed.getReference (i);

        Clock::time_point modified;
        std::uintmax_t size = 0;
        if (! stampOf (file, modified, size))
            continue;
        const auto stamp = (std::int64_t) modified.time_since_epoch().count();

        auto& entry = entries[file.getFullPathName().toStdString()];
        entry.seen = generation;
        // The cached row is reused only when it had settled and both the stamp and the size match.
        // A new entry starts with settled false, so it is always read.
        if (! (entry.settled && entry.modified == stamp && entry.size == size))
        {
            entry.modified = stamp;
            entry.size = size;
            entry.settled = modified + kSettleTime < Clock::now();
            entry.row = readRow (file, tree);
            ++reads;
            ++changeCount;
        }

        if (entry.row)
        {
            // The index is set on every walk because a cached row keeps the position it had when
            // it was last read.
            entry.row->index = i;
            fn (*entry.row);
        }
    }

    // Files that left the listing leave the cache.
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->second.seen == generation)
            ++it;
        else
        {
            it = entries.erase (it);
            ++changeCount;
        }
    }
}

std::vector<PresetRow> UserPresetRowCache::rows (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<PresetRow> out;
    visit (tree, [&out] (const PresetRow& row) { out.push_back (row); });
    return out;
}
}
