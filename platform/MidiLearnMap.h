#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// Binds MIDI controllers to parameters. Controller messages are scanned on
// the audio thread without locks; their values are applied to the parameters
// on the message thread, inside gestures, so hosts record them like knob moves.
class MidiLearnMap : public juce::ChangeBroadcaster
{
public:
    explicit MidiLearnMap (juce::AudioProcessor& processor);
    ~MidiLearnMap() override;

    // Audio thread.
    void handleMidi (const juce::MidiBuffer& midi) noexcept;

    // Message thread.
    int applyPending();
    void armLearn (const juce::String& parameterId);
    void cancelLearn();
    juce::String learningParameterId() const;
    int ccForParameter (const juce::String& parameterId) const;
    void forget (const juce::String& parameterId);
    void clear();
    std::vector<std::pair<int, juce::String>> getMappings() const;
    juce::ValueTree saveState() const;
    void restoreState (const juce::ValueTree& tree);

    juce::String parameterIdAt (int index) const;
    int indexOfParameter (const juce::String& parameterId) const;

    static constexpr int numControllers = 128;
    static constexpr int learnableControllers = 120; // 120..127 are channel-mode messages

private:
    void unbindParameter (int parameterIndex) noexcept;
    void unbindAll() noexcept;

    juce::AudioProcessor* processor;

    // Gestures open on each parameter (a knob held by the mouse): a learnt
    // value for it joins that gesture, since gestures must never nest.
    struct GestureWatch : juce::AudioProcessorListener
    {
        std::array<std::atomic<int>, 256> open {};

        bool isOpen (int index) const noexcept;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    };
    GestureWatch gestures;
    std::array<std::atomic<std::int32_t>, numControllers> ccToParameter;
    std::array<std::atomic<float>, numControllers> values;

    // -1, or the parameter a waiting value was received for. A value whose
    // parameter is no longer bound to its controller is dropped, so a value
    // still in flight when the map is cleared or restored never lands on the
    // parameter bound next.
    std::array<std::atomic<std::int32_t>, numControllers> pending;

    std::atomic<std::int32_t> learnTarget { -1 };
    std::atomic<bool> mapChanged { false };

    JUCE_DECLARE_NON_COPYABLE (MidiLearnMap)
};
