// Presets, programs, fades, MIDI mappings and the saved state, driven through
// the loaded QUARNE.vst3 as a host drives them.
#include <gtest/gtest.h>

#include "CrashGuard.h"
#include "HangGuard.h"
#include "HostRig.h"
#include "HostileXml.h"
#include "StateContainer.h"
#include "StrayBytes.h"

#include "services/HostStateLimit.h"

#include <random>
#include <thread>

namespace
{
    // Every test starts from a fresh instance and checks it against nullptr before use, so a load
    // that fails stops that test at once instead of crashing it.
    std::unique_ptr<juce::AudioPluginInstance> load() { return quarne::test::loadQuarne(); }

    // Parameters are found by their display name ("Width", "Decay"). Several tests dereference the
    // result without checking it, so renaming a parameter there turns an assertion into a crash.
    juce::AudioProcessorParameter* param (juce::AudioPluginInstance& p, const juce::String& name)
    {
        return quarne::test::findParameter (p, name);
    }

    // Gives an empty string when no parameter has that name, so a comparison with a display text
    // such as "100 %" fails cleanly instead of dereferencing null.
    juce::String text (juce::AudioPluginInstance& p, const juce::String& name)
    {
        auto* q = param (p, name);
        return q != nullptr ? q->getCurrentValueAsText() : juce::String();
    }

    // Turns the JUCE message loop for up to the given time. Several checks below expect a program
    // change to have landed only after the loop has run, so work the plug-in posts to its message
    // thread reaches the instance here.
    void runLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    using quarne::test::HostState;
    using quarne::test::stateXml;
    using quarne::test::stateBytes;
    using quarne::test::restoreBytes;
    using quarne::test::restore;

    // Reads the name from the saved state instead of from the processor, so the check sees exactly
    // what a host would store. An empty string means the state did not parse.
    juce::String presetName (juce::AudioPluginInstance& p)
    {
        auto xml = stateXml (p);
        return xml != nullptr ? xml->getStringAttribute ("presetName") : juce::String();
    }

    // Plays noise through the plug-in with the message loop turning between
    // blocks, as a running host does.
    struct Player
    {
        // The plug-in is prepared once for 48 kHz and 512-sample blocks, the size of the buffer
        // below; a different block size here would not match what block() feeds it.
        explicit Player (juce::AudioPluginInstance& instance) : p (instance)
        {
            p.prepareToPlay (48000.0, 512);
        }

        // Fills both channels with fresh noise in [-0.5, 0.5) and processes the buffer in place.
        // Clearing the MIDI buffer afterwards means an event a test queues is delivered in exactly
        // one block. The returned buffer is overwritten by the next call.
        const juce::AudioBuffer<float>& block()
        {
            std::uniform_real_distribution<float> d (-0.5f, 0.5f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, d (rng));
            p.processBlock (buffer, midi);
            midi.clear();
            return buffer;
        }

        // The deadline is wall-clock time, not audio time. Blocks run as fast as the machine
        // allows, with one millisecond of message loop between them. The condition is checked
        // before each block and once more after the deadline, so a change that lands during the
        // last turn still counts.
        bool playUntil (const std::function<bool()>& condition, int ms,
                        const std::function<void (const juce::AudioBuffer<float>&)>& onBlock = {})
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
            while (juce::Time::getMillisecondCounterHiRes() < end)
            {
                if (condition())
                    return true;
                const auto& out = block();
                if (onBlock)
                    onBlock (out);
                runLoop (1);
            }
            return condition();
        }

        // The condition never holds, so this always plays for the whole time given.
        void play (int ms) { playUntil ([] { return false; }, ms); }

        juce::AudioPluginInstance& p;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
        // A fixed seed makes the noise, and so every output this player produces, the same on each
        // run.
        std::mt19937 rng { 5 };
    };

    // Length of the longest stretch of exact zeros. For example, {0, 0, 1, 0} gives 2: the run
    // climbs to 2, resets on the 1 and reaches only 1 afterwards.
    int longestZeroRun (const std::vector<float>& v)
    {
        int best = 0, run = 0;
        for (auto x : v)
        {
            run = x == 0.0f ? run + 1 : 0;
            best = std::max (best, run);
        }
        return best;
    }
}

