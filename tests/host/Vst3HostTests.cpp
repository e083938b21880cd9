/*
 * Tests drive the reverb plug-in through JUCE's VST3 hosting the way a host would. Each test loads
 * an instance, sets parameters by their displayed text, pushes blocks through processBlock and
 * checks what comes out or what the plug-in reports. Helpers in the anonymous namespaces wrap the
 * shared test rig and build seeded noise buffers, bus layouts and finite-sample checks. Parameter
 * changes made by text reach the processor only with a processed block, so many tests process one
 * block before reading a result. Each test loads its own fresh instance, so no state carries over
 * between tests.
 */
#include <gtest/gtest.h>

#include "HangGuard.h"
#include "HostRig.h"
#include "TailCases.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
    using Set = juce::AudioChannelSet;

    using quarne::test::setText;

    // The defaults of 48 kHz and 512 samples match what most tests later pass to prepareToPlay, so
    // one loaded instance can be prepared without changing its block size.
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        return quarne::test::loadQuarne (rate, block);
    }

    juce::PluginDescription describe() { return quarne::test::describeQuarne(); }

    juce::AudioProcessorParameter* param (juce::AudioPluginInstance& p, const juce::String& name)
    {
        return quarne::test::findParameter (p, name);
    }

    // Seeds a fresh Mersenne Twister on each call, so the same seed always refills a buffer with
    // the same values in [-0.5, 0.5), which lets renders be compared sample for sample. A negative
    // count means every channel from first to the end: on a 4-channel buffer, first 2 and count -1
    // fill channels 2 and 3.
    void fillNoise (juce::AudioBuffer<float>& b, unsigned seed, int first = 0, int count = -1)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        if (count < 0)
            count = b.getNumChannels() - first;
        for (int ch = first; ch < first + count; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, d (rng));
    }

    // The main bus goes at input index 0 and the sidechain at index 1, matching the bus order
    // checked in BusesAndTheLayoutsAHostCanUse. Passing Set::disabled() as the sidechain switches
    // that bus off.
    juce::AudioProcessor::BusesLayout layout (Set in, Set out, Set sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    }

    // COSMIC has no early reflections: with only the early layer the wet
    // signal is exactly zero and the dry path can be watched alone.
    void silenceTheWet (juce::AudioPluginInstance& p)
    {
        setText (p, "Space", "Cosmic");
        setText (p, "Layers", "Early");
    }

    // An empty MidiBuffer is built on each call: the plug-in accepts MIDI, but these tests send
    // none.
    void process (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& b)
    {
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
    }
}

