// The dialogs as a person meets them: the modal window on the screen, its
// keys, Return and Escape, and what each outcome runs. Needs a display.
#include "kit/Dialogs.h"
#include "kit/UrlOpener.h"

#include "MessageLoop.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

using overlaytest::runMessages;

namespace
{
    // Returns the top modal component only if it is an AlertWindow. With nothing modal, or another
    // kind of component on top, it gives null, which the tests read as "no dialog open".
    juce::AlertWindow* openDialog()
    {
        auto& mcm = *juce::ModalComponentManager::getInstance();
        return mcm.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (mcm.getModalComponent (0)) : nullptr;
    }

    // Collects the caption of each TextButton child in child order. Comparing the result therefore
    // checks both which keys a dialog shows and the order they were added in.
    juce::StringArray keyTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;
        for (auto* child : alert.getChildren())
            if (auto* key = dynamic_cast<juce::TextButton*> (child))
                texts.add (key->getButtonText());
        return texts;
    }

    // Lets the modal manager finish a dismissal and run what it posts, and
    // what that posts in turn, however slow the machine.
    void settle()
    {
        EXPECT_TRUE (quarne::test::deliverPosted (3));
    }

    // Fixture that swaps the global URL opener for a recorder for the length of each test. A
    // download press then adds the link text to opened instead of handing it to the system.
    struct Dialogs : ::testing::Test
    {
        juce::StringArray opened;
        zelk::UrlOpener previous;

        void SetUp() override
        {
            previous = zelk::urlOpener();
            // The recorder always reports success. toString (false) leaves out any GET parameters,
            // so opened holds the bare link the cases compare against.
            zelk::urlOpener() = [this] (const juce::URL& url) { opened.add (url.toString (false)); return true; };
        }

        void TearDown() override
        {
            // Dialogs left open, by a failed assertion or by a test's last step, are dismissed one
            // at a time with a settle after each. The next test then starts with an empty modal
            // stack. The previous opener is put back only after every pending result has run.
            while (auto* left = openDialog())
            {
                left->exitModalState (0);
                settle();
            }
            zelk::urlOpener() = previous;
        }

        // Builds update info in which only the download link varies, because the link alone
        // decides which keys the update dialog offers.
        static zelk::online::UpdateInfo update (const juce::String& download)
        {
            zelk::online::UpdateInfo info;
            info.latest = "1.0.10";
            info.released = "2026-11-16";
            info.download = download;
            return info;
        }
    };
}

TEST_F (Dialogs, EachDialogShowsItsKeysInOrder)
{
    struct Case { const char* name; std::function<void()> show; juce::StringArray keys; juce::String title; };
    // Only an https link with a host gets a DOWNLOAD key. Plain http, a bare scheme, an empty link
    // and a different scheme each leave LATER alone, and the title stays the same in every case.
    const Case cases[] = {
        { "message", [] { zelk::showMessage (nullptr, nullptr, "Saved", "The preset was saved."); }, { "OK" }, "Saved" },
        { "question", [] { zelk::askYesNo (nullptr, nullptr, "Delete?", "Really?", "DELETE", "KEEP", {}); }, { "DELETE", "KEEP" }, "Delete?" },
        { "safe update", [] { zelk::showUpdateAlert (nullptr, nullptr, update ("https://example.test/q.exe")); }, { "DOWNLOAD", "LATER" }, "Update available" },
        { "plain http", [] { zelk::showUpdateAlert (nullptr, nullptr, update ("http://example.test/q.exe")); }, { "LATER" }, "Update available" },
        { "scheme only", [] { zelk::showUpdateAlert (nullptr, nullptr, update ("https://")); }, { "LATER" }, "Update available" },
        { "no link", [] { zelk::showUpdateAlert (nullptr, nullptr, update ("")); }, { "LATER" }, "Update available" },
        { "script", [] { zelk::showUpdateAlert (nullptr, nullptr, update ("javascript:alert(1)")); }, { "LATER" }, "Update available" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();
        auto* alert = openDialog();
        ASSERT_NE (alert, nullptr);
        // A count of exactly one shows that showing a dialog opened no second modal window behind
        // it.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
        EXPECT_EQ (keyTexts (*alert), c.keys);
        EXPECT_EQ (alert->getName(), c.title);
        EXPECT_TRUE (alert->isShowing());
        // Result 0 dismisses without choosing anything. settle lets the deferred close finish, so
        // the check below and the next case both start with nothing open.
        alert->exitModalState (0);
        settle();
        EXPECT_EQ (openDialog(), nullptr);
    }
}

TEST_F (Dialogs, ReturnAndEscapeDoWhatTheKeysSay)
{
    struct Case { const char* name; int key; int yesRuns; int opens; bool update; juce::String link; };
    // Return acts as the first key and Escape as the last. Return on a question runs yes once;
    // Return on an update with a DOWNLOAD key opens its link once. When LATER is the only key,
    // Return just closes the dialog.
    const Case cases[] = {
        { "question, Return", juce::KeyPress::returnKey, 1, 0, false, {} },
        { "question, Escape", juce::KeyPress::escapeKey, 0, 0, false, {} },
        { "safe update, Return", juce::KeyPress::returnKey, 0, 1, true, "https://example.test/q.exe" },
        { "safe update, Escape", juce::KeyPress::escapeKey, 0, 0, true, "https://example.test/q.exe" },
        { "unsafe update, Return", juce::KeyPress::returnKey, 0, 0, true, "http://example.test/q.exe" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // opened and yes are cleared each round, since otherwise counts from earlier cases would
        // add up across the loop.
        opened.clear();
        int yes = 0;
        if (c.update)
            zelk::showUpdateAlert (nullptr, nullptr, update (c.link));
        else
            zelk::askYesNo (nullptr, nullptr, "Q", "?", "YES", "NO", [&yes] { ++yes; });

        auto* alert = openDialog();
        ASSERT_NE (alert, nullptr);
        // keyPressed is called through the Component base. True means the window consumed the key
        // rather than passing it on to a parent.
        EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (c.key)));
        settle();

        EXPECT_EQ (openDialog(), nullptr);
        EXPECT_EQ (yes, c.yesRuns);
        EXPECT_EQ (opened.size(), c.opens);
        if (c.opens > 0)
        {
            EXPECT_EQ (opened[0], c.link);
        }
    }
}

