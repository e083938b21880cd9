/*
 * Tests the update checker against a local feed server that serves signed JSON feeds. The tests
 * cover version comparison, rejection of bad signatures and formats, redirect and size limits,
 * timeouts, the daily throttle, the automatic-check setting, the one-job-at-a-time rule,
 * critical-update marks, and the URL and text helpers. The UpdateCheck fixture starts from
 * freshInstall and builds a checker with the test public key and a request function bound to short
 * limits. It also publishes two feeds. checkAt writes updateUrl and then forces a check, so each
 * call reads the URL it names.
 */
#include "FailingWrites.h"
#include "FeedFixture.h"
#include "Patience.h"
#include "ScratchHome.h"

#include "services/Log.h"
#include "services/OnlineJobs.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace zelk::online;
using namespace feedtest;

namespace
{
    // Short limits so that stalls end quickly; production keeps 5000 ms.
    RequestLimits testLimits()
    {
        RequestLimits limits;
        // These give a 1000 ms connect limit and a 1500 ms total limit, which makes kEndsWithinMs
        // 15000 ms.
        limits.connectTimeoutMs = 1000;
        limits.totalTimeoutMs = 1500;
        return limits;
    }

    // A check ends because of its limits: well within ten times them, however
    // slow the machine, where with no limit it would last far longer.
    const double kEndsWithinMs = 10.0 * testLimits().totalTimeoutMs;

    // Waits until the server has had a request for the path.
    bool requested (const FeedServer& server, const juce::String& path)
    {
        // Polls every 10 ms for at most kStallMs, and returns false if the server never counted a
        // request for the path.
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) quarne::test::kStallMs;
        while (server.requestCount (path) == 0 && juce::Time::getMillisecondCounter() < stalled)
            juce::Thread::sleep (10);
        // Reads the count again after the loop, so a request that lands right at the deadline
        // still counts.
        return server.requestCount (path) > 0;
    }

    void setSetting (const juce::String& key, const juce::var& value)
    {
        // Goes through settings::modify, the same path the checker and the writers use.
        zelk::settings::modify ([key, value] (juce::PropertiesFile& f) { f.setValue (key, value); });
    }

    juce::int64 lastCheck()
    {
        // The stamp is stored as a string of milliseconds; a missing key reads as 0.
        return zelk::settings::get()->getValue ("lastUpdateCheck", "0").getLargeIntValue();
    }

    struct UpdateCheck : ::testing::Test
    {
        FeedServer server;
        // Held by pointer so that TearDown can destroy it after the background jobs have stopped.
        std::unique_ptr<UpdateChecker> checker;

        void SetUp() override
        {
            servicestest::freshInstall();
            checker = std::make_unique<UpdateChecker>();
            checker->publicKey = testKey().publicKey;
            // Ignores the timeout the checker passes as the third argument and applies testLimits,
            // so a stall ends within 1.5 s instead of the production limits.
            checker->httpRequest = [] (const juce::URL& url, const juce::String& body, int) {
                return httpRequest (url, body, testLimits());
            };

            // With the current version at 1.0.2 (as the user agent shows), the first feed is up to
            // date and the second is an update.
            server.put ("uptodate.json", sign (feedJson ("1.0.2")));
            server.put ("newer.json", sign (feedJson ("1.0.10")));
        }

        void TearDown() override
        {
            // Stops background jobs before the checker they work for is destroyed.
            stopAllJobs();
            checker.reset();
            servicestest::freshInstall();
        }

        // Forced check of the feed at this path.
        UpdateState checkAt (const juce::String& url)
        {
            setSetting ("updateUrl", url);
            // Forcing skips the once-a-day limit that TheFeedIsAskedAtMostOnceADayUnlessForced
            // tests.
            checker->check (true);
            return checker->state();
        }
    };
}

