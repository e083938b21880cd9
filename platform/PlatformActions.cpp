/*
 * Holds the preset and slot actions that run through Platform's queue. Each public call (load,
 * step, selectSlot, copySlotToOther, undo, redo) decides whether a fade is needed and passes a
 * lambda to runAction. Those lambdas later call the apply methods on the message thread.
 * applyWithUndo wraps each change in one undo transaction named with a "Preset: " or "A/B: "
 * label, with an IdentityAction inside it, so undo restores both sound and name. undo and redo use
 * that label to decide whether to fade. The gesture listener starts a new undo step at each user
 * gesture, except while a change is being applied.
 */
#include "platform/Platform.h"

#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/PresetValues.h"

#include <cmath>

namespace sotrand
{
namespace
{
    // Below this a normalised difference is rounding noise, not a change.
    constexpr float kTolerance = 1.0e-6f;

    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }

    using presets::currentPlain;
    using presets::snappedNormalised;

    juce::String slotLetter (int index)
    {
        return juce::String::charToString ((juce::juce_wchar) ('A' + index));
    }

    // Visits each ranged parameter that is not global, so global settings never change with a
    // preset or slot.
    template <typename Fn>
    void forEachSoundParameter (juce::AudioProcessor& processor, Fn&& fn)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (! presets::isGlobalParameter (ranged->getParameterID()))
                    fn (*ranged);
    }
}

// One undoable change of the preset identity, recorded inside the step of a
// load or slot switch so that undo brings the old name back with the sound.
class Platform::IdentityAction : public juce::UndoableAction
{
public:
    // before and after are both kept, so undo and redo can move either way.
    IdentityAction (Platform& p, Identity b, Identity a) : platform (p), before (std::move (b)), after (std::move (a)) {}

    // Both directions update the host program display along with the identity.
    bool perform() override { platform.setIdentity (after, true); return true; }
    bool undo() override { platform.setIdentity (before, true); return true; }
    int getSizeInUnits() override { return 10; }

private:
    Platform& platform;
    Identity before, after;
};

//==============================================================================
void Platform::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int)
{
    // Counts gestures from any thread. timerCallback reads this count to avoid splitting a
    // transaction while a gesture is open.
    ++gestureCount;
    // Only a gesture made on the message thread outside an apply starts its own undo step. The
    // gestures opened in applyWithUndo stay inside its transaction.
    if (onMessageThread() && ! applying.load())
        beginUndoStep();
}

void Platform::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int)
{
    auto count = gestureCount.load();
    // Never drops below zero, even for an end with no matching begin.
    while (count > 0 && ! gestureCount.compare_exchange_weak (count, count - 1))
    {
    }

    if (onMessageThread() && ! applying.load())
        beginUndoStep();
}

void Platform::beginUndoStep()
{
    if (! onMessageThread())
        return;

    // The copy makes the tree take in values not yet written to it, so they
    // are recorded in the step that is ending.
    [[maybe_unused]] const auto flushed = parameters.copyState();
    undoManager.beginNewTransaction();
}

bool Platform::isPresetUndoLabel (const juce::String& label)
{
    // These are the two prefixes given by applyTarget and applySlotSwitch, so only undoing a
    // preset load or slot switch fades.
    return label.startsWith ("Preset: ") || label.startsWith ("A/B: ");
}

//==============================================================================
void Platform::load (const Target& target)
{
    bool moves = false;
    forEachSoundParameter (processor, [&] (juce::RangedAudioParameter& p)
    {
        // A target within kTolerance of every current value means the sound does not change, so it
        // applies without a fade.
        moves = moves || std::abs (snappedNormalised (p, presets::valueFor (p, target.values)) - p.getValue()) > kTolerance;
    });

    runAction ([this, target] { applyTarget (target); }, moves);
}

void Platform::step (int delta)
{
    // A step always asks for a fade, because the neighbour is not known until applyStep runs.
    runAction ([this, delta] { applyStep (delta); }, true);
}

void Platform::selectSlot (int index)
{
    index = juce::jlimit (0, 3, index);

    bool fade = false;
    {
        const juce::ScopedLock sl (lock);
        // An empty slot is filled with a copy of the current sound, so switching to it changes
        // nothing audible.
        fade = slots[(size_t) index].valid && index != slot;
    }

    runAction ([this, index] { applySlotSwitch (index); }, fade);
}

void Platform::copySlotToOther()
{
    // A copy only stores values and leaves the sound alone, so it never fades.
    runAction ([this] { applySlotCopy(); }, false);
}

void Platform::undo()
{
    // Closes any open step first, so the description read next belongs to the step that will be
    // undone.
    beginUndoStep();
    const auto fade = isPresetUndoLabel (undoManager.getUndoDescription());
    runAction ([this]
    {
        if (undoManager.undo())
            syncStateFromParameters();
    }, fade);
}

void Platform::redo()
{
    beginUndoStep();
    const auto fade = isPresetUndoLabel (undoManager.getRedoDescription());
    runAction ([this]
    {
        if (undoManager.redo())
            syncStateFromParameters();
    }, fade);
}

//==============================================================================
void Platform::applyWithUndo (const juce::NamedValueSet& values, const Identity& next, const juce::String& stepName)
{
    // Ends the previous step, so earlier edits are not undone together with this change.
    beginUndoStep();
    undoManager.beginNewTransaction (stepName);

    const auto was = applying.exchange (true);

    // The identity action runs first inside the transaction, and only when the identity really
    // changes.
    if (const auto current = identity(); current != next)
        undoManager.perform (new IdentityAction (*this, current, next));

    forEachSoundParameter (processor, [&] (juce::RangedAudioParameter& p)
    {
        const auto target = snappedNormalised (p, presets::valueFor (p, values));
        // Parameters already at their target are skipped, so the step records only real changes.
        if (std::abs (target - p.getValue()) <= kTolerance)
            return;

        p.beginChangeGesture();
        p.setValueNotifyingHost (target);
        p.endChangeGesture();
    });

    applying = was;
    // Closes the transaction, so the next edit starts a step of its own.
    beginUndoStep();
}

