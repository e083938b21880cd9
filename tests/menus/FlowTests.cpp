// The preset-file flows over real preset files in the scratch home: SAVE and
// SAVE AS through the metadata plate, the replace question, editing a user
// preset's metadata, saving to and loading from files anywhere through the
// file dialog, and the message boxes that report failures. Needs a display.

#include "CrashGuard.h"
#include "HangGuard.h"
#include "HostileXml.h"
#include "MessageLoop.h"
#include "MenuRig.h"
#include "ScopedDataHome.h"
#include "ScratchHome.h"

#include "kit/PresetBrowser.h"
#include "kit/PresetMetaPlate.h"
#include "presets/FactoryBank.h"
#include "presets/UserPresets.h"

#include <sys/stat.h>

using namespace menutest;
namespace presets = sotrand::presets;

namespace
{
    // Alert texts the tests compare against, written once so each test checks the same words.
    const juce::String kNotAPreset = "This is not a QUARNE preset file.";
    const juce::String kNotWritable = "The preset could not be saved: the presets folder is not writable.";
    const juce::String kFileNotWritten = "The preset file could not be written.";

    // A plate whose isClosing() is true is skipped, so a plate still on its way out after close()
    // is not taken for the open one; only direct children of the view are searched.
    zelk::PresetMetaPlate* openPlate (QuarneEditor& editor)
    {
        for (auto* child : editor.view.getChildren())
            if (auto* plate = dynamic_cast<zelk::PresetMetaPlate*> (child); plate != nullptr && ! plate->isClosing())
                return plate;
        return nullptr;
    }

    // The plate as the person leaves it: Return in the name box saves.
    void saveOnPlate (zelk::PresetMetaPlate& plate, const juce::String& name)
    {
        // The name is set first, then a Return goes to the name box as a key press, then the loop
        // is pumped so what the key posts runs before the test reads files.
        plate.getNameBox().setText (name);
        plate.getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump (60);
    }

    struct Flows : ::testing::Test
    {
        void SetUp() override
        {
            // Each test starts from an empty presets folder, so files from one test never show up
            // in another.
            presets::presetFolder().deleteRecursively();
            presets::presetFolder().createDirectory();
            // Makes the editor use the framework's own file dialog, a component the tests can find
            // on the desktop and drive.
            QuarneEditor::useSystemFileDialogs = false;
        }

        void TearDown() override
        {
            // Alerts are closed before the rig is destroyed, and the loop is pumped afterwards to
            // deliver what the teardown posted.
            closeAlerts();
            rig.reset();
            pump (60);
        }

        QuarneEditor& editor() { return *rig->editor; }
        sotrand::Platform& platform() { return rig->processor.platform; }
        // Looked up by its ID; decay is the value the tests set before saving and read back after
        // loading.
        juce::RangedAudioParameter& decay() { return *rig->processor.parameters.getParameter ("decay"); }

        void setDecay (float normalised)
        {
            // Set through the host path in normalised units; files store the plain value, which is
            // why the tests compare with convertFrom0to1.
            decay().setValueNotifyingHost (normalised);
        }

        void loadFactory (const juce::String& name)
        {
            platform().loadFactoryPreset (presets::factoryIndex (name), false);
            // The load is queued; running the pending actions makes name and source current before
            // the next check.
            platform().runPendingActions();
        }

        juce::String alertText()
        {
            waitFor ([] { return openAlert() != nullptr; });
            // Empty when no alert appears in time, so the comparison fails with a message instead
            // of dereferencing null.
            return openAlert() != nullptr ? messageOf (*openAlert()) : juce::String();
        }

        // A fresh rig for each test; TearDown resets it.
        std::unique_ptr<Rig> rig = std::make_unique<Rig> (true);
    };
}

//==============================================================================
TEST_F (Flows, SaveOnAFactoryPresetOpensTheSavePlateWithItsMetadata)
{
    const auto& entry = presets::factoryPresets()[12];
    loadFactory (entry.name);

    // SAVE on a factory preset writes nothing and opens the plate, filled with that preset's
    // metadata.
    editor().saveCurrentPreset();
    auto* plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    const auto v = plate->values();
    EXPECT_EQ (v.name, entry.name);
    EXPECT_EQ (v.category, entry.category);
    EXPECT_EQ (v.tags, entry.tags);
    EXPECT_EQ (v.description, entry.description);
    pump (100);
    saveShot (editor(), "flow-save-plate");

    // Laid out at 0.9 of the view and shown at 10/9, so it covers the view.
    EXPECT_EQ (plate->getBounds(), juce::Rectangle<int> (0, 0, 821, 612));
    EXPECT_FLOAT_EQ (plate->getTransform().mat01, 0.0f);
    // mat01 of zero rules out rotation or shear; mat00 is the 10/9 scale, and 0.9 × 10/9 = 1.
    EXPECT_NEAR (plate->getTransform().mat00, 10.0f / 9.0f, 1.0e-5f);
    plate->close();
    pump();

    platform().loadFactoryPreset (0, false);
    platform().runPendingActions();
    // After factory preset 0, SAVE AS offers the default name "My preset" in the "User" category.
    editor().showSaveAs();
    plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->values().name, "My preset");
    EXPECT_EQ (plate->values().category, "User");

    // Saved from the plate: the preset is written and becomes the current one.
    saveOnPlate (*plate, "My Hall");
    EXPECT_TRUE (presets::fileForName ("My Hall").existsAsFile());
    EXPECT_EQ (platform().currentName(), "My Hall");
    EXPECT_EQ (platform().currentSource(), sotrand::user);
}

