#include "Rig.h"
#include "StateContainer.h"

#include "presets/UserPresets.h"
#include "services/Log.h"

#include <thread>

using platform_test::Rig;
using platform_test::runLoop;
using platform_test::waitFor;

namespace
{
    juce::MemoryBlock save (Rig& rig)
    {
        juce::MemoryBlock block;
        rig.processor.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::XmlElement> saveXml (Rig& rig)
    {
        const auto block = save (rig);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    void restore (Rig& rig, const juce::MemoryBlock& block)
    {
        rig.processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void restore (Rig& rig, const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        restore (rig, block);
    }

    juce::XmlElement* paramElement (juce::XmlElement& root, const juce::String& id)
    {
        for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;
        return nullptr;
    }

    using quarne::test::stateContainer;
    const auto container = stateContainer;

    void expectAllParametersSane (Rig& rig)
    {
        for (auto* p : rig.processor.getParameters())
        {
            EXPECT_TRUE (std::isfinite (p->getValue()));
            EXPECT_GE (p->getValue(), 0.0f);
            EXPECT_LE (p->getValue(), 1.0f);
        }
        for (size_t i = 0; i < kParameterIds.size(); ++i)
        {
            auto* r = rig.processor.parameters.getParameter (kParameterIds[i]);
            const auto raw = rig.processor.rawValues[i]->load();
            EXPECT_TRUE (std::isfinite (raw)) << kParameterIds[i];
            EXPECT_GE (raw, r->getNormalisableRange().start) << kParameterIds[i];
            EXPECT_LE (raw, r->getNormalisableRange().end) << kParameterIds[i];
        }
    }
}

TEST (HostState, AFreshInstanceWritesItsWholeStateInOneLine)
{
    Rig rig;
    const auto block = save (rig);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), juce::CharPointer_UTF8 ((const char*) bytes + block.getSize() - 1));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QUARNE");
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init");
    EXPECT_EQ (xml->getStringAttribute ("presetBank"), "factory");
    EXPECT_FALSE (xml->hasAttribute ("uiSize"));

    ASSERT_EQ (xml->getNumChildElements(), 40);
    for (int i = 0; i < 38; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), kParameterIds[(size_t) i]);
        EXPECT_NEAR (child->getDoubleAttribute ("value"), rig.processor.rawValues[(size_t) i]->load(), 1e-5);
    }
    EXPECT_EQ (xml->getChildElement (38)->getTagName(), "MIDI");
    EXPECT_EQ (xml->getChildElement (38)->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildElement (39)->getTagName(), "MORPH");
}

TEST (HostState, ValuesReadBackUnchangedAreWrittenAsTheyWereRead)
{
    Rig rig;
    auto xml = saveXml (rig);
    const std::pair<const char*, const char*> texts[] = {
        { "decay", "7.123456789012" }, { "size", "3.3333333333333335" }, { "mix", " 42 " }, { "lowCut", "1.2e2" },
    };
    for (const auto& [id, value] : texts)
        paramElement (*xml, id)->setAttribute ("value", value);
    xml->setAttribute ("uiSize", "1.25");
    restore (rig, *xml);

    auto again = saveXml (rig);
    for (const auto& [id, value] : texts)
        EXPECT_EQ (paramElement (*again, id)->getStringAttribute ("value"), juce::String (value)) << id;
    EXPECT_EQ (again->getDoubleAttribute ("uiSize"), 1.25);

    // Once a value moves, it is written from the parameter.
    rig.set ("decay", 3.0f);
    EXPECT_NEAR (paramElement (*saveXml (rig), "decay")->getDoubleAttribute ("value"), 3.0, 1e-4);
}

