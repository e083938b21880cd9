/*
 * Makes one temporary home folder per test process, named by a fresh UUID under the temp
 * directory, points HOME and the XDG folder variables at it before main runs, and deletes it with
 * its contents when statics are destroyed at exit.
 */
#include "ScratchHome.h"

#include <cstdlib>

namespace
{
    struct Home
    {
        Home()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("quarne-tests-" + juce::Uuid().toString());
            folder.createDirectory();
            const auto path = folder.getFullPathName().toStdString();
            setenv ("HOME", path.c_str(), 1);
            // All four XDG variables share one xdg subfolder, which is not created here.
            for (const char* v : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
                setenv (v, (path + "/xdg").c_str(), 1);
        }

        ~Home() { folder.deleteRecursively(); }

        juce::File folder;
    };

    Home& home()
    {
        // A function-local static, so the early initialiser and scratchHome() get the same Home,
        // built once, whichever runs first.
        static Home h;
        return h;
    }

    // Made before main runs, so that nothing reads the settings first.
    [[maybe_unused]] const auto& early = home();
}

namespace quarne::test
{
    juce::File scratchHome() { return home().folder; }
}
