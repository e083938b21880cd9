#pragma once

#include "editor/PresetRows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace sotrand::ui
{
    // The rows of the user preset files, kept per file while its modification
    // time and size stay the same, so that listing presets again reads only
    // the files that changed. File times are coarse (a few milliseconds, whole
    // seconds on some file systems), so a file changed shortly before it was
    // read is read again until it has settled. One per process, message
    // thread only.
    class UserPresetRowCache
    {
    public:
        static UserPresetRowCache& instance();

        // One row per readable file of the user preset listing, in its order.
        std::vector<PresetRow> rows (juce::AudioProcessorValueTreeState& tree);

        // The same rows handed to fn one by one, without copying them.
        void visit (juce::AudioProcessorValueTreeState& tree, const std::function<void (const PresetRow&)>& fn);

        // Preset files read since the cache was made or cleared.
        int fileReads() const noexcept { return reads; }

        // Counts every row read again, added or dropped, and never goes back:
        // whoever holds rows made at one count knows they may be out of date
        // once it has moved on.
        std::uint64_t changes() const noexcept { return changeCount; }

        void clear();

    private:
        const juce::Array<juce::File>& files();

        struct Entry
        {
            std::int64_t modified = 0;
            std::uintmax_t size = 0;
            bool settled = false;           // changed well before it was read
            std::uint64_t seen = 0;         // the last listing that held the file
            std::optional<PresetRow> row;   // none: the file could not be read
        };

        std::unordered_map<std::string, Entry> entries;

        // The listing, kept while the folder's own time stamp stays the same
        // (adding, removing or renaming a file changes it).
        juce::File listedFolder;
        juce::Array<juce::File> listing;
        std::int64_t listingModified = 0;
        bool listingSettled = false;
        int reads = 0;
        std::uint64_t generation = 0;
        std::uint64_t changeCount = 0;
    };
}
