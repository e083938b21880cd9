// The move into the user's recycle bin: on Linux the desktop's own trash, so
// that a file manager lists the file and puts it back where it was.

#include "ScratchHome.h"
#include "ScopedDataHome.h"

#include "services/RecycleBin.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_BSD
 #include <iostream>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace zelk::support;

#if JUCE_LINUX || JUCE_BSD
namespace
{
    using quarne::test::ScopedDataHome;
    using quarne::test::trashInfoLines;

    // Prefixing "./" keeps each name relative to the folder, as needed for names like
    // "~Dark.quarne".
    juce::File child (const juce::File& folder, const juce::String& name) { return folder.getChildFile ("./" + name); }

    // Same fresh-folder rule as elsewhere: old contents are removed, then the folder is made
    // again.
    juce::File scratch (const juce::String& name)
    {
        auto f = servicestest::scratchHome().getChildFile ("bin-tests").getChildFile (name);
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }

    // Hidden entries are ignored and the list is sorted case-sensitively (sort(false)), so two
    // listings of the same folder join into equal strings.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Gives the permission bits only, or -1 when stat fails, so a missing folder never matches
    // 0700.
    int modeOf (const juce::File& f)
    {
        struct stat s {};
        return ::stat (f.getFullPathName().toRawUTF8(), &s) == 0 ? (int) (s.st_mode & 0777) : -1;
    }

    // What the info file says of the file's place and time, checked as a
    // file manager reads it.
    void expectInfoFor (const juce::File& trash, const juce::String& nameInTrash, const juce::File& original)
    {
        const auto lines = trashInfoLines (trash, nameInTrash);
        // A well-formed info file has exactly three lines: header, Path and DeletionDate.
        ASSERT_EQ (lines.size(), 3) << nameInTrash << ": " << lines.joinIntoString ("|");
        EXPECT_EQ (lines[0], "[Trash Info]");
        ASSERT_TRUE (lines[1].startsWith ("Path="));
        // 5 is the length of "Path="; the value, once percent-decoded, must be the full original
        // path.
        EXPECT_EQ (juce::URL::removeEscapeChars (lines[1].substring (5)), original.getFullPathName());
        // The raw value may hold only these characters, so others must be percent-escaped. For
        // example, the space and "#" in "My Presets #1" must not appear as they are.
        EXPECT_TRUE (lines[1].substring (5).containsOnly ("/%_-.~()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
            << lines[1];

        // Local time, to the second.
        ASSERT_TRUE (lines[2].startsWith ("DeletionDate="));
        // 13 is the length of "DeletionDate="; 19 is the length of "YYYY-MM-DDTHH:MM:SS".
        const auto date = lines[2].substring (13);
        ASSERT_EQ (date.length(), 19) << date;
        // juce::Time counts months from zero, hence the -1; the final true reads the fields as
        // local time. Formatting the result back and comparing catches a field that does not read
        // back the same.
        const auto when = juce::Time (date.substring (0, 4).getIntValue(), date.substring (5, 7).getIntValue() - 1,
                                      date.substring (8, 10).getIntValue(), date.substring (11, 13).getIntValue(),
                                      date.substring (14, 16).getIntValue(), date.substring (17, 19).getIntValue(), 0, true);
        EXPECT_EQ (date, when.formatted ("%Y-%m-%dT%H:%M:%S"));
        // The date must lie within two minutes of now, either way.
        EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - when).inSeconds()), 120.0) << date;
    }
}

