/*
 * Tests how much the ducking lowers the wet output, as a host would measure it. wetLevel loads a
 * new instance, sets it to wet only with the given Duck amount and key source, feeds it two
 * seconds of seeded noise, and returns the RMS of the final half second on channel 0. The tests
 * compare each ducked level with the undocked one in decibels, either with the input's own key or
 * with a sidechain key.
 */
#include <gtest/gtest.h>

#include "HostRig.h"

#include <random>

// The output dynamics as a host hears them: wet-only output (kill dry, mix
// 100 %) of a loud input, measured with and without ducking.
namespace
{
    using quarne::test::loadQuarne;
    using quarne::test::setText;

    // RMS of the last half second of two seconds of wet output.
    float wetLevel (const juce::String& duck, bool keyFromSidechain)
    {
        // Each call loads a new instance, so no envelope or tail is carried from one measurement
        // to the next.
        auto p = loadQuarne();
        if (p == nullptr)
        {
            ADD_FAILURE() << "could not load the plug-in";
            return 0.0f;
        }

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        // The second input bus is the sidechain. It is disabled for the internal key, so the
        // buffer has 2 channels instead of 4.
        layout.inputBuses.add (keyFromSidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p->setBusesLayout (layout));

        setText (*p, "Kill Dry", "On");
        setText (*p, "Mix", "100");
        setText (*p, "Duck", duck);
        setText (*p, "Duck Key", keyFromSidechain ? "External" : "Internal");
        setText (*p, "Decay", "10");
        p->prepareToPlay (48000.0, 512);

        // The fixed seed gives every call the same noise, so a ratio of two levels compares the
        // same signal.
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> b (keyFromSidechain ? 4 : 2, 512);
        juce::MidiBuffer midi;
        double sum = 0.0;
        int count = 0;
        // 188 blocks of 512 at 48 kHz are 96256 samples, about 2.0 s. Blocks 141 to 187 are 47
        // blocks, 24064 samples, about 0.50 s, so count is never zero.
        for (int block = 0; block < 188; ++block)
        {
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    b.setSample (ch, i, keyFromSidechain && ch < 2 && block > 100 ? 0.0f : noise (rng));
            p->processBlock (b, midi);
            if (block >= 141)
                for (int i = 0; i < 512; ++i, ++count)
                    sum += b.getSample (0, i) * b.getSample (0, i);
        }
        return (float) std::sqrt (sum / count);
    }
}

TEST (Vst3Dynamics, DuckLowersTheWetByItsFloor)
{
    const auto open = wetLevel ("0", false);
    ASSERT_GT (open, 1e-3f);
    // 20·log10 of the level ratio: Duck 10 should give −24 dB and Duck 5 −12 dB, each within 1 dB.
    EXPECT_NEAR (20.0f * std::log10 (wetLevel ("10", false) / open), -24.0f, 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (wetLevel ("5", false) / open), -12.0f, 1.0f);
}

TEST (Vst3Dynamics, SidechainKeyDucksTheTailOfASilentInput)
{
    // The input stops half-way; only the sidechain keeps the tail ducked.
    const auto open = wetLevel ("0", true);
    // The floor is lower than in the test above because the main input is silent for the measured
    // half second and only the tail is left.
    ASSERT_GT (open, 1e-4f);
    EXPECT_NEAR (20.0f * std::log10 (wetLevel ("10", true) / open), -24.0f, 1.0f);
}
