#pragma once

#include <algorithm>
#include <bit>
#include <vector>

// A power-of-two ring buffer: every index wraps with one AND, so reads never
// fail. tap(1) is the most recently written sample.
struct DelayLine
{
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;

    // Holds at least n + margin samples (and never fewer than 8), all zero.
    void resize (int n, int margin)
    {
        const auto size = std::bit_ceil (static_cast<unsigned> (std::max (n + margin, 8)));
        buffer.assign (size, 0.0f);
        mask = static_cast<int> (size) - 1;
        writeIndex = 0;
    }

    void clear() { std::ranges::fill (buffer, 0.0f); }

    int size() const { return mask + 1; }

    // The longest delay a read may ask for without wrapping into newer samples.
    float longestDelay (int margin) const { return static_cast<float> (size() - margin - 2); }

    void write (float x)
    {
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float tap (int k) const { return buffer[static_cast<size_t> ((writeIndex - k) & mask)]; }

    // Linear interpolation between tap(i) and tap(i + 1), d >= 0.
    float read (float d) const
    {
        const int i = static_cast<int> (d);
        const float a = tap (i);
        return a + (tap (i + 1) - a) * (d - static_cast<float> (i));
    }
};

// Bytes of audio memory a bank of lines holds.
template <typename Lines>
std::size_t bufferBytes (const Lines& lines)
{
    std::size_t floats = 0;
    for (const auto& line : lines)
        floats += line.buffer.size();
    return floats * sizeof (float);
}