// Each trash as a user's account may have it: the file either lies in the
// trash with its info, or stays where it was and the trash gains nothing.
TEST (RecycleBin, MovesIntoTheDesktopsTrashOrLeavesTheFile)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& trash)> prepare;
        const char* nameInTrash;   // empty: the move must fail
        // True only where the case removed the data folder, so the move itself must have made the
        // trash folders; those are then checked for mode 0700.
        bool madeByTheMove = false;
    };

    // Makes the parent folder first, so the trash subfolders appear as a side effect.
    const auto put = [] (const juce::File& f, const char* text) { f.getParentDirectory().createDirectory(); f.replaceWithText (text); };
    // A non-empty nameInTrash marks a case that must succeed under that name. Existing
    // files/Alpha.quarne and "Alpha (2).quarne" push the new file to "(3)". An info file alone
    // still reserves "Alpha", giving "(2)". The last three cases put a plain file where a folder
    // belongs and must fail.
    const Case cases[] {
        { "no trash and no data folder yet", [] (const juce::File& trash) { trash.getParentDirectory().deleteRecursively(); }, "Alpha.quarne", true },
        { "a trash with other files", [&] (const juce::File& trash) {
              put (trash.getChildFile ("files/Other.quarne"), "other");
              put (trash.getChildFile ("info/Other.quarne.trashinfo"), "[Trash Info]\nPath=/x/Other.quarne\nDeletionDate=2020-01-01T00:00:00\n");
          }, "Alpha.quarne" },
        { "the name taken by a trashed file", [&] (const juce::File& trash) {
              put (trash.getChildFile ("files/Alpha.quarne"), "older");
              put (trash.getChildFile ("info/Alpha.quarne.trashinfo"), "[Trash Info]\nPath=/x/Alpha.quarne\nDeletionDate=2020-01-01T00:00:00\n");
              put (trash.getChildFile ("files/Alpha (2).quarne"), "older still");
          }, "Alpha (3).quarne" },
        { "the name held by another program's info file only", [&] (const juce::File& trash) {
              put (trash.getChildFile ("info/Alpha.quarne.trashinfo"), "being written");
              trash.getChildFile ("files").createDirectory();
          }, "Alpha (2).quarne" },
        { "a file where the trash belongs", [&] (const juce::File& trash) { put (trash, "not a folder"); }, "" },
        { "a file where its info folder belongs", [&] (const juce::File& trash) { put (trash.getChildFile ("info"), "not a folder"); }, "" },
        { "a file where its files folder belongs", [&] (const juce::File& trash) { put (trash.getChildFile ("files"), "not a folder"); }, "" },
    };

    for (const auto& c : cases)
    {
        const auto place = scratch ("case");
        const auto data = place.getChildFile ("data");
        const auto trash = data.getChildFile ("Trash");
        // The trash is made first so prepare can fill it, replace it with a file, or remove the
        // whole data folder.
        trash.createDirectory();
        c.prepare (trash);
        // A snapshot of the trash, taken before the move: the names in files and info when it is a
        // folder, or its text when it is a file. A failed move must leave it the same.
        const auto trashBefore = trash.isDirectory() ? namesIn (trash.getChildFile ("files")).joinIntoString ("|") + "/"
                                                           + namesIn (trash.getChildFile ("info")).joinIntoString ("|")
                                                     : trash.loadFileAsString();

        const auto original = place.getChildFile ("Presets/Alpha.quarne");
        put (original, "<QUARNEPRESET mix=\"40.0\"/>");

        // For this scope the data home is data, so the trash the move should use is data/Trash.
        const ScopedDataHome home (data);
        const bool moved = moveToRecycleBin (original);
        const juce::String expected (c.nameInTrash);

        // The move reports success exactly when a name in the trash is expected, and the original
        // is gone exactly then.
        EXPECT_EQ (moved, expected.isNotEmpty()) << c.what;
        EXPECT_EQ (original.exists(), ! moved) << c.what;
        if (moved)
        {
            EXPECT_EQ (child (trash.getChildFile ("files"), expected).loadFileAsString(), "<QUARNEPRESET mix=\"40.0\"/>") << c.what;
            expectInfoFor (trash, expected, original);
            if (c.madeByTheMove)
                for (const auto& folder : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
                    EXPECT_EQ (modeOf (folder), 0700) << c.what << ": the user's own " << folder.getFileName();
        }
        else
        {
            EXPECT_EQ (original.loadFileAsString(), "<QUARNEPRESET mix=\"40.0\"/>") << c.what;
            const auto trashAfter = trash.isDirectory() ? namesIn (trash.getChildFile ("files")).joinIntoString ("|") + "/"
                                                              + namesIn (trash.getChildFile ("info")).joinIntoString ("|")
                                                        : trash.loadFileAsString();
            // An unchanged listing also means no info file was left reserving a name.
            EXPECT_EQ (trashAfter, trashBefore) << c.what << ": nothing is left in the trash";
        }
    }
}

