#include "ScratchHome.h"
#include "SharedFileWriter.h"
#include "Writers.h"

#include "services/Log.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

using namespace zelk::support;
using namespace servicestest;

namespace
{
    constexpr int kStampBytes = 20; // "2026-11-16 09:30:00 "

    juce::File copy (int n) { return logFolder().getChildFile (rotatedLogName (n)); }

    void fillLog (const juce::File& f, juce::int64 bytes, char fill = 'x')
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        juce::MemoryBlock block ((size_t) bytes);
        if (bytes > 0) // an empty block has no data to fill
            block.fillWith ((juce::uint8) fill);
        ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
    }

    // A message that makes a log line of exactly this many bytes.
    juce::String messageForLine (int lineBytes)
    {
        return juce::String::repeatedString ("m", lineBytes - kStampBytes - 1);
    }

    juce::StringArray logLines (const juce::File& f)
    {
        juce::StringArray lines;
        lines.addTokens (f.loadFileAsString(), "\n", {});
        lines.removeEmptyStrings (false);
        return lines;
    }

    bool isStamped (const juce::String& line)
    {
        static const std::regex stamp ("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} .*");
        return std::regex_match (line.toStdString(), stamp);
    }

    // The messages writers of the given tags write, each of lineBytes.
    std::set<juce::String> writerMessages (const juce::String& tag, int writers, int perWriter, int lineBytes)
    {
        std::set<juce::String> messages;
        for (int w = 0; w < writers; ++w)
            for (int i = 0; i < perWriter; ++i)
                messages.insert (writerLogMessage (tag + juce::String (w), i, lineBytes));
        return messages;
    }

    // Counts the lines that are whole, stamped and one of the expected
    // messages, and takes each one found out of them: a message found twice
    // counts once.
    int takeWholeLines (const juce::String& text, int lineBytes, std::set<juce::String>& expected)
    {
        int whole = 0;
        for (const auto& line : juce::StringArray::fromLines (text))
            if (isStamped (line) && line.length() == lineBytes - 1 && expected.erase (line.substring (kStampBytes)) == 1)
                ++whole;
        return whole;
    }

    struct Log : ::testing::Test
    {
        void SetUp() override { freshInstall(); }
        void TearDown() override { freshInstall(); }
    };
}

TEST_F (Log, FilesLieInTheLogsFolderBesideTheSettings)
{
    EXPECT_EQ (logFile(), zelk::settings::folder().getChildFile ("logs").getChildFile ("quarne.log"));
    EXPECT_EQ (rotatedLogName (1), "quarne.1.log");
    EXPECT_EQ (rotatedLogName (2), "quarne.2.log");
}

TEST_F (Log, EachMessageIsOneStampedLineWithoutCarriageReturns)
{
    writeLogLine ("first\r\nsecond\nthird\rfourth");
    writeLogLine ("next");

    const auto text = logFile().loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));

    const auto lines = logLines (logFile());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (isStamped (lines[0]));
    EXPECT_EQ (lines[0].substring (kStampBytes), "first  second third fourth");
    EXPECT_EQ (lines[1].substring (kStampBytes), "next");
}

// A name read from a file or a host state may hold any character: none that
// a terminal or viewer would act on reaches the log.
TEST_F (Log, ControlCharactersBecomeSpaces)
{
    writeLogLine (juce::String::fromUTF8 ("tab\tbell\x07" "esc\x1b[2Jdel\x7f" "c1\xc2\x85" "caf\xc3\xa9 \xe2\x86\x92 kept"));

    const auto lines = logLines (logFile());
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0].substring (kStampBytes), juce::String::fromUTF8 ("tab bell esc [2Jdel c1 caf\xc3\xa9 \xe2\x86\x92 kept"));
}

TEST_F (Log, RotatesOnlyWhenTheLineWouldPassTheLimit)
{
    struct Case { juce::int64 logBytes; int lineBytes; bool rotates; };
    const Case cases[] = {
        { 1048500, 100, true },                         // would pass the limit
        { 1048000, 100, false },                        // fits
        { kLogRotateBytes - 100, 100, false },          // lands exactly on it
        { kLogRotateBytes - 99, 100, true },            // one byte past
        { kLogRotateBytes + 500, 30, true },            // already past (an older, larger limit)
        { 0, 100, false },                              // an empty log never rotates
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.logBytes) + " + " + juce::String (c.lineBytes));
        freshInstall();
        fillLog (logFile(), c.logBytes);

        writeLogLine (messageForLine (c.lineBytes));

        if (c.rotates)
        {
            EXPECT_EQ (copy (1).getSize(), c.logBytes);
            EXPECT_EQ (logFile().getSize(), c.lineBytes);
        }
        else
        {
            EXPECT_FALSE (copy (1).exists());
            EXPECT_EQ (logFile().getSize(), c.logBytes + c.lineBytes);
        }
    }
}

