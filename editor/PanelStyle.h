/*
 * Holds the panel's fixed colours as inline constants, so every file that includes this header
 * shares one definition of each, and a panel font helper that defers to the kit's typeface
 * function.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "kit/Fonts.h"
#include "kit/Theme.h"

// The panel's colours and its font source.
namespace sotrand::ui
{
    inline const juce::Colour kPanelLegend { 0xffe9d9a6 };
    inline const juce::Colour kPanelNavy { 0xff1a2643 };
    inline const juce::Colour kPanelInk { 0xff10151f };
    inline const juce::Colour kPanelGold { 0xffd9b23a };
    inline const juce::Colour kPanelGlow { 0xffffd36a };
    inline const juce::Colour kPanelCream { 0xfff3ead3 };
    inline const juce::Colour kPanelDoor { 0xff10151f };
    inline const juce::Colour kPanelBlue { 0xff9fd3ff };
    inline const juce::Colour kPanelLampOff { 0xff16171a };
    inline const juce::Colour kPanelTail { 0xffb86a22 };
    inline const juce::Colour kPanelLabel { 0xff7c93a0 };
    inline const juce::Colour kPanelLampOn { 0xfff2d27a };

    // The panel's fonts are the kit's: index 1 semi-bold, 2 bold, 3 black.
    inline juce::Font panelFont (int index, float height, float tracking)
    {
        // Height and tracking pass through unchanged, so panel text and the kit's own widgets look
        // the same for the same index.
        return zelk::typeface (index, height, tracking);
    }
}
