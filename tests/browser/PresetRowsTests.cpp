// The product's rows and callbacks for the browser, over real preset files
// and settings in the scratch home folder.
#include <gtest/gtest.h>

#include "BrowserDriver.h"
#include "ScratchHome.h"

#include "editor/PresetCallbacks.h"
#include "editor/PresetRows.h"
#include "editor/UserPresetRowCache.h"
#include "kit/Fonts.h"
#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"

#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    using sotrand::ui::PresetRow;

    // Each test starts with no user presets, none of the four stored list settings and an empty
    // row cache. The processor supplies the parameters that give rows their default values, and it
    // also supplies the platform that loads presets.
    class PresetRows : public ::testing::Test
    {
    protected:
        // The preset folder, the settings file and the row cache outlive a single test, so
        // anything one test leaves behind would change the counts and the lists seen by the next.
        void SetUp() override
        {
            sotrand::presets::presetFolder().deleteRecursively();
            // Removes the stored favourites, recent presets and hidden presets, and the flag that
            // shows hidden ones. This puts every list and the show-hidden switch back to having no
            // stored value.
            zelk::settings::modify ([] (juce::PropertiesFile& f)
            {
                for (const char* key : { "favourites", "recentPresets", "hiddenPresets", "showHiddenPresets" })
                    f.removeValue (key);
            });
            // The row cache is one shared instance, so rows read in an earlier test would
            // otherwise be served again here.
            sotrand::ui::UserPresetRowCache::instance().clear();
        }

        // A user preset written as the product writes it.
        static juce::File save (const juce::String& name, std::initializer_list<std::pair<const char*, double>> values,
                                const juce::String& category = "User")
        {
            // Builds the preset in memory with only the given parameter values, so any parameter
            // not listed is missing from the file.
            sotrand::presets::Preset p;
            p.name = name;
            p.meta.category = category;
            for (const auto& [id, v] : values)
                p.values.set (id, v);
            juce::String saved;
            // A failed save is recorded as a test failure but does not stop the helper. savePreset
            // reports the name it actually saved under in `saved`, which can differ from `name`,
            // so the returned file follows that name.
            EXPECT_EQ (sotrand::presets::savePreset (p, true, saved), sotrand::presets::saved);
            return sotrand::presets::fileForName (saved);
        }

        // Bypasses the product's writer so that tests can put malformed, foreign or wrongly named
        // files into the folder. The folder is created first because SetUp deleted it.
        static juce::File writeRaw (const juce::String& fileName, const juce::String& text)
        {
            sotrand::presets::presetFolder().createDirectory();
            auto f = sotrand::presets::presetFolder().getChildFile (fileName);
            EXPECT_TRUE (f.replaceWithText (text));
            return f;
        }

        // Rebuilt on each call from the files and lists as they are now, with factory rows first
        // and then user rows.
        std::vector<PresetRow> rows() { return sotrand::ui::browserItems (processor.parameters); }

        // The pointer points into `rows` and is valid only while that vector lives. It is nullptr
        // when no row matches both the user flag and the name.
        static const PresetRow* find (const std::vector<PresetRow>& rows, bool user, const juce::String& name)
        {
            for (const auto& r : rows)
                if (r.user == user && r.name == name)
                    return &r;
            return nullptr;
        }

        QuarneProcessor processor;
    };

    // Only the given values are set. Every other parameter is absent, so the summary and family
    // code fall back to their own defaults, as the empty case in Summaries shows.
    PresetRow rowWith (std::initializer_list<std::pair<const char*, double>> values)
    {
        PresetRow row;
        for (const auto& [id, v] : values)
            row.values.set (id, v);
        return row;
    }

    // The expected strings use a plain " * " between parts to keep them ASCII. This converts each
    // one into the UTF-8 separator the summaries use.
    juce::String dot (const char* text) { return juce::String::fromUTF8 (text).replace (" * ", juce::String::fromUTF8 (" \xc2\xb7 ")); }
}

