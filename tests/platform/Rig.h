#pragma once

#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "processor/QuarneProcessor.h"

#include <functional>

namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
    inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "{ \"" << a.joinIntoString ("\", \"").toStdString() << "\" }"; }
    inline void PrintTo (const var& v, std::ostream* os) { *os << v.toString().toStdString(); }
}

namespace platform_test
{
    void runLoop (int milliseconds);

    // Runs the message loop until the condition holds or the time is up.
    bool waitFor (const std::function<bool()>& condition, int milliseconds = quarne::test::kStallMs);

    // Empties the preset folder and the preset lists.
    void resetPresets();

    // A processor as a host runs it, set so that its output is the dry input
    // alone (COSMIC with the early layer only has no wet signal): fed with
    // ones, every output sample is the fade gate's factor.
    struct Rig
    {
        explicit Rig (double rate = 48000.0, int blockSize = 512);

        juce::RangedAudioParameter& param (const char* id);
        void set (const char* id, float plain);
        float plain (const char* id);
        float normalised (const char* id) { return param (id).getValue(); }

        // One block of ones through processBlock (or the bypassed variant).
        const juce::AudioBuffer<float>& block (bool bypassed = false);

        // Live audio for the given wall-clock time: blocks alternating with
        // the message loop. onBlock sees every output block.
        void play (int milliseconds, const std::function<void (const juce::AudioBuffer<float>&)>& onBlock = {});

        // Plays until the condition holds; false on time-out.
        bool playUntil (const std::function<bool()>& condition, int milliseconds = quarne::test::kStallMs,
                        const std::function<void (const juce::AudioBuffer<float>&)>& onBlock = {});

        QuarneProcessor processor;
        sotrand::Platform& platform;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}