TEST_F (Flows, PlateOptionsOfferUserThenTheFactoryCategoriesAndEveryTagOnce)
{
    const auto options = plateOptions();
    // Expected list: "User" first, then the factory categories in their order.
    juce::StringArray categories ("User");
    categories.addArray (presets::factoryCategories());
    EXPECT_EQ (options.categories, categories);
    ASSERT_TRUE (options.parseTags != nullptr);
    EXPECT_EQ (options.parseTags ("Dark, #Wide"), presets::parseTags ("Dark, #Wide"));

    juce::StringArray all;
    for (const auto& entry : presets::factoryPresets())
        all.addArray (entry.tags);
    for (const auto& tag : all)
        EXPECT_EQ (options.knownTags.indexOf (tag) >= 0, true) << tag;
    // Pairs are checked side by side: compareIgnoreCase ≤ 0 means sorted regardless of case, and
    // NE means no tag appears twice.
    for (int i = 1; i < options.knownTags.size(); ++i)
    {
        EXPECT_LE (options.knownTags[i - 1].compareIgnoreCase (options.knownTags[i]), 0) << "sorted";
        EXPECT_NE (options.knownTags[i - 1], options.knownTags[i]) << "each once";
    }

    // A preset's own category that is none of these is offered last, so
    // that the plate keeps it.
    const struct { const char* own; const char* added; } owns[] { { "Pads", "Pads" }, { " Pads ", "Pads" }, { "Leads", "" }, { "User", "" }, { "  ", "" } };
    for (const auto& own : owns)
    {
        auto expected = categories;
        if (juce::String (own.added).isNotEmpty())
            expected.add (own.added);
        EXPECT_EQ (plateOptions (own.own).categories, expected) << own.own;
    }
}

TEST_F (Flows, SaveOverwritesOnlyTheCurrentUserPresetKeepingItsMetadata)
{
    editor().saveAsWith ("Room A", "Drums", { "tight", "small" }, "A short room", false);
    ASSERT_EQ (platform().currentName(), "Room A");

    setDecay (0.77f);
    // On a user preset, SAVE writes the file in place and opens no plate.
    editor().saveCurrentPreset();
    EXPECT_EQ (openPlate (editor()), nullptr) << "a user preset is saved in place";

    const auto stored = presets::readPresetFile (presets::fileForName ("Room A"));
    ASSERT_TRUE (stored.has_value());
    // The file holds the plain decay value, so the normalised 0.77 is converted before comparing,
    // within 1e-3.
    EXPECT_NEAR ((float) stored->values["decay"], decay().convertFrom0to1 (0.77f), 1.0e-3f);
    EXPECT_EQ (stored->meta.category, "Drums");
    EXPECT_EQ (stored->meta.tags, juce::StringArray ({ "tight", "small" }));
    EXPECT_EQ (stored->meta.description, "A short room");

    // A preset file the user named with characters a saved name would lose:
    // SAVE writes that same file, and no second one beside it.
    const auto odd = presets::presetFolder().getChildFile ("Hall #2.quarne");
    ASSERT_TRUE (presets::fileForName ("Room A").copyFileTo (odd));
    ASSERT_TRUE (platform().loadFile (odd));
    platform().runPendingActions();
    ASSERT_EQ (platform().currentName(), "Hall #2");
    setDecay (0.33f);
    editor().saveCurrentPreset();
    EXPECT_NEAR ((float) presets::readPresetFile (odd)->values["decay"], decay().convertFrom0to1 (0.33f), 1.0e-3f);
    EXPECT_FALSE (presets::presetFolder().getChildFile ("Hall 2.quarne").exists());
    EXPECT_EQ (platform().currentName(), "Hall #2");
    // The copy keeps Room A's category, and saving it again keeps it too.
    EXPECT_EQ (presets::readPresetFile (odd)->meta.category, "Drums");

    // Its file gone: SAVE becomes SAVE AS.
    odd.deleteFile();
    // With its file deleted, SAVE falls back to the plate, named as before.
    editor().saveCurrentPreset();
    auto* plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->values().name, "Hall #2");
}

TEST_F (Flows, SaveAsOntoAnExistingNameAsksBeforeReplacing)
{
    editor().saveAsWith ("Big: Hall", "User", {}, "first", false);
    // The file is found under the safe form of the typed name, which is also the name the question
    // and the current preset show.
    const auto file = presets::fileForName (presets::safeFileName ("Big: Hall"));
    ASSERT_TRUE (file.existsAsFile());
    loadFactory (presets::factoryPresets()[3].name);
    setDecay (0.2f);

    // CANCEL runs first, while the file still says "first"; REPLACE then overwrites it, so the
    // order matters.
    for (const bool replace : { false, true })
    {
        SCOPED_TRACE (replace ? "REPLACE" : "CANCEL");
        const auto before = file.loadFileAsString();
        editor().saveAsWith ("Big: Hall", "FX", { "new" }, "second", false);

        ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
        auto* alert = openAlert();
        EXPECT_EQ (alert->getName(), "Save preset");
        EXPECT_EQ (messageOf (*alert), "A preset named \"" + presets::safeFileName ("Big: Hall") + "\" exists. Replace it?");
        EXPECT_EQ (keyTexts (*alert), juce::StringArray ({ "REPLACE", "CANCEL" }));
        saveShot (*alert, "flow-replace-question");
        EXPECT_EQ (file.loadFileAsString(), before) << "nothing is written before the answer";

        press (replace ? "REPLACE" : "CANCEL");
        const auto stored = presets::readPresetFile (file);
        ASSERT_TRUE (stored.has_value());
        EXPECT_EQ (stored->meta.description, replace ? "second" : "first");
        // After CANCEL the factory preset stays current; after REPLACE the saved user preset is.
        EXPECT_EQ (platform().currentSource(), replace ? sotrand::user : sotrand::factory);
        if (replace)
        {
            EXPECT_EQ (platform().currentName(), presets::safeFileName ("Big: Hall"));
        }
    }
}

