/*
 * Helpers drive a processor the way a host and its message thread would. A Rig prepares the
 * processor, feeds it blocks of ones, and interleaves those blocks with the message loop. The free
 * functions pump the loop and clear the preset state between tests.
 */
#include "Rig.h"

#include "presets/UserPresets.h"
#include "services/Settings.h"

namespace platform_test
{
void runLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool waitFor (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    // The condition is checked before each pump, so one that already holds returns true at once;
    // between checks the loop runs for 2 ms.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        runLoop (2);
    }
    return true;
}

void resetPresets()
{
    sotrand::presets::presetFolder().deleteRecursively();
    zelk::settings::modify ([] (juce::PropertiesFile& f)
    {
        for (const char* key : { "favourites", "recentPresets", "hiddenPresets", "showHiddenPresets" })
            f.removeValue (key);
    });
}

Rig::Rig (double rate, int blockSize)
    : platform (processor.platform), buffer (2, blockSize)
{
    set ("space", 2.0f);
    set ("layers", 0.0f);
    processor.setRateAndBufferSizeDetails (rate, blockSize); // as every host does first
    processor.prepareToPlay (rate, blockSize);
    [[maybe_unused]] const auto flushed = processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();
    midi.ensureSize (4096);
}

juce::RangedAudioParameter& Rig::param (const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        // The test aborts here instead of returning, since a reference has nothing to fall back
        // to.
        std::abort();
    }
    return *p;
}

void Rig::set (const char* id, float plain)
{
    auto& p = param (id);
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

float Rig::plain (const char* id)
{
    auto& p = param (id);
    return p.convertFrom0to1 (p.getValue());
}

const juce::AudioBuffer<float>& Rig::block (bool bypassed)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, buffer.getNumSamples());

    if (bypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
    // Clearing the MIDI afterwards keeps events a test added confined to the one block they were
    // meant for.
    midi.clear();
    return buffer;
}

void Rig::play (int milliseconds, const std::function<void (const juce::AudioBuffer<float>&)>& onBlock)
{
    playUntil ([] { return false; }, milliseconds, onBlock);
}

bool Rig::playUntil (const std::function<bool()>& condition, int milliseconds,
                     const std::function<void (const juce::AudioBuffer<float>&)>& onBlock)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (condition())
            return true;
        const auto& out = block();
        if (onBlock)
            onBlock (out);
        runLoop (1);
    }
    // One last check after the deadline, so a condition met by the final block still counts as
    // success.
    return condition();
}
}
