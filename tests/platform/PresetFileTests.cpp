/*
 * Checks saving, loading, renaming, deleting and listing user presets, both through the platform
 * and through the helpers that read and write preset files. Results are checked by reading files
 * back with readPresetFile, by the platform's current name, source and slots, and by counting
 * change broadcasts. The StrayBytes test feeds damaged bytes to the settings file and to preset
 * files. It checks that they are refused and that refusing them costs less than twenty times a
 * plain read. Tests that need live audio play blocks through the rig, so loads are queued behind a
 * fade.
 */
#include "HangGuard.h"
#include "Rig.h"
#include "ScopedDataHome.h"
#include "ScratchHome.h"
#include "StrayBytes.h"

#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/PresetValues.h"
#include "presets/UserPresets.h"
#include "services/Log.h"
#include "services/Settings.h"

#include <map>

#include <fcntl.h>
#include <unistd.h>

using platform_test::Rig;
using platform_test::waitFor;
namespace presets = sotrand::presets;

namespace
{
    // resetPresets runs in the constructor body, after the rig member is already built, and again
    // on destruction, so files and lists from one test do not reach the next.
    struct PresetFiles : ::testing::Test
    {
        PresetFiles() { platform_test::resetPresets(); }
        ~PresetFiles() override { platform_test::resetPresets(); }

        struct Announcements : juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
            int count = 0;
        };

        // Counts the change messages posted while fn runs. Posted messages are delivered before
        // the listener is detached, which is what lets them be counted.
        int announcementsAfter (const std::function<void()>& fn)
        {
            Announcements a;
            rig.platform.broadcaster.addChangeListener (&a);
            fn();
            EXPECT_TRUE (quarne::test::deliverPosted());
            rig.platform.broadcaster.removeChangeListener (&a);
            return a.count;
        }

        Rig rig;
        sotrand::Platform& platform = rig.platform;
    };

    // Builds meta from category, tags and description, in that field order.
    presets::PresetMeta meta (const juce::String& category, juce::StringArray tags = {}, const juce::String& description = {})
    {
        return { category, std::move (tags), description };
    }

    // A folder beside the preset folder, so files in it are outside that folder. It is created on
    // each call and removed by the tests that use it.
    juce::File outsideFolder()
    {
        auto f = presets::presetFolder().getSiblingFile ("elsewhere");
        f.createDirectory();
        return f;
    }
}

TEST_F (PresetFiles, SavingReportsEachOutcomeAndMakesTheSavedPresetCurrent)
{
    // Decay 6 and slot 2 are set before saving; the save must keep slot 2 current.
    rig.set ("decay", 6.0f);
    platform.selectSlot (2);

    EXPECT_EQ (platform.saveUserPreset ("Wide Hall", meta ("Halls"), false), presets::saved);
    EXPECT_EQ (platform.currentName(), "Wide Hall");
    EXPECT_EQ (platform.currentSource(), sotrand::user);
    EXPECT_EQ (platform.currentSlot(), 2);
    const auto stored = presets::readPresetFile (presets::fileForName ("Wide Hall"));
    ASSERT_TRUE (stored);
    // Values are stored by parameter id, and bypass is left out of them.
    EXPECT_NEAR ((double) stored->values["decay"], 6.0, 1e-4);
    EXPECT_FALSE (stored->values.contains ("bypass"));
    EXPECT_EQ (stored->meta.category, "Halls");

    // Without overwrite an existing name gives exists; with overwrite the same save succeeds.
    EXPECT_EQ (platform.saveUserPreset ("Wide Hall", meta ("Halls"), false), presets::exists);
    EXPECT_EQ (platform.saveUserPreset ("Wide Hall", meta ("Halls"), true), presets::saved);
    // A name with nothing legal left after cleaning, such as "..." or "", gives noLegalName.
    EXPECT_EQ (platform.saveUserPreset ("...", meta ("Halls"), false), presets::noLegalName);
    EXPECT_EQ (platform.saveUserPreset ("", meta ("Halls"), false), presets::noLegalName);
    EXPECT_EQ (platform.currentName(), "Wide Hall") << "a failed save changes nothing";

    // A cleaned name is the one that becomes current.
    EXPECT_EQ (platform.saveUserPreset ("  Lead: Wide?  ", {}, false), presets::saved);
    // The current name is the cleaned file name from safeFileName, not the raw text.
    EXPECT_EQ (platform.currentName(), presets::safeFileName ("  Lead: Wide?  "));
    EXPECT_TRUE (presets::fileForName (platform.currentName()).existsAsFile());

    presets::presetFolder().deleteRecursively();
    // A plain file where the preset folder goes makes the next write fail.
    ASSERT_TRUE (presets::presetFolder().replaceWithText ("a file where the folder should be"));
    EXPECT_EQ (platform.saveUserPreset ("Other", {}, false), presets::writeFailed);
    EXPECT_EQ (platform.currentName(), presets::safeFileName ("  Lead: Wide?  "));
    // Removes the blocking file so the fixture's reset finds the folder path free.
    presets::presetFolder().deleteFile();

    // A failed write is logged.
    EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains ("write failed"));
}

