/*
 * Shows the panel alone in a plain editor sized to the panel's fixed width and height; resized
 * always gives the panel the whole window.
 */
#include "editor/PanelOnlyEditor.h"

#include "processor/QuarneProcessor.h"

namespace sotrand::ui
{
    PanelOnlyEditor::PanelOnlyEditor (QuarneProcessor& p)
        : juce::AudioProcessorEditor (p),
          panel (p, [] (const juce::String&) { return juce::String(); })
    {
        addAndMakeVisible (panel);
        setSize (QuarnePanel::panelWidth, QuarnePanel::panelHeight);
    }

    PanelOnlyEditor::~PanelOnlyEditor() = default;

    void PanelOnlyEditor::resized() { panel.setBounds (getLocalBounds()); }
}