TEST (HostState, RejectedStatesChangeNothingButCancelAWaitingProgramChange)
{
    const juce::String good = "<QUARNE presetName=\"Vocal Hall\"><PARAM id=\"decay\" value=\"9\"/></QUARNE>";
    struct Case { const char* what; juce::MemoryBlock data; };
    const Case cases[] = {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (container (0x21324356, 1, "").getData(), 8) },
        { "bad magic", container (0x21324357, (juce::uint32) good.length(), good) },
        { "length 0", container (0x21324356, 0, good) },
        { "length with the top bit", container (0x21324356, 0x80000000u | (juce::uint32) good.length(), good) },
        { "no XML", container (0x21324356, 20, "this is no xml text!") },
        { "another root", container (0x21324356, 25, "<QUARNEPRESET decay=\"9\"/>") },
        { "nested too deeply", container (0x21324356, 100000, juce::String::repeatedString ("<QUARNE>", 12500)) },
        // Closing marks inside text or attribute values close nothing.
        { "nested behind text", [] { const auto t = "<QUARNE>" + juce::String::repeatedString ("<a>/>", 40000);
                                     return container (0x21324356, (juce::uint32) t.length(), t); }() },
        { "nested behind values", [] { const auto t = "<QUARNE>" + juce::String::repeatedString ("<a x=\"/>\">", 30000);
                                       return container (0x21324356, (juce::uint32) t.length(), t); }() },
        // Bytes that are no UTF-8 (a juce::String would repair them).
        { "stray bytes", [] { const std::string t = "<QUARNE presetName=\"Vocal\xbb\xa6\x03 Hall\"/>";
                              auto block = container (0x21324356, (juce::uint32) t.size(), {});
                              block.removeSection (8, 1);
                              block.append (t.data(), t.size() + 1);
                              return block; }() },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set ("size", 8.0f);
        const auto before = save (rig);

        std::thread host ([&] { rig.processor.setCurrentProgram (39); });
        host.join();
        rig.processor.setStateInformation (c.data.getData(), (int) c.data.getSize());
        runLoop (30);

        EXPECT_EQ (save (rig), before) << c.what;
        EXPECT_EQ (rig.platform.currentName(), "Init") << c.what << ": the program change was cancelled";
    }

    EXPECT_TRUE (zelk::support::logFile().loadFileAsString().contains ("Host state ignored"));
}

TEST (HostState, AcceptedStatesAreCleanedBeforeTheParametersSeeThem)
{
    Rig rig;
    auto xml = saveXml (rig);
    struct Case { const char* id; const char* stored; float expected; };
    const Case cases[] = {
        { "decay", "250", 100.0f },        // above the range: its end
        { "preDelay", "nan", 20.0f },      // not a number: the default
        { "size", "-inf", 5.0f },
        { "density", "inf", 7.0f },
        { "lowCut", "abc", 10.0f },        // text reads as 0, then clamped
        { "modDepth", "12abc", 10.0f },    // the number it starts with, clamped
        { "feedback", "1e999", 50.0f },    // overflows: not finite
        { "width", "-5", 0.0f },
        { "warp", "", 0.0f },
        { "modRate", "1e9999999999", 0.5f }, // an exponent no reader may overflow on
        { "lowMult", "7e-99999999999", 0.5f },
    };
    for (const auto& c : cases)
        paramElement (*xml, c.id)->setAttribute ("value", c.stored);

    // A second PARAM of an id, and a foreign child carrying one, must not win.
    auto* duplicate = xml->createNewChildElement ("PARAM");
    duplicate->setAttribute ("id", "mix");
    duplicate->setAttribute ("value", "nan");
    auto* foreign = xml->createNewChildElement ("SOMETHING");
    foreign->setAttribute ("id", "gate");
    foreign->setAttribute ("value", "nan");
    xml->deleteAllChildElementsWithTagName ("MORPH");
    paramElement (*xml, "mix")->setAttribute ("value", "64");
    paramElement (*xml, "gate")->setAttribute ("value", "2");
    restore (rig, *xml);

    for (const auto& c : cases)
        EXPECT_NEAR (rig.plain (c.id), c.expected, 1e-3f) << c.id << " = \"" << c.stored << "\"";
    EXPECT_NEAR (rig.plain ("mix"), 64.0f, 1e-4f);
    EXPECT_NEAR (rig.plain ("gate"), 2.0f, 1e-4f);
    expectAllParametersSane (rig);

    // The parameter tree holds one child per parameter and nothing foreign.
    int mixChildren = 0;
    for (const auto& child : rig.processor.parameters.state)
    {
        EXPECT_TRUE (child.hasType ("PARAM")) << child.getType().toString();
        mixChildren += child.getProperty ("id").toString() == "mix" ? 1 : 0;
    }
    EXPECT_EQ (mixChildren, 1);

    auto again = saveXml (rig);
    for (const auto& c : cases)
    {
        const auto written = paramElement (*again, c.id)->getStringAttribute ("value");
        EXPECT_NEAR (written.getDoubleValue(), c.expected, 1e-3) << c.id;
        EXPECT_FALSE (written.containsAnyOf ("abcfinIN")) << c.id << ": no text written back: " << written;
    }
    int mixCount = 0;
    for (auto* child : again->getChildWithTagNameIterator ("PARAM"))
        mixCount += child->getStringAttribute ("id") == "mix" ? 1 : 0;
    EXPECT_EQ (mixCount, 1);
    EXPECT_EQ (again->getChildByName ("SOMETHING"), nullptr);
}

