// Every factory preset rendered through the processor on three test signals:
// the output stays finite, peaks at or below -1 dBFS, and the tail does not
// grow once the input stops.
#include <gtest/gtest.h>

#include "presets/FactoryBank.h"
#include "presets/PresetValues.h"
#include "processor/QuarneProcessor.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

using namespace sotrand::presets;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr double kSignalSeconds = 4.0;
    constexpr double kTailSeconds = 6.0;
    constexpr float kInputPeak = 0.5f;          // -6 dBFS, the level of a mixed track with headroom
    const float kPeakLimit = std::pow (10.0f, -1.0f / 20.0f);

    using Signal = juce::AudioBuffer<float>;

    Signal normalised (Signal s)
    {
        const auto peak = s.getMagnitude (0, s.getNumSamples());
        if (peak > 0.0f)
            s.applyGain (kInputPeak / peak);
        return s;
    }

    int samples (double seconds) { return (int) (seconds * kRate); }

    // Two bars at 120 bpm: kick on 1 and 3, snare on 2 and 4, eighth-note hats.
    Signal drumLoop()
    {
        Signal s (2, samples (kSignalSeconds));
        s.clear();
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const auto beat = samples (0.5);

        auto hit = [&] (int start, int length, auto&& voice)
        {
            for (int i = 0; i < length && start + i < s.getNumSamples(); ++i)
            {
                const auto [l, r] = voice (i / kRate);
                s.addSample (0, start + i, l);
                s.addSample (1, start + i, r);
            }
        };

        for (int b = 0; b < 8; ++b)
        {
            const auto at = b * beat;
            if (b % 2 == 0)
                hit (at, samples (0.4), [] (double t) { const auto v = (float) (std::sin (2 * juce::MathConstants<double>::pi * (50 * t + 60 * (1 - std::exp (-t * 30)) / 30)) * std::exp (-t * 9)); return std::pair { v, v }; });
            else
                hit (at, samples (0.3), [&] (double t) { const auto e = (float) std::exp (-t * 18); const auto tone = 0.5f * (float) std::sin (2 * juce::MathConstants<double>::pi * 185 * t);
                                                          return std::pair { e * (0.6f * noise (rng) + tone), e * (0.6f * noise (rng) + tone) }; });
            for (int h = 0; h < 2; ++h)
                hit (at + h * beat / 2, samples (0.06), [&] (double t) { const auto e = 0.3f * (float) std::exp (-t * 70); return std::pair { e * noise (rng), e * noise (rng) }; });
        }
        return normalised (std::move (s));
    }

    // A sung line: a gliding, vibrato pulse train through two formants, in
    // three phrases with breaths between, the same on both channels.
    Signal vocalLine()
    {
        Signal s (2, samples (kSignalSeconds));
        s.clear();
        juce::IIRFilter f1, f2;
        f1.setCoefficients (juce::IIRCoefficients::makeBandPass (kRate, 700.0, 4.0));
        f2.setCoefficients (juce::IIRCoefficients::makeBandPass (kRate, 1200.0, 5.0));
        double phase = 0.0;
        for (int i = 0; i < s.getNumSamples(); ++i)
        {
            const auto t = i / kRate;
            const auto inPhrase = std::fmod (t, 1.3);
            const auto env = inPhrase < 1.0 ? std::sin (juce::MathConstants<double>::pi * inPhrase) : 0.0;
            const auto f0 = 180.0 + 60.0 * std::fmod (t, 1.3) + 4.0 * std::sin (2 * juce::MathConstants<double>::pi * 5.5 * t);
            phase += f0 / kRate;
            phase -= std::floor (phase);
            const auto source = (float) ((2.0 * phase - 1.0) * env);
            const auto v = f1.processSingleSampleRaw (source) + 0.7f * f2.processSingleSampleRaw (source);
            s.setSample (0, i, v);
            s.setSample (1, i, v);
        }
        return normalised (std::move (s));
    }

    // A slow four-note chord of detuned saws, a little different per side.
    Signal padChord()
    {
        Signal s (2, samples (kSignalSeconds));
        s.clear();
        const double notes[] { 130.81, 164.81, 196.0, 246.94 };
        for (int ch = 0; ch < 2; ++ch)
            for (auto note : notes)
                for (auto detune : { -0.006, 0.0, 0.007 })
                {
                    double phase = ch * 0.31 + detune * 10;
                    const auto f = note * (1.0 + detune * (ch == 0 ? 1.0 : -1.0));
                    for (int i = 0; i < s.getNumSamples(); ++i)
                    {
                        const auto t = i / kRate;
                        const auto env = std::min ({ t / 1.0, 1.0, std::max (0.0, (kSignalSeconds - 0.5 - t) / 0.5) });
                        phase += f / kRate;
                        phase -= std::floor (phase);
                        s.addSample (ch, i, (float) ((2.0 * phase - 1.0) * env));
                    }
                }
        return normalised (std::move (s));
    }

    struct Measure
    {
        bool finite = true;
        float peak = 0.0f;
        double earlyTail = 0.0, lateTail = 0.0;   // RMS of two windows after the input stops
    };

    double rms (const Signal& s, int from, int to)
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                sum += (double) s.getSample (ch, i) * s.getSample (ch, i);
        return std::sqrt (sum / (2.0 * std::max (1, to - from)));
    }

    // A frozen preset holds what is in the tank when it is loaded: it hears
    // the signal unfrozen and freezes when the signal ends.
    //
    // The signal starts after `lead` seconds of silence: the tank's modulation
    // then meets it at another phase, and the peak can differ by a decibel or two.
    Measure render (QuarneProcessor& p, const Signal& input, bool freezes, double lead)
    {
        auto* freeze = p.parameters.getParameter ("freeze");
        if (freezes)
            freeze->setValueNotifyingHost (0.0f);

        const auto offset = samples (lead);
        const auto end = offset + input.getNumSamples();
        const auto total = end + samples (kTailSeconds);
        Signal out (2, total);
        out.clear();
        out.copyFrom (0, offset, input, 0, 0, input.getNumSamples());
        out.copyFrom (1, offset, input, 1, 0, input.getNumSamples());

        // As a host starts playback: every render begins from the same state.
        p.prepareToPlay (kRate, kBlock);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += kBlock)
        {
            const auto n = std::min (kBlock, total - start);
            if (freezes && start >= end)
                freeze->setValueNotifyingHost (1.0f);
            Signal block (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        Measure m;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
            {
                const auto v = out.getSample (ch, i);
                m.finite = m.finite && std::isfinite (v);
                m.peak = std::max (m.peak, std::abs (v));
            }

        if (freezes)
            freeze->setValueNotifyingHost (0.0f);

        // Two seconds after the input against the last two seconds.
        m.earlyTail = rms (out, end + samples (1.0), end + samples (3.0));
        m.lateTail = rms (out, total - samples (2.0), total);
        return m;
    }
}

