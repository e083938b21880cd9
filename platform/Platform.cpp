/*
 * Runs the platform's action queue, identity, host programs and audio-block bookkeeping. runAction
 * either runs a change at once or queues it. When audio is live it opens a fade request, raising
 * FadeGate::request and polling from the timer every 2 ms. Once the gate reports silence, or audio
 * stops or the wait times out, the queued actions run and the request is closed by storing
 * FadeGate::applied, which lets the gate fade back in. onAudioBlock records block timing and
 * bypass on the audio thread; shouldFade and the timer read them to decide whether a fade can
 * happen at all.
 */
#include "platform/Platform.h"

#include "presets/FactoryBank.h"

namespace sotrand
{
namespace
{
    // Timer periods in milliseconds: a slow idle rate, and a fast poll while a fade request is
    // open.
    constexpr int kIdleInterval = 33;
    constexpr int kFadeWaitInterval = 2;

    // After this many fades that the gate gave up on, a change lands unfaded:
    // a message thread that stalls every time must not hold it back for ever.
    constexpr int kMaxRefades = 4;

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    juce::AudioProcessor::ChangeDetails programChanged()
    {
        return juce::AudioProcessor::ChangeDetails().withProgramChanged (true);
    }
}

juce::String presetSourceName (PresetSource s)
{
    // Any value not listed falls through to "factory".
    switch (s)
    {
        case user: return "user";
        case file: return "file";
        case factory: break;
    }
    return "factory";
}

PresetSource presetSourceFromName (const juce::String& text)
{
    // Any other text, including an empty one, reads as factory.
    if (text == "user")
        return user;
    if (text == "file")
        return file;
    return factory;
}

//==============================================================================
Platform::Platform (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo)
    : processor (p),
      parameters (tree),
      undoManager (undo),
      stateType (tree.state.getType()),
      midiLearn (p)
{
    processor.addListener (this);
    undoManager.clearUndoHistory();
    // The idle timer also drains MIDI-learn values, so it runs for the whole lifetime.
    startTimer (kIdleInterval);
}

Platform::~Platform()
{
    stopTimer();
    cancelPendingUpdate();
    processor.removeListener (this);
    undoManager.clearUndoHistory();

    // Waiting changes die with the instance; none of them may run now.
    std::deque<std::function<void()>> dropped;
    {
        const juce::ScopedLock sl (lock);
        // The swap moves the queued actions out, so they are destroyed after the lock is released,
        // never run.
        dropped.swap (actionQueue);
    }
}

//==============================================================================
void Platform::runAction (std::function<void()> action, bool fade)
{
    if (action == nullptr)
        return;

    // Evaluated once before taking the lock, because shouldFade reads the clock and the processor.
    const bool live = fade && shouldFade();
    bool queued = false;
    {
        const juce::ScopedLock sl (lock);
        // An action that needs no fade still queues behind waiting ones, so actions always run in
        // the order they were asked for.
        if (! actionQueue.empty() || live)
        {
            actionQueue.push_back (std::move (action));
            queued = true;
        }
    }

    if (! queued)
    {
        action();
        return;
    }

    // A fade already in progress will run the new action when its own wait ends.
    if (fadeRequested)
        return;

    refades = 0;
    // Checked again: if audio stopped since the first check, the queue runs now instead of waiting
    // for a block that may never come.
    if (shouldFade())
        openFadeRequest();
    else
        runPendingActions();
}

void Platform::openFadeRequest()
{
    // fetch_add returns the old id, so +1 gives the id just published. Ids only grow and are
    // compared with idDistance.
    fadeRequestId = fadeGate.request.fetch_add (1, std::memory_order_relaxed) + 1;
    fadeRequested = true;
    fadeRequestTime = now();
    // Polls every 2 ms so the change lands soon after the gate reports silence.
    startTimer (kFadeWaitInterval);
}

void Platform::closeFadeRequest()
{
    if (! fadeRequested)
        return;

    // Storing the request id as applied ends the pending state in the gate, which then fades back
    // in.
    fadeGate.applied.store (fadeRequestId, std::memory_order_relaxed);
    fadeRequested = false;
    startTimer (kIdleInterval);
}

void Platform::runPendingActions()
{
    for (;;)
    {
        // Each action is taken out under the lock and run without it, so an action may itself call
        // runAction.
        std::function<void()> next;
        {
            const juce::ScopedLock sl (lock);
            if (actionQueue.empty())
                break;
            next = std::move (actionQueue.front());
            actionQueue.pop_front();
        }
        next();
    }

    closeFadeRequest();
}

int Platform::numQueuedActions() const
{
    const juce::ScopedLock sl (lock);
    return (int) actionQueue.size();
}

bool Platform::shouldFade() const
{
    const auto* bypass = processor.getBypassParameter();
    // Offline rendering, a bypassed block or an engaged bypass parameter mean no faded output will
    // arrive to wait for.
    if (processor.isNonRealtime() || blockBypassed.load (std::memory_order_relaxed)
        || (bypass != nullptr && bypass->getValue() >= 0.5f))
        return false;

    // Audio counts as live if a block arrived within four block lengths, never less than 100 ms. A
    // 512-sample block at 48 kHz is about 10.7 ms, giving 100 ms; 8192 samples at 44.1 kHz gives
    // about 743 ms.
    const auto window = juce::jmax (4.0 * blockMs.load (std::memory_order_relaxed), 100.0);
    return now() - lastBlockTime.load (std::memory_order_relaxed) < window;
}

void Platform::timerCallback()
{
    {
        // The flag stops the gestures opened by MIDI values from starting new undo steps.
        const auto was = applying.exchange (true);
        midiLearn.applyPending();
        applying = was;
    }

    // Continuous automation or MIDI control is split into steps of a bounded size.
    if (gestureCount.load() == 0 && ! fadeRequested && undoManager.getNumActionsInCurrentTransaction() >= 256)
        undoManager.beginNewTransaction();

    if (! fadeRequested)
        return;

    // True once the gate has been silent for this request id or a later one.
    const bool silent = FadeGate::idDistance (fadeGate.silentFor.load (std::memory_order_relaxed), fadeRequestId) >= 0;
    const bool live = shouldFade();
    // The wait is capped at three blocks plus 5 ms, at least 200 ms. At 10.7 ms blocks the cap is
    // 200 ms.
    const bool timedOut = now() - fadeRequestTime > juce::jmax (3.0 * blockMs.load (std::memory_order_relaxed) + 5.0, 200.0);

    // Still waiting: audio is live, the gate is not yet silent, and time remains.
    if (! silent && live && ! timedOut)
        return;

    // The gate stopped waiting while this thread was held up and the sound
    // is coming back: applying now would click, so fade again.
    if (live && fadeGate.givenUp.load (std::memory_order_relaxed) == fadeRequestId && refades < kMaxRefades)
    {
        // refades is reset by runAction, so every new batch of actions gets kMaxRefades retries.
        ++refades;
        openFadeRequest();
        return;
    }

    runPendingActions();
}

//==============================================================================
void Platform::setIdentity (const Identity& next, bool tellHost)
{
    {
        const juce::ScopedLock sl (lock);
        name = next.name;
        source = next.source;
        slot = next.slot;
    }

    // Only a factory preset maps to a host program. User and file presets, or an unknown factory
    // name, report program 0.
    const auto program = next.source == factory ? juce::jmax (0, presets::factoryIndex (next.name)) : 0;
    const auto previous = currentProgramIndex.exchange (program);

    broadcaster.sendChangeMessage();

    // The host is told only when the program index changed, not on every rename.
    if (tellHost && program != previous)
        processor.updateHostDisplay (programChanged());
}

Platform::Identity Platform::identity() const
{
    const juce::ScopedLock sl (lock);
    return { name, source, slot };
}

juce::String Platform::currentName() const { return identity().name; }
PresetSource Platform::currentSource() const { return identity().source; }
int Platform::currentSlot() const { return identity().slot; }

juce::String Platform::copyLabel() const
{
    const auto current = currentSlot();
    // Pairs slot 0 with 1 and slot 2 with 3 by flipping the low bit, so slot 2 gives C then D.
    return juce::String::charToString ((juce::juce_wchar) ('A' + current)) + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 "))
         + juce::String::charToString ((juce::juce_wchar) ('A' + (current ^ 1)));
}

Platform::Slot Platform::slotAt (int index) const
{
    const juce::ScopedLock sl (lock);
    // Out-of-range indices clamp to the first or last of the four slots.
    return slots[(size_t) juce::jlimit (0, 3, index)];
}

//==============================================================================
int Platform::numPrograms() const { return (int) presets::factoryPresets().size(); }

juce::String Platform::programName (int index) const
{
    const auto& list = presets::factoryPresets();
    if (! juce::isPositiveAndBelow (index, (int) list.size()))
        return {};

    const auto& entry = list[(size_t) index];
    // Entry 0 is shown without a category prefix.
    return index == 0 ? entry.name : entry.category + " - " + entry.name;
}

void Platform::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms()))
        return;

    // Only the latest request is kept. Several calls before the update runs load just the last
    // one.
    pendingProgram = index;

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void Platform::handleAsyncUpdate()
{
    // Clearing the request first means a repeated async callback finds -1 and does nothing.
    const auto index = pendingProgram.exchange (-1);
    if (index >= 0 && index != currentProgramIndex.load())
        loadFactoryPreset (index, false);
}

