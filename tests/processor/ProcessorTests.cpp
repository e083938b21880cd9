/*
 * Drives QuarneProcessor the way a host does and checks routing, mixing, metering, tail length,
 * programs and real-time behaviour. Parameters are set with setParameterPlain, and public members
 * such as dryRamp, wetRamp, meterPeaks, tempoBpm and clearTankRequested are read or set directly.
 * Several tests call silenceTheWet, so the output is the dry path alone and can be compared bit
 * for bit with the input. Layout tests build bus layouts with a main input, an optional sidechain
 * input and one output.
 */
#include <gtest/gtest.h>

#include "AudioThreadProbe.h"
#include "editor/SkinImageCache.h"
#include "processor/QuarneProcessor.h"

#include <random>

namespace
{
    using Set = juce::AudioChannelSet;

    // An absent optional adds no second input bus at all, which differs from adding a disabled
    // one.
    juce::AudioProcessor::BusesLayout layout (Set in, Set out, std::optional<Set> sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        if (sidechain.has_value())
            l.inputBuses.add (*sidechain);
        l.outputBuses.add (out);
        return l;
    }

    // Fills channels firstChannel up to firstChannel + numChannels with uniform noise in ±0.5; a
    // negative count means through the last channel, and a seed always gives the same samples.
    void fillNoise (juce::AudioBuffer<float>& b, unsigned seed, int firstChannel = 0, int numChannels = -1)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        if (numChannels < 0)
            numChannels = b.getNumChannels() - firstChannel;
        for (int ch = firstChannel; ch < firstChannel + numChannels; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, d (rng));
    }

    // COSMIC has no early reflections: with only the early layer the wet
    // signal is exactly zero, so what comes out is the dry path alone.
    void silenceTheWet (QuarneProcessor& p)
    {
        p.setParameterPlain ("space", 2.0f);
        p.setParameterPlain ("layers", 0.0f);
    }
}

