// The panel as a user first sees it, and busy: a blend half-way, a learnt
// knob, a hovered knob's bubble, lit lamps, and meters near full scale.
#include "GalleryPage.h"

#include "editor/QuarnePanel.h"
#include "processor/QuarneProcessor.h"

namespace quarne::gallery
{
    namespace
    {
        // Converts a value in the parameter's own range to its 0 to 1 range, then sets it through
        // the host-notifying call.
        void setPlain (QuarneProcessor& p, const char* id, float plain)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        const GalleryPage panelPage ("panel", [] (const juce::File& folder)
        {
            QuarneProcessor processor;
            // The label callback returns an empty string for every key.
            sotrand::ui::QuarnePanel panel (processor, [] (const juce::String&) { return juce::String(); });
            // The default shot is taken before any parameter is changed.
            for (float scale : { 1.0f, 2.0f })
                writeSnapshot (panel, folder, "panel-default", scale);

            setPlain (processor, "space", 2.0f);
            setPlain (processor, "algo", 4.0f);
            setPlain (processor, "decay", 3.2f);
            setPlain (processor, "preDelay", 120.0f);
            setPlain (processor, "freeze", 1.0f);
            setPlain (processor, "freeze", 0.0f);
            setPlain (processor, "bloom", 1.0f);
            setPlain (processor, "shimmer", 2.0f);
            setPlain (processor, "sync", 2.0f);
            setPlain (processor, "sync", 0.0f);
            setPlain (processor, "morph", 60.0f);
            setPlain (processor, "width", 120.0f);
            // Four peaks rising from 0.3 to full scale.
            processor.meterPeaks[0] = 0.3f;
            processor.meterPeaks[1] = 0.5f;
            processor.meterPeaks[2] = 0.8f;
            processor.meterPeaks[3] = 1.0f;
            // One tick of a 30th of a second after the values and peaks are set and before the
            // busy shot.
            panel.tick (1.0 / 30.0);
            // Arms "size" for learning and gives one mapping, CC 74 to "decay".
            panel.setMidiLearnState ("size", { { 74, "decay" } });
            // The hover flag is set directly on the control whose key is "mix".
            for (auto& c : panel.getControls())
                if (c->key == "mix")
                    c->hovered = true;

            for (float scale : { 1.0f, 2.0f })
                writeSnapshot (panel, folder, "panel-busy", scale);
        });
    }
}