TEST_F (PresetFiles, ResavingKeepsTheFilesMetaAndOnlyWorksForUserPresets)
{
    // With a factory preset current there is no user file to write into. Resave gives noLegalName
    // and creates no folder.
    EXPECT_EQ (platform.resaveCurrentUserPreset(), presets::noLegalName);
    EXPECT_FALSE (presets::presetFolder().exists()) << "nothing written for a factory preset";

    ASSERT_EQ (platform.saveUserPreset ("Mine", meta ("Rooms", { "dark", "tight" }, "a small room"), false), presets::saved);
    rig.set ("size", 2.0f);
    // Resaving writes the current values but keeps the category, tags and description already in
    // the file.
    EXPECT_EQ (platform.resaveCurrentUserPreset(), presets::saved);
    const auto stored = presets::readPresetFile (presets::fileForName ("Mine"));
    ASSERT_TRUE (stored);
    EXPECT_NEAR ((double) stored->values["size"], 2.0, 1e-5);
    EXPECT_EQ (stored->meta.category, "Rooms");
    EXPECT_EQ (stored->meta.tags, (juce::StringArray { "dark", "tight" }));
    EXPECT_EQ (stored->meta.description, "a small room");

    presets::fileForName ("Mine").deleteFile();
    // Once the file is gone there is nothing to resave into.
    EXPECT_EQ (platform.resaveCurrentUserPreset(), presets::noLegalName) << "the file is gone";
}

TEST_F (PresetFiles, ResavingWritesBackIntoThePresetsOwnFile)
{
    // A file whose name a new save would clean (here the comma).
    rig.set ("decay", 3.0f);
    ASSERT_TRUE (presets::presetFolder().createDirectory().wasOk());
    // Written with a comma in its name, which saveUserPreset would clean away.
    const auto file = presets::presetFolder().getChildFile ("Hall, Big.quarne");
    ASSERT_TRUE (presets::writePresetFile (file, { "Hall, Big", meta ("Halls"), presets::captureValues (rig.processor.parameters) }));
    ASSERT_TRUE (platform.loadUserPreset ("Hall, Big"));
    ASSERT_EQ (platform.currentName(), "Hall, Big");

    rig.set ("decay", 7.0f);
    // Resave writes to the file the preset was loaded from, not to one built from a cleaned name.
    EXPECT_EQ (platform.resaveCurrentUserPreset(), presets::saved);
    EXPECT_NEAR ((double) presets::readPresetFile (file)->values["decay"], 7.0, 1e-4);
    EXPECT_EQ (presets::userPresetFiles().size(), 1) << "no second file beside it";
    EXPECT_EQ (platform.currentName(), "Hall, Big");
}

