#include "AudioThreadProbe.h"
#include "HangGuard.h"
#include "Rig.h"
#include "StateContainer.h"

#include "presets/UserPresets.h"
#include "services/HostStateLimit.h"
#include "services/Log.h"

#include <algorithm>
#include <thread>

using platform_test::Rig;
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
    using quarne::test::grownState;
    using quarne::test::emptyElements;

    constexpr auto kLimit = (size_t) zelk::support::kMaxHostStateBytes;

    // `open`, then numbered pieces, then blanks and `close`: exactly `bytes`
    // bytes, with a name or number no other piece has in each piece.
    std::string numberedTo (size_t bytes, const std::string& open, const std::function<std::string (int)>& piece,
                            const std::string& close = {})
    {
        auto s = open;
        for (int i = 0;; ++i)
        {
            const auto next = piece (i);
            if (s.size() + next.size() + close.size() > bytes)
                break;
            s += next;
        }
        s.append (bytes - s.size() - close.size(), ' ');
        return s + close;
    }

    // What restoring a state at the limit that holds the plainest markup
    // (empty elements) costs in this run: the cost states are measured against.
    double plainCostAtTheLimit (const juce::MemoryBlock& saved)
    {
        Rig rig;
        const auto plain = grownState (saved, emptyElements (kLimit - saved.getSize()));
        return quarne::test::plainCostMs ([&] { rig.processor.setStateInformation (plain.getData(), (int) plain.getSize()); },
                                          "empty elements up to the limit", 3);
    }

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
    Rig source;
    source.set ("decay", 9.0f);
    const auto saved = save (source);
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
        // Larger than any state, refused before it is parsed: a saved state
        // grown by one byte past the limit, and as hostile project files grow it.
        { "one byte over the limit", grownState (saved, emptyElements (kLimit + 1 - saved.getSize())) },
        { "60 MB of empty elements", grownState (saved, emptyElements (60'000'000)) },
        { "a 60 MB attribute value", grownState (saved, "<x v=\"" + std::string (60'000'000, 'a') + "\"/>") },
        // What the framework's tree conversion must not see: a binary attribute
        // claiming a block larger than memory, and a parameter with so many
        // attributes that every save would take seconds.
        { "a binary attribute", grownState (saved, "<PARAM id=\"decay\" base64:v=\"-1.\"/>") },
        { "a binary attribute further down", grownState (saved, "<MORPH><a base64:v=\"2000000000.\"/></MORPH>") },
        { "too many attributes", grownState (saved, numberedTo (kLimit - saved.getSize(), "<PARAM id=\"later\"",
                                                                [] (int i) { return " k" + std::to_string (i) + "=\"\""; }, "/>")) },
    };

    const auto plainMs = plainCostAtTheLimit (saved);

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set ("size", 8.0f);
        const auto before = save (rig);

        std::thread host ([&] { rig.processor.setCurrentProgram (39); });
        host.join();
        std::chrono::duration<double, std::milli> took {};
        const auto memory = quarne::test::peakMemoryRiseMb ([&]
        {
            took = quarne::test::timedCall ([&] { rig.processor.setStateInformation (c.data.getData(), (int) c.data.getSize()); }, c.what);
        });
        EXPECT_LT (took.count(), 15.0 * plainMs) << c.what << ": processor time in ms against " << plainMs << " for plain markup";
        EXPECT_LT (memory, 32.0) << c.what << ": peak memory growth in MB";
        ASSERT_TRUE (quarne::test::deliverPosted()) << c.what;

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

    ASSERT_TRUE (rig.playUntil (quarne::test::TimersTicked (100)));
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
    EXPECT_EQ (platform.deleteUserPreset (platform.currentName()), sotrand::presets::DeleteResult::failed);
    EXPECT_FALSE (platform.deleteUserPresetForGood (platform.currentName()));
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
    EXPECT_TRUE (waitFor ([&] { return done.load(); }));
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

