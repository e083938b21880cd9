// Points HOME (and the XDG folders) at a scratch folder before main runs, so
// that the settings, presets, logs and trash of the tests never touch the
// real user's files.
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
    struct ScratchHome
    {
        ScratchHome()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("quarne-platform-tests", {}, false);
            folder.createDirectory();
            const auto path = folder.getFullPathName().toStdString();
            setenv ("HOME", path.c_str(), 1);
            for (const char* v : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
                setenv (v, (path + "/xdg").c_str(), 1);
        }

        ~ScratchHome() { folder.deleteRecursively(); }

        juce::File folder;
    };

    const ScratchHome home;
}