TEST_F (Flows, FailedSavesSayWhyAndChangeNothing)
{
    // A file where the presets folder belongs: no folder can be made there,
    // whoever runs the test. A folder where the preset's file belongs: the
    // presets folder is fine, that one file cannot be written.
    const auto folder = presets::presetFolder();
    enum Blocked { nothing, presetsFolder, presetFile };
    // Cases: a name no file can have; "dir", whose file path is taken by a directory; and
    // "Locked", whose presets folder is replaced by a plain file.
    const struct { const char* name; Blocked blocked; juce::String message; } cases[] {
        { "???", nothing, "Please give the preset a name a file can have." },
        { "dir", presetFile, kFileNotWritten },
        { "Locked", presetsFolder, kNotWritable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases run in order and "Locked" comes last, because it replaces the folder the other
        // cases rely on.
        if (c.blocked == presetsFolder)
        {
            folder.deleteRecursively();
            folder.replaceWithText ("in the way");
        }
        else if (c.blocked == presetFile)
        {
            ASSERT_TRUE (folder.getChildFile ("dir.quarne").createDirectory().wasOk());
        }

        editor().saveAsWith (c.name, "User", {}, {}, false);
        EXPECT_EQ (alertText(), c.message);
        EXPECT_EQ (openAlert()->getName(), "QUARNE");
        press ("OK");
        // After each failure the rig's starting preset, "Init" from the factory, is still current.
        EXPECT_EQ (platform().currentName(), "Init");
        EXPECT_EQ (platform().currentSource(), sotrand::factory);

        // "Save preset file..." onto that folder: no replace question, the
        // same message.
        if (c.blocked == presetFile)
        {
            // The chosen name has no extension; the extension is added, which makes the path of
            // the "dir.quarne" directory.
            editor().writeChosenPresetFile (folder.getChildFile ("dir"));
            EXPECT_EQ (alertText(), kFileNotWritten);
            EXPECT_EQ (openAlert()->getName(), "QUARNE");
            press ("OK");
            EXPECT_TRUE (folder.getChildFile ("dir.quarne").isDirectory());
        }
    }
    // At the end the folder's path holds the text file from the "Locked" case, so deleteFile
    // removes it.
    folder.deleteFile();
}

TEST_F (Flows, EditingMetadataKeepsTheValuesAndTheName)
{
    setDecay (0.61f);
    editor().saveAsWith ("Plate Two", "User", { "bright" }, "before", false);
    const auto file = presets::fileForName ("Plate Two");
    // The stored values are kept to show that editing the metadata leaves the sound alone.
    const auto valuesBefore = presets::readPresetFile (file)->values;
    setDecay (0.1f);

    // From the open browser's row, as a person edits it.
    editor().showPresetBrowser (true);
    ASSERT_NE (editor().browser, nullptr);
    // Returns an empty item when the row is missing, so the following check fails rather than
    // crashing.
    const auto rowOf = [this] (const juce::String& name) {
        for (const auto* row : editor().browser->visibleItems())
            if (row->user && row->name == name)
                return *row;
        return zelk::PresetBrowserItem();
    };
    ASSERT_EQ (rowOf ("Plate Two").tags, juce::StringArray ("bright"));

    editor().showEditMeta ("Plate Two");
    auto* plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->values().name, "Plate Two");
    EXPECT_EQ (plate->values().tags, juce::StringArray ("bright"));
    EXPECT_EQ (plate->values().description, "before");

    plate->getDescriptionBox().setText ("after");
    plate->getTagBox().setText ("dark");
    plate->getNameBox().setText ("Renamed");
    // Return in the description box saves the whole plate, including the tag and name boxes set
    // above.
    plate->getDescriptionBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (60);

    const auto stored = presets::readPresetFile (file);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->meta.description, "after");
    EXPECT_EQ (stored->values, valuesBefore) << "the sound stays as stored";
    EXPECT_FALSE (presets::fileForName ("Renamed").exists()) << "the name field renames nothing";
    // The test expects the typed tag to be added to the stored one, not to replace it.
    EXPECT_EQ (stored->meta.tags, juce::StringArray ({ "bright", "dark" }));
    EXPECT_EQ (rowOf ("Plate Two").tags, juce::StringArray ({ "bright", "dark" })) << "the browser shows them at once";
    EXPECT_EQ (rowOf ("Plate Two").description, "after");

    // A preset with no readable file opens no plate.
    editor().showEditMeta ("Nobody");
    // "Nobody" has no file, so no plate opens.
    EXPECT_EQ (openPlate (editor()), nullptr);
}

