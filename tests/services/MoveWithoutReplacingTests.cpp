// A move that never replaces what holds the new name and never copies: what
// a rename of a shared file needs when other processes move files too.

#include "OwnProcessor.h"
#include "Patience.h"
#include "ScratchHome.h"

#include "services/SharedFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelk::support;

namespace
{
    // Removes whatever a former run left under this name and makes the folder again, so each case
    // starts in an empty folder and results never depend on leftovers.
    juce::File scratch (const juce::String& name)
    {
        auto f = servicestest::scratchHome().getChildFile ("move-tests").getChildFile (name);
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }

    // The file's identity on its file system: a moved file keeps it, a copy
    // gets a new one.
    std::optional<std::pair<dev_t, ino_t>> identityOf (const juce::File& f)
    {
        // lstat rather than stat, so a symbolic link at the new name gives the link's own identity
        // and not that of what it points to. A name that holds nothing gives nullopt, so "nothing
        // there before and after" compares equal.
        struct stat info {};
        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return std::make_pair (info.st_dev, info.st_ino);
    }

    // Results are compared as text through EXPECT_STREQ, so a failure prints the result's name
    // rather than a bare enum value; "?" covers any value outside the three cases.
    const char* toString (MoveResult r)
    {
        switch (r)
        {
            case MoveResult::moved:        return "moved";
            case MoveResult::targetExists: return "target exists";
            case MoveResult::failed:       return "failed";
        }
        return "?";
    }

    // Another file system than the scratch folder's, where there is one.
    juce::File otherFileSystem()
    {
        // Compares the device number of the scratch home with that of /dev/shm. If they match,
        // either stat fails, or /dev/shm is not a folder, the default File comes back, which
        // callers read as "no other file system". The folder is not made here; the case that uses
        // it makes it.
        struct stat here {}, there {};
        const juce::File shared ("/dev/shm");
        if (::stat (servicestest::scratchHome().getFullPathName().toRawUTF8(), &here) == 0
            && ::stat ("/dev/shm", &there) == 0 && here.st_dev != there.st_dev && shared.isDirectory())
            return shared.getChildFile ("quarne-move-" + juce::Uuid().toString());
        return {};
    }
}

TEST (MoveWithoutReplacing, MovesOnlyWhereNothingIsAndNeverCopies)
{
    // Computed once, outside the table, so the last case can capture it by value and the end of
    // the test can remove it.
    const auto distant = otherFileSystem();

    struct Case
    {
        const char* what;
        // Makes what lies at the new name, if anything; returns the new name.
        std::function<juce::File (const juce::File& folder)> target;
        MoveResult expected;
        // False only for the case whose move must fail because there is nothing to move.
        bool sourceThere = true;
    };
    // Every target is built inside the fresh folder by its lambda, after the source exists, so a
    // case can occupy the new name with a file, a folder or a link before the move.
    const Case cases[] {
        { "a free name in the same folder", [] (const juce::File& d) { return d.getChildFile ("New.quarne"); }, MoveResult::moved },
        { "a free name in another folder",
          [] (const juce::File& d) { d.getChildFile ("sub").createDirectory(); return d.getChildFile ("sub/New.quarne"); },
          MoveResult::moved },
        { "a change of case only (another name where names are case-sensitive)",
          [] (const juce::File& d) { return d.getChildFile ("old.quarne"); }, MoveResult::moved },
        { "a name another file holds",
          [] (const juce::File& d) { d.getChildFile ("Taken.quarne").replaceWithText ("taken"); return d.getChildFile ("Taken.quarne"); },
          MoveResult::targetExists },
        { "a name another file holds in another case (case-sensitive names)",
          [] (const juce::File& d) { d.getChildFile ("old.quarne").replaceWithText ("taken"); return d.getChildFile ("old.quarne"); },
          MoveResult::targetExists },
        { "a name an empty file holds",
          [] (const juce::File& d) { d.getChildFile ("Empty.quarne").create(); return d.getChildFile ("Empty.quarne"); },
          MoveResult::targetExists },
        { "a name an empty folder holds",
          [] (const juce::File& d) { d.getChildFile ("Dir.quarne").createDirectory(); return d.getChildFile ("Dir.quarne"); },
          MoveResult::targetExists },
        { "a name a link to nowhere holds",
          [] (const juce::File& d)
          {
              // The link points at "nowhere", which is never made, so the name is held while
              // following the link finds nothing.
              const auto link = d.getChildFile ("Link.quarne");
              d.getChildFile ("nowhere").createSymbolicLink (link, true);
              return link;
          },
          MoveResult::targetExists },
        { "a source that is not there", [] (const juce::File& d) { return d.getChildFile ("New.quarne"); }, MoveResult::failed, false },
        { "another file system (a move there would be a copy)",
          [distant] (const juce::File&) { distant.createDirectory(); return distant.getChildFile ("New.quarne"); },
          MoveResult::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The distant case is skipped when otherFileSystem gave the empty File, so machines
        // without a second file system still pass the rest.
        if (juce::String (c.what).startsWith ("another file system") && distant == juce::File())
        {
            std::cout << "[ SKIPPED  ] another file system: /dev/shm is not one here\n";
            continue;
        }

        // The same folder is emptied again for each case, so files made by one case never reach
        // the next.
        const auto folder = scratch ("table");
        const auto source = folder.getChildFile ("Old.quarne");
        if (c.sourceThere)
        {
            ASSERT_TRUE (source.replaceWithText ("old preset"));
        }
        const auto target = c.target (folder);
        // Identities and the target's text are taken after the target is set up but before the
        // move, so the failure branch can check that nothing changed. That includes a free target
        // staying absent (nullopt both times).
        const auto sourceIdentity = identityOf (source);
        const auto targetIdentity = identityOf (target);
        const auto targetText = target.existsAsFile() ? target.loadFileAsString() : juce::String();

        const auto result = moveWithoutReplacing (source, target);
        EXPECT_STREQ (toString (result), toString (c.expected));

        if (c.expected == MoveResult::moved)
        {
            EXPECT_FALSE (source.exists());
            EXPECT_EQ (target.loadFileAsString(), "old preset");
            // An equal device and inode pair shows the file was renamed; a copy followed by a
            // delete would give the target a new identity.
            EXPECT_EQ (identityOf (target), sourceIdentity) << "moved, not copied";
        }
        else
        {
            // Both stay as they were; nothing is made.
            EXPECT_EQ (identityOf (source), sourceIdentity);
            // A source that was never there must read as empty text, as before the move, and its
            // identity must still be nullopt.
            EXPECT_EQ (source.loadFileAsString(), c.sourceThere ? "old preset" : "");
            EXPECT_EQ (identityOf (target), targetIdentity);
            // For a folder or link at the target, the text compares as empty on both sides, so the
            // identity check above is the one that catches a replacement.
            EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String(), targetText);
        }
    }

    // The distant folder lies outside the scratch home, so it is removed here rather than by the
    // next run's scratch().
    if (distant != juce::File())
        distant.deleteRecursively();
}

