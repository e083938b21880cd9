/*
 * Supports the service tests: a global test environment releases the settings object after all
 * tests.
 */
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
            void TearDown() override { zelk::settings::release(); }
        };

        [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new SettingsCleanUp);
    }

    juce::File scratchHome()
    {
        return quarne::test::scratchHome();
    }

    void freshInstall()
    {
        // Releasing first lets the release save before the folder is deleted, so no settings file
        // is written back afterwards.
        zelk::settings::release();
        zelk::settings::folder().deleteRecursively();
    }
}
