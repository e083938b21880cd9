/*
 * Checks the platform's change queue, fade gate, programs and identity through the test rig.
 * runAction either runs an action at once or queues it behind a fade. It queues when audio is live
 * and a fade is wished, and then raises the fade gate's request counter. The audio blocks fade to
 * silence, the queued actions run on the message thread, and the gate rises again. The gate's
 * counters and the queue length are read directly to tell which path was taken. Programs map onto
 * the factory preset list, and identity changes are announced by posted change messages and to the
 * host.
 */
#include "Rig.h"

#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "services/UpdateChecker.h"

#include <thread>
#include <type_traits>

using platform_test::Rig;
using platform_test::waitFor;

namespace
{
    // Makes slot B hold another decay, back in slot A, so that selecting B
    // is a faded change.
    void prepareSlotB (Rig& rig, float decayInB)
    {
        // With no audio running, a slot switch lands at once. So decay is set inside slot B, and
        // returning to A leaves B holding the other decay.
        rig.platform.selectSlot (1);
        rig.set ("decay", decayInB);
        rig.platform.selectSlot (0);
        // Delivers the announcements these switches posted, so later counters start clean.
        quarne::test::deliverPosted();
    }
}

// Each case leaves the platform with no reason to fade. So even an action that asks for a fade
// runs inside runAction, and no fade is requested.
TEST (PlatformQueue, ActionsRunAtOnceWhenNoAudioIsLive)
{
    struct Case { const char* what; std::function<void (Rig&)> setUp; };
    const Case cases[] = {
        { "no audio yet", [] (Rig&) {} },
        { "audio stopped", [] (Rig& r) { r.block(); juce::Thread::sleep (120); } },
        { "offline render", [] (Rig& r) { r.processor.setNonRealtime (true); r.block(); } },
        { "bypass parameter", [] (Rig& r) { r.set ("bypass", 1.0f); r.block(); } },
        { "bypassed blocks", [] (Rig& r) { r.block (true); } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        c.setUp (rig);
        // shouldFade must be false in each case, or the action below would be queued.
        EXPECT_FALSE (rig.platform.shouldFade()) << c.what;

        int ran = 0;
        rig.platform.runAction ([&] { ++ran; }, true);
        EXPECT_EQ (ran, 1) << c.what;
        // request counts fades asked of the gate; 0 means the action went straight through.
        EXPECT_EQ (rig.platform.fadeGate.request.load(), 0) << c.what;
    }

    // With live audio a fade would be wished, but an action passed false still runs at once.
    Rig live;
    live.block();
    EXPECT_TRUE (live.platform.shouldFade());
    int ran = 0;
    live.platform.runAction ([&] { ++ran; }, false);
    EXPECT_EQ (ran, 1) << "no fade wished";
}

// At the rig's rate 5 ms is 240 samples, 10 ms is 480, and 1440 samples are a 30 ms hold. The
// output must fall to silence within 240 samples of the call. It then stays silent until 1440
// samples past the block where the change landed, and rises back to full level over exactly 480
// samples.
TEST (PlatformQueue, AFadedSlotSwitchFallsHoldsAndRisesAroundTheChange)
{
    Rig rig;
    prepareSlotB (rig, 9.0f);

    std::vector<float> out;
    int appliedAtSample = -1;
    // Thirty blocks of 512 samples at full level before the switch; only channel 0 is kept.
    rig.play (30, [&] (const juce::AudioBuffer<float>& b) { out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + 512); });
    // Index of the first sample rendered after the switch is asked for.
    const auto calledAtSample = (int) out.size();

    rig.platform.selectSlot (1);
    // With audio live, the switch is queued behind a fade instead of landing at once.
    EXPECT_EQ (rig.platform.currentSlot(), 0) << "waits for the fade";
    EXPECT_EQ (rig.platform.numQueuedActions(), 1);

    rig.playUntil ([&] { return out.size() > (size_t) calledAtSample + 20000; }, quarne::test::kStallMs, [&] (const juce::AudioBuffer<float>& b)
    {
        // Set before the block is appended, so appliedAtSample is the index of the first sample
        // rendered with slot B current.
        if (appliedAtSample < 0 && rig.platform.currentSlot() == 1)
            appliedAtSample = (int) out.size(); // the first block after the change landed
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + 512);
    });

    ASSERT_GT (appliedAtSample, 0);
    // The change landed under the first fade request, before the gate gave up on it.
    EXPECT_EQ (rig.platform.fadeGate.request.load(), 1) << "landed under the first fade";
    EXPECT_NE (rig.platform.fadeGate.givenUp.load(), 1) << "before the gate gave up waiting";
    EXPECT_NEAR (rig.plain ("decay"), 9.0f, 1e-4f);

    const auto firstFading = calledAtSample;
    EXPECT_LT (out[(size_t) firstFading], 1.0f);
    int firstSilent = firstFading;
    // Walks forward from the first fading sample to the first exact zero.
    while (out[(size_t) firstSilent] > 0.0f)
        ++firstSilent;
    EXPECT_LE (firstSilent + 1 - firstFading, 240) << "falls within 5 ms";
    EXPECT_LE (firstSilent + 1, appliedAtSample) << "silent before the change lands";

    // Every sample from the first silent one through the 30 ms hold after the change is exactly
    // zero.
    for (int i = firstSilent; i < appliedAtSample + 1440; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "held silent at " << i << " called " << calledAtSample << " applied " << appliedAtSample << " first silent " << firstSilent;
    EXPECT_GT (out[(size_t) appliedAtSample + 1440], 0.0f);

    int fullyOpen = appliedAtSample + 1440;
    // Counts the samples of the rise until the level is back at 1.
    while (out[(size_t) fullyOpen] < 1.0f)
        ++fullyOpen;
    EXPECT_EQ (fullyOpen + 1 - (appliedAtSample + 1440), 480) << "rises in 10 ms";
}