TEST_F (PresetRows, FactoryRowsInBankOrderThenUserFiles)
{
    // The names are chosen so that natural order differs from plain text order: "b preset 9" must
    // come before "b preset 10", and "A first" leads.
    save ("b preset 10", { { "decay", 3.0 } });
    save ("b preset 9", { { "decay", 4.0 } });
    save ("A first", {});

    const auto all = rows();
    const auto& factory = sotrand::presets::factoryPresets();
    // All 153 bank presets are listed first, and the three saved files make 156. Every user-row
    // offset below starts at 153.
    ASSERT_EQ (factory.size(), 153u);
    ASSERT_EQ (all.size(), 156u);

    for (size_t i = 0; i < factory.size(); ++i)
    {
        EXPECT_FALSE (all[i].user);
        EXPECT_EQ (all[i].index, (int) i);
        EXPECT_EQ (all[i].name, factory[i].name);
        EXPECT_EQ (all[i].category, factory[i].category);
    }
    EXPECT_EQ (all[0].name, "Init");

    // Natural order of the listing; the index is the position in it.
    const char* expected[] { "A first", "b preset 9", "b preset 10" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& r = all[153 + (size_t) i];
        EXPECT_TRUE (r.user);
        EXPECT_EQ (r.name, juce::String (expected[i]));
        EXPECT_EQ (r.index, i);
        // Only factory presets can be featured, so user rows carry no quick-start position.
        EXPECT_EQ (r.quickStartIndex, -1);
        EXPECT_FALSE (r.hidden);
    }
    // all[155] is the third user row, "b preset 10", which was saved with decay 3.
    EXPECT_FLOAT_EQ (all[155].valueOf ("decay", 0.0f), 3.0f);

    // Every row carries every non-global parameter, a sparse file its defaults.
    for (const auto& r : all)
    {
        // The global parameters bypass and mixLock are left out of rows, while mix is kept. Each
        // row therefore holds 33 values.
        EXPECT_FALSE (r.values.contains ("bypass"));
        EXPECT_FALSE (r.values.contains ("mixLock"));
        EXPECT_TRUE (r.values.contains ("mix"));
        EXPECT_EQ (r.values.size(), 33);
    }
    // "A first" was saved with no values, so its decay is the parameter's default converted from
    // normalised to real units.
    EXPECT_FLOAT_EQ (all[153].valueOf ("decay", -1.0f), processor.parameters.getParameter ("decay")->convertFrom0to1 (
                                                            processor.parameters.getParameter ("decay")->getDefaultValue()));
}

// Every row with a quick-start position points into featuredPresets at a preset of the same name.
TEST_F (PresetRows, QuickStartPositions)
{
    const auto all = rows();
    const auto& featured = sotrand::presets::featuredPresets();
    ASSERT_FALSE (featured.empty());
    int counted = 0;
    for (const auto& r : all)
    {
        if (r.quickStartIndex >= 0)
        {
            ++counted;
            EXPECT_EQ (featured[(size_t) r.quickStartIndex].name, r.name);
        }
    }
    // As many rows carry a position as there are featured presets.
    EXPECT_EQ (counted, (int) featured.size());
}

TEST_F (PresetRows, HiddenFactoryPresets)
{
    // Bank entry 5 is hidden before each listing, and the show-hidden switch decides whether it
    // stays in the rows.
    const auto name = sotrand::presets::factoryPresets()[5].name;
    sotrand::presets::setHidden (name, true);

    struct Case { bool showHidden; bool listed; };
    for (const auto& c : { Case { false, false }, Case { true, true } })
    {
        sotrand::presets::setShowHidden (c.showHidden);
        const auto all = rows();
        const auto* r = find (all, false, name);
        EXPECT_EQ (r != nullptr, c.listed) << c.showHidden;
        // With the switch off, one factory row drops out, leaving 152. With it on, all 153 are
        // listed.
        EXPECT_EQ (all.size(), c.listed ? 153u : 152u);
        if (r != nullptr)
        {
            EXPECT_TRUE (r->hidden);
            // The index stays the bank position 5 even when the row is listed flagged as hidden.
            EXPECT_EQ (r->index, 5);
        }
        // Only the preset that was hidden carries the flag.
        for (const auto& other : all)
            if (other.name != name)
                EXPECT_FALSE (other.hidden) << other.name;
    }
}

TEST_F (PresetRows, UserRowsAreNamedAfterTheirFiles)
{
    // The row is named after the file "My Hall", not the presetName attribute. Its category, tags,
    // description and values come from the attributes.
    writeRaw ("My Hall.quarne",
              R"(<?xml version="1.0"?><QUARNEPRESET presetName="Something Else" presetCategory="Drums" presetTags="big, wide" presetDescription="A wide hall." decay="4.5" space="1"/>)");
    // Text that is not XML, a different root element and a file without the .quarne extension each
    // produce no row, so only 153 + 1 rows remain.
    writeRaw ("Broken.quarne", "not a preset at all");
    writeRaw ("Wrong Root.quarne", R"(<OTHER decay="1"/>)");
    writeRaw ("Not A Preset.txt", R"(<QUARNEPRESET decay="1"/>)");

    const auto all = rows();
    ASSERT_EQ (all.size(), 154u);
    const auto& r = all.back();
    EXPECT_TRUE (r.user);
    EXPECT_EQ (r.name, "My Hall");
    EXPECT_EQ (r.category, "Drums");
    // The tags attribute "big, wide" is split at the comma and trimmed.
    EXPECT_EQ (r.tags.joinIntoString ("|"), "big|wide");
    EXPECT_EQ (r.description, "A wide hall.");
    EXPECT_FLOAT_EQ (r.valueOf ("decay", 0.0f), 4.5f);
    // space="1" puts this preset in the VINTAGE family, the same family that space 1.2 gives in
    // FamiliesAndChipColours.
    EXPECT_EQ (sotrand::ui::familyName (r), "VINTAGE");

    const auto item = sotrand::ui::toBrowserItem (r);
    // User keys are "U:" followed by the name, and factory keys use "F:".
    EXPECT_EQ (item.key(), "U:My Hall");
    EXPECT_EQ (item.family, "VINTAGE");
    EXPECT_EQ (item.summary, sotrand::ui::presetSummary (r));
    // The index counts files in the listing, not rows. "Broken.quarne" sorts first and keeps
    // position 0 even though it yields no row.
    EXPECT_EQ (item.index, 1);   // "Broken" before it still holds its place in the listing
}

