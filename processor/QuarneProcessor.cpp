/*
 * Implements the plugin processor: it owns the parameter tree, the reverb engine and the output
 * dynamics, and mixes dry and wet signal in each block. Parameter values are read through cached
 * raw-value pointers. The sixteen morph parameters are also kept as two normalised snapshots, A
 * and B, and morphed interpolates between them by the Morph amount, so the engine hears blended
 * values while the tree holds the edited slot. The platform object handles programs, state and
 * per-block work, and calls back here to keep Mix, reset snapshots, and write or read the MORPH
 * child. A process-wide instance count lets registered caches be emptied when the last instance is
 * destroyed.
 */
#include "processor/QuarneProcessor.h"

#include "engine/TailLength.h"
#include "presets/StoredNumber.h"
#include "services/OnlineJobs.h"
#include "services/SystemReport.h"

#include <cmath>
#include <mutex>

// Shared by every instance of the processor in the process.
std::atomic<int> QuarneProcessor::liveInstances { 0 };

namespace
{
    struct LastInstanceCaches
    {
        std::mutex mutex;
        std::vector<std::function<void()>> empties;
    };

    // A function-local static, built on first use. Its mutex guards the callback list against
    // concurrent registration and teardown.
    LastInstanceCaches& lastInstanceCaches()
    {
        static LastInstanceCaches caches;
        return caches;
    }
}

namespace
{
    // Each index is resolved at compile time from kParameterIds and is used with raw and morphed.
    constexpr int kActive = parameterIndex ("active");
    constexpr int kBypass = parameterIndex ("bypass");
    constexpr int kQuality = parameterIndex ("quality");
    constexpr int kInput = parameterIndex ("input");
    constexpr int kMixLock = parameterIndex ("mixLock");
    constexpr int kSpace = parameterIndex ("space");
    constexpr int kMorph = parameterIndex ("morph");
    constexpr int kAlgo = parameterIndex ("algo");
    constexpr int kDecay = parameterIndex ("decay");
    constexpr int kPreDelay = parameterIndex ("preDelay");
    constexpr int kSize = parameterIndex ("size");
    constexpr int kDensity = parameterIndex ("density");
    constexpr int kFreeze = parameterIndex ("freeze");
    constexpr int kReverse = parameterIndex ("reverse");
    constexpr int kSync = parameterIndex ("sync");
    constexpr int kModRate = parameterIndex ("modRate");
    constexpr int kModDepth = parameterIndex ("modDepth");
    constexpr int kWarp = parameterIndex ("warp");
    constexpr int kFeedback = parameterIndex ("feedback");
    constexpr int kBloom = parameterIndex ("bloom");
    constexpr int kShimmer = parameterIndex ("shimmer");
    constexpr int kLowCut = parameterIndex ("lowCut");
    constexpr int kHighCut = parameterIndex ("highCut");
    constexpr int kLowMult = parameterIndex ("lowMult");
    constexpr int kMudGuard = parameterIndex ("mudGuard");
    constexpr int kDark = parameterIndex ("dark");
    constexpr int kAir = parameterIndex ("air");
    constexpr int kEqPos = parameterIndex ("eqPos");
    constexpr int kDuck = parameterIndex ("duck");
    constexpr int kGate = parameterIndex ("gate");
    constexpr int kDuckListen = parameterIndex ("duckListen");
    constexpr int kDuckKey = parameterIndex ("duckKey");
    constexpr int kMix = parameterIndex ("mix");
    constexpr int kWidth = parameterIndex ("width");
    constexpr int kKillDry = parameterIndex ("killDry");
    constexpr int kLayers = parameterIndex ("layers");
    // Position of mix within the morph list, not within the full parameter list.
    constexpr int kMorphMix = morphParameterIndex ("mix");

    // The pre-delay line holds 2 s; a synced time beyond it would wrap.
    constexpr float kMaxPreDelayMs = 2000.0f;

    // Nearest integer, ties to even.
    int nearestInt (float v) noexcept { return (int) std::lrint (v); }

}

