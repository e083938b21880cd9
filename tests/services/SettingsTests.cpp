#include "FailingWrites.h"
#include "HangGuard.h"
#include "HostileSettings.h"
#include "ScratchHome.h"
#include "StartFile.h"
#include "Writers.h"

#include "services/Log.h"
#include "services/Settings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace servicestest;

namespace
{
    juce::StringArray lines (const juce::String& text)
    {
        auto list = juce::StringArray::fromLines (text);
        list.removeEmptyStrings();
        return list;
    }

    bool addFavourite (const juce::String& key)
    {
        return zelk::settings::modify ([key] (juce::PropertiesFile& f) {
            auto list = lines (f.getValue ("favourites"));
            list.add (key);
            f.setValue ("favourites", list.joinIntoString ("\n"));
        });
    }

    // What a second process would read from disk right now.
    std::unique_ptr<juce::PropertiesFile> readFromDisk()
    {
        return std::make_unique<juce::PropertiesFile> (zelk::settings::options());
    }

    juce::String favouritesOnDisk()
    {
        return lines (readFromDisk()->getValue ("favourites")).joinIntoString (", ");
    }

    juce::Array<juce::File> setAsideFiles()
    {
        return zelk::settings::folder().findChildFiles (juce::File::findFiles, false, "settings.bad-*.xml");
    }

    struct Settings : ::testing::Test
    {
        void SetUp() override { freshInstall(); }
        void TearDown() override { freshInstall(); }
    };

    // Far enough that only a reader that waits for good (on a pipe nobody
    // writes) or never ends reaches it.
    constexpr int kStallMs = 60000;

    // What a new process found in the settings file, and what its first
    // change did (see SettingsWriter.cpp).
    struct FirstRead
    {
        bool finished = false;
        juce::String output;
        int values = -1;
        juce::String favourites;
        double readUs = 0, changeUs = 0;
        bool saved = false;
    };

    // A new process reads the settings and makes a change; beforeChange, when
    // given, runs between the two. One that stalls is ended.
    FirstRead firstReadInANewProcess (const std::function<void()>& beforeChange = {})
    {
        const auto ready = scratchHome().getChildFile ("first-read-done");
        const auto go = scratchHome().getChildFile ("first-read-go");
        ready.deleteFile();
        go.deleteFile();

        juce::StringArray args { QUARNE_SETTINGS_WRITER, "first-read" };
        if (beforeChange)
            args.addArray (juce::StringArray { ready.getFullPathName(), go.getFullPathName() });

        FirstRead r;
        juce::ChildProcess child;
        if (! child.start (args, juce::ChildProcess::wantStdOut))
            return r;

        if (beforeChange)
        {
            if (! quarne::test::waitForStartFile (ready, std::chrono::milliseconds (5), kStallMs))
            {
                child.kill();
                return r;
            }
            beforeChange();
            go.create();
        }

        if (! child.waitForProcessToFinish (kStallMs))
        {
            child.kill();
            return r;
        }

        r.output = child.readAllProcessOutput();
        r.finished = child.getExitCode() == 0;
        for (const auto& token : juce::StringArray::fromTokens (r.output.trim(), " ", ""))
        {
            const auto key = token.upToFirstOccurrenceOf ("=", false, false);
            const auto value = token.fromFirstOccurrenceOf ("=", false, false);
            if (key == "values") r.values = value.getIntValue();
            if (key == "favourites") r.favourites = value;
            if (key == "read-us") r.readUs = value.getDoubleValue();
            if (key == "change-us") r.changeUs = value.getDoubleValue();
            if (key == "saved") r.saved = value == "1";
        }
        return r;
    }

    // What a case puts at the settings file's path, kept to compare with
    // what is found aside: its kind, and a regular file's bytes or a link's target.
    struct Entry
    {
        mode_t type = 0;
        std::string bytes;
        juce::String target;

        static Entry at (const juce::File& f)
        {
            Entry e { quarne::test::entryType (f), {}, {} };
            juce::MemoryBlock block;
            if (e.type == S_IFREG && f.loadFileAsData (block))
                e.bytes.assign (static_cast<const char*> (block.getData()), block.getSize());
            if (e.type == S_IFLNK)
                e.target = f.getNativeLinkedTarget();
            return e;
        }

        bool operator== (const Entry& other) const
        {
            return type == other.type && bytes == other.bytes && target == other.target;
        }
    };

