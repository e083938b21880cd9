#include "platform/Platform.h"

#include "presets/FactoryBank.h"
#include "processor/QuarneProcessor.h"

namespace sotrand
{
Platform::Platform (QuarneProcessor& p, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo)
    : processor (p), parameters (tree), undoManager (undo)
{
}

Platform::~Platform()
{
    cancelPendingUpdate();
    undoManager.clearUndoHistory();
}

void Platform::FadeGate::process (float* const*, int, int, double, double) noexcept {}

void Platform::onAudioBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool) noexcept {}

void Platform::writeState (juce::MemoryBlock& dest)
{
    auto state = parameters.copyState();
    if (onWriteState)
        onWriteState (state);
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

void Platform::readState (const void* data, int sizeInBytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    parameters.replaceState (tree);
    if (onReadState)
        onReadState (tree);
}

int Platform::numPrograms() const { return (int) presets::factoryPresets().size(); }

juce::String Platform::programName (int index) const
{
    const auto& list = presets::factoryPresets();
    if (index < 0 || index >= (int) list.size())
        return {};
    const auto& entry = list[(size_t) index];
    return index == 0 ? entry.name : entry.category + " - " + entry.name;
}

void Platform::setCurrentProgram (int index)
{
    if (index < 0 || index >= numPrograms())
        return;

    pendingProgram = index;
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void Platform::handleAsyncUpdate()
{
    const auto index = pendingProgram.exchange (-1);
    if (index >= 0 && index != currentProgramIndex.load())
        loadFactoryPreset (index);
}

void Platform::loadFactoryPreset (int index)
{
    const auto& entry = presets::factoryPresets()[(size_t) index];
    auto values = presets::factoryValues (entry);
    if (onBeforeApply)
        onBeforeApply (values);

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        // Globals belong to the project, not to a sound.
        if (id == "bypass" || id == "quality" || id == "mixLock" || id == "duckListen" || id == "duckKey")
            continue;
        const auto* v = values.getVarPointer (juce::Identifier (id));
        const auto plain = v != nullptr ? (float) (double) *v : ranged->convertFrom0to1 (ranged->getDefaultValue());
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
    }

    currentProgramIndex = index;
    if (onApplied)
        onApplied();
    broadcaster.sendChangeMessage();
}

void Platform::setUiSize (float size)
{
    uiSize.exchange (size <= 0.0f ? 0.0f : juce::jlimit (0.75f, 2.0f, size));
}
}
