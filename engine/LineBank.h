#pragma once

#include <algorithm>
#include <bit>
#include <vector>

// A bank of delay lines that are all written every sample: they share one
// write index and are stored interleaved (frame k holds one sample of every
// line), so the per-line arithmetic of a sample runs across lines in SIMD.
struct LineBank
{
    static constexpr int maxLines = 16;

    std::vector<float> buffer;
    int mask = 0;        // frames - 1
    int writeIndex = 0;  // the frame the next samples go to
    int stride = maxLines;

    void resize (int n, int margin)
    {
        const auto frames = std::bit_ceil (static_cast<unsigned> (std::max (n + margin, 8)));
        buffer.assign (frames * maxLines, 0.0f);
        mask = static_cast<int> (frames) - 1;
        writeIndex = 0;
    }

    void clear() { std::ranges::fill (buffer, 0.0f); }

    // Lines in use; the layout changes, so the contents go.
    void setLines (int lines)
    {
        if (lines != stride)
        {
            stride = lines;
            clear();
        }
    }

    int size() const { return mask + 1; }

    float longestDelay (int margin) const { return static_cast<float> (size() - margin - 2); }

    // Sample k of line i counted back from the write index: tap(1, i) is the newest.
    float tap (int k, int i) const { return buffer[static_cast<size_t> (((writeIndex - k) & mask) * stride + i)]; }
};
