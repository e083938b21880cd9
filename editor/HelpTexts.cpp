/*
 * Provides three texts: a fixed table of one-line help keyed by parameter id, a parameter's
 * current value as text, and a multi-line support report. The table is built once, on first use,
 * inside a function-local static. C++ initialises such a static only once even when several
 * threads call at the same time, and afterwards the table is only read. setupLine joins three
 * parts in order: the system report, one line naming the space, algorithm, quality and duck key
 * values and whether the sidechain is on, and then the path lines.
 */
#include "editor/HelpTexts.h"

#include "processor/QuarneProcessor.h"
#include "services/SystemReport.h"

#include <map>

namespace sotrand::ui
{
namespace
{
    // Each entry becomes its label, the separator and its sentence. For example, "decay" maps to
    // "DECAY", the separator and the RT60 sentence.
    const std::map<juce::String, juce::String>& helpTable()
    {
        static const auto table = [] {
            struct Entry { const char* id; const char* label; const char* explanation; };
            static constexpr Entry entries[] {
                { "active", "ACTIVE", "the reverb on or off (off: the dry signal only)" },
                { "quality", "QUALITY", "HQ: the full 16-line tank. ECO: 8 lines, half the CPU" },
                { "input", "INPUT", "MONO feeds the tank one summed signal, ST keeps left and right apart" },
                { "mixLock", "MIX LOCK", "presets keep your MIX: audition sounds at the level you set" },
                { "source", "SOURCE", "DRUM, VOCAL, LEAD or FX: one click sets pre-delay, decay, cuts, density, duck and mud guard for the source" },
                { "space", "SPACE", "the family: CLASSIC rooms, halls and plates, VINTAGE colour of early digital units, COSMIC echo-to-wash networks" },
                { "morph", "MORPH", "blends snapshot A into snapshot B; automate it to move from one space to another" },
                { "algo", "ALGORITHM", "the space within the family, 12 per family" },
                { "decay", "DECAY", "how long the tail lasts (RT60), up to Inf" },
                { "preDelay", "PRE-DELAY", "the gap before the reverb starts; in COSMIC this is the echo DELAY" },
                { "size", "SIZE", "how big the space is, from a booth to a hangar" },
                { "density", "DENSITY", "how fast the echoes thicken into a smooth tail" },
                { "freeze", "FREEZE", "holds the tail forever; play over it" },
                { "reverse", "REVERSE", "the reverb swells up to the cut, like a reversed tail" },
                { "sync", "SYNC", "MS: free pre-delay. 1/4, 1/8, 1/16: locked to the host tempo" },
                { "modRate", "MOD RATE", "the speed of the movement inside the tail" },
                { "modDepth", "MOD DEPTH", "how much the tail moves: from still to lush chorus" },
                { "warp", "WARP", "COSMIC: scatters the echoes and bends their pitch" },
                { "feedback", "FEEDBACK", "COSMIC: how long the echoes keep coming, up to endless" },
                { "modSync", "MOD SYNC", "the movement locked to the host tempo" },
                { "bloom", "BLOOM", "the tail swells in slowly instead of starting at once" },
                { "shimmer", "SHIMMER", "every pass climbs a fifth (+7) or an octave (+12)" },
                { "lowCut", "LOW CUT", "takes the lows out of the reverb" },
                { "highCut", "HIGH CUT", "takes the top out of the reverb" },
                { "lowMult", "LOW x", "how long the lows ring compared to the mids" },
                { "mudGuard", "MUD GUARD", "cuts the reverb low mids only while the dry is busy there" },
                { "dark", "DARK", "the top end dies sooner: a darker tail" },
                { "air", "AIR", "lifts the top of the reverb" },
                { "eqPos", "EQ", "PRE: the cuts shape what goes in. POST: they shape the tail" },
                { "duck", "DUCK", "turns the reverb down while you play; it blooms in the gaps" },
                { "gate", "GATE", "cuts the tail after the hit: the 80s gated drum sound" },
                { "duckListen", "LISTEN", "hear what the ducking listens to" },
                { "duckKey", "KEY", "INT: the input drives the ducking. EXT: the sidechain does" },
                { "mix", "MIX", "dry and reverb: the dry stays full up to 50 %, the reverb is full from 50 %" },
                { "width", "WIDTH", "the stereo width of the reverb, mono to extra wide" },
                { "killDry", "KILL DRY", "the reverb only, no dry signal: for an effect send" },
                { "layers", "ER / ALL / LATE", "the early reflections, both, or the tail alone" },
                { "bypass", "BYPASS", "QUARNE out of the path" },
            };

            // CharPointer_UTF8 makes the separator's multi-byte character read as UTF-8.
            const auto separator = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
            std::map<juce::String, juce::String> made;
            // emplace keeps the first entry for an id, so a later duplicate id would be ignored
            // instead of replacing it.
            for (const auto& e : entries)
                made.emplace (e.id, juce::String (e.label) + separator + e.explanation);
            return made;
        }();

        return table;
    }

    // Reports on only when a second input bus exists and currently has at least one channel.
    bool sidechainOn (const juce::AudioProcessor& processor)
    {
        const auto* bus = processor.getBusCount (true) >= 2 ? processor.getBus (true, 1) : nullptr;
        return bus != nullptr && bus->getNumberOfChannels() > 0;
    }
}

// The match is exact. An unknown id gives an empty string, which buildControlMenu treats as having
// no help row.
juce::String helpText (const juce::String& parameterId)
{
    const auto& table = helpTable();
    const auto it = table.find (parameterId);
    return it != table.end() ? it->second : juce::String();
}

juce::String valueText (QuarneProcessor& processor, const juce::String& parameterId)
{
    // "?" marks an id that names no parameter.
    if (auto* parameter = processor.parameters.getParameter (parameterId))
        return parameter->getCurrentValueAsText();
    return "?";
}

juce::String setupLine (QuarneProcessor& processor)
{
    // kBuildNumber goes into the system report as the build shown for support.
    auto lines = zelk::support::systemReport (processor, kBuildNumber);

    lines.add ("Setup: space " + valueText (processor, "space")
               + ", algorithm " + valueText (processor, "algo")
               + ", quality " + valueText (processor, "quality")
               + ", duck key " + valueText (processor, "duckKey")
               + ", sidechain " + (sidechainOn (processor) ? "on" : "off"));

    lines.addArray (zelk::support::pathLines());
    return lines.joinIntoString ("\n");
}
}
