/*
 * Tests how editor links pass on the results of one shared update checker. Each Editor records
 * what its link's callbacks deliver. The Links fixture replaces the checker's HTTP call with a map
 * of signed feeds keyed by address, and counts the requests it receives. A test picks a feed by
 * writing its address into the settings and starts a check through a link or the checker itself.
 * It then pumps the message loop until every editor has heard the expected number of changes and
 * the update-check slot is idle.
 */
#include "FeedFixture.h"
#include "Patience.h"
#include "ScratchHome.h"

#include "services/EditorLink.h"
#include "services/OnlineJobs.h"
#include "services/Settings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <map>

using namespace zelk::online;
using namespace feedtest;

namespace
{
    // What one editor was told.
    struct Editor
    {
        // Passing false for wantsAlerts leaves onUpdateAvailable unset, so the critical-update
        // test can show that an editor with no alert callback does not use up the announcement.
        explicit Editor (UpdateChecker& checker, bool wantsAlerts = true) : link (checker)
        {
            // Counts one per notification, so after n finished checks waitForResult expects
            // exactly n.
            link.onUpdateChanged = [this] { ++changed; };
            link.onStatus = [this] (const juce::String& s) { statuses.add (s); };
            if (wantsAlerts)
                link.onUpdateAvailable = [this] (const UpdateInfo& info) { alerts.add (info.latest); };
        }

        EditorLink link;
        int changed = 0;
        juce::StringArray statuses, alerts;
    };

    struct Links : ::testing::Test
    {
        UpdateChecker checker;
        // operator[] inserts an empty string for an address with no entry, so a feed such as
        // unreachable.json answers with an empty body.
        std::map<juce::String, juce::String> feeds; // answer by feed address
        int requests = 0;

        void SetUp() override
        {
            servicestest::freshInstall();
            // The checker verifies with the public half of the same throw-away key that sign()
            // uses below, so the three feeds in the map pass its signature check.
            checker.publicKey = testKey().publicKey;
            checker.httpRequest = [this] (const juce::URL& url, const juce::String&, int) {
                ++requests;
                // The key is the URL text without its parameters, which matches the addresses
                // useFeed writes.
                const auto& text = feeds[url.toString (false)];
                return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            };

            // The normal and critical feeds name the same version and differ only in the critical
            // flag; current.json names the version the up-to-date status text quotes.
            feeds["https://feed.test/normal.json"] = sign (feedJson ("1.0.10"));
            feeds["https://feed.test/critical.json"] = sign (feedJson ("1.0.10", "QUARNE", true));
            feeds["https://feed.test/current.json"] = sign (feedJson ("1.0.2"));
        }

        void TearDown() override
        {
            stopAllJobs();
            servicestest::freshInstall();
        }

        void useFeed (const juce::String& name)
        {
            zelk::settings::modify ([name] (juce::PropertiesFile& f) {
                f.setValue ("updateUrl", "https://feed.test/" + name);
                f.setValue ("lastUpdateCheck", "0");
            });
        }

        // Runs the message loop until every editor heard the check.
        void waitForResult (std::initializer_list<const Editor*> editors, int expectedChanges)
        {
            // The loop stops early once the counts are reached, but the assertion below demands
            // exact equality, so an extra notification fails the test as well.
            const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) quarne::test::kStallMs;
            while (juce::Time::getMillisecondCounter() < stalled)
            {
                bool all = true;
                for (auto* e : editors)
                    all = all && e->changed >= expectedChanges;
                // The loop also waits for the update-check slot to be free, because startJob
                // refuses a busy slot and the next check could otherwise be dropped.
                if (all && ! isJobRunning (kUpdateCheckSlot))
                    break;
                // Callbacks are delivered on the message thread, so the loop runs dispatch in 10
                // ms steps while it waits.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            }
            for (auto* e : editors)
                ASSERT_EQ (e->changed, expectedChanges);
        }
    };
}