juce::AudioProcessor::BusesProperties QuarneProcessor::makeBuses()
{
        // The sidechain bus exists but is disabled by default, so hosts must enable it before it
        // is used as a key.
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
            .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

namespace
{
    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }

    void raisePeak (std::atomic<float>& peak, float value) noexcept
    {
        auto current = peak.load (std::memory_order_relaxed);
        // Lock-free maximum. On failure, compare_exchange_weak reloads current, and the loop ends
        // once the stored peak is already at least value.
        while (value > current && ! peak.compare_exchange_weak (current, value, std::memory_order_relaxed))
        {
        }
    }
}

//==============================================================================
QuarneProcessor::QuarneProcessor()
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, &undoManager, "QUARNE", createParameterLayout()),
      platform (*this, parameters, undoManager)
{
    bypassParameter = parameters.getParameter ("bypass");

    // Caches one raw-value pointer per parameter, in kParameterIds order, so the audio thread can
    // read values by index.
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        rawValues[i] = parameters.getRawParameterValue (kParameterIds[i]);

    for (size_t i = 0; i < kMorphParameterIds.size(); ++i)
    {
        morphParameters[i] = parameters.getParameter (kMorphParameterIds[i]);
        morphParameterPosition[i] = parameterIndex (kMorphParameterIds[i]);
        // Changes to morph parameters reach parameterChanged, which records them in the edited
        // snapshot slot.
        parameters.addParameterListener (kMorphParameterIds[i], this);
    }

    // Added after the parameter tree's own listeners, so called before them.
    for (auto* parameter : getParameters())
    {
        // Checks that each parameter's index and id agree with kParameterIds, which raw(index)
        // relies on.
        jassert (dynamic_cast<juce::RangedAudioParameter*> (parameter) != nullptr
                 && parameter->getParameterIndex() < (int) kParameterIds.size()
                 && static_cast<juce::RangedAudioParameter*> (parameter)->paramID == kParameterIds[(size_t) parameter->getParameterIndex()]);
        // Routes every host value through parameterValueChanged, which repairs NaN or out-of-range
        // values.
        parameter->addListener (this);
    }

    // Both slots start equal to the current values, so morphing changes nothing until a slot is
    // edited.
    captureSnapshots();

    // Hooks the platform calls during preset application and state save and restore.
    platform.onBeforeApply = [this] (juce::NamedValueSet& values) { keepMixHook (values); };
    platform.onApplied = [this] { resetSnapshotsHook(); };
    platform.onWriteState = [this] (juce::ValueTree& state) { writeMorphState (state); };
    platform.onReadState = [this] (juce::ValueTree& state) { readMorphState (state); };

    ++liveInstances;
    zelk::support::logInstanceStart (*this);
}

QuarneProcessor::~QuarneProcessor()
{
    // Listeners are removed before the parameter tree and its parameters are destroyed.
    for (auto* id : kMorphParameterIds)
        parameters.removeParameterListener (id, this);

    for (auto* parameter : getParameters())
        parameter->removeListener (this);

    if (--liveInstances == 0)
    {
        // The callback list is copied under the lock and run outside it, so callbacks execute
        // without the mutex held.
        std::vector<std::function<void()>> empties;
        {
            const std::lock_guard<std::mutex> l (lastInstanceCaches().mutex);
            empties = lastInstanceCaches().empties;
        }
        for (auto& empty : empties)
            empty();
    }
}

void QuarneProcessor::emptyWhenLastInstanceGoes (std::function<void()> empty)
{
    const std::lock_guard<std::mutex> l (lastInstanceCaches().mutex);
    // Registered callbacks stay in the list for the rest of the process.
    lastInstanceCaches().empties.push_back (std::move (empty));
}

QuarneProcessor::OnlineInstance::OnlineInstance() { ++zelk::online::liveInstances; }
QuarneProcessor::OnlineInstance::~OnlineInstance() { zelk::online::releaseInstance(); }