TEST_F (UpdateCheck, VerifiedAnswersGiveTheStateAndResult)
{
    struct Case { const char* latest; const char* current; UpdateState state; };
    // Versions compare piece by piece as numbers: 1.0.10 beats 1.0.2 because 10 > 2, and 1.1
    // equals 1.1.0 because the missing piece counts as 0.
    const Case cases[] = {
        { "1.0.2", "1.0.2", kUpToDate },
        { "1.0.10", "1.0.2", kUpdateFound },
        { "1.0.10", "1.0.9", kUpdateFound },
        { "1.0.9", "1.0.10", kUpToDate },
        { "1.1", "1.1.0", kUpToDate },
        { "2.0-beta", "1.0.2", kUpdateFound },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.latest) + " against " + c.current);
        // Each case replaces the content at the same path, so the forced check reads the new feed.
        server.put ("feed.json", sign (feedJson (c.latest)));
        checker->currentVersion = c.current;

        EXPECT_EQ (checkAt (server.url ("feed.json")), c.state);
        EXPECT_EQ (checker->updateAvailable(), c.state == kUpdateFound);

        const auto info = checker->result();
        if (c.state == kUpdateFound)
        {
            EXPECT_EQ (info.latest, c.latest);
            EXPECT_EQ (info.released, "2026-11-16");
            EXPECT_EQ (info.download, "https://www.zelkdsp.com/download/quarne-" + juce::String (c.latest) + ".exe");
            EXPECT_EQ (info.notes, juce::StringArray ({ "Faster loading", "Fixed \"FREEZE\" clicks" }));
            EXPECT_FALSE (info.critical);
        }
        else
        {
            // An up-to-date answer leaves no version, link or notes in the result.
            EXPECT_TRUE (info.latest.isEmpty() && info.download.isEmpty() && info.notes.isEmpty());
        }
    }

    // Every request names the product, its version and the system.
    for (const auto& line : server.requests())
        EXPECT_EQ (line.fromFirstOccurrenceOf ("\t", false, false), userAgent());
    EXPECT_TRUE (userAgent().startsWith ("QUARNE/1.0.2 ("));
}

TEST_F (UpdateCheck, EveryBadAnswerFailsAndKeepsTheLastResult)
{
    const auto good = sign (feedJson ("1.0.10"));
    // The signature is taken from a good feed so that the entries below can tamper with it or with
    // the signed text.
    const auto sig = juce::JSON::parse (good).getProperty ("sig", {}).toString();

    // A wrong product fails, and so does the right name in lower case. badsig edits the version
    // after signing, junksig appends to the signature, and malformed drops the closing characters.
    server.put ("product.json", sign (feedJson ("1.0.10", "OTHER")));
    server.put ("product-case.json", sign (feedJson ("1.0.10", "quarne")));
    server.put ("unsigned.json", feedJson ("1.0.10"));
    server.put ("badsig.json", good.replace ("1.0.10\"", "1.0.11\""));
    server.put ("junksig.json", good.replace (sig, sig + " junk"));
    server.put ("malformed.json", good.dropLastCharacters (3));
    server.put ("nolatest.json", sign (R"({"product": "QUARNE", "released": "2026-11-16"})"));
    server.put ("emptylatest.json", sign (feedJson ("")));
    server.put ("letterlatest.json", sign (feedJson ("v2.0")));
    server.put ("numberlatest.json", sign (R"({"product": "QUARNE", "latest": 2})"));
    // Signatures of 1 MiB and of 10000 characters, and 60000 unclosed brackets.
    server.put ("bigsig.json", good.replace (sig, juce::String::repeatedString ("a", 1 << 20)));
    server.put ("longsig.json", good.replace (sig, juce::String::repeatedString ("a", 10000)));
    server.put ("nested.json", "{\"a\": " + juce::String::repeatedString ("[", 60000) + "}");

    const juce::String failing[] = {
        server.url ("product.json"), server.url ("product-case.json"), server.url ("unsigned.json"),
        server.url ("badsig.json"), server.url ("junksig.json"), server.url ("malformed.json"),
        server.url ("nolatest.json"), server.url ("emptylatest.json"), server.url ("letterlatest.json"),
        server.url ("numberlatest.json"), server.url ("bigsig.json"), server.url ("longsig.json"),
        server.url ("nested.json"), server.url ("html"), server.url ("status/404"), server.url ("status/500"),
        server.url ("missing.json"), server.url ("redirect/6/newer.json"), server.url ("big"),
        server.url ("deep/100000"), server.url ("deep/60000"), server.refusedUrl(),
        "http://192.0.2.1/updates/quarne.json", // plain http away from this machine: never asked
        "ftp://127.0.0.1/updates/quarne.json",
    };

    // A good result comes first, so that each failure below can be shown to keep it.
    ASSERT_EQ (checkAt (server.url ("newer.json")), kUpdateFound);

    for (const auto& url : failing)
    {
        SCOPED_TRACE (url);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (checkAt (url), kCheckFailed);
        // Each failure must end within 15000 ms, whatever the server does.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, kEndsWithinMs);

        // The last good result, 1.0.10, survives every failed check.
        EXPECT_TRUE (checker->updateAvailable());
        EXPECT_EQ (checker->result().latest, "1.0.10");
    }

    EXPECT_EQ (server.requestCount ("redirect/1/newer.json"), 1); // five redirects were followed
    EXPECT_EQ (server.requests().joinIntoString ("\n").contains ("192.0.2.1"), false);
}