// Worked examples for the summaries. Defaults read HALL, 2.5 S, PRE 20 MS and MIX 30%. A decay of
// 99.9 or more reads INF. Below 10 s the decay has one decimal, so 9.96 becomes 10.0. Above that,
// 10.25 keeps two decimals and 12 keeps none. Halves round to even: feedback 62.5 gives 62, mix
// 40.5 gives 40 and preDelay 13.5 gives 14. With space 2.6 and algo 0, PRE is replaced by DELAY
// and FB is added.
TEST_F (PresetRows, Summaries)
{
    struct Case { std::initializer_list<std::pair<const char*, double>> values; const char* expected; };
    const Case cases[] {
        { { { "space", 0 }, { "algo", 3 }, { "decay", 1.8 }, { "preDelay", 12 }, { "mix", 25 } }, "PLATE * 1.8 S * PRE 12 MS * MIX 25%" },
        { {}, "HALL * 2.5 S * PRE 20 MS * MIX 30%" },                                         // every default
        { { { "decay", 99.9 } }, "HALL * INF * PRE 20 MS * MIX 30%" },
        { { { "decay", 120 } }, "HALL * INF * PRE 20 MS * MIX 30%" },
        { { { "decay", 9.96 } }, "HALL * 10.0 S * PRE 20 MS * MIX 30%" },                      // one decimal below 10
        { { { "decay", 10.25 } }, "HALL * 10.25 S * PRE 20 MS * MIX 30%" },
        { { { "decay", 12 } }, "HALL * 12 S * PRE 20 MS * MIX 30%" },
        { { { "decay", 12.5 } }, "HALL * 12.5 S * PRE 20 MS * MIX 30%" },
        { { { "space", 2.6 }, { "algo", 0 }, { "feedback", 62.5 } }, "NEBULA * 2.5 S * DELAY 20 MS * FB 62% * MIX 30%" },   // halves to even
        { { { "space", 1.4 }, { "algo", 11.6 } }, "CONCERT 80S * 2.5 S * PRE 20 MS * MIX 30%" },                             // clamped to 11
        { { { "space", -3 }, { "algo", -2 }, { "preDelay", 13.5 }, { "mix", 40.5 } }, "HALL * 2.5 S * PRE 14 MS * MIX 40%" },
        { { { "shimmer", 1 }, { "freeze", 1 }, { "reverse", 0.5 }, { "bloom", 0.49 } }, "HALL * 2.5 S * PRE 20 MS * SHIMMER +7 * FREEZE * REVERSE * MIX 30%" },
        { { { "shimmer", 2 }, { "gate", 3.4 }, { "duck", 0.5 } }, "HALL * 2.5 S * PRE 20 MS * SHIMMER +12 * GATE 3 * DUCK 0 * MIX 30%" },
        { { { "shimmer", 0.4 }, { "gate", 0.4 }, { "duck", 0.49 }, { "bloom", 1 } }, "HALL * 2.5 S * PRE 20 MS * BLOOM * MIX 30%" },
    };

    // More worked examples. The algo value 11.6 is clamped to 11, giving CONCERT 80S. A negative
    // space and algo still read HALL. Shimmer 1 reads +7 and shimmer 2 reads +12, while 0.4 is
    // left out. Freeze, reverse and bloom are listed from 0.5 up. Gate 3.4 reads 3 and gate 0.4 is
    // left out. Duck 0.5 is listed yet reads 0, while duck 0.49 is left out.
    for (const auto& c : cases)
        EXPECT_EQ (sotrand::ui::presetSummary (rowWith (c.values)), dot (c.expected)) << c.expected;
}

