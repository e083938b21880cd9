// Renders the engine offline to a WAV file and prints what the ear should
// expect: RT60 per octave band, peak and the count of non-finite samples.
//
//   quarne_render [key=value ...]
//   keys: out (file, default quarne.wav), fs, seconds, block, input (impulse|noise),
//         family, algo, decay, size, density, predelay, moddepth, modrate, warp,
//         feedback, lowcut, highcut, lowmult, width, layers, hq, mono, dark, air,
//         eqpre, freeze, infinite, shimmer, reverse, bloom, path (plain|sse2|avx2)

#include "RenderHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace
{
    // Writes a 44-byte header and then the left and right samples interleaved as 32-bit floats.
    void writeWav (const std::string& path, const render::Stereo& s, double fs)
    {
        std::ofstream f (path, std::ios::binary);
        auto u32 = [&] (std::uint32_t v) { f.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&] (std::uint16_t v) { f.write (reinterpret_cast<const char*> (&v), 2); };
        // Frames times two channels times four bytes; one second at 48 kHz gives 384000.
        const auto bytes = static_cast<std::uint32_t> (s.size() * 2 * sizeof (float));
        // The RIFF size counts everything after its own eight bytes: 36 bytes of header plus the
        // data.
        f.write ("RIFF", 4); u32 (36 + bytes); f.write ("WAVE", 4);
        f.write ("fmt ", 4); u32 (16); u16 (3); u16 (2);   // IEEE float, stereo
        // Byte rate is the sample rate times eight bytes per frame; 8 is the frame size and 32 the
        // bits per sample.
        u32 (static_cast<std::uint32_t> (fs)); u32 (static_cast<std::uint32_t> (fs) * 8); u16 (8); u16 (32);
        f.write ("data", 4); u32 (bytes);
        for (size_t i = 0; i < s.size(); ++i)
        {
            f.write (reinterpret_cast<const char*> (&s.left[i]), 4);
            f.write (reinterpret_cast<const char*> (&s.right[i]), 4);
        }
    }
}

int main (int argc, char** argv)
{
    std::map<std::string, std::string> args;
    // Every argument must be key=value, and one without '=' stops the tool with status 2; a key
    // given twice keeps its last value.
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto eq = a.find ('=');
        if (eq == std::string::npos)
        {
            std::fprintf (stderr, "expected key=value, got %s\n", a.c_str());
            return 2;
        }
        args[a.substr (0, eq)] = a.substr (eq + 1);
    }
    // Values go through atof, so text that is not a number reads as 0; a missing key takes the
    // fallback, which for most keys is the parameter's own default.
    auto number = [&] (const char* key, double fallback) { return args.contains (key) ? std::atof (args[key].c_str()) : fallback; };
    // Any value above 0.5 counts as on, so 1 turns a flag on and 0 turns it off.
    auto flag = [&] (const char* key, bool fallback) { return number (key, fallback ? 1.0 : 0.0) > 0.5; };

    ReverbBlockParams p;
    p.family = familyFromIndex (int (number ("family", 0)));
    p.algorithm = int (number ("algo", p.algorithm));
    p.decaySeconds = float (number ("decay", p.decaySeconds));
    p.size = float (number ("size", p.size));
    p.density = float (number ("density", p.density));
    p.preDelayMs = float (number ("predelay", p.preDelayMs));
    p.modDepth = float (number ("moddepth", p.modDepth));
    p.modRate = float (number ("modrate", p.modRate));
    p.warp = float (number ("warp", p.warp));
    p.feedback = float (number ("feedback", p.feedback));
    p.lowCut = float (number ("lowcut", p.lowCut));
    p.highCut = float (number ("highcut", p.highCut));
    p.lowMult = float (number ("lowmult", p.lowMult));
    p.width = float (number ("width", p.width));
    // Without these keys, layers takes index 1 and shimmer index 0.
    p.layers = layersFromIndex (int (number ("layers", 1)));
    p.shimmer = shimmerFromIndex (int (number ("shimmer", 0)));
    p.hq = flag ("hq", p.hq);
    p.mono = flag ("mono", p.mono);
    p.dark = flag ("dark", p.dark);
    p.air = flag ("air", p.air);
    p.eqPre = flag ("eqpre", p.eqPre);
    p.freeze = flag ("freeze", p.freeze);
    p.infinite = flag ("infinite", p.infinite);
    p.reverse = flag ("reverse", p.reverse);
    p.bloom = flag ("bloom", p.bloom);

    const double fs = number ("fs", 48000.0);
    // Without seconds=, the length is 1.5 times the decay plus half a second, capped at 30 s; a 2
    // s decay at 48 kHz gives 3.5 s, or 168000 samples.
    const auto length = static_cast<size_t> (number ("seconds", std::min (p.decaySeconds * 1.5 + 0.5, 30.0)) * fs);
    const int block = std::max (1, int (number ("block", 512)));
    // Only input=noise selects a quarter-second noise burst; any other value, or none, renders an
    // impulse.
    const bool noise = args.contains ("input") && args["input"] == "noise";
    const auto input = noise ? render::noiseBurst (length, static_cast<size_t> (0.25 * fs)) : render::impulse (length);

    ReverbEngine engine;
    if (args.contains ("path"))
        engine.setCodePath (args["path"] == "plain" ? CodePath::plain : args["path"] == "sse2" ? CodePath::sse2 : CodePath::avx2);
    engine.prepare (fs);
    const auto out = render::process (engine, p, input, block);
    const std::string path = args.contains ("out") ? args["out"] : "quarne.wav";
    writeWav (path, out, fs);

    std::printf ("%s, %s, %.0f Hz, decay %.2f s -> %s\n", algorithmName (static_cast<int> (p.family), p.algorithm), p.hq ? "HQ" : "ECO",
                 fs, p.decaySeconds, path.c_str());
    std::printf ("band Hz   RT60 left  RT60 right\n");
    for (double f : { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 })
        if (f < 0.45 * fs)
            std::printf ("%7.0f   %8.3f s  %8.3f s\n", f, render::rt60At (out.left, fs, f), render::rt60At (out.right, fs, f));
    std::printf ("peak %.4f (%.1f dBFS), non-finite samples %zu\n", render::peak (out),
                 render::toDb (render::peak (out)), render::countNonFinite (out));
    // The exit status is 1 when any sample is non-finite, and 0 otherwise.
    return render::countNonFinite (out) == 0 ? 0 : 1;
}