void Platform::applyTarget (const Target& target)
{
    // Keeps the current slot number; only name and source come from the target.
    auto next = identity();
    next.name = target.name;
    next.source = target.source;

    auto values = target.values;
    // The callback may alter a copy of the values; the target itself stays untouched.
    if (onBeforeApply)
        onBeforeApply (values);

    applyWithUndo (values, next, "Preset: " + target.name);

    if (onApplied)
        onApplied();
}

void Platform::applyStep (int delta)
{
    const auto target = findNeighbour (delta);
    if (! target)
        return;

    applyTarget (*target);

    // Factory Init is never added to the recent list.
    if (! (target->source == factory && target->name == "Init"))
        presets::pushRecent (target->source == user, target->name);
}

std::optional<Platform::Target> Platform::findNeighbour (int delta) const
{
    struct Entry { bool user; juce::String name; };
    std::vector<Entry> list;

    const auto& factoryList = presets::factoryPresets();
    const auto hiddenNames = presets::showHidden() ? juce::StringArray() : presets::hidden();
    // Entry 0 is always listed, even when hidden. Hidden factory presets are skipped unless
    // showHidden is on. User files follow the factory entries.
    for (size_t i = 0; i < factoryList.size(); ++i)
        if (i == 0 || ! hiddenNames.contains (factoryList[i].name, false))
            list.push_back ({ false, factoryList[i].name });

    for (const auto& f : presets::userPresetFiles())
        list.push_back ({ true, f.getFileNameWithoutExtension() });

    if (list.empty() || delta == 0)
        return std::nullopt;

    const auto current = identity();
    const bool currentIsUser = current.source == user;

    std::int64_t start = -2;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].user == currentIsUser && list[i].name == current.name)
            start = (std::int64_t) i;

    const auto currentIndex = start; // -2 when the current preset is not listed
    // An unlisted current preset starts just before the first entry when stepping forward and at
    // entry 0 when stepping back. So +1 lands on entry 0 and -1 on the last entry.
    if (start == -2)
        start = delta > 0 ? -1 : 0;

    auto targetOf = [&factoryList] (const Entry& entry) -> std::optional<Target>
    {
        if (entry.user)
        {
            if (const auto preset = presets::readPresetFile (presets::fileForName (entry.name)))
                return Target { preset->values, entry.name, user };
            return std::nullopt;
        }

        const auto factoryIdx = presets::factoryIndex (entry.name);
        if (factoryIdx < 0)
            return std::nullopt;
        return Target { presets::factoryValues (factoryList[(size_t) factoryIdx]), entry.name, factory };
    };

    // An entry that cannot be read (a damaged or vanished file) is passed
    // over in the direction of the step, so one bad file never blocks stepping.
    const auto count = (std::int64_t) list.size();
    const std::int64_t direction = delta > 0 ? 1 : -1;
    // The double modulo wraps negative sums. With count 10, start 9 and delta 1 the result is 0;
    // with start 1 and delta -3 it is 8.
    auto index = (count + ((std::int64_t) delta + start) % count) % count;
    // Stops on reaching the current preset or after count tries, so stepping never reloads the
    // current preset.
    for (std::int64_t tried = 0; tried < count && index != currentIndex; ++tried)
    {
        if (auto target = targetOf (list[(size_t) index]))
            return target;
        index = (index + direction + count) % count;
    }
    return std::nullopt;
}

//==============================================================================
Platform::Slot Platform::captureSlot() const
{
    const auto current = identity();
    return { true, presets::captureValues (parameters), current.name, current.source };
}

void Platform::applySlotSwitch (int index)
{
    // Checked before capturing, so a switch to the current slot costs nothing. It is checked again
    // under the lock.
    if (currentSlot() == index)
        return;

    auto captured = captureSlot();
    Slot copy;
    {
        const juce::ScopedLock sl (lock);
        if (slot == index)
            return;
        // The outgoing slot keeps the live sound, so switching back restores any edits.
        slots[(size_t) slot] = std::move (captured);
        if (! slots[(size_t) index].valid)
            slots[(size_t) index] = slots[(size_t) slot];
        copy = slots[(size_t) index];
    }

    // Switching to slot 1 records the step as "A/B: B".
    applyWithUndo (copy.values, { copy.name, copy.source, index }, "A/B: " + slotLetter (index));
}

void Platform::applySlotCopy()
{
    auto captured = captureSlot();
    const juce::ScopedLock sl (lock);
    slots[(size_t) slot] = std::move (captured);
    // Flipping the low bit pairs slot 0 with 1 and slot 2 with 3. The identity and the sound stay
    // unchanged.
    slots[(size_t) (slot ^ 1)] = slots[(size_t) slot];
}

void Platform::syncStateFromParameters()
{
    auto state = parameters.state;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        // Only tree children that already carry an "id" and a "value" are updated.
        auto child = state.getChildWithProperty ("id", ranged->getParameterID());
        if (! child.isValid() || ! child.hasProperty ("value"))
            continue;

        const auto plain = currentPlain (*ranged);
        // Written with no undo manager, so the sync itself adds nothing to undo history.
        if (! juce::approximatelyEqual ((float) child.getProperty ("value"), plain))
            child.setProperty ("value", (double) plain, nullptr);
    }
}
}
