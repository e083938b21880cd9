#pragma once

#include "editor/PresetRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace sotrand::ui
{
    // The rows of the user preset files, kept per file while its modification
    // time and size stay the same, so that listing presets again reads only
    // the files that changed. One per process, message thread only.
    class UserPresetRowCache
    {
    public:
        static UserPresetRowCache& instance();

        // One row per readable file of the user preset listing, in its order.
        std::vector<PresetRow> rows (juce::AudioProcessorValueTreeState& tree);

        // Preset files read since the cache was made or cleared.
        int fileReads() const noexcept { return reads; }

        void clear();

    private:
        struct Entry
        {
            std::int64_t modified = 0;
            std::uintmax_t size = 0;
            std::optional<PresetRow> row;   // none: the file could not be read
        };

        std::unordered_map<std::string, Entry> entries;
        int reads = 0;
    };
}