// Matching mono or stereo in and out is accepted with any mono, stereo, disabled or absent
// sidechain. Mono in to stereo out is accepted only without an enabled sidechain. A disabled main
// bus, a disabled output, quadraphonic anywhere and stereo to mono are rejected.
TEST (ProcessorLayouts, AcceptedBusLayouts)
{
    QuarneProcessor p;
    const auto mono = Set::mono(), stereo = Set::stereo(), off = Set::disabled(), quad = Set::quadraphonic();

    struct Case { Set in, out; std::optional<Set> sc; bool accepted; };
    const Case cases[] = {
        { mono, mono, std::nullopt, true }, { mono, mono, off, true }, { mono, mono, mono, true }, { mono, mono, stereo, true },
        { stereo, stereo, std::nullopt, true }, { stereo, stereo, off, true }, { stereo, stereo, mono, true }, { stereo, stereo, stereo, true },
        { mono, stereo, std::nullopt, true }, { mono, stereo, off, true },
        { mono, stereo, mono, false }, { mono, stereo, stereo, false },
        { stereo, mono, std::nullopt, false }, { off, stereo, std::nullopt, false }, { off, mono, off, false },
        { stereo, stereo, quad, false }, { quad, quad, std::nullopt, false }, { stereo, off, std::nullopt, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layout (c.in, c.out, c.sc)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription()
            << " sc " << (c.sc ? c.sc->getDescription() : juce::String ("absent"));
}

TEST (ProcessorBasics, TailLengthFollowsDecayPreDelayAndFreeze)
{
    // decay of the slowest band x 1.5 + pre-delay x 2 + 0.5 s; 300 s when endless.
    struct Case { const char* what; std::vector<std::pair<const char*, float>> settings; double tail; };
    // Worked numbers: the Ambience default is 2.5 * 1.5 + 2 * 0.02 + 0.5 = 4.29 s, and Hall's low
    // band makes it 2.5 * 1.18 * 1.5 + 0.04 + 0.5, about 4.965 s.
    const Case cases[] = {
        { "Hall: its low band rings 1.18 x the decay", {}, 2.5 * 1.18 * 1.5 + 0.04 + 0.5 },
        { "Ambience: no band rings longer", { { "algo", 11.0f } }, 4.29 },
        { "Ambience, low band x 2", { { "algo", 11.0f }, { "lowMult", 2.0f } }, 2.5 * 2.0 * 1.5 + 0.04 + 0.5 },
        { "Ambience, longer pre-delay", { { "algo", 11.0f }, { "preDelay", 250.0f } }, 2.5 * 1.5 + 0.5 + 0.5 },
        { "infinite decay", { { "decay", 99.9f } }, 300.0 },
        { "freeze", { { "decay", 1.0f }, { "freeze", 1.0f } }, 300.0 },
        { "COSMIC feedback at its top", { { "space", 2.0f }, { "feedback", 100.0f } }, 300.0 },
    };

    for (const auto& c : cases)
    {
        QuarneProcessor p;
        for (const auto& [id, value] : c.settings)
            p.setParameterPlain (id, value);
        // Latency stays zero whatever the settings.
        EXPECT_NEAR (p.getTailLengthSeconds(), c.tail, 1e-3) << c.what;
        EXPECT_EQ (p.getLatencySamples(), 0);
    }

    // COSMIC Horizon is held at 120 s or more.
    QuarneProcessor horizon;
    horizon.setParameterPlain ("space", 2.0f);
    horizon.setParameterPlain ("algo", 11.0f);
    EXPECT_GE (horizon.getTailLengthSeconds(), 180.5);
}

// The tail follows what the audio path hears: MORPH's blend of the snapshots.
TEST (ProcessorBasics, TailLengthFollowsTheMorphedDecay)
{
    // Snapshot 0 gets decay 2 and snapshot 1 gets decay 10; returning to snapshot 0 shows the raw
    // value is 2 again.
    QuarneProcessor p;
    p.setParameterPlain ("algo", 11.0f);
    p.setParameterPlain ("decay", 2.0f);
    p.selectSnapshot (1);
    p.setParameterPlain ("decay", 10.0f);
    p.selectSnapshot (0);
    EXPECT_NEAR (p.getRawValue ("decay"), 2.0f, 1e-4f);

    // Morph 100 gives all of snapshot 1, so the tail is 10 * 1.5 + 0.04 + 0.5 = 15.54 s even
    // though the raw decay reads 2.
    p.setParameterPlain ("morph", 100.0f);
    EXPECT_NEAR (p.getTailLengthSeconds(), 10.0 * 1.5 + 0.04 + 0.5, 1e-2);
}

// The editor's skin images live as long as any instance does.
TEST (ProcessorBasics, OnlyTheLastInstanceToGoEmptiesTheSkinImageCache)
{
    // The cache is shared by the instances; deleting the first leaves the stored image, and only
    // the second deletion clears it.
    auto first = std::make_unique<QuarneProcessor>();
    auto second = std::make_unique<QuarneProcessor>();
    sotrand::ui::skinImageCache().store ("bg_1x.jpg", juce::Image (juce::Image::RGB, 4, 4, true));

    first.reset();
    EXPECT_EQ (sotrand::ui::skinImageCache().size(), 1u);
    second.reset();
    EXPECT_EQ (sotrand::ui::skinImageCache().size(), 0u);
}

// Programs run from 0 to 152, so index 153 has an empty name.
TEST (ProcessorBasics, ProgramsOutsideTheListAreIgnored)
{
    QuarneProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 153);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (1), "Drums - Tight Kit Room");
    EXPECT_EQ (p.getProgramName (152), "FX - Freeze Shimmer");
    EXPECT_EQ (p.getProgramName (153), "");

    p.setParameterPlain ("decay", 7.0f);
    // Out-of-range indices on either side change neither the current program nor any parameter, so
    // decay keeps the 7 set by hand.
    p.setCurrentProgram (153);
    p.setCurrentProgram (-1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_NEAR (p.getRawValue ("decay"), 7.0f, 1e-4f);
}

// Unknown IDs read as 0 both raw and morphed, instead of failing.
TEST (ProcessorBasics, RawValuesByIdAndUnknownIds)
{
    QuarneProcessor p;
    EXPECT_FLOAT_EQ (p.getRawValue ("mix"), 30.0f);
    EXPECT_EQ (p.getRawValue ("layers"), 1.0f);
    EXPECT_EQ (p.getRawValue ("nope"), 0.0f);
    EXPECT_EQ (p.getMorphedValue ("nope"), 0.0f);
}

TEST (ProcessorAudio, DryAndWetTargetsFollowMixAndKillDry)
{
    struct Case { float mix; bool killDry; float dry, wet; };
    // The cases show mix 30 giving wet 0.6 and dry 1, wet reaching 1 at mix 50, dry falling to 0
    // at mix 100, and killDry forcing dry to 0.
    const Case cases[] = {
        { 30.0f, false, 1.0f, 0.6f }, { 50.0f, false, 1.0f, 1.0f }, { 100.0f, false, 0.0f, 1.0f },
        { 0.0f, false, 1.0f, 0.0f }, { 30.0f, true, 0.0f, 0.6f },
    };

    for (const auto& c : cases)
    {
        QuarneProcessor p;
        p.setParameterPlain ("mix", c.mix);
        p.setParameterPlain ("killDry", c.killDry ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 512);
        EXPECT_FLOAT_EQ (p.dryRamp.getTargetValue(), c.dry) << c.mix;
        EXPECT_FLOAT_EQ (p.wetRamp.getTargetValue(), c.wet) << c.mix;

        // The same targets are reached from the opposite state by the audio path.
        p.setParameterPlain ("active", 0.0f);
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer m;
        b.clear();
        p.processBlock (b, m);
        EXPECT_FLOAT_EQ (p.dryRamp.getTargetValue(), 1.0f);
        EXPECT_FLOAT_EQ (p.wetRamp.getTargetValue(), 0.0f);
        p.setParameterPlain ("active", 1.0f);
        p.processBlock (b, m);
        EXPECT_FLOAT_EQ (p.dryRamp.getTargetValue(), c.dry);
        EXPECT_FLOAT_EQ (p.wetRamp.getTargetValue(), c.wet);
    }
}

TEST (ProcessorAudio, TurningOffRampsToDryOverThirtyMilliseconds)
{
    for (const char* control : { "active", "bypass" })
    {
        QuarneProcessor p;
        silenceTheWet (p);
        // Wet silenced and dry 0 make the first block of ones come out silent.
        p.setParameterPlain ("mix", 100.0f); // dry 0
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> b (2, 2048);
        juce::MidiBuffer m;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, b.getNumSamples());
        p.processBlock (b, m);
        EXPECT_EQ (b.getMagnitude (0, 2048), 0.0f);

        p.setParameterPlain (control, std::strcmp (control, "active") == 0 ? 0.0f : 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, b.getNumSamples());
        p.processBlock (b, m);

        // floor(0.03 * 48000) = 1440 samples; sample i is (i + 1) / 1440, so sample 1439 reaches
        // exactly 1 and the rest of the block stays there.
        const int ramp = (int) std::floor (0.03 * 48000.0);
        for (int i : { 0, ramp / 2, ramp - 2 })
            EXPECT_NEAR (b.getSample (0, i), (float) (i + 1) / (float) ramp, 1e-4f) << control << " at " << i;
        EXPECT_LT (b.getSample (1, ramp - 2), 1.0f);
        EXPECT_FLOAT_EQ (b.getSample (0, ramp - 1), 1.0f) << control;
        EXPECT_FLOAT_EQ (b.getSample (1, 2047), 1.0f) << control;
    }
}

