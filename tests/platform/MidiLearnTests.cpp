/*
 * Drives the MIDI learn map through a test rig: a parameter is armed, a controller message passes
 * through an audio block, and then the binding and the value it carries are checked. Values taken
 * on the audio thread wait until applyPending is called or a timer runs. Each test therefore
 * either calls applyPending itself or waits for the timer. HostLog records what the host hears of
 * one parameter. ChangeCounter counts change broadcasts, which arrive only once posted messages
 * are delivered.
 */
#include "Rig.h"

using platform_test::Rig;
using platform_test::waitFor;

namespace
{
    // Builds a controller message. A bound controller turns its value byte into value / 127, so 64
    // gives 64/127.
    juce::MidiMessage cc (int channel, int controller, int value)
    {
        return juce::MidiMessage::controllerEvent (channel, controller, value);
    }

    // What the host hears of one parameter: gestures and values in order.
    struct HostLog : juce::AudioProcessorListener
    {
        // Registers on construction and unregisters on destruction, so the log must not outlive
        // the processor it listens to.
        HostLog (juce::AudioProcessor& p, int index) : processor (p), watched (index) { processor.addListener (this); }
        ~HostLog() override { processor.removeListener (this); }

        // Values are kept as text with five decimals so the log compares as strings; a value of 1
        // becomes "value 1.00000".
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
        {
            if (index == watched)
                events.add ("value " + juce::String (v, 5));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (index == watched)
                events.add ("begin");
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            if (index == watched)
                events.add ("end");
        }

        juce::AudioProcessor& processor;
        int watched;
        // Order matters: a learnt change is expected as begin, value, end.
        juce::StringArray events;
    };

    struct ChangeCounter : juce::ChangeListener
    {
        // Same pairing of add and remove as HostLog. The count rises only when posted messages are
        // delivered.
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };

    // Index in the learn map's own numbering. HostLog uses it as the host's parameter index, so
    // the two numberings are expected to match.
    int indexOf (Rig& rig, const char* id) { return rig.platform.midiLearn.indexOfParameter (id); }
}

// Controllers 0 to 119 are learnt on any channel. Numbers 120 and up are channel-mode messages:
// they bind nothing and leave learning armed.
TEST (MidiLearn, LearnsControllersZeroTo119OnAnyChannel)
{
    struct Case { int channel, controller; bool learnt; };
    const Case cases[] = {
        { 10, 7, true }, { 1, 0, true }, { 16, 119, true }, { 3, 64, true },
        { 1, 120, false }, { 5, 121, false }, { 1, 123, false }, { 1, 127, false },
    };

    for (const auto& c : cases)
    {
        // A fresh rig per case, so no earlier binding or armed state carries over.
        Rig rig;
        auto& map = rig.platform.midiLearn;
        map.armLearn ("size");
        EXPECT_EQ (map.learningParameterId(), "size");

        rig.midi.addEvent (cc (c.channel, c.controller, 100), 0);
        rig.block();

        // A parameter with no controller answers -1.
        EXPECT_EQ (map.ccForParameter ("size"), c.learnt ? c.controller : -1) << c.channel << "/" << c.controller;
        EXPECT_EQ (map.learningParameterId().isEmpty(), c.learnt) << "a channel-mode message leaves learning armed";
    }
}

TEST (MidiLearn, ABindingAnswersItsControllerOnEveryChannelAndShortEventsAreIgnored)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    map.armLearn ("size");
    // Learnt on channel 10 with value 0. applyPending then moves that value before the per-channel
    // checks start.
    rig.midi.addEvent (cc (10, 7, 0), 0);
    rig.block();
    map.applyPending();
    ASSERT_EQ (map.ccForParameter ("size"), 7);

    struct Case { int value; float normalised; };
    // Each value maps as value / 127: 127 gives 1, 64 gives about 0.504, and 0 gives 0.
    for (const auto& c : { Case { 127, 1.0f }, Case { 64, 64.0f / 127.0f }, Case { 0, 0.0f } })
    {
        rig.midi.addEvent (cc (1, 7, c.value), 0);
        rig.block();
        // applyPending returns how many waiting values it applied; one bound message gives 1.
        EXPECT_EQ (map.applyPending(), 1);
        EXPECT_FLOAT_EQ (rig.normalised ("size"), c.normalised) << c.value;
    }

    // A controller status byte with no value byte. It is too short to read, so it must set
    // nothing.
    const juce::uint8 shortEvent[] = { 0xb0, 7 };
    rig.midi.addEvent (shortEvent, 2, 0);
    rig.midi.addEvent (cc (1, 8, 90), 1); // not bound
    rig.block();
    // Neither the short event nor the unbound controller 8 leaves anything to apply, so size stays
    // at 0 from the last case.
    EXPECT_EQ (map.applyPending(), 0);
    EXPECT_EQ (rig.normalised ("size"), 0.0f);
}