// Checks both the description the host scans and the loaded instance. A latency of 0 means a host
// has no delay to compensate.
TEST (Vst3Host, DescriptionNamesTheProduct)
{
    const auto d = describe();
    EXPECT_EQ (d.name, "QUARNE");
    EXPECT_EQ (d.manufacturerName, "Zelk DSP");
    EXPECT_EQ (d.version, "1.0.2");
    EXPECT_EQ (d.category, "Fx|Reverb");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");

    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "QUARNE");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST (Vst3Host, BusesAndTheLayoutsAHostCanUse)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // Two inputs (main plus sidechain) and one output. The sidechain starts disabled, so the
    // default layout is plain stereo in and out.
    ASSERT_EQ (p->getBusCount (true), 2);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (p->getBus (true, 0)->isEnabled());
    EXPECT_FALSE (p->getBus (true, 1)->isEnabled());
    EXPECT_EQ (p->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p->getMainBusNumOutputChannels(), 2);

    const auto mono = Set::mono(), stereo = Set::stereo(), off = Set::disabled();
    struct Case { Set in, out, sc; bool accepted; };
    // The accepted layouts show the rule: main in and out must match as mono or stereo, while the
    // sidechain may be off, mono or stereo on its own. A stereo-to-mono downmix and quadraphonic
    // are refused. A failing case prints its three channel sets.
    const Case cases[] = {
        { stereo, stereo, off, true },
        { stereo, stereo, stereo, true },
        { stereo, stereo, mono, true },
        { mono, mono, off, true },       // a mono track
        { mono, mono, stereo, true },
        { stereo, mono, off, false },
        { Set::quadraphonic(), Set::quadraphonic(), off, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p->setBusesLayout (layout (c.in, c.out, c.sc)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << " sc " << c.sc.getDescription();
}

TEST (Vst3Host, TailLengthFollowsTheParameters)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // The tail is read right after prepareToPlay, before any block, so it reflects the default
    // parameters.
    p->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (p->getTailLengthSeconds(), 4.965, 0.01); // Hall's low band: 2.5 s x 1.18

    // The new Decay reaches the processor only with the block processed below, so the 300 s
    // endless report is read after it.
    setText (*p, "Decay", "Inf");
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    process (*p, b);
    EXPECT_NEAR (p->getTailLengthSeconds(), 300.0, 0.01);
}

// The tail the host is told about holds the whole sound: rendered from a loud
// input, the output falls below -90 dBFS within it; endless settings report
// 300 s and still ring long after any finite report.
TEST (Vst3Host, ReportedTailHoldsTheWholeSound)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Each case gets a new instance so settings from one case cannot leak into the next.
    for (const auto& c : quarne::test::tailCases())
    {
        SCOPED_TRACE (c.what);
        auto p = load (rate, blockSize);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, blockSize);
        for (const auto& setting : c.settings)
            setText (*p, setting.name, setting.text);

        juce::AudioBuffer<float> b (2, blockSize);
        b.clear();
        // The tail is read only after this silent block has carried the settings in. Endless cases
        // must already report 300 s here.
        process (*p, b); // the host's parameter changes arrive with a block
        const double reported = p->getTailLengthSeconds();
        if (c.endless)
        {
            EXPECT_NEAR (reported, 300.0, 1e-3);
        }

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> full (-1.0f, 1.0f);
        // Full-scale noise plays for the first kTailInputSeconds, then silence. A finite render
        // runs 2 s past the input plus the reported tail: with a 4.965 s report, that is 6.965 s
        // after the input stops, so sound outlasting the report would be caught. The loop rounds
        // the total up to whole blocks.
        const auto inputSamples = (int) (quarne::test::kTailInputSeconds * rate);
        const auto total = (int) ((c.endless ? quarne::test::kEndlessRenderSeconds : quarne::test::kTailInputSeconds + reported + 2.0) * rate);
        // Holds the end time of the last sample above the floor. (done + i + 1) / rate marks the
        // end of that sample, so sample 47999 at 48 kHz gives exactly 1.0 s.
        double lastLoud = 0.0;
        for (int done = 0; done < total; done += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    b.setSample (ch, i, done + i < inputSamples ? full (rng) : 0.0f);
            process (*p, b);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (std::abs (b.getSample (ch, i)) > quarne::test::kTailFloor)
                        lastLoud = (done + i + 1) / rate;
        }

        if (c.endless)
        {
            // An endless setting must still be above the floor within the last second of the
            // fixed-length render.
            EXPECT_GT (lastLoud, quarne::test::kEndlessRenderSeconds - 1.0) << "still rings";
        }
        else
        {
            EXPECT_GT (lastLoud, quarne::test::kTailInputSeconds + 0.2) << "the reverb rang at all";
            // The time from the end of the input to the last loud sample must fit inside the tail
            // the host was told about.
            EXPECT_LE (lastLoud - quarne::test::kTailInputSeconds, reported) << "reported " << reported << " s";
        }
    }
}

