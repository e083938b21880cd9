// Preset metadata made to hurt, under the read cap: twenty thousand tags,
// names, categories and descriptions of 200,000 characters, and texts full
// of line breaks and control characters. Each comes in as a file of the
// presets folder, through "Load preset file..." and in a host state; reading
// it, selecting and painting it in the browser, opening and closing the save
// plate, and painting the top bar and the panel must each take a fraction of
// a second of the thread's time. Snapshots go to the screenshot folder.

#include <gtest/gtest.h>

#include "CrashGuard.h"
#include "DesktopTools.h"
#include "HangGuard.h"
#include "HostileXml.h"
#include "ScratchHome.h"
#include "editor/QuarneEditor.h"
#include "kit/PresetBrowser.h"
#include "kit/PresetBrowserModel.h"
#include "kit/PresetMetaPlate.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"
#include "services/Log.h"
#include "services/Settings.h"

#include <map>

namespace
{
    namespace presets = sotrand::presets;
    using quarne::test::timedCall;

    void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::String repeated (const juce::String& unit, int characters)
    {
        juce::String s;
        s.preallocateBytes ((size_t) characters + unit.length());
        while (s.length() < characters)
            s << unit;
        return s.substring (0, characters);
    }

    struct Hostile
    {
        const char* what;
        juce::String name, category, tags, description;
    };

    // Line breaks, a tab, and control characters from both control ranges.
    const juce::String kControlText = juce::String::fromUTF8 ("One\nTwo\r\nThree\rFour\tFive\x01Six\x1b[2JSeven\x7f" "Eight\xc2\x85Nine");

    std::vector<Hostile> hostileCases()
    {
        juce::StringArray manyTags;
        for (int i = 0; i < 20000; ++i)
            manyTags.add ("t" + juce::String (i).paddedLeft ('0', 5));

        return {
            { "twenty thousand tags", "Many Tags", "Drums", manyTags.joinIntoString (", "), "Tagged to the hilt." },
            { "a 200,000-character name", repeated ("Long name ", 200000), "Drums", "hall", "Named at length." },
            { "a 200,000-character category", "Long Category", repeated ("Category ", 200000), "hall", "Sorted at length." },
            { "a 200,000-character description", "Long Description", "Drums", "hall", repeated ("Described at length. ", 200000) },
            { "control characters", "Name " + kControlText, "Cat " + kControlText, "tag " + kControlText + ", two",
              "Text " + kControlText },
            { "a tag of 250,000 '#'", "Hashes", "Drums", juce::String::repeatedString ("#", 250000) + "deep, hall", "Tagged with hashes." },
        };
    }

    // The file as it would come from elsewhere: attributes as given, no trimming.
    void writeHostile (const juce::File& file, const Hostile& h)
    {
        juce::XmlElement root ("QUARNEPRESET");
        root.setAttribute ("decay", 2.5);
        root.setAttribute ("presetName", h.name);
        root.setAttribute ("presetCategory", h.category);
        root.setAttribute ("presetTags", h.tags);
        root.setAttribute ("presetDescription", h.description);
        file.deleteFile();
        ASSERT_TRUE (root.writeTo (file));
        ASSERT_LT (file.getSize(), presets::kMaxPresetFileBytes) << "under the read cap";
    }

    // The file alone in the presets folder, as "Hostile".
    juce::File hostileInPresetsFolder (const Hostile& h)
    {
        presets::presetFolder().deleteRecursively();
        presets::presetFolder().createDirectory();
        const auto file = presets::presetFolder().getChildFile ("Hostile.quarne");
        writeHostile (file, h);
        return file;
    }

