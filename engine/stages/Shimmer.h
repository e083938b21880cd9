#pragma once

#include "engine/ChunkOps.h"
#include "engine/DelayLine.h"
#include "engine/Modes.h"

#include <cmath>
#include <numbers>

// A two-head pitch shifter on the tank's output; its result goes back into
// every tank line on the next sample, so each pass rises by a fifth or an octave.
class Shimmer
{
public:
    void prepare (double fs)
    {
        line.resize (static_cast<int> (0.06 * fs), margin);
        length = static_cast<float> (0.06 * fs);
        lowCoefficient = static_cast<float> (std::exp (-2.0 * std::numbers::pi * 250.0 / fs));
    }

    // The last output goes too: it would be fed into every line again.
    void reset()
    {
        line.clear();
        phase = lowState = 0.0f;
        out = 0.0f;
    }

    // A frozen tank is lossless, so while frozen nothing new goes in.
    // tapScale is the tank outputs' level of this block.
    void configure (ShimmerMode mode, bool frozen, float tapScale)
    {
        level = mode != ShimmerMode::off && ! frozen ? 0.35f : 0.0f;
        step = mode == ShimmerMode::octaveUp ? 1.0f / length : mode == ShimmerMode::fifthUp ? 0.4983071f / length : 0.0f;
        scale = tapScale;
    }

    bool active() const { return level > 0.0f; }

    // What goes into the tank lines this sample.
    float output() const { return out; }

    // One sample of the tank's summed output taps; off, the output stays 0.
    void process (float tapSum)
    {
        if (level <= 0.0f)
        {
            out = 0.0f;
            return;
        }
        const float x = tapSum * scale * 0.5f;
        // The shifter hears only what lies above about 250 Hz.
        lowState = (1.0f - lowCoefficient) * x + lowCoefficient * lowState;
        line.write (x - lowState);

        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
        float q = phase + 0.5f;
        if (q >= 1.0f)
            q -= 1.0f;

        const float a = line.read ((1.0f - phase) * length + 2.0f);
        const float b = line.read ((1.0f - q) * length + 2.0f);
        const float w1 = 1.0f - std::abs (2.0f * phase - 1.0f);
        const float w2 = 1.0f - std::abs (2.0f * q - 1.0f);
        out = std::tanh (2.0f * (w1 * a + w2 * b)) * level * 0.5f;
    }

    std::size_t memoryBytes() const { return line.buffer.size() * sizeof (float); }

private:
    static constexpr int margin = 16;
    DelayLine line;
    float length = 2880.0f;   // 60 ms
    float lowCoefficient = 0.0f, lowState = 0.0f;
    float phase = 0.0f, out = 0.0f;
    float level = 0.0f, step = 0.0f, scale = 0.0f;
};
