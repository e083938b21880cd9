// The about card: its rows, its keys, and a check for updates that starts
// once and always gives its key back, however it ends.
#include "kit/AboutCard.h"
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/UrlOpener.h"
#include "services/EditorLink.h"

#include "MessageLoop.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

#include <cmath>

using overlaytest::runMessages;

namespace
{
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

    // Clicks a key as the user would (the click arrives as a message).
    void click (juce::Button& key)
    {
        key.triggerClick();
        ASSERT_TRUE (quarne::test::deliverPosted());
    }

    struct Card : ::testing::Test
    {
        zelk::AboutUpdate state;
        int checks = 0, manuals = 0;
        std::vector<std::function<void (const juce::String&)>> completions;
        juce::StringArray opened;
        zelk::UrlOpener previous;

        void SetUp() override
        {
            previous = zelk::urlOpener();
            zelk::urlOpener() = [this] (const juce::URL& url) { opened.add (url.toString (false)); return true; };
        }

        void TearDown() override { zelk::urlOpener() = previous; }

        zelk::AboutInfo info()
        {
            zelk::AboutInfo i;
            i.product = "QUARNE";
            i.tagline = "ALGORITHMIC SPACE REVERB";
            i.version = "1.0.2";
            i.build = 41;
            i.trademark = "QUARNE is a trademark.";
            i.manualUrl = "https://www.zelkdsp.com/quarne/manual";
            i.website = "https://www.zelkdsp.com";
            i.accent = juce::Colour (0xffd9b23a);
            i.update = [this] { return state; };
            i.openManual = [this] { ++manuals; };
            i.checkForUpdates = [this] (std::function<void (const juce::String&)> done) {
                ++checks;
                completions.push_back (std::move (done));
            };
            return i;
        }

        static juce::String updatesRow (const zelk::AboutCard& card) { return card.getRows().at (1).value; }
    };
}

TEST_F (Card, VersionRowLeavesOutBuildZero)
{
    struct Case { int build; const char* expected; };
    for (const auto& c : { Case { 41, "1.0.2 (build 41)" }, Case { 0, "1.0.2" }, Case { -3, "1.0.2" } })
    {
        auto i = info();
        i.build = c.build;
        zelk::AboutCard card (i);
        ASSERT_EQ (card.getRows().size(), 2u);
        EXPECT_EQ (card.getRows()[0].label, "Version");
        EXPECT_EQ (card.getRows()[0].value, juce::String (c.expected) + dot + "64-bit");
        EXPECT_FALSE (card.getRows()[0].highlight);
        EXPECT_EQ (card.getRows()[1].label, "Updates");
    }
}