TEST (Vst3Host, ParametersAreOursInOrderWithTheirTexts)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto& all = p->getParameters();
    // Only the first 38 parameters are checked by order. The list may hold more after them.
    ASSERT_GE (all.size(), 38);

    struct Expected { const char* name; const char* text; };
    const Expected expected[] = {
        { "Active", "On" }, { "Bypass", "Off" }, { "Quality", "HQ" }, { "Input", "Stereo" }, { "Mix Lock", "Off" },
        { "Source", "Vocal" }, { "Space", "Classic" }, { "Morph", "0 %" }, { "Algorithm", "1" }, { "Decay", "2.50 s" },
        { "Pre-Delay", "20 ms" }, { "Size", "5.0" }, { "Density", "7.0" }, { "Freeze", "Off" }, { "Reverse", "Off" },
        { "Pre-Delay Sync", "ms" }, { "Mod Rate", "0.50 Hz" }, { "Mod Depth", "3.0" }, { "Warp", "0 %" },
        { "Feedback", "50 %" }, { "Mod Sync", "Off" }, { "Bloom", "Off" }, { "Shimmer", "Off" }, { "Low Cut", "80 Hz" },
        { "High Cut", "12.00 kHz" }, { "Low Multiply", "1.00 x" }, { "Mud Guard", "0.0" }, { "Dark", "Off" },
        { "Air", "Off" }, { "EQ Position", "Post" }, { "Duck", "0.0" }, { "Gate", "0.0" }, { "Duck Listen", "Off" },
        { "Duck Key", "Internal" }, { "Mix", "30 %" }, { "Width", "100 %" }, { "Kill Dry", "Off" }, { "Layers", "All" },
    };

    for (int i = 0; i < 38; ++i)
    {
        auto* q = all[i];
        EXPECT_EQ (q->getName (64), juce::String (expected[i].name)) << i;
        // Each default value must render as the listed text, so the display format is part of what
        // is checked.
        EXPECT_EQ (q->getText (q->getDefaultValue(), 64), juce::String (expected[i].text)) << expected[i].name;
        EXPECT_TRUE (q->isAutomatable()) << expected[i].name;
    }

    // Exactly one parameter, in any letter case, may be named Bypass. It must be index 1 and must
    // be the one JUCE hands to the host as the bypass control.
    int bypassCount = 0;
    for (auto* q : all)
        bypassCount += q->getName (64).equalsIgnoreCase ("Bypass") ? 1 : 0;
    EXPECT_EQ (bypassCount, 1);
    EXPECT_EQ (p->getBypassParameter(), all[1]);
}

TEST (Vst3Host, TypedTextsBecomeValues)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    struct Case { const char* name; const char* typed; const char* shown; };
    // These cases show the parsing rules. Letter case and a leading space are ignored. Values
    // below the range clamp to its bottom (Decay 0.01 gives 0.10 s), and values above clamp to its
    // top (Decay 500 shows Inf, Width 400 gives 150 %). A k suffix with or without Hz scales by
    // 1000. Unparseable text or nan lands on the bottom of the range (Size abc gives 0.0). 9.994
    // Hz shows as 9.99.
    const Case cases[] = {
        { "Decay", "INF", "Inf" }, { "Decay", " infinite", "Inf" }, { "Decay", "0.01", "0.10 s" },
        { "Decay", "500", "Inf" }, { "Decay", "12.5", "12.5 s" }, { "Decay", "nan", "0.10 s" },
        { "Low Cut", "2k", "2.00 kHz" }, { "Low Cut", "2 kHz", "2.00 kHz" }, { "Mod Rate", "2 hz", "2.00 Hz" },
        { "Mod Rate", "9.994", "9.99 Hz" }, { "High Cut", "1.5k", "1.50 kHz" }, { "Pre-Delay", "125", "125 ms" },
        { "Width", "150", "150 %" }, { "Width", "400", "150 %" }, { "Size", "abc", "0.0" }, { "Size", "nan", "0.0" },
        { "Low Multiply", "2", "2.00 x" },
    };

    for (const auto& c : cases)
    {
        auto* q = param (*p, c.name);
        ASSERT_NE (q, nullptr);
        const auto v = q->getValueForText (c.typed);
        // Even typed "nan" must give a finite normalised value, so a host never stores a NaN.
        EXPECT_TRUE (std::isfinite (v)) << c.name << " '" << c.typed << "'";
        EXPECT_EQ (q->getText (v, 64), juce::String (c.shown)) << c.name << " '" << c.typed << "'";
    }
}

namespace
{
    // What the plug-in itself holds for a parameter: its saved value.
    double storedValue (juce::AudioPluginInstance& p, const char* id)
    {
        // Looks for the PARAM child whose id attribute matches and returns its value in plain
        // units (Decay 7.5, not normalised). If the attribute is missing, the result is NaN. If
        // there is no state or no match, a non-fatal failure is recorded and NaN is returned, so
        // the caller's EXPECT_NEAR fails too.
        if (const auto xml = quarne::test::stateXml (p))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == id)
                    return param->getDoubleAttribute ("value", std::nan (""));
        ADD_FAILURE() << "no stored value of " << id;
        return std::nan ("");
    }

    bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }
}