// Actions that ask for a fade while one is pending share that fade and run in the order given. An
// action that asks for no fade still waits behind them, so it cannot overtake.
TEST (PlatformQueue, ActionsWaitingForOneFadeRunInOrderUnderIt)
{
    Rig rig;
    rig.play (20);

    std::vector<int> order;
    rig.platform.runAction ([&] { order.push_back (1); }, true);
    rig.platform.runAction ([&] { order.push_back (2); }, true);
    rig.platform.runAction ([&] { order.push_back (3); }, false); // a copy: waits behind them
    EXPECT_TRUE (order.empty());
    EXPECT_EQ (rig.platform.fadeGate.request.load(), 1) << "one fade for all";
    EXPECT_EQ (rig.platform.numQueuedActions(), 3);

    ASSERT_TRUE (rig.playUntil ([&] { return order.size() == 3; }));
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
    // applied counts fades under which queued actions ran: one for all three.
    EXPECT_EQ (rig.platform.fadeGate.applied.load(), 1);
    EXPECT_FALSE (rig.platform.isFadeRequestOpen());

    // An action that asks for another change runs it in the same pass.
    order.clear();
    // The inner runAction is called while the queue runs. It raises the request counter to 2, and
    // its action runs in the same pass as the outer one.
    rig.platform.runAction ([&]
    {
        order.push_back (1);
        rig.platform.runAction ([&] { order.push_back (2); }, true);
    }, true);
    ASSERT_TRUE (rig.playUntil ([&] { return order.size() == 2; }));
    EXPECT_EQ (rig.platform.fadeGate.request.load(), 2);
}

// Audio plays 20 blocks and then stops. The waiting action must still run once the platform no
// longer sees live audio.
TEST (PlatformQueue, AChangeLandsWhenAudioStopsWhileItWaits)
{
    Rig rig;
    rig.play (20);
    bool ran = false;
    rig.platform.runAction ([&] { ran = true; }, true);
    ASSERT_FALSE (ran);

    ASSERT_TRUE (waitFor ([&] { return ran; }));
    EXPECT_FALSE (rig.platform.isFadeRequestOpen());
}