TEST_F (Dialogs, TheMessageClosesWithReturnOrEscape)
{
    // The message dialog has only OK, so both Return and Escape must close it, each on a freshly
    // shown dialog.
    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        zelk::showMessage (nullptr, nullptr, "T", "M");
        auto* alert = openDialog();
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key)));
        settle();
        EXPECT_EQ (openDialog(), nullptr) << key;
    }
}

TEST_F (Dialogs, OnlyResultOneRunsTheYesActionAndOnlyOnce)
{
    // Result 1 is the first key. 0 is a plain dismissal, 2 the second key and -1 any other value;
    // none of these may run the yes action.
    for (int result : { 1, 0, 2, -1 })
    {
        SCOPED_TRACE (result);
        int yes = 0;
        bool windowGoneWhenRun = false;
        // Besides counting, the action records whether the dialog had already left the modal stack
        // by the time it ran.
        zelk::askYesNo (nullptr, nullptr, "Q", "?", "YES", "NO", [&] {
            ++yes;
            windowGoneWhenRun = openDialog() == nullptr;
        });
        auto* alert = openDialog();
        ASSERT_NE (alert, nullptr);
        alert->exitModalState (result);
        settle();
        // Extra message rounds give a stray second run the chance to appear, in which case yes
        // would read 2 rather than 1.
        runMessages (50);
        EXPECT_EQ (yes, result == 1 ? 1 : 0);
        if (result == 1)
        {
            EXPECT_TRUE (windowGoneWhenRun);
        }
    }

    // An empty action with yes runs nothing and does not trip.
    zelk::askYesNo (nullptr, nullptr, "Q", "?", "YES", "NO", nullptr);
    // A yes result with an empty action must still close the dialog without calling anything.
    openDialog()->exitModalState (1);
    settle();
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (Dialogs, AResultAfterTheOwnerIsGoneDoesNothing)
{
    // Each dialog's yes/download, with its owner deleted while the dialog is
    // open, deleted after the result was given but before it was handled,
    // or still there.
    int yes = 0;
    // In each entry the first key has an effect the test can count: the question bumps yes, and
    // the update adds its link to opened.
    const std::pair<const char*, std::function<void (juce::Component*)>> dialogs[] = {
        { "question", [&yes] (juce::Component* owner) { zelk::askYesNo (owner, nullptr, "Q", "?", "YES", "NO", [&yes] { ++yes; }); } },
        { "update", [] (juce::Component* owner) { zelk::showUpdateAlert (owner, nullptr, update ("https://example.test/q.exe")); } },
    };
    // goneBeforeResult deletes the owner while the dialog is open. goneWithResultPending deletes
    // it after exitModalState has queued the result but before settle delivers it. stays keeps the
    // owner alive.
    enum class Owner { goneBeforeResult, goneWithResultPending, stays };

    for (const auto& [name, show] : dialogs)
    {
        for (auto when : { Owner::goneBeforeResult, Owner::goneWithResultPending, Owner::stays })
        {
            SCOPED_TRACE (testing::Message() << name << " " << (int) when);
            opened.clear();
            yes = 0;

            auto owner = std::make_unique<juce::Component>();
            show (owner.get());
            auto* alert = openDialog();
            ASSERT_NE (alert, nullptr);
            if (when == Owner::goneBeforeResult)
                owner.reset();
            alert->exitModalState (1);
            if (when == Owner::goneWithResultPending)
                owner.reset();
            settle();

            // Adding yes to opened lets one expectation cover both dialogs: exactly one effect
            // while the owner lives, and none once it has gone, however early.
            EXPECT_EQ (yes + opened.size(), when == Owner::stays ? 1 : 0);
        }
    }
}

TEST_F (Dialogs, TheWindowTakesTheGivenLook)
{
    // The look lives on the stack, so this dialog is dismissed and settled below before the look
    // goes out of scope.
    juce::LookAndFeel_V4 look;
    zelk::showMessage (nullptr, &look, "T", "M");
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (&openDialog()->getLookAndFeel(), &look);
    openDialog()->exitModalState (0);
    settle();

    zelk::showMessage (nullptr, nullptr, "T", "M");
    ASSERT_NE (openDialog(), nullptr);
    // Without a look of its own the window uses the global default. This second dialog is left
    // open for TearDown to close.
    EXPECT_EQ (&openDialog()->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST_F (Dialogs, NothingPointsAtAnOwnerThatWentFirst)
{
    // The owner goes while its dialog is open, the dialog is hidden and
    // dismissed and waits to be deleted, and then the default look changes:
    // the window lays itself out again and must not look for the owner.
    const std::pair<const char*, std::function<void (juce::Component*)>> dialogs[] = {
        { "message", [] (juce::Component* owner) { zelk::showMessage (owner, nullptr, "T", "M"); } },
        { "question", [] (juce::Component* owner) { zelk::askYesNo (owner, nullptr, "Q", "?", "YES", "NO", [] {}); } },
        { "update", [] (juce::Component* owner) { zelk::showUpdateAlert (owner, nullptr, update ("https://example.test/q.exe")); } },
    };

    for (const auto& [name, show] : dialogs)
    {
        SCOPED_TRACE (name);
        auto owner = std::make_unique<juce::Component>();
        // The owner is placed on the desktop with real bounds so that it has screen coordinates
        // the dialog can be centred over.
        owner->setBounds (100, 100, 600, 400);
        owner->addToDesktop (0);
        owner->setVisible (true);
        show (owner.get());
        auto* alert = openDialog();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getScreenBounds().getCentre(), owner->getScreenBounds().getCentre()) << "centred over its owner";

        // Order matters here. The owner is deleted first; then the window is hidden and dismissed
        // but not yet deleted. Setting and clearing the default look then makes every live
        // component lay itself out again while the orphaned dialog still exists.
        owner.reset();
        alert->setVisible (false);
        alert->exitModalState (0);
        juce::LookAndFeel_V4 other;
        juce::LookAndFeel::setDefaultLookAndFeel (&other);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        settle();
        EXPECT_EQ (openDialog(), nullptr);
    }
}

TEST_F (Dialogs, AnOwnerClosesItsOwnDialogsAndNoOthers)
{
    // inside is a child of owner, so closing owner's dialogs must also reach the dialog shown for
    // inside, while other is unrelated.
    juce::Component owner, inside, other;
    owner.addAndMakeVisible (inside);
    int yes = 0;

    zelk::showMessage (&owner, nullptr, "Mine", "M");
    // Each SafePointer turns null when its component is deleted, which lets the test tell deletion
    // apart from mere hiding.
    juce::Component::SafePointer<juce::Component> mine (openDialog());
    zelk::askYesNo (&inside, nullptr, "Inside", "?", "YES", "NO", [&yes] { ++yes; });
    juce::Component::SafePointer<juce::Component> fromInside (openDialog());
    zelk::askYesNo (&other, nullptr, "Other", "?", "YES", "NO", [&yes] { ++yes; });
    juce::Component::SafePointer<juce::Component> others (openDialog());
    ASSERT_TRUE (mine != nullptr && fromInside != nullptr && others != nullptr);

    // Both matching dialogs are expected gone right after this call, before any posted message is
    // delivered.
    zelk::closeDialogsOf (owner);
    EXPECT_EQ (mine, nullptr) << "deleted at once";
    EXPECT_EQ (fromInside, nullptr);
    ASSERT_NE (others, nullptr);
    EXPECT_TRUE (others->isShowing());
    EXPECT_TRUE (others->isCurrentlyModal());
    settle();
    // Closing by owner never counts as a yes: neither deleted question runs its action, even after
    // the posted messages are delivered.
    EXPECT_EQ (yes, 0);

    // Nothing is left for the owner: a second call deletes nothing more.
    zelk::closeDialogsOf (owner);
    ASSERT_NE (others, nullptr);
    // The surviving dialog still works normally, so result 1 runs its action exactly once.
    others->exitModalState (1);
    settle();
    EXPECT_EQ (yes, 1);
}