TEST_F (UpdateCheck, FiveRedirectsAreFollowed)
{
    // Five hops end at the feed, which is asked for once.
    EXPECT_EQ (checkAt (server.url ("redirect/5/uptodate.json")), kUpToDate);
    EXPECT_EQ (server.requestCount ("uptodate.json"), 1);
}

TEST_F (UpdateCheck, StalledAndDrippingServersEndWithinTheRequestLimit)
{
    // Dripped whole, it would take over half a minute.
    server.put ("drip.json", sign (feedJson ("1.0.10")) + juce::String::repeatedString (" ", 3000));

    for (const auto& path : { "stall", "drip/drip.json" })
    {
        SCOPED_TRACE (path);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (checkAt (server.url (path)), kCheckFailed);
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        // At least 900 ms, just under the 1000 ms connect limit, shows that the check ended on a
        // limit and did not fail at once.
        EXPECT_GE (took, 900.0);
        EXPECT_LT (took, kEndsWithinMs);
    }
}

TEST_F (UpdateCheck, ARequestEndsWhenItsJobIsAskedToExit)
{
    // Production limits: only the exit request can end the stall early.
    checker->httpRequest = [] (const juce::URL& url, const juce::String& body, int timeoutMs) {
        return httpRequest (url, body, timeoutMs);
    };
    setSetting ("updateUrl", server.url ("stall"));
    // With one live instance, releaseInstance releases the last one. The expectations below show
    // that this asks the running check to exit.
    liveInstances = 1;

    ASSERT_TRUE (checker->checkNow());
    // Waits until the server is holding the stalled request before the exit is asked for.
    ASSERT_TRUE (requested (server, "stall"));
    ASSERT_EQ (server.requestCount ("stall"), 1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    releaseInstance();
    // Must end before the production connect limit, which only the exit request can do.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, RequestLimits().connectTimeoutMs) << "before the production limits";
    EXPECT_FALSE (isJobRunning (kUpdateCheckSlot));
    EXPECT_EQ (checker->state(), kCheckFailed);
}

TEST_F (UpdateCheck, TheFeedIsAskedAtMostOnceADayUnlessForced)
{
    setSetting ("updateUrl", server.url ("newer.json"));

    // The first unforced check asks the feed and stamps lastUpdateCheck within a minute of now.
    EXPECT_TRUE (checker->check (false));
    EXPECT_EQ (server.requestCount ("newer.json"), 1);
    const auto stamp = lastCheck();
    EXPECT_NEAR ((double) stamp, (double) juce::Time::currentTimeMillis(), 60000.0);

    // The second unforced check returns true without making a new request.
    EXPECT_TRUE (checker->check (false));
    EXPECT_EQ (server.requestCount ("newer.json"), 1);

    // Within a day, a new process shows nothing until the user asks.
    UpdateChecker fresh;
    fresh.publicKey = testKey().publicKey;
    // A stamp one second old makes a new checker return false and stay kNotChecked, with no
    // request.
    setSetting ("lastUpdateCheck", juce::String (juce::Time::currentTimeMillis() - 1000));
    EXPECT_FALSE (fresh.check (false));
    EXPECT_EQ (fresh.state(), kNotChecked);
    EXPECT_EQ (server.requestCount ("newer.json"), 1);

    EXPECT_TRUE (checker->check (true));
    EXPECT_EQ (server.requestCount ("newer.json"), 2);

    // A day later it asks again.
    setSetting ("lastUpdateCheck", juce::String (juce::Time::currentTimeMillis() - kCheckIntervalMs - 1000));
    checker->check (false);
    EXPECT_EQ (server.requestCount ("newer.json"), 3);

    // A time in the future (a clock set back) does not block checks forever.
    setSetting ("lastUpdateCheck", juce::String (juce::Time::currentTimeMillis() + 10 * kCheckIntervalMs));
    checker->check (false);
    EXPECT_EQ (server.requestCount ("newer.json"), 4);

    // The time is written before the request, so a failure also waits a day.
    setSetting ("updateUrl", server.url ("status/500"));
    setSetting ("lastUpdateCheck", "0");
    checker->check (false);
    EXPECT_GT (lastCheck(), 0);
    checker->check (false);
    EXPECT_EQ (server.requestCount ("status/500"), 1);
}

TEST_F (UpdateCheck, AutomaticCheckObeysTheSettingAndRunsOncePerProcess)
{
    setSetting ("updateUrl", server.url ("newer.json"));
    // Counts the checker's change messages; counter is a local that the checker's listener list
    // points to.
    int messages = 0;

    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter (messages);
    checker->addChangeListener (&counter);

    // Runs the message loop 10 ms at a time until enough messages have arrived or kStallMs has
    // passed.
    auto pumpUntil = [&] (int wanted) {
        const auto stalled = juce::Time::getMillisecondCounter() + (juce::uint32) quarne::test::kStallMs;
        while (messages < wanted && juce::Time::getMillisecondCounter() < stalled)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return messages >= wanted;
    };

    UpdateChecker::setCheckForUpdates (false);
    EXPECT_FALSE (UpdateChecker::checkForUpdates());
    // With the setting off, checkIfDue starts nothing.
    EXPECT_FALSE (checker->checkIfDue());

    // A manual check still runs.
    ASSERT_TRUE (checker->checkNow());
    ASSERT_TRUE (pumpUntil (1));
    EXPECT_EQ (server.requestCount ("newer.json"), 1);

    // Turned on later, the first editor's check still runs, once.
    UpdateChecker::setCheckForUpdates (true);
    setSetting ("lastUpdateCheck", "0");
    // Waits for the manual check's job to finish; while it ran, a new check would do nothing.
    while (isJobRunning (kUpdateCheckSlot))
        juce::Thread::sleep (1);
    ASSERT_TRUE (checker->checkIfDue());
    ASSERT_TRUE (pumpUntil (2));
    EXPECT_EQ (server.requestCount ("newer.json"), 2);

    setSetting ("lastUpdateCheck", "0");
    // A second checkIfDue in the same process returns false even with the stamp reset, and the
    // earlier result stays.
    EXPECT_FALSE (checker->checkIfDue());
    EXPECT_EQ (checker->state(), kUpdateFound);

    // Removed before counter goes out of scope, since the checker lives on until TearDown.
    checker->removeChangeListener (&counter);
}

TEST_F (UpdateCheck, ASecondCheckWhileOneRunsDoesNothing)
{
    // Production limits: the stall outlasts the second check however slow the machine.
    checker->httpRequest = [] (const juce::URL& url, const juce::String& body, int timeoutMs) {
        return httpRequest (url, body, timeoutMs);
    };
    setSetting ("updateUrl", server.url ("stall"));
    ASSERT_TRUE (checker->checkNow());
    ASSERT_TRUE (requested (server, "stall"));

    // While the stalled check holds the job, a second checkNow returns false and sends no request.
    EXPECT_FALSE (checker->checkNow());
    stopAllJobs();
    EXPECT_EQ (server.requestCount ("stall"), 1);
}

TEST_F (UpdateCheck, ACriticalUpdateIsToBeAnnouncedOncePerUser)
{
    server.put ("critical.json", sign (feedJson ("1.0.10", "QUARNE", true)));
    ASSERT_EQ (checkAt (server.url ("critical.json")), kUpdateFound);
    EXPECT_TRUE (checker->result().critical);

    EXPECT_TRUE (checker->criticalToAnnounce());
    EXPECT_TRUE (checker->criticalToAnnounce()); // asking marks nothing
    // Marking, not asking, is what stops a second announcement of the same version.
    checker->markCriticalAnnounced (checker->result());
    EXPECT_FALSE (checker->criticalToAnnounce());

    // Another process reads the mark from the settings file.
    zelk::settings::release();
    UpdateChecker other;
    other.publicKey = testKey().publicKey;
    other.check (true);
    EXPECT_FALSE (other.criticalToAnnounce());

    // A newer critical version is announced again.
    server.put ("critical.json", sign (feedJson ("1.0.11", "QUARNE", true)));
    other.check (true);
    EXPECT_TRUE (other.criticalToAnnounce());
}

// The mark made while the settings could not be saved is written with the
// next change, long after the result it was made from is gone.
TEST_F (UpdateCheck, ACriticalMarkThatCouldNotBeSavedIsWrittenLater)
{
    {
        // The result is on the heap and freed at the end of the block, so the later write cannot
        // draw on it.
        auto announced = std::make_unique<UpdateInfo>();
        announced->latest = "1.0.10";
        announced->critical = true;
        const quarne::test::ScopedFailingWrites failing;
        checker->markCriticalAnnounced (*announced);
    }

    // An unrelated change after the failure writes the pending mark with it; release and get then
    // read both back from the file.
    setSetting ("checkForUpdates", false);
    zelk::settings::release();
    EXPECT_TRUE (zelk::settings::get()->getBoolValue ("criticalShown_1.0.10", false));
    EXPECT_FALSE (zelk::settings::get()->getBoolValue ("checkForUpdates", true));
}

TEST (UpdateTexts, VersionsCompareNumericallyPieceByPiece)
{
    struct Case { const char* a; const char* b; int result; };
    // A suffix after the numbers is ignored ("2.0-beta" equals "2.0"), surrounding spaces are
    // trimmed, and an empty piece counts as 0 ("1..2" equals "1.0.2").
    const Case cases[] = {
        { "1.0.10", "1.0.9", 1 }, { "1.0.9", "1.0.10", -1 }, { "1.1", "1.1.0", 0 },
        { "2.0-beta", "2.0", 0 }, { " 1.0.2 ", "1.0.2", 0 }, { "1..2", "1.0.2", 0 },
        { "1.0.2", "1.0.2.1", -1 }, { "10", "9.9.9", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (compareVersions (c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST (UpdateTexts, OnlyHttpsDownloadsAndFeedsAreUsed)
{
    const std::pair<const char*, bool> downloads[] = {
        { "https://", false }, { "http://www.zelkdsp.com/x.exe", false }, { "ftp://host/x", false },
        { "HTTPS://a", true }, { "https://www.zelkdsp.com/quarne.exe", true }, { "", false },
        { "javascript:alert(1)", false },
    };
    for (const auto& [url, safe] : downloads)
    {
        UpdateInfo info;
        info.download = url;
        EXPECT_EQ (isSafeDownloadUrl (info), safe) << url;
    }

    const std::pair<const char*, bool> feeds[] = {
        { "https://www.zelkdsp.com/updates/quarne.json", true }, { "http://127.0.0.1:8080/f.json", true },
        { "http://localhost/f.json", true }, { "http://www.zelkdsp.com/updates/quarne.json", false },
        { "http://127.0.0.1.example.com/f.json", false }, { "file:///etc/passwd", false },
        { "https://", false }, { "", false },
    };
    for (const auto& [url, allowed] : feeds)
        EXPECT_EQ (isAllowedFeedUrl (juce::URL (url)), allowed) << url;

    EXPECT_TRUE (UpdateChecker::feedUrl().toString (false).startsWith ("https://"));
    EXPECT_TRUE (UpdateChecker::feedUrl().toString (false).endsWith ("/updates/quarne.json"));
}

TEST (UpdateTexts, UpdateLineNamesVersionDateAndNotes)
{
    UpdateInfo info;
    info.latest = "1.0.10";
    // Without a date or notes, the line is a single sentence.
    EXPECT_EQ (updateLine (info), "QUARNE 1.0.10 is available.");

    info.released = "2026-11-16";
    info.notes = { "Faster", "Fixes" };
    // Adds the date in parentheses, and puts each note on its own line after a bullet character.
    EXPECT_EQ (updateLine (info), juce::String::fromUTF8 ("QUARNE 1.0.10 (2026-11-16) is available.\n\xc2\xb7 Faster\n\xc2\xb7 Fixes"));
}

// The answer's bytes reach the feed reader as they came: a body that is no
// UTF-8 is a failed check.
TEST_F (UpdateCheck, AnAnswerThatIsNoUtf8IsAFailedCheck)
{
    auto body = sign (feedJson ("1.0.10")).toStdString();
    // Hands back the body's bytes unchanged. The lambda captures body by reference, so the later
    // edit is what the second check receives.
    checker->httpRequest = [&body] (const juce::URL&, const juce::String&, int) { return juce::MemoryBlock (body.data(), body.size()); };
    EXPECT_EQ (checkAt ("https://feed.test/quarne.json"), kUpdateFound);

    // Inserts three bytes that are not valid UTF-8 into the notes text. The log line shows that
    // the failure is reported as a UTF-8 error.
    body.insert (body.find ("\"Faster") + 7, "\xbb\xa6\x03");
    EXPECT_EQ (checkAt ("https://feed.test/quarne.json"), kCheckFailed);
    EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains ("Update check failed: answer is not UTF-8"));
}
