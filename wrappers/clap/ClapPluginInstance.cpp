/*
 * Wraps a JUCE AudioProcessor as a CLAP plug-in instance. The constructor fills the plugin record
 * with captureless lambdas that recover the instance, and ClapExtensions does the same for each
 * extension record. init must run before anything else: it builds the processor, hashes each
 * parameter's string id into a sorted id table, and creates the editor wrapper. Audio flows
 * through routeInputs into a per-channel pointer array, and process splits each block at parameter
 * events. Changes made by the processor itself go into a lock-guarded FIFO that process or flush
 * drains to the host, while main-thread work is requested through atomic flags that onMainThread
 * consumes.
 */
#include "ClapPluginInstance.h"

#include "engine/ReverbEngine.h"
#include "platform/Platform.h"
#include "processor/QuarneProcessor.h"
#include "services/HostStateLimit.h"
#include "services/StrictUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarne::clap
{
namespace
{
    // Static TLS: a dlopened module's default TLS is allocated by malloc on a
    // thread's first access, which would be the host's audio thread.

    // Set while we change parameters on the host's behalf, so that the
    // processor's listeners do not echo the change back to the host.
    [[gnu::tls_model ("initial-exec")]] thread_local bool applyingHostChange = false;
    // Set while the host is inside process (or an audio-thread flush).
    [[gnu::tls_model ("initial-exec")]] thread_local bool insideAudioCallback = false;

    // Reserved in the MIDI buffer at activate. process drops any event that would push the buffer
    // past this size, so the audio thread never grows it.
    constexpr std::size_t kMidiBytes = 16384;

    // Returns null when the host has no get_extension. A non-null record may still have null
    // entries, which is why init checks every function it later calls.
    template <typename Ext>
    const Ext* hostExtension (const clapabi::Host& host, const char* id)
    {
        return host.get_extension != nullptr ? static_cast<const Ext*> (host.get_extension (&host, id)) : nullptr;
    }

    // Zero-fills the whole destination first, so the bytes after the text are zero and the result
    // is always terminated within capacity. A capacity of 0 writes nothing.
    void copyString (const juce::String& text, char* destination, std::size_t capacity)
    {
        if (capacity == 0)
            return;

        std::memset (destination, 0, capacity);
        text.copyToUTF8 (destination, capacity);
    }

    // Null entries and events outside the core event space both come back as null, so callers skip
    // them with one test.
    const clapabi::EventHeader* eventAt (const clapabi::InputEvents* in, std::uint32_t index)
    {
        const auto* header = in->get (in, index);
        return header != nullptr && header->space_id == clapabi::kCoreEventSpaceId ? header : nullptr;
    }

    // Checks the declared size as well as the type, so a host event shorter than Event is never
    // reinterpreted and read past its end.
    template <typename Event>
    const Event* eventAs (const clapabi::EventHeader& header, clapabi::EventType type)
    {
        return header.type == type && header.size >= sizeof (Event) ? reinterpret_cast<const Event*> (&header) : nullptr;
    }
}

//==============================================================================
// The extension records the host sees; each entry forwards to the instance.

struct ClapExtensions
{
    using P = const clapabi::Plugin*;
    // Each record entry receives the plugin pointer and reaches the instance through
    // ClapPluginInstance::self. That lookup uses the plugin_data the constructor stores.
    static ClapPluginInstance& self (P p) noexcept { return ClapPluginInstance::self (p); }

    // A null info pointer is answered with false before the instance is touched, so audioPortInfo
    // can take a reference.
    static constexpr clapabi::PluginAudioPorts audioPorts {
        [] (P p, bool isInput) { return self (p).audioPortCount (isInput); },
        [] (P p, std::uint32_t index, bool isInput, clapabi::AudioPortInfo* info) {
            return info != nullptr && self (p).audioPortInfo (index, isInput, *info);
        },
    };

    // The first entry answers false for every instance. The second drops its last argument and
    // forwards the rest.
    static constexpr clapabi::PluginAudioPortsActivation audioPortsActivation {
        [] (P) { return false; },
        [] (P p, bool isInput, std::uint32_t index, bool isActive, std::uint32_t) {
            return self (p).setAudioPortActive (isInput, index, isActive);
        },
    };

    // Offers exactly one input note port, and only when the processor accepts MIDI. There are
    // never output note ports.
    static constexpr clapabi::PluginNotePorts notePorts {
        [] (P p, bool isInput) -> std::uint32_t {
            return isInput && self (p).processor->acceptsMidi() ? 1 : 0;
        },
        [] (P p, std::uint32_t index, bool isInput, clapabi::NotePortInfo* info) {
            // Only input port 0 exists, so any other index or direction is refused.
            if (info == nullptr || ! isInput || index != 0 || ! self (p).processor->acceptsMidi())
                return false;

            *info = {};
            info->id = 0;
            info->supported_dialects = clapabi::kNoteDialectMidi;
            info->preferred_dialect = clapabi::kNoteDialectMidi;
            copyString ("MIDI In", info->name, sizeof (info->name));
            return true;
        },
    };

    // The count is params.size(), so the index the host passes to paramInfo follows the order in
    // which init filled params.
    static constexpr clapabi::PluginParams params {
        [] (P p) { return static_cast<std::uint32_t> (self (p).params.size()); },
        [] (P p, std::uint32_t index, clapabi::ParamInfo* info) {
            return info != nullptr && self (p).paramInfo (index, *info);
        },
        [] (P p, clapabi::Id id, double* value) {
            return value != nullptr && self (p).paramValue (id, *value);
        },
        [] (P p, clapabi::Id id, double value, char* text, std::uint32_t capacity) {
            return text != nullptr && self (p).valueToText (id, value, text, capacity);
        },
        [] (P p, clapabi::Id id, const char* text, double* value) {
            return text != nullptr && value != nullptr && self (p).textToValue (id, text, *value);
        },
        [] (P p, const clapabi::InputEvents* in, const clapabi::OutputEvents* out) {
            self (p).flush (in, out);
        },
    };

    // Streams with a null function pointer are refused here, so saveState and loadState call write
    // and read without checking.
    static constexpr clapabi::PluginState state {
        [] (P p, const clapabi::OutputStream* stream) {
            return stream != nullptr && stream->write != nullptr && self (p).saveState (*stream);
        },
        [] (P p, const clapabi::InputStream* stream) {
            return stream != nullptr && stream->read != nullptr && self (p).loadState (*stream);
        },
    };

    // A negative latency from the processor is reported as 0 instead of wrapping to a huge
    // unsigned value.
    static constexpr clapabi::PluginLatency latency {
        [] (P p) { return static_cast<std::uint32_t> (std::max (0, self (p).processor->getLatencySamples())); },
    };

    static constexpr clapabi::PluginTail tail {
        [] (P p) { return self (p).tailSamples(); },
    };

    // The first entry answers false for every instance. Any mode other than realtime or offline is
    // refused, and offline switches the processor to non-realtime.
    static constexpr clapabi::PluginRender render {
        [] (P) { return false; },
        [] (P p, clapabi::RenderMode mode) {
            if (mode != clapabi::kRenderRealtime && mode != clapabi::kRenderOffline)
                return false;

            self (p).processor->setNonRealtime (mode == clapabi::kRenderOffline);
            return true;
        },
    };

    // Before init there is no message loop, and the call is ignored.
    static constexpr clapabi::PluginTimerSupport timerSupport {
        [] (P p, clapabi::Id id) {
            if (auto& loop = self (p).messageLoop)
                loop->onTimer (id);
        },
    };

    static constexpr clapabi::PluginPosixFdSupport posixFdSupport {
        [] (P p, int fd, std::uint32_t flags) {
            if (auto& loop = self (p).messageLoop)
                loop->onFd (fd, flags);
        },
    };
};

//==============================================================================

double ClapPluginInstance::Param::toPlain (float normalised) const noexcept
{
    // Unranged parameters clamp the normalised value to [0, 1]. Stepped ones round the plain
    // value: a range of 0..10 with normalised 0.34 gives 3.4, which becomes 3.
    const double plain = ranged != nullptr ? ranged->convertFrom0to1 (normalised) : juce::jlimit (0.0f, 1.0f, normalised);
    return stepped ? std::round (plain) : plain;
}

// NaN yields no value, so callers ignore the event or request. The result is always in [0, 1]:
// with a 20..20000 range, a plain 1e40 clamps to 20000 and maps to 1.0.
std::optional<float> ClapPluginInstance::Param::toNormalised (double plain) const noexcept
{
    if (std::isnan (plain))
        return std::nullopt;

    // Held to the range in double: a huge value would become an infinity as a
    // float, which the range's own conversion cannot place.
    if (ranged == nullptr)
        return static_cast<float> (std::clamp (plain, 0.0, 1.0));

    // Clamped to start and end while still a double, then narrowed to float for the range's own
    // conversion.
    const auto& range = ranged->getNormalisableRange();
    return ranged->convertTo0to1 (static_cast<float> (std::clamp (plain, static_cast<double> (range.start),
                                                                         static_cast<double> (range.end))));
}

// Called once per process block. A block without transport clears the position, so the processor
// sees no host timing rather than the last block's.
void ClapPluginInstance::TransportPlayHead::update (const clapabi::EventTransport* t, double rate) noexcept
{
    if (t == nullptr)
    {
        position = {};
        return;
    }

    // Beat and second positions arrive as fixed-point integers and are divided by their factor to
    // get doubles.
    const auto has = [t] (std::uint32_t flag) { return (t->flags & flag) != 0; };
    const auto beats = [] (clapabi::BeatTime b) { return static_cast<double> (b) / static_cast<double> (clapabi::kBeatTimeFactor); };
    const auto seconds = [] (clapabi::SecTime s) { return static_cast<double> (s) / static_cast<double> (clapabi::kSecTimeFactor); };

    PositionInfo info;

    if (has (clapabi::kTransportHasTempo))
        info.setBpm (t->tempo);

    if (has (clapabi::kTransportHasTimeSignature))
        info.setTimeSignature (TimeSignature { t->tsig_num, t->tsig_denom });

    if (has (clapabi::kTransportHasBeatsTimeline))
    {
        info.setPpqPosition (beats (t->song_pos_beats));
        info.setPpqPositionOfLastBarStart (beats (t->bar_start));
        info.setBarCount (t->bar_number);
        info.setLoopPoints (LoopPoints { beats (t->loop_start_beats), beats (t->loop_end_beats) });
    }

    if (has (clapabi::kTransportHasSecondsTimeline))
    {
        info.setTimeInSeconds (seconds (t->song_pos_seconds));
        // Derived from seconds rather than sent by the host, and truncated. For example, 1.5 s at
        // 48000 Hz gives sample 72000.
        info.setTimeInSamples (static_cast<juce::int64> (seconds (t->song_pos_seconds) * rate));
    }

    // The play, record and loop states are set on every block, whichever timeline flags are
    // present.
    info.setIsPlaying (has (clapabi::kTransportIsPlaying));
    info.setIsRecording (has (clapabi::kTransportIsRecording));
    info.setIsLooping (has (clapabi::kTransportIsLoopActive));
    position = info;
}

//==============================================================================

ClapPluginInstance::ClapPluginInstance (const clapabi::Host& h, const clapabi::PluginDescriptor& descriptor)
    : host (h)
{
    using P = const clapabi::Plugin*;

    // plugin_data holds this so self can recover the instance from the record. The destroy entry
    // deletes the instance, so the host must not use the record after calling it.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (P p) { return self (p).init(); };
    plugin.destroy = [] (P p) { delete &self (p); };
    plugin.activate = [] (P p, double rate, std::uint32_t, std::uint32_t frames) { return self (p).activate (rate, frames); };
    plugin.deactivate = [] (P p) { self (p).deactivate(); };
    // Processing can start only between activate and deactivate. Stopping needs no work here.
    plugin.start_processing = [] (P p) { return self (p).active; };
    plugin.stop_processing = [] (P) {};
    plugin.reset = [] (P p) { self (p).reset(); };
    // A null process pointer reports an error instead of reaching process.
    plugin.process = [] (P p, const clapabi::Process* process) {
        return process != nullptr ? self (p).process (*process) : clapabi::kProcessError;
    };
    // A null id returns null here, because extension compares ids with strcmp.
    plugin.get_extension = [] (P p, const char* id) { return id != nullptr ? self (p).extension (id) : nullptr; };
    plugin.on_main_thread = [] (P p) { self (p).onMainThread(); };
}

ClapPluginInstance::~ClapPluginInstance()
{
    // The editor before the processor it shows.
    gui.reset();

    // Deactivating first gives the processor its releaseResources call before it is destroyed. The
    // listener and the play head, both members of this object, are detached so the processor holds
    // no pointer into a dying instance.
    if (processor != nullptr)
    {
        if (active)
            deactivate();

        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    // After the processor: its destructor may still post messages.
    messageLoop.reset();
}

// A second call returns false because the processor already exists. Each host extension is kept
// only if every function this file calls on it is present, so later code tests just the extension
// pointer.
bool ClapPluginInstance::init()
{
    if (processor != nullptr)
        return false;

    hostThreadCheck = hostExtension<clapabi::HostThreadCheck> (host, clapabi::kExtThreadCheck);
    if (hostThreadCheck != nullptr && (hostThreadCheck->is_main_thread == nullptr || hostThreadCheck->is_audio_thread == nullptr))
        hostThreadCheck = nullptr;

    hostParams = hostExtension<clapabi::HostParams> (host, clapabi::kExtParams);
    if (hostParams != nullptr && (hostParams->rescan == nullptr || hostParams->request_flush == nullptr))
        hostParams = nullptr;

    hostState = hostExtension<clapabi::HostState> (host, clapabi::kExtState);
    if (hostState != nullptr && hostState->mark_dirty == nullptr)
        hostState = nullptr;

    hostLatency = hostExtension<clapabi::HostLatency> (host, clapabi::kExtLatency);
    if (hostLatency != nullptr && hostLatency->changed == nullptr)
        hostLatency = nullptr;

    hostTail = hostExtension<clapabi::HostTail> (host, clapabi::kExtTail);
    if (hostTail != nullptr && hostTail->changed == nullptr)
        hostTail = nullptr;

    // Created before the processor and reset after it in the destructor, so the loop outlives the
    // processor at both ends.
    messageLoop = std::make_unique<HostMessageLoop> (host);

    // On failure the message loop stays in place until destruction, and extension keeps answering
    // null because processor is null.
    processor.reset (createPluginFilter());
    if (processor == nullptr)
        return false;

    processor->setPlayHead (&playHead);

    const auto& all = processor->getParameters();
    params.reserve (static_cast<std::size_t> (all.size()));
    paramsById.reserve (static_cast<std::size_t> (all.size()));

    // A parameter's CLAP id is parameterClapId applied to its string id: the parameter ID for
    // hosted parameters, otherwise its index written as text. The same string gives the same id on
    // every load.
    for (auto* parameter : all)
    {
        Param p;
        p.parameter = parameter;
        p.ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto stringId = hosted != nullptr ? hosted->getParameterID() : juce::String (parameter->getParameterIndex());
        p.id = parameterClapId (stringId.toRawUTF8());

        // Stepped only when the plain values are whole numbers. A discrete range of 0..3 with
        // interval 1 qualifies; 0.5..3.5 does not, because rounding in toPlain would leave its
        // steps.
        if (p.ranged != nullptr && (parameter->isDiscrete() || parameter->isBoolean()))
        {
            const auto& range = p.ranged->getNormalisableRange();
            p.stepped = range.interval == 1.0f && range.start == std::round (range.start);
        }

        // Each entry pairs an id with its index into params. The table is sorted below so
        // findParam can binary-search it.
        paramsById.emplace_back (p.id, params.size());
        params.push_back (p);
    }

    std::sort (paramsById.begin(), paramsById.end());
    // Two string ids hashing alike would make one parameter unreachable.
    jassert (std::adjacent_find (paramsById.begin(), paramsById.end(),
                                 [] (auto& a, auto& b) { return a.first == b.first; }) == paramsById.end());

    // Kept as an index. paramInfo marks it as bypass only when the parameter is also stepped.
    if (auto* bypass = processor->getBypassParameter())
        bypassIndex = bypass->getParameterIndex();

    // Without an editor there is no ClapGui, and extension hides clap.gui from the host.
    if (processor->hasEditor())
        gui = std::make_unique<ClapGui> (host, *processor);

    // Added last, so listener callbacks, which index params, never arrive before params is filled.
    processor->addListener (this);
    return true;
}

// Before init, or after a failed init, every id gets null. Both activation ids map to the same
// record.
const void* ClapPluginInstance::extension (const char* id) const
{
    if (processor == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (clapabi::kExtAudioPorts))           return &ClapExtensions::audioPorts;
    if (is (clapabi::kExtAudioPortsActivation)
        || is (clapabi::kExtAudioPortsActivationCompat)) return &ClapExtensions::audioPortsActivation;
    if (is (clapabi::kExtNotePorts))            return &ClapExtensions::notePorts;
    if (is (clapabi::kExtParams))               return &ClapExtensions::params;
    if (is (clapabi::kExtState))                return &ClapExtensions::state;
    if (is (clapabi::kExtLatency))              return &ClapExtensions::latency;
    if (is (clapabi::kExtTail))                 return &ClapExtensions::tail;
    if (is (clapabi::kExtRender))               return &ClapExtensions::render;
    if (is (clapabi::kExtTimerSupport))         return &ClapExtensions::timerSupport;
    if (is (clapabi::kExtPosixFdSupport))       return &ClapExtensions::posixFdSupport;
    if (is (clapabi::kExtGui) && gui != nullptr) return &ClapGui::extension();
    return nullptr;
}

// Each flag is cleared with exchange before it is acted on, so a change flagged from another
// thread in the meantime is kept for the next callback. An info rescan also covers values, so it
// clears the values flag too.
void ClapPluginInstance::onMainThread()
{
    if (messageLoop != nullptr)
        messageLoop->onMainThread();

    if (hostParams != nullptr)
    {
        if (rescanInfoPending.exchange (false))
        {
            rescanValuesPending = false;
            hostParams->rescan (&host, clapabi::kParamRescanInfo | clapabi::kParamRescanText | clapabi::kParamRescanValues);
        }
        else if (rescanValuesPending.exchange (false))
        {
            hostParams->rescan (&host, clapabi::kParamRescanValues);
        }
    }

    // The latency may only change while the host activates the plug-in: ask
    // for a restart, and report it from the next activate.
    if (latencyChangedPending && active && host.request_restart != nullptr)
        host.request_restart (&host);

    // The flag is consumed even when the host has no state extension, so it never stays set.
    if (stateDirtyPending.exchange (false) && hostState != nullptr)
        hostState->mark_dirty (&host);
}

// Inside process or flush the thread-local flag answers without a host call. Otherwise the host's
// thread check decides, and without one the answer is false.
bool ClapPluginInstance::onHostAudioThread() const
{
    return insideAudioCallback || (hostThreadCheck != nullptr && hostThreadCheck->is_audio_thread (&host));
}

//==============================================================================
// Activation and audio

bool ClapPluginInstance::activate (double rate, std::uint32_t frames)
{
    // Refuses a second activation, rates the engine does not support, and block sizes of 0 or
    // above 1 << 20 (1,048,576 frames).
    if (processor == nullptr || active || ! ReverbEngine::supportsRate (rate) || frames == 0 || frames > (1u << 20))
        return false;

    auto layout = processor->getBusesLayout();

    // Input bus 0 always gets its default layout. Bus 1 gets its default only if the host left the
    // sidechain port active, and any further input bus is disabled.
    for (int i = 0; i < layout.inputBuses.size(); ++i)
    {
        const bool wanted = i == 0 || (i == 1 && sidechainPortActive);
        layout.inputBuses.getReference (i) = wanted ? processor->getBus (true, i)->getDefaultLayout()
                                                    : juce::AudioChannelSet::disabled();
    }

    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = processor->getBus (false, i)->getDefaultLayout();

    // Only the sidechain is dropped on refusal. If there is no second input bus to drop,
    // activation fails.
    if (! processor->setBusesLayout (layout))
    {
        // The processor refuses this sidechain; run without it.
        if (layout.inputBuses.size() < 2)
            return false;

        layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
        if (! processor->setBusesLayout (layout))
            return false;
    }

    // Gives 0 channels for a bus that does not exist, so a processor without a sidechain gets
    // sidechainChannels of 0.
    const auto channelsOf = [this] (bool isInput, int bus) {
        return bus < processor->getBusCount (isInput) ? processor->getChannelCountOfBus (isInput, bus) : 0;
    };

    mainInputChannels = channelsOf (true, 0);
    sidechainChannels = channelsOf (true, 1);
    mainOutputChannels = channelsOf (false, 0);

    // numChannels sizes scratch and is the count routeInputs fills in channels. Bounding it by
    // kMaxChannels keeps those writes within the limit, and a processor with no main output
    // channels is refused.
    const int numChannels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    if (numChannels > kMaxChannels || mainOutputChannels == 0)
        return false;

    sampleRate = rate;
    maxFrames = frames;

    processor->setRateAndBufferSizeDetails (rate, static_cast<int> (frames));
    processor->prepareToPlay (rate, static_cast<int> (frames));

    // Allocated here, on the main thread, at the largest block size, so process never allocates.
    scratch.setSize (numChannels, static_cast<int> (frames), false, true, false);
    midi.clear();
    midi.ensureSize (kMidiBytes);
    // Records the baseline, so process notifies the host only when the tail later differs from it.
    reportedTail = tailSamples();
    active = true;

    // A latency change flagged while active is reported here, once the host has restarted the
    // plug-in.
    if (latencyChangedPending.exchange (false) && hostLatency != nullptr)
        hostLatency->changed (&host);

    return true;
}

// Repeated calls do nothing, so the destructor can call it freely.
void ClapPluginInstance::deactivate()
{
    if (! active)
        return;

    active = false;
    processor->releaseResources();
}

// Ignored while inactive, since the processor has not been prepared.
void ClapPluginInstance::reset()
{
    if (active)
        processor->reset();
}

// Points each processor channel at either the host output buffer (main output channels) or scratch
// (everything else), then copies the inputs into place. With stereo in, out and sidechain,
// numChannels is 4: channels 0–1 are host outputs and 2–3 are scratch holding the sidechain.
void ClapPluginInstance::routeInputs (const clapabi::Process& p, std::uint32_t frames)
{
    const auto* mainIn = p.audio_inputs_count > 0 ? &p.audio_inputs[0] : nullptr;
    const auto* sideIn = p.audio_inputs_count > 1 ? &p.audio_inputs[1] : nullptr;
    const auto* mainOut = p.audio_outputs_count > 0 ? &p.audio_outputs[0] : nullptr;

    const auto hostChannel = [] (const clapabi::AudioBuffer* b, int c) -> float* {
        return b != nullptr && b->data32 != nullptr && c < static_cast<int> (b->channel_count) ? b->data32[c] : nullptr;
    };

    // Equal pointers mean the host processes in place, so nothing is copied. memmove tolerates
    // overlapping host buffers, and a missing source is written as silence.
    const auto copyInto = [frames] (float* destination, const float* source) {
        if (source == destination)
            return;

        if (source != nullptr)
            std::memmove (destination, source, frames * sizeof (float));
        else
            std::memset (destination, 0, frames * sizeof (float));
    };

    const int numChannels = scratch.getNumChannels();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = c < mainOutputChannels ? hostChannel (mainOut, c) : nullptr;
        channels[static_cast<std::size_t> (c)] = out != nullptr ? out : scratch.getWritePointer (c);
    }

    // The sidechain first: the main copy may overwrite an in-place input.
    if (sidechainChannels > 0)
    {
        // Nothing connected: key from the main input, as with the bus disabled.
        const bool connected = hostChannel (sideIn, 0) != nullptr;

        for (int c = 0; c < sidechainChannels; ++c)
        {
            // A narrower sidechain repeats its last channel: a mono key feeding a stereo slot
            // fills both channels from channel 0.
            const auto* source = connected ? hostChannel (sideIn, std::min (c, static_cast<int> (sideIn->channel_count) - 1))
                                           : hostChannel (mainIn, c);
            auto* destination = scratch.getWritePointer (mainInputChannels + c);
            channels[static_cast<std::size_t> (mainInputChannels + c)] = destination;
            copyInto (destination, source);
        }
    }

    for (int c = 0; c < mainInputChannels; ++c)
        copyInto (channels[static_cast<std::size_t> (c)], hostChannel (mainIn, c));

    // Output channels beyond the input count are cleared, so the processor never reads what the
    // host left in its output buffers.
    for (int c = mainInputChannels; c < mainOutputChannels; ++c)
        std::memset (channels[static_cast<std::size_t> (c)], 0, frames * sizeof (float));
}

// blockView points into the same channel buffers at an offset of start. The MIDI buffer is cleared
// after each sub-block because its event times are relative to that sub-block's start.
void ClapPluginInstance::renderRange (std::uint32_t start, std::uint32_t end)
{
    if (end <= start)
        return;

    blockView.setDataToReferTo (channels.data(), scratch.getNumChannels(), static_cast<int> (start), static_cast<int> (end - start));
    processor->processBlock (blockView, midi);
    midi.clear();
}

clapabi::ProcessStatus ClapPluginInstance::process (const clapabi::Process& p)
{
    // A block larger than the size given to activate would overrun scratch, so it is refused.
    if (! active || p.frames_count > maxFrames)
        return clapabi::kProcessError;

    // Held for the whole call, so listener callbacks from processBlock see the audio thread and
    // skip request_flush.
    const juce::ScopedValueSetter<bool> onAudioThread (insideAudioCallback, true);
    const auto frames = p.frames_count;

    playHead.update (p.transport, sampleRate);
    routeInputs (p, frames);

    // While suspended, the outputs are silenced and input events, including parameter changes, are
    // not applied.
    if (processor->isSuspended())
    {
        for (int c = 0; c < mainOutputChannels; ++c)
            std::memset (channels[static_cast<std::size_t> (c)], 0, frames * sizeof (float));
    }
    else
    {
        // Render up to each parameter change, so that it lands on its sample.
        std::uint32_t start = 0;
        const auto* in = p.in_events;
        const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;

        for (std::uint32_t i = 0; i < count; ++i)
        {
            const auto* header = eventAt (in, i);
            if (header == nullptr)
                continue;

            // Events past the block's end are applied at its end. With 256 frames and events at 0,
            // 64 and 64: the first is applied with no render, then 0..64 is rendered, both 64s are
            // applied, and 64..256 is rendered.
            const auto time = std::min (header->time, frames);

            if (const auto* value = eventAs<clapabi::EventParamValue> (*header, clapabi::kEventParamValue))
            {
                if (time > start)
                {
                    renderRange (start, time);
                    start = time;
                }

                applyParamEvent (*value);
            }
            else if (const auto* message = eventAs<clapabi::EventMidi> (*header, clapabi::kEventMidi))
            {
                // Stored relative to the current sub-block's start, which matches the offset
                // renderRange gives the processor.
                const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (message->data[0]);
                // No growth on the audio thread: what does not fit is dropped.
                if (static_cast<std::size_t> (midi.data.size() + 6 + length) <= kMidiBytes)
                    midi.addEvent (message->data, length, static_cast<int> (time - start));
            }
        }

        renderRange (start, frames);
    }

    // Pushed after rendering, so changes the processor made during this block reach the host in
    // the same process call.
    pushOutgoing (p.out_events);

    // Compared with the last reported value, so the host hears about a tail change once, not every
    // block.
    if (hostTail != nullptr)
    {
        const auto tail = tailSamples();
        if (tail != reportedTail)
        {
            reportedTail = tail;
            hostTail->changed (&host);
        }
    }

    return clapabi::kProcessContinue;
}

//==============================================================================
// Ports

std::uint32_t ClapPluginInstance::audioPortCount (bool isInput) const
{
    // Every processor bus is a port, including a sidechain the host has switched off.
    return static_cast<std::uint32_t> (processor->getBusCount (isInput));
}

bool ClapPluginInstance::audioPortInfo (std::uint32_t index, bool isInput, clapabi::AudioPortInfo& info) const
{
    // Port ids are the bus indices, so an index past the bus count is refused.
    const auto* bus = processor->getBus (isInput, static_cast<int> (index));
    if (bus == nullptr)
        return false;

    const auto channelCount = bus->getDefaultLayout().size();
    const auto* otherMain = processor->getBus (! isInput, 0);

    info = {};
    info.id = index;
    copyString (bus->getName(), info.name, sizeof (info.name));
    info.flags = index == 0 ? clapabi::kAudioPortIsMain : 0u;
    info.channel_count = static_cast<std::uint32_t> (channelCount);
    info.port_type = channelCount == 1 ? clapabi::kPortMono : channelCount == 2 ? clapabi::kPortStereo : nullptr;
    // Only the main ports can pair. Stereo main in with stereo main out is reported as in-place
    // pair 0; a mono input against a stereo output gets no pair.
    info.in_place_pair = index == 0 && otherMain != nullptr && otherMain->getDefaultLayout().size() == channelCount
                             ? 0u : clapabi::kInvalidId;
    return true;
}

bool ClapPluginInstance::setAudioPortActive (bool isInput, std::uint32_t index, bool isActive)
{
    // Port changes are refused while active; the sidechain choice takes effect at the next
    // activate.
    if (active)
        return false;

    // Only the sidechain can be switched off.
    if (isInput && index == 1 && processor->getBusCount (true) > 1)
    {
        // Stored for activate, which sets bus 1's layout from it.
        sidechainPortActive = isActive;
        return true;
    }

    // Ports other than the sidechain cannot be switched off, but activating any existing port
    // succeeds.
    return isActive && index < static_cast<std::uint32_t> (processor->getBusCount (isInput));
}

//==============================================================================
// Parameters

const ClapPluginInstance::Param* ClapPluginInstance::findParam (clapabi::Id id) const noexcept
{
    // Binary search over the id table sorted in init; an id the plug-in never issued gives null.
    const auto it = std::lower_bound (paramsById.begin(), paramsById.end(), id,
                                      [] (const auto& entry, clapabi::Id wanted) { return entry.first < wanted; });
    return it != paramsById.end() && it->first == id ? &params[it->second] : nullptr;
}

bool ClapPluginInstance::paramInfo (std::uint32_t index, clapabi::ParamInfo& info) const
{
    if (index >= params.size())
        return false;

    const auto& p = params[index];
    const auto* parameter = p.parameter;

    info = {};
    info.id = p.id;

    // Choice and boolean parameters are marked as enums only when they are also stepped.
    if (parameter->isAutomatable())
        info.flags |= clapabi::kParamIsAutomatable;

    if (p.stepped)
    {
        info.flags |= clapabi::kParamIsStepped;
        if (dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr || parameter->isBoolean())
            info.flags |= clapabi::kParamIsEnum;
    }

    if (static_cast<int> (index) == bypassIndex && p.stepped)
        info.flags |= clapabi::kParamIsBypass;

    // Asks for at most kNameSize - 1 characters, and copyString still bounds the bytes by the
    // buffer's size.
    copyString (parameter->getName (static_cast<int> (clapabi::kNameSize) - 1), info.name, sizeof (info.name));

    if (p.ranged != nullptr)
    {
        const auto& range = p.ranged->getNormalisableRange();
        info.min_value = range.start;
        info.max_value = range.end;
    }
    else
    {
        info.min_value = 0.0;
        info.max_value = 1.0;
    }

    // The default is given in plain units, like the min and max values above.
    info.default_value = p.toPlain (parameter->getDefaultValue());
    return true;
}

bool ClapPluginInstance::paramValue (clapabi::Id id, double& value) const
{
    const auto* p = findParam (id);
    if (p == nullptr)
        return false;

    value = p->toPlain (p->parameter->getValue());
    return true;
}

bool ClapPluginInstance::valueToText (clapabi::Id id, double value, char* text, std::uint32_t capacity) const
{
    const auto* p = findParam (id);
    if (p == nullptr || capacity == 0)
        return false;

    // Out-of-range values are clamped to the range before formatting, while NaN is refused.
    const auto normalised = p->toNormalised (value);
    if (! normalised.has_value())
        return false;

    copyString (p->parameter->getText (*normalised, static_cast<int> (capacity) - 1), text, capacity);
    return true;
}

bool ClapPluginInstance::textToValue (clapabi::Id id, const char* text, double& value) const
{
    // JUCE's decoder reads a sequence cut off at the end past the text's end.
    const auto* p = findParam (id);
    if (p == nullptr || ! zelk::support::isStrictUtf8 (text, std::strlen (text)))
        return false;

    // The result is always in plain units, since toPlain converts the processor's normalised
    // answer.
    value = p->toPlain (p->parameter->getValueForText (juce::String::fromUTF8 (text)));
    return true;
}

void ClapPluginInstance::applyParamEvent (const clapabi::EventParamValue& event)
{
    // Events for unknown ids and NaN values are ignored without touching the processor.
    const auto* p = findParam (event.param_id);
    if (p == nullptr)
        return;

    const auto normalised = p->toNormalised (event.value);
    // An unchanged value is skipped, so the processor's listeners are not notified for nothing.
    if (! normalised.has_value() || *normalised == p->parameter->getValue())
        return;

    // Marks this thread's call, so queueOutgoing does not send the change back to the host.
    const juce::ScopedValueSetter<bool> fromHost (applyingHostChange, true);
    p->parameter->setValueNotifyingHost (*normalised);
}

void ClapPluginInstance::flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
{
    // While active the host flushes from its audio thread.
    const juce::ScopedValueSetter<bool> onAudioThread (insideAudioCallback, active);

    // Only parameter value events are applied; every other event type is ignored.
    const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;

    for (std::uint32_t i = 0; i < count; ++i)
        if (const auto* header = eventAt (in, i))
            if (const auto* value = eventAs<clapabi::EventParamValue> (*header, clapabi::kEventParamValue))
                applyParamEvent (*value);

    pushOutgoing (out);
}

// Reads every ready entry, in two ranges when the ring wraps. It stops at the first push the host
// rejects and marks only the pushed entries as read. With 5 ready and the third rejected, 2 are
// consumed and 3 wait for the next flush or process.
void ClapPluginInstance::pushOutgoing (const clapabi::OutputEvents* out)
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    outgoingFifo.prepareToRead (outgoingFifo.getNumReady(), start1, size1, start2, size2);

    int pushed = 0;
    bool ok = true;

    const auto pushRange = [&] (int start, int size) {
        for (int i = start; ok && i < start + size; ++i)
        {
            const auto& change = outgoing[static_cast<std::size_t> (i)];
            // queueOutgoing admits only indices inside params, so this lookup stays in range.
            const auto& p = params[static_cast<std::size_t> (change.index)];

            if (change.kind == OutgoingChange::Kind::value)
            {
                clapabi::EventParamValue event {};
                event.header = { sizeof (event), 0, clapabi::kCoreEventSpaceId, clapabi::kEventParamValue, 0 };
                event.param_id = p.id;
                // The -1 values leave note, port, channel and key unspecified, so the value
                // applies to the whole parameter.
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                // Queued values are normalised and are converted to plain units only when sent.
                event.value = p.toPlain (change.normalised);
                ok = out->try_push (out, &event.header);
            }
            else
            {
                clapabi::EventParamGesture event {};
                const auto type = change.kind == OutgoingChange::Kind::gestureBegin ? clapabi::kEventParamGestureBegin
                                                                                    : clapabi::kEventParamGestureEnd;
                event.header = { sizeof (event), 0, clapabi::kCoreEventSpaceId, type, 0 };
                event.param_id = p.id;
                ok = out->try_push (out, &event.header);
            }

            if (ok)
                ++pushed;
        }
    };

    pushRange (start1, size1);
    pushRange (start2, size2);
    outgoingFifo.finishedRead (pushed);
}

