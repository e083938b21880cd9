#include <gtest/gtest.h>

#include "CrashGuard.h"
#include "HangGuard.h"
#include "HostileXml.h"
#include "ScopedDataHome.h"
#include "TestHome.h"
#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/PresetValues.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"
#include "services/BoundedXml.h"
#include "services/SharedFiles.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace sotrand::presets;

namespace
{
    struct UserPresets : ::testing::Test
    {
        void SetUp() override { presets_test::resetPresetState(); }
        void TearDown() override { presets_test::resetPresetState(); }

        static juce::File folder()
        {
            presetFolder().createDirectory();
            return presetFolder();
        }

        static juce::File put (const juce::String& fileName, const juce::String& content)
        {
            auto f = folder().getChildFile (fileName);
            f.replaceWithText (content);
            return f;
        }

        static Preset preset (const juce::String& name, std::initializer_list<std::pair<const char*, double>> values = {})
        {
            Preset p;
            p.name = name;
            for (const auto& [id, v] : values)
                p.values.set (id, v);
            return p;
        }

        static juce::StringArray listedNames()
        {
            juce::StringArray names;
            for (const auto& f : userPresetFiles())
                names.add (f.getFileName());
            return names;
        }

        static juce::String save (const juce::String& name, bool overwrite = false, SaveResult* result = nullptr)
        {
            juce::String savedName;
            const auto r = savePreset (preset (name, { { "mix", 40.0 } }), overwrite, savedName);
            if (result != nullptr)
                *result = r;
            return savedName;
        }
    };

    juce::String attributesOf (const juce::String& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARNEPRESET " + body + "/>\r\n";
    }
}

TEST_F (UserPresets, SafeFileNames)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] {
        { "  My: Hall?  ", "My Hall" },
        { "Verb...", "Verb" },
        { "Verb . .", "Verb" },
        { "...", "" },
        { "", "" },
        { "   ", "" },
        { "con", "" },
        { "Lpt9", "" },
        { "CON1", "CON1" },
        { "COM10", "COM10" },
        { "#1 Snare", "1 Snare" },
        { "NUL.x", "" },            // the device opens whatever the extension
        { "CON.txt", "" },
        { "aux .big", "" },
        { "Console", "Console" },
        { "Hall/Big", "HallBig" },
        { "../../x", "....x" },
        { "C:\\Windows\\x", "CWindowsx" },
        { "Two\nLines\tTab", "TwoLinesTab" },
        { "Bell\x07", "Bell" },
        { "A\xc2\x85" "B", "AB" },     // NEL, a C1 control
    };

    for (const auto& c : cases)
        EXPECT_EQ (safeFileName (juce::CharPointer_UTF8 (c.text)), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.text;

    EXPECT_EQ (safeFileName (juce::String::repeatedString ("a", 300)), juce::String::repeatedString ("a", 128));

    // Multi-byte names keep within the file system's 255 bytes, with room
    // for the extension, and are cut on a character boundary.
    for (auto* ch : { "\xc3\xa9", "\xe6\x9d\xb1", "\xf0\x9f\x8e\xb9" })
    {
        const auto name = safeFileName (juce::String::repeatedString (juce::CharPointer_UTF8 (ch), 129));
        EXPECT_LE (name.getNumBytesAsUTF8(), 200u) << ch;
        EXPECT_GE (name.getNumBytesAsUTF8(), 196u) << ch;
        EXPECT_TRUE (name.containsOnly (juce::CharPointer_UTF8 (ch)));
    }
}

TEST_F (UserPresets, FileForNameStaysInsideThePresetFolder)
{
    for (auto* hostile : { "", ".", "..", "../x", "../../etc/passwd", "/etc/passwd", "a/b" })
        EXPECT_EQ (fileForName (hostile), juce::File()) << hostile;

    // Separators, drive letters, control characters and device names are
    // refused where the file system refuses them or reads them otherwise.
    for (auto* windowsOnly : { "a\\b", "..\\x", "C:x", "C:\\x", "x\ny", "x\ty", "NUL", "con.x", "x." })
    {
        const auto f = fileForName (windowsOnly);
       #if JUCE_WINDOWS
        EXPECT_EQ (f, juce::File()) << windowsOnly;
       #else
        EXPECT_EQ (f.getParentDirectory(), presetFolder()) << windowsOnly;
        EXPECT_EQ (f.getFileName(), juce::String (windowsOnly) + ".quarne") << windowsOnly;
       #endif
    }
    EXPECT_EQ (fileForName (juce::String::repeatedString ("x", 249)), juce::File()) << "over 255 bytes with the extension";

    // Names that a listed file may carry stay loadable.
    for (auto* fine : { "#1,;@", "~", "~root", "..x", ".hidden", "Pad 10", "A  B" })
    {
        const auto f = fileForName (fine);
        EXPECT_EQ (f.getParentDirectory(), presetFolder()) << fine;
        EXPECT_EQ (f.getFileName(), juce::String (fine) + ".quarne") << fine;
    }
}

TEST_F (UserPresets, WrittenFileHasTheFormat)
{
    Preset p;
    p.name = "  Format  ";
    p.meta.category = "  ";
    p.meta.tags = parseTags ("Hall, Dark");
    p.meta.description = " A test. ";
    p.values.set ("modRate", (double) 0.6f);
    p.values.set ("preDelay", 120.0);
    p.values.set ("morph", 0.0);
    p.values.set ("lowCut", 1.0e-6);
    p.values.set ("bypass", 1.0);            // global: never written
    p.values.set ("quality", 0.0);
    p.values.set ("presetName", 3.0);        // a meta key cannot be a value
    p.values.set ("notFinite", std::numeric_limits<double>::quiet_NaN());
    p.values.set ("text", "12.5");
    p.values.set ("list", juce::Array<juce::var> { 1.0 });

    const auto file = folder().getChildFile ("Format.quarne");
    ASSERT_TRUE (writePresetFile (file, p));

    const auto expected = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")
                        + "<QUARNEPRESET modRate=\"0.6000000238418579\" preDelay=\"120.0\" morph=\"0.0\" lowCut=\"1.0e-6\"\r\n"
                        + "              text=\"12.5\" presetName=\"Format\" presetCategory=\"User\" presetTags=\"hall, dark\"\r\n"
                        + "              presetDescription=\"A test.\"/>\r\n";
    EXPECT_EQ (file.loadFileAsString(), expected);
}