// A change from the host's own thread and one from the message thread must both land. The first is
// checked after 50 ms of loop, the second is polled for up to 2 s.
TEST (Vst3Platform, ProgramChangesLoadFactoryPresetsAlsoFromAnotherThread)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (presetName (*p), "Init");

    p->setCurrentProgram (1);
    runLoop (50);
    EXPECT_EQ (presetName (*p), "Tight Kit Room");
    EXPECT_EQ (p->getCurrentProgram(), 1);

    // The call is made on another thread and joined before anything is checked, so any work it
    // hands to the message thread can still be pending; the loop below waits for it.
    std::thread hostThread ([&] { p->setCurrentProgram (39); });
    hostThread.join();
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000;
    while (presetName (*p) != "Vocal Hall" && juce::Time::getMillisecondCounterHiRes() < end)
        runLoop (5);
    EXPECT_EQ (presetName (*p), "Vocal Hall");
    EXPECT_EQ (p->getCurrentProgram(), 39);
}

// The output must fall silent around a program change that waits for its fade, and sound must
// return once the new program is in place.
TEST (Vst3Platform, AProgramChangeUnderLiveAudioFadesOutHoldsAndComesBack)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    Player player (*p);
    player.play (30);

    std::vector<float> out;
    const auto calledAt = juce::Time::getMillisecondCounterHiRes();
    // Audio is running here, so the change is not expected to land inside this call.
    p->setCurrentProgram (40);
    EXPECT_NE (presetName (*p), "Vocal Hall") << "the change waits for the fade";

    double landedAt = 0.0;
    // Collects the left channel until it holds more than 48000 samples. With 512-sample blocks
    // that is 94 blocks, 48128 samples, a little over one second at 48 kHz.
    ASSERT_TRUE (player.playUntil ([&] { return out.size() > 48000; }, quarne::test::kStallMs, [&] (const juce::AudioBuffer<float>& b)
    {
        // Only the first block in which the new program is reported sets the time, so it marks the
        // moment the change landed.
        if (landedAt == 0.0 && p->getCurrentProgram() == 40)
            landedAt = juce::Time::getMillisecondCounterHiRes();
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples());
    }));

    EXPECT_GT (landedAt, 0.0);
    EXPECT_LT (landedAt - calledAt, 200.0);
    // 1440 samples is 30 ms at 48 kHz: the shortest stretch of exact silence accepted as the hold.
    EXPECT_GE (longestZeroRun (out), 1440) << "silence held around the change";
    // Noise in gives non-zero output once the sound is back, so the last two samples must not both
    // be zero.
    EXPECT_GT (std::abs (out.back()) + std::abs (out[out.size() - 2]), 0.0f) << "the sound comes back";
}

// The program is checked straight after the call, with no loop turn and no block in between. A
// bypassed or non-realtime instance must therefore apply the change within the call itself.
TEST (Vst3Platform, BypassedOrOfflineProgramChangesLandAtOnce)
{
    for (const bool offline : { false, true })
    {
        auto p = load();
        ASSERT_NE (p, nullptr);
        if (offline)
            p->setNonRealtime (true);
        else
            p->getBypassParameter()->setValueNotifyingHost (1.0f);

        Player player (*p);
        player.play (20);
        p->setCurrentProgram (2);
        EXPECT_EQ (p->getCurrentProgram(), 2) << (offline ? "offline" : "bypassed");
    }
}

TEST (Vst3Platform, AutomationWhileALoadWaitsLeavesEveryParameterSane)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    Player player (*p);
    player.play (20);

    // Audio has been playing, so this load waits. The five automation values sent below (0.0 to
    // 0.4, one per block) arrive while it waits.
    p->setCurrentProgram (77);
    auto* width = param (*p, "Width");
    ASSERT_NE (width, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        width->setValueNotifyingHost (0.1f * (float) i);
        player.block();
    }
    // The program is reported first. The parameter values follow separately, which the next wait
    // covers.
    ASSERT_TRUE (player.playUntil ([&] { return p->getCurrentProgram() == 77; }, quarne::test::kStallMs));
    // The load tells the host its values from the plug-in's message thread,
    // one parameter after another: the preset's width (100 %, over the
    // automation it waited behind) reaches the host in its own time.
    ASSERT_TRUE (player.playUntil ([&] { return text (*p, "Width") == "100 %"; }, quarne::test::kStallMs)) << text (*p, "Width");
    player.play (40);

    // Each parameter is checked to be finite and inside the normalized range 0 to 1 after
    // automation and the load have crossed.
    for (auto* q : p->getParameters())
    {
        EXPECT_TRUE (std::isfinite (q->getValue())) << q->getName (64);
        EXPECT_GE (q->getValue(), 0.0f);
        EXPECT_LE (q->getValue(), 1.0f);
    }

    width->setValueNotifyingHost (0.0f); // automation after the load takes hold
    player.play (20);
    EXPECT_EQ (text (*p, "Width"), "0 %");
}