    juce::MemoryBlock hostState (QuarneProcessor& processor, const juce::String& name, const juce::String& bank)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setAttribute ("presetName", name);
        xml->setAttribute ("presetBank", bank);
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
        return out;
    }

    struct Window : juce::Component
    {
        explicit Window (juce::Component& c)
        {
            addAndMakeVisible (c);
            setSize (c.getWidth(), c.getHeight());
            addToDesktop (0);
            setVisible (true);
        }
    };

    struct Rig
    {
        Rig()
        {
            zelk::settings::modify ([] (juce::PropertiesFile& f) {
                f.setValue ("checkForUpdates", false);
                f.setValue ("quickStartShown", true);
                f.setValue ("quickStartAtStartup", false);
                f.setValue ("presetKeepOpen", false);
            });
            editor.reset (dynamic_cast<QuarneEditor*> (processor.createEditorIfNeeded()));
            window = std::make_unique<Window> (*editor);
            pump (100);
        }

        ~Rig()
        {
            editor.reset();
            window.reset();
        }

        QuarneEditor& e() { return *editor; }
        sotrand::Platform& platform() { return processor.platform; }

        QuarneProcessor processor;
        std::unique_ptr<QuarneEditor> editor;
        std::unique_ptr<Window> window;
    };

    juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    void saveShot (juce::Component& c, const juce::String& name)
    {
        const juce::File folder (QUARNE_SCREENSHOT_DIR);
        folder.createDirectory();
        for (const int scale : { 1, 2 })
        {
            const auto file = folder.getChildFile (name + "-" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (snapshot (c, (float) scale), out);
        }
    }

    // Keys go where a person's would: to the focused component, then up; to
    // the plate itself when nothing took them.
    void press (const juce::KeyPress& key, juce::Component& plate)
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (key))
                return;
        plate.keyPressed (key);
    }

    zelk::PresetMetaPlate* openPlate (QuarneEditor& e)
    {
        for (auto* child : e.view.getChildren())
            if (auto* plate = dynamic_cast<zelk::PresetMetaPlate*> (child); plate != nullptr && plate->isVisible())
                return plate;
        return nullptr;
    }

    // The editor's everyday work with the factory's Init, measured in this
    // run: painting the top bar and the panel, opening and painting the save
    // plate. What hostile metadata may cost is measured in it, which holds on
    // a slow machine and under a sanitizer alike.
    double everydayMs()
    {
        static const double everyday = []
        {
            Rig rig;
            return quarne::test::leastCostMs (3, [&] {
                if (auto* plate = openPlate (rig.e()))
                {
                    press (juce::KeyPress (juce::KeyPress::escapeKey), *plate);
                    pump (60);
                }
            }, [&] {
                rig.e().refreshTopBar();
                snapshot (rig.e().topBar);
                snapshot (rig.e().panel);
                rig.e().showSaveAs();
                if (auto* plate = openPlate (rig.e()))
                    snapshot (*plate);
            }, "the editor's everyday work");
        }();
        return everyday;
    }

    // What one step may cost: far above what any of this costs with good
    // input, far below what the texts cost when laid out whole.
    double budgetMs() { return 20.0 * everydayMs(); }

    // The editor's top bar and panel painted with the current preset, then
    // the save plate opened and closed with Escape.
    void paintAndPlate (Rig& rig, const std::string& what, const juce::String& shotName = {})
    {
        pump();   // the top bar follows the Platform's change message
        EXPECT_LT (timedCall ([&] { rig.e().refreshTopBar(); snapshot (rig.e().topBar); }, what + ": top bar").count(), budgetMs()) << what;
        EXPECT_LT (timedCall ([&] { snapshot (rig.e().panel); }, what + ": panel").count(), budgetMs()) << what;

        EXPECT_LT (timedCall ([&] { rig.e().showSaveAs(); }, what + ": plate opens").count(), budgetMs()) << what;
        auto* plate = openPlate (rig.e());
        ASSERT_NE (plate, nullptr) << what;
        EXPECT_LT (timedCall ([&] { snapshot (*plate); }, what + ": plate paints").count(), budgetMs()) << what;
        // Its text boxes repaint with every caret blink and key.
        EXPECT_LT (timedCall ([&] {
                       for (int i = 0; i < 10; ++i)
                           for (auto* box : { &plate->getNameBox(), &plate->getDescriptionBox() })
                               snapshot (*box);
                   }, what + ": plate's boxes paint").count(), budgetMs()) << what;
        EXPECT_LE (plate->getNameBox().getTotalNumChars(), zelk::PresetMetaPlate::maxNameLength) << what;
        if (shotName.isNotEmpty())
        {
            saveShot (rig.e().topBar, shotName + "-topbar");
            saveShot (rig.e().panel, shotName + "-panel");
            saveShot (rig.e().view, shotName + "-plate");
        }
        EXPECT_LT (timedCall ([&] { press (juce::KeyPress (juce::KeyPress::escapeKey), *plate); pump (5); }, what + ": plate closes").count(),
                   budgetMs()) << what;
        EXPECT_EQ (openPlate (rig.e()), nullptr) << what << ": Escape closed the plate";
    }
}

