#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ReverbEngine.h"
#include "platform/Platform.h"
#include "processor/OutputDynamics.h"
#include "processor/Parameters.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

class QuarneProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        private juce::AudioProcessorParameter::Listener
{
public:
    QuarneProcessor();
    ~QuarneProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "QUARNE"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    // Defined with the editor (editor/EditorFactory.cpp): the processor lies
    // below the editor and never includes it.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A state that the bounded reader has already parsed, from a wrapper that
    // checks a state before it loads it; false when it is refused, which
    // leaves everything as it was.
    bool setStateFromXml (const juce::XmlElement& state);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Plain value of a parameter by id; 0 for an id that is not ours.
    float getRawValue (const char* id) const noexcept;

    // A parameter as the audio path hears it: the live value, or the blend of
    // MORPH snapshots A and B.
    float getMorphedValue (const char* id) const noexcept;

    void selectSnapshot (int slot);
    void captureSnapshots();
    void applySourcePreset (int index);
    void setParameterPlain (const char* id, float plainValue);
    void writeMorphState (juce::ValueTree& state) const;
    void readMorphState (const juce::ValueTree& state);

    ReverbBlockParams makeBlockParams() const noexcept;

    // The four SOURCE rows: preDelay, decay, lowCut, highCut, density, duck, mudGuard.
    static constexpr std::array<const char*, 7> kSourcePresetIds { "preDelay", "decay", "lowCut", "highCut", "density", "duck", "mudGuard" };
    static constexpr float kSourcePresets[4][7] {
        { 8.0f,  1.4f, 120.0f, 9000.0f,  8.0f, 3.0f, 6.0f },
        { 60.0f, 2.2f, 180.0f, 9000.0f,  7.0f, 5.0f, 4.0f },
        { 35.0f, 2.6f, 150.0f, 11000.0f, 6.0f, 4.0f, 3.0f },
        { 0.0f,  6.0f, 60.0f,  16000.0f, 9.0f, 0.0f, 0.0f },
    };

    static std::atomic<int> liveInstances;

    // Process-wide caches of the layers above the processor (the editor's
    // skin images) register how to empty them, when first filled; the last
    // instance to go empties them. Message thread.
    static void emptyWhenLastInstanceGoes (std::function<void()> empty);

    //==============================================================================
    juce::UndoManager undoManager { 1, 100 };
    juce::AudioProcessorValueTreeState parameters;

    std::array<std::atomic<float>*, kParameterIds.size()> rawValues {};
    std::atomic<bool> applyingSnapshot { false };
    std::array<std::array<std::atomic<float>, kMorphParameterIds.size()>, 2> snapshots {};
    std::array<juce::RangedAudioParameter*, kMorphParameterIds.size()> morphParameters {};
    std::atomic<int> editSlot { 0 };
    juce::RangedAudioParameter* bypassParameter = nullptr;

    ReverbEngine engine;
    OutputDynamics dynamics;
    std::array<std::vector<float>, 2> wetBuffers;
    int blockSize = 0;
    // Written by the audio thread, read by the screen for the synced pre-delay.
    std::atomic<double> tempoBpm { 120.0 };

    std::array<std::atomic<float>, 4> meterPeaks {};
    std::atomic<bool> clearTankRequested { false };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryRamp { 1.0f }, wetRamp { 0.0f };

private:
    // Counts this instance for the background jobs before the Platform is
    // built, and releases it after the Platform is gone.
    struct OnlineInstance
    {
        OnlineInstance();
        ~OnlineInstance();
    };
    OnlineInstance onlineInstance;

public:
    sotrand::Platform platform;

private:
    static BusesProperties makeBuses();
    void processAudio (juce::AudioBuffer<float>& buffer);
    void fixChannels (juce::AudioBuffer<float>& buffer);
    float raw (int index) const noexcept { return rawValues[(size_t) index]->load (std::memory_order_relaxed); }
    float morphed (int parameterIndex) const noexcept;
    int morphIndex (int parameterIndex) const noexcept;

    // A host's normalised value as its wrapper hands it on, heard before the
    // parameter tree hears it.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void keepMixHook (juce::NamedValueSet& values);
    void resetSnapshotsHook();

    // Position of each morph parameter in kParameterIds.
    std::array<int, kMorphParameterIds.size()> morphParameterPosition {};
    double currentSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarneProcessor)
};
