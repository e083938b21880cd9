/*
 * Tests for the preset lists kept in the settings file: recent presets, favourites, hidden factory
 * names and the show-hidden flag. Each test starts and ends with the preset state reset. It seeds
 * entries either through the list functions or as raw text with store. It reads them back either
 * as raw text from the loaded settings (stored) or after the settings are released and read again
 * (onDisk). Keys are "U:" plus the name for user presets and "F:" plus the name for factory ones.
 * The last tests edit the file behind the process's back or make saves fail, and check that such
 * changes are merged, logged and made again at the next change.
 */
#include <gtest/gtest.h>

#include "FailingWrites.h"
#include "TestHome.h"
#include "presets/PresetLists.h"
#include "services/Log.h"
#include "services/Settings.h"

#include <algorithm>
#include <unistd.h>

using namespace sotrand::presets;

namespace
{
    struct PresetLists : ::testing::Test
    {
        // Resetting at both ends keeps each test from seeing lists or settings left by another.
        void SetUp() override { presets_test::resetPresetState(); }
        void TearDown() override { presets_test::resetPresetState(); }

        static void store (const char* key, const juce::String& text)
        {
            // Writes the raw text with no filtering, so tests can seed blank lines, duplicates or
            // odd line ends that the list functions would never store.
            zelk::settings::modify ([key, text] (juce::PropertiesFile& f) { f.setValue (key, text); });
        }

        // Shows exactly how entries are joined in storage, e.g. "U:A\nF:B", rather than how they
        // parse.
        static juce::String stored (const char* key) { return zelk::settings::get()->getValue (key); }

        // What a fresh process would read.
        static juce::StringArray onDisk (const char* key)
        {
            // Dropping the loaded settings makes the following read come from the file, so only
            // what was really saved shows up.
            zelk::settings::release();
            return readList (key);
        }
    };

    // Keeps items in order, empties and repeats included, so expected results can hold them.
    juce::StringArray list (std::initializer_list<const char*> items)
    {
        juce::StringArray a;
        for (auto* s : items)
            a.add (s);
        return a;
    }
}

TEST_F (PresetLists, RecentKeepsTheTenNewestFirstWithoutDuplicates)
{
    // Eleven pushes of P1 to P11 leave ten entries: P1, the oldest, falls off, so the list runs
    // from P11 down to P2.
    for (int i = 1; i <= 11; ++i)
        pushRecent (true, "P" + juce::String (i));

    auto r = recent();
    ASSERT_EQ (r.size(), 10);
    EXPECT_EQ (r[0], "U:P11");
    EXPECT_EQ (r[9], "U:P2");

    // Pushing P5 again moves it to the front instead of adding a copy, so the size stays ten.
    pushRecent (true, "P5");
    pushRecent (false, "P5");   // a factory preset of the same name is another entry
    r = onDisk ("recentPresets");
    EXPECT_EQ (r.size(), 10);
    EXPECT_EQ (r[0], "F:P5");
    EXPECT_EQ (r[1], "U:P5");
    EXPECT_EQ (std::count (r.begin(), r.end(), juce::String ("U:P5")), 1);
    // No blank line in the stored text: entries are joined by single newlines.
    EXPECT_EQ (stored ("recentPresets").indexOf ("\n\n"), -1);
}

TEST_F (PresetLists, StoredTextReadsAsItsNonBlankLines)
{
    // Mixes \r\n, \r and \n line ends with empty and whitespace-only lines; only the four lines
    // with text remain.
    store ("favourites", "U:A\r\n\r\n   \nF:B\rU:C \n\t\nF:D\n");
    EXPECT_EQ (favourites(), list ({ "U:A", "F:B", "U:C ", "F:D" }));   // lines are not trimmed
}

TEST_F (PresetLists, EntriesWithLineBreaksAreNeverStored)
{
    pushRecent (true, "Good");
    pushRecent (true, "Two\nLines");
    pushRecent (false, "Cr\rHere");
    // Both names with a line break are skipped, because stored one per line they would come back
    // as two entries.
    EXPECT_EQ (recent(), list ({ "U:Good" }));

    setFavourites (list ({ "U:A", "U:Bad\nEntry", "F:B" }));
    // Only the bad entry is dropped; the others keep their order.
    EXPECT_EQ (onDisk ("favourites"), list ({ "U:A", "F:B" }));
}