    // The file a refused case left: kept aside whole (as the entry it was, a
    // link or a pipe moved, not read), and said so in the log.
    void expectKeptAside (const Entry& made)
    {
        const auto kept = setAsideFiles();
        ASSERT_EQ (kept.size(), 1);
        EXPECT_TRUE (Entry::at (kept[0]) == made) << "kept whole, as it was";
        const auto log = zelk::support::logFile().loadFileAsString();
        EXPECT_TRUE (log.contains ("could not be read") && log.contains (kept[0].getFileName())) << log;
    }

    // Once the next save wrote it, the settings file is a good one: read only then.
    void expectSavedAsGoodFile (const juce::String& favourites)
    {
        ASSERT_EQ (quarne::test::entryType (zelk::settings::file()), (mode_t) S_IFREG) << "the save wrote a file";
        EXPECT_EQ (favouritesOnDisk(), favourites);
    }
}

TEST_F (Settings, FileLiesInTheVendorAndProductFolderOfTheHome)
{
    const auto expected = scratchHome().getChildFile ("Zelk DSP").getChildFile ("QUARNE");
    EXPECT_EQ (zelk::settings::folder(), expected);
    EXPECT_EQ (zelk::settings::file(), expected.getChildFile ("settings.xml"));
}

TEST_F (Settings, MissingFileGivesEmptySettingsAndIsNotCreatedByReading)
{
    auto* s = zelk::settings::get();
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getAllProperties().size(), 0);
    EXPECT_TRUE (s->getBoolValue ("checkForUpdates", true));
    EXPECT_EQ (s->getValue ("lastUpdateCheck", "0"), "0");
    EXPECT_FALSE (zelk::settings::file().exists());
}

TEST_F (Settings, EveryChangeIsOnDiskAtOnceAndSharedByAllReaders)
{
    auto* first = zelk::settings::get();
    EXPECT_EQ (first, zelk::settings::get());

    EXPECT_TRUE (zelk::settings::modify ([] (juce::PropertiesFile& f) { f.setValue ("tooltips", false); }));
    EXPECT_FALSE (readFromDisk()->getBoolValue ("tooltips", true));

    // A plain write is saved at once too: no timer is left to a host crash.
    first->setValue ("presetKeepOpen", true);
    EXPECT_TRUE (readFromDisk()->getBoolValue ("presetKeepOpen", false));
    EXPECT_FALSE (first->needsToBeSaved());

    addFavourite ("U:Mine");
    EXPECT_EQ (zelk::settings::get()->getValue ("favourites"), "U:Mine");
}

TEST_F (Settings, ChangePicksUpWhatAnotherProcessWrote)
{
    addFavourite ("U:Ours");

    auto other = readFromDisk();
    other->setValue ("favourites", "U:Ours\nF:Theirs");
    other->setValue ("hiddenPresets", "Gone");
    other.reset();

    addFavourite ("U:Later");

    EXPECT_EQ (lines (zelk::settings::get()->getValue ("favourites")),
               juce::StringArray ({ "U:Ours", "F:Theirs", "U:Later" }));
    EXPECT_EQ (readFromDisk()->getValue ("hiddenPresets"), "Gone");
}

TEST_F (Settings, CorruptFileIsKeptAsideLoggedAndReplacedByDefaults)
{
    const juce::String junk = "<PROPERTIES><VALUE name=\"favourites\" val=\"U:Lost";
    ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());
    ASSERT_TRUE (zelk::settings::file().replaceWithText (junk));

    EXPECT_EQ (zelk::settings::get()->getAllProperties().size(), 0);

    const auto kept = setAsideFiles();
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), junk);
    EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains (kept[0].getFileName()));

    addFavourite ("U:New");
    EXPECT_EQ (readFromDisk()->getValue ("favourites"), "U:New");
    EXPECT_EQ (kept[0].loadFileAsString(), junk);
}