// Here the message thread does not run the queue while the gate is silent, so the gate gives up
// and reopens on its own. The waiting action must then not run at full level but wait for a second
// fade.
TEST (PlatformQueue, AChangeAfterTheGateGaveUpFadesAgainInsteadOfClicking)
{
    Rig rig;
    rig.play (20);

    float gainWhenRun = -1.0f;
    // Records the gate gain at the moment the action runs; -1 marks that it has not run.
    rig.platform.runAction ([&] { gainWhenRun = rig.platform.fadeGate.gain.load(); }, true);

    // The message thread stalls: 30 blocks (320 ms of audio) with no timer.
    for (int i = 0; i < 30; ++i)
        rig.block();
    // givenUp equal to request means the gate abandoned the current fade request.
    ASSERT_EQ (rig.platform.fadeGate.givenUp.load(), rig.platform.fadeGate.request.load()) << "the gate came back on its own";
    // The last sample of the last block is back at full level.
    ASSERT_EQ (rig.buffer.getSample (0, 511), 1.0f);
    ASSERT_LT (gainWhenRun, 0.0f);

    ASSERT_TRUE (rig.playUntil ([&] { return gainWhenRun >= 0.0f; }));
    // The action ran with the gate fully closed.
    EXPECT_EQ (gainWhenRun, 0.0f) << "the change landed in silence";
    EXPECT_EQ (rig.platform.fadeGate.request.load(), 2) << "by a second fade";
}

// Host programs are the 153 factory presets, indices 0 to 152. Any other index has an empty name
// and is ignored by setCurrentProgram.
TEST (PlatformPrograms, ProgramsAreTheFactoryList)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    EXPECT_EQ (platform.numPrograms(), 153);
    EXPECT_EQ (rig.processor.getNumPrograms(), 153);

    // Program names carry the category before " - ", while currentName holds only the preset's own
    // name.
    const std::pair<int, const char*> names[] = {
        { 0, "Init" }, { 1, "Drums - Tight Kit Room" }, { 39, "Vocals - Vocal Hall" }, { 152, "FX - Freeze Shimmer" },
        { 153, "" }, { -1, "" },
    };
    for (const auto& [index, text] : names)
        EXPECT_EQ (platform.programName (index), juce::String (text)) << index;

    platform.setCurrentProgram (-1);
    platform.setCurrentProgram (153);
    // Both out-of-range calls left program 0, Init, current.
    EXPECT_EQ (platform.currentProgram(), 0);
    EXPECT_EQ (platform.currentName(), "Init");

    // On the message thread a program change loads at once (no live audio).
    rig.processor.setCurrentProgram (1);
    EXPECT_EQ (platform.currentProgram(), 1);
    EXPECT_EQ (platform.currentName(), "Tight Kit Room");
    EXPECT_EQ (platform.currentSource(), sotrand::factory);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
    // Program changes from the host are not added to the recent list.
    EXPECT_TRUE (sotrand::presets::recent().isEmpty()) << "host program changes are not recent picks";

    // From another thread it is posted to the message thread.
    std::thread host ([&] { rig.processor.setCurrentProgram (39); });
    host.join();
    EXPECT_EQ (platform.currentProgram(), 1);
    ASSERT_TRUE (waitFor ([&] { return platform.currentProgram() == 39; }));
    EXPECT_EQ (platform.currentName(), "Vocal Hall");
}

