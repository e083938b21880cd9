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

    // As many characters as a file name can have bytes: all of a preset's
    // name that a state written without what came from outside keeps.
    constexpr int kLongestWrittenName = 255;

    // The children a host state defines; the reader passes over any other.
    bool isStateChild (const juce::String& tag)
    {
        return tag == "PARAM" || tag == "MIDI" || tag == "MORPH";
    }

    // Whether the framework may turn an element into a tree and back: its
    // conversion decodes a "base64:" attribute into a block of whatever size
    // the text claims, and its writer takes the square of an element's
    // attributes in time. No state has either.
    bool isConvertible (const juce::XmlElement& element)
    {
        const auto count = element.getNumAttributes();
        if (count > zelk::support::kMaxXmlAttributes)
            return false;

        for (int i = 0; i < count; ++i)
            if (element.getAttributeName (i).startsWith ("base64:"))
                return false;

        for (auto* child : element.getChildIterator())
            if (! isConvertible (*child))
                return false;

        return true;
    }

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

    // The state with the values and other versions' parameters of a restored
    // state (when given) written back as they were read.
    auto stateTree = [this, &current] (const juce::ValueTree& from, const juce::String& presetName)
    {
        juce::ValueTree tree (stateType);
        tree.setProperty ("stateVersion", 1, nullptr);
        tree.setProperty ("presetName", presetName, nullptr);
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
            if (from.isValid())
            {
                const auto stored = from.getChildWithProperty (kId, id).getProperty (kValue);
                if (const auto number = exactNumber (stored))
                    if (std::abs (snappedNormalised (*ranged, (float) *number) - ranged->getValue()) <= kTolerance)
                        value = stored;
            }

            child.setProperty (kValue, value, nullptr);
            tree.appendChild (child, nullptr);
        }

        // Parameters of another version pass through untouched.
        for (const auto& child : from)
            if (child.hasType (kParam) && ids.count (child.getProperty (kId).toString()) == 0)
                tree.appendChild (child.createCopy(), nullptr);

        tree.appendChild (midiLearn.saveState(), nullptr);

        if (onWriteState)
            onWriteState (tree);

        return tree;
    };

    auto write = [&dest] (const juce::ValueTree& tree)
    {
        if (auto xml = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, dest);
    };

    write (stateTree (restored, current.name));

    // Only what came from outside can take a state past the readers' limit:
    // a restored state's texts and other versions' parameters, whose escaped
    // form can be several times what was read, or the name of a preset file
    // from anywhere. Such a state is written from this build's own values,
    // and then, if need be, with the name cut to a file name's length, so
    // that no state this build writes is ever refused.
    const auto limit = (size_t) zelk::support::kMaxHostStateBytes;
    if (const auto bytes = dest.getSize(); bytes > limit)
    {
        write (stateTree ({}, current.name));
        if (dest.getSize() > limit)
            write (stateTree ({}, current.name.substring (0, kLongestWrittenName)));

        zelk::support::writeLogLine ("Host state of " + juce::String ((juce::int64) bytes) + " bytes written as "
                                     + juce::String ((juce::int64) dest.getSize()) + ", without what came from outside");
    }
}

//==============================================================================
bool Platform::readState (const void* data, int sizeInBytes)
{
    cancelPendingUpdate();
    pendingProgram = -1;

    if (const auto xml = parseState (data, sizeInBytes))
        return readState (*xml);
    return false;
}

std::unique_ptr<juce::XmlElement> Platform::parseState (const void* data, int sizeInBytes, const juce::String& size)
{
    juce::String failure;
    auto xml = zelk::support::parseBoundedBinaryXml (data, sizeInBytes, &failure);
    if (xml == nullptr)
        logIgnoredState (size.isNotEmpty() ? size : juce::String (sizeInBytes) + " bytes", failure);
    return xml;
}

void Platform::logIgnoredState (const juce::String& size, const juce::String& reason)
{
    zelk::support::writeLogLine ("Host state ignored (" + size + "): " + reason);
}

bool Platform::readState (const juce::XmlElement& xml)
{
    cancelPendingUpdate();
    pendingProgram = -1;

    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
    {
        zelk::support::writeLogLine ("Host state ignored: root element <" + xml.getTagName().substring (0, 64) + ">");
        return false;
    }

    // Only the children a state defines become a tree: whatever else it holds
    // is never converted or copied, so that padding costs no more than
    // reading it. The root's properties are read where they stand.
    juce::ValueTree tree (stateType);
    for (auto* child : xml.getChildIterator())
    {
        if (! isStateChild (child->getTagName()))
            continue;

        if (! isConvertible (*child))
        {
            zelk::support::writeLogLine ("Host state ignored: <" + child->getTagName() + "> has binary or too many attributes");
            return false;
        }

        tree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
    }

    const auto readName = xml.getStringAttribute ("presetName", "Init");
    const auto readSource = presetSourceFromName (xml.getStringAttribute ("presetBank"));
    const auto scale = xml.hasAttribute ("uiSize") ? (float) readNumber (xml.getStringAttribute ("uiSize")).value_or (0.0) : 0.0f;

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
    // text must not reach the framework's text-to-number reader. The tree is
    // the reader's own, so it is cleaned in place.
    for (auto child : tree)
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
        onReadState (tree);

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
    return true;
}
}