// Bypassed processing with mono in and stereo out must copy channel 0 onto channel 1.
TEST (ProcessorAudio, MonoInputFeedsBothOutputs)
{
    QuarneProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layout (Set::mono(), Set::stereo(), Set::disabled())));
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer m;
    b.clear();
    fillNoise (b, 7, 0, 1);
    p.processBlockBypassed (b, m);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (1, i), b.getSample (0, i));

    // With the wet path silenced and the default dry target of 1, both outputs must equal the mono
    // input from the very first sample, so the ramps start at their targets after prepareToPlay.
    silenceTheWet (p);
    p.prepareToPlay (48000.0, 256);
    b.clear();
    fillNoise (b, 8, 0, 1);
    juce::AudioBuffer<float> input (b);
    p.processBlock (b, m);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (b.getSample (1, i), input.getSample (0, i));
    }
}

TEST (ProcessorAudio, MonoInMonoOutIsReverberated)
{
    QuarneProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layout (Set::mono(), Set::mono(), Set::disabled())));
    p.prepareToPlay (48000.0, 512);

    // What the engine makes of the mono input on both sides.
    ReverbEngine reference;
    reference.prepare (48000.0);
    // The reference engine gets the same block parameters, so the two stay in step over eight
    // consecutive blocks.
    const auto params = p.makeBlockParams();

    juce::AudioBuffer<float> b (1, 512);
    juce::MidiBuffer m;
    std::vector<float> wetL (512), wetR (512);
    for (int block = 0; block < 8; ++block)
    {
        fillNoise (b, 100u + (unsigned) block);
        const std::vector<float> dry (b.getReadPointer (0), b.getReadPointer (0) + 512);
        reference.process (dry.data(), dry.data(), wetL.data(), wetR.data(), 512, params);
        p.processBlock (b, m);

        // Expected output: dry plus the 0.6 wet gain at mix 30 times the average of the two wet
        // channels, which folds the stereo wet down to mono.
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (b.getSample (0, i), dry[(size_t) i] + 0.6f * 0.5f * (wetL[(size_t) i] + wetR[(size_t) i]), 1e-6f)
                << "block " << block << " sample " << i;
    }

    const auto inPeak = b.getMagnitude (0, 0, 512);
    (void) inPeak;
    // With one input and one output channel, each meter pair must show the same peak on both
    // sides.
    EXPECT_EQ (p.meterPeaks[0].load(), p.meterPeaks[1].load());
    EXPECT_EQ (p.meterPeaks[2].load(), p.meterPeaks[3].load());
    EXPECT_GT (p.meterPeaks[0].load(), 0.0f);
}