TEST_F (PresetFiles, SavingToAChosenFileForcesTheExtension)
{
    // A chosen file gets the .quarne extension. A matching extension in any letter case is kept,
    // any other last extension is replaced, and a bare name gets it added, so "a.b.c" becomes
    // "a.b.quarne".
    const auto elsewhere = outsideFolder();
    struct Case { const char* chosen; const char* written; };
    const Case cases[] = {
        { "Pad.xml", "Pad.quarne" }, { "Pad Two", "Pad Two.quarne" }, { "Loud.QUARNE", "Loud.QUARNE" }, { "a.b.c", "a.b.quarne" },
    };
    for (const auto& c : cases)
    {
        int announced = 0;
        // announced is set afresh for each case, so each save must post exactly one change.
        announced = announcementsAfter ([&] { EXPECT_TRUE (platform.saveToFile (elsewhere.getChildFile (c.chosen))) << c.chosen; });
        const auto written = elsewhere.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.written;
        // The stored name is the file name without its extension.
        EXPECT_EQ (presets::readPresetFile (written)->name, written.getFileNameWithoutExtension());
        // Outside the preset folder, the save leaves the identity at Init.
        EXPECT_EQ (platform.currentName(), "Init") << "a file outside the preset folder leaves the identity";
        EXPECT_EQ (announced, 1);
    }
    // With no meta given, the category is User.
    EXPECT_EQ (presets::readPresetFile (elsewhere.getChildFile ("Pad.quarne"))->meta.category, "User");

    presets::presetFolder().createDirectory();
    // Inside the preset folder the saved file becomes the current user preset, named after the
    // file.
    EXPECT_TRUE (platform.saveToFile (presets::presetFolder().getChildFile ("Inside.txt")));
    EXPECT_EQ (platform.currentName(), "Inside");
    EXPECT_EQ (platform.currentSource(), sotrand::user);

    // A folder path that does not exist is not created, so the save fails.
    EXPECT_FALSE (platform.saveToFile (elsewhere.getChildFile ("missing/deeper/x.quarne")));
    elsewhere.deleteRecursively();
}

// A chosen file whose name begins with "~" is written where it was chosen:
// the name is no home folder.
TEST_F (PresetFiles, SavingToAChosenFileKeepsANameBeginningWithTildeInItsFolder)
{
    const auto elsewhere = outsideFolder();
    ASSERT_TRUE (presets::presetFolder().createDirectory().wasOk());
    // Whether a file by this name already sits in the working folder is noted first, so the check
    // at the end only catches one made by the saves.
    const auto stray = presets::childFile (juce::File::getCurrentWorkingDirectory(), "~Dark.quarne");
    const bool strayBefore = stray.exists();

    // Without an extension the name gains .quarne. Inside the preset folder it becomes the current
    // user preset ~Dark.
    EXPECT_TRUE (platform.saveToFile (presets::childFile (presets::presetFolder(), "~Dark")));
    EXPECT_TRUE (presets::childFile (presets::presetFolder(), "~Dark.quarne").existsAsFile());
    EXPECT_EQ (platform.currentName(), "~Dark");
    EXPECT_EQ (platform.currentSource(), sotrand::user);

    EXPECT_TRUE (platform.saveToFile (presets::childFile (elsewhere, "~Dark.xml")));
    EXPECT_TRUE (presets::childFile (elsewhere, "~Dark.quarne").existsAsFile());

    EXPECT_EQ (stray.exists(), strayBefore) << "nothing lands in the working folder";
    // Removes the stray file only if this test made it.
    if (stray.exists() && ! strayBefore)
        stray.deleteFile();
    elsewhere.deleteRecursively();
}