TEST (HostState, MissingPartsTakeTheirDefaultsAndUnknownIdsSurvive)
{
    Rig rig;
    rig.set ("size", 9.0f);
    rig.platform.setUiSize (1.5f);
    auto xml = std::make_unique<juce::XmlElement> ("quarne"); // the state type in another case
    auto* kept = xml->createNewChildElement ("PARAM");
    kept->setAttribute ("id", "decay");
    kept->setAttribute ("value", "4");
    for (const char* id : { "fromLater", "alsoFromLater" })
    {
        auto* future = xml->createNewChildElement ("PARAM");
        future->setAttribute ("id", id);
        future->setAttribute ("value", "abc");
    }
    restore (rig, *xml);

    EXPECT_NEAR (rig.plain ("decay"), 4.0f, 1e-4f);
    EXPECT_EQ (rig.plain ("size"), 5.0f) << "a parameter the state does not name goes to its default";
    EXPECT_EQ (rig.platform.currentName(), "Init");
    EXPECT_EQ (rig.platform.currentSource(), sotrand::factory);
    EXPECT_EQ (rig.platform.uiSize.load(), 1.5f) << "no scale in the state: unchanged";
    EXPECT_TRUE (rig.platform.midiLearn.getMappings().empty());

    auto again = saveXml (rig);
    EXPECT_EQ (again->getTagName(), "QUARNE");
    EXPECT_EQ (again->getChildElement (38)->getStringAttribute ("id"), "fromLater");
    EXPECT_EQ (again->getChildElement (38)->getStringAttribute ("value"), "abc") << "another version's values pass through untouched";
    EXPECT_EQ (again->getChildElement (39)->getStringAttribute ("id"), "alsoFromLater");
    EXPECT_EQ (again->getChildElement (40)->getTagName(), "MIDI");
}

TEST (HostState, ARestoreLeavesNoUndoStepNoSlotsAndNoWaitingChange)
{
    platform_test::resetPresets();
    Rig rig;
    const auto state = save (rig);

    rig.platform.step (1);
    rig.platform.selectSlot (1);
    rig.set ("size", 1.0f);
    rig.play (20);
    rig.platform.step (1); // waits for its fade
    ASSERT_TRUE (rig.platform.isFadeRequestOpen());
    ASSERT_EQ (rig.platform.numQueuedActions(), 1);

    restore (rig, state);
    EXPECT_FALSE (rig.processor.undoManager.canUndo());
    EXPECT_EQ (rig.platform.numQueuedActions(), 0);
    EXPECT_FALSE (rig.platform.isFadeRequestOpen());
    EXPECT_EQ (rig.platform.fadeGate.applied.load(), rig.platform.fadeGate.request.load()) << "the gate comes back";
    for (int s = 0; s < 4; ++s)
        EXPECT_FALSE (rig.platform.slotAt (s).valid);
    EXPECT_EQ (rig.platform.currentSlot(), 0);
    EXPECT_EQ (rig.platform.currentName(), "Init");

    rig.play (60);
    EXPECT_EQ (rig.platform.currentName(), "Init") << "the dropped step never lands";
    EXPECT_EQ (rig.plain ("size"), 5.0f);
}

