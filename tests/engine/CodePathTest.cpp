// The engine's hot loops exist as a plain reference, an SSE2 build and an AVX2
// build. All three must give the same output bit for bit; on a machine without
// AVX2 the AVX2 build is skipped, and the SSE2 build runs everywhere.

#include "GoldenSettings.h"

#include "engine/ChunkOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
    render::Stereo renderWith (const golden::Case& c, CodePath path)
    {
        ReverbEngine engine;
        engine.setCodePath (path);
        return golden::renderCase (c, engine);
    }

    bool identical (const render::Stereo& a, const render::Stereo& b)
    {
        // Compared as bits: equal values with different zeros' signs count as different.
        return a.size() == b.size()
            && std::memcmp (a.left.data(), b.left.data(), a.size() * sizeof (float)) == 0
            && std::memcmp (a.right.data(), b.right.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (CodePaths, PlainSse2AndAvx2RenderBitForBitAlike)
{
    const bool avx2 = bestCodePath() == CodePath::avx2;
    if (! avx2)
        std::printf ("no AVX2 on this machine: comparing the plain and SSE2 builds only\n");
    for (const auto& c : golden::cases())
    {
        SCOPED_TRACE (c.name);
        const auto plain = renderWith (c, CodePath::plain);
        EXPECT_TRUE (identical (plain, renderWith (c, CodePath::sse2))) << "SSE2";
        if (avx2)
        {
            EXPECT_TRUE (identical (plain, renderWith (c, CodePath::avx2))) << "AVX2";
        }
    }
}

TEST (CodePaths, SwitchingPathsMidStreamChangesNothing)
{
    // A path may change between blocks (a test, or a host moving the plug-in):
    // the state is shared, so the output must not notice.
    const auto& c = golden::cases().front();
    const auto reference = renderWith (c, CodePath::plain);
    ReverbEngine engine;
    engine.prepare (c.fs);
    const auto length = reference.size();
    const auto input = render::noiseBurst (length, static_cast<size_t> (0.1 * c.fs), 0.5f, 3);
    render::Stereo out (length);
    int block = 0;
    for (size_t start = 0; start < length; start += 512, ++block)
    {
        engine.setCodePath (block % 3 == 0 ? CodePath::plain : block % 3 == 1 ? CodePath::sse2 : bestCodePath());
        const int n = static_cast<int> (std::min<size_t> (512, length - start));
        engine.process (input.left.data() + start, input.right.data() + start, out.left.data() + start, out.right.data() + start, n, c.params);
    }
    EXPECT_TRUE (identical (reference, out));
}

// The chunk helpers split their loops into stretches that neither wrap the
// ring nor read what they write; every split must give what one sample at a
// time gives, wherever the write index stands.
TEST (ChunkOps, StretchesMatchOneSampleAtATime)
{
    struct Case { const char* name; int capacity; float delay; int chunk; };
    const Case cases[] {
        { "short allpass, long chunk", 40, 39.84f, 128 },
        { "delay of one and a half", 8, 1.5f, 128 },
        { "delay filling the ring", 40, 51.3f, 33 },
        { "single samples", 40, 12.25f, 1 },
        { "odd chunk", 200, 77.0f, 7 },
        { "whole delays", 100, 64.0f, 100 },
    };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DelayLine chunked, single;
        chunked.resize (c.capacity, 12);
        single.resize (c.capacity, 12);
        // Reading behind a written chunk needs the delay and the chunk to fit the ring together.
        DelayLine readChunked, readSingle;
        readChunked.resize (c.capacity + c.chunk, 12);
        readSingle.resize (c.capacity + c.chunk, 12);
        for (int round = 0; round < 40; ++round)
        {
            std::vector<float> x (static_cast<size_t> (c.chunk)), gains (static_cast<size_t> (c.chunk));
            for (size_t j = 0; j < x.size(); ++j)
            {
                x[j] = dist (rng);
                gains[j] = 0.5f + 0.2f * dist (rng);
            }

            // Allpass.
            auto y = x, z = x;
            chunk::allpass (chunked, c.delay, [&] (int j) { return gains[size_t (j)]; }, y.data(), c.chunk);
            for (size_t j = 0; j < z.size(); ++j)
            {
                const float a = single.read (c.delay);
                const float v = z[j] + gains[j] * a;
                single.write (v);
                z[j] = a - gains[j] * v;
            }
            ASSERT_EQ (y, z) << "allpass, round " << round;

            // Write a chunk, then read behind it.
            const float d = std::max (1.0f, c.delay);
            ASSERT_LT (int (d) + 1 + c.chunk, readChunked.size());
            std::vector<float> fromChunk (x.size()), fromSingle (x.size());
            const int start = readChunked.writeIndex;
            chunk::write (readChunked, x.data(), c.chunk);
            chunk::readBehind (readChunked, start, d, fromChunk.data(), c.chunk);
            for (size_t j = 0; j < x.size(); ++j)
            {
                readSingle.write (x[j]);
                fromSingle[j] = readSingle.read (d);
            }
            ASSERT_EQ (fromChunk, fromSingle) << "read behind, round " << round;
        }
    }
}

TEST (ChunkOps, TapSumsMatchOneTapAtATime)
{
    DelayLine line;
    line.resize (300, 12);   // 512 samples: chunks wrap often
    std::mt19937 rng (12);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::uniform_int_distribution<int> delay (1, 300 - 128);
    for (int round = 0; round < 60; ++round)
    {
        const int m = round % 2 == 0 ? 128 : 1 + round;
        const int count = 1 + round % 13;
        std::vector<float> x (static_cast<size_t> (m)), gains (static_cast<size_t> (count));
        std::vector<int> delays (static_cast<size_t> (count));
        for (auto& v : x)
            v = dist (rng);
        for (size_t t = 0; t < gains.size(); ++t)
        {
            gains[t] = dist (rng);
            delays[t] = delay (rng);
        }
        const int start = line.writeIndex;
        chunk::write (line, x.data(), m);
        std::vector<float> sum (static_cast<size_t> (m));
        chunk::sumTaps (line, start, delays.data(), gains.data(), count, sum.data(), m);
        for (int j = 0; j < m; ++j)
        {
            float expected = 0.0f;
            for (size_t t = 0; t < gains.size(); ++t)
                expected += gains[t] * line.buffer[size_t ((start + j + 1 - delays[t]) & line.mask)];
            ASSERT_EQ (sum[size_t (j)], expected) << "round " << round << ", sample " << j;
        }
    }
}