TEST (FactoryBankRender, EveryPresetIsFiniteBelowMinusOneDbAndItsTailDoesNotGrow)
{
    const Signal signals[] { drumLoop(), vocalLine(), padChord() };
    const char* signalNames[] { "drums", "vocal", "pad" };
    const auto& list = factoryPresets();

    // One processor per preset, made and loaded here on the message thread;
    // the audio runs on worker threads as a host's would.
    std::vector<std::unique_ptr<QuarneProcessor>> processors;
    for (const auto& preset : list)
    {
        auto p = std::make_unique<QuarneProcessor>();
        applyValues (p->parameters, factoryValues (preset));
        p->setPlayConfigDetails (2, 2, kRate, kBlock);
        processors.push_back (std::move (p));
    }

    std::vector<bool> freezes;
    for (const auto& p : processors)
        freezes.push_back (p->getRawValue ("freeze") > 0.5f);

    constexpr double leads[] { 0.0, 0.77 };
    constexpr size_t runs = std::size (signals) * std::size (leads);
    std::vector<std::array<Measure, runs>> results (list.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max (1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back ([&]
        {
            for (size_t i; (i = next++) < list.size();)
                for (size_t r = 0; r < runs; ++r)
                    results[i][r] = render (*processors[i], signals[r / 2], freezes[i], leads[r % 2]);
        });
    for (auto& t : workers)
        t.join();

    const bool print = std::getenv ("QUARNE_PRINT_RENDER") != nullptr;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t r = 0; r < runs; ++r)
        {
            const auto& m = results[i][r];
            const auto what = list[i].name + " on " + signalNames[r / 2] + " after " + juce::String (leads[r % 2]) + " s";
            if (print)
                std::printf ("%-26s %-6s %4.2f peak %6.1f dB  tail %6.1f -> %6.1f dB\n", list[i].name.toRawUTF8(), signalNames[r / 2], leads[r % 2],
                             juce::Decibels::gainToDecibels (m.peak, -200.0f),
                             juce::Decibels::gainToDecibels (m.earlyTail, -200.0), juce::Decibels::gainToDecibels (m.lateTail, -200.0));

            EXPECT_TRUE (m.finite) << what;
            EXPECT_LE (m.peak, kPeakLimit) << what << ": " << juce::Decibels::gainToDecibels (m.peak) << " dBFS";
            // A held (frozen) tail wanders by a fraction of a decibel; nothing may rise.
            EXPECT_LE (m.lateTail, m.earlyTail * 1.12 + 1.0e-7) << what << " grows: " << m.earlyTail << " -> " << m.lateTail;
        }
}
