#include "platform/Platform.h"

#include "presets/FactoryBank.h"
#include "presets/PresetValues.h"
#include "presets/StoredNumber.h"
#include "services/BoundedXml.h"
#include "services/Log.h"

#include <cmath>
#include <map>
#include <set>
#include <string_view>

namespace sotrand
{
namespace
{
    constexpr float kTolerance = 1.0e-6f;

    using presets::exactNumber;
    using presets::readNumber;

    const juce::Identifier kParam ("PARAM");
    const juce::Identifier kId ("id");
    const juce::Identifier kValue ("value");

    using presets::currentPlain;
    using presets::snappedNormalised;

    juce::String describe (const juce::String& name, PresetSource source)
    {
        return "\"" + name.substring (0, 200) + "\" (" + presetSourceName (source) + ")";
    }
}

//==============================================================================
void Platform::writeState (juce::MemoryBlock& dest)
{
    juce::ValueTree restored;
    Identity current;
    {
        const juce::ScopedLock sl (lock);
        restored = restoredState;
        current = { name, source, slot };
    }

    juce::ValueTree tree (stateType);
    tree.setProperty ("stateVersion", 1, nullptr);
    tree.setProperty ("presetName", current.name, nullptr);
    tree.setProperty ("presetBank", presetSourceName (current.source), nullptr);
    if (const auto scale = uiSize.load(); scale > 0.0f)
        tree.setProperty ("uiSize", (double) scale, nullptr);

    std::set<juce::String> ids;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        ids.insert (id);

        juce::ValueTree child (kParam);
        child.setProperty (kId, id, nullptr);

        // A value read back unchanged is written as it was read, so repeated
        // saves never drift through float conversion.
        juce::var value ((double) currentPlain (*ranged));
        if (restored.isValid())
        {
            const auto stored = restored.getChildWithProperty (kId, id).getProperty (kValue);
            if (const auto number = exactNumber (stored))
                if (std::abs (snappedNormalised (*ranged, (float) *number) - ranged->getValue()) <= kTolerance)
                    value = stored;
        }

        child.setProperty (kValue, value, nullptr);
        tree.appendChild (child, nullptr);
    }

    // Parameters of another version pass through untouched.
    for (const auto& child : restored)
        if (child.hasType (kParam) && ids.count (child.getProperty (kId).toString()) == 0)
            tree.appendChild (child.createCopy(), nullptr);

    tree.appendChild (midiLearn.saveState(), nullptr);