// Learning a new controller for a parameter replaces its old one. Learning a controller that is
// already bound moves it away from its old parameter.
TEST (MidiLearn, EachParameterHasOneControllerAndEachControllerOneParameter)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    auto learn = [&] (const char* id, int controller)
    {
        map.armLearn (id);
        rig.midi.addEvent (cc (1, controller, 10), 0);
        rig.block();
        map.applyPending();
    };

    learn ("size", 21);
    learn ("size", 20);
    EXPECT_EQ (map.ccForParameter ("size"), 20);
    // getMappings lists controller and parameter id pairs ordered by controller, as the later
    // expectation with 3 before 20 shows.
    EXPECT_EQ (map.getMappings(), (std::vector<std::pair<int, juce::String>> { { 20, "size" } }));

    learn ("decay", 20);
    EXPECT_EQ (map.ccForParameter ("size"), -1);
    EXPECT_EQ (map.ccForParameter ("decay"), 20);

    learn ("mix", 3);
    EXPECT_EQ (map.getMappings(), (std::vector<std::pair<int, juce::String>> { { 3, "mix" }, { 20, "decay" } }));

    map.forget ("mix");
    map.forget ("width"); // nothing bound: nothing happens
    EXPECT_EQ (map.getMappings(), (std::vector<std::pair<int, juce::String>> { { 20, "decay" } }));

    // Arming an unknown id arms nothing.
    map.armLearn ("noSuchParameter");
    EXPECT_TRUE (map.learningParameterId().isEmpty());
    EXPECT_EQ (map.ccForParameter ("noSuchParameter"), -1);
}

TEST (MidiLearn, TheTimerAppliesValuesInsideAGestureAndSkipsValuesAlreadyThere)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    // Listens to size before anything is learnt, so the first learnt gesture is captured.
    HostLog log (rig.processor, indexOf (rig, "size"));

    // The message that completes learning also sets the parameter.
    map.armLearn ("size");
    rig.midi.addEvent (cc (2, 30, 127), 0);
    rig.block();
    // The timer applies the value, not this call, so the test waits until the log fills.
    ASSERT_TRUE (waitFor ([&] { return ! log.events.isEmpty(); }));
    EXPECT_EQ (log.events, (juce::StringArray { "begin", "value 1.00000", "end" }));
    EXPECT_EQ (rig.normalised ("size"), 1.0f);

    // The same value again: nothing to record.
    log.events.clear();
    rig.midi.addEvent (cc (2, 30, 127), 0);
    rig.block();
    // runTimers lets the timer run. Since size is already at 1, no gesture or value may reach the
    // host.
    ASSERT_TRUE (quarne::test::runTimers (100));
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ").toStdString();

    // Several values in one block: the last one counts.
    rig.midi.addEvent (cc (2, 30, 5), 0);
    // Two values for one controller in one block: only 64 is applied, after the earlier 5.
    rig.midi.addEvent (cc (2, 30, 64), 100);
    rig.block();
    ASSERT_TRUE (waitFor ([&] { return ! log.events.isEmpty(); }));
    EXPECT_EQ (log.events, (juce::StringArray { "begin", "value " + juce::String (64.0f / 127.0f, 5), "end" }));

    // Learnt values start no undo step of their own.
    EXPECT_FALSE (rig.processor.undoManager.getUndoDescription().startsWith ("Preset"));
}

// space has three steps. 70/127 is about 0.55, nearest the middle step, whose plain value is 1 and
// normalised value 0.5.
TEST (MidiLearn, SteppedParametersLandOnTheirSteps)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    map.armLearn ("space");
    rig.midi.addEvent (cc (1, 40, 70), 0); // 70/127 of three choices: the middle one
    rig.block();
    map.applyPending();
    EXPECT_EQ (rig.plain ("space"), 1.0f);
    EXPECT_EQ (rig.normalised ("space"), 0.5f);
}