// Space values round half to even before choosing a family. Both a missing space and 0.5 give
// CLASSIC, 1.2 gives VINTAGE, and 1.5 and 2.6 give COSMIC. Each family has one fill colour and one
// text colour.
TEST_F (PresetRows, FamiliesAndChipColours)
{
    struct Case { double space; bool present; const char* family; juce::uint32 fill; juce::uint32 text; };
    const Case cases[] {
        { 0, false, "CLASSIC", 0xffd9b23a, 0xff10151f },
        { 0.5, true, "CLASSIC", 0xffd9b23a, 0xff10151f },   // half to even
        { 1.5, true, "COSMIC", 0xff6f7fc0, 0xff0b1020 },
        { 1.2, true, "VINTAGE", 0xffc98a3b, 0xff14100a },
        { 2.6, true, "COSMIC", 0xff6f7fc0, 0xff0b1020 },
        { -1, true, "CLASSIC", 0xffd9b23a, 0xff10151f },
    };

    for (const auto& c : cases)
    {
        // The row with no space value is default-constructed, so it holds no values at all.
        const auto row = c.present ? rowWith ({ { "space", c.space } }) : PresetRow();
        const auto family = sotrand::ui::familyName (row);
        EXPECT_EQ (family, juce::String (c.family)) << c.space;
        const auto look = sotrand::ui::chipLookFor (family);
        EXPECT_EQ (look.fill.getARGB(), c.fill) << c.space;
        EXPECT_EQ (look.text.getARGB(), c.text) << c.space;
    }
}

TEST_F (PresetRows, CallbacksRecord)
{
    const auto c = sotrand::ui::presetCallbacks (processor);
    EXPECT_EQ (c.categoryOrder.joinIntoString ("|"), "Drums|Vocals|Leads|FX");
    EXPECT_TRUE (c.quickStart);
    EXPECT_EQ (c.chipHeader, "SPACE");
    // The product leaves loading, metadata editing, save-as, closing and keep-open to the
    // browser's defaults. It supplies the list, chip, favourite, rename, remove, hide and recent
    // callbacks.
    for (bool empty : { c.load == nullptr, c.editMeta == nullptr, c.saveAs == nullptr, c.close == nullptr,
                        c.getKeepOpen == nullptr, c.setKeepOpen == nullptr })
        EXPECT_TRUE (empty);
    for (bool set : { c.getItems != nullptr, c.chipLook != nullptr, c.getFavourites != nullptr, c.setFavourites != nullptr,
                      c.rename != nullptr, c.renameRefusal != nullptr, c.remove != nullptr, c.removeForGood != nullptr,
                      c.showInFolder != nullptr, c.currentKey != nullptr, c.setHidden != nullptr, c.getRecent != nullptr })
        EXPECT_TRUE (set);

    save ("Mine", { { "space", 2 } });
    const auto items = c.getItems();
    ASSERT_EQ (items.size(), 154u);
    EXPECT_EQ (items.back().key(), "U:Mine");
    // A space of 2 gives the COSMIC fill.
    EXPECT_EQ (c.chipLook (items.back()).fill.getARGB(), 0xff6f7fc0u);
}

TEST_F (PresetRows, FavouritesAreStoredOnceEach)
{
    const auto c = sotrand::ui::presetCallbacks (processor);
    // Empty keys are dropped and repeats are kept once, in the order they first appear. The shared
    // stored list gets the same result.
    c.setFavourites ({ "F:Init", "", "F:Init", "U:Mine", "F:Init" });
    EXPECT_EQ (c.getFavourites().joinIntoString ("|"), "F:Init|U:Mine");
    EXPECT_EQ (sotrand::presets::favourites().joinIntoString ("|"), "F:Init|U:Mine");
}

TEST_F (PresetRows, CurrentKeyFollowsTheLoadedPreset)
{
    const auto c = sotrand::ui::presetCallbacks (processor);
    auto& platform = processor.platform;
    // A fresh processor has the factory preset Init loaded.
    EXPECT_EQ (c.currentKey(), "F:Init");

    save ("Room Thing", { { "decay", 1.0 } });
    ASSERT_TRUE (platform.loadUserPreset ("Room Thing"));
    EXPECT_EQ (c.currentKey(), "U:Room Thing");

    // Deleting the loaded preset leaves its sound as if loaded from a file.
    zelk::PresetBrowserItem item;
    item.user = true;
    item.name = "Room Thing";
    // The removal empties the current key, and the file is gone. A second removal finds no file
    // and fails.
    EXPECT_EQ (c.remove (item), zelk::PresetRemoval::removed);
    EXPECT_FALSE (sotrand::presets::fileForName ("Room Thing").exists());
    EXPECT_EQ (c.currentKey(), "");
    EXPECT_EQ (c.remove (item), zelk::PresetRemoval::failed);   // nothing left to delete

    // Loading a factory preset by name moves the key back to "F:" plus that name.
    ASSERT_TRUE (platform.loadFactoryPresetNamed (sotrand::presets::factoryPresets()[3].name));
    EXPECT_EQ (c.currentKey(), "F:" + sotrand::presets::factoryPresets()[3].name);
}

