// The editor opened, as a host opens it, over a settings file that another
// program, a mishap or someone meaning harm left: a pipe held the opening for
// good, crowded files made it take seconds. Also run under AddressSanitizer.

#include <gtest/gtest.h>

#include "DesktopTools.h"
#include "HangGuard.h"
#include "HostileSettings.h"
#include "processor/QuarneProcessor.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
    using namespace quarne::test;

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The processor and its editor on the display.
    struct Opened
    {
        Opened()
        {
            if (editor != nullptr)
            {
                editor->addToDesktop (0);
                editor->setVisible (true);
            }
        }

        QuarneProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    };

    struct Opening
    {
        std::unique_ptr<Opened> opened;
        double ms = 0; // of processor time on this thread
        bool stalled = false;
    };

    // Opens the editor from a fresh start, as the first instance of a host
    // process does: the settings are read anew. A reader that waits on a pipe
    // nobody writes is fed once the deadline has passed, so that it fails the
    // case rather than hang the run.
    Opening openEditor()
    {
        std::atomic<bool> done { false }, stalled { false };
        const auto path = zelk::settings::file().getFullPathName().toStdString();
        std::thread feeder ([&] {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) kStallMs;
            while (! done)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
                if (juce::Time::getMillisecondCounter() < end || entryType (zelk::settings::file()) != S_IFIFO)
                    continue;
                stalled = true;
                if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close (fd);
            }
        });

        Opening o;
        const auto start = threadCpuMs();
        o.opened = std::make_unique<Opened>();
        o.ms = threadCpuMs() - start;
        done = true;
        feeder.join();
        o.stalled = stalled;
        return o;
    }

    // The settings file of a fresh install, made by the case.
    void freshSettings (const SettingsCase& c)
    {
        zelk::settings::release();
        zelk::settings::folder().deleteRecursively();
        ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());
        ASSERT_TRUE (c.make (zelk::settings::file()));
    }

    juce::Array<juce::File> setAsideFiles()
    {
        return zelk::settings::folder().findChildFiles (juce::File::findFiles, false, "settings.bad-*.xml");
    }
}

// Each opening costs about what it costs over a plain settings file near the
// byte cap (the most a good file may cost); a refused file is kept aside and
// logged, and the editor opens on the defaults.
TEST (EditorOverHostileSettings, OpensAtTheCostOfAPlainFileAndKeepsTheFileAside)
{
    // The defaults ask for the update check: it fails at once, never
    // reaching the network, and the first opening takes the process's one check.
    auto& checker = zelk::online::UpdateChecker::instance();
    checker.httpRequest = [] (const juce::URL&, const juce::String&, int) { return juce::MemoryBlock(); };

    const auto plain = plainSettingsNearTheCap();
    {
        // The first opening of a process pays for more than the settings.
        freshSettings (plain);
        auto warm = openEditor();
        ASSERT_NE (warm.opened->editor, nullptr);
        EXPECT_TRUE (waitFor ([&] { return checker.state() == zelk::online::kCheckFailed; }));
        pump (200);
    }

    const SettingsCase cases[] = {
        plain,
        settingsPipe(),
        settingsWithAttributesOnOneValue(),
        settingsWithAttributesOnEachValue(),
        settingsCrowdedWithinTheByteCap(),
        plain,
    };

    double plainMs = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshSettings (c);
        const auto made = entryType (zelk::settings::file());

        const auto o = openEditor();
        EXPECT_FALSE (o.stalled) << "the opening waited on the pipe until it was fed";
        ASSERT_NE (o.opened->editor, nullptr);
        EXPECT_TRUE (o.opened->editor->isShowing());

        const auto kept = setAsideFiles();
        if (c.read)
        {
            EXPECT_TRUE (kept.isEmpty());
            EXPECT_EQ (zelk::settings::get()->getValue ("favourites"), "U:Old");
        }
        else
        {
            EXPECT_EQ (kept.size(), 1);
            for (const auto& k : kept)
            {
                EXPECT_EQ (entryType (k), made) << "the file itself is kept aside";
                EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains (k.getFileName()));
            }
            EXPECT_FALSE (zelk::settings::get()->containsKey ("favourites")) << "the defaults";
        }

        if (plainMs == 0)
            plainMs = o.ms;
        else
            EXPECT_LE (o.ms, 2.0 * plainMs) << "ms of processor time, against " << plainMs << " over a plain file";
    }
}
