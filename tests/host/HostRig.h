/*
 * Loads the built QUARNE bundle through JUCE's VST3 format the way a host does, looks up its
 * parameters by displayed name, and reads or rewrites its saved state. HostState splits the host's
 * state: the host XML holds a base64 IComponent blob, whose leading part belongs to the plug-in
 * and whose remainder is a trailer kept as is. stateXml and stateBytes read that leading part.
 * restoreBytes and restore take a fresh HostState from the instance first, so the host XML and
 * trailer written back are the instance's current ones. Problems are reported with ADD_FAILURE, so
 * the test goes on and callers get null or empty results.
 */
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Loading the built QUARNE.vst3 the way a host does, and reaching its
// parameters by their displayed names.
namespace quarne::test
{
    // QUARNE_VST3_BINARY_DIR is a build-time macro naming the folder inside the bundle; two parent
    // steps reach the bundle itself.
    inline juce::File quarneBundle()
    {
        // .../QUARNE.vst3/Contents/x86_64-linux -> .../QUARNE.vst3
        return juce::File (QUARNE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    }

    inline juce::PluginDescription describeQuarne()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, quarneBundle().getFullPathName());
        // Only a count other than one is reported; with several types the first is still used, and
        // with none a default description is returned, which loadQuarne then fails to instantiate.
        if (types.size() != 1)
            ADD_FAILURE() << "expected one plug-in in " << quarneBundle().getFullPathName() << ", found " << types.size();
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    inline std::unique_ptr<juce::AudioPluginInstance> loadQuarne (double rate = 48000.0, int block = 512)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (describeQuarne(), rate, block, error);
        if (instance == nullptr)
            ADD_FAILURE() << "could not load the plug-in: " << error;
        return instance;
    }

    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
    {
        // Names are cut to 64 characters and compared exactly; the first match wins.
        for (auto* q : p.getParameters())
            if (q->getName (64) == name)
                return q;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    // Sets a parameter by its displayed text, as a host's text entry does.
    inline void setText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& text)
    {
        // The text goes through the parameter's own parsing into a normalised value, and the host
        // is notified as with a host-side edit.
        if (auto* q = findParameter (p, name))
            q->setValueNotifyingHost (q->getValueForText (text));
    }

    // The host's saved state wraps the plug-in component's bytes (ours, then
    // the framework's own trailer) in its own XML.
    struct HostState
    {
        explicit HostState (juce::AudioPluginInstance& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            host = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            // On this failure, or on the short-blob one below, ours and trailer stay empty.
            if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
            {
                ADD_FAILURE() << "no component state";
                return;
            }

            juce::MemoryBlock component;
            component.fromBase64Encoding (host->getChildByName ("IComponent")->getAllSubText());
            if (component.getSize() < 9)
            {
                ADD_FAILURE() << "component state too short";
                return;
            }
            // The plug-in's part is the little-endian 32-bit count at offset 4 plus 9 bytes,
            // clamped to the blob. For example, a count of 100 in a 150-byte blob gives 109 bytes
            // in ours and 41 in the trailer.
            const auto ourSize = juce::jmin (component.getSize(), (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4) + 9);
            ours = juce::MemoryBlock (component.getData(), ourSize);
            trailer = juce::MemoryBlock (static_cast<const char*> (component.getData()) + ourSize, component.getSize() - ourSize);
        }

        // Rewrites the IComponent text in place as newOurs followed by the kept trailer, then
        // sends the re-encoded host XML to the instance.
        void restoreInto (juce::AudioPluginInstance& p, const juce::MemoryBlock& newOurs) const
        {
            auto component = newOurs;
            component.append (trailer.getData(), trailer.getSize());
            auto* element = host->getChildByName ("IComponent");
            element->deleteAllTextElements();
            element->addTextElement (component.toBase64Encoding());
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*host, block);
            p.setStateInformation (block.getData(), (int) block.getSize());
        }

        std::unique_ptr<juce::XmlElement> host;
        juce::MemoryBlock ours, trailer;
    };

    inline std::unique_ptr<juce::XmlElement> stateXml (juce::AudioPluginInstance& p)
    {
        const HostState state (p);
        // Returns null if the plug-in's part is not JUCE binary XML.
        return juce::AudioProcessor::getXmlFromBinary (state.ours.getData(), (int) state.ours.getSize());
    }

    inline juce::MemoryBlock stateBytes (juce::AudioPluginInstance& p)
    {
        return HostState (p).ours;
    }

    inline void restoreBytes (juce::AudioPluginInstance& p, const juce::MemoryBlock& ours)
    {
        // A fresh HostState is taken, so the trailer and host XML come from the instance's current
        // state.
        HostState (p).restoreInto (p, ours);
    }

    inline void restore (juce::AudioPluginInstance& p, const juce::XmlElement& xml)
    {
        juce::MemoryBlock ours;
        // This is the same binary XML form that stateXml decodes, so state read by stateXml,
        // edited and passed here makes the round trip.
        juce::AudioProcessor::copyXmlToBinary (xml, ours);
        restoreBytes (p, ours);
    }
}
