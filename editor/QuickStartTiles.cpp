/*
 * Builds one tile per featured factory preset, filling its summary from the listed preset rows,
 * and finds which tile holds a given preset name.
 */
#include "editor/QuickStartTiles.h"

#include "presets/FactoryBank.h"

namespace sotrand::ui
{
    std::vector<QuickStartPanel::Tile> quickStartTiles (const std::vector<PresetRow>& rows)
    {
        std::vector<QuickStartPanel::Tile> tiles;
        for (const auto& featured : presets::featuredPresets())
        {
            juce::String summary;
            // Every row is scanned without stopping, so when two factory rows share a name, the
            // summary of the last one wins.
            for (const auto& row : rows)
                if (! row.user && row.name == featured.name)
                    summary = presetSummary (row);

            tiles.push_back ({ featured.title, featured.description, summary, featured.name });
        }
        return tiles;
    }

    int quickStartTileOf (const std::vector<QuickStartPanel::Tile>& tiles, const juce::String& presetName)
    {
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].presetName == presetName)
                return (int) i;
        return 0;
    }
}
