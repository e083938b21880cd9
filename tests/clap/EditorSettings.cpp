/*
 * Gives the test process a home folder of its own, made in a fresh temporary directory with HOME
 * and the XDG folders pointing into it, and removed at exit. The one shared Home is made on first
 * use, which the early reference forces before main. writeSettingsIn writes settings.xml under
 * that home with the update check off and quickStartShown as asked.
 */
#include "EditorSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace clap_test
{
namespace
{
    namespace fs = std::filesystem;

    bool writeSettingsIn (const fs::path& home, bool quickStartShown)
    {
        const auto dir = home / "Zelk DSP" / "QUARNE";
        std::error_code error;
        // A failure here goes unreported; the stream below then fails to open, so good() returns
        // false.
        fs::create_directories (dir, error);
        std::ofstream file (dir / "settings.xml", std::ios::trunc);
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
             << "<VALUE name=\"checkForUpdates\" val=\"0\"/>"
             << (quickStartShown ? "<VALUE name=\"quickStartShown\" val=\"1\"/>" : "")
             << "</PROPERTIES>\n";
        return file.good();
    }

    struct Home
    {
        Home()
        {
            std::string pattern = (fs::temp_directory_path() / "quarne-clap-gui-XXXXXX").string();
            // mkdtemp fills in the XXXXXX in place. On failure folder stays empty, HOME keeps its
            // value, and no settings are written.
            if (mkdtemp (pattern.data()) == nullptr)
                return;
            folder = pattern;
            setenv ("HOME", folder.c_str(), 1);
            for (const char* v : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
                setenv (v, (folder / "xdg").c_str(), 1);
            writeSettingsIn (folder, true);
        }

        ~Home()
        {
            std::error_code ignored;
            if (! folder.empty())
                fs::remove_all (folder, ignored);
        }

        fs::path folder;
    };

    Home& home()
    {
        static Home h;
        return h;
    }

    [[maybe_unused]] const auto& early = home();
}

bool writeEditorSettings (bool quickStartShown)
{
    // With no home folder this returns false without touching the real HOME.
    return ! home().folder.empty() && writeSettingsIn (home().folder, quickStartShown);
}
} // namespace clap_test
