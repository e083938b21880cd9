#pragma once

#include "editor/PresetRows.h"
#include "editor/QuickStartPanel.h"

#include <vector>

// The quick start's tiles: the featured factory presets, in bank order.
namespace sotrand::ui
{
    // One tile per featured preset: its name in capitals, its description,
    // the summary of the factory row of that name (the last such row; empty
    // when none is listed, as for a hidden preset) and its name.
    std::vector<QuickStartPanel::Tile> quickStartTiles (const std::vector<PresetRow>& rows);

    // The index of the tile of that preset; 0 when no tile has it.
    int quickStartTileOf (const std::vector<QuickStartPanel::Tile>& tiles, const juce::String& presetName);
}