TEST (Vst3Platform, MidiControllersDriveMappingsRestoredFromTheState)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    auto xml = stateXml (*p);
    ASSERT_NE (xml, nullptr);
    auto* midi = xml->getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    // A mapping from controller 7 to the parameter id "size" is added to the state's MIDI element
    // and restored. This is the only way the test installs a mapping.
    auto* mapping = midi->createNewChildElement ("CC");
    mapping->setAttribute ("cc", 7);
    mapping->setAttribute ("param", "size");
    restore (*p, *xml);

    Player player (*p);
    player.play (10);
    // Controller 7 at 127 on channel 3 moves Size to "10.0", and the same controller at 0 on
    // channel 1 moves it to "0.0". The mapping answers on both channels.
    player.midi.addEvent (juce::MidiMessage::controllerEvent (3, 7, 127), 0);
    player.block();
    ASSERT_TRUE (player.playUntil ([&] { return text (*p, "Size") == "10.0"; }, quarne::test::kStallMs)) << text (*p, "Size");

    player.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
    player.block();
    EXPECT_TRUE (player.playUntil ([&] { return text (*p, "Size") == "0.0"; }, quarne::test::kStallMs)) << text (*p, "Size");

    auto saved = stateXml (*p);
    ASSERT_NE (saved, nullptr);
    auto* savedMidi = saved->getChildByName ("MIDI");
    ASSERT_NE (savedMidi, nullptr);
    // The saved state must hold exactly the one restored mapping, with nothing added by the
    // controller moves.
    ASSERT_EQ (savedMidi->getNumChildElements(), 1);
    EXPECT_EQ (savedMidi->getChildElement (0)->getIntAttribute ("cc"), 7);
    EXPECT_EQ (savedMidi->getChildElement (0)->getStringAttribute ("param"), "size");
}

//==============================================================================
TEST (Vst3State, SavedRestoredAndSavedAgainIsByteEqualWithEverythingInIt)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    // Program 12 is checked by name after 50 ms of loop before it is edited, so the state below
    // starts from a known preset.
    a->setCurrentProgram (12);
    runLoop (50);
    ASSERT_EQ (presetName (*a), "Trap Snare Verb");
    param (*a, "Decay")->setValueNotifyingHost (0.3137f);
    param (*a, "Quality")->setValueNotifyingHost (0.0f);

    // What only a state can carry: a scale, a mapping, other versions' parameters, MORPH rows.
    auto xml = stateXml (*a);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("uiSize", 1.5);
    auto* mapping = xml->getChildByName ("MIDI")->createNewChildElement ("CC");
    mapping->setAttribute ("cc", 21);
    mapping->setAttribute ("param", "decay");
    // The two unknown PARAM elements go in at child indices 38 and 39, right after the first 38
    // children. The checks on the read-back state expect them at exactly those indices.
    int position = 38;
    for (const char* id : { "laterParameter", "anotherOne" })
    {
        // insertChildElement takes ownership of the raw element, so it is not deleted here.
        auto* future = new juce::XmlElement ("PARAM");
        future->setAttribute ("id", id);
        future->setAttribute ("value", "0.125");
        xml->insertChildElement (future, position++);
    }
    auto* morph = xml->getChildByName ("MORPH");
    ASSERT_NE (morph, nullptr);
    morph->setAttribute ("a3", 0.25);
    morph->setAttribute ("b3", 0.75);
    morph->setAttribute ("edit", 1);
    // Restoring the edited XML first makes the instance's own save carry every addition. The byte
    // comparison then tests a save, restore and save round trip on a second, fresh instance.
    restore (*a, *xml);

    const auto first = stateBytes (*a);
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    restoreBytes (*fresh, first);
    const auto second = stateBytes (*fresh);
    EXPECT_EQ (first, second) << "save, restore into a fresh instance, save: the same bytes";

    auto back = juce::AudioProcessor::getXmlFromBinary (second.getData(), (int) second.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getDoubleAttribute ("uiSize"), 1.5);
    EXPECT_EQ (back->getStringAttribute ("presetName"), "Trap Snare Verb");
    EXPECT_EQ (back->getChildElement (38)->getStringAttribute ("id"), "laterParameter");
    EXPECT_EQ (back->getChildElement (39)->getStringAttribute ("id"), "anotherOne");
    EXPECT_EQ (back->getChildElement (39)->getStringAttribute ("value"), "0.125");
    EXPECT_EQ (back->getChildByName ("MIDI")->getChildElement (0)->getIntAttribute ("cc"), 21);
    EXPECT_EQ (back->getChildByName ("MORPH")->getDoubleAttribute ("b3"), 0.75);
    EXPECT_EQ (back->getChildByName ("MORPH")->getIntAttribute ("edit"), 1);

    // Only the first 38 parameters are compared, within 1e-6 of each other.
    for (int i = 0; i < 38; ++i)
        EXPECT_NEAR (fresh->getParameters()[i]->getValue(), a->getParameters()[i]->getValue(), 1e-6f) << a->getParameters()[i]->getName (64);
}