// A file crowded with far more values than are ever stored is kept aside and
// read as defaults at once, as a damaged one is; the framework's reader would
// take the square of their number, at the first read and at every change.
// A file with a thousand values still reads.
TEST_F (Settings, ACrowdedFileIsKeptAsideAtOnce)
{
    const auto withValues = [] (int count)
    {
        std::string text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n");
        text += "  <VALUE name=\"favourites\" val=\"U:Old\"/>\n";
        for (int i = 1; i < count; ++i)
            text += "  <VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>\n";
        return juce::String (text + "</PROPERTIES>\n");
    };
    ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());

    ASSERT_TRUE (zelk::settings::file().replaceWithText (withValues (1000)));
    EXPECT_EQ (zelk::settings::get()->getAllProperties().size(), 1000);
    EXPECT_TRUE (setAsideFiles().isEmpty());

    // Reading and changing the file of a thousand values, in this run: what
    // the crowded one is measured against, byte for byte.
    const auto plainBytes = (size_t) zelk::settings::file().getSize();
    const auto plainMs = quarne::test::leastCostMs (3, [&] {
        zelk::settings::release();
        zelk::settings::file().replaceWithText (withValues (1000));
    }, [] { zelk::settings::get(); addFavourite ("U:New"); }, "reading and changing a plain settings file");

    zelk::settings::release();
    ASSERT_TRUE (zelk::settings::file().replaceWithText (withValues (20000)));
    const auto crowded = zelk::settings::file().loadFileAsString();
    const auto spent = quarne::test::timedCall ([] {
        zelk::settings::get();
        addFavourite ("U:New");
    }, "reading and changing a crowded settings file");
    EXPECT_LT (spent.count(), quarne::test::costLimitMs (plainMs, plainBytes, (size_t) crowded.length(), 2.0))
        << "ms of processor time against " << plainMs << " for the plain file";

    EXPECT_EQ (readFromDisk()->getValue ("favourites"), "U:New");
    const auto kept = setAsideFiles();
    ASSERT_EQ (kept.size(), 1);
    EXPECT_TRUE (kept[0].loadFileAsString() == crowded) << "kept whole";
}

// A new process reads the settings file only when it is a regular file (a
// link to one too) within the byte cap, the cap on attributes of a value and
// those on values and attributes in all: a pipe held its reader for good,
// a link to /dev/zero grew it without end, a crowded file took seconds at
// every process. Anything else is kept aside, as a damaged file is, at no
// more cost than a plain file near the cap; the defaults are read, and the
// next save writes a good file.
TEST_F (Settings, ANewProcessReadsOnlyWhatPassesTheGateAndKeepsTheRestAside)
{
    double plainUs = 0;
    for (const auto& c : quarne::test::settingsCases())
    {
        SCOPED_TRACE (c.what);
        freshInstall();
        ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());
        ASSERT_TRUE (c.make (zelk::settings::file()));
        const auto made = Entry::at (zelk::settings::file());

        const auto r = firstReadInANewProcess();
        if (! r.finished)
        {
            ADD_FAILURE() << "the first read stalled or failed: " << r.output;
            continue;
        }

        if (c.read)
        {
            EXPECT_EQ (r.values, c.values);
            EXPECT_EQ (r.favourites, "U:Old");
            EXPECT_TRUE (setAsideFiles().isEmpty());
        }
        else
        {
            EXPECT_EQ (r.values, 0) << "the defaults";
            expectKeptAside (made);
        }

        EXPECT_TRUE (r.saved);
        expectSavedAsGoodFile (c.read ? "U:Old, U:New" : "U:New");

        if (plainUs == 0)
            plainUs = r.readUs;
        else
            EXPECT_LE (r.readUs, 2.0 * plainUs) << "us of processor time, against " << plainUs << " for a plain file near the cap";
    }
}

// The same holds for the fresh read that each change makes of what another
// process saved: a file replaced meanwhile is read only through the gate; one
// refused is kept aside and this process's values are written back.
TEST_F (Settings, AFileReplacedWhileRunningIsReadOnlyThroughTheGate)
{
    double plainUs = 0;
    for (const auto& c : quarne::test::settingsCases())
    {
        SCOPED_TRACE (c.what);
        freshInstall();
        ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());
        ASSERT_TRUE (zelk::settings::file().replaceWithText (juce::String (quarne::test::settingsWithValues (2))));

        Entry made;
        const auto r = firstReadInANewProcess ([&] {
            const auto path = zelk::settings::file();
            if (path.deleteFile() && c.make (path))
                made = Entry::at (path);
        });
        ASSERT_NE (made.type, (mode_t) 0) << "the file was replaced";
        if (! r.finished)
        {
            ADD_FAILURE() << "the change's read stalled or failed: " << r.output;
            continue;
        }

        EXPECT_EQ (r.favourites, "U:Old") << "the first read";
        if (c.read)
            EXPECT_TRUE (setAsideFiles().isEmpty());
        else
            expectKeptAside (made);

        EXPECT_TRUE (r.saved);
        expectSavedAsGoodFile ("U:Old, U:New");

        if (plainUs == 0)
            plainUs = r.changeUs;
        else
            EXPECT_LE (r.changeUs, 2.0 * plainUs) << "us of processor time, against " << plainUs << " for a plain file near the cap";
    }
}