TEST_F (Log, RotationKeepsAtMostTwoCopies)
{
    fillLog (copy (2), 10, '2');
    fillLog (copy (1), 10, '1');
    fillLog (logFile(), kLogRotateBytes - 10, 'L');

    writeLogLine ("rotates");

    EXPECT_EQ (logFolder().getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (copy (2).loadFileAsString(), juce::String::repeatedString ("1", 10));
    EXPECT_EQ (copy (1).getSize(), kLogRotateBytes - 10);
    EXPECT_EQ (logLines (logFile()).size(), 1);
}

TEST_F (Log, ALogThatCannotMoveKeepsItsHistoryAndStopsGrowing)
{
    fillLog (copy (2), 10, '2');
    fillLog (logFile(), kLogRotateBytes - 10, 'L');

    // A non-empty folder where copy 1 belongs: the log cannot be moved there.
    const auto blocker = copy (1);
    ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());

    for (int i = 0; i < 5; ++i)
        writeLogLine ("cannot rotate " + juce::String (i));

    EXPECT_EQ (copy (2).loadFileAsString(), juce::String::repeatedString ("2", 10));
    EXPECT_EQ (logFile().getSize(), kLogRotateBytes - 10);

    // Once the move works again, the rotation goes ahead and drops the old copy 2.
    ASSERT_TRUE (blocker.deleteRecursively());
    writeLogLine ("rotates now");

    EXPECT_EQ (copy (1).getSize(), kLogRotateBytes - 10);
    EXPECT_FALSE (copy (2).exists());
    EXPECT_EQ (logLines (logFile()).size(), 1);
}

// Whichever copies exist, a rotation leaves the log as copy 1, the former
// copy 1 (if any) as copy 2, and never an older copy 2 behind.
TEST_F (Log, RotationDropsCopyTwoThenMovesCopyOneThenTheLog)
{
    struct Case { bool copy1, copy2; };
    for (const auto c : { Case { true, true }, Case { true, false }, Case { false, true }, Case { false, false } })
    {
        SCOPED_TRACE (testing::Message() << "copy 1 " << c.copy1 << ", copy 2 " << c.copy2);
        freshInstall();
        if (c.copy2)
            fillLog (copy (2), 10, '2');
        if (c.copy1)
            fillLog (copy (1), 11, '1');
        fillLog (logFile(), kLogRotateBytes - 10, 'L');

        writeLogLine ("rotates");

        EXPECT_EQ (copy (1).getSize(), kLogRotateBytes - 10) << "the log is copy 1";
        if (c.copy1)
        {
            EXPECT_EQ (copy (2).loadFileAsString(), juce::String::repeatedString ("1", 11));
        }
        else
        {
            EXPECT_FALSE (copy (2).exists()) << "no older copy 2 is left behind";
        }
        EXPECT_EQ (logLines (logFile()).size(), 1);
    }
}

TEST_F (Log, ALongMessageIsCutToOneValidLineOfAtMost4KiB)
{
    writeLogLine (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10000));

    juce::MemoryBlock data;
    ASSERT_TRUE (logFile().loadFileAsData (data));
    EXPECT_LE (data.getSize(), (size_t) kMaxLogLineBytes);
    EXPECT_EQ (static_cast<const char*> (data.getData())[data.getSize() - 1], '\n');
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data.getData()), (int) data.getSize()));
}

TEST_F (Log, ConcurrentWritersLoseNoLine)
{
    constexpr int threads = 8, perThread = 10000;
    std::vector<std::thread> pool;

    // Lines under 39 bytes, so that all of them fit in the log and its two copies.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([t] {
            for (int i = 0; i < perThread; ++i)
                writeLogLine ("t" + juce::String (t) + " #" + juce::String (i));
        });

    for (auto& th : pool)
        th.join();

    int count = 0;
    for (const auto& f : { copy (2), copy (1), logFile() })
    {
        EXPECT_LE (f.getSize(), kLogRotateBytes);
        for (const auto& line : logLines (f))
        {
            ++count;
            ASSERT_TRUE (isStamped (line)) << line;
        }
    }

    EXPECT_EQ (count, threads * perThread);
}