void Platform::setUiSize (float size)
{
    // Zero or less is stored as 0. Anything else is clamped, so 3.0 becomes 2.0 and 0.5 becomes
    // 0.75.
    uiSize.exchange (size <= 0.0f ? 0.0f : juce::jlimit (0.75f, 2.0f, size));
}

//==============================================================================
void Platform::onAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    midiLearn.handleMidi (midi);

    const auto rate = processor.getSampleRate();
    blockBypassed.store (bypassed, std::memory_order_relaxed);
    // Block length in ms: 480 samples at 48 kHz gives 10 ms. An unknown sample rate gives 0.
    blockMs.store (rate > 0.0 ? buffer.getNumSamples() * 1000.0 / rate : 0.0, std::memory_order_relaxed);
    lastBlockTime.store (now(), std::memory_order_relaxed);

    if (bypassed)
        fadeGate.bypassedBlock();
    else
        fadeGate.snapshot();
}

void Platform::processOutputFade (juce::AudioBuffer<float>& buffer, double holdMs) noexcept
{
    if (blockBypassed.load (std::memory_order_relaxed))
        return;

    // Only main-bus output channels present in the buffer are faded.
    const auto channels = juce::jmin (processor.getMainBusNumOutputChannels(), buffer.getNumChannels());
    if (channels < 1)
        return;

    buffer.getWritePointer (0); // marks the buffer as not clear
    fadeGate.process (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples(),
                      processor.getSampleRate(), holdMs);
}
}