TEST_F (PresetLists, HiddenHoldsFactoryNamesOnly)
{
    // All three are refused: hidden stays empty and nothing is written under hiddenPresets.
    setHidden ("Init", true);
    setHidden ("My Own Preset", true);
    setHidden ("snare plate", true);   // names compare exactly
    EXPECT_TRUE (hidden().isEmpty());
    EXPECT_TRUE (stored ("hiddenPresets").isEmpty());

    setHidden ("Snare Plate", true);
    // A repeated name is added once, in the order first set.
    setHidden ("Snare Plate", true);
    setHidden ("Dark Matter", true);
    EXPECT_EQ (hidden(), list ({ "Snare Plate", "Dark Matter" }));

    // Seeds a duplicate so that unhiding is shown to remove every copy.
    store ("hiddenPresets", "Dark Matter\nSnare Plate\nDark Matter");
    setHidden ("Dark Matter", false);
    EXPECT_EQ (onDisk ("hiddenPresets"), list ({ "Snare Plate" }));

    EXPECT_FALSE (showHidden());
    setShowHidden (true);
    // Releasing makes the flag come back from the file, not from memory.
    zelk::settings::release();
    EXPECT_TRUE (showHidden());
}

TEST_F (PresetLists, ReplaceListKeyRenamesInPlaceOrDrops)
{
    struct Case { const char* name; const char* before; const char* oldKey; const char* newKey; const char* after; };
    const Case cases[] {
        { "rename keeps the place",        "U:A\nU:B\nF:C", "U:B", "U:X", "U:A\nU:X\nF:C" },
        { "same key changes nothing",      "U:A\nU:B",      "U:B", "U:B", "U:A\nU:B" },
        { "empty new key drops",           "U:A\nU:B\nF:C", "U:B", "",    "U:A\nF:C" },
        { "existing new key: old dropped", "U:A\nU:B\nU:X", "U:B", "U:X", "U:A\nU:X" },
        { "only the first match changes",  "U:B\nU:A\nU:B", "U:B", "U:X", "U:X\nU:A\nU:B" },
        { "absent old key",                "U:A",           "U:Z", "U:X", "U:A" },
        { "new key with a line break",     "U:A\nU:B",      "U:B", "U:X\nY", "U:A" },
    };

    // Each case seeds favourites, replaces oldKey with newKey and compares the raw stored text.
    // For example, in "existing new key" U:B is removed rather than becoming a second U:X.
    for (const auto& c : cases)
    {
        store ("favourites", c.before);
        replaceListKey ("favourites", c.oldKey, c.newKey);
        EXPECT_EQ (stored ("favourites"), juce::String (c.after)) << c.name;
    }
}

TEST_F (PresetLists, SetFavouritesDropsEmptiesAndRepeats)
{
    // The empty entry and the second U:A go; first occurrences keep their order.
    setFavourites (list ({ "U:A", "", "F:B", "U:A" }));
    EXPECT_EQ (stored ("favourites"), "U:A\nF:B");
    EXPECT_EQ (onDisk ("favourites"), list ({ "U:A", "F:B" }));
    EXPECT_EQ (presetKey (true, "x"), "U:x");
    EXPECT_EQ (presetKey (false, "x"), "F:x");
}

// What a star does: one key in or out, every other entry as stored.
TEST_F (PresetLists, SetFavouriteChangesOnlyItsKey)
{
    struct Case { const char* name; const char* before; const char* key; bool on; const char* after; };
    const Case cases[] {
        { "added at the end",           "U:A\nF:B",      "U:C",    true,  "U:A\nF:B\nU:C" },
        { "already there",              "U:A\nF:B",      "U:A",    true,  "U:A\nF:B" },
        { "every copy removed",         "U:A\nF:B\nU:A", "U:A",    false, "F:B" },
        { "absent key removed",         "U:A",           "U:Z",    false, "U:A" },
        { "names compare exactly",      "U:A",           "U:a",    false, "U:A" },
        { "empty key not stored",       "U:A",           "",       true,  "U:A" },
        { "key with a line break",      "U:A",           "U:X\nY", true,  "U:A" },
    };

    // Per the cases: a new key goes at the end, every copy of a removed key goes, matching is
    // case-sensitive, and empty keys or keys with a line break are never stored.
    for (const auto& c : cases)
    {
        store ("favourites", c.before);
        setFavourite (c.key, c.on);
        EXPECT_EQ (stored ("favourites"), juce::String (c.after)) << c.name;
    }
}