// A host's normalised value that is NaN keeps the parameter where it was; an
// infinity takes the nearer end of the range, as in the CLAP plug-in.
TEST (Vst3Host, NonFiniteHostValuesKeepTheValueOrTakeTheEnd)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> b (2, 512);

    // The before values are typed as text. bottom and top are the range ends in plain units, used
    // as the stored value expected after an infinity. The tolerance is 1e-4 of the span, e.g.
    // 0.199 Hz for Low Cut's 10 to 2000 Hz.
    const struct { const char* name; const char* id; const char* before; double bottom, top; } params[] {
        { "Decay", "decay", "7.5", 0.1, 100.0 }, { "Mix", "mix", "55", 0.0, 100.0 },
        { "Low Cut", "lowCut", "300", 10.0, 2000.0 }, { "Freeze", "freeze", "On", 0.0, 1.0 },
        { "Algorithm", "algo", "5", 0.0, 11.0 },
    };
    enum class Expect { kept, top, bottom };
    const struct { float value; Expect expect; } values[] {
        { std::numeric_limits<float>::quiet_NaN(), Expect::kept },
        { std::numeric_limits<float>::infinity(), Expect::top },
        { -std::numeric_limits<float>::infinity(), Expect::bottom },
    };

    for (const auto& c : params)
        for (const auto& v : values)
        {
            SCOPED_TRACE (testing::Message() << c.name << " = " << v.value);
            auto* q = param (*p, c.name);
            ASSERT_NE (q, nullptr);
            setText (*p, c.name, c.before);
            fillNoise (b, 3);
            // This block carries the typed value into the processor before the saved value is
            // sampled as the baseline.
            process (*p, b);
            const auto before = storedValue (*p, c.id);

            // The non-finite value is sent in normalised form. The four noise blocks that follow
            // deliver it and must stay finite throughout.
            q->setValueNotifyingHost (v.value);
            for (int block = 0; block < 4; ++block)
            {
                fillNoise (b, 4);
                process (*p, b);
                EXPECT_TRUE (allFinite (b)) << "block " << block;
            }

            // NaN expects the baseline just stored, +inf the top of the range and -inf its bottom.
            const double expected = v.expect == Expect::kept ? before : v.expect == Expect::top ? c.top : c.bottom;
            EXPECT_NEAR (storedValue (*p, c.id), expected, 1e-4 * (c.top - c.bottom));
        }
}

// The engine is built for 8 kHz to 384 kHz, and JUCE's VST3 wrapper cannot
// refuse a rate: outside that range the audio passes through unchanged,
// prepared at once with nothing allocated; inside it the reverb plays and
// stays finite, with the Low Cut at its top too.
TEST (Vst3Host, ReverbRunsOnlyAtTheRatesItIsBuiltFor)
{
    // The rates bracket both edges of the built range: 7999 Hz and 384001 Hz are refused while
    // 8000 Hz plays, with 100 Hz and 10 MHz as far-out cases.
    const struct { double rate; bool reverb; } cases[] {
        { 100.0, false }, { 3900.0, false }, { 7999.0, false }, { 8000.0, true }, { 384001.0, false }, { 1.0e7, false },
    };

    // Preparing at a common rate, in this run: what a refused rate is measured against.
    auto plain = load();
    ASSERT_NE (plain, nullptr);
    // The rig times repeated release-and-prepare cycles of a separate instance at 48 kHz. That
    // baseline, in milliseconds, is what a refused rate's prepare time is compared to.
    const auto plainMs = quarne::test::leastCostMs (3, [&] { plain->releaseResources(); }, [&] { plain->prepareToPlay (48000.0, 512); },
                                                    "prepareToPlay at 48 kHz");

    for (const auto& c : cases)
        for (const char* lowCut : { "80", "2k" })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, Low Cut " << lowCut);
            auto p = load();
            ASSERT_NE (p, nullptr);
            setText (*p, "Low Cut", lowCut);
            // With Mix at 100, any processing changes the output, so exact equality with the input
            // can only mean pass-through.
            setText (*p, "Mix", "100");

            double grewMb = 0.0;
            const auto took = quarne::test::timedCall ([&] {
                grewMb = quarne::test::peakMemoryRiseMb ([&] { p->prepareToPlay (c.rate, 512); });
            }, "prepareToPlay");
            // A refused rate must prepare in under ten times the 48 kHz baseline and raise peak
            // memory by less than 20 MB.
            if (! c.reverb)
            {
                EXPECT_LT (took.count(), 10.0 * plainMs) << "processor time in ms against " << plainMs << " at 48 kHz";
                EXPECT_LT (grewMb, 20.0);
            }

            juce::AudioBuffer<float> b (2, 512);
            bool passedThrough = true;
            for (int block = 0; block < 40; ++block)
            {
                fillNoise (b, (unsigned) block);
                // The input is copied before processBlock overwrites the buffer in place.
                // passedThrough stays true only if every sample of all 40 blocks is bit-identical
                // to its input.
                const juce::AudioBuffer<float> input (b);
                process (*p, b);
                ASSERT_TRUE (allFinite (b)) << "block " << block;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < b.getNumSamples(); ++i)
                        passedThrough = passedThrough && b.getSample (ch, i) == input.getSample (ch, i);
            }
            EXPECT_EQ (passedThrough, ! c.reverb);
            p->releaseResources();
        }
}

