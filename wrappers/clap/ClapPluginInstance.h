#pragma once

#include "ClapAbi.h"
#include "ClapGui.h"
#include "HostMessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quarne::clap
{
// A parameter's CLAP id: FNV-1a of its string id, kept below 2^31 so that it
// never meets CLAP's invalid id. Stable for as long as the string id is.
constexpr clapabi::Id parameterClapId (std::string_view stringId) noexcept
{
    std::uint32_t h = 2166136261u;
    for (auto c : stringId)
        h = (h ^ static_cast<std::uint8_t> (c)) * 16777619u;
    return h & 0x7fffffffu;
}

// One plug-in instance as a CLAP host sees it: the clap_plugin record, its
// extensions, and the juce::AudioProcessor that does the work.
class ClapPluginInstance final : private juce::AudioProcessorListener
{
public:
    ClapPluginInstance (const clapabi::Host& host, const clapabi::PluginDescriptor& descriptor);
    ~ClapPluginInstance() override;

    const clapabi::Plugin* clapPlugin() const noexcept { return &plugin; }

    // The instance's editor gui, null before init or without an editor.
    static ClapGui* guiOf (const clapabi::Plugin* p) noexcept { return self (p).gui.get(); }

private:
    friend struct ClapExtensions;

    struct Param
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;   // null for unranged parameters (0..1)
        clapabi::Id id = clapabi::kInvalidId;
        bool stepped = false;

        double toPlain (float normalised) const noexcept;
        // Nothing for NaN: it names no value. Infinities and values beyond
        // the range take the nearer end.
        std::optional<float> toNormalised (double plain) const noexcept;
    };

    // What the processor reported from another thread, for the host.
    struct OutgoingChange
    {
        enum class Kind : std::uint8_t { gestureBegin, value, gestureEnd };
        Kind kind;
        int index;
        float normalised;
    };

    class TransportPlayHead final : public juce::AudioPlayHead
    {
    public:
        void update (const clapabi::EventTransport* transport, double sampleRate) noexcept;
        juce::Optional<PositionInfo> getPosition() const override { return position; }

    private:
        juce::Optional<PositionInfo> position;
    };

    static ClapPluginInstance& self (const clapabi::Plugin* p) noexcept
    {
        return *static_cast<ClapPluginInstance*> (p->plugin_data);
    }

    // clap_plugin
    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    clapabi::ProcessStatus process (const clapabi::Process&);
    const void* extension (const char* id) const;
    void onMainThread();

    // Parameters
    const Param* findParam (clapabi::Id id) const noexcept;
    bool paramInfo (std::uint32_t index, clapabi::ParamInfo&) const;
    bool paramValue (clapabi::Id id, double& value) const;
    bool valueToText (clapabi::Id id, double value, char* text, std::uint32_t capacity) const;
    bool textToValue (clapabi::Id id, const char* text, double& value) const;
    void flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out);
    void applyParamEvent (const clapabi::EventParamValue&);
    void pushOutgoing (const clapabi::OutputEvents* out);

    // Ports
    std::uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (std::uint32_t index, bool isInput, clapabi::AudioPortInfo&) const;
    bool setAudioPortActive (bool isInput, std::uint32_t index, bool active);

    // State
    bool saveState (const clapabi::OutputStream&);
    bool loadState (const clapabi::InputStream&);

    std::uint32_t tailSamples() const;

    // Audio
    void routeInputs (const clapabi::Process&, std::uint32_t frames);
    void renderRange (std::uint32_t start, std::uint32_t end);

    bool onHostAudioThread() const;

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void queueOutgoing (OutgoingChange);

    const clapabi::Host& host;
    clapabi::Plugin plugin {};

    const clapabi::HostThreadCheck* hostThreadCheck = nullptr;
    const clapabi::HostParams* hostParams = nullptr;
    const clapabi::HostState* hostState = nullptr;
    const clapabi::HostLatency* hostLatency = nullptr;
    const clapabi::HostTail* hostTail = nullptr;

    // Keeps JUCE alive while the instance exists, whatever the entry's count.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<HostMessageLoop> messageLoop;
    std::unique_ptr<ClapGui> gui;
    TransportPlayHead playHead;

    std::vector<Param> params;
    std::vector<std::pair<clapabi::Id, std::size_t>> paramsById;   // sorted by id
    int bypassIndex = -1;

    // Audio, sized in activate.
    static constexpr int kMaxChannels = 8;
    bool active = false;
    double sampleRate = 0.0;
    std::uint32_t maxFrames = 0;
    int mainInputChannels = 0;
    int mainOutputChannels = 0;
    int sidechainChannels = 0;      // 0 when the sidechain bus is disabled
    bool sidechainPortActive = true;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> blockView;
    std::array<float*, kMaxChannels> channels {};
    juce::MidiBuffer midi;
    std::uint32_t reportedTail = 0;

    // From the processor's listeners to the host.
    static constexpr int kOutgoingCapacity = 1024;
    juce::SpinLock outgoingWriteLock;
    juce::AbstractFifo outgoingFifo { kOutgoingCapacity };
    std::array<OutgoingChange, kOutgoingCapacity> outgoing {};
    std::atomic<bool> rescanValuesPending { false };
    std::atomic<bool> rescanInfoPending { false };
    std::atomic<bool> latencyChangedPending { false };
    std::atomic<bool> stateDirtyPending { false };
};
} // namespace quarne::clap