//==============================================================================
double QuarneProcessor::getTailLengthSeconds() const
{
    // From what the engine hears (MORPH blends included) and the decay it
    // actually runs, so a host that trusts the tail never cuts the reverb off.
    const auto tail = engineTail (makeBlockParams());
    // Endless tails, such as frozen or infinite decay, report 300 s.
    if (tail.endless)
        return 300.0;
    // For example, a 2.5 s decay with 20 ms pre-delay reports 3.75 + 0.04 + 0.5 = 4.29 s.
    return tail.decaySeconds * 1.5 + tail.preDelayMs * 0.002 + 0.5;
}

int QuarneProcessor::getNumPrograms() { return platform.numPrograms(); }
int QuarneProcessor::getCurrentProgram() { return platform.currentProgram(); }
const juce::String QuarneProcessor::getProgramName (int index) { return platform.programName (index); }

void QuarneProcessor::setCurrentProgram (int index)
{
    // Indices outside the program list are ignored.
    if (index < 0 || index >= getNumPrograms())
        return;
    platform.setCurrentProgram (index);
}

// State read and write are delegated to the platform, which calls writeMorphState and
// readMorphState through its hooks.
void QuarneProcessor::getStateInformation (juce::MemoryBlock& destData) { platform.writeState (destData); }
void QuarneProcessor::setStateInformation (const void* data, int sizeInBytes) { platform.readState (data, sizeInBytes); }
bool QuarneProcessor::setStateFromXml (const juce::XmlElement& state) { return platform.readState (state); }

bool QuarneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();
    const auto mainIn = layouts.getMainInputChannelSet();

    // The output must be mono or stereo.
    if (! isMonoOrStereo (mainOut))
        return false;

    // The input must match the output, except that mono in with stereo out is allowed.
    if (! (mainIn == mainOut || (mainIn == juce::AudioChannelSet::mono() && mainOut == juce::AudioChannelSet::stereo())))
        return false;

    // With no sidechain, or a disabled one, the main layout alone decides.
    if (layouts.inputBuses.size() < 2 || layouts.inputBuses[1].isDisabled())
        return true;

    // An enabled sidechain needs matching main buses and a mono or stereo key, so mono-to-stereo
    // with a sidechain is refused.
    return mainIn == mainOut && isMonoOrStereo (layouts.inputBuses[1]);
}

//==============================================================================
float QuarneProcessor::getRawValue (const char* id) const noexcept
{
    // Unknown ids read as 0.
    const auto index = parameterIndex (id);
    return index < 0 ? 0.0f : raw (index);
}

int QuarneProcessor::morphIndex (int index) const noexcept
{
    // Linear search over the sixteen morph positions. It returns -1 for parameters that are not
    // morphed.
    for (size_t i = 0; i < morphParameterPosition.size(); ++i)
        if (morphParameterPosition[i] == index)
            return (int) i;
    return -1;
}

float QuarneProcessor::getMorphedValue (const char* id) const noexcept
{
    const auto index = parameterIndex (id);
    return index < 0 ? 0.0f : morphed (index);
}

float QuarneProcessor::morphed (int index) const noexcept
{
    // Morph 0..100 maps to 0..1 between slot A and slot B.
    const auto m = raw (kMorph) / 100.0f;
    const auto plain = raw (index);
    const auto i = morphIndex (index);

    // Parameters outside the morph list, and Mix while Mix Lock is on, use their live value.
    if (i < 0 || (i == kMorphMix && raw (kMixLock) > 0.5f))
        return plain;

    const auto edited = editSlot.load (std::memory_order_relaxed);
    // At the end whose slot is being edited, the tree already holds that slot, so the live value
    // is returned directly.
    if ((m <= 0.0005f && edited == 0) || (m >= 0.9995f && edited == 1))
        return plain;

    const auto a = snapshots[0][(size_t) i].load (std::memory_order_relaxed);
    const auto b = snapshots[1][(size_t) i].load (std::memory_order_relaxed);
    // Blending happens in normalised space, so log ranges blend logarithmically. Decay A = 1 s and
    // B = 10 s at m = 0.5 give normalised 1/3 and 2/3, midpoint 0.5, which is about 3.16 s.
    const auto e = juce::jlimit (0.0f, 1.0f, a + (b - a) * m);
    const auto& range = morphParameters[(size_t) i]->getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (e));
}

void QuarneProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // While selectSnapshot loads a slot into the parameters, those writes are not recorded back
    // into the snapshots.
    if (applyingSnapshot.load())
        return;

    const auto i = morphParameterIndex (std::string_view (parameterID.toRawUTF8()));
    if (i < 0)
        return;

    const auto& range = morphParameters[(size_t) i]->getNormalisableRange();
    const auto slot = juce::jlimit (0, 1, editSlot.load());
    // Stores the snapped value, normalised, into the slot being edited. An out-of-range editSlot
    // is clamped to 0 or 1.
    snapshots[(size_t) slot][(size_t) i].store (range.convertTo0to1 (range.snapToLegalValue (newValue)));
}

void QuarneProcessor::parameterValueChanged (int index, float newValue)
{
    // JUCE's VST3 wrapper passes a host's value on unchecked, and a parameter
    // stores NaN as its bottom or as NaN. NaN names no value: the parameter
    // goes back to the one the tree still holds. Beyond 0..1 (an infinity)
    // it takes the nearer end. Put right silently: the tree then hears the
    // value that stands.
    if (! (newValue < 0.0f || newValue > 1.0f || std::isnan (newValue)) || index < 0 || index >= (int) rawValues.size())
        return;

    auto* parameter = static_cast<juce::RangedAudioParameter*> (getParameters()[index]);
    // NaN restores the value the tree still holds. Infinities clamp to the nearer end.
    parameter->setValue (std::isnan (newValue) ? parameter->convertTo0to1 (raw (index)) : juce::jlimit (0.0f, 1.0f, newValue));
}

void QuarneProcessor::captureSnapshots()
{
    for (size_t i = 0; i < morphParameters.size(); ++i)
    {
        // getValue is normalised, matching the snapshot storage.
        const auto v = morphParameters[i]->getValue();
        snapshots[0][i].store (v);
        snapshots[1][i].store (v);
    }
}