TEST_F (UserPresets, CapturedSoundsReadBackExactly)
{
    QuarneProcessor proc;
    juce::NamedValueSet sound;
    for (auto [id, v] : { std::pair { "modRate", 0.6 }, { "lowCut", 141.4213562 }, { "decay", 7.3 }, { "mix", 33.3 }, { "space", 2.0 }, { "width", 149.9 } })
        sound.set (id, v);
    applyValues (proc.parameters, sound);

    Preset p;
    p.name = "Round Trip";
    p.values = captureValues (proc.parameters);
    const auto file = folder().getChildFile ("Round Trip.quarne");
    ASSERT_TRUE (writePresetFile (file, p));

    const auto back = readPresetFile (file);
    ASSERT_TRUE (back.has_value());
    ASSERT_EQ (back->values.size(), 33);
    for (const auto& entry : p.values)
        EXPECT_EQ ((float) (double) back->values[entry.name], (float) (double) entry.value) << entry.name.toString();

    QuarneProcessor fresh;
    applyValues (fresh.parameters, back->values);
    EXPECT_EQ (countChangedParameters (fresh.parameters, p.values), 0);
    EXPECT_EQ (listedNames(), juce::StringArray ("Round Trip.quarne"));
}

TEST_F (UserPresets, BrokenFilesReadAsNoPreset)
{
    const auto big = attributesOf ("presetName=\"Big\" presetDescription=\"" + juce::String::repeatedString ("x", 300 * 1024) + "\"");
    struct Case { const char* name; juce::String content; };
    const Case cases[] {
        { "empty",      {} },
        { "not xml",    "this is not a preset" },
        { "binary",     juce::String::charToString (0xfffd) + "\x01\x02" },
        { "wrong root", attributesOf ("").replace ("QUARNEPRESET", "OTHERPRESET") },
        { "no root",    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" },
        { "too big",    big },
        // Deep enough to exhaust the stack of a recursive reader, well under the size limit.
        { "too deep",   "<QUARNEPRESET mix=\"40\">" + juce::String::repeatedString ("<a>", 40000) },
    };

    for (const auto& c : cases)
    {
        const auto f = put (juce::String (c.name) + ".quarne", c.content);
        EXPECT_FALSE (readPresetFile (f).has_value()) << c.name;
    }
    EXPECT_EQ (userPresetFiles().size(), (int) std::size (cases));   // still listed, whatever they hold

    folder().getChildFile ("Folder.quarne").createDirectory();
    EXPECT_FALSE (readPresetFile (folder().getChildFile ("Folder.quarne")).has_value());
    EXPECT_FALSE (readPresetFile (folder().getChildFile ("Missing.quarne")).has_value());
    EXPECT_FALSE (readPresetFile (juce::File()).has_value());

    // The root's case does not matter.
    EXPECT_TRUE (readPresetFile (put ("lower.quarne", "<quarnepreset mix=\"40\"/>")).has_value());
}

// Documents that the framework's parser reads otherwise than a byte scanner
// (it crashed, hung, or loaded bytes that are no UTF-8): no preset, at once.
// Whatever this build writes, every character escaped, still reads back.
TEST_F (UserPresets, HostileXmlReadsAsNoPresetAtOnce)
{
    // A plain preset file read in this run: what each is measured against, byte for byte.
    const auto plainFile = put ("Plain.quarne", attributesOf ("decay=\"5\" presetName=\"Plain\" presetTags=\"hall, wide\""));
    const auto plainMs = quarne::test::plainCostMs ([&] { readPresetFile (plainFile); }, "a plain file");
    const auto plainBytes = (size_t) plainFile.getSize();
    plainFile.deleteFile();

    const auto table = quarne::test::hostileXmlTable ("QUARNEPRESET decay=\"5\"");
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& h = table[i];
        const auto f = folder().getChildFile ("Hostile " + juce::String ((int) i) + ".quarne");
        ASSERT_TRUE (f.replaceWithData (h.text.data(), h.text.size())) << h.what;
        ASSERT_LT (f.getSize(), kMaxPresetFileBytes) << h.what;
        if (! quarne::test::survivesInChild ([&] { readPresetFile (f); }, h.what, quarne::test::kHangLimit))
            continue;

        std::optional<Preset> read;
        const auto took = quarne::test::leastCostMs (3, [] {}, [&] { read = readPresetFile (f); }, h.what);
        EXPECT_FALSE (read.has_value()) << h.what;
        EXPECT_LT (took, quarne::test::costLimitMs (plainMs, plainBytes, h.text.size(), 10.0))
            << h.what << ": processor time in ms against " << plainMs << " for a plain file";
    }
    EXPECT_EQ (userPresetFiles().size(), (int) table.size()) << "still listed, whatever they hold";

    const auto awkward = juce::String::fromUTF8 ("<a> & \"b\" 'c' \t\x01\x1b\x7f\xc2\x85 \xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb9 ]]> --> ?> &amp;");
    Preset p;
    p.name = awkward;
    p.meta.category = awkward;
    p.meta.tags = { "a&b", juce::String::fromUTF8 ("<a> \"b\" 'c' \t\x01 \xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb9") };
    p.meta.description = "Line one\r\nline two\n" + awkward;
    p.values.set ("decay", 5.0);
    const auto f = folder().getChildFile ("Awkward.quarne");
    ASSERT_TRUE (writePresetFile (f, p));
    const auto back = readPresetFile (f);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->name, awkward.trim());
    EXPECT_EQ (back->meta.category, awkward.trim());
    EXPECT_EQ (back->meta.tags, p.meta.tags);
    EXPECT_EQ (back->meta.description, p.meta.description.trim());
    EXPECT_EQ ((double) back->values["decay"], 5.0);
}

