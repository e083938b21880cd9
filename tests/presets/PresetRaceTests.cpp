// Two instances, in two processes or on two threads of one, act on the user
// presets at one moment, many rounds over, each round from a start line the
// test lets both go from: whatever the order, no preset is lost, doubled,
// emptied or brought back, and no change that reports success is lost.
#include "Patience.h"
#include "PresetRacer.h"
#include "TestHome.h"

#include "presets/UserPresets.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace sotrand::presets;
using namespace presets_test;

namespace
{
    enum class Place { processes, threads };

    const char* toString (Place place) { return place == Place::processes ? "two processes" : "two threads"; }

    const char* toString (Outcome o)
    {
        switch (o)
        {
            case notYet:         return "nothing";
            case succeeded:      return "success";
            case refusedAsTaken: return "refused: the name is taken";
            case failed:         return "failure";
        }
        return "?";
    }

    // Waits for a count on the board, far enough that only a stall fails.
    bool waitFor (const std::atomic<int>& count, int atLeast)
    {
        const auto stall = std::chrono::steady_clock::now() + quarne::test::kStall;
        while (count.load() < atLeast)
        {
            if (std::chrono::steady_clock::now() > stall)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
        return true;
    }

    // Two racers (see PresetRacer.h) waiting on a board for each round.
    class Racers
    {
    public:
        Racers (Place placeToUse, const std::array<juce::StringArray, 2>& racers)
            : place (placeToUse), boardFile (testHome().getChildFile ("race-board"))
        {
            boardFile.deleteFile();
            mapped = std::make_unique<MappedBoard> (boardFile);

            for (int slot = 0; slot < 2; ++slot)
            {
                juce::StringArray args { boardFile.getFullPathName(), juce::String (slot) };
                args.addArray (racers[(size_t) slot]);

                if (place == Place::processes)
                {
                    args.insert (0, QUARNE_PRESET_RACER);
                    children.push_back (std::make_unique<juce::ChildProcess>());
                    started = children.back()->start (args, 0) && started;
                }
                else
                {
                    threads.emplace_back ([this, args, slot] { results[(size_t) slot] = runPresetRacer (args); });
                }
            }
        }

        ~Racers() { finish(); }

        bool ready() const { return started && mapped->get() != nullptr; }

        // Calls both to the start line of round r (its files are ready), from
        // where they go together, each after its pause, and waits until both
        // ran it. False on a stall.
        bool run (int round, std::array<int, 2> pauses)
        {
            auto& board = *mapped->get();
            for (int slot = 0; slot < 2; ++slot)
            {
                board.pause[slot].store (pauses[(size_t) slot]);
                board.outcome[slot].store (notYet);
            }
            board.armed.store (round + 1);
            return waitFor (board.finished, 2 * (round + 1));
        }

        Outcome outcome (int slot) const { return (Outcome) mapped->get()->outcome[slot].load(); }

        // Stops them; true when both ended as they should.
        bool finish()
        {
            if (finished)
                return finishedWell;
            finished = true;

            if (mapped->get() != nullptr)
                mapped->get()->stop.store (1);

            finishedWell = started;
            for (auto& child : children)
                finishedWell = child->waitForProcessToFinish (quarne::test::kStallMs) && child->getExitCode() == 0 && finishedWell;
            for (auto& t : threads)
                t.join();
            if (place == Place::threads)
                finishedWell = finishedWell && results[0] == 0 && results[1] == 0;
            return finishedWell;
        }

    private:
        Place place;
        juce::File boardFile;
        std::unique_ptr<MappedBoard> mapped;
        std::vector<std::unique_ptr<juce::ChildProcess>> children;
        std::vector<std::thread> threads;
        std::array<int, 2> results { -1, -1 };
        bool started = true, finished = false, finishedWell = false;
    };

    juce::File presetFile (const juce::String& name) { return presetFolder().getChildFile (name + kPresetExtension); }

    // Steps in a sweep of the moment one racer starts after the other (see
    // RaceCase::latest): a sweep takes 32 rounds when each racer starts late
    // in turn.
    constexpr int kSweep = 16;

    // A preset of the round: a name stored in it in every other block of 32
    // rounds (the rename then writes the file anew), none in the others (the
    // rename only moves it).
    juce::String presetText (const juce::String& name, int mix, int round)
    {
        const bool storedName = (round / (2 * kSweep)) % 2 == 0;
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUARNEPRESET mix=\"" + juce::String (mix) + "\""
               + (storedName ? " presetName=\"" + name + "\"" : juce::String())
               + " presetCategory=\"Pads\" presetTags=\"warm\" presetDescription=\"Round " + juce::String (round) + "\"/>\n";
    }

    void putPreset (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (presetFile (name).replaceWithText (text, false, false, "\n")) << name;
    }

    // Everything in the preset folder, hidden files too: "name (bytes)".
    juce::StringArray folderEntries()
    {
        juce::StringArray entries;
        for (const auto& f : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            entries.add (f.getFileName() + " (" + juce::String (f.getSize()) + ")");
        entries.sort (false);
        return entries;
    }

    juce::StringArray fileNames()
    {
        juce::StringArray names;
        for (const auto& f : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    int mixOf (const juce::String& name)
    {
        const auto preset = readPresetFile (presetFile (name));
        return preset && preset->values.contains ("mix") ? (int) preset->values["mix"] : -1;
    }

    struct RaceCase
    {
        const char* what;
        std::array<juce::StringArray, 2> racers;
        // How late one racer may start after the other, in microseconds:
        // near 0 where the same steps meet, farther where one's first step
        // meets the other's last. Denser near 0.
        int latest;
        // Only the second racer starts late (else each in turn).
        bool secondOnly;
        int rounds;
        std::function<void (int round)> prepare;
        // Checks the folder and the outcomes after a round.
        std::function<void (int round, Outcome first, Outcome second)> check;

        std::array<int, 2> pauses (int round) const
        {
            const int step = (secondOnly ? round : round / 2) % kSweep;
            const int late = latest * step * step / ((kSweep - 1) * (kSweep - 1));
            const bool secondLate = secondOnly || round % 2 == 1;
            return { secondLate ? 0 : late, secondLate ? late : 0 };
        }
    };

    void runRounds (Place place, const RaceCase& c)
    {
        SCOPED_TRACE (testing::Message() << c.what << ", " << toString (place));
        resetPresetState();
        ASSERT_TRUE (presetFolder().createDirectory().wasOk());

        Racers racers (place, c.racers);
        ASSERT_TRUE (racers.ready());

        for (int round = 0; round < c.rounds; ++round)
        {
            SCOPED_TRACE (testing::Message() << "round " << round);
            for (const auto& f : presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                f.deleteRecursively();
            c.prepare (round);

            ASSERT_TRUE (racers.run (round, c.pauses (round))) << "the racers stalled";
            const auto first = racers.outcome (0), second = racers.outcome (1);
            SCOPED_TRACE (testing::Message() << "outcomes: " << toString (first) << ", " << toString (second)
                                             << "; folder: " << folderEntries().joinIntoString (", "));
            c.check (round, first, second);
            if (testing::Test::HasFailure())
                break;
        }

        EXPECT_TRUE (racers.finish());
    }

    struct PresetRaces : ::testing::TestWithParam<Place>
    {
        void SetUp() override { resetPresetState(); }
        void TearDown() override { resetPresetState(); }
    };
}

// Two instances rename two presets to one new name at one moment: one rename
// is made, the other is refused as a rename to a taken name is, and both
// presets are kept, each once, none empty; the refused one exactly as it was.
TEST_P (PresetRaces, RenamesOfTwoPresetsToOneName)
{
    runRounds (GetParam(), {
        "Alpha > Same and Old > Same",
        { juce::StringArray { "rename", "Alpha", "Same" }, juce::StringArray { "rename", "Old", "Same" } },
        60, false, 32,
        [] (int round)
        {
            putPreset ("Alpha", presetText ("Alpha", 11, round));
            putPreset ("Old", presetText ("Old", 22, round));
        },
        [] (int round, Outcome first, Outcome second)
        {
            ASSERT_TRUE ((first == succeeded && second == refusedAsTaken) || (first == refusedAsTaken && second == succeeded));
            const bool alphaWon = first == succeeded;
            const auto kept = alphaWon ? juce::String ("Old") : juce::String ("Alpha");

            EXPECT_EQ (fileNames(), juce::StringArray (kept + kPresetExtension, "Same.quarne"));
            EXPECT_EQ (presetFile (kept).loadFileAsString(), presetText (kept, alphaWon ? 22 : 11, round)) << "as it was";
            EXPECT_EQ (mixOf ("Same"), alphaWon ? 11 : 22);
            const auto same = readPresetFile (presetFile ("Same"));
            EXPECT_EQ (same ? same->name : juce::String(), "Same") << "the stored name follows";
        },
    });
}

// Two instances rename one preset to two names at one moment: one rename is
// made, and the preset is there once, whole, under that name. The two meet
// in their last steps only when they start within microseconds of each
// other: many rounds, swept finely.
TEST_P (PresetRaces, RenamesOfOnePresetToTwoNames)
{
    runRounds (GetParam(), {
        "Alpha > X and Alpha > Y",
        { juce::StringArray { "rename", "Alpha", "X" }, juce::StringArray { "rename", "Alpha", "Y" } },
        12, false, 192,
        [] (int round) { putPreset ("Alpha", presetText ("Alpha", 11, round)); },
        [] (int, Outcome first, Outcome second)
        {
            ASSERT_TRUE ((first == succeeded) != (second == succeeded)) << "exactly one rename made";
            const auto name = first == succeeded ? juce::String ("X") : juce::String ("Y");
            EXPECT_EQ (fileNames(), juce::StringArray (name + kPresetExtension));
            EXPECT_GT (presetFile (name).getSize(), 0);
            EXPECT_EQ (mixOf (name), 11);
        },
    });
}

// One instance renames a preset while another edits its description: the
// rename is made, the old name never comes back, and an edit that reports
// success is in the renamed file (one that came too late reports failure,
// and the file keeps what it held).
TEST_P (PresetRaces, RenameAndEditOfOnePreset)
{
    runRounds (GetParam(), {
        "Alpha > Beta and an edit of Alpha",
        { juce::StringArray { "rename", "Alpha", "Beta" }, juce::StringArray { "edit", "Alpha" } },
        600, false, 32,
        [] (int round) { putPreset ("Alpha", presetText ("Alpha", 11, round)); },
        [] (int round, Outcome rename, Outcome edit)
        {
            EXPECT_EQ (rename, succeeded);
            ASSERT_NE (edit, notYet);
            EXPECT_EQ (fileNames(), juce::StringArray ("Beta.quarne")) << "the old name never comes back";

            const auto beta = readPresetFile (presetFile ("Beta"));
            ASSERT_TRUE (beta.has_value());
            EXPECT_EQ (beta->meta.description, edit == succeeded ? editedDescription (round) : "Round " + juce::String (round))
                << "the edit " << (edit == succeeded ? "reported success" : "failed");
            EXPECT_EQ (mixOf ("Beta"), 11);
        },
    });
}

// Another program makes a file under the new name while a rename runs: it is
// never replaced. Either the rename is made first, and the file cannot be
// made, or the rename is refused as one to a taken name, and both stay.
TEST_P (PresetRaces, AFileThatTakesTheNewNameMeanwhileIsNeverReplaced)
{
    runRounds (GetParam(), {
        "Alpha > Same while Same appears",
        { juce::StringArray { "rename", "Alpha", "Same" }, juce::StringArray { "appear", "Same" } },
        800, true, 48,
        [] (int round) { putPreset ("Alpha", presetText ("Alpha", 11, round)); },
        [] (int round, Outcome rename, Outcome appear)
        {
            if (rename == succeeded)
            {
                EXPECT_EQ (appear, refusedAsTaken);
                EXPECT_EQ (fileNames(), juce::StringArray ("Same.quarne"));
                EXPECT_EQ (mixOf ("Same"), 11);
            }
            else
            {
                EXPECT_EQ (rename, refusedAsTaken);
                EXPECT_EQ (appear, succeeded);
                EXPECT_EQ (fileNames(), juce::StringArray ("Alpha.quarne", "Same.quarne"));
                EXPECT_EQ (presetFile ("Alpha").loadFileAsString(), presetText ("Alpha", 11, round)) << "as it was";
                EXPECT_EQ (presetFile ("Same").loadFileAsString(), appearedText());
            }
        },
    });
}

INSTANTIATE_TEST_SUITE_P (Places, PresetRaces, ::testing::Values (Place::processes, Place::threads),
                          [] (const ::testing::TestParamInfo<Place>& p) { return p.param == Place::processes ? "Processes" : "Threads"; });