TEST (MidiLearn, ValuesWaitingWhenTheMapIsClearedOrRestoredAreDropped)
{
    // Each way of changing the map must drop a value that was waiting for the old binding. The
    // three ways are a restore, a clear, or forgetting decay, and each is followed by a restore.
    for (const char* how : { "restore", "clear", "forget" })
    {
        SCOPED_TRACE (how);
        Rig rig;
        auto& map = rig.platform.midiLearn;
        map.armLearn ("decay");
        rig.midi.addEvent (cc (1, 7, 0), 0);
        rig.block();
        map.applyPending();

        const auto sizeBefore = rig.normalised ("size");
        // This value is taken on the audio thread and waits, bound to decay, until applyPending.
        rig.midi.addEvent (cc (1, 7, 127), 0); // arrives for "decay"
        rig.block();

        if (juce::String (how) == "clear")
            map.clear();
        else if (juce::String (how) == "forget")
            map.forget ("decay");

        // Controller 7 now drives size.
        juce::ValueTree midi ("MIDI");
        midi.appendChild (juce::ValueTree ("CC", { { "cc", 7 }, { "param", "size" } }), nullptr);
        // The restore runs in every case, so controller 7 is bound to size by the time the waiting
        // value is looked at.
        map.restoreState (midi);

        map.applyPending();
        EXPECT_EQ (rig.normalised ("size"), sizeBefore) << "the old value for decay must not land on size";
        // decay did not reach 1, so the dropped value landed on neither parameter.
        EXPECT_LT (rig.normalised ("decay"), 1.0f);
    }
}

// A restore keeps only entries whose controller reads as a number from 0 to 119 and whose
// parameter exists; for duplicates the later entry wins. Traced: 120, "abc", -1 and the unknown id
// fall away, size ends on 12, controller 5 on duck, and the text "64" counts as 64.
TEST (MidiLearn, StateRoundTripAndWhatARestoreSkips)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    ChangeCounter changes (map);

    juce::ValueTree midi ("MIDI");
    const std::pair<juce::var, juce::var> entries[] = {
        { 7, "decay" }, { 120, "size" }, { 3, "noSuchParameter" }, { "abc", "mix" }, { -1, "width" },
        { 11, "size" }, { 12, "size" }, // the later one wins
        { 5, "gate" }, { 5, "duck" },   // the same controller: the later one wins
        { "64", "warp" },
    };
    for (const auto& [number, id] : entries)
        midi.appendChild (juce::ValueTree ("CC", { { "cc", number }, { "param", id } }), nullptr);
    map.restoreState (midi);

    const std::vector<std::pair<int, juce::String>> expected { { 5, "duck" }, { 7, "decay" }, { 12, "size" }, { 64, "warp" } };
    EXPECT_EQ (map.getMappings(), expected);

    // saveState writes one CC child per binding in controller order, so child 0 is controller 5.
    const auto saved = map.saveState();
    EXPECT_TRUE (saved.hasType ("MIDI"));
    ASSERT_EQ (saved.getNumChildren(), 4);
    EXPECT_EQ ((int) saved.getChild (0).getProperty ("cc"), 5);
    EXPECT_EQ (saved.getChild (0).getProperty ("param").toString(), "duck");

    map.clear();
    EXPECT_TRUE (map.getMappings().empty());
    map.restoreState (saved);
    EXPECT_EQ (map.getMappings(), expected);

    map.armLearn ("mix");
    // Restoring from an empty tree clears the bindings and also cancels an armed learn.
    map.restoreState ({}); // no MIDI child: nothing bound, nothing armed
    EXPECT_TRUE (map.getMappings().empty());
    EXPECT_TRUE (map.learningParameterId().isEmpty());

    // Change messages are posted, so they are counted only after delivery.
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_GE (changes.count, 1);
}

TEST (MidiLearn, ArmingAndCancellingAnnounceChanges)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    ChangeCounter changes (map);

    // cancelLearn with nothing armed posts nothing; arming and cancelling each post one message.
    map.cancelLearn(); // nothing armed: no message
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (changes.count, 0);

    map.armLearn ("mix");
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (changes.count, 1);
    map.cancelLearn();
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (changes.count, 2);
    // parameterIdAt returns an empty id for an index out of range and round-trips with
    // indexOfParameter.
    EXPECT_EQ (map.parameterIdAt (-1), "");
    EXPECT_EQ (map.parameterIdAt (1000), "");
    EXPECT_EQ (map.parameterIdAt (map.indexOfParameter ("mix")), "mix");

    // A binding learnt on the audio thread is announced by the next tick.
    map.armLearn ("mix");
    ASSERT_TRUE (quarne::test::deliverPosted());
    const auto before = changes.count;
    // A controller below 120 completes the armed learn on the audio thread. The change message for
    // the new binding waits for the next timer tick.
    rig.midi.addEvent (cc (1, 1, 1), 0);
    rig.block();
    ASSERT_TRUE (quarne::test::runTimers (100));
    EXPECT_GT (changes.count, before);
}
