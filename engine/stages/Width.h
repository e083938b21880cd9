/*
 * Mid/side width over a block: the side is scaled by w and the channels are rebuilt, e.g. l 1, r
 * 0, w 0.5 gives mid 0.5, side 0.25, out 0.75 and 0.25.
 */
#pragma once

#include <algorithm>

// Mid/side width: 0 is mono, 1 unchanged, 1.5 widens the side by half.
class Width
{
public:
    // Values outside 0 to 1.5 are clamped, so a negative width becomes mono.
    void configure (float width) { w = std::clamp (width, 0.0f, 1.5f); }

    [[gnu::always_inline]] void process (const float* l, const float* r, float* outLeft, float* outRight, int m) const
    {
        for (int j = 0; j < m; ++j)
        {
            const float mid = (l[j] + r[j]) * 0.5f, side = (l[j] - r[j]) * 0.5f * w;
            outLeft[j] = mid + side;
            outRight[j] = mid - side;
        }
    }

private:
    float w = 1.0f;
};