// States grown up to the limit with what a hostile project file puts in: each
// loads at once, only what a state defines is kept, and what this build then
// writes stays within the limit and restores to itself.
TEST (HostState, StatesUpToTheLimitLoadAtOnceAndSaveWithinIt)
{
    Rig source;
    source.set ("decay", 9.0f);
    const auto saved = save (source);
    const auto room = kLimit - saved.getSize();

    // `defined`: the insert holds parameters, which are kept; anything else
    // is only parsed.
    struct Case { const char* what; std::string insert; bool defined = false; bool keepsOtherParams = false; };
    const Case cases[] = {
        { "empty elements", emptyElements (room) },
        { "a long attribute value", "<x v=\"" + std::string (room - 9, 'a') + "\"/>" },
        // The parser's cost grows faster than the text with distinct names.
        { "distinct attribute names", numberedTo (room, "<x", [] (int i) { return " attribute" + std::to_string (i) + "=\"\""; }, "/>") },
        { "distinct element names", numberedTo (room, {}, [] (int i) { return "<element" + std::to_string (i) + "/>"; }) },
        { "other versions' parameters", numberedTo (room, {}, [] (int i) { return "<PARAM id=\"p" + std::to_string (i) + "\" value=\"1\"/>"; }), true, true },
        // Quotes inside quotes of the other kind are written back six times as
        // long: saved as it was, the state would pass the limit.
        { "other versions' parameters that grow when written",
          numberedTo (room, {}, [] (int i) { return "<PARAM id='q" + std::to_string (i) + "' value='\"\"\"\"\"\"\"\"\"\"\"\"'/>"; }), true },
    };

    const auto plainMs = plainCostAtTheLimit (saved);

    for (const auto& c : cases)
    {
        const auto state = grownState (saved, c.insert);
        ASSERT_EQ (state.getSize(), kLimit) << c.what;

        Rig rig;
        std::chrono::duration<double, std::milli> took {};
        size_t allocations = 0;
        const auto memory = quarne::test::peakMemoryRiseMb ([&]
        {
            const quarne::test::AudioThreadProbe probe;
            took = quarne::test::timedCall ([&] { restore (rig, state); }, c.what);
            allocations = probe.counts().allocations;
        });
        EXPECT_LT (took.count(), 25.0 * plainMs) << c.what << ": processor time in ms against " << plainMs << " for plain markup";
        EXPECT_LT (memory, 64.0) << c.what << ": peak memory growth in MB";
        EXPECT_NEAR (rig.plain ("decay"), 9.0f, 1e-4f) << c.what << ": accepted";

        // The peak is often an earlier test's, so allocations stand for memory
        // too: what the state does not define costs no more than parsing it,
        // about one allocation per name, never the conversions and copies.
        if (quarne::test::probeAvailable && ! c.defined)
        {
            const auto names = std::count (c.insert.begin(), c.insert.end(), '<') + std::count (c.insert.begin(), c.insert.end(), '=');
            EXPECT_LT (allocations, 2 * (size_t) names + 5000) << c.what << " (" << names << " names)";
        }

        // Parsed only now: the framework keeps the names it has read, and
        // then reads them again faster.
        const auto input = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (input, nullptr) << c.what;

        const auto again = save (rig);
        EXPECT_LE (again.getSize(), kLimit) << c.what;
        const auto written = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
        ASSERT_NE (written, nullptr) << c.what;
        for (auto* child : written->getChildIterator())
            EXPECT_TRUE (child->hasTagName ("PARAM") || child->hasTagName ("MIDI") || child->hasTagName ("MORPH"))
                << c.what << ": <" << child->getTagName() << "> written back";
        const auto params = [] (const juce::XmlElement& xml) { return (int) std::distance (xml.getChildWithTagNameIterator ("PARAM").begin(),
                                                                                           xml.getChildWithTagNameIterator ("PARAM").end()); };
        EXPECT_EQ (params (*written), c.keepsOtherParams ? params (*input) : 38) << c.what;

        Rig fresh;
        restore (fresh, again);
        EXPECT_EQ (save (fresh), again) << c.what << ": what this build wrote restores to itself";
    }
}