TEST_F (Settings, FileBrokenWhileRunningIsKeptAsideAndOurValuesSurvive)
{
    addFavourite ("U:One");
    ASSERT_TRUE (zelk::settings::file().replaceWithText ("not xml at all"));

    addFavourite ("U:Two");

    EXPECT_EQ (lines (readFromDisk()->getValue ("favourites")), juce::StringArray ({ "U:One", "U:Two" }));
    ASSERT_EQ (setAsideFiles().size(), 1);
    EXPECT_EQ (setAsideFiles()[0].loadFileAsString(), "not xml at all");
}

TEST_F (Settings, EmptyFileReadsAsDefaultsWithoutLeavingACopy)
{
    ASSERT_TRUE (zelk::settings::folder().createDirectory().wasOk());
    ASSERT_TRUE (zelk::settings::file().create().wasOk());

    EXPECT_EQ (zelk::settings::get()->getAllProperties().size(), 0);
    EXPECT_TRUE (setAsideFiles().isEmpty());
}

TEST_F (Settings, WritersOnManyThreadsLoseNoEntry)
{
    constexpr int threads = 8, perThread = 20;
    std::vector<std::thread> pool;

    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([t] {
            for (int i = 0; i < perThread; ++i)
                addFavourite ("T" + juce::String (t) + "-" + juce::String (i));
        });

    for (auto& th : pool)
        th.join();

    EXPECT_EQ (lines (readFromDisk()->getValue ("favourites")).size(), threads * perThread);
}

TEST_F (Settings, TwoProcessesWritingAtOnceLoseNoEntry)
{
    constexpr int perProcess = 150;
    juce::ChildProcess a, b;

    // The children inherit this process's scratch home.
    ASSERT_TRUE (a.start (juce::StringArray { QUARNE_SETTINGS_WRITER, "settings", "A", juce::String (perProcess) }, 0));
    ASSERT_TRUE (b.start (juce::StringArray { QUARNE_SETTINGS_WRITER, "settings", "B", juce::String (perProcess) }, 0));
    ASSERT_TRUE (a.waitForProcessToFinish (60000));
    ASSERT_TRUE (b.waitForProcessToFinish (60000));
    EXPECT_EQ (a.getExitCode(), 0u);
    EXPECT_EQ (b.getExitCode(), 0u);

    const auto all = lines (readFromDisk()->getValue ("favourites"));
    EXPECT_EQ (all.size(), 2 * perProcess);

    for (int i = 0; i < perProcess; ++i)
    {
        EXPECT_TRUE (all.contains ("A-" + juce::String (i))) << i;
        EXPECT_TRUE (all.contains ("B-" + juce::String (i))) << i;
    }
}

// The VST3 and the CLAP plug-in in one host are two copies of this code in
// one process: a lock that belongs to the process lets both in at once.
TEST_F (Settings, TwoCopiesOfTheCodeInOneProcessLoseNoEntry)
{
    constexpr int writers = 4, perWriter = 30;
    std::vector<juce::StringArray> args;
    for (int w = 0; w < writers; ++w)
        args.push_back ({ "settings", "W" + juce::String (w), juce::String (perWriter) });

    runWritersTogether (WriterPlace::copies, args);

    const auto all = lines (readFromDisk()->getValue ("favourites"));
    EXPECT_EQ (all.size(), writers * perWriter);
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < perWriter; ++i)
            EXPECT_TRUE (all.contains ("W" + juce::String (w) + "-" + juce::String (i))) << w << " " << i;
}

// What another process or the other plug-in format wrote is read at the next
// look, and a file that did not change is not read again.
TEST_F (Settings, ReloadIfChangedPicksUpOtherWritersOnly)
{
    addFavourite ("U:Ours");
    auto* ours = zelk::settings::get();

    runWritersTogether (WriterPlace::processes, { { "settings", "P", "1" } });
    EXPECT_EQ (lines (ours->getValue ("favourites")), juce::StringArray ({ "U:Ours" })) << "not read yet";

    zelk::settings::reloadIfChanged();
    EXPECT_EQ (lines (ours->getValue ("favourites")), juce::StringArray ({ "U:Ours", "P-0" }));

    // Unchanged on disk: what this process holds in memory stays.
    ours->getAllProperties().set ("inMemoryOnly", "1");
    zelk::settings::reloadIfChanged();
    EXPECT_EQ (ours->getValue ("inMemoryOnly"), "1");
}

TEST_F (Settings, ReleaseWritesAndTheNextGetReadsTheFileAgain)
{
    addFavourite ("U:Kept");
    zelk::settings::release();
    EXPECT_EQ (zelk::settings::get()->getValue ("favourites"), "U:Kept");
}

