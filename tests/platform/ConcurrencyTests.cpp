#include "Rig.h"

#include "Patience.h"
#include "presets/PresetLists.h"
#include "services/Log.h"
#include "services/Settings.h"

#include <random>
#include <set>
#include <thread>

using platform_test::Rig;
using platform_test::runLoop;

namespace
{
    // Runs the message thread's share of a test until every thread has done
    // the work the test needs; a slow machine only makes it last longer. A
    // thread that stops working fails the test after a far deadline.
    bool turnUntil (const std::function<bool()>& done, const std::function<void()>& turn)
    {
        const auto stalled = juce::Time::getMillisecondCounterHiRes() + quarne::test::kStallMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > stalled)
                return false;
            turn();
        }
        return true;
    }
}

// An audio thread sends random controller messages (and now and then a
// bypassed block) while the message thread learns, cancels, forgets, clears
// and restores mappings, switches slots, steps, undoes, and a host thread
// automates with gestures and changes programs. Run under ThreadSanitizer.
TEST (PlatformConcurrency, AudioHostAndMessageThreadsShareOnlyAtomics)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    auto& map = platform.midiLearn;

    std::atomic<bool> running { true };
    std::atomic<int> audioBlocks { 0 }, hostChanges { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (7);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        while (running)
        {
            for (int i = 0; i < 16; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + (int) (rng() % 16), (int) (rng() % 128), (int) (rng() % 128)), i * 8);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 256);
            if (rng() % 16 == 0)
                rig.processor.processBlockBypassed (buffer, midi);
            else
                rig.processor.processBlock (buffer, midi);
            midi.clear();
            ++audioBlocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    std::thread host ([&]
    {
        std::mt19937 rng (11);
        auto& warp = rig.param ("warp");
        while (running)
        {
            warp.beginChangeGesture();
            warp.setValueNotifyingHost ((float) (rng() % 100) / 100.0f);
            warp.endChangeGesture();
            if (rng() % 50 == 0)
                rig.processor.setCurrentProgram ((int) (rng() % 153));
            ++hostChanges;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    const char* ids[] = { "size", "decay", "mix", "width", "space", "gate" };
    std::mt19937 rng (3);
    int messageTurns = 0;
    constexpr int kTurns = 500;
    const bool allWorked = turnUntil ([&] { return audioBlocks >= kTurns && hostChanges >= kTurns && messageTurns >= kTurns; }, [&]
    {
        const auto* id = ids[rng() % std::size (ids)];
        switch (rng() % 10)
        {
            case 0: map.armLearn (id); break;
            case 1: map.cancelLearn(); break;
            case 2: map.forget (id); break;
            case 3: map.clear(); break;
            case 4:
            {
                juce::ValueTree state ("MIDI");
                state.appendChild (juce::ValueTree ("CC", { { "cc", (int) (rng() % 120) }, { "param", id } }), nullptr);
                map.restoreState (state);
                break;
            }
            case 5: platform.selectSlot ((int) (rng() % 4)); break;
            case 6: platform.step (rng() % 2 == 0 ? 1 : -1); break;
            case 7: platform.undo(); break;
            case 8: platform.redo(); break;
            default: map.getMappings(); break;
        }
        ++messageTurns;
        runLoop (2);
    });

    running = false;
    audio.join();
    host.join();
    runLoop (50);
    EXPECT_TRUE (allWorked) << "a thread stalled: " << audioBlocks.load() << " audio blocks, " << hostChanges.load()
                            << " host changes, " << messageTurns << " message thread turns";

    // Every binding is still one controller to one parameter.
    std::set<juce::String> bound;
    for (const auto& [number, id] : map.getMappings())
    {
        EXPECT_LT (number, 120);
        EXPECT_TRUE (bound.insert (id).second) << id;
    }
}

// Host state saved and restored from a host thread while the message thread
// runs its timer and queued changes.
TEST (PlatformConcurrency, StateCallsFromAHostThread)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    std::atomic<bool> running { true };
    std::atomic<int> threadsDone { 0 }, audioBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.clear();
            rig.processor.processBlock (buffer, midi);
            ++audioBlocks;
            std::this_thread::sleep_for (std::chrono::microseconds (800));
        }
        ++threadsDone;
    });

    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        juce::MemoryBlock state;
        while (running)
        {
            rig.processor.getStateInformation (state);
            rig.processor.setStateInformation (state.getData(), (int) state.getSize());
            ++restores;
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        ++threadsDone;
    });

    int i = 0;
    const bool allWorked = turnUntil ([&] { return restores >= 80 && audioBlocks >= 300 && i >= 250; }, [&]
    {
        switch (i++ % 3)
        {
            case 0: platform.step (1); break;
            case 1: platform.selectSlot (i % 4); break;
            default: platform.undo(); break;
        }
        runLoop (3);
    });

    // A restore from the host thread waits for the message thread, so the
    // loop keeps turning until both threads have finished.
    running = false;
    EXPECT_TRUE (platform_test::waitFor ([&] { return threadsDone.load() == 2; }, quarne::test::kStallMs));
    audio.join();
    host.join();
    EXPECT_TRUE (allWorked) << "a thread stalled: " << restores.load() << " restores, " << audioBlocks.load() << " audio blocks, "
                            << i << " message thread turns";
}

// The message thread loads presets (each one remembered in the recent list)
// and reads the preset lists while a job thread writes settings as the update
// check does and another thread logs. Every settings change is a
// read-modify-write under the writers' lock; readers never wait for it.
TEST (PlatformConcurrency, PresetListsWhileOtherThreadsWriteSettingsAndLog)
{
    platform_test::resetPresets();
    zelk::settings::modify ([] (juce::PropertiesFile& f) { f.removeValue ("jobWrites"); });
    Rig rig;
    auto& platform = rig.platform;
    std::atomic<bool> running { true };
    std::atomic<int> jobWrites { 0 }, logLines { 0 };

    std::thread job ([&]
    {
        while (running)
        {
            zelk::settings::modify ([] (juce::PropertiesFile& f) { f.setValue ("jobWrites", f.getIntValue ("jobWrites") + 1); });
            ++jobWrites;
            zelk::settings::reloadIfChanged();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread logger ([&]
    {
        for (int i = 0; running; ++i)
        {
            zelk::support::writeLogLine ("line " + juce::String (i));
            ++logLines;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    int i = 0;
    const bool allWorked = turnUntil ([&] { return jobWrites >= 200 && logLines >= 200 && i >= 200; }, [&]
    {
        platform.step (1);
        sotrand::presets::setFavourite (sotrand::presets::presetKey (false, platform.currentName()), i++ % 2 == 0);
        EXPECT_LE (sotrand::presets::recent().size(), sotrand::presets::kMaxRecentPresets);
        sotrand::presets::favourites();
        runLoop (2);
    });

    running = false;
    job.join();
    logger.join();
    EXPECT_TRUE (allWorked) << "a thread stalled: " << jobWrites.load() << " settings writes, " << logLines.load() << " log lines, "
                            << i << " message thread turns";

    zelk::settings::release();
    EXPECT_EQ (zelk::settings::get()->getIntValue ("jobWrites"), jobWrites.load()) << "no change lost";
}