TEST_F (PresetFiles, LoadsOfFactoryUserAndFilePresets)
{
    // An unknown name and index 153, one past the last factory preset, fail and leave Init
    // current.
    EXPECT_FALSE (platform.loadFactoryPresetNamed ("No Such Preset"));
    EXPECT_FALSE (platform.loadFactoryPreset (153, true));
    EXPECT_EQ (platform.currentName(), "Init");

    EXPECT_TRUE (platform.loadFactoryPresetNamed ("Vocal Hall"));
    EXPECT_EQ (platform.currentProgram(), 39);
    // Recent entries carry a source prefix: F: for factory and, as seen below, U: for user.
    EXPECT_EQ (presets::recent(), (juce::StringArray { "F:Vocal Hall" }));
    EXPECT_TRUE (platform.loadInit());
    EXPECT_EQ (platform.currentName(), "Init");
    // Init sets size to a plain value of 5.
    EXPECT_EQ (rig.plain ("size"), 5.0f);
    // Loading Init adds nothing to the recent list.
    EXPECT_EQ (presets::recent().size(), 1) << "Init is never recent";

    // The same file outside and inside the preset folder.
    const auto text = juce::String ("<QUARNEPRESET presetName=\"  Stored Name \" decay=\"12\" presetCategory=\"FX\"/>");
    const auto outside = outsideFolder().getChildFile ("On Disk.quarne");
    outside.replaceWithText (text);
    // Outside the preset folder the preset takes its trimmed presetName attribute as its name, and
    // its source is file.
    EXPECT_TRUE (platform.loadFile (outside));
    EXPECT_EQ (platform.currentName(), "Stored Name");
    EXPECT_EQ (platform.currentSource(), sotrand::file);
    EXPECT_NEAR (rig.plain ("decay"), 12.0f, 1e-3f);
    EXPECT_EQ (presets::recent().size(), 1);
    // A file preset gets the default meta, not the presetCategory stored in the file.
    EXPECT_EQ (platform.currentPreset().meta.category, "User") << "a file preset gets the default meta";

    presets::presetFolder().createDirectory();
    const auto inside = presets::presetFolder().getChildFile ("On Disk.quarne");
    inside.replaceWithText (text);
    // Inside the folder the same bytes load as a user preset named after the file, with its stored
    // category.
    EXPECT_TRUE (platform.loadFile (inside));
    EXPECT_EQ (platform.currentName(), "On Disk");
    EXPECT_EQ (platform.currentSource(), sotrand::user);
    EXPECT_EQ (presets::recent()[0], "U:On Disk");
    EXPECT_EQ (platform.currentPreset().meta.category, "FX");

    EXPECT_TRUE (platform.loadUserPreset ("On Disk"));
    // An empty or missing name fails.
    EXPECT_FALSE (platform.loadUserPreset (""));
    EXPECT_FALSE (platform.loadUserPreset ("Not There"));

    // A failed load changes nothing and queues nothing.
    rig.play (20);
    const auto before = rig.plain ("decay");
    EXPECT_FALSE (platform.loadFile (outsideFolder().getChildFile ("missing.quarne")));
    // Nothing queued: the failed read is caught before any change is scheduled.
    EXPECT_EQ (platform.numQueuedActions(), 0);
    EXPECT_EQ (rig.plain ("decay"), before);
    outsideFolder().deleteRecursively();
}

// Renaming applies the cleaned file name, and both the identity and slot B, which held the old
// name, follow it.
TEST_F (PresetFiles, RenameFollowsTheFileNameIntoIdentityAndSlots)
{
    ASSERT_EQ (platform.saveUserPreset ("Old", {}, false), presets::saved);
    platform.selectSlot (1); // B holds "Old" too
    platform.selectSlot (0);

    EXPECT_TRUE (platform.renameUserPreset ("Old", "New: Name?"));
    const auto cleaned = presets::safeFileName ("New: Name?");
    EXPECT_EQ (platform.currentName(), cleaned) << "the name the file got, not the raw text";
    EXPECT_TRUE (presets::fileForName (cleaned).existsAsFile());
    EXPECT_EQ (platform.slotAt (1).name, cleaned);

    platform.selectSlot (1);
    EXPECT_EQ (platform.currentName(), cleaned);

    EXPECT_FALSE (platform.renameUserPreset ("Absent", "Whatever"));
    // A new name with nothing legal in it fails and leaves the preset as it was.
    EXPECT_FALSE (platform.renameUserPreset (cleaned, "///"));
    EXPECT_EQ (platform.currentName(), cleaned);
}

// Deleting the current user preset removes its file but keeps its name and sound as a file preset.
// Slots are not touched.
TEST_F (PresetFiles, DeletingTheCurrentPresetKeepsTheSoundAsAFilePreset)
{
    rig.set ("decay", 4.0f);
    ASSERT_EQ (platform.saveUserPreset ("Gone Soon", {}, false), presets::saved);
    platform.selectSlot (1);
    platform.selectSlot (0);

    EXPECT_EQ (announcementsAfter ([&] { EXPECT_EQ (platform.deleteUserPreset ("Gone Soon"), presets::DeleteResult::deleted); }), 1);
    EXPECT_FALSE (presets::fileForName ("Gone Soon").existsAsFile());
    EXPECT_EQ (platform.currentName(), "Gone Soon");
    EXPECT_EQ (platform.currentSource(), sotrand::file);
    EXPECT_NEAR (rig.plain ("decay"), 4.0f, 1e-4f);
    EXPECT_EQ (platform.slotAt (1).source, sotrand::user) << "slots are left as they are";
    // The file is gone, so a second delete fails.
    EXPECT_EQ (platform.deleteUserPreset ("Gone Soon"), presets::DeleteResult::failed);
}