TEST_F (UserPresets, AttributeTextsBecomeValuesOnlyWhenTheyAreNumbers)
{
    struct Case { const char* text; bool loaded; double value; };
    const Case cases[] {
        { "12", true, 12.0 }, { " 12 ", true, 12.0 }, { "1e3", true, 1000.0 }, { "-0.5", true, -0.5 }, { "+.5", true, 0.5 },
        { "", false, 0 }, { "-", false, 0 }, { "abc", false, 0 }, { "12 dB", false, 0 }, { "0x10", false, 0 },
        { "nan", false, 0 }, { "inf", false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto f = put ("Values.quarne", attributesOf ("decay=\"" + juce::String (c.text) + "\" mix=\"40\""));
        const auto p = readPresetFile (f);
        ASSERT_TRUE (p.has_value()) << c.text;
        EXPECT_EQ (p->values.contains ("decay"), c.loaded) << c.text;
        if (c.loaded)
        {
            EXPECT_DOUBLE_EQ ((double) p->values["decay"], c.value) << c.text;
        }
        EXPECT_DOUBLE_EQ ((double) p->values["mix"], 40.0) << "the rest still loads";
    }

    // A number too large for a double loads, and then takes the default.
    QuarneProcessor proc;
    const auto huge = readPresetFile (put ("Huge.quarne", attributesOf ("decay=\"1e999\" mix=\"-1e999\" width=\"1e38\"")));
    ASSERT_TRUE (huge.has_value());
    EXPECT_FLOAT_EQ (valueFor (*proc.parameters.getParameter ("decay"), huge->values), 2.5f);
    EXPECT_FLOAT_EQ (valueFor (*proc.parameters.getParameter ("mix"), huge->values), 30.0f);
    EXPECT_FLOAT_EQ (valueFor (*proc.parameters.getParameter ("width"), huge->values), 150.0f);
}

TEST_F (UserPresets, MetaAttributes)
{
    auto p = readPresetFile (put ("File Name.quarne", attributesOf ("presetName=\"\" presetCategory=\"   \" presetTags=\"Hall, #Dark;hall ,,  \"")));
    ASSERT_TRUE (p.has_value());
    EXPECT_EQ (p->name, "");
    EXPECT_EQ (p->meta.category, "User");
    EXPECT_EQ (p->meta.tags, juce::StringArray ("hall", "dark"));

    p = readPresetFile (put ("File Name.quarne", attributesOf ("presetName=\" Spaced \" presetCategory=\" Pads \"")));
    EXPECT_EQ (p->name, " Spaced ");
    EXPECT_EQ (p->meta.category, "Pads");

    p = readPresetFile (put ("File Name.quarne", attributesOf ("mix=\"1\"")));
    EXPECT_EQ (p->name, "File Name");
    EXPECT_TRUE (p->meta.tags.isEmpty());

    EXPECT_EQ (parseTags ("\"a,b\", ##C ; # d"), juce::StringArray ("\"a,b\"", "c", "d"));
}

// A file may carry thousands of tags: they are read in time that grows with
// their number, with repeats dropped and the order of first appearance kept.
TEST_F (UserPresets, ThousandsOfTagsAreReadInLinearTime)
{
    juce::StringArray typed, expected;
    for (int i = 0; i < 20000; ++i)
    {
        typed.add ("#T" + juce::String (i));
        typed.add (" t" + juce::String (i) + " ");
        expected.add ("t" + juce::String (i));
    }
    const auto text = typed.joinIntoString (", ");

    // A hundredth of them, in this run: linear time costs no more per character.
    const auto fewer = juce::StringArray (typed.begin(), typed.size() / 100).joinIntoString (", ");
    const auto plainMs = quarne::test::plainCostMs ([&] { parseTags (fewer); }, "400 tags");

    juce::StringArray tags;
    const auto took = quarne::test::timedCall ([&] { tags = parseTags (text); }, "40,000 tags");
    EXPECT_EQ (tags, expected);
    EXPECT_LT (took.count(), quarne::test::costLimitMs (plainMs, (size_t) fewer.length(), (size_t) text.length(), 4.0))
        << "processor time in ms against " << plainMs << " for 400 tags";
}

TEST_F (UserPresets, ListingIsNaturalAndIgnoresTheExtensionCase)
{
    for (auto* name : { "Pad 10.quarne", "pad 2.quarne", "Pad 1.quarne", "Loud.QUARNE", "notes.txt", "quarne", ".quarne-1f.tmp" })
        put (name, attributesOf ("mix=\"40\""));
    folder().getChildFile ("Dir.quarne").createDirectory();
    folder().getChildFile ("Dir.quarne/Inner.quarne").replaceWithText ("x");

    EXPECT_EQ (listedNames(), juce::StringArray ("Loud.QUARNE", "Pad 1.quarne", "pad 2.quarne", "Pad 10.quarne"));

    EXPECT_TRUE (isUserPresetFile (folder().getChildFile ("Loud.QUARNE")));
    EXPECT_FALSE (isUserPresetFile (folder().getChildFile ("notes.txt")));
    EXPECT_FALSE (isUserPresetFile (folder().getParentDirectory().getChildFile ("Elsewhere.quarne")));
    EXPECT_FALSE (isUserPresetFile (juce::File()));

    // A preset listed with an upper-case extension is found by its name.
    EXPECT_EQ (fileForName ("Loud"), folder().getChildFile ("Loud.QUARNE"));
    EXPECT_EQ (deletePreset ("Loud"), DeleteResult::deleted);
}

TEST_F (UserPresets, SavingNamesTheFileAfterTheLegalName)
{
    EXPECT_FALSE (presetFolder().exists());
    SaveResult r {};
    EXPECT_EQ (save ("Hall/Big", false, &r), "HallBig");
    EXPECT_EQ (r, saved);
    const auto file = presetFolder().getChildFile ("HallBig.quarne");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (readPresetFile (file)->name, "HallBig");

    const auto before = file.loadFileAsString();
    juce::String savedName = "untouched";
    EXPECT_EQ (savePreset (preset ("HallBig", { { "mix", 90.0 } }), false, savedName), exists);
    EXPECT_EQ (savedName, "untouched");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (savePreset (preset ("HallBig", { { "mix", 90.0 } }), true, savedName), saved);
    EXPECT_DOUBLE_EQ ((double) readPresetFile (file)->values["mix"], 90.0);

    for (auto* bad : { "", "...", "CON", "nul.txt", "///" })
    {
        EXPECT_EQ (savePreset (preset (bad), true, savedName), noLegalName) << bad;
    }

    // Nothing but the preset is left behind.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

    // Hostile and long names still land inside the folder, under a name the
    // file system takes.
    for (const auto& name : { juce::String ("../../Escape"), juce::String ("/abs/path"), juce::String ("C:\\x:y"),
                              juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x9d\xb1"), 129),
                              juce::String::repeatedString ("n", 300) })
    {
        EXPECT_EQ (savePreset (preset (name), false, savedName), saved) << name;
        const auto savedFile = fileForName (savedName);
        EXPECT_EQ (savedFile.getParentDirectory(), presetFolder()) << name;
        ASSERT_TRUE (readPresetFile (savedFile).has_value()) << name;
        EXPECT_EQ (readPresetFile (savedFile)->name, savedName);
    }
    EXPECT_FALSE (presetFolder().getParentDirectory().getChildFile ("Escape.quarne").exists());
}

TEST_F (UserPresets, FailedWritesLoseNothing)
{
    // A folder in the way of the preset file.
    folder().getChildFile ("Blocked.quarne").createDirectory();
    SaveResult r {};
    save ("Blocked", true, &r);
    EXPECT_EQ (r, writeFailed);
    save ("Blocked", false, &r);
    EXPECT_EQ (r, writeFailed);
    EXPECT_TRUE (folder().getChildFile ("Blocked.quarne").isDirectory());

    // Writing never replaces a folder, not even an empty one.
    EXPECT_FALSE (writePresetFile (folder().getChildFile ("Blocked.quarne"), preset ("Blocked")));
    EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

    // The preset folder cannot be made.
    presetFolder().deleteRecursively();
    presetFolder().replaceWithText ("a file, not a folder");
    save ("Anything", false, &r);
    EXPECT_EQ (r, writeFailed);
    presetFolder().deleteFile();
}

TEST_F (UserPresets, RenameCarriesTheListsAlong)
{
    save ("Lead");
    save ("Other");
    setFavourites ({ "F:Snare Plate", "U:Lead", "U:Other" });
    pushRecent (true, "Lead");

    EXPECT_EQ (renamePreset ("Lead", "  Lead 2/ "), "Lead 2");
    EXPECT_FALSE (fileForName ("Lead").exists());
    EXPECT_EQ (readPresetFile (fileForName ("Lead 2"))->name, "Lead 2");
    EXPECT_EQ (favourites(), juce::StringArray ("F:Snare Plate", "U:Lead 2", "U:Other"));
    EXPECT_EQ (recent(), juce::StringArray ("U:Lead 2"));

    // A change of case only moves the file.
    EXPECT_EQ (renamePreset ("Lead 2", "lead 2"), "lead 2");
    EXPECT_EQ (listedNames(), juce::StringArray ("lead 2.quarne", "Other.quarne"));

    // The same name again keeps everything.
    EXPECT_EQ (renamePreset ("lead 2", "lead 2."), "lead 2");
    EXPECT_EQ (favourites(), juce::StringArray ("F:Snare Plate", "U:lead 2", "U:Other"));
}

namespace
{
    // A file's element and attributes as written, in order.
    juce::StringArray elementOf (const juce::File& f)
    {
        juce::StringArray out;
        if (const auto xml = juce::parseXML (f))
        {
            out.add ("<" + xml->getTagName() + ">");
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                out.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));
        }
        return out;
    }

    void setAttribute (juce::StringArray& element, const juce::String& name, const juce::String& value)
    {
        for (auto& a : element)
            if (a.upToFirstOccurrenceOf ("=", false, false) == name)
            {
                a = name + "=" + value;
                return;
            }
        element.add (name + "=" + value);
    }
}

