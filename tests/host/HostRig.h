#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Loading the built QUARNE.vst3 the way a host does, and reaching its
// parameters by their displayed names.
namespace quarne::test
{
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
        for (auto* q : p.getParameters())
            if (q->getName (64) == name)
                return q;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    // Sets a parameter by its displayed text, as a host's text entry does.
    inline void setText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& text)
    {
        if (auto* q = findParameter (p, name))
            q->setValueNotifyingHost (q->getValueForText (text));
    }
}