// Where the recycle bin cannot take the preset, nothing changes until the
// user agrees to delete it for good.
TEST_F (PresetFiles, APresetTheRecycleBinRefusesStaysUntilDeletedForGood)
{
    // Points the data home at a plain file where no folder can be made. With that home,
    // deleteUserPreset reports noRecycleBin.
    const auto data = presets::presetFolder().getSiblingFile ("refusing-data");
    ASSERT_TRUE (data.replaceWithText ("no folder can be made here"));
    const quarne::test::ScopedDataHome home (data);

    rig.set ("decay", 4.0f);
    ASSERT_EQ (platform.saveUserPreset ("Kept", {}, false), presets::saved);
    const auto text = presets::fileForName ("Kept").loadFileAsString();

    EXPECT_EQ (platform.deleteUserPreset ("Kept"), presets::DeleteResult::noRecycleBin);
    // The file is unchanged byte for byte, and the identity still names the user preset.
    EXPECT_EQ (presets::fileForName ("Kept").loadFileAsString(), text);
    EXPECT_EQ (platform.currentName(), "Kept");
    EXPECT_EQ (platform.currentSource(), sotrand::user);

    // Deleting for good removes the file, announces once, and leaves the sound as a file preset.
    EXPECT_EQ (announcementsAfter ([&] { EXPECT_TRUE (platform.deleteUserPresetForGood ("Kept")); }), 1);
    EXPECT_FALSE (presets::fileForName ("Kept").exists());
    EXPECT_EQ (platform.currentSource(), sotrand::file);
    EXPECT_NEAR (rig.plain ("decay"), 4.0f, 1e-4f);
    // Nothing is left to delete.
    EXPECT_FALSE (platform.deleteUserPresetForGood ("Kept"));
    data.deleteFile();
}

// Tags are trimmed, stripped of a leading #, lowercased, and emptied or repeated entries are
// dropped. So " #Bright", "bright", "", "wide " leave bright and wide. Only the meta is rewritten:
// the stored size stays 3 and the live size 7.
TEST_F (PresetFiles, MetadataUpdatesNormaliseTagsAndAlwaysAnnounce)
{
    rig.set ("size", 3.0f);
    ASSERT_EQ (platform.saveUserPreset ("Tagged", {}, false), presets::saved);
    rig.set ("size", 7.0f);

    EXPECT_EQ (announcementsAfter ([&]
    {
        EXPECT_TRUE (platform.updateUserPresetMeta ("Tagged", meta ("Plates", { " #Bright", "bright", "", "wide " }, "desc")));
    }), 1);
    const auto stored = presets::readPresetFile (presets::fileForName ("Tagged"));
    EXPECT_EQ (stored->meta.tags, (juce::StringArray { "bright", "wide" }));
    EXPECT_EQ (stored->meta.category, "Plates");
    EXPECT_NEAR ((double) stored->values["size"], 3.0, 1e-5) << "values untouched";
    EXPECT_EQ (rig.plain ("size"), 7.0f);

    // Even a failed update posts one change.
    EXPECT_EQ (announcementsAfter ([&] { EXPECT_FALSE (platform.updateUserPresetMeta ("Missing", {})); }), 1);
}

TEST_F (PresetFiles, CurrentPresetNamesAndDescribesTheSound)
{
    // Before any load, currentPreset is named My preset with category User. Its values hold decay
    // but not quality.
    auto preset = platform.currentPreset();
    EXPECT_EQ (preset.name, "My preset");
    EXPECT_EQ (preset.meta.category, "User");
    EXPECT_FALSE (preset.values.contains ("quality"));
    EXPECT_TRUE (preset.values.contains ("decay"));

    platform.loadFactoryPresetNamed ("Vocal Hall");
    preset = platform.currentPreset();
    // A factory preset's meta comes from its entry in the factory list.
    const auto& entry = presets::factoryPresets()[39];
    EXPECT_EQ (preset.name, "Vocal Hall");
    EXPECT_EQ (preset.meta.category, entry.category);
    EXPECT_EQ (preset.meta.description, entry.description);
    EXPECT_EQ (preset.meta.tags, entry.tags);
}

