/*
 * Binds MIDI controllers to parameter indices held in atomic arrays shared by two threads.
 * handleMidi runs on the audio thread: it reads control-change messages, lets an armed learn claim
 * the first controller that arrives, and posts each bound value with a pending flag. applyPending
 * runs on the message thread: it drains those flags and sets each parameter inside a gesture, then
 * broadcasts any learn that happened. The map is saved and restored by parameter ID and controller
 * number, never by parameter index.
 */
#include "platform/MidiLearnMap.h"

namespace
{
    // A controller number as stored: a whole number, else -1. The number
    // conversion of var would read any text as 0 and bind controller 0.
    int controllerNumber (const juce::var& v)
    {
        if (v.isInt() || v.isInt64())
            return (int) v;

        if (v.isString())
        {
            const auto text = v.toString().trim();
            const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
            if (digits.isNotEmpty() && digits.length() <= 4 && digits.containsOnly ("0123456789"))
                return text.getIntValue();
        }

        return -1;
    }
}

MidiLearnMap::MidiLearnMap (juce::AudioProcessor& p) : processor (&p)
{
    // Every controller starts unbound, with no value waiting.
    for (int i = 0; i < numControllers; ++i)
    {
        ccToParameter[(size_t) i] = -1;
        values[(size_t) i] = 0.0f;
        pending[(size_t) i] = -1;
    }
    // Registered here and removed in the destructor, so gesture counts are tracked for the map's
    // whole life.
    processor->addListener (&gestures);
}

MidiLearnMap::~MidiLearnMap()
{
    processor->removeListener (&gestures);
}

bool MidiLearnMap::GestureWatch::isOpen (int index) const noexcept
{
    // Indices outside the 256 tracked slots always count as closed.
    return juce::isPositiveAndBelow (index, (int) open.size()) && open[(size_t) index].load() > 0;
}

void MidiLearnMap::GestureWatch::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (juce::isPositiveAndBelow (index, (int) open.size()))
        ++open[(size_t) index];
}

void MidiLearnMap::GestureWatch::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! juce::isPositiveAndBelow (index, (int) open.size()))
        return;
    auto& count = open[(size_t) index];
    auto n = count.load();
    // Decrements without going below zero, so an end with no matching begin leaves the count at 0
    // instead of making it negative.
    while (n > 0 && ! count.compare_exchange_weak (n, n - 1))
    {
    }
}

void MidiLearnMap::unbindParameter (int parameterIndex) noexcept
{
    for (auto& slot : ccToParameter)
    {
        auto expected = parameterIndex;
        // Compare-exchange clears only a slot that still holds parameterIndex. A slot rebound in
        // the meantime keeps its new value.
        slot.compare_exchange_strong (expected, -1);
    }
}

void MidiLearnMap::unbindAll() noexcept
{
    for (auto& slot : ccToParameter)
        slot = -1;
    learnTarget = -1;

    // A value still waiting would otherwise land on whatever is bound next.
    for (auto& flag : pending)
        flag.store (-1, std::memory_order_relaxed);
}

void MidiLearnMap::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto* data = metadata.data;
        // Only control change is accepted, on any of the 16 channels, since the low nibble is
        // masked off.
        if ((data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = data[1] & 0x7f;
        if (controller >= learnableControllers)
            continue;

        // The relaxed load is a cheap check for each message. The exchange then lets exactly one
        // message claim the armed target.
        if (learnTarget.load (std::memory_order_relaxed) >= 0)
        {
            const auto target = learnTarget.exchange (-1);
            if (target >= 0)
            {
                // A parameter keeps a single controller: learning it again removes its old binding
                // first.
                unbindParameter (target);
                ccToParameter[(size_t) controller].exchange (target);
                // Raised here and broadcast in applyPending, because change messages are not sent
                // from the audio thread.
                mapChanged = true;
            }
        }

        const auto bound = ccToParameter[(size_t) controller].load();
        if (bound >= 0)
        {
            // The value goes first: the message thread reads it after seeing the flag.
            values[(size_t) controller].store ((float) (data[2] & 0x7f) / 127.0f, std::memory_order_relaxed);
            pending[(size_t) controller].store (bound, std::memory_order_release);
        }
    }
}