//==============================================================================
// Whatever a chosen file holds, a refused one changes nothing and says so.
TEST_F (Flows, LoadingAFileThatIsNoPresetChangesNothing)
{
    const auto folder = quarne::test::scratchHome().getChildFile ("elsewhere");
    folder.createDirectory();

    // 5000 opening tags with no closing ones: nesting far deeper than any preset.
    juce::String nested;
    for (int i = 0; i < 5000; ++i)
        nested << "<QUARNEPRESET>";

    struct Case { std::string name; std::function<void (const juce::File&)> write; };
    std::vector<Case> cases {
        { "notes.quarne", [] (const juce::File& f) { f.replaceWithText ("just some notes"); } },
        { "other.quarne", [] (const juce::File& f) { f.replaceWithText ("<OTHERPRESET decay=\"3.5\"/>"); } },
        { "nested.quarne", [&] (const juce::File& f) { f.replaceWithText (nested); } },
        { "huge.quarne", [] (const juce::File& f) {
              // 50 blocks of 1 MiB of zero bytes inside one attribute value: 52,428,800 bytes in
              // all.
              juce::FileOutputStream out (f);
              out << "<QUARNEPRESET decay=\"3.5\" presetDescription=\"";
              juce::MemoryBlock block (1024 * 1024, true);
              for (int i = 0; i < 50; ++i)
                  out.write (block.getData(), block.getSize());
              out << "\"/>";
          } },
        { "missing.quarne", [] (const juce::File&) {} },
        // A quarter of a megabyte of attributes on the element, under the size cap.
        { "crowded.quarne", [] (const juce::File& f) {
              // 50,000 copies of the five characters of  a="" give 250,000 characters, each
              // repeating the same attribute name.
              f.replaceWithText ("<QUARNEPRESET decay=\"3.5\"" + juce::String::repeatedString (" a=\"\"", 50000) + "/>");
          } },
    };

    // What the framework's parser would crash on, hang on, or read into bytes
    // that are no UTF-8: refused like the rest (a hang ends the run).
    for (const auto& h : quarne::test::hostileXmlTable ("QUARNEPRESET decay=\"3.5\""))
        cases.push_back ({ h.what + ".quarne", [text = h.text] (const juce::File& f) { f.replaceWithData (text.data(), text.size()); } });

    loadFactory (presets::factoryPresets()[7].name);
    // The preset's identity and decay before any refusal; each case must leave both as they are.
    const auto identity = platform().identity();
    const auto value = decay().getValue();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Names from the hostile table may hold characters a file name cannot, so the name is made
        // legal first.
        const auto file = folder.getChildFile (juce::File::createLegalFileName (c.name));
        c.write (file);
        // The reading alone, as the dialog's flow reads the file.
        if (! quarne::test::survivesInChild ([&] { presets::readPresetFile (file); }, c.name, quarne::test::kHangLimit))
            continue;
        quarne::test::timedCall ([&] { editor().readChosenPresetFile (file); }, c.name, quarne::test::kHangLimit);
        EXPECT_EQ (alertText(), kNotAPreset);
        EXPECT_EQ (openAlert()->getName(), "QUARNE");
        EXPECT_EQ (keyTexts (*openAlert()), juce::StringArray ("OK"));
        saveShot (*openAlert(), "flow-not-a-preset");
        press ("OK");
        // Runs anything queued, so a load that a refusal wrongly queued would show in the checks
        // below.
        platform().runPendingActions();
        EXPECT_TRUE (platform().identity() == identity);
        EXPECT_FLOAT_EQ (decay().getValue(), value);
    }

    // A cancelled dialog does nothing at all.
    editor().readChosenPresetFile (juce::File());
    ASSERT_TRUE (deliverPosted (3));
    EXPECT_EQ (openAlert(), nullptr);
}

// What a file dialog can point at besides files: a device that never ends
// and a pipe that nobody writes are refused at once, not read forever.
TEST_F (Flows, DevicesAndPipesAreRefusedWithoutWaiting)
{
    const auto pipe = quarne::test::scratchHome().getChildFile ("pipe.quarne");
    pipe.deleteFile();
    // The old pipe is deleted first because mkfifo fails when the path exists; 0600 gives read and
    // write to the owner only.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // /dev/zero never ends, and a pipe without a writer blocks; both must be refused within the
    // time timedCall allows.
    for (const auto& file : { juce::File ("/dev/zero"), pipe })
    {
        SCOPED_TRACE (file.getFullPathName());
        // A read that waits for the end of a device or for a writer ends the process (HangGuard).
        const auto what = file.getFullPathName().toStdString();
        quarne::test::timedCall ([&] { EXPECT_FALSE (presets::readPresetFile (file).has_value()); }, "reading " + what);
        quarne::test::timedCall ([&] { editor().readChosenPresetFile (file); }, "choosing " + what);
        EXPECT_EQ (alertText(), kNotAPreset);
        press ("OK");
    }
    pipe.deleteFile();
}