// Two movers take one free name at one moment, many times, each on a
// processor of its own and one a few microseconds after the other: one
// moves, the other is told the name is taken, and both files are kept.
TEST (MoveWithoutReplacing, TwoMovesOntoOneNameAtOnce)
{
    // Each round resets the files and runs one race, so 200 rounds give 200 races.
    constexpr int rounds = 200;
    const auto folder = scratch ("race");
    const auto target = folder.getChildFile ("Same.quarne");
    const std::array<juce::File, 2> sources { folder.getChildFile ("A.quarne"), folder.getChildFile ("B.quarne") };

    // The counters are never reset. arrived grows by one per thread per round, and finished grows
    // by one per completed move. released holds how many rounds the main thread has opened. A
    // worker in round r waits while released <= r, so storing r+1 lets round r run.
    std::atomic<int> arrived { 0 }, released { 0 }, finished { 0 };
    // Workers store their results and the main thread reads them only after finished shows both
    // moves done; atomics keep those reads free of data races.
    std::array<std::atomic<MoveResult>, 2> results;
    std::atomic<bool> stop { false };

    // Stopped and joined however the test ends.
    struct Movers
    {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Movers()
        {
            stop.store (true);
            for (auto& t : threads)
                t.join();
        }
    } movers { stop, {} };

    for (size_t i = 0; i < 2; ++i)
        movers.threads.emplace_back ([&, i]
        {
            quarne::test::keepToOwnProcessor ((int) i);
            for (int round = 0;; ++round)
            {
                // A worker counts itself in before waiting, so after round r's gate both threads
                // have added r+1 each; the main thread waits for 2*(r+1).
                arrived.fetch_add (1);
                while (released.load() <= round && ! stop.load())
                    std::this_thread::yield();
                // A stop that comes during the wait ends the thread before it moves anything.
                if (stop.load())
                    return;
                // Thread 0 delays in even rounds and thread 1 in odd ones, so each is the later
                // mover half the time. The delay argument (round/2)%8 cycles through 0 to 7; for
                // example, round 5 means thread 1 calls spinFor(2).
                if (round % 2 == (int) i)
                    quarne::test::spinFor ((round / 2) % 8);
                results[i].store (moveWithoutReplacing (sources[i], target));
                finished.fetch_add (1);
            }
        });

    // Returns false on a stall instead of waiting forever, so the ASSERT fails and the Movers
    // destructor stops the threads.
    const auto waitFor = [] (const std::atomic<int>& count, int atLeast)
    {
        // Far enough that only a stall fails.
        const auto stall = std::chrono::steady_clock::now() + quarne::test::kStall;
        while (count.load() < atLeast)
        {
            if (std::chrono::steady_clock::now() > stall)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    // Stops after the first failing round so one fault does not flood the output with up to 200
    // reports.
    for (int round = 0; round < rounds && ! testing::Test::HasFailure(); ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        // Files are reset while released still equals round, so both workers are held at the gate
        // and no move runs during the rewrite.
        target.deleteFile();
        ASSERT_TRUE (sources[0].replaceWithText ("a"));
        ASSERT_TRUE (sources[1].replaceWithText ("b"));

        // The count is cumulative: round 0 needs 2 arrivals, round 1 needs 4, and so on.
        ASSERT_TRUE (waitFor (arrived, 2 * (round + 1)));
        released.store (round + 1);
        ASSERT_TRUE (waitFor (finished, 2 * (round + 1)));

        const auto first = results[0].load(), second = results[1].load();
        // Exactly one mover may win. Two "moved" results would mean one file replaced the other;
        // two "targetExists" results would mean the free name was refused.
        ASSERT_TRUE ((first == MoveResult::moved && second == MoveResult::targetExists)
                     || (first == MoveResult::targetExists && second == MoveResult::moved))
            << toString (first) << ", " << toString (second);
        // The loser's file keeps its own text, and the target holds the winner's.
        const size_t winner = first == MoveResult::moved ? 0 : 1;
        EXPECT_FALSE (sources[winner].exists());
        EXPECT_EQ (sources[1 - winner].loadFileAsString(), winner == 0 ? "b" : "a");
        EXPECT_EQ (target.loadFileAsString(), winner == 0 ? "a" : "b");
    }
}