// Other processes, and the other plug-in format in the same host, write the
// same log at the same moment: no line is lost or cut into another, not even
// the first ones, which make the folders.
TEST_F (Log, WritersInOtherProcessesAndCopiesLoseAndCutNoLine)
{
    constexpr int writers = 8, lineBytes = 80;

    struct Case { WriterPlace place; int perWriter; int rounds; };
    for (const auto c : { Case { WriterPlace::processes, 300, 1 }, Case { WriterPlace::copies, 300, 1 },
                          Case { WriterPlace::copies, 1, 16 } })
    {
        for (int round = 0; round < c.rounds; ++round)
        {
            SCOPED_TRACE (testing::Message() << toString (c.place) << ", " << c.perWriter << " lines each, round " << round);
            freshInstall();

            std::vector<juce::StringArray> args;
            for (int w = 0; w < writers; ++w)
                args.push_back ({ "log", "w" + juce::String (w), juce::String (c.perWriter), juce::String (lineBytes) });
            runWritersTogether (c.place, args);

            auto expected = writerMessages ("w", writers, c.perWriter, lineBytes);

            const auto text = logFile().loadFileAsString();
            EXPECT_EQ (text.length(), writers * c.perWriter * lineBytes);

            // Each line whole and stamped, each message once.
            EXPECT_EQ (takeWholeLines (text, lineBytes, expected), writers * c.perWriter);
            if (HasFailure())
                return;
        }
    }
}

// Several writers reach the limit at the same moment, all with their first
// line or while they write on: each time only one of them rotates, so every
// copy the run made holds a full log and no line is lost.
TEST_F (Log, WritersReachingTheLimitTogetherRotateItOnceEachTime)
{
    constexpr int writers = 8, lineBytes = 100;
    constexpr int linesInFullLog = (int) (kLogRotateBytes / lineBytes);

    // The log starts linesShort lines short of full, beside an 11-byte copy 1;
    // each writer writes perWriter lines, which takes the log past the limit
    // that many times. Threads in two copies start closer together than
    // processes do, so they meet the moment of rotation more often.
    struct Case { WriterPlace place; int linesShort, perWriter, rotations, rounds; };
    const Case cases[] = {
        { WriterPlace::processes, 0, 1, 1, 2 },      // every writer finds the log full
        { WriterPlace::copies, 0, 1, 1, 16 },
        { WriterPlace::processes, 10, 2000, 2, 4 },  // the log fills while they write
        { WriterPlace::copies, 10, 2000, 2, 4 },
    };

    for (const auto& c : cases)
    {
        // Lines of the log as it was before, stamped as the writers' lines are.
        const auto oldLines = linesInFullLog - c.linesShort;
        std::string oldLog;
        for (int i = 0; i < oldLines; ++i)
            oldLog += "2000-01-01 00:00:00 " + writerLogMessage ("old", i, lineBytes).toStdString() + "\n";

        for (int round = 0; round < c.rounds; ++round)
        {
            SCOPED_TRACE (testing::Message() << toString (c.place) << ", " << c.perWriter << " lines each, round " << round);
            freshInstall();
            fillLog (copy (1), 11, '1');
            ASSERT_TRUE (logFile().replaceWithData (oldLog.data(), oldLog.size()));

            std::vector<juce::StringArray> args;
            for (int w = 0; w < writers; ++w)
                args.push_back ({ "log", "w" + juce::String (w), juce::String (c.perWriter), juce::String (lineBytes) });
            runWritersTogether (c.place, args);

            // A rotation more than due drops a copy, a rotation made at the
            // same moment as another leaves a short log as copy 1.
            std::vector<juce::File> files { copy (1), logFile() };
            if (c.rotations == 2)
                files.insert (files.begin(), copy (2));
            else
                EXPECT_EQ (copy (2).getSize(), 11) << "the older history";

            for (size_t i = 0; i + 1 < files.size(); ++i)
            {
                EXPECT_GT (files[i].getSize(), kLogRotateBytes - lineBytes) << files[i].getFileName() << " is a full log";
                EXPECT_LE (files[i].getSize(), kLogRotateBytes + writers * lineBytes) << files[i].getFileName();
            }

            auto expected = writerMessages ("w", writers, c.perWriter, lineBytes);
            for (int i = 0; i < oldLines; ++i)
                expected.insert (writerLogMessage ("old", i, lineBytes));

            int whole = 0;
            for (const auto& f : files)
                whole += takeWholeLines (f.loadFileAsString(), lineBytes, expected);
            EXPECT_EQ (whole, oldLines + writers * c.perWriter) << "every line once, whole";
            if (HasFailure())
                return;
        }
    }
}