TEST (Vst3State, RejectedStatesChangeNothingAndDirtyOnesAreCleaned)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    param (*p, "Size")->setValueNotifyingHost (0.2f);
    const auto other = stateBytes (*p); // grown below: were it read, the size would change
    param (*p, "Size")->setValueNotifyingHost (0.9f);
    const auto before = stateBytes (*p);

    const auto container = quarne::test::stateContainer;
    const juce::String good = "<QUARNE presetName=\"x\"/>";
    constexpr auto limit = (size_t) zelk::support::kMaxHostStateBytes;
    // Pads the state saved at Size 0.2 with empty elements until it is exactly the given size. If
    // any rejected entry were read, Size would move from 0.9 to 0.2 and the byte check would catch
    // it.
    const auto grown = [&] (size_t bytes) { return quarne::test::grownState (other, quarne::test::emptyElements (bytes - other.getSize())); };
    // The entries vary the container's header fields, its text, its total size and a binary
    // attribute. Each must leave the saved bytes unchanged.
    const juce::MemoryBlock rejected[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock (8, true),
        container (0x21324357, (juce::uint32) good.length(), good),
        container (0x21324356, 0, good),
        container (0x21324356, 0x80000010, good),
        container (0x21324356, 12, "not xml at all"),
        container (0x21324356, 17, "<OTHER a=\"1\"/>"),
        // Larger than any state: grown by one byte past the limit.
        grown (limit + 1),
        // A binary attribute claiming a block larger than memory.
        quarne::test::grownState (other, "<PARAM id=\"decay\" base64:v=\"-1.\"/>"),
    };
    // A state at the limit of plain markup, restored in this run: what each
    // is measured against (the host hands every byte over first).
    auto plainTarget = load();
    const auto plainAtLimit = grown (limit);
    // Restoring a plain state of exactly the limit size sets the time budget. Each rejected or
    // dirty state must cost less than three times this.
    const auto plainMs = quarne::test::plainCostMs ([&] { restoreBytes (*plainTarget, plainAtLimit); }, "a plain state at the limit", 3);

    for (const auto& bad : rejected)
    {
        const auto took = quarne::test::timedCall ([&] { restoreBytes (*p, bad); }, "state of " + std::to_string (bad.getSize()) + " bytes");
        EXPECT_LT (took.count(), 3.0 * plainMs) << bad.getSize() << " bytes: processor time in ms against " << plainMs
                                                << " for a plain state at the limit";
        EXPECT_EQ (stateBytes (*p), before) << bad.getSize();
    }

    // Dirty but accepted values: a path-like preset name, a user bank, non-numeric and
    // out-of-range values, and a second "mix" PARAM appended after the first.
    auto xml = stateXml (*p);
    xml->setAttribute ("presetName", "../../x");
    xml->setAttribute ("presetBank", "user");
    auto setValue = [&] (int index, const juce::String& value) { xml->getChildElement (index)->setAttribute ("value", value); };
    setValue (9, "nan");   // decay
    setValue (10, "1e9");  // preDelay
    setValue (11, "abc");  // size
    setValue (35, "-inf"); // width
    auto* duplicate = new juce::XmlElement ("PARAM");
    duplicate->setAttribute ("id", "mix");
    duplicate->setAttribute ("value", "nan");
    xml->addChildElement (duplicate);

    // Grown to the limit with elements no state defines: still read at once,
    // and what it does not define is not kept.
    juce::MemoryBlock dirty;
    juce::AudioProcessor::copyXmlToBinary (*xml, dirty);
    // Padded to exactly the limit, as asserted next, so the accepted state is as large as a state
    // may be.
    const auto atLimit = quarne::test::grownState (dirty, quarne::test::emptyElements (limit - dirty.getSize()));
    ASSERT_EQ (atLimit.getSize(), limit);
    const auto took = quarne::test::timedCall ([&] { restoreBytes (*p, atLimit); }, "state at the limit");
    EXPECT_LT (took.count(), 3.0 * plainMs) << "processor time in ms against " << plainMs << " for a plain state at the limit";

    // Each bad value must end as the finite display value named here. Size reads "0.0" for the
    // text "abc".
    EXPECT_EQ (text (*p, "Decay"), "2.50 s");
    EXPECT_EQ (text (*p, "Pre-Delay"), "500 ms");
    EXPECT_EQ (text (*p, "Size"), "0.0");
    EXPECT_EQ (text (*p, "Width"), "100 %");
    EXPECT_EQ (text (*p, "Mix"), "30 %") << "the first of two PARAMs counts";
    for (auto* q : p->getParameters())
        EXPECT_TRUE (std::isfinite (q->getValue())) << q->getName (64);

    auto saved = stateXml (*p);
    // The preset name is stored as given, and the restore still reports program 0 even though the
    // bank was set to user.
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "../../x");
    EXPECT_EQ (saved->getChildElement (11)->getStringAttribute ("value"), "0.0") << "no text written back";
    EXPECT_EQ (saved->getChildByName ("x"), nullptr);
    EXPECT_EQ (p->getCurrentProgram(), 0);
}