TEST_F (PresetLists, AnotherWriterInTheFileIsNotLost)
{
    // Another process adds a favourite behind this process's back; our next
    // change must keep it.
    setFavourites (list ({ "U:Mine" }));
    const auto file = zelk::settings::file();
    // Edits the settings XML directly, as another process would, setting recentPresets to
    // F:Theirs.
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    for (auto* e : xml->getChildIterator())
        if (e->getStringAttribute ("name") == "recentPresets")
            e->setAttribute ("val", "F:Theirs");
    // Creates the VALUE element when recentPresets was not yet in the file.
    if (xml->getChildByAttribute ("name", "recentPresets") == nullptr)
    {
        auto* v = xml->createNewChildElement ("VALUE");
        v->setAttribute ("name", "recentPresets");
        v->setAttribute ("val", "F:Theirs");
    }
    ASSERT_TRUE (xml->writeTo (file));

    pushRecent (true, "Mine");
    // pushRecent starts from what is in the file, so U:Mine lands in front of F:Theirs instead of
    // replacing it.
    EXPECT_EQ (onDisk ("recentPresets"), list ({ "U:Mine", "F:Theirs" }));
    EXPECT_EQ (favourites(), list ({ "U:Mine" }));
}

TEST_F (PresetLists, AFailedSaveIsLogged)
{
    // Permission bits do not stop root, so the save could not be made to fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";

    const auto folder = zelk::settings::folder();
    // Loads the settings before the folder and the file are made read-only.
    zelk::settings::get();
    folder.setReadOnly (true, false);
    zelk::settings::file().setReadOnly (true);
    const auto ok = writeList ("favourites", list ({ "U:Lost" }));
    zelk::settings::file().setReadOnly (false);
    folder.setReadOnly (false, false);

    EXPECT_FALSE (ok);
    // The log entry names the key whose save failed.
    EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains ("favourites"));
}

// Changes that could not be saved are made again at the next change, on what
// another process saved meanwhile, long after the calls that asked for them
// returned: each keeps its own entries.
TEST_F (PresetLists, UnsavedChangesLandOnWhatAnotherProcessSavedMeanwhile)
{
    setFavourites (list ({ "U:Old", "F:Kept" }));
    {
        // While this object lives, every save fails, so the five changes below are only held in
        // memory.
        const quarne::test::ScopedFailingWrites failing;
        setFavourite (presetKey (true, "Starred"), true);
        replaceListKey ("favourites", presetKey (true, "Old"), presetKey (true, "Renamed"));
        pushRecent (true, juce::String ("Loaded"));
        setHidden (juce::String ("Snare Plate"), true);
        setShowHidden (true);
    }
    {
        // A second PropertiesFile on the same options stands for another process. It first
        // confirms that nothing was saved, then adds F:Theirs, which it saves as it goes out of
        // scope.
        juce::PropertiesFile other (zelk::settings::options());
        ASSERT_EQ (other.getValue ("favourites"), "U:Old\nF:Kept") << "the saves failed";
        other.setValue ("favourites", "U:Old\nF:Kept\nF:Theirs");
    }

    // This change makes the held ones again on top of the file. U:Old becomes U:Renamed in place,
    // F:Kept and F:Theirs stay, and U:Starred and then F:Later are added at the end.
    setFavourite (presetKey (false, "Later"), true);

    EXPECT_EQ (onDisk ("favourites").joinIntoString (", "), "U:Renamed, F:Kept, F:Theirs, U:Starred, F:Later");
    EXPECT_EQ (recent().joinIntoString (", "), "U:Loaded");
    EXPECT_EQ (hidden().joinIntoString (", "), "Snare Plate");
    EXPECT_TRUE (showHidden());
}