//==============================================================================
// Changes made by the processor itself (editor, MIDI learn, programs)

void ClapPluginInstance::queueOutgoing (OutgoingChange change)
{
    // Changes the host itself caused on this thread are not echoed back, and indices outside
    // params are dropped.
    if (applyingHostChange || change.index < 0 || change.index >= static_cast<int> (params.size()))
        return;

    {
        // The FIFO allows a single writer at a time, and changes can come from the editor and the
        // audio thread alike, so writers take this lock. pushOutgoing is the sole reader.
        const juce::SpinLock::ScopedLockType lock (outgoingWriteLock);
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        outgoingFifo.prepareToWrite (1, start1, size1, start2, size2);

        // A full FIFO loses the change, so a value rescan is scheduled and the host re-reads every
        // value.
        if (size1 == 1)
        {
            outgoing[static_cast<std::size_t> (start1)] = change;
            outgoingFifo.finishedWrite (1);
        }
        else
        {
            // Lost events: let the host read every value again.
            rescanValuesPending = true;
            if (host.request_callback != nullptr)
                host.request_callback (&host);
        }
    }

    // Off the audio thread the host is asked to flush, so the change goes out without waiting for
    // process. On the audio thread the current process call pushes it.
    if (! onHostAudioThread() && hostParams != nullptr)
        hostParams->request_flush (&host);
}

void ClapPluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    queueOutgoing ({ OutgoingChange::Kind::value, index, value });
}

void ClapPluginInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    queueOutgoing ({ OutgoingChange::Kind::gestureBegin, index, 0.0f });
}

void ClapPluginInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queueOutgoing ({ OutgoingChange::Kind::gestureEnd, index, 0.0f });
}

void ClapPluginInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    bool anything = false;

    if (details.parameterInfoChanged)
        anything = rescanInfoPending = true;

    // A program change caused by the host, such as during loadState, is not flagged, because
    // loadState requests its own rescan.
    if (details.programChanged && ! applyingHostChange)
        anything = rescanValuesPending = true;

    if (details.latencyChanged)
        anything = latencyChangedPending = true;

    if (details.nonParameterStateChanged)
        anything = stateDirtyPending = true;

    // One main-thread callback serves every flag set here; onMainThread sorts them out.
    if (anything && host.request_callback != nullptr)
        host.request_callback (&host);
}

//==============================================================================
// State

bool ClapPluginInstance::saveState (const clapabi::OutputStream& stream)
{
    // The whole state is built in memory first, then written out.
    juce::MemoryBlock data;
    processor->getStateInformation (data);

    const auto* bytes = static_cast<const char*> (data.getData());
    std::uint64_t left = data.getSize();

    // Handles partial writes by looping. A zero, negative or overlong count fails the save, while
    // an empty state writes nothing and succeeds.
    while (left > 0)
    {
        const auto written = stream.write (&stream, bytes, left);
        if (written <= 0 || static_cast<std::uint64_t> (written) > left)
            return false;

        bytes += written;
        left -= static_cast<std::uint64_t> (written);
    }

    return true;
}