TEST (HostState, AUserPresetNameFromAStateTouchesNoFile)
{
    platform_test::resetPresets();
    Rig rig;
    const auto folder = sotrand::presets::presetFolder();
    folder.createDirectory();
    const auto outside = folder.getChildFile ("../../x.quarne");
    ASSERT_TRUE (outside.replaceWithText ("<QUARNEPRESET presetName=\"x\" decay=\"50\"/>"));

    auto xml = saveXml (rig);
    xml->setAttribute ("presetName", "../../x");
    xml->setAttribute ("presetBank", "user");
    restore (rig, *xml);

    auto& platform = rig.platform;
    EXPECT_EQ (platform.currentName(), "../../x");
    EXPECT_EQ (platform.currentSource(), sotrand::user);
    EXPECT_EQ (platform.currentProgram(), 0);

    EXPECT_EQ (platform.currentPreset().meta.category, "User") << "the outside file's meta is not read";
    EXPECT_EQ (platform.resaveCurrentUserPreset(), sotrand::presets::noLegalName);
    EXPECT_FALSE (platform.loadUserPreset (platform.currentName()));
    EXPECT_FALSE (platform.deleteUserPreset (platform.currentName()));
    EXPECT_FALSE (platform.renameUserPreset (platform.currentName(), "y"));
    EXPECT_FALSE (platform.updateUserPresetMeta (platform.currentName(), {}));
    platform.step (1);

    EXPECT_EQ (outside.loadFileAsString(), "<QUARNEPRESET presetName=\"x\" decay=\"50\"/>");
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_NE (rig.plain ("decay"), 50.0f);
    outside.deleteFile();
}

TEST (HostState, ARestoreFromAHostThreadIsInPlaceWhenTheCallReturns)
{
    Rig rig;
    auto xml = saveXml (rig);
    paramElement (*xml, "decay")->setAttribute ("value", "8");
    xml->setAttribute ("presetName", "Vocal Hall");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    rig.set ("size", 2.0f);
    std::atomic<bool> done { false };
    float decayAtReturn = 0.0f;
    int programAtReturn = -1;
    std::thread host ([&]
    {
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        decayAtReturn = rig.processor.getRawValue ("decay");
        programAtReturn = rig.processor.getCurrentProgram();
        done = true;
    });
    EXPECT_TRUE (waitFor ([&] { return done.load(); }, 5000));
    host.join();

    EXPECT_NEAR (decayAtReturn, 8.0f, 1e-4f);
    EXPECT_EQ (programAtReturn, 39);
    EXPECT_FALSE (rig.processor.undoManager.canUndo());
}

TEST (HostState, DamagedMorphRowsReachTheProcessorAsNumbers)
{
    Rig rig;
    auto xml = saveXml (rig);
    auto* morph = xml->getChildByName ("MORPH");
    ASSERT_NE (morph, nullptr);
    morph->setAttribute ("a0", "9e99999999999");
    morph->setAttribute ("b0", "nan");
    morph->setAttribute ("a1", "0.25abc");
    morph->setAttribute ("edit", "99999999999999999999999");
    restore (rig, *xml);

    EXPECT_EQ (rig.processor.snapshots[0][1].load(), 0.25f);
    EXPECT_EQ (rig.processor.snapshots[1][0].load(), rig.normalised ("decay")) << "not a number: the current value";
    for (const auto& row : rig.processor.snapshots)
        for (const auto& v : row)
            EXPECT_TRUE (std::isfinite (v.load()) && v.load() >= 0.0f && v.load() <= 1.0f);
    EXPECT_EQ (rig.processor.editSlot.load(), 1);
}