// The largest state this build writes of itself stays far below the limit and
// restores to itself; a preset file's name of any length, after a state near
// the limit or not, never takes a state past it.
TEST (HostState, TheLargestStatesThisBuildWritesRestoreToThemselves)
{
    platform_test::resetPresets();
    Rig rig;

    // A controller on every parameter (each holds one; the later of two wins),
    // MORPH rows at values with long texts.
    auto xml = saveXml (rig);
    auto* midi = xml->getChildByName ("MIDI");
    for (int cc = 0; cc < 120; ++cc)
    {
        auto* mapping = midi->createNewChildElement ("CC");
        mapping->setAttribute ("cc", cc);
        mapping->setAttribute ("param", kParameterIds[(size_t) cc % kParameterIds.size()]);
    }
    auto* morph = xml->getChildByName ("MORPH");
    for (int i = 0; i < 16; ++i)
    {
        morph->setAttribute ("a" + juce::String (i), 1.0 / 3.0 + i * 1.0e-3);
        morph->setAttribute ("b" + juce::String (i), 2.0 / 3.0 - i * 1.0e-3);
    }
    morph->setAttribute ("edit", 1);
    restore (rig, *xml);
    ASSERT_EQ (rig.platform.midiLearn.getMappings().size(), kParameterIds.size());

    // The longest user preset name, in the character that grows most when written.
    const auto longestUserName = juce::String::repeatedString ("\"", 255 - (int) strlen (sotrand::presets::kPresetExtension));
    sotrand::presets::presetFolder().createDirectory();
    {
        // Written in place: a temporary sibling's name would be too long.
        juce::FileOutputStream out (sotrand::presets::fileForName (longestUserName));
        ASSERT_TRUE (out.openedOk());
        out << "<QUARNEPRESET decay=\"3\"/>";
    }
    ASSERT_TRUE (rig.platform.loadUserPreset (longestUserName));
    ASSERT_TRUE (waitFor ([&] { return rig.platform.currentName() == longestUserName; }));

    // Every parameter at a value with a long text, and a scale.
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        rig.param (kParameterIds[i]).setValueNotifyingHost (1.0f / 3.0f + (float) i * 1.0e-3f);
    rig.platform.setUiSize (1.2345678f);

    const auto largest = save (rig);
    RecordProperty ("largestOwnStateBytes", (int) largest.getSize());
    EXPECT_LT (largest.getSize(), kLimit / 16) << "the largest state this build writes of itself";
    {
        Rig fresh;
        restore (fresh, largest);
        EXPECT_EQ (save (fresh), largest);
        EXPECT_EQ (fresh.platform.currentName(), longestUserName);
    }

    // A preset file from anywhere, as large as one is read, with the longest
    // name: plain, it is written whole; in quotes that grow six times when
    // written, the state is written with the name cut to a file name's length.
    // After a state of other versions' parameters up to the limit, even the
    // plain name makes the state too large: it is written without them.
    const auto room = kLimit - largest.getSize();
    const auto nearLimit = grownState (largest, numberedTo (room, {}, [] (int i) { return "<PARAM id=\"p" + std::to_string (i) + "\" value=\"1\"/>"; }));
    struct Case { const char* what; char character; bool afterLargeState; bool nameWhole; };
    const Case cases[] = {
        { "a plain name", 'a', false, true },
        { "a name in quotes", '"', false, false },
        { "a plain name after a state near the limit", 'a', true, true },
    };
    for (const auto& c : cases)
    {
        const auto open = std::string ("<QUARNEPRESET presetName='");
        const auto close = std::string ("'/>");
        const auto name = std::string ((size_t) sotrand::presets::kMaxPresetFileBytes - open.size() - close.size(), c.character);
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Long.quarne");
        ASSERT_TRUE (file.replaceWithText (open + name + close));
        ASSERT_EQ (file.getSize(), sotrand::presets::kMaxPresetFileBytes);

        if (c.afterLargeState)
        {
            restore (rig, nearLimit);
            ASSERT_GT (rig.processor.parameters.state.getNumChildren(), 1000) << c.what << ": accepted";
        }
        ASSERT_TRUE (rig.platform.loadFile (file)) << c.what;
        ASSERT_EQ (rig.platform.currentName().length(), (int) name.size()) << c.what;

        const auto state = save (rig);
        EXPECT_LE (state.getSize(), kLimit) << c.what;
        const auto written = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (written, nullptr) << c.what;
        EXPECT_EQ (written->getStringAttribute ("presetName").length(), c.nameWhole ? (int) name.size() : 255) << c.what;

        Rig fresh;
        restore (fresh, state);
        EXPECT_EQ (save (fresh), state) << c.what;
        file.deleteFile();
    }
}