TEST_F (Flows, SavingToAFileMakesItCurrentOnlyInsideThePresetsFolder)
{
    const auto elsewhere = quarne::test::scratchHome().getChildFile ("shared");
    elsewhere.createDirectory();
    loadFactory (presets::factoryPresets()[9].name);
    setDecay (0.42f);

    // Outside the presets folder the file is written, with the extension added, but the current
    // preset stays the factory one.
    editor().writeChosenPresetFile (elsewhere.getChildFile ("Gift"));
    EXPECT_TRUE (elsewhere.getChildFile ("Gift.quarne").existsAsFile()) << "the extension is added";
    EXPECT_EQ (platform().currentSource(), sotrand::factory);

    // Inside the presets folder the written file becomes the current user preset, named after the
    // file.
    editor().writeChosenPresetFile (presets::presetFolder().getChildFile ("Mine.quarne"));
    EXPECT_EQ (platform().currentName(), "Mine");
    EXPECT_EQ (platform().currentSource(), sotrand::user);

    // The saved file loads back from anywhere as a file preset.
    setDecay (0.9f);
    editor().readChosenPresetFile (elsewhere.getChildFile ("Gift.quarne"));
    platform().runPendingActions();
    EXPECT_EQ (platform().currentName(), "Gift");
    EXPECT_EQ (platform().currentSource(), sotrand::file);
    // Loaded back, decay returns to the normalised 0.42 saved above, not the 0.9 set just before.
    EXPECT_NEAR (decay().getValue(), 0.42f, 1.0e-3f);

    // The parent folders do not exist, so the write fails with the not-written message.
    editor().writeChosenPresetFile (elsewhere.getChildFile ("no/such/folder/x.quarne"));
    EXPECT_EQ (alertText(), kFileNotWritten);
}

//==============================================================================
namespace
{
    // The framework's file dialog, wherever it is on the desktop.
    juce::FileBrowserComponent* openFileBrowser()
    {
        return findOnDesktop<juce::FileBrowserComponent>();
    }
}

TEST_F (Flows, FileDialogsStartInThePresetsFolderElseDocuments)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Created so the dialog can start there when the presets folder is gone.
    documents.createDirectory();
    platform().loadFactoryPreset (presets::factoryIndex (presets::factoryPresets()[4].name), false);
    platform().runPendingActions();
    const auto legalName = juce::File::createLegalFileName (platform().currentName());

    // Every pairing of save or load with the presets folder present or absent.
    const struct { bool folderThere; bool save; } cases[] { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.save ? "save" : "load") + (c.folderThere ? " with" : " without") + " the presets folder");
        if (c.folderThere)
            presets::presetFolder().createDirectory();
        else
            presets::presetFolder().deleteRecursively();
        const auto start = c.folderThere ? presets::presetFolder() : documents;

        if (c.save)
            editor().savePresetFile();
        else
            editor().loadPresetFile();

        ASSERT_TRUE (waitFor ([] { return openFileBrowser() != nullptr; }));
        auto* browser = openFileBrowser();
        EXPECT_EQ (browser->getRoot(), start);
        EXPECT_EQ (browser->isSaveMode(), c.save);
        if (c.save)
        {
            // In save mode the dialog starts on the current preset's legal name plus the
            // extension.
            EXPECT_EQ (browser->getSelectedFile (0), start.getChildFile (legalName + ".quarne"));
        }

        auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), c.save ? "Save preset file" : "Load preset file");

        // A new dialog replaces the last one; the last one goes with the chooser.
        editor().fileChooser.reset();
        ASSERT_TRUE (waitFor ([] { return openFileBrowser() == nullptr; }));
    }
}

TEST_F (Flows, TheLoadDialogLoadsThePickedFile)
{
    editor().saveAsWith ("Pick Me", "User", {}, {}, false);
    platform().loadFactoryPreset (0, false);
    platform().runPendingActions();

    editor().loadPresetFile();
    ASSERT_TRUE (waitFor ([] { return openFileBrowser() != nullptr; }));
    auto* browser = openFileBrowser();
    browser->setFileName ("Pick Me.quarne");
    auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
    ASSERT_NE (dialog, nullptr);
    // Ends the dialog as a confirmed choice, without its Save key, so the picked file is loaded.
    dialog->exitModalState (1);
    waitFor ([] { return openFileBrowser() == nullptr; });
    pump (60);
    platform().runPendingActions();
    EXPECT_EQ (platform().currentName(), "Pick Me");
    EXPECT_EQ (platform().currentSource(), sotrand::user);
}

namespace
{
    // Depth-first search for a text button whose text matches exactly.
    juce::TextButton* keyIn (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->getButtonText() == text)
                return key;
            if (auto* inner = keyIn (*child, text))
                return inner;
        }
        return nullptr;
    }

    // "Save preset file...", the name typed into the dialog and its Save key
    // pressed, as a person does.
    void saveThroughTheDialog (QuarneEditor& editor, const juce::String& typed)
    {
        editor.savePresetFile();
        ASSERT_TRUE (waitFor ([] { return openFileBrowser() != nullptr; }));
        auto* browser = openFileBrowser();
        browser->setFileName (typed);
        auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
        ASSERT_NE (dialog, nullptr);
        auto* save = keyIn (*dialog, "Save");
        ASSERT_NE (save, nullptr);
        // Clicked rather than ending the dialog directly, so the dialog's own checks, its
        // overwrite question among them, run as they do for a person.
        save->triggerClick();
        pump (60);
    }

    // Only decay is set, to 7.0, a value that shows whether a file was later overwritten.
    presets::Preset presetWithDecay (float decay)
    {
        presets::Preset p;
        p.name = "Stored";
        p.values.set ("decay", decay);
        return p;
    }
}

