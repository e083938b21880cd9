#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "platform/FadeGate.h"
#include "platform/MidiLearnMap.h"
#include "presets/UserPresets.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>

namespace sotrand
{
    // Where the current preset came from (stored by name, "factory", "user"
    // or "file", never by number).
    enum class PresetSource : int { factory = 0, user = 1, file = 2 };
    using enum PresetSource;

    juce::String presetSourceName (PresetSource source);
    PresetSource presetSourceFromName (const juce::String& text);

    // The per-instance controller beside the processor: preset identity, the
    // four sound slots, undo steps, host programs and host state, the MIDI
    // learn map, and the queue that holds a change back until the output has
    // faded to silence. The only way presets, slots and undo change.
    class Platform : public juce::AudioProcessorListener,
                     private juce::Timer,
                     private juce::AsyncUpdater
    {
    public:
        using FadeGate = sotrand::FadeGate;

        struct Identity
        {
            juce::String name { "Init" };
            PresetSource source = factory;
            int slot = 0;

            bool operator== (const Identity& other) const
            {
                return name == other.name && source == other.source && slot == other.slot;
            }
            bool operator!= (const Identity& other) const { return ! operator== (other); }
        };

        struct Slot
        {
            bool valid = false;
            juce::NamedValueSet values;
            juce::String name;
            PresetSource source = factory;
        };

        struct Target
        {
            juce::NamedValueSet values;
            juce::String name;
            PresetSource source = factory;
        };

        // Needs only the framework's view of the processor (parameters, host
        // calls, bypass parameter): the Platform lies below the processor.
        Platform (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager);
        ~Platform() override;

        juce::ChangeBroadcaster broadcaster;

        std::function<void (juce::NamedValueSet&)> onBeforeApply;
        std::function<void()> onApplied;
        std::function<void (juce::ValueTree&)> onWriteState;
        std::function<void (juce::ValueTree&)> onReadState;

        //==============================================================================
        // The action queue.
        void runAction (std::function<void()> action, bool fade);
        void runPendingActions();
        bool shouldFade() const;
        int numQueuedActions() const;
        bool isFadeRequestOpen() const noexcept { return fadeRequested; }

        // Identity.
        void setIdentity (const Identity& identity, bool tellHost);
        Identity identity() const;
        juce::String currentName() const;
        PresetSource currentSource() const;
        int currentSlot() const;
        juce::String copyLabel() const;
        Slot slotAt (int index) const;

        // Host programs.
        int numPrograms() const;
        juce::String programName (int index) const;
        void setCurrentProgram (int index);
        int currentProgram() const { return currentProgramIndex.load(); }

        void setUiSize (float size);

        //==============================================================================
        // Audio thread.
        void onAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;
        void processOutputFade (juce::AudioBuffer<float>& buffer, double holdMs) noexcept;

        //==============================================================================
        // Undo steps and preset actions.
        void beginUndoStep();
        void step (int delta);
        void selectSlot (int index);
        void copySlotToOther();
        void undo();
        void redo();
        static bool isPresetUndoLabel (const juce::String& name);

        //==============================================================================
        // Host state. readState is false when it refuses a state, which then
        // changes nothing but a waiting program change; the second form takes
        // a state the bounded reader has already parsed, so that a wrapper
        // that checks a state first need not parse it again.
        void writeState (juce::MemoryBlock& dest);
        bool readState (const void* data, int sizeInBytes);
        bool readState (const juce::XmlElement& state);

        // A state's bytes read by the bounded reader, or null with the reason
        // in the log; `size` says how much came when not all of it was read
        // ("N bytes" otherwise). Every format's way in logs a refusal alike.
        static std::unique_ptr<juce::XmlElement> parseState (const void* data, int sizeInBytes, const juce::String& size = {});
        static void logIgnoredState (const juce::String& size, const juce::String& reason);

        //==============================================================================
        // Preset files.
        bool loadFactoryPreset (int index, bool addToRecent);
        bool loadFactoryPresetNamed (const juce::String& name);
        bool loadInit();
        bool loadUserPreset (const juce::String& name);
        bool loadFile (const juce::File& file);
        presets::SaveResult saveUserPreset (const juce::String& name, const presets::PresetMeta& meta, bool overwrite);
        presets::SaveResult resaveCurrentUserPreset();
        bool saveToFile (const juce::File& file);
        bool renameUserPreset (const juce::String& oldName, const juce::String& newName);
        // Moves the preset to the recycle bin; deleteUserPresetForGood only
        // when the user agreed to lose it because the bin could not take it.
        presets::DeleteResult deleteUserPreset (const juce::String& name);
        bool deleteUserPresetForGood (const juce::String& name);
        bool updateUserPresetMeta (const juce::String& name, const presets::PresetMeta& meta);
        presets::Preset currentPreset() const;

        //==============================================================================
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    private:
        juce::AudioProcessor& processor;
        juce::AudioProcessorValueTreeState& parameters;
        juce::UndoManager& undoManager;
        const juce::Identifier stateType;

    public:
        MidiLearnMap midiLearn;
        FadeGate fadeGate;

    private:
        juce::CriticalSection lock;
        juce::String name { "Init" };
        PresetSource source = factory;
        int slot = 0;
        std::array<Slot, 4> slots;
        juce::ValueTree restoredState;
        std::deque<std::function<void()>> actionQueue;

        std::atomic<int> currentProgramIndex { 0 };
        std::atomic<int> pendingProgram { -1 };

    public:
        std::atomic<float> uiSize { 0.0f };

    private:
        // Read by gesture callbacks on any thread, so atomic.
        std::atomic<bool> applying { false };
        std::atomic<int> gestureCount { 0 };
        bool fadeRequested = false;
        std::int32_t fadeRequestId = 0;
        double fadeRequestTime = 0.0;
        int refades = 0;
        std::atomic<double> lastBlockTime { -1.0e12 };
        std::atomic<double> blockMs { 0.0 };
        std::atomic<bool> blockBypassed { false };

        class IdentityAction;

        void timerCallback() override;
        void handleAsyncUpdate() override;

        void openFadeRequest();
        void closeFadeRequest();

        void load (const Target& target);
        void applyWithUndo (const juce::NamedValueSet& values, const Identity& newIdentity, const juce::String& stepName);
        void applyTarget (const Target& target);
        void applyStep (int delta);
        std::optional<Target> findNeighbour (int delta) const;
        Slot captureSlot() const;
        void applySlotSwitch (int index);
        void applySlotCopy();
        void syncStateFromParameters();
        void forgetDeletedPreset (const juce::String& name);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Platform)
    };
}
