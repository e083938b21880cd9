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

            std::set<juce::String> expected;
            for (int w = 0; w < writers; ++w)
                for (int i = 0; i < c.perWriter; ++i)
                    expected.insert (writerLogMessage ("w" + juce::String (w), i, lineBytes));

            const auto text = logFile().loadFileAsString();
            EXPECT_EQ (text.length(), writers * c.perWriter * lineBytes);

            // Each line whole and stamped, each message once.
            int whole = 0;
            for (const auto& line : juce::StringArray::fromLines (text))
                if (isStamped (line) && line.length() == lineBytes - 1 && expected.erase (line.substring (kStampBytes)) == 1)
                    ++whole;
            EXPECT_EQ (whole, writers * c.perWriter);
            if (HasFailure())
                return;
        }
    }
}

// Several writers find the log full at the same moment: it rotates once, so
// the older history stays in the copies.
TEST_F (Log, WritersFindingTheLogFullTogetherRotateItOnce)
{
    constexpr int writers = 8, lineBytes = 100;
    const auto fullLog = kLogRotateBytes - 50;

    // Threads in two copies start closer together than processes do, so
    // they meet the moment of rotation more often for the same time spent.
    struct Case { WriterPlace place; int rounds; };
    for (const auto c : { Case { WriterPlace::processes, 2 }, Case { WriterPlace::copies, 16 } })
    {
        for (int round = 0; round < c.rounds; ++round)
        {
            SCOPED_TRACE (testing::Message() << toString (c.place) << ", round " << round);
            freshInstall();
            fillLog (copy (1), 11, '1');
            fillLog (logFile(), fullLog, 'L');

            std::vector<juce::StringArray> args;
            for (int w = 0; w < writers; ++w)
                args.push_back ({ "log", "w" + juce::String (w), "1", juce::String (lineBytes) });
            runWritersTogether (c.place, args);

            EXPECT_EQ (copy (2).getSize(), 11) << "the older history";
            EXPECT_EQ (copy (1).getSize(), fullLog) << "the full log";
            EXPECT_EQ (logLines (logFile()).size(), writers) << "every line in the new log";
            if (HasFailure())
                return;
        }
    }
}