// Every name a file can have reaches the trash under that name, and its info
// file names the very path it came from.
TEST (RecycleBin, AnyNameAndPathIsKeptForRestoring)
{
    // Each name tests its own case: a leading "~", characters the Path line must escape, non-ASCII
    // UTF-8, no extension, a leading dot, and an embedded newline.
    const char* names[] {
        "~Dark.quarne",
        "50% Wet & Dry (live).quarne",
        "\xc3\x89t\xc3\xa9 \xe2\x98\x85.quarne",
        "no extension",
        ".hidden.quarne",
        "line\nbreak.quarne",
    };

    const auto place = scratch ("names");
    const auto folder = place.getChildFile ("My Presets #1");
    const auto trash = place.getChildFile ("data/Trash");
    const ScopedDataHome home (place.getChildFile ("data"));
    for (const auto* raw : names)
    {
        const auto name = juce::String::fromUTF8 (raw);
        folder.createDirectory();
        const auto original = child (folder, name);
        ASSERT_TRUE (original.replaceWithText ("kept")) << raw;

        EXPECT_TRUE (moveToRecycleBin (original)) << raw;
        EXPECT_FALSE (original.exists()) << raw;
        // Each name is moved once into an otherwise clear trash, so it keeps its name exactly.
        EXPECT_EQ (child (trash.getChildFile ("files"), name).loadFileAsString(), "kept") << raw;
        expectInfoFor (trash, name, original);
    }
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("./~Dark.quarne").exists())
        << "a leading ~ names no home folder";

    // A name as long as a file name can be leaves room for ".trashinfo",
    // also when it is numbered. (Written in place: a temporary sibling's
    // name would be too long.)
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 120) + ".quarne";   // 247 bytes
    // The name is 247 bytes, so adding ".trashinfo" (10 bytes) would exceed 255; the info name
    // cannot just append the suffix.
    const auto original = child (folder, longName);
    // appendText makes the file again each time; the second move clashes with the first, so it
    // must be numbered and still fit.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (original.appendText ("long")) << i;
        ASSERT_TRUE (moveToRecycleBin (original)) << i;
    }
    for (const auto& info : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*"))
    {
        // Every info file name in the trash, from any part of this test, stays within 255 bytes.
        EXPECT_LE ((int) info.getFileName().getNumBytesAsUTF8(), 255);
        // Picks the entries from the long name and leaves those of the earlier names.
        if (info.getFileName().startsWith (juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9")))
        {
            // Dropping the 10 bytes of ".trashinfo" must give the exact name in files, so a
            // shortened name stays paired with its info file.
            const auto inTrash = info.getFileName().dropLastCharacters (10);
            EXPECT_EQ (child (trash.getChildFile ("files"), inTrash).loadFileAsString(), "long");
            expectInfoFor (trash, inTrash, original);
        }
    }
}

// XDG_DATA_HOME names the trash's place; a relative one does not count.
TEST (RecycleBin, TheTrashFollowsTheDataHome)
{
    const auto place = scratch ("datahome");
    // An empty value and a relative value are both expected to send the file to .local/share/Trash
    // under the scratch home. A null value stands for the absolute path of "own data", built in
    // the loop.
    const struct { const char* value; juce::File trash; } cases[] {
        { "", servicestest::scratchHome().getChildFile (".local/share/Trash") },
        { "relative/data", servicestest::scratchHome().getChildFile (".local/share/Trash") },
        { nullptr, place.getChildFile ("own data/Trash") },
    };

    for (const auto& c : cases)
    {
        const auto value = c.value != nullptr ? juce::String (c.value) : place.getChildFile ("own data").getFullPathName();
        const ScopedDataHome home (value);
        const auto original = place.getChildFile ("Beta.quarne");
        ASSERT_TRUE (original.replaceWithText ("beta"));
        ASSERT_TRUE (moveToRecycleBin (original)) << value;
        EXPECT_EQ (c.trash.getChildFile ("files/Beta.quarne").loadFileAsString(), "beta") << value;
        EXPECT_EQ (trashInfoLines (c.trash, "Beta.quarne").size(), 3) << value;
        // Removing the trash lets the next case's Beta.quarne land under its plain name again.
        c.trash.deleteRecursively();
    }
    // A relative data home must not make a folder under the working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

// A trash that cannot be written to, or that lies on another file system
// than the file: the file stays and no info file is left behind.
TEST (RecycleBin, AnUnwritableOrDistantTrashLeavesTheFile)
{
    const auto place = scratch ("unwritable");
    const auto original = place.getChildFile ("Gamma.quarne");
    ASSERT_TRUE (original.replaceWithText ("gamma"));

    // Read-only folders (root writes into them anyway).
    const auto trash = place.getChildFile ("data/Trash");
    ASSERT_TRUE (trash.getChildFile ("files").createDirectory().wasOk());
    ASSERT_TRUE (trash.getChildFile ("info").createDirectory().wasOk());
    // The read-only part runs only for a non-root user, since root writes into 0500 folders
    // anyway.
    if (::geteuid() != 0)
    {
        for (const char* sub : { "info", "files" })
        {
            const auto folder = trash.getChildFile (sub);
            // 0500 gives read and search access but no write. The info folder is tried first, then
            // files, one at a time.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);
            const ScopedDataHome home (place.getChildFile ("data"));
            EXPECT_FALSE (moveToRecycleBin (original)) << sub;
            // Write access is restored before the checks, so the next folder's turn and cleanup
            // can write there.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
            EXPECT_EQ (original.loadFileAsString(), "gamma") << sub;
            // Both folders stay empty: no info file was left behind even when only files was
            // read-only.
            EXPECT_EQ (namesIn (trash.getChildFile ("files")).size() + namesIn (trash.getChildFile ("info")).size(), 0) << sub;
        }
    }
    else
    {
        std::cout << "[ SKIPPED  ] read-only trash folders: root writes into them anyway\n";
    }

    // Another file system: a rename cannot reach it, and a copy is no move.
    struct stat here {}, there {};
    const juce::File shared ("/dev/shm");
    if (::stat (place.getFullPathName().toRawUTF8(), &here) == 0 && ::stat ("/dev/shm", &there) == 0
        && here.st_dev != there.st_dev && shared.isDirectory())
    {
        // The folder is not made beforehand; any trash there would have to be made by the move
        // itself.
        const auto distant = shared.getChildFile ("quarne-bin-" + juce::Uuid().toString());
        {
            const ScopedDataHome home (distant);
            EXPECT_FALSE (moveToRecycleBin (original));
        }
        EXPECT_EQ (original.loadFileAsString(), "gamma");
        EXPECT_EQ (namesIn (distant.getChildFile ("Trash/info")).size(), 0) << "the reserved name is given back";
        EXPECT_EQ (namesIn (distant.getChildFile ("Trash/files")).size(), 0);
        distant.deleteRecursively();
    }
    else
    {
        std::cout << "[ SKIPPED  ] another file system: /dev/shm is not one here\n";
    }

    // A source that does not exist is refused.
    EXPECT_FALSE (moveToRecycleBin (place.getChildFile ("Missing.quarne")));
}
#endif