// Per case, Base is saved and Init loads and lands while audio plays. Vocal Hall is then loaded
// and waits behind its fade. Save, save to file, rename and delete first land that waiting change,
// leaving the queue empty, no fade open and Vocal Hall first in the recent list. A metadata update
// leaves the change waiting.
TEST_F (PresetFiles, FileOperationsFirstLandTheChangeWaitingForItsFade)
{
    struct Case { const char* what; std::function<void (sotrand::Platform&)> operation; bool waits; };
    const Case cases[] = {
        { "save", [] (sotrand::Platform& p) { p.saveUserPreset ("Captured", {}, true); }, false },
        { "save to file", [] (sotrand::Platform& p) { p.saveToFile (outsideFolder().getChildFile ("Captured")); }, false },
        { "rename", [] (sotrand::Platform& p) { p.renameUserPreset ("Base", "Renamed"); }, false },
        { "delete", [] (sotrand::Platform& p) { p.deleteUserPreset ("Base"); }, false },
        { "metadata", [] (sotrand::Platform& p) { p.updateUserPresetMeta ("Base", {}); }, true },
    };

    for (const auto& c : cases)
    {
        platform_test::resetPresets();
        ASSERT_EQ (platform.saveUserPreset ("Base", {}, true), presets::saved);
        platform.loadInit();
        rig.play (20);
        // Waits until Init has landed, so only the next load is queued.
        ASSERT_TRUE (rig.playUntil ([&] { return platform.numQueuedActions() == 0; })) << c.what << ": Init landed";
        platform.loadFactoryPresetNamed ("Vocal Hall");
        ASSERT_EQ (platform.numQueuedActions(), 1) << c.what;

        c.operation (platform);
        EXPECT_EQ (platform.numQueuedActions(), c.waits ? 1 : 0) << c.what;
        if (! c.waits)
        {
            EXPECT_FALSE (platform.isFadeRequestOpen()) << c.what;
            EXPECT_EQ (presets::recent()[0], "F:Vocal Hall");
        }
        if (juce::String (c.what) == "save")
        {
            // The save stored decay exactly as the processor holds it once Vocal Hall landed.
            EXPECT_EQ (presets::readPresetFile (presets::fileForName ("Captured"))->values["decay"],
                       juce::var ((double) rig.processor.getRawValue ("decay")));
        }

        // Lets the remaining queued change and fade finish before the next case.
        ASSERT_TRUE (rig.playUntil ([&] { return platform.numQueuedActions() == 0 && ! platform.isFadeRequestOpen(); }));
    }
    outsideFolder().deleteRecursively();
}