void QuarneProcessor::setParameterPlain (const char* id, float plainValue)
{
    // Unknown ids are ignored. The plain value is converted to normalised before the host is
    // notified.
    if (auto* p = parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void QuarneProcessor::selectSnapshot (int slot)
{
    slot = juce::jlimit (0, 1, slot);
    // The flag is raised before the slot changes, so parameterChanged ignores every write made
    // while loading.
    applyingSnapshot = true;
    editSlot = slot;

    const bool mixLocked = raw (kMixLock) > 0.5f;
    for (size_t i = 0; i < morphParameters.size(); ++i)
    {
        // With Mix Lock on, switching slots leaves the current mix in place.
        if ((int) i == kMorphMix && mixLocked)
            continue;
        morphParameters[i]->setValueNotifyingHost (snapshots[(size_t) slot][i].load());
    }

    // Morph moves to the loaded slot's end, so morphed returns the live values that were just set.
    setParameterPlain ("morph", slot == 0 ? 0.0f : 100.0f);
    applyingSnapshot = false;
}

void QuarneProcessor::applySourcePreset (int index)
{
    // Indices outside kSourcePresets are ignored.
    if (index < 0 || index >= (int) std::size (kSourcePresets))
        return;

    setParameterPlain ("source", (float) index);
    // Each listed parameter is set in turn, notifying the host for each one.
    for (size_t c = 0; c < kSourcePresetIds.size(); ++c)
        setParameterPlain (kSourcePresetIds[c], kSourcePresets[index][c]);
}

void QuarneProcessor::writeMorphState (juce::ValueTree& state) const
{
    // A tree restored from an earlier state may still carry its old child.
    state.removeChild (state.getChildWithName ("MORPH"), nullptr);

    // Stores slot A under keys a0..a15 and slot B under b0..b15 as doubles, plus the edited slot.
    juce::ValueTree morph ("MORPH");
    for (size_t i = 0; i < kMorphParameterIds.size(); ++i)
    {
        morph.setProperty ("a" + juce::String ((int) i), (double) snapshots[0][i].load(), nullptr);
        morph.setProperty ("b" + juce::String ((int) i), (double) snapshots[1][i].load(), nullptr);
    }
    morph.setProperty ("edit", editSlot.load(), nullptr);
    state.appendChild (morph, nullptr);
}

void QuarneProcessor::readMorphState (const juce::ValueTree& state)
{
    const auto morph = state.getChildWithName ("MORPH");
    // States without a MORPH child start both slots from the restored values, editing slot A.
    if (! morph.isValid())
    {
        captureSnapshots();
        editSlot = 0;
        return;
    }

    // A stored entry that is not a finite number takes the current value; the
    // rest are kept inside 0..1 so that nothing out of range reaches the engine.
    auto read = [&morph] (const juce::String& key, float current)
    {
        const auto* v = morph.getPropertyPointer (key);
        if (v == nullptr)
            return current;
        // Entries that are missing or not numbers keep the parameter's current value. Numbers are
        // clamped to 0..1.
        const auto d = sotrand::presets::readNumber (*v);
        return d.has_value() ? juce::jlimit (0.0f, 1.0f, (float) *d) : current;
    };

    for (size_t i = 0; i < morphParameters.size(); ++i)
    {
        const auto current = morphParameters[i]->getValue();
        snapshots[0][i].store (read ("a" + juce::String ((int) i), current));
        snapshots[1][i].store (read ("b" + juce::String ((int) i), current));
    }

    // The edited slot is clamped to 0 or 1, so a stored value of 5 becomes slot B.
    editSlot = juce::jlimit (0, 1, (int) morph.getProperty ("edit", 0));
}

void QuarneProcessor::keepMixHook (juce::NamedValueSet& values)
{
    // With Mix Lock on, the incoming values get the current mix, so applying a preset leaves Mix
    // unchanged.
    if (raw (kMixLock) > 0.5f)
        values.set ("mix", (double) raw (kMix));
}

void QuarneProcessor::resetSnapshotsHook()
{
    // After a program is applied, both slots equal its values and editing restarts on slot A.
    captureSnapshots();
    editSlot = 0;
}

//==============================================================================
ReverbBlockParams QuarneProcessor::makeBlockParams() const noexcept
{
    ReverbBlockParams p;
    // Choice and bool values arrive as floats and are rounded to the nearest index.
    p.family = familyFromIndex (nearestInt (raw (kSpace)));
    p.algorithm = nearestInt (raw (kAlgo));
    p.feedback = morphed (kFeedback) / 100.0f;
    p.warp = morphed (kWarp) / 100.0f;
    p.shimmer = shimmerFromIndex (nearestInt (raw (kShimmer)));
    p.reverse = raw (kReverse) > 0.5f;
    p.bloom = raw (kBloom) > 0.5f;
    p.hq = nearestInt (raw (kQuality)) == 1;
    p.mono = nearestInt (raw (kInput)) == 0;

    const auto sync = nearestInt (raw (kSync));
    if (sync == 0)
        p.preDelayMs = morphed (kPreDelay);
    else
        p.preDelayMs = juce::jmin (kMaxPreDelayMs, (float) (60000.0 / tempoBpm * (sync == 1 ? 1.0 : sync == 2 ? 0.5 : 0.25)));

    p.decaySeconds = morphed (kDecay);
    // Same 99.9 s threshold at which the decay text shows "Inf".
    p.infinite = p.decaySeconds >= 99.9f;
    p.freeze = raw (kFreeze) > 0.5f;
    p.size = morphed (kSize);
    p.density = morphed (kDensity);
    p.modRate = morphed (kModRate);
    p.modDepth = morphed (kModDepth);
    p.lowCut = morphed (kLowCut);
    p.highCut = morphed (kHighCut);
    p.eqPre = nearestInt (raw (kEqPos)) == 0;
    p.lowMult = morphed (kLowMult);
    p.dark = raw (kDark) > 0.5f;
    p.air = raw (kAir) > 0.5f;
    p.width = morphed (kWidth) / 100.0f;
    p.layers = layersFromIndex (nearestInt (raw (kLayers)));
    return p;
}

void QuarneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An unsupported rate leaves blockSize at 0, which makes processAudio return early with the
    // input untouched.
    if (! ReverbEngine::supportsRate (sampleRate))
    {
        // Nothing sensible can be built for no rate, or for one the engine is
        // not built for (a host cannot be refused here): audio passes through.
        blockSize = 0;
        currentSampleRate = 0.0;
        return;
    }

    currentSampleRate = sampleRate;
    // At least 64 samples. Host blocks longer than this are processed in pieces of this size.
    blockSize = juce::jmax (64, samplesPerBlock);
    zelk::support::logPrepare (sampleRate, samplesPerBlock);
    for (auto& b : wetBuffers)
        b.assign ((size_t) blockSize, 0.0f);

    engine.prepare (sampleRate);
    dynamics.prepare (sampleRate);
    // Applied after both prepare calls, so the engine starts from silence.
    engine.reset();

    // Dry and wet gains glide over 30 ms instead of stepping.
    dryRamp.reset (sampleRate, 0.03);
    wetRamp.reset (sampleRate, 0.03);

    const bool on = raw (kBypass) < 0.5f && raw (kActive) > 0.5f;
    const auto m = juce::jlimit (0.0f, 1.0f, raw (kMix) / 100.0f);
    // Starting values are set without a ramp. Mix 30% gives dry 1 and wet 0.6, 50% gives both 1,
    // and 80% gives dry 0.4 and wet 1.
    dryRamp.setCurrentAndTargetValue (on ? (raw (kKillDry) > 0.5f ? 0.0f : juce::jmin (1.0f, 2.0f * (1.0f - m))) : 1.0f);
    wetRamp.setCurrentAndTargetValue (on ? juce::jmin (1.0f, 2.0f * m) : 0.0f);
}

void QuarneProcessor::reset()
{
    engine.reset();
    dynamics.reset();
}

//==============================================================================
void QuarneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Order matters: the platform's per-block step runs first, then the audio, then the platform's
    // output fade on the finished buffer.
    platform.onAudioBlock (buffer, midi, false);
    processAudio (buffer);

    platform.processOutputFade (buffer, 30.0);

    // No MIDI leaves the plugin.
    midi.clear();
}

void QuarneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    platform.onAudioBlock (buffer, midi, true);
    midi.clear();
    // Even when bypassed, a mono input is copied to both outputs.
    fixChannels (buffer);
}

void QuarneProcessor::fixChannels (juce::AudioBuffer<float>& buffer)
{
    const auto i = getMainBusNumInputChannels();
    const auto o = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());

    // A buffer flagged as cleared is left alone.
    if (buffer.hasBeenCleared())
        return;

    if (i == 1 && o == 2)
    {
        if (buffer.getNumSamples() > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        return;
    }

    // Output channels beyond the input count are cleared, so stale data does not reach the host.
    for (int ch = i; ch < o; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void QuarneProcessor::processAudio (juce::AudioBuffer<float>& buffer)
{
    fixChannels (buffer);

    // Main channels come from the buses, never from the buffer: an enabled
    // sidechain must not be taken for the right channel.
    const auto mainChannels = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    // Nothing to do, or no prepared rate: the buffer passes through as it is.
    if (mainChannels < 1 || blockSize == 0 || n <= 0)
        return;

    // The last valid tempo is kept. Readings of 1 bpm or less are ignored.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
                tempoBpm = *bpm;

    const bool stereo = mainChannels >= 2;
    float* left = buffer.getWritePointer (0);
    // In mono, right aliases left, so the engine and dynamics see the same channel twice.
    float* right = stereo ? buffer.getWritePointer (1) : left;

    float inPeakL = 0.0f, inPeakR = 0.0f;
    if (! buffer.hasBeenCleared())
    {
        inPeakL = buffer.getMagnitude (0, 0, n);
        inPeakR = stereo ? buffer.getMagnitude (1, 0, n) : inPeakL;
    }

    // exchange clears the request atomically, so each request resets the engine once.
    if (clearTankRequested.exchange (false))
        engine.reset();

    // Parameters are sampled once per host block. Changes within a block take effect in the next
    // one.
    const auto p = makeBlockParams();
    const bool on = raw (kBypass) < 0.5f && raw (kActive) > 0.5f;
    const auto mix = juce::jlimit (0.0f, 1.0f, morphed (kMix) / 100.0f);

    const auto dryTarget = on ? (raw (kKillDry) > 0.5f ? 0.0f : juce::jmin (1.0f, 2.0f * (1.0f - mix))) : 1.0f;
    const auto wetTarget = on ? juce::jmin (1.0f, 2.0f * mix) : 0.0f;
    dryRamp.setTargetValue (dryTarget);
    wetRamp.setTargetValue (wetTarget);

    // Key: the input, or the sidechain when asked for and connected.
    const float* keyL = left;
    const float* keyR = right;
    // The sidechain is used as the key only when the duck key is set to External and the bus
    // exists, is enabled and fits in the buffer. Otherwise the key is the main input. A mono
    // sidechain feeds both key channels.
    if (nearestInt (raw (kDuckKey)) == 1 && getBusCount (true) > 1)
    {
        if (auto* bus = getBus (true, 1); bus != nullptr && bus->isEnabled())
        {
            const auto scChannels = bus->getNumberOfChannels();
            const auto first = getChannelIndexInProcessBlockBuffer (true, 1, 0);
            if (scChannels > 0 && first + scChannels <= buffer.getNumChannels())
            {
                keyL = buffer.getReadPointer (first);
                keyR = buffer.getReadPointer (scChannels > 1 ? first + 1 : first);
            }
        }
    }

    const OutputDynamics::Amounts amounts { morphed (kGate), morphed (kDuck), morphed (kMudGuard) };
    // Listening replaces the output with the key, and only while the plugin is on.
    const bool listen = raw (kDuckListen) > 0.5f && on;

    auto* wetL = wetBuffers[0].data();
    auto* wetR = wetBuffers[1].data();

    // For example, n = 1000 with blockSize 512 is processed as 512 samples, then 488.
    for (int offset = 0; offset < n; offset += blockSize)
    {
        const auto k = juce::jmin (blockSize, n - offset);
        // The engine reads the dry input at this offset and writes wet signal into the scratch
        // buffers. The dry channels stay unmixed until the loop below.
        engine.process (left + offset, right + offset, wetL, wetR, k, p);
        // Dynamics reshapes the wet signal in place, using the still-dry input for gate and mud
        // detection and the key for ducking.
        dynamics.process (wetL, wetR, left + offset, right + offset, keyL + offset, keyR + offset, k, amounts);

        if (listen)
        {
            if (stereo)
            {
                std::copy (keyL + offset, keyL + offset + k, left + offset);
                std::copy (keyR + offset, keyR + offset + k, right + offset);
            }
            else
            {
                for (int j = 0; j < k; ++j)
                    left[offset + j] = 0.5f * (keyL[offset + j] + keyR[offset + j]);
            }
            continue;
        }

        if (stereo)
        {
            for (int j = 0; j < k; ++j)
            {
                const auto d = dryRamp.getNextValue();
                const auto w = wetRamp.getNextValue();
                // Ramped gains are taken once per sample and shared by both channels, so left and
                // right stay in step.
                left[offset + j] = w * wetL[j] + d * left[offset + j];
                right[offset + j] = w * wetR[j] + d * right[offset + j];
            }
        }
        else
        {
            for (int j = 0; j < k; ++j)
            {
                const auto d = dryRamp.getNextValue();
                const auto w = wetRamp.getNextValue();
                // Mono output sums the wet channels at half level.
                left[offset + j] = w * 0.5f * (wetL[j] + wetR[j]) + d * left[offset + j];
            }
        }
    }

    // Output peaks are measured after mixing, over the whole host block.
    const auto outPeakL = buffer.getMagnitude (0, 0, n);
    const auto outPeakR = stereo ? buffer.getMagnitude (1, 0, n) : outPeakL;

    // Slots 0 and 1 hold input left and right, slots 2 and 3 output left and right. Each slot only
    // rises here.
    raisePeak (meterPeaks[0], inPeakL);
    raisePeak (meterPeaks[1], inPeakR);
    raisePeak (meterPeaks[2], outPeakL);
    raisePeak (meterPeaks[3], outPeakR);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plugin wrappers call this to create each instance.
    return new QuarneProcessor();
}
