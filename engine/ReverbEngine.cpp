#include "engine/ReverbEngine.h"

#include <algorithm>

void ReverbEngine::prepare (double fs) { sampleRate = fs; reset(); }
void ReverbEngine::reset() {}
void ReverbEngine::configure (const ReverbBlockParams& p) { lineCount = p.hq ? 16 : 8; }

void ReverbEngine::process (const float*, const float*, float* outLeft, float* outRight,
                            int n, const ReverbBlockParams& p)
{
    configure (p);
    if (n > 0)
    {
        std::fill (outLeft, outLeft + n, 0.0f);
        std::fill (outRight, outRight + n, 0.0f);
    }
}

const char* algorithmName (int, int) { return ""; }