//==============================================================================
TEST (HostileMetadata, FromThePresetsFolder)
{
    for (const auto& h : hostileCases())
    {
        const std::string what = std::string (h.what) + " (presets folder)";
        SCOPED_TRACE (what);
        const auto file = hostileInPresetsFolder (h);

        Rig rig;
        std::optional<presets::Preset> read;
        EXPECT_LT (timedCall ([&] { read = presets::readPresetFile (file); }, what + ": read").count(), budgetMs());
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->name, h.name) << "stored values stay as read";
        EXPECT_EQ (read->meta.description, h.description.trim());

        EXPECT_LT (timedCall ([&] { EXPECT_TRUE (rig.platform().loadUserPreset ("Hostile")); rig.platform().runPendingActions(); },
                              what + ": load").count(), budgetMs());

        // The browser opens on the loaded row, selected; the arrows move off
        // it and back eight times, each step painted.
        EXPECT_LT (timedCall ([&] { rig.e().showPresetBrowser (true); snapshot (*rig.e().browser); }, what + ": browser opens").count(),
                   budgetMs());
        auto& b = *rig.e().browser;
        ASSERT_NE (b.selectedItem(), nullptr);
        ASSERT_EQ (b.selectedItem()->key(), "U:Hostile");
        EXPECT_LT (timedCall ([&] {
                       for (int i = 0; i < 16; ++i)
                       {
                           b.keyPressed (juce::KeyPress (i % 2 == 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey));
                           snapshot (b);
                       }
                   }, what + ": browser selection").count(), budgetMs());
        ASSERT_EQ (b.selectedItem()->key(), "U:Hostile");
        EXPECT_LT (timedCall ([&] { b.refresh(); snapshot (b); }, what + ": browser refresh").count(), budgetMs());
        rig.e().closeOverlay();

        // The user preset's own metadata goes onto both plates.
        paintAndPlate (rig, what);
        EXPECT_LT (timedCall ([&] { rig.e().showEditMeta ("Hostile"); }, what + ": edit plate opens").count(), budgetMs());
        auto* editPlate = openPlate (rig.e());
        ASSERT_NE (editPlate, nullptr);
        saveShot (rig.e().view, "hostile-edit-plate-" + juce::String (h.what).replaceCharacters (" ,", "--"));
        EXPECT_LT (timedCall ([&] { snapshot (*editPlate); press (juce::KeyPress (juce::KeyPress::escapeKey), *editPlate); pump (5); },
                              what + ": edit plate closes").count(), budgetMs());

        EXPECT_EQ (openPlate (rig.e()), nullptr) << "Escape closed the edit plate";

        // Nothing was written back.
        const auto again = presets::readPresetFile (file);
        ASSERT_TRUE (again.has_value());
        EXPECT_EQ (again->meta.tags, read->meta.tags);
        EXPECT_EQ (again->meta.category, read->meta.category);
    }
    presets::presetFolder().deleteRecursively();
}