// A file from another or a later version, or written by an older one, keeps
// all it holds through a rename and a metadata edit: only the name, and only
// the keys the edit changes, are written, each in its place.
TEST_F (UserPresets, RenameAndEditChangeOnlyWhatTheyChange)
{
    struct Case { const char* what; const char* text; };
    const Case cases[] {
        { "fields this version does not know",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUARNEPRESET mix=\"40.0\" presetAuthor=\"Sam\" decay=\"2.5\" comment=\"keep me\"\r\n"
          "              presetName=\"Alpha\" presetCategory=\"Pads\" presetTags=\"warm, wide\" presetDescription=\"Soft.\"\r\n"
          "              futureKnob=\"0.25\" futureMode=\"spiral\"/>\r\n" },
        { "an older layout",
          "<?xml version=\"1.0\"?>\n<quarnePreset presetName=\"Alpha\" presetCategory=\" Pads \" mix=\"40\" decay=\"2.50000\" presetAuthor=\"Sam\"/>\n" },
        { "no stored name", "<QUARNEPRESET mix=\"40\" comment=\"keep me\"/>" },
    };

    for (const auto& c : cases)
    {
        presets_test::resetPresetState();
        const auto original = put ("Alpha.quarne", c.text);
        auto expected = elementOf (original);
        ASSERT_GE (expected.size(), 3) << c.what;
        const auto read = readPresetFile (original);
        ASSERT_TRUE (read.has_value()) << c.what;

        // Rename: a stored name follows; without one the file only moves.
        ASSERT_EQ (renamePreset ("Alpha", "Beta"), "Beta") << c.what;
        const auto renamed = fileForName ("Beta");
        EXPECT_FALSE (original.exists()) << c.what;
        if (expected.joinIntoString ("|").contains ("presetName="))
            setAttribute (expected, "presetName", "Beta");
        else
            EXPECT_EQ (renamed.loadFileAsString(), c.text) << c.what << ": moved, not written";
        EXPECT_EQ (elementOf (renamed), expected) << c.what;
        EXPECT_EQ (readPresetFile (renamed)->values, read->values) << c.what;

        // An edit that changes nothing writes nothing.
        const auto bytes = renamed.loadFileAsString();
        ASSERT_TRUE (updatePresetMeta ("Beta", read->meta)) << c.what;
        EXPECT_EQ (renamed.loadFileAsString(), bytes) << c.what;

        // An edit of the description writes that key alone.
        auto meta = read->meta;
        meta.description = " Changed. ";
        ASSERT_TRUE (updatePresetMeta ("Beta", meta)) << c.what;
        setAttribute (expected, "presetDescription", "Changed.");
        EXPECT_EQ (elementOf (renamed), expected) << c.what;
        EXPECT_EQ (readPresetFile (renamed)->values, read->values) << c.what;
        EXPECT_EQ (readPresetFile (renamed)->meta.category, read->meta.category) << c.what;
    }
}