// Channel 0 is the mono main input and channels 1 and 2 are the stereo sidechain filled with 0.9,
// which must reach neither the output nor the meters.
TEST (ProcessorAudio, AnEnabledSidechainIsNeverAMainChannel)
{
    QuarneProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layout (Set::mono(), Set::mono(), Set::stereo())));
    silenceTheWet (p);
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> b (3, 256);
    juce::MidiBuffer m;
    b.clear();
    fillNoise (b, 3, 0, 1);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.9f, 256); // sidechain
    juce::FloatVectorOperations::fill (b.getWritePointer (2), 0.9f, 256);
    const juce::AudioBuffer<float> input (b);
    p.processBlock (b, m);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
    const auto inputPeak = input.getMagnitude (0, 0, 256);
    // exchange reads each meter and resets it, and both meters must hold the main input's peak
    // rather than 0.9.
    EXPECT_EQ (p.meterPeaks[0].exchange (0.0f), inputPeak);
    EXPECT_EQ (p.meterPeaks[1].exchange (0.0f), inputPeak);
}

TEST (ProcessorAudio, DuckListenPlaysTheChosenKey)
{
    struct Case { bool external; bool sidechainEnabled; bool active; int keyChannel; };
    const Case cases[] = {
        { false, true, true, 0 },   // internal key: the input
        { true, true, true, 2 },    // external, connected: the sidechain
        { true, false, true, 0 },   // external, disabled: the input
        { true, true, false, -1 },  // listen does nothing while off
    };

    for (const auto& c : cases)
    {
        QuarneProcessor p;
        ASSERT_TRUE (p.setBusesLayout (layout (Set::stereo(), Set::stereo(), c.sidechainEnabled ? Set::stereo() : Set::disabled())));
        silenceTheWet (p);
        p.setParameterPlain ("duckListen", 1.0f);
        p.setParameterPlain ("duckKey", c.external ? 1.0f : 0.0f);
        p.setParameterPlain ("active", c.active ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> b (c.sidechainEnabled ? 4 : 2, 256);
        juce::MidiBuffer m;
        fillNoise (b, 11);
        const juce::AudioBuffer<float> input (b);
        p.processBlock (b, m);

        // The output pair must copy input channels 0 and 1, or 2 and 3 for a connected external
        // key; a key channel of -1 also expects 0 and 1, because while off the input passes
        // through untouched.
        const int expected = c.keyChannel < 0 ? 0 : c.keyChannel;
        for (int i = 0; i < 256; ++i)
        {
            // The case index is the offset of c within the cases array.
            ASSERT_EQ (b.getSample (0, i), input.getSample (expected, i)) << "case " << (&c - cases);
            ASSERT_EQ (b.getSample (1, i), input.getSample (expected + 1, i)) << "case " << (&c - cases);
        }
    }
}

// The first block peaks at 0.75 (from -0.75) on the left and 0.25 on the right; the second block's
// 0.5 is lower and must not replace the stored 0.75.
TEST (ProcessorAudio, MetersTakeBlockPeaksAndOnlyRise)
{
    QuarneProcessor p;
    silenceTheWet (p);
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    juce::MidiBuffer m;
    b.clear();
    b.setSample (0, 5, -0.75f);
    b.setSample (1, 9, 0.25f);
    p.processBlock (b, m);
    b.clear();
    b.setSample (0, 3, 0.5f);
    p.processBlock (b, m);

    EXPECT_EQ (p.meterPeaks[0].exchange (0.0f), 0.75f);
    EXPECT_EQ (p.meterPeaks[1].exchange (0.0f), 0.25f);
    EXPECT_EQ (p.meterPeaks[2].exchange (0.0f), 0.75f);
    EXPECT_EQ (p.meterPeaks[3].exchange (0.0f), 0.25f);
    // After exchange the meter holds 0 until the next block.
    EXPECT_EQ (p.meterPeaks[0].load(), 0.0f);
}

TEST (ProcessorAudio, SyncedPreDelayFollowsTempoAndStaysInsideItsLine)
{
    QuarneProcessor p;
    p.setParameterPlain ("preDelay", 400.0f);
    p.setParameterPlain ("sync", 2.0f); // 1/8
    // With sync on 1/8 the 400 ms setting is ignored; 250 ms is an eighth note at 120 BPM.
    EXPECT_NEAR (p.makeBlockParams().preDelayMs, 250.0f, 1e-3f);

    p.tempoBpm = 20.0; // a quarter note is 3 s, longer than the line
    p.setParameterPlain ("sync", 1.0f);
    // A quarter note at 20 BPM is 3000 ms, so the pre-delay is clamped to 2000 ms.
    EXPECT_NEAR (p.makeBlockParams().preDelayMs, 2000.0f, 1e-3f);

    p.setParameterPlain ("sync", 0.0f);
    // Sync 0 returns to the free 400 ms value.
    EXPECT_NEAR (p.makeBlockParams().preDelayMs, 400.0f, 1e-2f);
}

TEST (ProcessorAudio, UnpreparedOrRatelessProcessingPassesAudioThrough)
{
    // -1 marks a processor that is never prepared; 0 and NaN are rates that cannot run the engine,
    // and each must leave the audio bit-identical.
    for (double rate : { -1.0, 0.0, std::numeric_limits<double>::quiet_NaN() })
    {
        QuarneProcessor p;
        if (rate != -1.0)
            p.prepareToPlay (rate, 512);

        juce::AudioBuffer<float> b (2, 300);
        juce::MidiBuffer m;
        fillNoise (b, 5);
        const juce::AudioBuffer<float> input (b);
        p.processBlock (b, m);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (b.getSample (ch, i), input.getSample (ch, i));
    }
}

TEST (ProcessorAudio, HostBlockSizesDoNotChangeTheSound)
{
    auto render = [] (int hostBlock)
    {
        QuarneProcessor p;
        p.prepareToPlay (48000.0, 4096);
        juce::AudioBuffer<float> input (2, 24000);
        fillNoise (input, 42);
        // Half a second of noise whose second half fades to silence, so part of each render is
        // decaying tail.
        input.applyGainRamp (12000, 12000, 1.0f, 0.0f);

        juce::MidiBuffer m;
        for (int start = 0; start < input.getNumSamples(); start += hostBlock)
        {
            const auto n = std::min (hostBlock, input.getNumSamples() - start);
            // The view wraps the input's own channel pointers from start, so processing writes in
            // place and the returned buffer is the render.
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (view, m);
        }
        return input;
    };

    const auto reference = render (512);
    for (int block : { 1, 7, 64, 1000, 4096 })
    {
        const auto out = render (block);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (out.getSample (ch, i) - reference.getSample (ch, i)));
        // Each block size from 1 to 4096 must stay within 1e-3 of the 512-sample reference at
        // every sample.
        EXPECT_LT (worst, 1e-3f) << "host block " << block;
    }
}