// The dialog asks about the name as typed. When the preset extension makes
// that another file that exists, the save asks the replace question first.
TEST_F (Flows, SavingToAFileAsksBeforeReplacingAFileTheDialogDidNotName)
{
    const auto folder = presets::presetFolder();
    loadFactory (presets::factoryPresets()[9].name);
    setDecay (0.42f);
    const auto currentDecay = decay().convertFrom0to1 (0.42f);

    // "Gift" gains the extension and meets "Gift.quarne"; in "My.Hall" the ".Hall" is taken as an
    // extension and replaced, meeting "My.quarne"; the dialog saw neither file under the typed
    // name, so only the save can ask.
    const struct { const char* typed; const char* existing; const char* named; } cases[] {
        { "Gift", "Gift.quarne", "Gift" },
        { "My.Hall", "My.quarne", "My" },
    };
    for (const auto& c : cases)
        for (const bool replace : { false, true })
        {
            SCOPED_TRACE (juce::String (c.typed) + (replace ? " REPLACE" : " CANCEL"));
            const auto existing = folder.getChildFile (c.existing);
            ASSERT_TRUE (presets::writePresetFile (existing, presetWithDecay (7.0f)));
            juce::MemoryBlock before;
            existing.loadFileAsData (before);

            saveThroughTheDialog (editor(), c.typed);
            ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
            auto* alert = openAlert();
            EXPECT_EQ (alert->getName(), "Save preset");
            EXPECT_EQ (messageOf (*alert), juce::String ("A preset named \"") + c.named + "\" exists. Replace it?");
            EXPECT_EQ (keyTexts (*alert), juce::StringArray ({ "REPLACE", "CANCEL" }));
            saveShot (*alert, "flow-file-replace-question");
            juce::MemoryBlock asked;
            existing.loadFileAsData (asked);
            EXPECT_EQ (asked, before) << "nothing is written before the answer";

            press (replace ? "REPLACE" : "CANCEL");
            juce::MemoryBlock after;
            existing.loadFileAsData (after);
            if (replace)
            {
                EXPECT_NEAR ((float) presets::readPresetFile (existing)->values["decay"], currentDecay, 1.0e-3f);
                EXPECT_EQ (platform().currentName(), c.named);
                EXPECT_EQ (platform().currentSource(), sotrand::user);
            }
            else
            {
                EXPECT_EQ (after, before) << "CANCEL writes nothing";
                EXPECT_EQ (platform().currentSource(), sotrand::factory);
            }
            // Whatever the answer, the folder holds a single entry: the existing file, and nothing
            // under the typed name.
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
                << "no file under the typed name either";

            // Clears the file and restores the factory preset and decay for the next pass.
            existing.deleteFile();
            loadFactory (presets::factoryPresets()[9].name);
            setDecay (0.42f);
        }

    // Typed with the extension: the dialog's own question is the only one.
    const auto gift = folder.getChildFile ("Gift.quarne");
    ASSERT_TRUE (presets::writePresetFile (gift, presetWithDecay (7.0f)));
    saveThroughTheDialog (editor(), "Gift.quarne");
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    // Typed with the extension, the dialog asks its own question, not the "Save preset" one.
    EXPECT_NE (openAlert()->getName(), "Save preset");
    press ("Overwrite");
    EXPECT_EQ (openAlert(), nullptr) << "not asked twice";
    EXPECT_NEAR ((float) presets::readPresetFile (gift)->values["decay"], currentDecay, 1.0e-3f);
}

// A preset named with a leading "~": the save dialog starts in the presets
// folder on its name, and the save lands there, not in a home or working
// folder.
TEST_F (Flows, ANameBeginningWithTildeIsSavedInThePresetsFolder)
{
    const auto folder = presets::presetFolder();
    const auto file = presets::childFile (folder, "~Dark.quarne");
    // Places a "~" name could stray to; which already existed is recorded, so only files this test
    // created are removed.
    const auto strays = { presets::childFile (juce::File::getCurrentWorkingDirectory(), "~Dark.quarne"),
                          juce::File ("/~Dark.quarne") };
    std::vector<bool> strayBefore;
    for (const auto& f : strays)
        strayBefore.push_back (f.exists());

    editor().saveAsWith ("~Dark", "User", {}, {}, false);
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_EQ (platform().currentName(), "~Dark");

    editor().savePresetFile();
    ASSERT_TRUE (waitFor ([] { return openFileBrowser() != nullptr; }));
    auto* browser = openFileBrowser();
    EXPECT_EQ (browser->getRoot(), folder);
    EXPECT_EQ (browser->getSelectedFile (0).getFileName(), "~Dark.quarne");
    if (auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>())
        saveShot (*dialog, "flow-save-file-tilde");
    editor().fileChooser.reset();
    ASSERT_TRUE (waitFor ([] { return openFileBrowser() == nullptr; }));

    // What a system dialog gives back: the name as shown (confirmed there),
    // or typed without the extension (asked here).
    setDecay (0.3f);
    editor().writeChosenPresetFile (file);
    // The exact file the dialog confirmed is written without a second question.
    ASSERT_TRUE (deliverPosted (3));
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_NEAR ((float) presets::readPresetFile (file)->values["decay"], decay().convertFrom0to1 (0.3f), 1.0e-3f);

    setDecay (0.6f);
    // Without the extension the save asks the replace question first.
    editor().writeChosenPresetFile (presets::childFile (folder, "~Dark"));
    EXPECT_EQ (alertText(), "A preset named \"~Dark\" exists. Replace it?");
    press ("REPLACE");
    EXPECT_NEAR ((float) presets::readPresetFile (file)->values["decay"], decay().convertFrom0to1 (0.6f), 1.0e-3f);
    EXPECT_EQ (platform().currentName(), "~Dark");
    EXPECT_EQ (platform().currentSource(), sotrand::user);
    EXPECT_EQ (presets::userPresetFiles().size(), 1);

    size_t i = 0;
    for (const auto& f : strays)
    {
        EXPECT_EQ (f.exists(), strayBefore[i]) << f.getFullPathName();
        if (f.exists() && ! strayBefore[i])
            f.deleteFile();
        ++i;
    }
}