// The rows' tooltips in a browser opened on the file's row. Also run under
// AddressSanitizer, which sees the tooltips cut from such texts.
TEST (HostileMetadata, RowTooltipsFromThePresetsFolder)
{
    for (const auto& h : hostileCases())
    {
        const std::string what = std::string (h.what) + " (row tooltips)";
        SCOPED_TRACE (what);
        hostileInPresetsFolder (h);

        Rig rig;
        ASSERT_TRUE (rig.platform().loadUserPreset ("Hostile"));
        rig.platform().runPendingActions();
        rig.e().showPresetBrowser (true);
        auto& b = *rig.e().browser;
        ASSERT_NE (b.selectedItem(), nullptr);
        ASSERT_EQ (b.selectedItem()->key(), "U:Hostile") << "the browser opens on the file's row";

        // The mouse passes down the rows: each tooltip is the row's
        // description, cut to what a tooltip shows, and lays out at once.
        int tips = 0;
        bool fileRowTip = false;
        EXPECT_LT (timedCall ([&] {
                       for (int y = 0; y < b.getHeight(); y += 6)
                       {
                           juce::Desktop::setMousePosition (b.localPointToGlobal (juce::Point<int> (b.getWidth() / 2, y)));
                           if (const auto tip = b.getTooltip(); tip.isNotEmpty())
                           {
                               ++tips;
                               fileRowTip = fileRowTip || tip.startsWith (h.description.substring (0, 8));
                               EXPECT_LE (tip.length(), zelk::PresetBrowser::maxTooltipCharacters + 1);
                               const auto bounds = rig.e().tooltipLook.getTooltipBounds (tip, {}, { 0, 0, 1280, 1024 });
                               juce::Image image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
                               juce::Graphics g (image);
                               rig.e().tooltipLook.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
                           }
                       }
                   }, what + ": row tooltips").count(), budgetMs());
        EXPECT_GT (tips, 0) << "the mouse passed over rows";
        EXPECT_TRUE (fileRowTip) << "the file's row showed the start of its description";
        saveShot (b, "hostile-browser-" + juce::String (h.what).replaceCharacters (" ,", "--"));
    }
    presets::presetFolder().deleteRecursively();
}

TEST (HostileMetadata, ThroughLoadPresetFile)
{
    const auto elsewhere = quarne::test::scratchHome().getChildFile ("elsewhere");
    elsewhere.createDirectory();
    for (const auto& h : hostileCases())
    {
        const std::string what = std::string (h.what) + " (load preset file)";
        SCOPED_TRACE (what);
        const auto file = elsewhere.getChildFile ("Hostile.quarne");
        writeHostile (file, h);

        Rig rig;
        EXPECT_LT (timedCall ([&] { rig.e().readChosenPresetFile (file); rig.platform().runPendingActions(); },
                              what + ": load").count(), budgetMs());
        EXPECT_EQ (rig.platform().currentSource(), sotrand::file);
        EXPECT_EQ (rig.platform().currentName(), h.name.trim()) << "the name stays as read";

        paintAndPlate (rig, what, h.name == "Name " + kControlText ? "hostile-control-name" : juce::String());
    }
}

// A host state holds the preset's name only.
TEST (HostileMetadata, InAHostState)
{
    for (const auto& h : hostileCases())
    {
        if (h.name.length() < 1000 && ! h.name.containsAnyOf ("\n\r\t"))
            continue;
        const std::string what = std::string (h.what) + " (host state)";
        SCOPED_TRACE (what);
        Rig rig;
        const auto state = hostState (rig.processor, h.name, "file");
        EXPECT_LT (timedCall ([&] { rig.processor.setStateInformation (state.getData(), (int) state.getSize()); }, what + ": restore")
                       .count(), budgetMs());
        EXPECT_EQ (rig.platform().currentName(), h.name) << "the name stays as read";
        paintAndPlate (rig, what);
    }

    // The log keeps each entry on one line, with no control character in it.
    const auto log = zelk::support::logFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Name One Two  Three Four Five Six"));
    for (auto p = log.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p != '\n')
            ASSERT_FALSE (*p < 0x20 || (*p >= 0x7f && *p <= 0x9f)) << "character " << (int) *p << " in the log";
}

