#pragma once

// The editor of a real processor in a top-level window of its own on the
// display, as a host shows it, with settings that open nothing by themselves.

#include "editor/QuarneEditor.h"
#include "services/Settings.h"

namespace quarne::test
{
    // No quick start at start-up, no update check, nothing hidden.
    inline void quietSettings()
    {
        zelk::settings::modify ([] (juce::PropertiesFile& f) {
            f.setValue ("checkForUpdates", false);
            f.setValue ("quickStartShown", true);
            f.setValue ("quickStartAtStartup", false);
            f.setValue ("presetKeepOpen", false);
            f.setValue ("showHiddenPresets", false);
            f.setValue ("hiddenPresets", juce::String());
            // A manual check asks here: nothing listens, so it fails at once.
            f.setValue ("updateUrl", "http://127.0.0.1:9/feed.json");
        });
    }

    struct EditorWindow : juce::Component
    {
        explicit EditorWindow (QuarneEditor& e)
        {
            addAndMakeVisible (e);
            setSize (e.getWidth(), e.getHeight());
            addToDesktop (0);
            setVisible (true);
        }
    };
}