TEST_F (Links, ManualCheckEndsInAStatusTextOrTheUpdateAlert)
{
    Editor editor (checker);

    // A null status or alert means that array must stay empty for that case.
    struct Case { const char* feed; const char* status; const char* alert; };
    const Case cases[] = {
        { "current.json", "You're up to date: QUARNE 1.0.2 is the latest version.", nullptr },
        { "unreachable.json", "Could not check for updates. Check the connection and try again later.", nullptr },
        { "normal.json", nullptr, "1.0.10" },
    };

    int checks = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.feed);
        editor.statuses.clear();
        editor.alerts.clear();
        useFeed (c.feed);

        editor.link.checkNow();
        // The change count grows by one per check over all cases, so the third case waits for
        // changed == 3.
        waitForResult ({ &editor }, ++checks);

        EXPECT_EQ (editor.statuses, c.status != nullptr ? juce::StringArray (c.status) : juce::StringArray());
        EXPECT_EQ (editor.alerts, c.alert != nullptr ? juce::StringArray (c.alert) : juce::StringArray());
    }
}

TEST_F (Links, AutomaticCheckOnlyRefreshesTheBadgeForANormalUpdate)
{
    Editor editor (checker);
    useFeed ("normal.json");
    // The badge is empty before any check has run.
    EXPECT_EQ (updateBadgeText (checker), "");

    editor.link.opened();
    waitForResult ({ &editor }, 1);

    EXPECT_TRUE (editor.statuses.isEmpty());
    EXPECT_TRUE (editor.alerts.isEmpty());
    EXPECT_EQ (updateBadgeText (checker), "UPDATE 1.0.10");
    // badgeKind gives 3 for an update badge; LinkTexts shows it gives 0 for empty text.
    EXPECT_EQ (badgeKind (updateBadgeText (checker)), 3);
    EXPECT_EQ (requests, 1);

    // Later editors do not start another automatic check.
    Editor second (checker);
    // After this second opened() the dispatch loop runs for 50 ms, so a second automatic request
    // would have time to show up in the count.
    second.link.opened();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (requests, 1);
}

TEST_F (Links, ACriticalUpdateIsAnnouncedOnceToAnEditorThatCanShowIt)
{
    useFeed ("critical.json");

    // An editor without an alert callback does not use up the announcement.
    {
        // This editor leaves scope before the next check, so only the later editor can take the
        // announcement.
        Editor silent (checker, false);
        silent.link.opened();
        waitForResult ({ &silent }, 1);
    }
    EXPECT_TRUE (checker.criticalToAnnounce());

    Editor editor (checker);
    // The check is started on the checker rather than through a link, so no editor asked for it.
    // The alert still arrives because the update is critical.
    checker.checkNow();
    waitForResult ({ &editor }, 1);
    EXPECT_EQ (editor.alerts, juce::StringArray ({ "1.0.10" }));
    EXPECT_TRUE (editor.statuses.isEmpty());

    // The next check of the same version is quiet.
    checker.checkNow();
    // A second change arrives, but the alert count stays at one for the same version.
    waitForResult ({ &editor }, 2);
    EXPECT_EQ (editor.alerts.size(), 1);
}

TEST_F (Links, OnlyTheEditorThatAskedShowsTheOutcome)
{
    Editor first (checker), second (checker);
    useFeed ("current.json");

    // Both editors are notified of the change, but only first, whose link started the check, gets
    // a status.
    first.link.checkNow();
    waitForResult ({ &first, &second }, 1);

    EXPECT_EQ (first.statuses.size(), 1);
    EXPECT_TRUE (second.statuses.isEmpty());
    EXPECT_TRUE (first.alerts.isEmpty() && second.alerts.isEmpty());

    // The wish is used up by that one result.
    checker.checkNow();
    // A check no editor asked for adds no status to first.
    waitForResult ({ &first, &second }, 2);
    EXPECT_EQ (first.statuses.size(), 1);
}

TEST (LinkTexts, BadgeAndStatusTexts)
{
    EXPECT_EQ (badgeText (true, "1.0.10"), "UPDATE 1.0.10");
    // An update with no version text gives no badge.
    EXPECT_EQ (badgeText (true, ""), "");
    EXPECT_EQ (badgeText (false, "1.0.10"), "");
    EXPECT_EQ (badgeKind (""), 0);
    EXPECT_EQ (badgeKind ("UPDATE 2.0"), 3);

    EXPECT_EQ (updateStatusText (kUpdateFound), "");
    // Both the not-checked state and the failed state map to the same retry text.
    for (auto state : { kNotChecked, kCheckFailed })
        EXPECT_EQ (updateStatusText (state), "Could not check for updates. Check the connection and try again later.");
}