TEST (Vst3Host, ProgramsAreTheFactoryList)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // The factory list is 153 programs, with Init at index 0. Spot checks cover the first, last
    // and several in between.
    ASSERT_EQ (p->getNumPrograms(), 153);
    EXPECT_EQ (p->getProgramName (0), "Init");
    EXPECT_EQ (p->getProgramName (1), "Drums - Tight Kit Room");
    EXPECT_EQ (p->getProgramName (39), "Vocals - Vocal Hall");
    EXPECT_EQ (p->getProgramName (77), "Leads - Lead Shimmer");
    EXPECT_EQ (p->getProgramName (115), "FX - Endless Pad");
    EXPECT_EQ (p->getProgramName (152), "FX - Freeze Shimmer");
}

TEST (Vst3Host, HostBlockSizesDoNotChangeTheSound)
{
    for (bool monoInput : { false, true })
    {
        // Each render uses a fresh instance prepared for blocks of up to 4096 samples, so every
        // host block tried fits. The 24000-sample signal is full noise for samples 0 to 7999, a
        // fade to zero over 8000 to 15999, then silence in which only the tail sounds. The final
        // chunk is short when the block does not divide 24000: with blocks of 7, the last one
        // holds 4 samples.
        auto render = [monoInput] (int hostBlock)
        {
            auto p = load (48000.0, 4096);
            if (monoInput)
                EXPECT_TRUE (p->setBusesLayout (layout (Set::mono(), Set::mono(), Set::disabled())));
            p->prepareToPlay (48000.0, 4096);

            const int channels = monoInput ? 1 : 2;
            juce::AudioBuffer<float> all (channels, 24000);
            fillNoise (all, 9);
            all.applyGainRamp (8000, 8000, 1.0f, 0.0f);
            all.clear (16000, 8000);

            for (int start = 0; start < all.getNumSamples(); start += hostBlock)
            {
                const auto n = std::min (hostBlock, all.getNumSamples() - start);
                juce::AudioBuffer<float> block (channels, n);
                for (int ch = 0; ch < channels; ++ch)
                    block.copyFrom (ch, 0, all, ch, start, n);
                process (*p, block);
                for (int ch = 0; ch < channels; ++ch)
                    all.copyFrom (ch, start, block, ch, 0, n);
            }
            p->releaseResources();
            return all;
        };

        const auto reference = render (512);
        // The 512-sample render is the reference. Its silent last third must carry tail energy, or
        // the comparison would ignore the reverb.
        EXPECT_GT (reference.getMagnitude (0, 16000, 8000), 0.0f) << "the tail should ring on after the input stops";
        for (int blockSize : { 1, 7, 64, 1000, 4096 })
        {
            const auto out = render (blockSize);
            float worst = 0.0f;
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    worst = std::max (worst, std::abs (out.getSample (ch, i) - reference.getSample (ch, i)));
            // The 1e-3 tolerance allows small rounding differences between block splittings while
            // catching any change in the sound itself.
            EXPECT_LT (worst, 1e-3f) << (monoInput ? "mono" : "stereo") << " host block " << blockSize;
        }
    }
}