// The same damaged bytes in the settings file and in a preset file: the
// plug-in still starts, the settings file is set aside (and logged) and the
// defaults hold; the preset file is refused, wherever it lies, and the sound
// stays as it was.
TEST (StrayBytes, SettingsFileIsSetAsideAndAPresetFileWithTheSameBytesIsRefused)
{
    const auto settingsFile = zelk::settings::file();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (presets::presetFolder().createDirectory().wasOk());
    const auto outside = quarne::test::scratchHome().getChildFile ("Stray.quarne");
    // A settings file whose favourites value carries the given bytes. With no bytes it is a plain
    // file that sets tooltips to 0.
    const auto settingsWith = [] (const std::string& bytes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
               "  <VALUE name=\"tooltips\" val=\"0\"/>\n"
               "  <VALUE name=\"favourites\" val=\"U:Hall" + bytes + "\"/>\n</PROPERTIES>\n";
    };
    // A preset file whose decay attribute carries the given bytes.
    const auto presetWith = [] (const std::string& bytes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<QUARNEPRESET decay=\"12" + bytes + "\" presetName=\"Stray\" presetCategory=\"User\"/>\r\n";
    };
    // Deletes set-aside copies from earlier runs, so each case finds exactly one.
    const auto setAside = [&]
    {
        for (const auto& f : settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "settings.bad-*"))
            f.deleteFile();
    };

    // The same files with no stray byte, read and loaded in this run: what a
    // damaged one is measured against.
    const auto plainSettings = settingsWith ({});
    // leastCostMs takes a repeat count, a preparation step and the measured step. The plain costs
    // measured here are the baseline that each damaged case must stay under twenty times of.
    const auto plainSettingsMs = quarne::test::leastCostMs (5, [&] {
        zelk::settings::release();
        settingsFile.replaceWithData (plainSettings.data(), plainSettings.size());
    }, [] { zelk::settings::get(); }, "plain settings");
    double plainLoadMs = 0.0;
    {
        Rig rig;
        const auto plainPreset = presetWith ({});
        const auto plainFile = quarne::test::scratchHome().getChildFile ("Plain.quarne");
        plainFile.replaceWithData (plainPreset.data(), plainPreset.size());
        // Each run loads Init before the plain file is loaded and timed.
        plainLoadMs = quarne::test::leastCostMs (5, [&] { rig.platform.loadInit(); }, [&] { rig.platform.loadFile (plainFile); }, "plain preset");
        plainFile.deleteFile();
    }

    for (const auto& stray : quarne::test::strayByteTable())
    {
        SCOPED_TRACE (stray.what);
        setAside();

        const std::string settingsBytes = settingsWith (stray.bytes);
        const auto took = quarne::test::leastCostMs (3, [&] {
            setAside();
            zelk::settings::release();
            settingsFile.replaceWithData (settingsBytes.data(), settingsBytes.size());
        }, [] { zelk::settings::get(); }, stray.what);
        EXPECT_LT (took, 20.0 * plainSettingsMs) << "processor time in ms against " << plainSettingsMs << " for plain settings";

        Rig rig;
        // tooltips reads true, not the 0 in the file, so the damaged file was set aside rather
        // than read.
        EXPECT_TRUE (zelk::settings::get()->getBoolValue ("tooltips", true)) << "defaults hold";
        EXPECT_TRUE (presets::favourites().isEmpty());

        const auto kept = settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "settings.bad-*");
        // Exactly one set-aside copy, kept byte for byte and logged by its file name.
        ASSERT_EQ (kept.size(), 1);
        juce::MemoryBlock keptBytes;
        ASSERT_TRUE (kept[0].loadFileAsData (keptBytes));
        EXPECT_EQ (keptBytes, juce::MemoryBlock (settingsBytes.data(), settingsBytes.size())) << "kept byte for byte";
        EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains (kept[0].getFileName()));

        const std::string presetBytes = presetWith (stray.bytes);
        // The same damaged preset bytes, inside the preset folder and outside it.
        for (const auto& file : { presets::fileForName ("Stray"), outside })
        {
            ASSERT_TRUE (file.replaceWithData (presetBytes.data(), presetBytes.size()));
            EXPECT_FALSE (presets::readPresetFile (file).has_value());

            // Parameter state as XML before the load, compared afterwards to show nothing changed.
            const auto before = rig.processor.parameters.copyState().toXmlString();
            bool loaded = true;
            const auto loadTook = quarne::test::leastCostMs (3, [] {}, [&] { loaded = rig.platform.loadFile (file); }, stray.what);
            EXPECT_FALSE (loaded);
            EXPECT_LT (loadTook, 20.0 * plainLoadMs) << "processor time in ms against " << plainLoadMs << " for a plain preset";
            EXPECT_EQ (rig.processor.parameters.copyState().toXmlString(), before);
            EXPECT_EQ (rig.platform.currentName(), "Init");
            // The refusal is logged with the file's full path.
            EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains ("could not read \"" + file.getFullPathName()));
        }
        // Loading by name meets the same refusal.
        EXPECT_FALSE (rig.platform.loadUserPreset ("Stray"));
    }

    // Drops the loaded settings before the file is deleted.
    zelk::settings::release();
    settingsFile.deleteFile();
    presets::presetFolder().deleteRecursively();
    outside.deleteFile();
}

