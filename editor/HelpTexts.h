#pragma once

#include <juce_core/juce_core.h>

class QuarneProcessor;

// The editor's small texts: a control's one-line help (its tooltip and the
// last line of its menu), a parameter's current value as text, and the
// support text that "Copy system info" puts on the clipboard.
namespace sotrand::ui
{
    // The product's build number, shown by the system report and the about card.
    inline constexpr int kBuildNumber = 41;

    // The label, " · " and one sentence, for each of the 38 parameter ids
    // (exact, case-sensitive); empty for any other id. Any thread.
    juce::String helpText (const juce::String& parameterId);

    // The parameter's current value with its value text; "?" for an id that
    // is not a parameter. Message thread.
    juce::String valueText (QuarneProcessor& processor, const juce::String& parameterId);

    // The system report, the sound's setup line and the path lines, joined
    // with line feeds. Message thread.
    juce::String setupLine (QuarneProcessor& processor);
}
