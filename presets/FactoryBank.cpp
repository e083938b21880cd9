#include "presets/FactoryBank.h"

namespace sotrand::presets
{
namespace
{
    juce::StringArray splitTags (const juce::String& tagsText)
    {
        auto tags = juce::StringArray::fromTokens (tagsText.toLowerCase(), " ", "");
        tags.removeEmptyStrings();
        return tags;
    }

    std::vector<BankEntry> buildBank()
    {
        const auto make = makeFactoryPreset;
        return {
        make ("Drums", "Tight Kit Room", true, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 0.6f }, { "preDelay", 0.0f }, { "mix", 22.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 120.0f }, { "highCut", 10000.0f } },
              "A short, dense room that glues a kit without washing it.", "drums kit room tight"),
        make ("Drums", "Snare Plate", true, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 1.6f }, { "preDelay", 10.0f }, { "mix", 25.0f }, { "source", 0.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f }, { "mudGuard", 5.0f } },
              "The classic bright plate behind a snare.", "snare plate bright"),
        make ("Drums", "Gated Snare", false, {}, {}, {}),
        make ("Drums", "Gated Toms", false, {}, {}, {}),
        make ("Drums", "Kick Ambience", false, {}, {}, {}),
        make ("Drums", "Live Room Kit", false, {}, {}, {}),
        make ("Drums", "Small Booth", false, {}, {}, {}),
        make ("Drums", "Stone Room", false, {}, {}, {}),
        make ("Drums", "Big Rock Room", false, {}, {}, {}),
        make ("Drums", "Overhead Hall", false, {}, {}, {}),
        make ("Drums", "Clap Plate", false, {}, {}, {}),
        make ("Drums", "Trap Snare Verb", false, {}, {}, {}),
        make ("Drums", "Rim Chamber", false, {}, {}, {}),
        make ("Drums", "Percussion Space", false, {}, {}, {}),
        make ("Drums", "Vintage Drum Plate", false, {}, {}, {}),
        make ("Drums", "80s Drum Hall", false, {}, {}, {}),
        make ("Drums", "Dirty Snare", false, {}, {}, {}),
        make ("Drums", "Lofi Kit", false, {}, {}, {}),
        make ("Drums", "Breakbeat Room", false, {}, {}, {}),
        make ("Drums", "Ducked Drum Hall", false, {}, {}, {}),
        make ("Drums", "Snare Bloom", false, {}, {}, {}),
        make ("Drums", "Reverse Snare", false, {}, {}, {}),
        make ("Drums", "Hi-Hat Shimmer", false, {}, {}, {}),
        make ("Drums", "Drum Bus Glue", false, {}, {}, {}),
        make ("Drums", "Tom Room", false, {}, {}, {}),
        make ("Drums", "Cajon Room", false, {}, {}, {}),
        make ("Drums", "Garage Kit", false, {}, {}, {}),
        make ("Drums", "Arena Snare", false, {}, {}, {}),
        make ("Drums", "Mono Drum Room", false, {}, {}, {}),
        make ("Drums", "Echo Snare", false, {}, {}, {}),
        make ("Drums", "Kick Tail Space", false, {}, {}, {}),
        make ("Drums", "Industrial Hall", false, {}, {}, {}),
        make ("Drums", "Drum Room Ducked", false, {}, {}, {}),
        make ("Drums", "Snare Chamber 79", false, {}, {}, {}),
        make ("Drums", "Shaker Ambience", false, {}, {}, {}),
        make ("Drums", "Drum Smash Room", false, {}, {}, {}),
        make ("Drums", "Plate Ghosts", false, {}, {}, {}),
        make ("Drums", "Short Gate Kit", false, {}, {}, {}),
        make ("Vocals", "Vocal Hall", true, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.2f }, { "preDelay", 60.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f }, { "duck", 4.0f }, { "mudGuard", 4.0f } },
              "A clear hall that stays out of the words.", "vocal hall clear"),
        make ("Vocals", "Ballad Plate", true, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.6f }, { "preDelay", 70.0f }, { "mix", 25.0f }, { "source", 1.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f }, { "duck", 3.0f } },
              "The long, smooth plate of a ballad.", "vocal plate ballad"),
        make ("Vocals", "Pop Vocal Plate", false, {}, {}, {}),
        make ("Vocals", "Intimate Room", false, {}, {}, {}),
        make ("Vocals", "Vocal Chamber", false, {}, {}, {}),
        make ("Vocals", "Choir Church", false, {}, {}, {}),
        make ("Vocals", "Rap Space", false, {}, {}, {}),
        make ("Vocals", "Ducked Vocal Hall", false, {}, {}, {}),
        make ("Vocals", "Vocal Slap Space", false, {}, {}, {}),
        make ("Vocals", "Dream Vocal", false, {}, {}, {}),
        make ("Vocals", "Vintage Vocal Plate", false, {}, {}, {}),
        make ("Vocals", "80s Vocal Hall", false, {}, {}, {}),
        make ("Vocals", "Chorus Vocal Space", false, {}, {}, {}),
        make ("Vocals", "Smooth Vocal Plate", false, {}, {}, {}),
        make ("Vocals", "Sanctuary Voice", false, {}, {}, {}),
        make ("Vocals", "Whisper Room", false, {}, {}, {}),
        make ("Vocals", "Harmony Bloom", false, {}, {}, {}),
        make ("Vocals", "Vocal Shimmer Pad", false, {}, {}, {}),
        make ("Vocals", "Reverse Vocal Swell", false, {}, {}, {}),
        make ("Vocals", "Spoken Word Room", false, {}, {}, {}),
        make ("Vocals", "Gospel Church", false, {}, {}, {}),
        make ("Vocals", "Soul Chamber", false, {}, {}, {}),
        make ("Vocals", "Indie Vocal Room", false, {}, {}, {}),
        make ("Vocals", "Airy Vocal Hall", false, {}, {}, {}),
        make ("Vocals", "Backing Vocal Wash", false, {}, {}, {}),
        make ("Vocals", "Echo Hall Vocal", false, {}, {}, {}),
        make ("Vocals", "Cathedral Voice", false, {}, {}, {}),
        make ("Vocals", "R&B Plate", false, {}, {}, {}),
        make ("Vocals", "Telephone Space", false, {}, {}, {}),
        make ("Vocals", "Ad-Lib Throw", false, {}, {}, {}),
        make ("Vocals", "Vocal Mud-Free Hall", false, {}, {}, {}),
        make ("Vocals", "Breathy Ambience", false, {}, {}, {}),
        make ("Vocals", "Vocal Plate 1/8", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "sync", 2.0f }, { "lowCut", 200.0f } },
              "A plate with a 1/8 note pre-delay.", "vocal plate sync"),
        make ("Vocals", "Mono Vocal Room", false, {}, {}, {}),
        make ("Vocals", "Huge Vocal Space", false, {}, {}, {}),
        make ("Vocals", "Folk Room", false, {}, {}, {}),
        make ("Vocals", "Opera Hall", false, {}, {}, {}),
        make ("Vocals", "Dark Vocal Hall", false, {}, {}, {}),
        make ("Leads", "Lead Shimmer", true, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 4.0f }, { "preDelay", 40.0f }, { "mix", 30.0f }, { "source", 2.0f }, { "shimmer", 2.0f }, { "lowCut", 200.0f }, { "duck", 4.0f } },
              "Octave shimmer under a lead line.", "lead shimmer octave"),
        make ("Leads", "Guitar Spring-ish Plate", false, {}, {}, {}),
        make ("Leads", "Synth Lead Hall", false, {}, {}, {}),
        make ("Leads", "Piano Hall", false, {}, {}, {}),
        make ("Leads", "Piano Room", false, {}, {}, {}),
        make ("Leads", "Strings Hall", false, {}, {}, {}),
        make ("Leads", "Brass Chamber", false, {}, {}, {}),
        make ("Leads", "Sax Plate", false, {}, {}, {}),
        make ("Leads", "Acoustic Guitar Room", false, {}, {}, {}),
        make ("Leads", "Lead Guitar Hall", false, {}, {}, {}),
        make ("Leads", "Ambient Guitar", false, {}, {}, {}),
        make ("Leads", "Keys Plate", false, {}, {}, {}),
        make ("Leads", "Rhodes Chorus Space", false, {}, {}, {}),
        make ("Leads", "Organ Church", false, {}, {}, {}),
        make ("Leads", "Vintage Lead Hall", false, {}, {}, {}),
        make ("Leads", "80s Synth Hall", false, {}, {}, {}),
        make ("Leads", "Random Lead Hall", false, {}, {}, {}),
        make ("Leads", "Pluck Space", false, {}, {}, {}),
        make ("Leads", "Arp Echo Cloud", false, {}, {}, {}),
        make ("Leads", "Bell Shimmer", false, {}, {}, {}),
        make ("Leads", "Flute Chamber", false, {}, {}, {}),
        make ("Leads", "Cello Hall", false, {}, {}, {}),
        make ("Leads", "Muted Trumpet Room", false, {}, {}, {}),
        make ("Leads", "Jazz Club", false, {}, {}, {}),
        make ("Leads", "Lead Bloom Hall", false, {}, {}, {}),
        make ("Leads", "Wide Synth Plate", false, {}, {}, {}),
        make ("Leads", "Mono Guitar Room", false, {}, {}, {}),
        make ("Leads", "Clean Guitar Chamber", false, {}, {}, {}),
        make ("Leads", "Harp Hall", false, {}, {}, {}),
        make ("Leads", "Pad Hall", false, {}, {}, {}),
        make ("Leads", "Lead Echo Hall", false, {}, {}, {}),
        make ("Leads", "Vintage Keys Plate", false, {}, {}, {}),
        make ("Leads", "Smooth Lead Plate", false, {}, {}, {}),
        make ("Leads", "Dark Synth Hall", false, {}, {}, {}),
        make ("Leads", "Steel Guitar Space", false, {}, {}, {}),
        make ("Leads", "Lead Mud Guard Hall", false, {}, {}, {}),
        make ("Leads", "Orchestra Stage", false, {}, {}, {}),
        make ("Leads", "Lead Sanctuary", false, {}, {}, {}),
        make ("FX", "Endless Pad", true, { { "space", 2.0f }, { "algo", 10.0f }, { "decay", 8.0f }, { "preDelay", 120.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "feedback", 75.0f }, { "modDepth", 6.0f } },
              "A slow, endless cosmic drift.", "pad endless cosmic drift"),
        make ("FX", "Frozen Space", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 6.0f }, { "preDelay", 0.0f }, { "mix", 100.0f }, { "source", 3.0f }, { "freeze", 1.0f }, { "killDry", 1.0f } },
              "Holds whatever is in the tank forever.", "freeze hold drone"),
        make ("FX", "Infinite Shimmer", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 100.0f }, { "preDelay", 40.0f }, { "mix", 60.0f }, { "source", 3.0f }, { "shimmer", 2.0f } },
              "An infinite octave-climbing shimmer.", "shimmer infinite pad"),
        make ("FX", "Black Hole", false, {}, {}, {}),
        make ("FX", "Nebula Wash", false, {}, {}, {}),
        make ("FX", "Pulsar Echoes", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 40.0f }, { "source", 3.0f }, { "sync", 1.0f }, { "feedback", 55.0f } },
              "Clear echoes on quarter notes melting into a wash.", "echo sync quarter cosmic"),
        make ("FX", "Quasar Cascade", false, {}, {}, {}),
        make ("FX", "Comet Tail", false, {}, {}, {}),
        make ("FX", "Aurora Curtain", false, {}, {}, {}),
        make ("FX", "Halo Glow", false, {}, {}, {}),
        make ("FX", "Eclipse Dub", false, {}, {}, {}),
        make ("FX", "Zenith Expanse", false, {}, {}, {}),
        make ("FX", "Orbit Ping", false, {}, {}, {}),
        make ("FX", "Vortex Spin", false, {}, {}, {}),
        make ("FX", "Warp Drive", false, { { "space", 2.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 180.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "feedback", 55.0f }, { "warp", 100.0f }, { "modDepth", 6.0f } },
              "Full warp: smeared, pitch-wandering space.", "warp smear pitch"),
        make ("FX", "Reverse Swell", false, {}, {}, {}),
        make ("FX", "Gated Explosion", false, {}, {}, {}),
        make ("FX", "Riser Bloom", false, {}, {}, {}),
        make ("FX", "Cinematic Hall", false, {}, {}, {}),
        make ("FX", "Ghost Choir", false, {}, {}, {}),
        make ("FX", "Lofi Tape Space", false, {}, {}, {}),
        make ("FX", "Broken Converter", false, {}, {}, {}),
        make ("FX", "Sci-Fi Corridor", false, {}, {}, {}),
        make ("FX", "Underwater", false, {}, {}, {}),
        make ("FX", "Telephone Ghost", false, {}, {}, {}),
        make ("FX", "Drone Hold", false, {}, {}, {}),
        make ("FX", "Glass Shimmer", false, {}, {}, {}),
        make ("FX", "Swell Pad", false, {}, {}, {}),
        make ("FX", "Tempo Echo Hall", false, {}, {}, {}),
        make ("FX", "Dark Matter", false, {}, {}, {}),
        make ("FX", "Ice Cave", false, {}, {}, {}),
        make ("FX", "Metal Plate Hit", false, {}, {}, {}),
        make ("FX", "Gated Reverse", false, {}, {}, {}),
        make ("FX", "Space Station", false, {}, {}, {}),
        make ("FX", "Choir of Echoes", false, {}, {}, {}),
        make ("FX", "Ducked Wash", false, {}, {}, {}),
        make ("FX", "Mono Abyss", false, {}, {}, {}),
        make ("FX", "Freeze Shimmer", false, {}, {}, {}),
        };
    }
}