// Bytes that are no UTF-8 anywhere in a saved state: the load returns at
// once and the instance keeps everything it had.
TEST (Vst3State, StrayBytesInAStateReturnAtOnceAndChangeNothing)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    param (*p, "Size")->setValueNotifyingHost (0.9f);
    param (*p, "Morph")->setValueNotifyingHost (0.3f);
    const auto before = stateBytes (*p);
    // The text is the saved state without its 8-byte header and without its final byte, the
    // terminating zero that the rebuild below appends again.
    const std::string text (static_cast<const char*> (before.getData()) + 8, before.getSize() - 9);
    auto plainTarget = load();
    const auto plainMs = quarne::test::plainCostMs ([&] { restoreBytes (*plainTarget, before); }, "a good state");

    int loads = 0;
    for (const auto& at : quarne::test::stateInsertionPoints())
        for (const auto& stray : quarne::test::strayByteTable())
        {
            const auto damaged = quarne::test::insertStrayBytes (text, at, stray.bytes);
            ASSERT_FALSE (damaged.empty()) << at.what;
            const auto what = std::string (stray.what) + ", " + at.what;

            // Built byte by byte: a juce::String would repair the damage.
            juce::MemoryBlock bytes (before.getData(), 4);
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) damaged.size());
            bytes.append (&length, 4);
            bytes.append (damaged.data(), damaged.size());
            bytes.append ("", 1);

            const auto took = quarne::test::timedCall ([&] { restoreBytes (*p, bytes); }, what);
            // Each damaged state gets a looser budget than the other tests: twenty times the cost
            // of restoring a good state.
            EXPECT_LT (took.count(), 20.0 * plainMs) << what << ": processor time in ms against " << plainMs << " for a good state";
            EXPECT_EQ (stateBytes (*p), before) << what;
            ++loads;
        }

    // Requires more than 80 damaged states to have gone through the checks, so the tables of
    // insertion points and stray bytes cannot shrink unnoticed.
    EXPECT_GT (loads, 80);
}

// XML that the framework's parser reads otherwise than the plug-in's gate (a
// document type ended at its first '>', entities that expand forever,
// references to no character, markup hidden inside tags): it crashed or hung
// the host. Each is refused at once, and the instance keeps what it had.
TEST (Vst3State, HostileXmlReturnsAtOnceAndChangesNothing)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    param (*p, "Size")->setValueNotifyingHost (0.9f);
    const auto before = stateBytes (*p);
    auto plainTarget = load();
    const auto plainMs = quarne::test::plainCostMs ([&] { restoreBytes (*plainTarget, before); }, "a good state");

    for (const auto& h : quarne::test::hostileXmlTable ("QUARNE"))
    {
        const auto bytes = quarne::test::stateContainer (0x21324356, (juce::uint32) h.text.size(), h.text);
        // The timing and byte checks below run only for entries for which survivesInChild returns
        // true; every other entry is skipped.
        if (! quarne::test::survivesInChild ([&] { restoreBytes (*p, bytes); }, h.what, quarne::test::kHangLimit))
            continue;

        const auto took = quarne::test::leastCostMs (3, [] {}, [&] { restoreBytes (*p, bytes); }, h.what);
        // The budget is derived from the good state's cost, both state sizes and a factor of 10.
        EXPECT_LT (took, quarne::test::costLimitMs (plainMs, before.getSize(), bytes.getSize(), 10.0))
            << h.what << ": processor time in ms against " << plainMs << " for a good state";
        EXPECT_EQ (stateBytes (*p), before) << h.what;
    }
}