TEST_F (UserPresets, RenameNeverReplacesAnotherPreset)
{
    save ("Lead");
    save ("Other");
    const auto otherText = fileForName ("Other").loadFileAsString();

    EXPECT_EQ (renamePreset ("Lead", "Other"), "");
    EXPECT_EQ (fileForName ("Other").loadFileAsString(), otherText);

    // Why such a rename is refused, for the user to be told.
    const struct { const char* from; const char* to; bool taken; } names[] {
        { "Lead", "Other", true }, { "Lead", " Other. ", true }, { "Lead", "Lead", false },
        { "Lead", "New", false }, { "Lead", "???", false }, { "Missing", "Other", true },
    };
    for (const auto& n : names)
        EXPECT_EQ (isPresetNameTaken (n.from, n.to), n.taken) << n.from << " > " << n.to;

    // Where names are case-sensitive "other" is a third preset; where they
    // are not it is "Other" itself. Either way nothing is lost.
    put ("other.quarne", attributesOf ("presetName=\"other\" mix=\"12\""));
    const auto before = listedNames();
    EXPECT_EQ (renamePreset ("Other", "other"), before.size() == 3 ? "" : "other");
    EXPECT_EQ (listedNames().size(), before.size());

    EXPECT_EQ (renamePreset ("Missing", "New"), "");
    EXPECT_EQ (renamePreset ("Lead", "..."), "");
    EXPECT_EQ (renamePreset ("../Lead", "Stolen"), "");

    // A preset file outside the folder is out of reach.
    const auto outside = presets_test::testHome().getChildFile ("Outside.quarne");
    outside.replaceWithText (attributesOf ("mix=\"1\""));
    EXPECT_EQ (renamePreset ("../../Outside", "Inside"), "");
    EXPECT_EQ (renamePreset (outside.getFullPathName().dropLastCharacters (7), "Inside"), "");
    EXPECT_EQ (deletePreset ("../../Outside"), DeleteResult::failed);
    EXPECT_EQ (deletePreset (outside.getFullPathName().dropLastCharacters (7)), DeleteResult::failed);
    EXPECT_FALSE (deletePresetForGood (outside.getFullPathName().dropLastCharacters (7)));
    EXPECT_FALSE (updatePresetMeta ("../../Outside", {}));
    EXPECT_TRUE (outside.existsAsFile());
    outside.deleteFile();

    // A folder named like a preset is not one.
    folder().getChildFile ("Dir.quarne").createDirectory();
    EXPECT_EQ (renamePreset ("Dir", "Dir2"), "");
    EXPECT_EQ (deletePreset ("Dir"), DeleteResult::failed);
    EXPECT_FALSE (deletePresetForGood ("Dir"));
    EXPECT_TRUE (folder().getChildFile ("Dir.quarne").isDirectory());
}

// A deleted preset lies in the user's trash, with what a file manager needs
// to put it back, whether or not the account had a trash before. It is never
// deleted for good unless that is asked for.
TEST_F (UserPresets, DeleteMovesToTheTrashAndNeverDeletesForGood)
{
    const auto data = presets_test::testHome().getChildFile ("delete-data");
    const auto trash = data.getChildFile ("Trash");
    data.deleteRecursively();
    const quarne::test::ScopedDataHome home (data);

    save ("A");
    save ("B");
    setFavourites ({ "U:A", "F:Snare Plate", "U:B" });
    pushRecent (true, "B");
    pushRecent (true, "A");

    EXPECT_EQ (deletePreset ("Nothing"), DeleteResult::failed);
    EXPECT_EQ (deletePreset (""), DeleteResult::failed);
    EXPECT_FALSE (deletePresetForGood ("Nothing"));
    EXPECT_EQ (favourites().size(), 3);

    // No trash yet: one is made.
    const auto textOfA = fileForName ("A").loadFileAsString();
    const auto pathOfA = fileForName ("A").getFullPathName();
    EXPECT_EQ (deletePreset ("A"), DeleteResult::deleted);
    EXPECT_FALSE (fileForName ("A").exists());
    EXPECT_EQ (trash.getChildFile ("files/A.quarne").loadFileAsString(), textOfA);
    EXPECT_EQ (quarne::test::trashedFrom (trash, "A.quarne"), pathOfA);
    EXPECT_EQ (favourites(), juce::StringArray ("F:Snare Plate", "U:B"));
    EXPECT_EQ (recent(), juce::StringArray ("U:B"));

    // Two presets of one name in the trash: both kept, both restorable.
    save ("A");
    EXPECT_EQ (deletePreset ("A"), DeleteResult::deleted);
    EXPECT_TRUE (readPresetFile (trash.getChildFile ("files/A.quarne")).has_value());
    EXPECT_TRUE (readPresetFile (trash.getChildFile ("files/A (2).quarne")).has_value());
    EXPECT_EQ (quarne::test::trashedFrom (trash, "A (2).quarne"), pathOfA);

    // A trash that cannot be used: the file and its keys stay until the
    // user agrees to lose it.
    trash.deleteRecursively();
    ASSERT_TRUE (trash.replaceWithText ("not a folder"));
    const auto textOfB = fileForName ("B").loadFileAsString();
    EXPECT_EQ (deletePreset ("B"), DeleteResult::noRecycleBin);
    EXPECT_EQ (fileForName ("B").loadFileAsString(), textOfB);
    EXPECT_EQ (favourites(), juce::StringArray ("F:Snare Plate", "U:B"));
    EXPECT_EQ (recent(), juce::StringArray ("U:B"));

    EXPECT_TRUE (deletePresetForGood ("B"));
    EXPECT_FALSE (fileForName ("B").exists());
    EXPECT_EQ (favourites(), juce::StringArray ("F:Snare Plate"));
    EXPECT_EQ (recent().size(), 0);
    EXPECT_EQ (trash.loadFileAsString(), "not a folder");
    data.deleteRecursively();
}

