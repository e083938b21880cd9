// The desktop's opener as the message thread meets it: opening returns at
// once, the answer comes later, and every opener is reaped, also one that
// outlives its answer or its watcher. Stand-in openers only.
#include "HangGuard.h"
#include "StandInOpener.h"
#include "kit/UrlOpener.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quarne::test;

namespace
{
    juce::File document (const juce::String& name = "manual.pdf")
    {
        const auto f = scratchHome().getChildFile ("documents").getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("%PDF-1.7\n");
        return f;
    }

    // Opening must come back without waiting for the opener: a held stand-in
    // with an answer time of an hour would hang it.
    void openAtOnce (zelk::DesktopOpeners& openers, const juce::File& file, zelk::DesktopOpened done)
    {
        // timedCall fails the test if open has not returned within kHangLimit. done is moved into
        // open, so afterwards only the watcher holds the callback.
        timedCall ([&] { openers.open (file.getFullPathName(), std::move (done)); }, "opening a document", quarne::test::kHangLimit);
    }
}

TEST (DesktopOpener, AnswersLaterAndReapsEveryOpener)
{
    // Per case: the opener's exit code, whether the answer should come from the opener still
    // running at the answer time, and the answer expected. In the last case the answer is true
    // even though the exit code is 1, because it is given while the opener still runs.
    const struct { const char* name; int exitCode; bool answersByRunning; bool opened; } cases[] {
        { "ends with 0: opened", 0, false, true },
        { "ends with 1: not opened", 1, false, false },
        { "ends with 4: not opened", 4, false, false },
        { "still running after the answer time: opened, and reaped when it ends later", 1, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An answer time of 300 ms lets the answer come while the opener is held. An hour means
        // the opener is released and ends long before any answer time, so its exit code decides.
        StandInOpener standIn (c.exitCode, true, c.answersByRunning ? 300 : 3600 * 1000);
        zelk::DesktopOpeners openers;
        // The optional tells "no answer yet" apart from false. answers counts every callback, to
        // prove there is exactly one.
        std::optional<bool> answer;
        int answers = 0;

        openAtOnce (openers, document(), [&] (bool opened) { answer = opened; ++answers; });
        // This is checked straight after open returns, before the message loop has run, so an
        // answer given inside open would fail here.
        EXPECT_FALSE (answer.has_value()) << "nothing is known while the opener runs";
        ASSERT_TRUE (standIn.waitForStarts (1));
        EXPECT_EQ (openers.running(), 1);

        if (c.answersByRunning)
        {
            ASSERT_TRUE (pumpUntil ([&] { return answer.has_value(); }));
            // A nonzero processState means the process still exists, so the answer was given while
            // the opener was alive.
            EXPECT_NE (processState (standIn.pids()[0]), 0) << "answered while it still runs";
        }

        standIn.release();
        // The opener ends only after release, and running() drops to zero only once the watcher
        // has reaped it.
        ASSERT_TRUE (pumpUntil ([&] { return openers.running() == 0; }));
        EXPECT_EQ (answer, std::optional<bool> (c.opened));
        // Even when the opener ends later with code 1, a case already answered by running gets no
        // second call.
        EXPECT_EQ (answers, 1);
        EXPECT_EQ (processState (standIn.pids()[0]), 0) << "the ended opener is reaped, not left a zombie";
    }
}

// An opener taken as opened because it still runs at the answer time may
// fail later (xdg-open with no application for the document gives up after
// seconds): asked to, the watcher says so then, once; an opener that ends
// well, or one that fails before its answer time, is heard once only.
TEST (DesktopOpener, AFailureAfterTheAnswerTimeIsHeardWhenAskedFor)
{
    using Late = zelk::LateFailure;
    // heard records every callback in order. { true, false } means "opened" at the answer time,
    // then a failure reported when the opener ends with 1.
    const struct { const char* name; int exitCode; Late late; bool endsAfterAnswer; std::vector<bool> heard; } cases[] {
        { "runs on, then fails: heard again", 1, Late::heard, true, { true, false } },
        { "runs on, then ends with 0: nothing more", 0, Late::heard, true, { true } },
        { "runs on, then fails, late failures ignored", 1, Late::ignored, true, { true } },
        { "fails before the answer time: heard once", 3, Late::heard, false, { false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandInOpener standIn (c.exitCode, true, c.endsAfterAnswer ? 300 : 3600 * 1000);
        zelk::DesktopOpeners openers;
        std::vector<bool> heard;

        // c.late is the third argument to open and decides whether a failure after the answer time
        // is reported.
        timedCall ([&] { openers.open (document().getFullPathName(), [&] (bool opened) { heard.push_back (opened); }, c.late); },
                   "opening a document", quarne::test::kHangLimit);
        ASSERT_TRUE (standIn.waitForStarts (1));

        if (c.endsAfterAnswer)
        {
            ASSERT_TRUE (pumpUntil ([&] { return ! heard.empty(); }));
            // Pumps 600 ms more while the opener is still held, so an extra callback given while
            // it runs would show up here.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
            EXPECT_EQ (heard, std::vector<bool> { true }) << "nothing more while it runs";
            EXPECT_NE (processState (standIn.pids()[0]), 0);
        }

        standIn.release();
        ASSERT_TRUE (pumpUntil ([&] { return openers.running() == 0; }));
        // Another 300 ms after running() reaches zero catches a late callback that would arrive
        // after the reaping.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        // In the last case, exit code 3 ends the opener before the hour-long answer time, so the
        // only callback is false.
        EXPECT_EQ (heard, c.heard);
        EXPECT_EQ (processState (standIn.pids()[0]), 0) << "reaped, not left a zombie";
    }
}

TEST (DesktopOpener, AnOpenerThatCannotRunAnswersNotOpened)
{
    StandInOpener standIn (0, false);
    // Points the shared opener settings at a path that does not exist in the test folder, so the
    // launch itself fails.
    zelk::desktopOpenerSettings().program = standIn.folder.getChildFile ("no-such-opener").getFullPathName();

    zelk::DesktopOpeners openers;
    std::optional<bool> answer;
    openAtOnce (openers, document(), [&] (bool opened) { answer = opened; });
    // Waits for both conditions: the answer must be false and nothing may be left counted as
    // running.
    ASSERT_TRUE (pumpUntil ([&] { return answer.has_value() && openers.running() == 0; }));
    EXPECT_FALSE (*answer);
}

TEST (DesktopOpener, ThePathIsOneArgumentAndNoShellReadsIt)
{
    StandInOpener standIn (0, false);
    zelk::DesktopOpeners openers;
    // The name holds spaces, a semicolon, quotes, $( ) and backticks. A shell reading it would
    // create x, y or z next to the file.
    const auto odd = document ("a b; touch 'x' $(touch y) `z`.pdf");

    bool answered = false;
    openAtOnce (openers, odd, [&] (bool) { answered = true; });
    ASSERT_TRUE (pumpUntil ([&] { return answered; }));
    // The recorded arguments must be one single entry that holds the whole path unchanged.
    EXPECT_EQ (standIn.arguments().joinIntoString ("\n"), "1:" + odd.getFullPathName());
    for (const char* made : { "x", "y", "z" })
        EXPECT_FALSE (odd.getSiblingFile (made).exists()) << made;
}

TEST (DesktopOpener, AWatcherThatGoesEndsAndReapsItsOpeners)
{
    // One still awaiting its answer, one that answered by running on.
    StandInOpener standIn (0, true, 300);
    int answers = 0;
    {
        auto openers = std::make_unique<zelk::DesktopOpeners>();
        openAtOnce (*openers, document(), [&] (bool) { ++answers; });
        ASSERT_TRUE (standIn.waitForStarts (1));
        // Waits for the first answer before the settings change, so the first opener is the one
        // that answered by running.
        ASSERT_TRUE (pumpUntil ([&] { return answers == 1; }));

        // Only opens after this line use the hour-long answer time, so the second opener is still
        // waiting for its answer when the watcher goes.
        zelk::desktopOpenerSettings().answerMs = 3600 * 1000;
        openAtOnce (*openers, document(), [&] (bool) { ++answers; });
        ASSERT_TRUE (standIn.waitForStarts (2));

        // Destroying the watcher must end its openers without hanging the message thread.
        timedCall ([&] { openers.reset(); }, "the watcher going", quarne::test::kHangLimit);
    }

    // Checked straight after reset, without pumping: both openers must already be ended and
    // reaped.
    EXPECT_FALSE (standIn.anyLeft()) << "ended and reaped at once, no zombie";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // Pumping afterwards proves that the second opener's callback never fires once its watcher is
    // gone.
    EXPECT_EQ (answers, 1) << "an answer still awaited is dropped";
}

TEST (DesktopOpener, WebAddressesGoThroughItAndAreReapedToo)
{
    StandInOpener standIn (0, false);
    const juce::String address ("https://www.example.invalid/quarne/manual?a=1&b=2");

    // openUrl must return true at once. The & in the query would split the address if a shell read
    // it.
    timedCall ([&] { EXPECT_TRUE (zelk::openUrl (address)); }, "opening a web address", quarne::test::kHangLimit);
    ASSERT_TRUE (standIn.waitForStarts (1));
    ASSERT_TRUE (pumpUntil ([&] { return ! standIn.anyLeft(); }));
    // The address must reach the opener as one argument, byte for byte.
    EXPECT_EQ (standIn.arguments().joinIntoString ("\n"), "1:" + address);
}
