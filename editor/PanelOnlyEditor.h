#pragma once

#include "editor/QuarnePanel.h"

namespace sotrand::ui
{
    // A plain window around the panel, shown until the full editor window
    // (top bar, menus, overlays, scaling) takes its place.
    class PanelOnlyEditor : public juce::AudioProcessorEditor
    {
    public:
        explicit PanelOnlyEditor (QuarneProcessor& processor);
        ~PanelOnlyEditor() override;

        void resized() override;

        QuarnePanel panel;
    };
}