// A name beginning with "~" is a file name like any other, not a home folder:
// wherever a file is made from a preset name it stays in its folder.
TEST_F (UserPresets, ANameBeginningWithTildeStaysInItsFolder)
{
    EXPECT_EQ (childFile (folder(), "~Dark.quarne").getParentDirectory(), folder());
    EXPECT_EQ (childFile (folder(), "~Dark.quarne").getFileName(), "~Dark.quarne");

    // The file a save to a chosen file writes.
    const struct { const char* chosen; const char* written; } cases[] {
        { "Gift", "Gift.quarne" },
        { "My.Hall", "My.quarne" },
        { "~Dark", "~Dark.quarne" },
        { "~Dark.xml", "~Dark.quarne" },
        { "~", "~.quarne" },
        { "Loud.QUARNE", "Loud.QUARNE" },
    };
    for (const auto& c : cases)
    {
        const auto written = withPresetExtension (childFile (folder(), c.chosen));
        EXPECT_EQ (written.getParentDirectory(), folder()) << c.chosen;
        EXPECT_EQ (written.getFileName(), c.written) << c.chosen;
    }
    EXPECT_EQ (withPresetExtension (juce::File()), juce::File());

    // Deleted into the trash under its own name, not into the working folder.
    EXPECT_EQ (save ("~Dark"), "~Dark");
    EXPECT_EQ (save ("~Dark 2"), "~Dark 2");
    const auto data = presets_test::testHome().getChildFile ("tilde-data");
    const quarne::test::ScopedDataHome home (data);
    const auto trash = data.getChildFile ("Trash/files");
    ASSERT_TRUE (trash.createDirectory().wasOk());
    childFile (trash, "~Dark.quarne").replaceWithText ("already in the trash");
    const juce::File strays[] { childFile (juce::File::getCurrentWorkingDirectory(), "~Dark.quarne"),
                                childFile (juce::File::getCurrentWorkingDirectory(), "~Dark 2.quarne") };
    const bool strayBefore[] { strays[0].exists(), strays[1].exists() };

    EXPECT_EQ (deletePreset ("~Dark"), DeleteResult::deleted);
    EXPECT_EQ (deletePreset ("~Dark 2"), DeleteResult::deleted);
    EXPECT_EQ (userPresetFiles().size(), 0);
    EXPECT_EQ (childFile (trash, "~Dark.quarne").loadFileAsString(), "already in the trash");
    EXPECT_TRUE (readPresetFile (childFile (trash, "~Dark (2).quarne")).has_value());
    EXPECT_TRUE (readPresetFile (childFile (trash, "~Dark 2.quarne")).has_value());
    EXPECT_EQ (quarne::test::trashedFrom (data.getChildFile ("Trash"), "~Dark (2).quarne"),
               folder().getFullPathName() + "/~Dark.quarne");
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (strays[i].exists(), strayBefore[i]) << "nothing lands in the working folder";
        if (strays[i].exists() && ! strayBefore[i])
            strays[i].deleteFile();
    }
    data.deleteRecursively();
}

#if ! JUCE_WINDOWS
// File names are bytes on Linux. One that is no UTF-8 text cannot be loaded
// under the name it would be listed as, so it is not listed.
TEST_F (UserPresets, NamesThatAreNoUtf8TextAreNotListed)
{
    put ("Plain.quarne", attributesOf ("mix=\"1\""));
    put (juce::CharPointer_UTF8 ("\xc3\x89t\xc3\xa9.quarne"), attributesOf ("mix=\"2\""));   // "Été" as UTF-8

    const char* rawNames[] {
        "\xc3p1.quarne",           // a lead byte without its continuation
        "\xe9t\xe9.quarne",         // Latin-1
        "\xc0\xafx.quarne",         // an over-long "/"
        "cut\xe2\x82.quarne",       // a sequence cut short
    };
    for (const auto* raw : rawNames)
    {
        const auto path = folder().getFullPathName().toStdString() + "/" + raw;
        const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE (fd, 0) << path;
        const std::string body = attributesOf ("mix=\"3\"").toStdString();
        EXPECT_EQ (::write (fd, body.data(), body.size()), (ssize_t) body.size());
        ::close (fd);
    }

    auto listed = listedNames();
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 ("Plain.quarne|\xc3\x89t\xc3\xa9.quarne")));
    for (const auto& f : userPresetFiles())
        EXPECT_TRUE (readPresetFile (fileForName (f.getFileNameWithoutExtension())).has_value()) << f.getFileName();
}

// Something where the preset folder belongs that cannot be listed is told
// apart from a folder that is missing or empty.
TEST_F (UserPresets, AnUnreadablePresetFolderIsToldApart)
{
    presetFolder().deleteRecursively();
    EXPECT_FALSE (presetFolderUnreadable()) << "missing";
    folder();
    EXPECT_FALSE (presetFolderUnreadable()) << "empty";
    save ("Kept");
    EXPECT_FALSE (presetFolderUnreadable()) << "with a preset";

    // No permission to list it (root reads it anyway).
    ASSERT_EQ (::chmod (presetFolder().getFullPathName().toRawUTF8(), 0), 0);
    if (::geteuid() != 0)
    {
        EXPECT_TRUE (presetFolderUnreadable()) << "no permission";
        EXPECT_EQ (userPresetFiles().size(), 0);
    }
    else
    {
        std::cout << "[ SKIPPED  ] the folder without permissions: root lists it anyway\n";
    }
    ASSERT_EQ (::chmod (presetFolder().getFullPathName().toRawUTF8(), 0755), 0);

    // A file in place of the folder.
    presetFolder().deleteRecursively();
    ASSERT_TRUE (presetFolder().replaceWithText ("not a folder"));
    EXPECT_TRUE (presetFolderUnreadable()) << "a file in its place";
    presetFolder().deleteFile();
}
#endif

TEST_F (UserPresets, UpdateMetaKeepsNameAndValues)
{
    put ("Meta.quarne", attributesOf ("mix=\"44.5\" decay=\"3\" presetName=\"Meta\""));

    PresetMeta meta;
    meta.category = " Pads ";
    meta.tags = juce::StringArray ("Warm", "#warm", " airy ", "");
    meta.description = "Soft.";
    ASSERT_TRUE (updatePresetMeta ("Meta", meta));

    const auto p = readPresetFile (fileForName ("Meta"));
    EXPECT_EQ (p->name, "Meta");
    EXPECT_EQ (p->meta.category, "Pads");
    EXPECT_EQ (p->meta.tags, juce::StringArray ("warm", "airy"));
    EXPECT_EQ (p->meta.description, "Soft.");
    EXPECT_DOUBLE_EQ ((double) p->values["mix"], 44.5);
    EXPECT_DOUBLE_EQ ((double) p->values["decay"], 3.0);

    EXPECT_FALSE (updatePresetMeta ("Missing", meta));
    put ("Broken.quarne", "not xml");
    EXPECT_FALSE (updatePresetMeta ("Broken", meta));
    EXPECT_EQ (fileForName ("Broken").loadFileAsString(), "not xml");
}