TEST_F (PresetRows, RenameReturnsTheNameThePresetNowHas)
{
    const auto c = sotrand::ui::presetCallbacks (processor);
    save ("Old", {});
    save ("Taken", {});
    zelk::PresetBrowserItem item;
    item.user = true;

    struct Case { const char* from; const char* to; const char* expected; bool fileThere; };
    // The cases run in order. The second and fourth cases rename "New Name", which exists only
    // after the first case. An empty result means the rename was refused and no file changed.
    const Case cases[] {
        { "Old", "  New: Name  ", "New Name", true },    // made a legal file name
        { "New Name", "Taken", "", false },              // another preset's name
        { "Missing", "Whatever", "", false },
        { "New Name", "   ", "", false },
    };
    for (const auto& cs : cases)
    {
        item.name = cs.from;
        const auto result = c.rename (item, cs.to);
        EXPECT_EQ (result, juce::String (cs.expected)) << cs.from << " -> " << cs.to;
        if (cs.fileThere)
            EXPECT_TRUE (sotrand::presets::fileForName (result).existsAsFile());
    }
    // The refused rename to "Taken" left both files in place.
    EXPECT_TRUE (sotrand::presets::fileForName ("Taken").existsAsFile());
    EXPECT_TRUE (sotrand::presets::fileForName ("New Name").existsAsFile());
}

TEST_F (PresetRows, HideAndRecentGoThroughTheLists)
{
    const auto c = sotrand::ui::presetCallbacks (processor);
    zelk::PresetBrowserItem item;
    item.name = sotrand::presets::factoryPresets()[7].name;
    // The hide callback writes to the same hidden list that the rows read, so the 153 factory rows
    // drop to 152 and come back when unhidden.
    c.setHidden (item, true);
    EXPECT_TRUE (sotrand::presets::hidden().contains (item.name));
    EXPECT_EQ (c.getItems().size(), 152u);
    c.setHidden (item, false);
    EXPECT_EQ (c.getItems().size(), 153u);

    sotrand::presets::pushRecent (false, "Init");
    sotrand::presets::pushRecent (true, "Mine");
    // Recent entries come back newest first and are keyed by kind, "U:" for user presets and "F:"
    // for factory presets.
    EXPECT_EQ (c.getRecent().joinIntoString ("|"), "U:Mine|F:Init");
}

namespace
{
    // Another instance's process changing the preset lists (ListWriter.cpp).
    void runListWriter (const juce::StringArray& args)
    {
        // The program path comes from the build definition QUARNE_LIST_WRITER. The child gets up
        // to 60 s and must exit with 0. An ASSERT inside this helper returns only from the helper.
        auto command = args;
        command.insert (0, QUARNE_LIST_WRITER);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command, 0));
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        EXPECT_EQ (child.getExitCode(), 0u);
    }

    // A click on a row's star in the browser as it lists the rows now.
    void starIn (zelk::PresetBrowser& browser, const juce::String& key)
    {
        for (const auto* row : browser.visibleItems())
            if (row->key() == key)
            {
                // The copy keeps the item valid if toggling the star rebuilds the rows the pointer
                // points into.
                const auto item = *row; // the star may refresh the rows
                browser.toggleFavourite (item);
                return;
            }
        // Only visible rows are searched, so the key must be shown in the browser's current
        // category and filter.
        ADD_FAILURE() << "no row " << key;
    }
}

