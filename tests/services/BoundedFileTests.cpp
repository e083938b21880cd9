/*
 * Checks readBoundedFile against a scratch folder that holds files at and one byte past a
 * 1000-byte cap, an empty file, a folder, a named pipe, and symbolic links to a file, to
 * /dev/zero, to the pipe and to nothing. Each case gives whether the reader reports the path as
 * found, the exact failure text, and how many bytes come back. wasRead must hold just when the
 * path is found and there is no failure. The folder is cleared before setup and removed again at
 * the end.
 */
#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "services/BoundedFile.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace zelk::support;

// Only a regular file, links followed, within the cap is read; what is not
// there is no failure; a pipe or a device is refused at once (a pipe that
// nobody writes would block a plain reader, /dev/zero never ends).
TEST (BoundedFile, ReadsOnlyRegularFilesWithinTheCap)
{
    const auto folder = servicestest::scratchHome().getChildFile ("bounded-file");
    // Clearing first matters because mkfifo and symlink fail on an existing path, so leftovers
    // from an interrupted run would trip the assertions below.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto at = [&] (const char* name) { return folder.getChildFile (name); };
    // Reports whether symlink succeeded. The target need not exist, which the "link-to-nothing"
    // case relies on.
    const auto link = [&] (const juce::File& target, const char* name) {
        return ::symlink (target.getFullPathName().toRawUTF8(), at (name).getFullPathName().toRawUTF8()) == 0;
    };

    constexpr juce::int64 cap = 1000;
    // Each 'x' is one UTF-8 byte, so these files hold exactly 1000 and 1001 bytes.
    ASSERT_TRUE (at ("at-cap").replaceWithText (juce::String::repeatedString ("x", (int) cap)));
    ASSERT_TRUE (at ("past-cap").replaceWithText (juce::String::repeatedString ("x", (int) cap + 1)));
    ASSERT_TRUE (at ("empty").create().wasOk());
    ASSERT_TRUE (at ("folder").createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (at ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (link (at ("at-cap"), "link-to-file"));
    ASSERT_TRUE (link (juce::File ("/dev/zero"), "link-to-zero"));
    ASSERT_TRUE (link (at ("pipe"), "link-to-pipe"));
    ASSERT_TRUE (link (at ("gone"), "link-to-nothing"));

    // With cap 1000 this is "larger than 1000 bytes". The refusal text carries the cap, so
    // changing the cap changes the expected string.
    const auto tooLarge = "larger than " + juce::String (cap) + " bytes";
    // found is true for anything that exists, refused or not. A refused or missing file yields
    // zero bytes, and an empty failure means the bytes were read.
    struct Case { const char* what; juce::File file; bool found; juce::String failure; juce::int64 bytes; };
    const Case cases[] = {
        { "a file at the cap", at ("at-cap"), true, {}, cap },
        { "an empty file", at ("empty"), true, {}, 0 },
        { "a link to a file", at ("link-to-file"), true, {}, cap },
        { "a file past the cap", at ("past-cap"), true, tooLarge, 0 },
        { "a pipe", at ("pipe"), true, "no regular file", 0 },
        { "a link to a pipe", at ("link-to-pipe"), true, "no regular file", 0 },
        { "/dev/zero", juce::File ("/dev/zero"), true, "no regular file", 0 },
        { "a link to /dev/zero", at ("link-to-zero"), true, "no regular file", 0 },
        { "a folder", at ("folder"), true, "no regular file", 0 },
        { "nothing", at ("gone"), false, {}, 0 },
        { "a link to nothing", at ("link-to-nothing"), false, {}, 0 },
        { "no file", juce::File(), false, {}, 0 },
    };

    for (const auto& c : cases)
    {
        const auto read = readBoundedFile (c.file, cap);
        EXPECT_EQ (read.found, c.found) << c.what;
        EXPECT_EQ (read.failure, c.failure) << c.what;
        // wasRead is checked as derived, not stored: found and no failure. A missing file
        // therefore is not read, yet it is not a failure either.
        EXPECT_EQ (read.wasRead(), c.found && c.failure.isEmpty()) << c.what;
        EXPECT_EQ ((juce::int64) read.bytes.getSize(), c.bytes) << c.what;
    }

    // Size alone could hide wrong content, so the bytes read at the cap are also compared with the
    // file's text.
    EXPECT_EQ (readBoundedFile (at ("at-cap"), cap).bytes.toString(), at ("at-cap").loadFileAsString());
    folder.deleteRecursively();
}
