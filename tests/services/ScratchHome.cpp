#include "ScratchHome.h"

#include "../support/ScratchHome.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

namespace servicestest
{
    namespace
    {
        struct SettingsCleanUp : ::testing::Environment
        {
            void TearDown() override
            {
                zelk::settings::release();

                // The settings' inter-process lock file, named after this
                // run's settings file, lies outside the scratch home.
                const auto lockName = "ZelkDSP-QUARNE-settings-"
                                    + juce::String::toHexString (zelk::settings::file().getFullPathName().hashCode64());
                for (auto folder : { "/var/tmp", "/tmp" })
                    juce::File (folder).getChildFile (lockName).deleteFile();
            }
        };

        [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new SettingsCleanUp);
    }

    juce::File scratchHome()
    {
        return quarne::test::scratchHome();
    }

    void freshInstall()
    {
        zelk::settings::release();
        zelk::settings::folder().deleteRecursively();
    }
}