// A name with line breaks and control characters draws exactly as the same
// name with spaces for them: one line, no boxes.
TEST (HostileMetadata, ControlCharactersDrawAsSpaces)
{
    Rig rig;
    auto shots = [&] (const juce::String& name)
    {
        const auto state = hostState (rig.processor, name, "file");
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        pump();
        rig.e().refreshTopBar();
        return std::make_pair (snapshot (rig.e().topBar, 2.0f), snapshot (rig.e().panel, 2.0f));
    };

    juce::String spaced;
    for (auto c : kControlText)
        spaced << juce::String::charToString (c < 0x20 || (c >= 0x7f && c <= 0x9f) ? (juce::juce_wchar) ' ' : c);

    const auto [barWithControls, panelWithControls] = shots (kControlText);
    const auto [barWithSpaces, panelWithSpaces] = shots (spaced);
    saveShot (rig.e().topBar, "hostile-control-topbar-spaced");

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE (same (barWithControls, barWithSpaces)) << "top bar";
    EXPECT_TRUE (same (panelWithControls, panelWithSpaces)) << "panel";
}

// Leading "#" come off a tag, or a search word, in one step: a quarter of a
// million of them cost no more than one.
TEST (HostileMetadata, LeadingHashesAreDroppedInLinearTime)
{
    const auto hashes = juce::String::repeatedString ("#", 250000);
    const std::pair<const char*, std::function<juce::StringArray (const juce::String&)>> readers[] = {
        { "preset file tags", [] (const juce::String& t) { return presets::parseTags (t); } },
        { "the plate's own tags", [] (const juce::String& t) { return zelk::PresetMetaPlate::parseTagsBuiltIn (t); } },
        { "browser search words", [] (const juce::String& t) { return zelk::PresetBrowserModel::searchWords (t); } },
    };
    for (const auto& [what, read] : readers)
    {
        juce::StringArray words;
        EXPECT_LT (timedCall ([&] { words = read (hashes + "Deep"); }, what).count(), budgetMs()) << what;
        EXPECT_EQ (words.joinIntoString (",").toLowerCase(), "deep") << what;
        EXPECT_TRUE (read (hashes).isEmpty()) << what;
    }
}

// Preset files that the framework's parser would read otherwise than the
// plug-in's gate (it crashed or hung the host as soon as the browser listed
// them): the browser opens at once beside them, and none of them loads.
TEST (HostileMetadata, HostileXmlInThePresetsFolder)
{
    presets::presetFolder().deleteRecursively();
    presets::presetFolder().createDirectory();
    const auto table = quarne::test::hostileXmlTable ("QUARNEPRESET decay=\"5\"");
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto file = presets::presetFolder().getChildFile ("Hostile " + juce::String ((int) i) + ".quarne");
        ASSERT_TRUE (file.replaceWithData (table[i].text.data(), table[i].text.size()));

        // Read alone first, as the browser reads it: a file that the reader
        // does not survive fails here and goes, and the rest runs.
        if (! quarne::test::survivesInChild ([&] { presets::readPresetFile (file); }, table[i].what, quarne::test::kHangLimit))
            file.deleteFile();
    }
    presets::Preset good;
    good.name = "Good";
    good.values.set ("decay", 5.0);
    ASSERT_TRUE (presets::writePresetFile (presets::fileForName ("Good"), good));

    Rig rig;
    EXPECT_LT (timedCall ([&] { rig.e().showPresetBrowser (true); snapshot (*rig.e().browser); }, "browser opens", quarne::test::kHangLimit)
                   .count(), budgetMs());
    auto& b = *rig.e().browser;
    EXPECT_LT (timedCall ([&] { b.refresh(); snapshot (b); }, "browser refresh", quarne::test::kHangLimit).count(), budgetMs());
    saveShot (b, "hostile-xml-browser");
    rig.e().closeOverlay();

    for (size_t i = 0; i < table.size(); ++i)
    {
        bool loaded = true;
        EXPECT_LT (timedCall ([&] { loaded = rig.platform().loadUserPreset ("Hostile " + juce::String ((int) i)); }, table[i].what,
                              quarne::test::kHangLimit).count(), budgetMs()) << table[i].what;
        EXPECT_FALSE (loaded) << table[i].what;
        EXPECT_EQ (rig.platform().currentName(), "Init") << table[i].what;
    }
    EXPECT_TRUE (rig.platform().loadUserPreset ("Good"));
    presets::presetFolder().deleteRecursively();
}