bool ClapPluginInstance::loadState (const clapabi::InputStream& stream)
{
    // No more than one byte past the largest state is read: a larger one is
    // refused without reading the rest.
    constexpr auto maxBytes = static_cast<std::size_t> (zelk::support::kMaxHostStateBytes);
    juce::MemoryBlock data;
    std::array<char, 16384> chunk;

    // Each read asks for no more than the bytes left before maxBytes + 1, so reading stops once
    // the state is one byte over the limit. A read of 0 marks the end of the stream.
    while (data.getSize() <= maxBytes)
    {
        const auto wanted = std::min (chunk.size(), maxBytes + 1 - data.getSize());
        const auto got = stream.read (&stream, chunk.data(), wanted);
        if (got == 0)
            break;

        if (got < 0 || static_cast<std::uint64_t> (got) > wanted)
        {
            // A failed or overlong read is logged and refused before anything reaches the
            // processor.
            sotrand::Platform::logIgnoredState (juce::String (data.getSize()) + " bytes read", "the host's stream failed");
            return false;
        }

        data.append (chunk.data(), static_cast<std::size_t> (got));
    }

    // Parsed once, here, so that what is not a saved state (a larger one
    // included) is refused before the processor sees it, and a damaged stream
    // leaves the instance as it was.
    auto* quarne = dynamic_cast<QuarneProcessor*> (processor.get());
    // When the data passed the limit, a description of the size goes with it, naming why the state
    // is ignored.
    const auto xml = sotrand::Platform::parseState (data.getData(), static_cast<int> (data.getSize()),
                                                    data.getSize() > maxBytes ? "over " + juce::String (maxBytes) + " bytes"
                                                                              : juce::String());
    // Refused when the processor is not a QuarneProcessor or the bytes do not parse.
    if (quarne == nullptr || xml == nullptr)
        return false;

    {
        // Keeps the parameter changes made by setStateFromXml from being queued back to the host,
        // and stops a program change from flagging a rescan.
        const juce::ScopedValueSetter<bool> fromHost (applyingHostChange, true);
        if (! quarne->setStateFromXml (*xml))
            return false;
    }

    // One value rescan replaces the suppressed per-parameter events, and it happens only after a
    // successful load.
    if (hostParams != nullptr)
        hostParams->rescan (&host, clapabi::kParamRescanValues);

    return true;
}

std::uint32_t ClapPluginInstance::tailSamples() const
{
    // Before the first activate there is no sample rate, so 48000 is assumed.
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // For example, a 2.5 s tail at 44100 Hz gives 110250 samples.
    const double samples = processor->getTailLengthSeconds() * rate;

    // NaN and non-positive tails are reported as no tail.
    if (std::isnan (samples) || samples <= 0.0)
        return 0;

    // Any tail too long for the unsigned result, or reaching kInfiniteTail, is reported as
    // kInfiniteTail.
    if (samples >= static_cast<double> (clapabi::kInfiniteTail))
        return clapabi::kInfiniteTail;

    return static_cast<std::uint32_t> (std::llround (samples));
}
} // namespace quarne::clap