TEST (Vst3Host, ActiveOffAndBypassRampToDryInThirtyMilliseconds)
{
    for (const char* control : { "Active", "Bypass" })
    {
        // A 2048-sample block holds the whole 30 ms ramp and 608 settled samples after it.
        auto p = load (48000.0, 2048);
        ASSERT_NE (p, nullptr);
        silenceTheWet (*p);
        setText (*p, "Mix", "100"); // dry gain 0
        p->prepareToPlay (48000.0, 2048);

        juce::AudioBuffer<float> b (2, 2048);
        // Three blocks of constant 1.0 let the dry gain settle. With no wet and no dry, the second
        // half of the last block must be exactly 0.
        for (int i = 0; i < 3; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, 2048);
            process (*p, b);
        }
        EXPECT_EQ (b.getMagnitude (1024, 1024), 0.0f) << control;

        // Switching Active to Off and switching Bypass to On must both bring in the dry signal the
        // same way.
        setText (*p, control, juce::String (control) == "Active" ? "Off" : "On");
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, 2048);
        process (*p, b);

        // Since the input is 1.0, each output sample is the ramp gain, (k + 1) / 1440 at sample k.
        // Sample 0 gives 1/1440 ≈ 0.000694, sample 720 gives 721/1440 ≈ 0.5007, sample 1438 is
        // still below 1, and sample 1439 reaches 1.0 and holds to the end of the block.
        const int ramp = (int) std::floor (0.03 * 48000.0); // 1440 samples
        EXPECT_NEAR (b.getSample (0, 0), 1.0f / (float) ramp, 1e-4f) << control;
        EXPECT_NEAR (b.getSample (0, ramp / 2), (float) (ramp / 2 + 1) / (float) ramp, 1e-4f) << control;
        EXPECT_LT (b.getSample (1, ramp - 2), 1.0f) << control;
        EXPECT_FLOAT_EQ (b.getSample (0, ramp - 1), 1.0f) << control;
        EXPECT_FLOAT_EQ (b.getSample (1, 2047), 1.0f) << control;
    }
}

TEST (Vst3Host, DuckListenHearsTheSidechainOnlyWhenConnected)
{
    for (bool sidechain : { true, false })
    {
        auto p = load();
        ASSERT_NE (p, nullptr);
        // With the sidechain on, the buffer has 4 channels: 0 and 1 are the main input, 2 and 3
        // the sidechain.
        ASSERT_TRUE (p->setBusesLayout (layout (Set::stereo(), Set::stereo(), sidechain ? Set::stereo() : Set::disabled())));
        silenceTheWet (*p);
        setText (*p, "Duck Listen", "On");
        setText (*p, "Duck Key", "External");
        p->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> b (sidechain ? 4 : 2, 512);
        for (int round = 0; round < 2; ++round) // the first block delivers the parameter changes
        {
            fillNoise (b, 21u + (unsigned) round);
            const juce::AudioBuffer<float> input (b);
            process (*p, b);
            if (round == 0)
                continue;

            // With the sidechain connected, the output must equal the sidechain channels exactly.
            // Without it, the external key falls back to the main input in channels 0 and 1.
            const int keyChannel = sidechain ? 2 : 0;
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (b.getSample (0, i), input.getSample (keyChannel, i)) << sidechain;
                ASSERT_EQ (b.getSample (1, i), input.getSample (keyChannel + 1, i)) << sidechain;
            }
        }
    }
}

TEST (Vst3Host, StateRestoresIntoAFreshInstance)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    setText (*a, "Decay", "7.5");
    setText (*a, "Space", "Vintage");
    setText (*a, "Width", "135");
    setText (*a, "Freeze", "On");
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    a->prepareToPlay (48000.0, 512);
    // One processed block carries the typed values into the processor before the state is saved.
    process (*a, b);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    // More than 8 bytes only shows that something beyond an empty header was written.
    ASSERT_GT (state.getSize(), 8u);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());

    // Each of the 38 parameters must match in normalised value to within 1e-6.
    for (int i = 0; i < 38; ++i)
        EXPECT_NEAR (fresh->getParameters()[i]->getValue(), a->getParameters()[i]->getValue(), 1e-6f)
            << a->getParameters()[i]->getName (64);

    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    // A second save and restore must keep the values too. Index 9 is Decay in the order checked
    // earlier, so it must still read 7.50 s.
    auto second = load();
    second->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (second->getParameters()[9]->getText (second->getParameters()[9]->getValue(), 64), "7.50 s");
}