// setUiSize stores non-positive sizes as 0 and clamps the rest to 0.75 to 2. So 0.5 becomes 0.75,
// 3 becomes 2, and 1.25 stays.
TEST (PlatformIdentity, ScaleAndCopyLabel)
{
    Rig rig;
    auto& platform = rig.platform;

    for (const auto& [given, stored] : { std::pair { 0.5f, 0.75f }, { 3.0f, 2.0f }, { -1.0f, 0.0f }, { 1.25f, 1.25f }, { 0.0f, 0.0f } })
    {
        platform.setUiSize (given);
        EXPECT_EQ (platform.uiSize.load(), stored) << given;
    }

    const juce::String arrow (juce::CharPointer_UTF8 (" \xe2\x86\x92 "));
    // Slots pair as A with B and C with D. The label names the current slot first and its partner
    // second.
    const std::pair<int, juce::String> labels[] = { { 0, "A" + arrow + "B" }, { 1, "B" + arrow + "A" }, { 2, "C" + arrow + "D" }, { 3, "D" + arrow + "C" } };
    for (const auto& [slot, label] : labels)
    {
        platform.selectSlot (slot);
        EXPECT_EQ (platform.copyLabel(), label) << slot;
    }
}

// Both setIdentity calls post a change message; the second argument decides whether the host hears
// of a program change. A factory identity maps to its program index, 39 for Vocal Hall, and a user
// identity to program 0.
TEST (PlatformIdentity, IdentityChangesAreAnnouncedAndReachTheHost)
{
    Rig rig;
    struct Counter : juce::ChangeListener, juce::AudioProcessorListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { programChanges += d.programChanged ? 1 : 0; }
        int changes = 0, programChanges = 0;
    } counter;
    rig.platform.broadcaster.addChangeListener (&counter);
    rig.processor.addListener (&counter);

    rig.platform.setIdentity ({ "Vocal Hall", sotrand::factory, 0 }, true);
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.programChanges, 1);
    EXPECT_EQ (rig.platform.currentProgram(), 39);

    rig.platform.setIdentity ({ "Vocal Hall", sotrand::user, 0 }, false);
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_EQ (counter.changes, 2);
    EXPECT_EQ (counter.programChanges, 1) << "not told";
    EXPECT_EQ (rig.platform.currentProgram(), 0) << "a user preset is no program";

    rig.platform.broadcaster.removeChangeListener (&counter);
    rig.processor.removeListener (&counter);
}

// Modes at the Platform's edges are their own types: no integer stands in for
// them by accident, and the numbers and names others rely on stay as they were.
TEST (PlatformTypes, ModesAreScopedAndKeepTheirNumbersAndNames)
{
    // Scoped enums: no implicit conversion to or from int in either direction.
    static_assert (! std::is_convertible_v<sotrand::PresetSource, int>);
    static_assert (! std::is_convertible_v<int, sotrand::PresetSource>);
    static_assert (! std::is_convertible_v<sotrand::presets::SaveResult, int>);
    static_assert (! std::is_convertible_v<zelk::online::UpdateState, int>);

    // Explicit casts expose the underlying number each enumerator must keep.
    static_assert ((int) sotrand::factory == 0 && (int) sotrand::user == 1 && (int) sotrand::file == 2);
    static_assert ((int) sotrand::presets::saved == 0 && (int) sotrand::presets::exists == 1
                   && (int) sotrand::presets::noLegalName == 2 && (int) sotrand::presets::writeFailed == 3);
    static_assert ((int) zelk::online::kNotChecked == 0 && (int) zelk::online::kUpToDate == 1
                   && (int) zelk::online::kUpdateFound == 2 && (int) zelk::online::kCheckFailed == 3);

    struct Case { sotrand::PresetSource source; const char* name; };
    for (const auto& c : { Case { sotrand::factory, "factory" }, Case { sotrand::user, "user" }, Case { sotrand::file, "file" } })
    {
        EXPECT_EQ (sotrand::presetSourceName (c.source), c.name);
        EXPECT_EQ (sotrand::presetSourceFromName (c.name), c.source);
    }
    // An unknown name falls back to factory; a digit string is not read as the enumerator's
    // number.
    EXPECT_EQ (sotrand::presetSourceFromName ("1"), sotrand::factory) << "a number is no source name";
}
