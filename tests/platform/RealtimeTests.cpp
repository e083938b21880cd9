/*
 * Checks that a single processor block, plain or bypassed, makes no allocation and takes no lock.
 * This holds while MIDI learning is armed, a controller is bound, and the fade gate moves from a
 * pending request through holding to fading in.
 */
#include "AudioThreadProbe.h"
#include "Rig.h"

using platform_test::Rig;

// The audio hook, the MIDI scan (learning and bound controllers) and the fade
// gate in every state neither allocate nor lock.
TEST (PlatformRealtime, TheAudioPathNeitherAllocatesNorLocks)
{
    Rig rig;
    auto& map = rig.platform.midiLearn;
    // Arming before and after the restore sets up a scan that meets both a bound controller (CC 7
    // to decay) and a learning one.
    map.armLearn ("size");
    juce::ValueTree midiState ("MIDI");
    midiState.appendChild (juce::ValueTree ("CC", { { "cc", 7 }, { "param", "decay" } }), nullptr);
    map.restoreState (midiState);
    map.armLearn ("size");
    rig.block();

    rig.platform.runAction ([] {}, true); // a pending fade
    ASSERT_TRUE (rig.platform.isFadeRequestOpen());

    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < 64; ++i)
            rig.midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, (i * 7 + round) % 128, i % 128), i);

        const bool bypassed = round % 10 == 9;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (rig.buffer.getWritePointer (ch), 1.0f, 512);

        quarne::test::ProbeCounts counts;
        {
            quarne::test::AudioThreadProbe probe;
            if (bypassed)
                rig.processor.processBlockBypassed (rig.buffer, rig.midi);
            else
                rig.processor.processBlock (rig.buffer, rig.midi);
            counts = probe.counts();
        }
        rig.midi.clear();
        EXPECT_EQ (counts.allocations, 0u) << "block " << round;
        EXPECT_EQ (counts.locks, 0u) << "block " << round;

        if (round == 20)
            rig.platform.runPendingActions(); // holding, then fading in
    }

    EXPECT_GE (map.ccForParameter ("size"), 0);
}