// One rule for listing, loading and stepping: every file the preset folder
// lists loads by its name and is reached by stepping, whatever characters its
// name holds where the file system holds them.
TEST_F (PresetFiles, EveryListedFileLoadsAndIsReachedByStepping)
{
    // Names with colons, dots, reserved device names, a tab, a backslash and a leading ~. All must
    // follow one rule: listed files load by name and are reached by stepping.
    const juce::String names[] = {
        "Hall: Big", "Aux. Send", "CON", "lpt1.x", "Tab\there", juce::String::fromUTF8 ("C1 \xc2\x85 name"), "back\\slash", "~home", "Plain",
    };

    ASSERT_TRUE (presets::presetFolder().createDirectory().wasOk());
    std::map<juce::String, float> decayOf;
    // Each name gets its own decay (1.0, 1.5, 2.0 and so on) to tell which file loaded.
    float decay = 1.0f;
    for (const auto& name : names)
    {
        presets::Preset p;
        p.name = name;
        p.values.set ("decay", decay);
        const auto file = presets::fileForName (name);
       #if JUCE_WINDOWS
        // On Windows, fileForName gives an empty File for a name it cannot hold, and that name is
        // skipped.
        if (file == juce::File())
            continue; // Windows cannot hold it or reads it otherwise
       #endif
        // Each name that can be held maps into the preset folder itself, not into a subfolder.
        ASSERT_EQ (file.getParentDirectory(), presets::presetFolder()) << name;
        ASSERT_TRUE (presets::writePresetFile (file, p)) << name;
        decayOf[name] = decay;
        decay += 0.5f;
    }

    const auto listed = presets::userPresetFiles();
    EXPECT_EQ (listed.size(), (int) decayOf.size());
    for (const auto& file : listed)
    {
        const auto name = file.getFileNameWithoutExtension();
        // Listing and fileForName agree: the listed name maps back to the same file.
        EXPECT_EQ (presets::fileForName (name), file) << name;
        ASSERT_TRUE (platform.loadUserPreset (name)) << name;
        EXPECT_EQ (platform.currentName(), name);
        EXPECT_NEAR (rig.plain ("decay"), decayOf[name], 1e-4f) << name;
    }

    // Stepping back from Init walks through every user preset in list order.
    platform.loadInit();
    // Stepping back from Init starts at the last listed user preset and walks to the first.
    for (int i = listed.size(); --i >= 0;)
    {
        platform.step (-1);
        EXPECT_EQ (platform.currentName(), listed[i].getFileNameWithoutExtension());
        EXPECT_EQ (platform.currentSource(), sotrand::user);
    }

    // Renaming and deleting reach them too.
    EXPECT_TRUE (platform.renameUserPreset ("Hall: Big", "Hall Big"));
    EXPECT_TRUE (presets::fileForName ("Hall Big").existsAsFile());
    EXPECT_EQ (platform.deleteUserPreset ("Aux. Send"), presets::DeleteResult::deleted);
    EXPECT_FALSE (presets::presetFolder().getChildFile ("Aux. Send.quarne").exists());
}

#if ! JUCE_WINDOWS
// A file whose name is no UTF-8 text (bytes written by another system, say)
// is not listed, so stepping never meets it; the others load and step as
// before.
TEST_F (PresetFiles, AFileNamedInNoUtf8TextIsLeftOutOfListAndSteps)
{
    ASSERT_TRUE (presets::presetFolder().createDirectory().wasOk());
    for (const auto& [name, decay] : { std::pair<const char*, float> { "A", 1.5f }, { "B", 2.5f } })
    {
        presets::Preset p;
        p.name = name;
        p.values.set ("decay", decay);
        ASSERT_TRUE (presets::writePresetFile (presets::fileForName (name), p));
    }
    // A raw path whose name holds a byte that is not valid UTF-8. It is kept as a std::string so
    // no juce::String conversion touches it.
    const auto raw = presets::presetFolder().getFullPathName().toStdString() + "/\xc3p1.quarne";
    // The file is copied under a plain name, then given the raw byte name with POSIX rename.
    ASSERT_TRUE (presets::fileForName ("A").copyFileTo (juce::File (presets::presetFolder().getFullPathName() + "/copy.tmp")));
    ASSERT_EQ (::rename ((presets::presetFolder().getFullPathName() + "/copy.tmp").toRawUTF8(), raw.c_str()), 0);

    const auto listed = presets::userPresetFiles();
    // Only A and B are listed, in that order.
    ASSERT_EQ (listed.size(), 2);
    EXPECT_EQ (listed[0].getFileName(), "A.quarne");
    EXPECT_EQ (listed[1].getFileName(), "B.quarne");

    platform.loadInit();
    for (const char* expected : { "B", "A" })
    {
        platform.step (-1);
        EXPECT_EQ (platform.currentName(), expected);
        EXPECT_EQ (platform.currentSource(), sotrand::user);
    }
    // Stepping back past the first user preset reaches the factory list. Stepping forward then
    // returns to A, then B.
    platform.step (-1);
    EXPECT_EQ (platform.currentSource(), sotrand::factory) << "past the user presets";
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "A");
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "B");
    EXPECT_TRUE (platform.loadUserPreset ("A"));
    EXPECT_EQ (platform.currentName(), "A");
}
#endif