// A change that could not be saved (the disk took no file for a moment) is
// made again on the next fresh read, whether a change, a reader or the
// shutdown makes it: what another process saved meanwhile is kept, not written
// over by a stale copy, and readers see both.
TEST_F (Settings, AnUnsavedChangeIsMadeAgainOnWhatOthersSavedMeanwhile)
{
    const auto inMemory = [] { return lines (zelk::settings::get()->getValue ("favourites")).joinIntoString (", "); };

    struct Case { const char* next; std::function<void()> act; const char* onDisk; };
    const Case cases[] = {
        { "the next change", [] { EXPECT_TRUE (addFavourite ("U:Later")); }, "U:Saved, P-0, U:Unsaved, U:Later" },
        { "a reader looks", [&] {
              zelk::settings::reloadIfChanged();
              EXPECT_EQ (inMemory(), "U:Saved, P-0, U:Unsaved");
          }, "U:Saved, P-0, U:Unsaved" },
        { "shutdown", [] { zelk::settings::release(); }, "U:Saved, P-0, U:Unsaved" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next);
        freshInstall();
        addFavourite ("U:Saved");
        {
            const quarne::test::ScopedFailingWrites failing;
            EXPECT_FALSE (addFavourite ("U:Unsaved"));
        }
        ASSERT_EQ (favouritesOnDisk(), "U:Saved") << "the save failed";

        runWritersTogether (WriterPlace::processes, { { "settings", "P", "1" } });

        c.act();
        EXPECT_EQ (favouritesOnDisk(), c.onDisk);
    }
}

// Saves that keep failing lose none of this process's changes, also past the
// number of changes kept to be made again; other processes' other keys stay.
TEST_F (Settings, ChangesThatKeepFailingToSaveAreAllKept)
{
    constexpr int unsavedCount = zelk::settings::kMaxUnsavedChanges + 6;
    juce::StringArray expected { "U:Saved" };
    addFavourite ("U:Saved");
    zelk::settings::modify ([] (juce::PropertiesFile& f) { f.setValue ("tooltips", false); });
    {
        const quarne::test::ScopedFailingWrites failing;
        zelk::settings::modify ([] (juce::PropertiesFile& f) { f.removeValue ("tooltips"); });
        for (int i = 0; i < unsavedCount; ++i)
        {
            expected.add ("U:Unsaved-" + juce::String (i));
            EXPECT_FALSE (addFavourite (expected[expected.size() - 1]));
        }
    }

    auto other = readFromDisk();
    other->setValue ("hiddenPresets", "Theirs");
    other.reset();

    expected.add ("U:Later");
    EXPECT_TRUE (addFavourite ("U:Later"));

    const auto disk = readFromDisk();
    EXPECT_EQ (lines (disk->getValue ("favourites")).joinIntoString (", "), expected.joinIntoString (", "));
    EXPECT_FALSE (disk->containsKey ("tooltips")) << "a removal is kept too";
    EXPECT_EQ (disk->getValue ("hiddenPresets"), "Theirs");
}

// Another writer rewrites the file within the same second, to the same size:
// the next look still sees it, also when the rewrite falls within one tick of
// the file system's clock and so keeps the very same time.
TEST_F (Settings, ReloadIfChangedSeesASameSizeRewriteWithinTheSecond)
{
    for (const bool sameTime : { false, true })
    {
        SCOPED_TRACE (sameTime ? "the same time" : "the same second");
        freshInstall();
        auto* ours = zelk::settings::get();
        const std::filesystem::path path (zelk::settings::file().getFullPathName().toStdString());

        for (int attempt = 0;; ++attempt)
        {
            ASSERT_LT (attempt, 5) << "every rewrite crossed into the next second";
            zelk::settings::modify ([] (juce::PropertiesFile& f) { f.setValue ("favourites", "U:Ours"); });
            const auto seconds = zelk::settings::file().getLastModificationTime();
            const auto time = std::filesystem::last_write_time (path);
            const auto size = zelk::settings::file().getSize();

            auto other = readFromDisk();
            other->setValue ("favourites", "U:Them");
            other.reset();
            ASSERT_EQ (zelk::settings::file().getSize(), size);
            if (sameTime)
                std::filesystem::last_write_time (path, time);

            // In the next second the time in whole seconds alone would show it.
            if (zelk::settings::file().getLastModificationTime() == seconds)
                break;
        }

        zelk::settings::reloadIfChanged();
        EXPECT_EQ (ours->getValue ("favourites"), "U:Them");
    }
}
