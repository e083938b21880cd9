#include "TestHome.h"

#include "presets/UserPresets.h"
#include "services/Settings.h"

#include <cstdlib>

namespace presets_test
{
namespace
{
    // Made before main runs, so that nothing reads the settings first.
    struct Home
    {
        Home()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("quarne-presets-tests", {}, false);
            folder.createDirectory();
            const auto path = folder.getFullPathName().toStdString();
            setenv ("HOME", path.c_str(), 1);
            for (const char* v : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
                setenv (v, (path + "/xdg").c_str(), 1);
        }

        ~Home() { folder.deleteRecursively(); }

        juce::File folder;
    };

    Home& home()
    {
        static Home h;
        return h;
    }

    [[maybe_unused]] const auto& early = home();
}

juce::File testHome() { return home().folder; }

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
