#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class QuarneProcessor;

namespace sotrand
{
    // Where the current preset came from.
    enum PresetSource : int { factory = 0, user = 1, file = 2 };

    // Stand-in for the per-instance controller: host programs and host state
    // over the parameter tree, a pass-through fade gate. Replaced by the full
    // controller (sound slots, undo steps, fades, MIDI learn).
    class Platform : public juce::AudioProcessorListener,
                     private juce::Timer,
                     private juce::AsyncUpdater
    {
    public:
        Platform (QuarneProcessor& processor, juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager);
        ~Platform() override;

        struct FadeGate
        {
            void process (float* const* channels, int numChannels, int numSamples, double sampleRate, double holdMs) noexcept;
        };

        juce::ChangeBroadcaster broadcaster;

        std::function<void (juce::NamedValueSet&)> onBeforeApply;
        std::function<void()> onApplied;
        std::function<void (juce::ValueTree&)> onWriteState;
        std::function<void (juce::ValueTree&)> onReadState;

        void onAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;

        void writeState (juce::MemoryBlock& dest);
        void readState (const void* data, int sizeInBytes);

        int numPrograms() const;
        juce::String programName (int index) const;
        void setCurrentProgram (int index);
        int currentProgram() const { return currentProgramIndex.load(); }

        void setUiSize (float size);

        FadeGate fadeGate;
        std::atomic<float> uiSize { 0.0f };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    private:
        void timerCallback() override {}
        void handleAsyncUpdate() override;
        void loadFactoryPreset (int index);

        QuarneProcessor& processor;
        juce::AudioProcessorValueTreeState& parameters;
        juce::UndoManager& undoManager;

        std::atomic<int> currentProgramIndex { 0 };
        std::atomic<int> pendingProgram { -1 };
    };
}