// Browsers open in several processes, and one in this process, whose lists
// went stale while the others starred: every star changes only its own key.
TEST_F (PresetRows, StarsOfBrowsersOpenInSeveralProcessesAreAllKept)
{
    constexpr int processes = 8;
    const auto& bank = sotrand::presets::factoryPresets();
    // Children star bank entries 1 to 8, this process stars entries 10 and 20, and their keys
    // never overlap.
    const auto key = [&bank] (int i) { return "F:" + bank[(size_t) i].name; };
    const auto c = sotrand::ui::presetCallbacks (processor);

    // Set before `here` is built, so this browser's lists hold only key 20 and never see the
    // children's stars.
    sotrand::presets::setFavourites ({ key (20) });
    zelk::PresetBrowser here (c);

    const auto folder = quarne::test::scratchHome().getChildFile ("stars");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto go = folder.getChildFile ("go");
    std::vector<std::unique_ptr<juce::ChildProcess>> children;
    for (int i = 0; i < processes; ++i)
    {
        children.push_back (std::make_unique<juce::ChildProcess>());
        // Each child gets its own ready file in the folder, and all the children share one go
        // file.
        ASSERT_TRUE (children.back()->start ({ QUARNE_LIST_WRITER, "star", key (1 + i),
                                               folder.getChildFile ("ready" + juce::String (i)).getFullPathName(),
                                               go.getFullPathName() }, 0));
    }

    // Every browser is open before the first star.
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    // Waits until all 8 ready files exist, or for 60 s. Only then is go created, so every browser
    // is open before any child stars.
    while (folder.getNumberOfChildFiles (juce::File::findFiles) < processes && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    ASSERT_TRUE (go.create().wasOk());
    for (auto& child : children)
    {
        ASSERT_TRUE (child->waitForProcessToFinish (60000));
        EXPECT_EQ (child->getExitCode(), 0u);
    }

    // This browser still shows only the favourite from before.
    starIn (here, key (10));
    starIn (here, key (20));

    juce::StringArray expected;
    for (int i = 0; i < processes; ++i)
        expected.add (key (1 + i));
    expected.add (key (10));
    auto stored = sotrand::presets::favourites();
    // The children finish in no fixed order, so both lists are sorted before they are compared.
    stored.sort (false);
    expected.sort (false);
    // The expected list is keys 1 to 8 plus 10. Key 20 is gone.
    EXPECT_EQ (stored.joinIntoString ("|"), expected.joinIntoString ("|"));
}

// What another instance's process changed is what this one reads next, and
// this one's change keeps it.
TEST_F (PresetRows, ListsReadWhatAnotherProcessChanged)
{
    // For favourites, recent and hidden alike, another process adds one entry. This process must
    // then read that entry, and after making its own change it must still find both entries.
    const auto c = sotrand::ui::presetCallbacks (processor);
    const auto& bank = sotrand::presets::factoryPresets();
    zelk::PresetBrowserItem hideRow;
    // Bank entries 3 and 4 are used for favourites, while 5 and 6 are used for hidden, so the two
    // processes never touch the same name.
    hideRow.name = bank[6].name;

    struct Case
    {
        const char* what;
        juce::StringArray theirs;
        juce::String theirEntry;
        std::function<juce::StringArray()> read;
        std::function<void()> ours;
        juce::String ourEntry;
    };
    const Case cases[] {
        { "favourites", { "star", "F:" + bank[3].name }, "F:" + bank[3].name, c.getFavourites,
          [&] { zelk::PresetBrowser b (c); starIn (b, "F:" + bank[4].name); }, "F:" + bank[4].name },
        { "recent", { "recent", "Theirs" }, "U:Theirs", c.getRecent,
          [] { sotrand::presets::pushRecent (true, "Ours"); }, "U:Ours" },
        { "hidden", { "hide", bank[5].name }, bank[5].name, [] { return sotrand::presets::hidden(); },
          [&] { c.setHidden (hideRow, true); }, bank[6].name },
    };

    const auto folder = quarne::test::scratchHome().getChildFile ("lists");
    for (const auto& cs : cases)
    {
        SCOPED_TRACE (cs.what);
        EXPECT_FALSE (cs.read().contains (cs.theirEntry));   // read once before the change

        auto args = cs.theirs;
        if (args[0] == "star")
        {
            // Starred in that process's browser, when told at once.
            folder.createDirectory();
            const auto go = folder.getChildFile ("go");
            // Go exists before the child starts, so it stars as soon as its browser is open.
            ASSERT_TRUE (go.create().wasOk());
            args.add (folder.getChildFile ("ready").getFullPathName());
            args.add (go.getFullPathName());
        }
        runListWriter (args);

        EXPECT_TRUE (cs.read().contains (cs.theirEntry));
        cs.ours();
        // Finding their entry again shows that this process's write added to the list as stored,
        // rather than replacing it with the copy read earlier.
        EXPECT_TRUE (cs.read().contains (cs.theirEntry));
        EXPECT_TRUE (cs.read().contains (cs.ourEntry));
    }
}

namespace
{
    // Files as a user has them: written long ago. Times are set in whole
    // seconds, so each call goes back a second further than the one before.
    void age (const juce::File& file, juce::RelativeTime by = juce::RelativeTime::hours (1))
    {
        // The counter is shared by every call in the test program. The first call goes back 1 h +
        // 1 s, the next 1 h + 2 s, and so on, so no two aged files share a time.
        static int calls = 0;
        const auto when = juce::Time::getCurrentTime() - by - juce::RelativeTime::seconds (++calls);
        ASSERT_TRUE (file.setLastModificationTime (when));
    }

    // The files and the folder that lists them.
    void ageAll()
    {
        for (const auto& f : sotrand::presets::userPresetFiles())
            age (f);
        // A folder's modification time changes when entries are added or removed, so the folder is
        // aged along with the files.
        age (sotrand::presets::presetFolder());
    }
}

TEST_F (PresetRows, UserRowsAreReadOnlyWhenTheirFilesChange)
{
    auto& cache = sotrand::ui::UserPresetRowCache::instance();
    for (int i = 0; i < 20; ++i)
        save ("Preset " + juce::String (i), { { "decay", 1.0 + i } });
    ageAll();

    // The 153 factory rows plus the 20 saved files make 173, and each file is read once.
    EXPECT_EQ (rows().size(), 173u);
    EXPECT_EQ (cache.fileReads(), 20);

    // Unchanged files are not read again.
    EXPECT_EQ (rows().size(), 173u);
    EXPECT_EQ (cache.fileReads(), 20);

    // A file rewritten with the same size is read again.
    const auto file = sotrand::presets::fileForName ("Preset 3");
    const auto before = file.loadFileAsString();
    // "Preset 3" was saved with decay 1 + 3 = 4. Swapping "4.0" for "5.0" keeps the size the same,
    // so only the time, set 30 min back instead of an hour, marks the change.
    auto after = before.replace ("decay=\"4.0\"", "decay=\"5.0\"");
    ASSERT_NE (after, before);
    ASSERT_EQ (after.length(), before.length());
    ASSERT_TRUE (file.replaceWithText (after));
    age (file, juce::RelativeTime::minutes (30));
    auto all = rows();
    // Only the rewritten file is read, which makes 21.
    EXPECT_EQ (cache.fileReads(), 21);
    EXPECT_FLOAT_EQ (find (all, true, "Preset 3")->valueOf ("decay", 0.0f), 5.0f);

    // New files are read, deleted ones drop out, renamed ones are read under their new name.
    save ("Preset 20", {});
    // Adding one file and deleting one keeps 173 rows. The new file and the renamed one are read,
    // which makes 23. "Renamed" keeps the decay 1 + 5 = 6 that "Preset 5" had.
    ASSERT_EQ (sotrand::presets::deletePreset ("Preset 4"), sotrand::presets::DeleteResult::deleted);
    ASSERT_EQ (sotrand::presets::renamePreset ("Preset 5", "Renamed"), "Renamed");
    age (sotrand::presets::fileForName ("Preset 20"));
    age (sotrand::presets::fileForName ("Renamed"));
    age (sotrand::presets::presetFolder());
    all = rows();
    EXPECT_EQ (all.size(), 173u);
    EXPECT_EQ (find (all, true, "Preset 4"), nullptr);
    EXPECT_EQ (find (all, true, "Preset 5"), nullptr);
    ASSERT_NE (find (all, true, "Renamed"), nullptr);
    EXPECT_FLOAT_EQ (find (all, true, "Renamed")->valueOf ("decay", 0.0f), 6.0f);
    EXPECT_EQ (cache.fileReads(), 23);

    // Indexes follow the listing, not the cache.
    for (size_t i = 153; i < all.size(); ++i)
        EXPECT_EQ (all[i].index, (int) i - 153);

    // A file that cannot be read is not tried again until it changes.
    age (writeRaw ("Broken.quarne", "not a preset at all"));
    // The folder is aged again because writing Broken.quarne changed its time.
    age (sotrand::presets::presetFolder());
    EXPECT_EQ (rows().size(), 173u);
    // The unreadable file counts one read and gives no row. The next listing does not try it
    // again.
    EXPECT_EQ (cache.fileReads(), 24);
    EXPECT_EQ (rows().size(), 173u);
    EXPECT_EQ (cache.fileReads(), 24);
    // Rewritten as a valid preset with a different time, it is read once more and adds row 174.
    age (writeRaw ("Broken.quarne", R"(<QUARNEPRESET decay="2"/>)"), juce::RelativeTime::minutes (30));
    EXPECT_EQ (rows().size(), 174u);
    EXPECT_EQ (cache.fileReads(), 25);
}

TEST_F (PresetRows, AFreshFileIsReadUntilItHasSettled)
{
    // File times are coarse: two writes close together may leave the same
    // time and size. A file changed just before it was read is read again.
    const auto file = save ("Fresh", { { "decay", 4.0 } });
    // A time 300 ms ago makes the file count as written just before it was read.
    const auto stamp = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (300);
    ASSERT_TRUE (file.setLastModificationTime (stamp));
    EXPECT_FLOAT_EQ (find (rows(), true, "Fresh")->valueOf ("decay", 0.0f), 4.0f);

    const auto text = file.loadFileAsString();
    ASSERT_TRUE (file.replaceWithText (text.replace ("decay=\"4.0\"", "decay=\"7.0\"")));
    ASSERT_TRUE (file.setLastModificationTime (stamp));
    // Size and time both match the first write, so only the content differs, and the second
    // listing must still see 7.
    ASSERT_EQ (file.getSize(), (juce::int64) text.getNumBytesAsUTF8());
    EXPECT_FLOAT_EQ (find (rows(), true, "Fresh")->valueOf ("decay", 0.0f), 7.0f);
}

namespace
{
    // Left and right edge of the text drawn where the empty list says why it
    // is empty, or an empty range when nothing is drawn there.
    juce::Range<int> emptyListInk (const juce::Image& image)
    {
        // Columns from 262 up to 38 short of the image width are scanned over rows 140 to 219. At
        // 1180 wide that is 262 to 1142, the 880 pixels of the list.
        int left = -1, right = -1;
        for (int x = 262; x < image.getWidth() - 38; ++x)
            for (int y = 140; y < 220; ++y)
                if (image.getPixelAt (x, y).getRed() > 90)
                {
                    if (left < 0)
                        left = x;
                    // `right` is one past the last inked column, so the range length is the ink
                    // width.
                    right = x + 1;
                    // One bright pixel is enough to mark a column, so the rest of that column is
                    // skipped.
                    break;
                }
        return left < 0 ? juce::Range<int>() : juce::Range<int> (left, right);
    }
}

// Something in place of the presets folder that cannot be listed: the empty
// User list says so, instead of inviting a first save.
TEST_F (PresetRows, AnUnreadablePresetsFolderIsSaidInTheUserList)
{
    const juce::String hint ("Save a preset to see it here"), note ("The presets folder cannot be read");
    const auto folder = sotrand::presets::presetFolder();
    // Root can list a folder whatever its mode, so setting the mode to 0 cannot make it
    // unreadable.
    const bool root = ::geteuid() == 0;

    enum Kind { missing, emptyFolder, fileInItsPlace, noPermission, linkToItself, linkToNothing };
    const struct { const char* what; Kind kind; juce::String said; } cases[] {
        { "missing", missing, hint },
        { "empty", emptyFolder, hint },
        { "a file in its place", fileInItsPlace, note },
        { "no permission to list it", noPermission, note },
        { "a link to itself", linkToItself, note },
        { "a link to nothing", linkToNothing, note },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from no folder, so one case's file or link does not carry into the
        // next.
        folder.deleteRecursively();
        if (c.kind == emptyFolder || c.kind == noPermission)
            ASSERT_TRUE (folder.createDirectory().wasOk());
        if (c.kind == fileInItsPlace)
            ASSERT_TRUE (folder.replaceWithText ("not a folder"));
        if (c.kind == linkToItself || c.kind == linkToNothing)
        {
            // The parent has to exist before a link can be made in it.
            ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
            // A link to itself forms a loop, and the sibling "Gone" does not exist, so that link
            // points at nothing.
            const auto target = c.kind == linkToItself ? folder : folder.getSiblingFile ("Gone");
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
        }
        if (c.kind == noPermission)
        {
            if (root)
            {
                std::cout << "[ SKIPPED  ] " << c.what << ": root lists any folder\n";
                continue;
            }
            // Mode 0 removes the owner's read and search rights on the folder.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0), 0);
        }

        auto callbacks = sotrand::ui::presetCallbacks (processor);
        ASSERT_TRUE (callbacks.userListNote != nullptr);
        // The note is returned only when the folder exists but cannot be listed. Otherwise the
        // result is empty, and the browser draws its own first-save hint instead.
        EXPECT_EQ (callbacks.userListNote(), c.said == note ? note : juce::String());

        zelk::PresetBrowser browser (callbacks);
        // This size gives the list the 262 to 1142 span that emptyListInk scans.
        browser.setSize (1180, 560);
        const auto userIndex = browser.state().categories.indexOf ("User");
        ASSERT_GE (userIndex, 0);
        // Selecting the User category shows the empty user list where the text is drawn.
        browser_test::click (browser, browser_test::categoryPoint (userIndex));
        ASSERT_EQ (browser.state().category, "User");
        ASSERT_TRUE (browser.visibleItems().empty());

        // The text drawn is the one expected, centred in the list.
        const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
        const auto ink = emptyListInk (image);
        // The expected text is measured in the same face and size. Its centre must lie within 3 px
        // of 262 + 880 / 2 = 702.
        const auto width = zelk::typeface (1, 17.0f, 0.0f).getStringWidthFloat (c.said);
        EXPECT_NEAR ((float) ink.getLength(), width, 4.0f);
        EXPECT_NEAR ((float) ink.getStart() + (float) ink.getLength() / 2.0f, 262.0f + 880.0f / 2.0f, 3.0f);

        // Snapshots at 1x and 2x are written for people to look at. Old files are deleted first
        // because a JUCE FileOutputStream appends to an existing file.
        const auto shots = juce::File (QUARNE_SCREENSHOT_DIR);
        shots.createDirectory();
        for (const int scale : { 1, 2 })
        {
            const auto file = shots.getChildFile ("browser-user-list-" + juce::String (c.what).replace (" ", "-") + "-"
                                                  + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (browser.createComponentSnapshot ({ 262, 98, 900, 160 }, true, (float) scale), out);
        }

        if (c.kind == noPermission)
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }
    // Both calls are made so that neither a folder nor a plain file or link is left at the path
    // for later tests.
    folder.deleteRecursively();
    folder.deleteFile();
}