// Every change of a preset file waits while another instance holds the
// presets lock (a rename, edit, save or delete of its own), and is made when
// that one lets go. The lock file is not in the preset folder: the folder
// holds the presets alone.
TEST_F (UserPresets, ChangesWaitForTheLockOfAnotherInstance)
{
    const auto data = presets_test::testHome().getChildFile ("lock-data");
    const quarne::test::ScopedDataHome home (data);
    const auto lockFile = presetFolder().getSiblingFile (".presets.lock");

    struct Case
    {
        const char* what;
        std::function<bool()> change;
        const char* fileAfter; // the file the preset then lies in, if any
    };
    const auto valuesOf = [] (double mix) { juce::NamedValueSet v; v.set ("mix", mix); return v; };
    const Case cases[] {
        { "rename", [] { return renamePreset ("Held", "Renamed") == "Renamed"; }, "Renamed.quarne" },
        { "edit", [] { PresetMeta m; m.description = "Edited."; return updatePresetMeta ("Held", m); }, "Held.quarne" },
        { "save over", [] { juce::String n; return savePreset (preset ("Held", { { "mix", 77.0 } }), true, n) == saved; }, "Held.quarne" },
        { "resave", [valuesOf] { return resavePreset ("Held", valuesOf (88.0)) == saved; }, "Held.quarne" },
        { "save to the file", [] { return writePresetFile (fileForName ("Held"), preset ("Held", { { "mix", 66.0 } })); }, "Held.quarne" },
        { "save anew", [] { juce::String n; return savePreset (preset ("Other"), false, n) == saved; }, "Other.quarne" },
        { "delete", [] { return deletePreset ("Held") == DeleteResult::deleted; }, nullptr },
        { "delete for good", [] { return deletePresetForGood ("Held"); }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presets_test::resetPresetState();
        const auto held = put ("Held.quarne", attributesOf ("mix=\"40\" presetName=\"Held\""));
        const auto before = held.loadFileAsString();

        std::atomic<bool> done { false }, made { false };
        std::thread other;
        {
            const zelk::support::ScopedFileLock lock (lockFile, 0);
            ASSERT_TRUE (lock.isLocked());
            other = std::thread ([&] { made = c.change(); done = true; });

            // Not made while the lock is held (a slow machine only makes
            // this pass more easily).
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            EXPECT_FALSE (done.load());
            EXPECT_EQ (listedNames(), juce::StringArray ("Held.quarne"));
            EXPECT_EQ (held.loadFileAsString(), before);
        }
        other.join();

        EXPECT_TRUE (made.load());
        juce::StringArray inFolder;
        for (const auto& f : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            inFolder.add (f.getFileName());
        inFolder.sort (false);
        if (c.fileAfter != nullptr)
        {
            EXPECT_TRUE (inFolder.contains (c.fileAfter));
            EXPECT_NE (folder().getChildFile (c.fileAfter).loadFileAsString(), before);
        }
        EXPECT_EQ (inFolder, listedNames()) << "nothing but presets in the folder";
    }
    data.deleteRecursively();
}

namespace
{
    // A preset root with a decay, a name and then `count` attributes named
    // by `nameOf` and holding `value`, or the same attributes on an element
    // inside it.
    std::string crowded (int count, const std::function<std::string (int)>& nameOf, const std::string& value = {}, bool onAChild = false)
    {
        std::string attributes;
        for (int i = 0; i < count; ++i)
            attributes += " " + nameOf (i) + "=\"" + value + "\"";
        return onAChild ? "<QUARNEPRESET decay=\"5\" presetName=\"Crowded\"><x" + attributes + "/></QUARNEPRESET>"
                        : "<QUARNEPRESET decay=\"5\" presetName=\"Crowded\"" + attributes + "/>";
    }

    int attributeCount (const juce::File& f)
    {
        const auto xml = juce::parseXML (f);
        return xml != nullptr ? xml->getNumAttributes() : -1;
    }
}

// A quarter of a megabyte of attributes on one element once took seconds
// for each read (the framework walks the list from its start for each one).
// More attributes on an element than the cap is no preset, whichever way it
// is read, and finding that out costs about what reading a plain file does.
TEST_F (UserPresets, CrowdedFilesReadAsNoPresetAtOnce)
{
    const auto cap = zelk::support::kMaxXmlAttributes;
    const auto numbered = [] (int i) { return "a" + std::to_string (i); };
    struct Case { const char* what; std::string text; bool isPreset; };
    const Case cases[] {
        { "50,000 attributes of one name", crowded (50000, [] (int) { return std::string ("a"); }), false },
        { "20,000 names, each new, falling", crowded (20000, [] (int i) { return "a" + std::to_string (99999 - i); }), false },
        { "50,000 attributes on an element inside", crowded (50000, [] (int) { return std::string ("a"); }, {}, true), false },
        { "one more than the cap", crowded (cap - 1, numbered, "1"), false },
        { "as many as the cap", crowded (cap - 2, numbered, "1"), true },
    };

    Preset plain;
    plain.name = "Plain";
    plain.values.set ("decay", 5.0);
    const auto plainFile = folder().getChildFile ("Plain.quarne");
    const auto plainRenamed = folder().getChildFile ("Plain renamed.quarne");
    ASSERT_TRUE (writePresetFile (plainFile, plain));
    const auto plainBytes = (size_t) plainFile.getSize();
    // The same steps on a plain preset, in this run: what each crowded file
    // is measured against.
    const auto plainSteps = quarne::test::leastCostMs (5, [&] {
        plainRenamed.deleteFile();
        writePresetFile (plainFile, plain);
    }, [&] {
        EXPECT_TRUE (readPresetFile (plainFile).has_value());
        EXPECT_TRUE (renamePreset ("Plain", "Plain renamed").isNotEmpty());
        EXPECT_TRUE (updatePresetMeta ("Plain renamed", {}));
    }, "a plain preset read, renamed and edited");
    plainRenamed.deleteFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presets_test::resetPresetState();
        const auto f = folder().getChildFile ("Crowded.quarne");
        ASSERT_TRUE (f.replaceWithData (c.text.data(), c.text.size()));
        ASSERT_LT (f.getSize(), kMaxPresetFileBytes) << "under the size cap";
        const auto bytes = f.loadFileAsString();
        setFavourites ({ "U:Crowded" });

        // Read from the folder, renamed, edited: each reads the file first.
        std::optional<Preset> read;
        juce::String renamed;
        bool edited = false;
        const auto took = quarne::test::timedCall ([&]
        {
            read = readPresetFile (f);
            renamed = renamePreset ("Crowded", "Renamed");
            edited = updatePresetMeta (renamed.isEmpty() ? "Crowded" : "Renamed", {});
        }, c.what, quarne::test::kHangLimit);

        EXPECT_EQ (read.has_value(), c.isPreset);
        EXPECT_EQ (renamed.isNotEmpty(), c.isPreset);
        EXPECT_EQ (edited, c.isPreset);
        if (c.isPreset)
        {
            EXPECT_EQ (read->name, "Crowded");
            EXPECT_EQ ((double) read->values["decay"], 5.0);
            EXPECT_EQ (read->values.size(), cap - 1) << "decay and the numbered ones (the name is no value)";
            EXPECT_EQ ((double) read->values[juce::Identifier ("a" + juce::String (cap - 3))], 1.0) << "the last one";
            continue;
        }

        // Refused, it is left as it was, still listed like any unreadable file.
        EXPECT_EQ (f.loadFileAsString(), bytes);
        EXPECT_EQ (listedNames(), juce::StringArray ("Crowded.quarne"));
        EXPECT_EQ (favourites(), juce::StringArray ("U:Crowded"));
        EXPECT_LT (took.count(), quarne::test::costLimitMs (plainSteps, plainBytes, c.text.size(), 3.0))
            << "processor time in ms, against " << plainSteps << " ms for a plain preset";
    }
}

// Every file this build writes stays far below that cap: the fullest preset
// (every parameter, every meta key, every factory preset's values) reads back.
TEST_F (UserPresets, FullPresetsStayFarBelowTheAttributeCap)
{
    QuarneProcessor proc;
    for (const auto& factory : factoryPresets())
    {
        Preset p;
        p.name = factory.name;
        p.meta = { factory.category, factory.tags, factory.description };
        p.values = targetValues (proc.parameters, factoryValues (factory));
        p.values.set ("futureKnob", 0.5);   // what a later version may add

        const auto f = folder().getChildFile ("Full.quarne");
        ASSERT_TRUE (writePresetFile (f, p)) << factory.name;
        EXPECT_LE (attributeCount (f), zelk::support::kMaxXmlAttributes / 4) << factory.name;
        const auto back = readPresetFile (f);
        ASSERT_TRUE (back.has_value()) << factory.name;
        ASSERT_EQ (back->values.size(), p.values.size()) << factory.name;
        for (const auto& entry : p.values)
            EXPECT_EQ ((float) (double) back->values[entry.name], (float) (double) entry.value) << factory.name << " " << entry.name.toString();
        EXPECT_EQ (back->meta.description, p.meta.description) << factory.name;
    }
}

namespace
{
    // Points HOME, and with it the settings and preset folders, elsewhere
    // while it lives.
    struct ScopedHome
    {
        explicit ScopedHome (const juce::File& folder) : before (std::getenv ("HOME"))
        {
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~ScopedHome() { setenv ("HOME", before.c_str(), 1); }

        std::string before;
    };
}

// A rename is one step: when the file cannot take its new name, the old file
// stays whole under its old name, still holding its old name, nothing new is
// left in the folder, and the lists keep the old key. The move fails for
// real here: the preset folder lies so deep that a short file name fits in a
// path the system takes, and a long one does not.
TEST_F (UserPresets, AFailedRenameLeavesTheOldFileAsItWas)
{
    const auto pathMax = (int) ::pathconf ("/", _PC_PATH_MAX);
    ASSERT_GT (pathMax, 300);
    auto deep = presets_test::testHome().getChildFile ("deep");
    const auto root = deep;
    while (deep.getFullPathName().length() < pathMax - 150)
        deep = deep.getChildFile (juce::String::repeatedString ("d", juce::jmin (200, pathMax - 150 - deep.getFullPathName().length())));
    ASSERT_TRUE (deep.createDirectory());
    const auto longName = juce::String::repeatedString ("N", 200);

    const struct { const char* what; juce::String text; } cases[] {
        { "a stored name", attributesOf ("mix=\"40.0\" presetName=\"Lead\" presetCategory=\"Pads\"") },
        { "no stored name", attributesOf ("mix=\"40.0\" comment=\"keep me\"") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScopedHome home (deep);
        presets_test::resetPresetState();
        setFavourites ({ "U:Lead" });
        pushRecent (true, "Lead");
        const auto oldFile = folder().getChildFile ("Lead.quarne");
        ASSERT_TRUE (oldFile.getFullPathName().startsWith (deep.getFullPathName()));
        ASSERT_TRUE (oldFile.replaceWithText (c.text));
        ASSERT_GE (folder().getChildFile (longName + kPresetExtension).getFullPathName().length(), pathMax)
            << "the new name's path is longer than the system takes";

        EXPECT_EQ (renamePreset ("Lead", longName), "");

        EXPECT_EQ (oldFile.loadFileAsString(), c.text) << "whole and unchanged";
        juce::StringArray left;
        for (const auto& f : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            left.add (f.getFileName());
        EXPECT_EQ (left, juce::StringArray ("Lead.quarne")) << "no new or temporary file";
        EXPECT_EQ (favourites(), juce::StringArray ("U:Lead"));
        EXPECT_EQ (recent(), juce::StringArray ("U:Lead"));

        // A name that fits renames, and the lists follow.
        EXPECT_EQ (renamePreset ("Lead", "Lead 2"), "Lead 2");
        EXPECT_FALSE (oldFile.exists());
        EXPECT_EQ (readPresetFile (fileForName ("Lead 2"))->name, "Lead 2");
        EXPECT_EQ (favourites(), juce::StringArray ("U:Lead 2"));
        presets_test::resetPresetState();
    }
    root.deleteRecursively();
}
