#include "ScratchHome.h"

#include "services/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace servicestest
{
    namespace
    {
        juce::File& home()
        {
            static juce::File h;
            return h;
        }

        struct ScratchHomeEnvironment : ::testing::Environment
        {
            void SetUp() override
            {
                // Unique, because test processes run side by side.
                auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("quarne-services-test-" + juce::Uuid().toString());
                home() = root.getChildFile ("home");
                ASSERT_TRUE (home().createDirectory().wasOk());

                setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
                setenv ("XDG_CONFIG_HOME", home().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
                setenv ("XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
                unsetenv ("XDG_CACHE_HOME");
            }

            void TearDown() override
            {
                zelk::settings::release();
                home().getParentDirectory().deleteRecursively();

                // The settings' inter-process lock file, named after this
                // run's settings file.
                const auto lockName = "ZelkDSP-QUARNE-settings-"
                                    + juce::String::toHexString (zelk::settings::file().getFullPathName().hashCode64());
                for (auto folder : { "/var/tmp", "/tmp" })
                    juce::File (folder).getChildFile (lockName).deleteFile();
            }
        };

        [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new ScratchHomeEnvironment);
    }

    juce::File scratchHome()
    {
        return home();
    }

    void freshInstall()
    {
        zelk::settings::release();
        zelk::settings::folder().deleteRecursively();
    }
}