int MidiLearnMap::applyPending()
{
    const auto& params = processor->getParameters();
    int changed = 0;

    for (int cc = 0; cc < numControllers; ++cc)
    {
        // The exchange consumes the flag, so each received value is applied at most once. Only the
        // latest value per controller survives between two calls.
        const auto wanted = pending[(size_t) cc].exchange (-1, std::memory_order_acquire);
        if (wanted < 0)
            continue;

        const auto index = ccToParameter[(size_t) cc].load();
        if (index != wanted || ! juce::isPositiveAndBelow (index, params.size()))
            continue;

        auto* param = params[index];
        auto v = values[(size_t) cc].load (std::memory_order_relaxed);

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const auto& range = ranged->getNormalisableRange();
            // Snaps to a legal value, so a stepped or choice parameter gets a value it can take.
            v = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));
        }

        // An unchanged value is skipped, so the host sees no gesture for it.
        if (juce::approximatelyEqual (param->getValue(), v))
            continue;

        const bool held = gestures.isOpen (index);
        // While the user holds the same parameter, the value joins that open gesture instead of
        // opening a nested one.
        if (! held)
            param->beginChangeGesture();
        param->setValueNotifyingHost (v);
        if (! held)
            param->endChangeGesture();
        ++changed;
    }

    if (mapChanged.exchange (false))
        sendChangeMessage();

    return changed;
}

void MidiLearnMap::armLearn (const juce::String& parameterId)
{
    // An unknown or empty ID leaves any learn already armed in place.
    const auto index = indexOfParameter (parameterId);
    if (index < 0)
        return;

    learnTarget = index;
    sendChangeMessage();
}

void MidiLearnMap::cancelLearn()
{
    // Broadcasts only if a learn was actually armed.
    if (learnTarget.exchange (-1) >= 0)
        sendChangeMessage();
}

juce::String MidiLearnMap::learningParameterId() const
{
    return parameterIdAt (learnTarget.load());
}

int MidiLearnMap::ccForParameter (const juce::String& parameterId) const
{
    const auto index = indexOfParameter (parameterId);
    if (index < 0)
        return -1;

    // Returns the lowest controller bound to the parameter.
    for (int cc = 0; cc < numControllers; ++cc)
        if (ccToParameter[(size_t) cc].load() == index)
            return cc;

    return -1;
}

void MidiLearnMap::forget (const juce::String& parameterId)
{
    const auto cc = ccForParameter (parameterId);
    if (cc < 0)
        return;

    // Dropping the waiting value stops it from landing after the binding is gone.
    ccToParameter[(size_t) cc] = -1;
    pending[(size_t) cc] = -1;
    sendChangeMessage();
}

void MidiLearnMap::clear()
{
    unbindAll();
    sendChangeMessage();
}

std::vector<std::pair<int, juce::String>> MidiLearnMap::getMappings() const
{
    std::vector<std::pair<int, juce::String>> mappings;
    for (int cc = 0; cc < numControllers; ++cc)
        if (const auto id = parameterIdAt (ccToParameter[(size_t) cc].load()); id.isNotEmpty())
            mappings.emplace_back (cc, id);
    return mappings;
}

juce::ValueTree MidiLearnMap::saveState() const
{
    juce::ValueTree tree ("MIDI");
    // Each mapping becomes a "CC" child with a controller number and a parameter ID.
    for (const auto& [cc, id] : getMappings())
    {
        juce::ValueTree child ("CC");
        child.setProperty ("cc", cc, nullptr);
        child.setProperty ("param", id, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiLearnMap::restoreState (const juce::ValueTree& tree)
{
    // Restoring replaces the map; it is not merged with the existing one.
    unbindAll();

    for (const auto& child : tree)
    {
        const int cc = controllerNumber (child.getProperty ("cc", -1));
        const auto index = indexOfParameter (child.getProperty ("param").toString());
        if (! juce::isPositiveAndBelow (cc, learnableControllers) || index < 0)
            continue;

        // When two entries name the same parameter, the later one wins. When two name the same
        // controller, the later one overwrites it.
        unbindParameter (index);
        ccToParameter[(size_t) cc] = index;
    }

    sendChangeMessage();
}

juce::String MidiLearnMap::parameterIdAt (int index) const
{
    const auto& params = processor->getParameters();
    // An unbound controller (-1) or a parameter without an ID yields an empty string, which
    // getMappings skips.
    if (! juce::isPositiveAndBelow (index, params.size()))
        return {};

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[index]))
        return withId->getParameterID();

    return {};
}

int MidiLearnMap::indexOfParameter (const juce::String& parameterId) const
{
    if (parameterId.isEmpty())
        return -1;

    const auto& params = processor->getParameters();
    // Linear search; the first parameter whose ID matches wins.
    for (int i = 0; i < params.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]))
            if (withId->getParameterID() == parameterId)
                return i;

    return -1;
}