TEST (ProcessorRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! quarne::test::probeAvailable)
        GTEST_SKIP() << "the allocation probe does not run under a sanitizer";

    struct Setting { const char* id; float value; };
    // Three settings: defaults, most optional features switched on, and COSMIC with freeze, an
    // external key, duck listen and tempo sync.
    const std::vector<std::vector<Setting>> settings = {
        {},
        { { "space", 1.0f }, { "reverse", 1.0f }, { "shimmer", 2.0f }, { "bloom", 1.0f }, { "air", 1.0f },
          { "gate", 5.0f }, { "duck", 5.0f }, { "mudGuard", 5.0f }, { "morph", 50.0f } },
        { { "space", 2.0f }, { "freeze", 1.0f }, { "duckKey", 1.0f }, { "duckListen", 1.0f }, { "sync", 3.0f } },
    };

    for (const auto& setting : settings)
    {
        QuarneProcessor p;
        ASSERT_TRUE (p.setBusesLayout (layout (Set::stereo(), Set::stereo(), Set::stereo())));
        for (const auto& s : setting)
            p.setParameterPlain (s.id, s.value);
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> b (4, 4096);
        juce::MidiBuffer m;
        // Events are never removed between iterations, so MIDI storage is reserved before any
        // probe runs.
        m.ensureSize (1024);

        for (int n : { 1, 7, 64, 512, 1000, 4096 })
        {
            fillNoise (b, (unsigned) n);
            m.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
            // A MIDI event and a tank-clear request are queued before each probe, so handling them
            // inside processBlock is counted too.
            p.clearTankRequested = true;
            // Four channels: stereo main plus the stereo sidechain.
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 4, n);

            quarne::test::ProbeCounts counts;
            {
                quarne::test::AudioThreadProbe probe;
                p.processBlock (view, m);
                p.processBlockBypassed (view, m);
                // Counts cover both processBlock and processBlockBypassed, taken before the probe
                // goes out of scope.
                counts = probe.counts();
            }
            EXPECT_EQ (counts.allocations, 0u) << "block " << n;
            EXPECT_EQ (counts.locks, 0u) << "block " << n;
        }
    }
}
