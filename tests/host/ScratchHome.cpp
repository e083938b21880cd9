// Points HOME (and the XDG folders) at a scratch folder before main runs: the
// loaded plug-in writes its settings, presets and log there, never into the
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
                         .getNonexistentChildFile ("quarne-vst3-host-tests", {}, false);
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