//==============================================================================
namespace
{
    // A click at a point of a component, sent through its window as the
    // mouse sends it.
    void clickAt (juce::Component& target, juce::Point<int> local)
    {
        // Sends a move, a press and a release at one point, pumping after the press and after the
        // release, so the component's handlers run as they do for real input.
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto p = peer->getComponent().getLocalPoint (&target, local).toFloat();
        const auto send = [&] (juce::ModifierKeys buttons) {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        send ({});
        send (juce::ModifierKeys::leftButtonModifier);
        pump (30);
        send ({});
        pump (30);
    }

    // Drawn row r of the browser, and category entry i, away from the star.
    juce::Point<int> rowPoint (int r) { return { 400, 140 + 40 * r + 19 }; }
    juce::Point<int> categoryPoint (int i) { return { 60, 108 + 31 * i + 14 }; }
}

// The user's own preset through the browser, as a person reaches it: saved
// from the plate, its row clicked in the User list, its row menu, and the
// browser's SAVE AS key.
TEST_F (Flows, TheBrowserLoadsEditsAndSavesUserPresets)
{
    setDecay (0.35f);
    editor().showSaveAs();
    auto* plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    saveOnPlate (*plate, "My Hall");
    ASSERT_TRUE (presets::fileForName ("My Hall").existsAsFile());

    loadFactory (presets::factoryPresets()[5].name);
    setDecay (0.8f);

    // Its row in the User list loads it, and the list closes.
    editor().showPresetBrowser (true);
    auto* browser = editor().browser;
    ASSERT_NE (browser, nullptr);
    const auto userIndex = browser->state().categories.indexOf ("User");
    ASSERT_GE (userIndex, 0);
    // Clicking the "User" entry switches the list to it, which should hold only the preset saved
    // above.
    clickAt (*browser, categoryPoint (userIndex));
    ASSERT_EQ (browser->state().category, "User");
    const auto rows = browser->visibleItems();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0]->name, "My Hall");
    saveShot (editor(), "flow-browser-user-list");

    clickAt (*browser, rowPoint (0));
    platform().runPendingActions();
    EXPECT_EQ (platform().currentName(), "My Hall");
    EXPECT_EQ (platform().currentSource(), sotrand::user);
    EXPECT_NEAR (decay().getValue(), 0.35f, 1.0e-3f);
    EXPECT_TRUE (waitFor ([this] { return editor().browser == nullptr; })) << "a click with KEEP OPEN off closes the list";

    // "Edit category / tags..." in its row menu: the plate edits that preset.
    editor().showPresetBrowser (true);
    browser = editor().browser;
    ASSERT_NE (browser, nullptr);
    zelk::PresetBrowserItem row;
    for (const auto& item : browser->state().items)
        if (item.user && item.name == "My Hall")
            row = item;
    ASSERT_EQ (row.name, "My Hall");
    // The row menu's item found by its text; its action is called directly.
    const auto edit = find (browser->rowMenu (row), "Edit category / tags...");
    ASSERT_TRUE (edit.action != nullptr);
    edit.action();
    pump (60);
    plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->values().name, "My Hall");
    plate->getTagBox().setText ("wide");
    plate->getDescriptionBox().setText ("edited");
    plate->getDescriptionBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (60);
    const auto edited = presets::readPresetFile (presets::fileForName ("My Hall"));
    ASSERT_TRUE (edited.has_value());
    EXPECT_EQ (edited->meta.description, "edited");
    EXPECT_EQ (edited->meta.tags, juce::StringArray ("wide"));
    // Still one user file, so the edit changed "My Hall" and saved no new preset.
    EXPECT_EQ (presets::userPresetFiles().size(), 1) << "edited in place, not saved anew";
    EXPECT_EQ (openAlert(), nullptr);

    // The browser's SAVE AS key: the save plate for the current preset.
    ASSERT_NE (editor().browser, nullptr);
    // The browser's SAVE AS opens the plate with the current preset's name and edited description.
    editor().browser->saveAsKey().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return openPlate (editor()) != nullptr; }));
    plate = openPlate (editor());
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->values().name, "My Hall");
    EXPECT_EQ (plate->values().description, "edited");
    saveOnPlate (*plate, "My Hall 2");
    EXPECT_TRUE (presets::fileForName ("My Hall 2").existsAsFile());
    EXPECT_EQ (platform().currentName(), "My Hall 2");
}

//==============================================================================
TEST_F (Flows, TheBadgeShowsTheUpdateOnlyWhenThereIsOne)
{
    // With no update found, a badge click shows nothing.
    checkerFinds (false);
    editor().onBadgeClicked();
    ASSERT_TRUE (deliverPosted (3));
    EXPECT_EQ (openAlert(), nullptr) << "an empty badge offers nothing";

    checkerFinds (true);
    editor().onBadgeClicked();
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (openAlert()->getName(), "Update available");
    closeAlerts();

    // A found update also answers the about card's waiting status line.
    juce::String status;
    editor().pendingStatus = [&status] (const juce::String& text) { status = text; };
    editor().showUpdateNotice (zelk::online::UpdateChecker::instance().result());
    EXPECT_EQ (status, "Version 1.0.2 is available.");
    // The status callback is answered once with the version text and then cleared.
    EXPECT_FALSE (editor().pendingStatus);
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    closeAlerts();
    checkerFinds (false);
}

