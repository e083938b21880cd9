/*
 * Test helpers: the scratch home folder, and a reset that deletes the user preset folder and
 * removes the four preset-list keys from the settings.
 */
#include "TestHome.h"

#include "ScratchHome.h"

#include "presets/UserPresets.h"
#include "services/Settings.h"

namespace presets_test
{
juce::File testHome() { return quarne::test::scratchHome(); }

void resetPresetState()
{
    sotrand::presets::presetFolder().deleteRecursively();
    zelk::settings::modify ([] (juce::PropertiesFile& f)
    {
        for (const char* key : { "favourites", "recentPresets", "hiddenPresets", "showHiddenPresets" })
            f.removeValue (key);
    });
}
}