TEST_F (Card, UpdatesRowPutsCheckingFirstThenTheStateThenTheStatus)
{
    struct Case { const char* name; bool checking; int state; const char* status; const char* expected; bool highlight; };
    const Case cases[] = {
        { "checking hides a found update", true, 2, "", "Checking...", false },
        { "checking hides up to date", true, 1, "", "Checking...", false },
        { "update available", false, 2, "ignored", "Version 1.0.10 available", true },
        { "up to date", false, 1, "ignored", "Up to date", false },
        { "check failed", false, 3, "ignored", "Could not check", false },
        { "no state: the status text", false, 0, "You're up to date.", "You're up to date.", false },
        { "no state, no status", false, 0, "", "Not checked", false },
        { "an unknown state counts as none", false, 7, "", "Not checked", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        state = { c.state, c.state == 2 ? "1.0.10" : "" };
        completions.clear();
        zelk::AboutCard card (info());
        click (card.getCheckKey());
        ASSERT_EQ (completions.size(), 1u);
        if (! c.checking)
            completions[0] (c.status);

        EXPECT_EQ (updatesRow (card), c.expected);
        EXPECT_EQ (card.getRows()[1].highlight, c.highlight);
        EXPECT_EQ (card.getCheckKey().isEnabled(), ! c.checking);
    }
}

TEST_F (Card, ADoublePressStartsOneCheck)
{
    zelk::AboutCard card (info());
    click (card.getCheckKey());
    click (card.getCheckKey());
    EXPECT_EQ (checks, 1);
    EXPECT_TRUE (card.isChecking());
    EXPECT_FALSE (card.getCheckKey().isEnabled());

    completions[0] ("done");
    EXPECT_TRUE (card.getCheckKey().isEnabled());
    click (card.getCheckKey());
    EXPECT_EQ (checks, 2);

    // Without a check function the key does nothing.
    auto i = info();
    i.checkForUpdates = nullptr;
    zelk::AboutCard bare (i);
    click (bare.getCheckKey());
    EXPECT_FALSE (bare.isChecking());
    EXPECT_EQ (updatesRow (bare), "Not checked");
}

TEST_F (Card, ACompletionAfterTheCardIsGoneIsHarmless)
{
    auto card = std::make_unique<zelk::AboutCard> (info());
    card->checkTimeoutMs = 50;
    click (card->getCheckKey());
    ASSERT_EQ (completions.size(), 1u);
    card.reset();
    completions[0] ("late");  // the completion, and then the time-out, find no card
    runMessages (120);
}

TEST_F (Card, TheKeyComesBackWhenNoCompletionEverArrives)
{
    // Runs messages until the card's check is over, or for at most limitMs.
    const auto waitForEnd = [] (zelk::AboutCard& card, double limitMs) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (card.isChecking() && juce::Time::getMillisecondCounterHiRes() - start < limitMs)
            runMessages (10);
    };

    // The check was refused (or one was already running): no completion.
    {
        SCOPED_TRACE ("time-out");
        zelk::AboutCard card (info());
        card.checkTimeoutMs = 300;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        click (card.getCheckKey());
        EXPECT_FALSE (card.getCheckKey().isEnabled());
        waitForEnd (card, quarne::test::kStallMs);
        EXPECT_TRUE (card.getCheckKey().isEnabled());
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 150.0); // JUCE's timers may fire a little early
        EXPECT_EQ (updatesRow (card), "Not checked");

        // A later completion of that check still shows its text.
        completions[0] ("Could not check for updates.");
        EXPECT_EQ (updatesRow (card), "Could not check for updates.");
    }
    {
        SCOPED_TRACE ("an old time-out does not end a newer check");
        completions.clear();
        zelk::AboutCard card (info());
        card.checkTimeoutMs = 300;
        click (card.getCheckKey());
        runMessages (50);
        completions[0] ("first");
        card.checkTimeoutMs = quarne::test::kStallMs; // the second check outlasts this block however slow the machine
        click (card.getCheckKey());
        ASSERT_TRUE (card.isChecking());

        // Once the first check's time-out has fired, the second still runs.
        ASSERT_TRUE (quarne::test::runTimers (300));
        EXPECT_TRUE (card.isChecking());
        ASSERT_EQ (completions.size(), 2u);
        completions[1] ("second");
        EXPECT_FALSE (card.isChecking());
    }
    EXPECT_EQ (zelk::AboutCard::kCheckTimeoutMs, 15000);
}

TEST_F (Card, TheEditorLinksFinishedCheckEndsTheCardsCheck)
{
    // The editor hands its link's "a check finished" to the card. Here the
    // card's check function starts nothing (refused), and another check's
    // result reaches the link.
    zelk::online::UpdateChecker checker;
    zelk::online::EditorLink link (checker);
    zelk::AboutCard card (info());
    link.onUpdateChanged = [&card] { card.checkEnded(); };

    click (card.getCheckKey());
    EXPECT_TRUE (card.isChecking());
    checker.sendChangeMessage();
    runMessages (50);
    EXPECT_FALSE (card.isChecking());
    EXPECT_TRUE (card.getCheckKey().isEnabled());
    EXPECT_EQ (updatesRow (card), "Not checked");

    // Once no check of the card's own is running, it only refreshes.
    state = { 1, {} };
    checker.sendChangeMessage();
    runMessages (50);
    EXPECT_EQ (updatesRow (card), "Up to date");
}