    if (onWriteState)
        onWriteState (tree);

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

//==============================================================================
void Platform::readState (const void* data, int sizeInBytes)
{
    cancelPendingUpdate();
    pendingProgram = -1;

    juce::String failure;
    const auto xml = zelk::support::parseBoundedBinaryXml (data, sizeInBytes, &failure);
    if (xml != nullptr && ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        failure = "root element <" + xml->getTagName().substring (0, 64) + ">";

    if (xml == nullptr || failure.isNotEmpty())
    {
        zelk::support::writeLogLine ("Host state ignored (" + juce::String (sizeInBytes) + " bytes): " + failure);
        return;
    }

    const auto tree = juce::ValueTree::fromXml (*xml);

    const auto readName = tree.getProperty ("presetName", "Init").toString();
    const auto readSource = presetSourceFromName (tree.getProperty ("presetBank").toString());
    const auto scale = (float) readNumber (tree.getProperty ("uiSize", 0.0)).value_or (0.0);

    // Only the parameters' own children reach the parameter tree: it binds
    // every child carrying a parameter's id, whatever its type, and the last
    // one wins. The first PARAM of each id is kept; parameters of other
    // versions are kept for writing back.
    std::map<juce::String, juce::RangedAudioParameter*> known;
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* p : processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            known[r->getParameterID()] = r;
            ranged.add (r);
        }

    juce::ValueTree cleaned (stateType);
    std::set<juce::String> seen;
    for (const auto& child : tree)
    {
        if (! child.hasType (kParam))
            continue;

        const auto id = child.getProperty (kId).toString();
        const auto isKnown = known.count (id) > 0;
        if (isKnown && ! seen.insert (id).second)
            continue;

        auto copy = child.createCopy();
        if (auto it = known.find (id); it != known.end() && copy.hasProperty (kValue))
        {
            const auto& range = it->second->getNormalisableRange();
            const auto stored = copy.getProperty (kValue);
            const auto exact = exactNumber (stored);

            if (const auto number = readNumber (stored); ! number)
                copy.removeProperty (kValue, nullptr);
            else if (*number < range.start)
                copy.setProperty (kValue, (double) range.start, nullptr);
            else if (*number > range.end)
                copy.setProperty (kValue, (double) range.end, nullptr);
            else if (! exact)
                copy.setProperty (kValue, *number, nullptr); // text that only starts with a number
        }

        cleaned.appendChild (copy, nullptr);
    }

    // A parameter the state does not name goes to its default, as one whose
    // value was dropped does.
    for (auto* r : ranged)
        if (seen.count (r->getParameterID()) == 0)
        {
            juce::ValueTree child (kParam);
            child.setProperty (kId, r->getParameterID(), nullptr);
            cleaned.appendChild (child, nullptr);
        }

    // The timer runs queued changes on the message thread, and the parameter
    // tree is the message thread's: a restore from another thread waits for
    // it rather than being deferred, because the host expects the state in
    // place when this returns.
    std::unique_ptr<juce::MessageManagerLock> messageLock;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && ! juce::MessageManager::getInstanceWithoutCreating()->currentThreadHasLockedMessageManager())
        messageLock = std::make_unique<juce::MessageManagerLock>();

    const bool ownsMessageThread = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                                && juce::MessageManager::getInstanceWithoutCreating()->currentThreadHasLockedMessageManager();

    if (scale > 0.0f && std::isfinite (scale))
        setUiSize (scale);

    midiLearn.restoreState (tree.getChildWithName ("MIDI"));

    // The MORPH rows go to the processor's reader as plain numbers: damaged
    // text must not reach the framework's text-to-number reader.
    auto full = tree.createCopy();
    for (auto child : full)
    {
        if (! child.hasType ("MORPH"))
            continue;
        for (int i = child.getNumProperties(); --i >= 0;)
        {
            const auto key = child.getPropertyName (i);
            if (const auto number = readNumber (child.getProperty (key)))
                child.setProperty (key, juce::jlimit (-1.0e9, 1.0e9, *number), nullptr); // whole-number reads stay defined
            else
                child.removeProperty (key, nullptr);
        }
    }

    std::deque<std::function<void()>> dropped;
    {
        const juce::ScopedLock sl (lock);
        dropped.swap (actionQueue);
        slots = {};
        restoredState = cleaned.createCopy();
    }
    dropped.clear();

    parameters.replaceState (cleaned);

    for (auto* r : ranged)
    {
        const auto value = cleaned.getChildWithProperty (kId, r->getParameterID()).getProperty (kValue);

        const auto number = exactNumber (value);
        if (! number)
            continue;

        const auto target = snappedNormalised (*r, (float) *number);
        if (std::abs (target - r->getValue()) > kTolerance)
            r->setValueNotifyingHost (target);
    }

    if (onReadState)
        onReadState (full);

    {
        const juce::ScopedLock sl (lock);
        name = readName;
        source = readSource;
        slot = 0;
    }
    currentProgramIndex = readSource == factory ? juce::jmax (0, presets::factoryIndex (readName)) : 0;
    broadcaster.sendChangeMessage();

    if (ownsMessageThread)
    {
        [[maybe_unused]] const auto flushed = parameters.copyState();
        undoManager.clearUndoHistory();
        closeFadeRequest();
    }

    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    messageLock.reset();

    zelk::support::writeLogLine ("Host state restored: " + describe (readName, readSource));
}
}