// A preset file whose element is crowded with attributes (a quarter of a
// megabyte of ` a=""`, under the size cap) once took seconds of the message
// thread for each read. It is no preset: in the presets folder it has no row
// in the browser, does not load and opens no edit plate; chosen through "Load
// preset file..." it is named no preset. Each way in costs the thread about
// what the same way costs with a plain file.
TEST (HostileMetadata, CrowdedPresetFilesCostAboutWhatPlainOnesDo)
{
    presets::presetFolder().deleteRecursively();
    presets::presetFolder().createDirectory();
    const auto inFolder = presets::presetFolder().getChildFile ("Subject.quarne");
    const auto elsewhere = quarne::test::scratchHome().getChildFile ("elsewhere").getChildFile ("Subject.quarne");
    elsewhere.getParentDirectory().createDirectory();

    juce::String plain, crowded;
    {
        presets::Preset p;
        p.name = "Subject";
        p.values.set ("decay", 5.0);
        ASSERT_TRUE (presets::writePresetFile (inFolder, p));
        plain = inFolder.loadFileAsString();
        crowded = "<QUARNEPRESET decay=\"5\" presetName=\"Subject\"" + juce::String::repeatedString (" a=\"\"", 50000) + "/>";
    }

    Rig rig;
    const auto alert = [] () -> juce::AlertWindow*
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* a = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return a;
        return nullptr;
    };

    // Each way in, timed, then whether it took the file as a preset (and
    // what it opened closed again).
    struct Way { const char* what; std::function<void()> run; std::function<bool()> took; };
    const Way ways[] {
        { "loaded from the presets folder", [&] { rig.platform().loadUserPreset ("Subject"); rig.platform().runPendingActions(); },
          [&] { return rig.platform().currentName() == "Subject"; } },
        { "listed in the browser", [&] { rig.e().showPresetBrowser (true); },
          [&] {
              bool listed = false;
              for (const auto* item : rig.e().browser->visibleItems())
                  listed = listed || item->key() == "U:Subject";
              rig.e().closeOverlay();
              return listed;
          } },
        { "chosen through Load preset file", [&] { rig.e().readChosenPresetFile (elsewhere); rig.platform().runPendingActions(); },
          [&] {
              pump (60);
              auto* box = alert();
              if (box == nullptr)
                  return true;
              EXPECT_TRUE (box->getDescription().contains ("This is not a QUARNE preset file.")) << box->getDescription();
              box->exitModalState (0);
              pump (60);
              return false;
          } },
        { "opened for editing", [&] { rig.e().showEditMeta ("Subject"); },
          [&] {
              auto* plate = openPlate (rig.e());
              if (plate != nullptr)
              {
                  press (juce::KeyPress (juce::KeyPress::escapeKey), *plate);
                  pump (60);
              }
              return plate != nullptr;
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        std::map<bool, double> ms;
        for (const bool isCrowded : { false, true })
        {
            const auto& text = isCrowded ? crowded : plain;
            for (const auto& f : { inFolder, elsewhere })
                ASSERT_TRUE (f.replaceWithText (text, false, false, nullptr));
            ASSERT_LT (inFolder.getSize(), presets::kMaxPresetFileBytes) << "under the size cap";
            rig.platform().loadInit();
            rig.platform().runPendingActions();

            ms[isCrowded] = timedCall (way.run, std::string (way.what) + (isCrowded ? " (crowded)" : " (plain)")).count();
            EXPECT_EQ (way.took(), ! isCrowded) << (isCrowded ? "crowded" : "plain");
        }
        EXPECT_LT (ms[true], ms[false] + everydayMs()) << "processor time in ms: " << ms[true] << " crowded, " << ms[false] << " plain, "
                                                       << everydayMs() << " the editor's everyday work";
    }
    presets::presetFolder().deleteRecursively();
}