TEST_F (Card, ManualAndSiteKeys)
{
    {
        zelk::AboutCard card (info());
        EXPECT_EQ (card.getSiteKey().getButtonText(), "WWW.ZELKDSP.COM");
        EXPECT_EQ (card.getSiteKey().getTooltip(), "Open www.zelkdsp.com in your browser");
        EXPECT_EQ (card.getCheckKey().getTooltip(), "Look for a newer version now");
        EXPECT_EQ (card.getManualKey().getTooltip(), "Open the user manual");

        click (card.getManualKey());
        EXPECT_EQ (manuals, 1);
        EXPECT_TRUE (opened.isEmpty());
        click (card.getSiteKey());
        EXPECT_EQ (opened, juce::StringArray ("https://www.zelkdsp.com"));
    }

    opened.clear();
    auto noOpener = info();
    noOpener.openManual = nullptr;
    {
        zelk::AboutCard card (noOpener);
        click (card.getManualKey());
        EXPECT_EQ (opened, juce::StringArray ("https://www.zelkdsp.com/quarne/manual"));
    }

    opened.clear();
    noOpener.manualUrl = {};
    zelk::AboutCard card (noOpener);
    click (card.getManualKey());
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_EQ (manuals, 1);
}

TEST_F (Card, LayoutAt960By420AndNarrow)
{
    zelk::AboutCard card (info());
    card.setSize (960, 420);

    // Two rows: top = (420 - 72 - 218) / 2 + 52 = 117; keys at 117 + 72 + 28.
    int x = 380;
    for (auto* key : { &card.getCheckKey(), &card.getManualKey(), &card.getSiteKey() })
    {
        const int w = (int) std::ceil (zelk::compat::textWidth (zelk::typeface (2, 14, 0.08f), key->getButtonText())) + 40;
        EXPECT_EQ (key->getBounds(), juce::Rectangle<int> (x, 217, w, 36)) << key->getButtonText();
        x += w + 10;
    }

    // Too short for the centring: the top is 52.
    card.setSize (960, 250);
    EXPECT_EQ (card.getCheckKey().getY(), 52 + 72 + 28);

    // Narrower than the right column: keys stay from x 380, painting collapses.
    card.setSize (400, 420);
    EXPECT_EQ (card.getCheckKey().getX(), 380);
    const auto image = card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (image.isValid());
}

TEST_F (Card, ThePixelsFollowTheCardsColours)
{
    zelk::AboutCard card (info());
    card.setSize (960, 420);
    const auto idle = card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);

    // The accent key: the panel gold, with dark text on it.
    const auto key = card.getCheckKey().getBounds();
    const auto fill = idle.getPixelAt (key.getX() + 4, key.getCentreY());
    EXPECT_EQ (fill, juce::Colour (0xffd9b23a));

    // Disabled while checking: the same gold at 0.4 of its alpha.
    click (card.getCheckKey());
    const auto busy = card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f);
    EXPECT_NEAR (busy.getPixelAt (key.getX() + 4, key.getCentreY()).getAlpha(), 102, 1);

    // The left column starts in card navy, and its hairline sits at x 339.
    const auto corner = idle.getPixelAt (20, 40);
    EXPECT_GT (corner.getAlpha(), 200);
    EXPECT_NEAR (corner.getBlue(), zelk::kCardNavy.getBlue(), 12);
    EXPECT_EQ (idle.getPixelAt (350, 200).getAlpha(), 0);
    EXPECT_GT (idle.getPixelAt (339, 200).getAlpha(), idle.getPixelAt (337, 200).getAlpha() - 1);

    // The product name stands in for the missing word mark, the tagline under it.
    int ink = 0;
    for (int y = 210 - 38; y < 210; ++y)
        for (int x = 36; x < 304; ++x)
            ink += idle.getPixelAt (x, y).getBrightness() > 0.8f;
    EXPECT_GT (ink, 200);
}