TEST_F (Flows, ResultsAfterTheEditorClosedAreDropped)
{
    editor().saveAsWith ("Twice", "User", {}, {}, false);
    // Saving the same name again raises the replace question, and a plate is opened on top of it.
    editor().saveAsWith ("Twice", "User", {}, "new", false);
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    editor().showSaveAs();
    ASSERT_NE (openPlate (editor()), nullptr);

    auto& processorPlatform = platform();
    // The editor is destroyed with both still open; afterwards the question is gone, the file
    // keeps its empty description and the processor still has "Twice" current.
    rig->editor.reset();
    ASSERT_TRUE (deliverPosted (3));
    EXPECT_EQ (openAlert(), nullptr) << "the question went with the editor";
    EXPECT_EQ (presets::readPresetFile (presets::fileForName ("Twice"))->meta.description, "");
    EXPECT_EQ (processorPlatform.currentName(), "Twice");
}

//==============================================================================
// Deleting a user preset from the editor's browser on an account whose trash
// cannot be used: the delete question, then a second one; CANCEL keeps the
// file, the row and the current preset.
TEST_F (Flows, DeletingWhenTheRecycleBinCannotBeUsedAsksBeforeDeletingForGood)
{
    const auto data = scratchHome().getChildFile ("no-trash-data");
    data.deleteRecursively();
    data.createDirectory();
    // A plain file where the trash folder would go.
    ASSERT_TRUE (data.getChildFile ("Trash").replaceWithText ("not a folder"));
    const ScopedDataHome home (data);

    editor().saveAsWith ("Alpha", "User", {}, "", false);
    const auto file = presets::fileForName ("Alpha");
    const auto text = file.loadFileAsString();
    ASSERT_EQ (platform().currentName(), "Alpha");

    editor().showPresetBrowser (true);
    auto* browser = editor().browser;
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (browser->selectedItem(), nullptr);
    ASSERT_EQ (browser->selectedItem()->key(), "U:Alpha");

    // Cancel runs first so the file still exists when Delete is tried.
    for (const char* answer : { "Cancel", "Delete" })
    {
        browser->deleteKey().triggerClick();
        ASSERT_EQ (alertText(), "Move \"Alpha\" to the recycle bin?");
        press ("Delete");
        ASSERT_EQ (alertText(), "The recycle bin cannot be used. Delete \"Alpha\" for good?");
        EXPECT_EQ (keyTexts (*openAlert()), juce::StringArray ({ "Delete", "Cancel" }));
        if (juce::String (answer) == "Cancel")
            saveShot (*openAlert(), "flow-delete-for-good");
        press (answer);
        EXPECT_EQ (openAlert(), nullptr);

        const bool kept = juce::String (answer) == "Cancel";
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), kept ? text : juce::String()) << answer;
        // After deleting for good, the source the test expects becomes file instead of user.
        EXPECT_EQ (platform().currentSource(), kept ? sotrand::user : sotrand::file) << answer;
        EXPECT_EQ (browser->selectedItem() != nullptr, kept) << answer;
    }
}

// "Edit category / tags..." on a preset file that holds fields this version
// does not know: a SAVE that changes nothing leaves the file as it was, and
// a changed tag changes that key alone.
TEST_F (Flows, EditingMetadataKeepsWhatTheFileHolds)
{
    const auto file = presets::presetFolder().getChildFile ("Sam Hall.quarne");
    // A file with an extra attribute, "comment", and CRLF line ends; the first pass must leave
    // these bytes untouched.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARNEPRESET decay=\"3.5\" "
                                       "presetAuthor=\"Sam\" presetName=\"Sam Hall\" presetCategory=\"Pads\" presetTags=\"warm\" "
                                       "presetDescription=\"Big.\" comment=\"keep me\"/>\r\n"));
    const auto text = file.loadFileAsString();

    editor().showPresetBrowser (true);
    ASSERT_NE (editor().browser, nullptr);
    for (const char* tags : { "warm", "warm, dark" })
    {
        zelk::PresetBrowserItem row;
        for (const auto& item : editor().browser->state().items)
            if (item.user && item.name == "Sam Hall")
                row = item;
        ASSERT_EQ (row.name, "Sam Hall");
        const auto edit = find (editor().browser->rowMenu (row), "Edit category / tags...");
        ASSERT_TRUE (edit.action != nullptr);
        edit.action();
        pump (60);
        auto* plate = openPlate (editor());
        ASSERT_NE (plate, nullptr);
        plate->getTagBox().setText (tags);
        plate->getDescriptionBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump (60);

        if (juce::String (tags) == "warm")
        {
            EXPECT_EQ (file.loadFileAsString(), text) << "nothing changed, nothing written";
            continue;
        }
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        juce::StringArray attributes;
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            attributes.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));
        // Only presetTags changes; every other attribute keeps its value and its place in the
        // order.
        EXPECT_EQ (attributes.joinIntoString ("|"), "decay=3.5|presetAuthor=Sam|presetName=Sam Hall|presetCategory=Pads"
                                                    "|presetTags=warm, dark|presetDescription=Big.|comment=keep me");
    }
}
