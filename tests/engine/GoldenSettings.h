/*
 * Builds the golden-render table. Each Case pairs a parameter set with a sample rate, a block size
 * and an optional ParamsAt hook, and renderCase turns a case into a 0.75 s stereo render. cases()
 * builds the table once in a function-local static and returns a reference, so callers see the
 * same rows in the same order. with() starts from render::params defaults and lets a lambda adjust
 * fields. The hooks get the sample index at the start of each block, so a switch such as second /
 * 5 takes effect at the first block starting at or after that sample.
 */
#pragma once

#include "RenderHelpers.h"

#include <string>
#include <vector>

// A fixed table of settings that between them switch on every stage of the
// engine, at several rates and block sizes, some with parameters moving
// during the render. The golden renders and the comparison of the optimised
// paths with the plain one both run it.
namespace golden
{
    // Rows default to 48 kHz, blocks of 512 and no parameter changes.
    struct Case
    {
        std::string name;
        ReverbBlockParams params;
        double fs = 48000.0;
        int block = 512;
        render::ParamsAt change = {};   // may move parameters before a block
    };

    inline ReverbBlockParams with (int family, int algorithm, bool hq, auto&& edit)
    {
        auto p = render::params (family, algorithm, hq);
        edit (p);
        return p;
    }

    inline const std::vector<Case>& cases()
    {
        // Thresholds are sample counts at 48 kHz; every row with a change hook here runs at 48
        // kHz.
        constexpr size_t second = 48000;
        // For example, second / 5 is 9600, so in the size-glide row the first 512-sample block at
        // or past it starts at 9728, and size is 8 from there on. The low-cut row rises 0.02 Hz
        // per sample from 20 Hz and reaches about 739 Hz in the last 64-sample block of the
        // 36000-sample render.
        static const std::vector<Case> table {
            { "Hall HQ", render::params (0, 0) },
            { "Large Hall HQ, size glides", render::params (0, 1), 48000.0, 512,
              [] (size_t at, ReverbBlockParams& p) { p.size = at >= second / 5 ? 8.0f : 5.0f; } },
            { "Ambience ECO", render::params (0, 11, false) },
            { "Plate HQ, EQ before, mono, dark", with (0, 3, true, [] (auto& p) { p.eqPre = true; p.mono = true; p.dark = true; }) },
            { "Drum Room ECO, early layer", with (0, 7, false, [] (auto& p) { p.layers = Layers::early; }) },
            { "Cathedral HQ, late layer, width 1.5, air", with (0, 10, true, [] (auto& p) { p.layers = Layers::late; p.width = 1.5f; p.air = true; }) },
            { "Vintage Hall HQ", render::params (1, 0) },
            { "Random Hall HQ", render::params (1, 4) },
            { "Smooth Plate ECO", render::params (1, 9, false) },
            { "Sanctuary HQ, 44.1 kHz, block 7", render::params (1, 10), 44100.0, 7 },
            { "Nebula HQ", render::params (2, 0) },
            { "Aurora ECO, warp", with (2, 4, false, [] (auto& p) { p.warp = 0.6f; p.feedback = 0.7f; }) },
            { "Horizon HQ", render::params (2, 11) },
            { "Comet HQ, spread moves", render::params (2, 3), 48000.0, 256,
              [] (size_t at, ReverbBlockParams& p) { p.preDelayMs = at >= second / 4 ? 180.0f : 40.0f; } },
            { "Hall HQ, shimmer +12", with (0, 0, true, [] (auto& p) { p.shimmer = ShimmerMode::octaveUp; }) },
            { "Chamber ECO, shimmer +7", with (0, 8, false, [] (auto& p) { p.shimmer = ShimmerMode::fifthUp; }) },
            { "Hall HQ, reverse, early layer", with (0, 0, true, [] (auto& p) { p.reverse = true; p.layers = Layers::early; }) },
            { "Room HQ, reverse and bloom", with (0, 5, true, [] (auto& p) { p.reverse = true; p.bloom = true; }) },
            { "Church HQ, bloom", with (0, 9, true, [] (auto& p) { p.bloom = true; }) },
            { "Hall HQ, frozen then released", render::params (0, 0), 48000.0, 512,
              [] (size_t at, ReverbBlockParams& p) { p.freeze = at >= second / 8 && at < second / 2; } },
            { "Hall HQ, infinite, still", with (0, 0, true, [] (auto& p) { p.infinite = true; p.decaySeconds = 100.0f; p.modDepth = 0.0f; }) },
            { "Random Hall HQ, reverse, shimmer, bloom, air",
              with (1, 4, true, [] (auto& p) { p.reverse = true; p.shimmer = ShimmerMode::octaveUp; p.bloom = true; p.air = true; }) },
            { "Chorus Space ECO, fast deep modulation, block 100",
              with (1, 5, false, [] (auto& p) { p.modRate = 8.0f; p.modDepth = 9.0f; }), 48000.0, 100 },
            { "Nebula HQ, 96 kHz, block 1000", render::params (2, 0), 96000.0, 1000 },
            { "Hall HQ, algorithm changes to Large Hall", render::params (0, 0), 48000.0, 512,
              [] (size_t at, ReverbBlockParams& p) { p.algorithm = at >= second / 5 ? 1 : 0; } },
            { "Vintage Plate HQ, family changes to Nebula", render::params (1, 1), 48000.0, 512,
              [] (size_t at, ReverbBlockParams& p) { p.family = at >= second / 5 ? Family::cosmic : Family::vintage; p.algorithm = at >= second / 5 ? 0 : 1; } },
            { "Halo ECO, shimmer +12, frozen", with (2, 5, false, [] (auto& p) { p.shimmer = ShimmerMode::octaveUp; }), 48000.0, 512,
              [] (size_t at, ReverbBlockParams& p) { p.freeze = at >= second / 4; } },
            { "Hall HQ, low cut sweeps after the reverb", render::params (0, 0), 48000.0, 64,
              [] (size_t at, ReverbBlockParams& p) { p.lowCut = 20.0f + float (at % second) * 0.02f; } },
        };
        return table;
    }

    // 0.1 s of noise, then the tail, 0.75 s in all.
    inline render::Stereo renderCase (const Case& c, ReverbEngine& engine)
    {
        // Length and burst scale with the rate: at 44.1 kHz that is 33075 samples with a
        // 4410-sample burst. Level 0.5 and seed 3 fix the input so every render of a case is
        // reproducible.
        const auto length = static_cast<size_t> (0.75 * c.fs);
        const auto input = render::noiseBurst (length, static_cast<size_t> (0.1 * c.fs), 0.5f, 3);
        // The caller's engine is prepared at the case's rate before any block is processed.
        engine.prepare (c.fs);
        return render::process (engine, c.params, input, c.block, c.change);
    }

    inline render::Stereo renderCase (const Case& c)
    {
        // Convenience form with a fresh engine per call.
        ReverbEngine engine;
        return renderCase (c, engine);
    }
}