BankEntry makeFactoryPreset (const juce::String& category, const juce::String& name, bool featured,
                             std::vector<std::pair<const char*, float>> pairs,
                             const juce::String& description, const juce::String& tagsText)
{
    return { { category, name, std::move (pairs), description, splitTags (tagsText) }, featured };
}

const std::vector<BankEntry>& factoryBank()
{
    static const auto bank = buildBank();
    return bank;
}

const juce::StringArray& factoryCategories()
{
    static const juce::StringArray categories { "Drums", "Vocals", "Leads", "FX" };
    return categories;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const auto list = []
    {
        std::vector<FactoryPreset> presets;
        presets.push_back (makeFactoryPreset ("Init", "Init", false, {}, "Every control at its default.", "default init").preset);
        for (const auto& category : factoryCategories())
            for (const auto& entry : factoryBank())
                if (entry.preset.category == category)
                    presets.push_back (entry.preset);
        return presets;
    }();
    return list;
}

int factoryIndex (const juce::String& name)
{
    const auto& list = factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;
    return -1;
}

const std::vector<FeaturedPreset>& featuredPresets()
{
    static const auto list = []
    {
        std::vector<FeaturedPreset> featured;
        for (const auto& entry : factoryBank())
            if (entry.featured)
                featured.push_back ({ entry.preset.name.toUpperCase(), entry.preset.description, entry.preset.name });
        return featured;
    }();
    return list;
}

juce::StringArray allFactoryTags()
{
    juce::StringArray tags;
    for (const auto& preset : factoryPresets())
        for (const auto& tag : preset.tags)
            tags.addIfNotAlreadyThere (tag);

    std::sort (tags.begin(), tags.end(), [] (const juce::String& a, const juce::String& b) { return a < b; });
    return tags;
}

juce::NamedValueSet factoryValues (const FactoryPreset& preset)
{
    juce::NamedValueSet values;
    for (const auto& [id, value] : preset.values)
        values.set (juce::Identifier (id), (double) value);
    return values;
}
}
