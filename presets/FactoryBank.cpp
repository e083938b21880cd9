/*
 * Holds a fixed table of factory presets and derives from it each preset view the rest of the
 * program reads. Each table row is built by makeFactoryPreset from a category, a name, a featured
 * flag, a list of parameter id and value pairs, a description and a space-separated tag string
 * that is split into lowercase tags. factoryBank builds the table on first use and caches it, and
 * factoryPresets and featuredPresets read that cache and keep cached results of their own, while
 * factoryIndex scans the cached factoryPresets list. allFactoryTags and factoryValues compute a
 * fresh result on every call: the first gathers a sorted list of distinct tags, the second turns
 * one preset's pairs into a juce::NamedValueSet. Every cached view is a function-local static
 * built on demand, so callers need no setup step and may call these functions in any order.
 */
#include "presets/FactoryBank.h"

namespace sotrand::presets
{
namespace
{
    // Turns a free-form tag string into separate tags. Lowercasing happens before the split, so
    // 'Snare Gated' and 'snare gated' give the same two tags, which lets allFactoryTags remove
    // duplicates and sort without caring about case. Only the space character splits tokens, so
    // tags such as 'r&b', 'ad-lib' and 'sci-fi' survive as single tags. An empty input gives an
    // empty array.
    juce::StringArray splitTags (const juce::String& tagsText)
    {
        // The third argument is an empty set of quote characters, so no quoting is recognised and
        // a quote mark stays inside whatever token holds it. Tabs, newlines and other whitespace
        // are not break characters here; only a plain space separates one tag from the next, so
        // 'drums\troom' would stay one tag.
        auto tags = juce::StringArray::fromTokens (tagsText.toLowerCase(), " ", "");
        // Drops any empty token the split yields, for example around a doubled, leading or
        // trailing space, so ' drums  room ' ends up as exactly 'drums' and 'room'. Without this
        // an empty string could reach the tag list and show up as a blank entry from
        // allFactoryTags.
        tags.removeEmptyStrings();
        // Returned by value, and makeFactoryPreset places the result directly into the new
        // preset's tags.
        return tags;
    }

    // Builds the whole factory table as one vector literal. It sits in an unnamed namespace and is
    // called only from factoryBank's static initialiser, so in normal use it runs once per
    // process. Row order matters: it fixes the order of presets inside each category in
    // factoryPresets, the order of featuredPresets, and which row factoryIndex would find first if
    // two rows ever shared a name.
    std::vector<BankEntry> buildBank()
    {
        // Binds a short local alias to makeFactoryPreset so each row stays compact; auto deduces a
        // plain function pointer, and every row calls through it with exactly the arguments that
        // function takes. makeFactoryPreset is defined later in this file, so this line compiles
        // only because a declaration of it is already in scope here.
        const auto make = makeFactoryPreset;
        // Each row adds one BankEntry. The braced pairs name a parameter id and the float value
        // the preset gives it; a row lists only the ids it wants to set, so rows carry different
        // sets of ids and none has to list them all. The numbers pass through unchanged into the
        // preset and later into factoryValues, with no range check or clamping anywhere in this
        // file. Rows are grouped by category in the same order factoryCategories lists them, and
        // the boolean after the name decides whether the row appears in featuredPresets.
        return {
        make ("Drums", "Tight Kit Room", true, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 0.6f }, { "preDelay", 0.0f }, { "mix", 22.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 120.0f }, { "highCut", 10000.0f } },
              "A short, dense room that glues a kit without washing it.", "drums kit room tight"),
        make ("Drums", "Snare Plate", true, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 1.6f }, { "preDelay", 10.0f }, { "mix", 25.0f }, { "source", 0.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f }, { "mudGuard", 5.0f } },
              "The classic bright plate behind a snare.", "snare plate bright"),
        make ("Drums", "Gated Snare", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 1.8f }, { "preDelay", 5.0f }, { "mix", 14.0f }, { "source", 0.0f }, { "gate", 6.0f }, { "density", 10.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A big drum room slammed shut after every hit.", "snare gated 80s punch"),
        make ("Drums", "Gated Toms", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 2.2f }, { "preDelay", 8.0f }, { "mix", 13.0f }, { "source", 0.0f }, { "gate", 7.0f }, { "density", 9.0f }, { "lowCut", 80.0f }, { "highCut", 8000.0f } },
              "Huge tom fills that stop dead between hits.", "toms gated room"),
        make ("Drums", "Kick Ambience", false, { { "space", 0.0f }, { "algo", 11.0f }, { "decay", 0.5f }, { "preDelay", 0.0f }, { "mix", 15.0f }, { "source", 0.0f }, { "lowCut", 40.0f }, { "highCut", 6000.0f }, { "mudGuard", 3.0f } },
              "A short low ambience that makes a kick bigger without blurring it.", "kick ambience low"),
        make ("Drums", "Live Room Kit", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.1f }, { "preDelay", 4.0f }, { "mix", 20.0f }, { "source", 0.0f }, { "density", 8.0f }, { "lowCut", 100.0f }, { "highCut", 11000.0f } },
              "The natural room of a kit recorded live.", "drums kit room live"),
        make ("Drums", "Small Booth", false, { { "space", 0.0f }, { "algo", 6.0f }, { "decay", 0.4f }, { "preDelay", 0.0f }, { "mix", 15.0f }, { "source", 0.0f }, { "density", 10.0f }, { "lowCut", 150.0f }, { "highCut", 9000.0f } },
              "A dry little booth that adds body and no tail.", "booth small tight"),
        make ("Drums", "Stone Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.6f }, { "preDelay", 6.0f }, { "mix", 16.0f }, { "source", 0.0f }, { "density", 10.0f }, { "highCut", 14000.0f }, { "air", 1.0f } },
              "Hard stone walls with a bright, dense bounce.", "room stone hard"),
        make ("Drums", "Big Rock Room", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 1.9f }, { "preDelay", 10.0f }, { "mix", 17.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 90.0f }, { "highCut", 11000.0f }, { "mudGuard", 3.0f } },
              "A loud, wide room for rock drums.", "drums room rock big"),
        make ("Drums", "Overhead Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.0f }, { "preDelay", 20.0f }, { "mix", 18.0f }, { "source", 0.0f }, { "lowCut", 250.0f }, { "highCut", 12000.0f }, { "air", 1.0f } },
              "A bright hall for overheads that leaves the kick alone.", "overheads hall bright"),
        make ("Drums", "Clap Plate", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 1.4f }, { "preDelay", 15.0f }, { "mix", 16.0f }, { "source", 0.0f }, { "density", 8.0f }, { "lowCut", 250.0f }, { "highCut", 12000.0f } },
              "A snappy bright plate for claps and snaps.", "clap plate punch"),
        make ("Drums", "Trap Snare Verb", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 2.8f }, { "preDelay", 20.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "lowCut", 300.0f }, { "highCut", 11000.0f }, { "duck", 2.0f } },
              "A long, glossy snare tail for trap beats.", "snare trap plate"),
        make ("Drums", "Rim Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.2f }, { "preDelay", 5.0f }, { "mix", 17.0f }, { "source", 0.0f }, { "density", 7.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A woody chamber around rim shots and side sticks.", "rim chamber wooden"),
        make ("Drums", "Percussion Space", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.3f }, { "preDelay", 12.0f }, { "mix", 11.0f }, { "source", 0.0f }, { "width", 120.0f }, { "lowCut", 150.0f }, { "highCut", 12000.0f } },
              "A wide, open room that spreads hand percussion.", "percussion room wide"),
        make ("Drums", "Vintage Drum Plate", false, { { "space", 1.0f }, { "algo", 1.0f }, { "decay", 1.5f }, { "preDelay", 8.0f }, { "mix", 14.0f }, { "source", 0.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f }, { "mudGuard", 3.0f } },
              "A grainy early digital plate on the whole kit.", "drums plate vintage"),
        make ("Drums", "80s Drum Hall", false, { { "space", 1.0f }, { "algo", 11.0f }, { "decay", 2.4f }, { "preDelay", 12.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "The big digital drum hall of the eighties.", "drums hall 80s"),
        make ("Drums", "Dirty Snare", false, { { "space", 1.0f }, { "algo", 8.0f }, { "decay", 1.6f }, { "preDelay", 5.0f }, { "mix", 17.0f }, { "source", 0.0f }, { "lowCut", 200.0f }, { "highCut", 7000.0f }, { "mudGuard", 4.0f } },
              "A gritty, crunchy plate that roughs up a snare.", "snare dirty lofi"),
        make ("Drums", "Lofi Kit", false, { { "space", 1.0f }, { "algo", 2.0f }, { "decay", 0.9f }, { "preDelay", 0.0f }, { "mix", 25.0f }, { "source", 0.0f }, { "lowCut", 200.0f }, { "highCut", 5000.0f }, { "width", 70.0f } },
              "A dusty, narrow room with crunchy converters.", "drums lofi vintage"),
        make ("Drums", "Breakbeat Room", false, { { "space", 1.0f }, { "algo", 2.0f }, { "decay", 1.0f }, { "preDelay", 5.0f }, { "mix", 19.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 150.0f }, { "highCut", 9000.0f } },
              "A crunchy old-sampler room for chopped breaks.", "breakbeat room vintage"),
        make ("Drums", "Ducked Drum Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.6f }, { "preDelay", 15.0f }, { "mix", 25.0f }, { "source", 0.0f }, { "duck", 6.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A big hall that dips under each hit and blooms between them.", "drums hall ducked"),
        make ("Drums", "Snare Bloom", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.2f }, { "preDelay", 10.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "bloom", 1.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A snare plate that swells softly after the hit.", "snare bloom swell"),
        make ("Drums", "Reverse Snare", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 35.0f }, { "source", 0.0f }, { "reverse", 1.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A backwards plate swell on every snare.", "snare reverse swell"),
        make ("Drums", "Hi-Hat Shimmer", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 2.5f }, { "preDelay", 20.0f }, { "mix", 20.0f }, { "source", 0.0f }, { "shimmer", 2.0f }, { "lowCut", 600.0f }, { "highCut", 16000.0f } },
              "An airy octave sparkle above hats and cymbals.", "hats shimmer sparkle"),
        make ("Drums", "Drum Bus Glue", false, { { "space", 0.0f }, { "algo", 11.0f }, { "decay", 0.6f }, { "preDelay", 0.0f }, { "mix", 12.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 100.0f }, { "highCut", 10000.0f }, { "mudGuard", 4.0f } },
              "A subtle ambience that glues the drum bus together.", "drums bus glue"),
        make ("Drums", "Tom Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.4f }, { "preDelay", 8.0f }, { "mix", 15.0f }, { "source", 0.0f }, { "density", 8.0f }, { "lowCut", 70.0f }, { "highCut", 8000.0f } },
              "A warm, round room that makes toms boom.", "toms room warm"),
        make ("Drums", "Cajon Room", false, { { "space", 0.0f }, { "algo", 6.0f }, { "decay", 0.8f }, { "preDelay", 4.0f }, { "mix", 20.0f }, { "source", 0.0f }, { "density", 7.0f }, { "lowCut", 90.0f }, { "highCut", 9000.0f } },
              "A small wooden room for cajon and hand drums.", "cajon room acoustic"),
        make ("Drums", "Garage Kit", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.2f }, { "preDelay", 2.0f }, { "mix", 19.0f }, { "source", 0.0f }, { "density", 4.0f }, { "lowCut", 120.0f }, { "highCut", 7000.0f } },
              "A raw garage with hard walls and a little flutter.", "drums garage raw"),
        make ("Drums", "Arena Snare", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 3.2f }, { "preDelay", 40.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "width", 130.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A stadium-sized snare that fills the whole arena.", "snare arena huge"),
        make ("Drums", "Mono Drum Room", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 0.8f }, { "preDelay", 0.0f }, { "mix", 22.0f }, { "source", 0.0f }, { "width", 0.0f }, { "lowCut", 120.0f }, { "highCut", 10000.0f } },
              "A punchy drum room folded to mono.", "drums room mono"),
        make ("Drums", "Echo Snare", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 1.5f }, { "preDelay", 0.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "sync", 2.0f }, { "feedback", 45.0f }, { "lowCut", 250.0f }, { "highCut", 8000.0f } },
              "Eighth-note echoes trailing each snare hit.", "snare echo sync"),
        make ("Drums", "Kick Tail Space", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 2.5f }, { "preDelay", 30.0f }, { "mix", 15.0f }, { "source", 0.0f }, { "density", 9.0f }, { "lowCut", 30.0f }, { "highCut", 3000.0f }, { "dark", 1.0f } },
              "A dark, low tail that extends a kick.", "kick tail dark"),
        make ("Drums", "Industrial Hall", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 3.5f }, { "preDelay", 25.0f }, { "mix", 30.0f }, { "source", 0.0f }, { "density", 3.0f }, { "lowCut", 200.0f }, { "highCut", 14000.0f } },
              "A metallic, grainy hall for hard, mechanical beats.", "industrial hall metallic"),
        make ("Drums", "Drum Room Ducked", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 1.3f }, { "preDelay", 5.0f }, { "mix", 28.0f }, { "source", 0.0f }, { "duck", 5.0f }, { "density", 9.0f }, { "lowCut", 120.0f } },
              "A drum room that ducks under the kit and breathes between hits.", "drums room ducked"),
        make ("Drums", "Snare Chamber 79", false, { { "space", 1.0f }, { "algo", 3.0f }, { "decay", 1.5f }, { "preDelay", 12.0f }, { "mix", 25.0f }, { "source", 0.0f }, { "density", 8.0f }, { "lowCut", 200.0f }, { "highCut", 8000.0f } },
              "A late-seventies digital chamber on the snare.", "snare chamber 70s"),
        make ("Drums", "Shaker Ambience", false, { { "space", 0.0f }, { "algo", 11.0f }, { "decay", 0.7f }, { "preDelay", 10.0f }, { "mix", 18.0f }, { "source", 0.0f }, { "width", 130.0f }, { "lowCut", 500.0f }, { "highCut", 14000.0f } },
              "A light, wide ambience for shakers and tambourines.", "shaker ambience wide"),
        make ("Drums", "Drum Smash Room", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 1.0f }, { "preDelay", 0.0f }, { "mix", 19.0f }, { "source", 0.0f }, { "density", 10.0f }, { "lowCut", 100.0f }, { "mudGuard", 6.0f } },
              "A dense, crushed room that smashes the kit together.", "drums smash room"),
        make ("Drums", "Plate Ghosts", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 3.0f }, { "preDelay", 30.0f }, { "mix", 20.0f }, { "source", 0.0f }, { "duck", 3.0f }, { "modDepth", 5.0f }, { "lowCut", 300.0f }, { "highCut", 8000.0f } },
              "A soft plate that lifts ghost notes and hides under the backbeat.", "plate ghost soft"),
        make ("Drums", "Short Gate Kit", false, { { "space", 0.0f }, { "algo", 7.0f }, { "decay", 1.2f }, { "preDelay", 0.0f }, { "mix", 17.0f }, { "source", 0.0f }, { "gate", 3.0f }, { "density", 9.0f }, { "lowCut", 120.0f }, { "highCut", 10000.0f } },
              "A tight gate that trims the room to the groove.", "drums kit gated short"),
        make ("Vocals", "Vocal Hall", true, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.2f }, { "preDelay", 60.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f }, { "duck", 4.0f }, { "mudGuard", 4.0f } },
              "A clear hall that stays out of the words.", "vocal hall clear"),
        make ("Vocals", "Ballad Plate", true, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.6f }, { "preDelay", 70.0f }, { "mix", 25.0f }, { "source", 1.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f }, { "duck", 3.0f } },
              "The long, smooth plate of a ballad.", "vocal plate ballad"),
        make ("Vocals", "Pop Vocal Plate", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 1.8f }, { "preDelay", 40.0f }, { "mix", 20.0f }, { "source", 1.0f }, { "duck", 3.0f }, { "mudGuard", 3.0f }, { "lowCut", 200.0f }, { "highCut", 11000.0f } },
              "A polished bright plate for a pop lead vocal.", "vocal plate pop"),
        make ("Vocals", "Intimate Room", false, { { "space", 0.0f }, { "algo", 6.0f }, { "decay", 0.7f }, { "preDelay", 10.0f }, { "mix", 15.0f }, { "source", 1.0f }, { "density", 6.0f }, { "lowCut", 150.0f }, { "highCut", 9000.0f } },
              "A close, small room that keeps a voice near.", "vocal room intimate"),
        make ("Vocals", "Vocal Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.6f }, { "preDelay", 30.0f }, { "mix", 20.0f }, { "source", 1.0f }, { "duck", 2.0f }, { "lowCut", 180.0f }, { "highCut", 10000.0f } },
              "A classic studio chamber behind a lead vocal.", "vocal chamber studio"),
        make ("Vocals", "Choir Church", false, { { "space", 0.0f }, { "algo", 9.0f }, { "decay", 4.5f }, { "preDelay", 35.0f }, { "mix", 30.0f }, { "source", 1.0f }, { "width", 120.0f }, { "lowCut", 120.0f }, { "highCut", 8000.0f } },
              "A stone church that carries a choir.", "choir church stone"),
        make ("Vocals", "Rap Space", false, { { "space", 0.0f }, { "algo", 11.0f }, { "decay", 0.6f }, { "preDelay", 15.0f }, { "mix", 14.0f }, { "source", 1.0f }, { "duck", 5.0f }, { "lowCut", 250.0f }, { "highCut", 9000.0f } },
              "A tight space that keeps a rap vocal up front.", "rap vocal tight"),
        make ("Vocals", "Ducked Vocal Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.8f }, { "preDelay", 50.0f }, { "mix", 28.0f }, { "source", 1.0f }, { "duck", 7.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f } },
              "A big hall that only opens up between the lines.", "vocal hall ducked"),
        make ("Vocals", "Vocal Slap Space", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 0.8f }, { "preDelay", 110.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "feedback", 20.0f }, { "lowCut", 200.0f }, { "highCut", 7000.0f } },
              "A single short slap behind the voice.", "vocal slap short"),
        make ("Vocals", "Dream Vocal", false, { { "space", 2.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 80.0f }, { "mix", 35.0f }, { "source", 1.0f }, { "feedback", 65.0f }, { "modDepth", 6.0f }, { "lowCut", 200.0f }, { "duck", 3.0f } },
              "A hazy, floating space for dreamy vocals.", "vocal dream cosmic"),
        make ("Vocals", "Vintage Vocal Plate", false, { { "space", 1.0f }, { "algo", 1.0f }, { "decay", 2.0f }, { "preDelay", 45.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "duck", 3.0f }, { "lowCut", 200.0f }, { "highCut", 8000.0f } },
              "A grainy early digital plate on a lead vocal.", "vocal plate vintage"),
        make ("Vocals", "80s Vocal Hall", false, { { "space", 1.0f }, { "algo", 11.0f }, { "decay", 2.8f }, { "preDelay", 60.0f }, { "mix", 25.0f }, { "source", 1.0f }, { "modDepth", 5.0f }, { "lowCut", 180.0f }, { "highCut", 10000.0f } },
              "The glossy digital vocal hall of the eighties.", "vocal hall 80s"),
        make ("Vocals", "Chorus Vocal Space", false, { { "space", 1.0f }, { "algo", 5.0f }, { "decay", 2.2f }, { "preDelay", 40.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "width", 130.0f }, { "duck", 3.0f }, { "lowCut", 200.0f } },
              "A wide, chorused space that thickens a voice.", "vocal chorus wide"),
        make ("Vocals", "Smooth Vocal Plate", false, { { "space", 1.0f }, { "algo", 9.0f }, { "decay", 2.2f }, { "preDelay", 50.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "duck", 2.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A silky plate with no grit for smooth vocals.", "vocal plate smooth"),
        make ("Vocals", "Sanctuary Voice", false, { { "space", 1.0f }, { "algo", 10.0f }, { "decay", 4.0f }, { "preDelay", 40.0f }, { "mix", 28.0f }, { "source", 1.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A soft, distant sanctuary for a solo voice.", "vocal sanctuary distant"),
        make ("Vocals", "Whisper Room", false, { { "space", 0.0f }, { "algo", 6.0f }, { "decay", 0.8f }, { "preDelay", 20.0f }, { "mix", 18.0f }, { "source", 1.0f }, { "air", 1.0f }, { "lowCut", 300.0f }, { "highCut", 14000.0f } },
              "A small airy room that flatters whispers and breath.", "vocal whisper airy"),
        make ("Vocals", "Harmony Bloom", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 3.0f }, { "preDelay", 40.0f }, { "mix", 28.0f }, { "source", 1.0f }, { "bloom", 1.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A hall that swells slowly around stacked harmonies.", "harmony bloom swell"),
        make ("Vocals", "Vocal Shimmer Pad", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 5.0f }, { "preDelay", 60.0f }, { "mix", 35.0f }, { "source", 1.0f }, { "shimmer", 2.0f }, { "duck", 3.0f }, { "lowCut", 300.0f }, { "highCut", 12000.0f } },
              "An octave shimmer that turns a voice into a pad.", "vocal shimmer pad"),
        make ("Vocals", "Reverse Vocal Swell", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 0.0f }, { "mix", 31.0f }, { "source", 1.0f }, { "reverse", 1.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A backwards swell that rises into each phrase.", "vocal reverse swell"),
        make ("Vocals", "Spoken Word Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 0.6f }, { "preDelay", 5.0f }, { "mix", 12.0f }, { "source", 1.0f }, { "mudGuard", 4.0f }, { "lowCut", 200.0f }, { "highCut", 8000.0f } },
              "A natural little room that keeps speech clear.", "vocal room natural"),
        make ("Vocals", "Gospel Church", false, { { "space", 0.0f }, { "algo", 9.0f }, { "decay", 3.8f }, { "preDelay", 30.0f }, { "mix", 28.0f }, { "source", 1.0f }, { "density", 9.0f }, { "lowCut", 120.0f }, { "highCut", 9000.0f } },
              "A warm church full of voices.", "gospel church warm"),
        make ("Vocals", "Soul Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.8f }, { "preDelay", 25.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "modDepth", 4.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A warm chamber for soul and classic vocals.", "vocal chamber soul"),
        make ("Vocals", "Indie Vocal Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.2f }, { "preDelay", 15.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "width", 80.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f } },
              "A slightly narrow, lived-in room for indie vocals.", "vocal room indie"),
        make ("Vocals", "Airy Vocal Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 2.4f }, { "preDelay", 50.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "air", 1.0f }, { "duck", 3.0f }, { "lowCut", 250.0f }, { "highCut", 16000.0f } },
              "An open, airy hall with a bright top.", "vocal hall airy"),
        make ("Vocals", "Backing Vocal Wash", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 3.5f }, { "preDelay", 40.0f }, { "mix", 26.0f }, { "source", 1.0f }, { "width", 140.0f }, { "modDepth", 5.0f }, { "lowCut", 250.0f }, { "highCut", 9000.0f } },
              "A wide wash that pushes backing vocals behind the lead.", "backing vocal wash"),
        make ("Vocals", "Echo Hall Vocal", false, { { "space", 2.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 180.0f }, { "mix", 25.0f }, { "source", 1.0f }, { "duck", 4.0f }, { "lowCut", 200.0f }, { "highCut", 8000.0f } },
              "Distinct echoes that melt into a hall behind the voice.", "vocal echo hall"),
        make ("Vocals", "Cathedral Voice", false, { { "space", 0.0f }, { "algo", 10.0f }, { "decay", 6.0f }, { "preDelay", 45.0f }, { "mix", 30.0f }, { "source", 1.0f }, { "width", 120.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A vast cathedral around a single voice.", "vocal cathedral vast"),
        make ("Vocals", "R&B Plate", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.3f }, { "preDelay", 35.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "modDepth", 4.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A smooth, modern plate for R&B vocals.", "r&b plate smooth"),
        make ("Vocals", "Telephone Space", false, { { "space", 0.0f }, { "algo", 6.0f }, { "decay", 0.8f }, { "preDelay", 10.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "density", 8.0f }, { "lowCut", 500.0f }, { "highCut", 3000.0f } },
              "A thin, band-limited little room like a phone line.", "telephone lofi thin"),
        make ("Vocals", "Ad-Lib Throw", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 0.8f }, { "preDelay", 0.0f }, { "mix", 30.0f }, { "source", 1.0f }, { "sync", 1.0f }, { "duck", 5.0f }, { "lowCut", 300.0f }, { "highCut", 7000.0f } },
              "Quarter-note throws that catch the ends of ad-libs.", "vocal throw ad-lib"),
        make ("Vocals", "Vocal Mud-Free Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.4f }, { "preDelay", 45.0f }, { "mix", 24.0f }, { "source", 1.0f }, { "mudGuard", 8.0f }, { "lowCut", 250.0f }, { "highCut", 10000.0f } },
              "A hall that cuts its own low mids under a busy voice.", "vocal hall clean"),
        make ("Vocals", "Breathy Ambience", false, { { "space", 0.0f }, { "algo", 11.0f }, { "decay", 0.9f }, { "preDelay", 20.0f }, { "mix", 18.0f }, { "source", 1.0f }, { "air", 1.0f }, { "lowCut", 300.0f }, { "highCut", 15000.0f } },
              "A soft ambience that brings out breath and air.", "vocal ambience breath"),
        make ("Vocals", "Vocal Plate 1/8", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 22.0f }, { "source", 1.0f }, { "sync", 2.0f }, { "lowCut", 200.0f } },
              "A plate with a 1/8 note pre-delay.", "vocal plate sync"),
        make ("Vocals", "Mono Vocal Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 0.9f }, { "preDelay", 10.0f }, { "mix", 18.0f }, { "source", 1.0f }, { "width", 0.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A small room folded to mono behind the vocal.", "vocal room mono"),
        make ("Vocals", "Huge Vocal Space", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 6.0f }, { "preDelay", 80.0f }, { "mix", 32.0f }, { "source", 1.0f }, { "width", 150.0f }, { "duck", 4.0f }, { "lowCut", 200.0f } },
              "An enormous, wide space for epic vocals.", "vocal huge wide"),
        make ("Vocals", "Folk Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.3f }, { "preDelay", 20.0f }, { "mix", 20.0f }, { "source", 1.0f }, { "density", 6.0f }, { "lowCut", 120.0f }, { "highCut", 8000.0f } },
              "A warm wooden room for folk voices.", "folk room wooden"),
        make ("Vocals", "Opera Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 3.2f }, { "preDelay", 35.0f }, { "mix", 28.0f }, { "source", 1.0f }, { "width", 120.0f }, { "lowCut", 100.0f }, { "highCut", 10000.0f } },
              "A grand concert hall for classical voices.", "opera hall concert"),
        make ("Vocals", "Dark Vocal Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.8f }, { "preDelay", 50.0f }, { "mix", 24.0f }, { "source", 1.0f }, { "dark", 1.0f }, { "lowCut", 180.0f }, { "highCut", 5000.0f } },
              "A warm, dark hall that hides sibilance.", "vocal hall dark"),
        make ("Leads", "Lead Shimmer", true, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 4.0f }, { "preDelay", 40.0f }, { "mix", 30.0f }, { "source", 2.0f }, { "shimmer", 2.0f }, { "lowCut", 200.0f }, { "duck", 4.0f } },
              "Octave shimmer under a lead line.", "lead shimmer octave"),
        make ("Leads", "Guitar Spring-ish Plate", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 10.0f }, { "mix", 18.0f }, { "source", 2.0f }, { "density", 3.0f }, { "modDepth", 6.0f }, { "lowCut", 250.0f }, { "highCut", 6000.0f } },
              "A wobbly, boingy plate in the spirit of a spring tank.", "guitar spring plate"),
        make ("Leads", "Synth Lead Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 40.0f }, { "mix", 25.0f }, { "source", 2.0f }, { "duck", 4.0f }, { "lowCut", 200.0f }, { "highCut", 11000.0f } },
              "A clean hall that lets a synth lead cut through.", "synth lead hall"),
        make ("Leads", "Piano Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 2.6f }, { "preDelay", 25.0f }, { "mix", 22.0f }, { "source", 2.0f }, { "mudGuard", 3.0f }, { "lowCut", 80.0f }, { "highCut", 10000.0f } },
              "A concert hall for solo piano.", "piano hall concert"),
        make ("Leads", "Piano Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.1f }, { "preDelay", 10.0f }, { "mix", 18.0f }, { "source", 2.0f }, { "density", 7.0f }, { "lowCut", 80.0f }, { "highCut", 9000.0f } },
              "A warm room for an upright or a grand.", "piano room warm"),
        make ("Leads", "Strings Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 3.2f }, { "preDelay", 30.0f }, { "mix", 28.0f }, { "source", 2.0f }, { "width", 120.0f }, { "lowCut", 100.0f }, { "highCut", 9000.0f } },
              "A lush hall for string sections.", "strings hall wide"),
        make ("Leads", "Brass Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.7f }, { "preDelay", 20.0f }, { "mix", 18.0f }, { "source", 2.0f }, { "mudGuard", 3.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A firm chamber that keeps brass punchy.", "brass chamber punch"),
        make ("Leads", "Sax Plate", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 2.0f }, { "preDelay", 30.0f }, { "mix", 22.0f }, { "source", 2.0f }, { "duck", 3.0f }, { "lowCut", 180.0f }, { "highCut", 9000.0f } },
              "A smooth plate behind a saxophone solo.", "sax plate solo"),
        make ("Leads", "Acoustic Guitar Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.0f }, { "preDelay", 12.0f }, { "mix", 13.0f }, { "source", 2.0f }, { "width", 110.0f }, { "lowCut", 120.0f }, { "highCut", 11000.0f } },
              "A natural room for strummed acoustic guitar.", "guitar acoustic room"),
        make ("Leads", "Lead Guitar Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.8f }, { "preDelay", 45.0f }, { "mix", 25.0f }, { "source", 2.0f }, { "duck", 5.0f }, { "lowCut", 250.0f }, { "highCut", 8000.0f } },
              "A hall that blooms behind a guitar solo.", "guitar lead hall"),
        make ("Leads", "Ambient Guitar", false, { { "space", 2.0f }, { "algo", 4.0f }, { "decay", 4.0f }, { "preDelay", 150.0f }, { "mix", 45.0f }, { "source", 2.0f }, { "modDepth", 5.0f }, { "duck", 3.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A slow cosmic wash for ambient guitar swells.", "guitar ambient wash"),
        make ("Leads", "Keys Plate", false, { { "space", 0.0f }, { "algo", 3.0f }, { "decay", 1.8f }, { "preDelay", 20.0f }, { "mix", 20.0f }, { "source", 2.0f }, { "density", 8.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A tidy plate for keys and electric piano.", "keys plate clean"),
        make ("Leads", "Rhodes Chorus Space", false, { { "space", 1.0f }, { "algo", 5.0f }, { "decay", 2.0f }, { "preDelay", 25.0f }, { "mix", 24.0f }, { "source", 2.0f }, { "width", 120.0f }, { "lowCut", 120.0f }, { "highCut", 9000.0f } },
              "A warm, chorused space for electric piano.", "keys chorus warm"),
        make ("Leads", "Organ Church", false, { { "space", 0.0f }, { "algo", 9.0f }, { "decay", 4.2f }, { "preDelay", 30.0f }, { "mix", 30.0f }, { "source", 2.0f }, { "density", 9.0f }, { "lowCut", 80.0f }, { "highCut", 8000.0f } },
              "A church that lets an organ fill the nave.", "organ church warm"),
        make ("Leads", "Vintage Lead Hall", false, { { "space", 1.0f }, { "algo", 0.0f }, { "decay", 2.6f }, { "preDelay", 40.0f }, { "mix", 24.0f }, { "source", 2.0f }, { "duck", 3.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A grainy early digital hall behind a lead.", "lead hall vintage"),
        make ("Leads", "80s Synth Hall", false, { { "space", 1.0f }, { "algo", 11.0f }, { "decay", 3.2f }, { "preDelay", 50.0f }, { "mix", 28.0f }, { "source", 2.0f }, { "width", 130.0f }, { "modDepth", 5.0f }, { "lowCut", 200.0f } },
              "A wide, glossy digital hall for eighties synths.", "synth hall 80s"),
        make ("Leads", "Random Lead Hall", false, { { "space", 1.0f }, { "algo", 4.0f }, { "decay", 3.0f }, { "preDelay", 40.0f }, { "mix", 25.0f }, { "source", 2.0f }, { "modDepth", 6.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A vintage hall whose lines wander at random.", "lead hall random"),
        make ("Leads", "Pluck Space", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 1.5f }, { "preDelay", 30.0f }, { "mix", 12.0f }, { "source", 2.0f }, { "width", 130.0f }, { "lowCut", 250.0f }, { "highCut", 12000.0f } },
              "A bright, wide space for plucks and arps.", "pluck bright wide"),
        make ("Leads", "Arp Echo Cloud", false, { { "space", 2.0f }, { "algo", 8.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 35.0f }, { "source", 2.0f }, { "sync", 3.0f }, { "feedback", 60.0f }, { "lowCut", 250.0f }, { "highCut", 9000.0f } },
              "Sixteenth-note echoes that smear an arpeggio into a cloud.", "arp echo cloud"),
        make ("Leads", "Bell Shimmer", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 3.5f }, { "preDelay", 30.0f }, { "mix", 19.0f }, { "source", 2.0f }, { "shimmer", 1.0f }, { "air", 1.0f }, { "lowCut", 400.0f }, { "highCut", 14000.0f } },
              "A ringing fifth shimmer above bells and mallets.", "bells shimmer fifth"),
        make ("Leads", "Flute Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.8f }, { "preDelay", 25.0f }, { "mix", 22.0f }, { "source", 2.0f }, { "air", 1.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A light, airy chamber for flute and woodwinds.", "flute chamber woodwinds"),
        make ("Leads", "Cello Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 2.8f }, { "preDelay", 25.0f }, { "mix", 25.0f }, { "source", 2.0f }, { "mudGuard", 4.0f }, { "lowCut", 60.0f }, { "highCut", 7000.0f } },
              "A warm hall that keeps a cello's low end clean.", "cello hall warm"),
        make ("Leads", "Muted Trumpet Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.0f }, { "preDelay", 10.0f }, { "mix", 18.0f }, { "source", 2.0f }, { "density", 7.0f }, { "lowCut", 250.0f }, { "highCut", 6000.0f } },
              "A small, soft room for muted trumpet.", "trumpet room muted"),
        make ("Leads", "Jazz Club", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 1.2f }, { "preDelay", 15.0f }, { "mix", 18.0f }, { "source", 2.0f }, { "density", 6.0f }, { "mudGuard", 2.0f }, { "lowCut", 100.0f }, { "highCut", 7000.0f } },
              "A smoky little club room for a jazz combo.", "jazz club room"),
        make ("Leads", "Lead Bloom Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 30.0f }, { "mix", 26.0f }, { "source", 2.0f }, { "bloom", 1.0f }, { "duck", 4.0f }, { "lowCut", 200.0f } },
              "A hall that swells in softly behind a lead.", "lead hall bloom"),
        make ("Leads", "Wide Synth Plate", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 2.4f }, { "preDelay", 25.0f }, { "mix", 15.0f }, { "source", 2.0f }, { "width", 140.0f }, { "lowCut", 200.0f }, { "highCut", 12000.0f } },
              "A bright plate spread far beyond the speakers.", "synth plate wide"),
        make ("Leads", "Mono Guitar Room", false, { { "space", 0.0f }, { "algo", 5.0f }, { "decay", 0.9f }, { "preDelay", 8.0f }, { "mix", 20.0f }, { "source", 2.0f }, { "width", 0.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A small mono room that sits right behind an amp.", "guitar room mono"),
        make ("Leads", "Clean Guitar Chamber", false, { { "space", 0.0f }, { "algo", 8.0f }, { "decay", 1.6f }, { "preDelay", 20.0f }, { "mix", 17.0f }, { "source", 2.0f }, { "modDepth", 4.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A sparkling chamber for clean electric guitar.", "guitar chamber clean"),
        make ("Leads", "Harp Hall", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 3.0f }, { "preDelay", 25.0f }, { "mix", 26.0f }, { "source", 2.0f }, { "air", 1.0f }, { "lowCut", 120.0f }, { "highCut", 12000.0f } },
              "An open, airy hall for harp and plucked strings.", "harp hall airy"),
        make ("Leads", "Pad Hall", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 5.0f }, { "preDelay", 40.0f }, { "mix", 35.0f }, { "source", 2.0f }, { "modDepth", 6.0f }, { "lowCut", 150.0f }, { "highCut", 9000.0f } },
              "A long, gently moving hall for pads.", "pad hall long"),
        make ("Leads", "Lead Echo Hall", false, { { "space", 2.0f }, { "algo", 3.0f }, { "decay", 1.8f }, { "preDelay", 0.0f }, { "mix", 28.0f }, { "source", 2.0f }, { "sync", 2.0f }, { "duck", 5.0f }, { "lowCut", 250.0f }, { "highCut", 8000.0f } },
              "Eighth-note echoes that dissolve into a hall behind a lead.", "lead echo hall"),
        make ("Leads", "Vintage Keys Plate", false, { { "space", 1.0f }, { "algo", 1.0f }, { "decay", 1.8f }, { "preDelay", 20.0f }, { "mix", 15.0f }, { "source", 2.0f }, { "modDepth", 4.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A grainy early digital plate for keys.", "keys plate vintage"),
        make ("Leads", "Smooth Lead Plate", false, { { "space", 1.0f }, { "algo", 9.0f }, { "decay", 2.4f }, { "preDelay", 35.0f }, { "mix", 24.0f }, { "source", 2.0f }, { "duck", 3.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "A silky plate that never gets in a lead's way.", "lead plate smooth"),
        make ("Leads", "Dark Synth Hall", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 3.5f }, { "preDelay", 40.0f }, { "mix", 28.0f }, { "source", 2.0f }, { "dark", 1.0f }, { "lowCut", 150.0f }, { "highCut", 5000.0f } },
              "A large, dark hall for brooding synths.", "synth hall dark"),
        make ("Leads", "Steel Guitar Space", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.6f }, { "preDelay", 35.0f }, { "mix", 26.0f }, { "source", 2.0f }, { "modDepth", 5.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A gliding, gently moving space for pedal steel.", "guitar steel smooth"),
        make ("Leads", "Lead Mud Guard Hall", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.5f }, { "preDelay", 35.0f }, { "mix", 25.0f }, { "source", 2.0f }, { "mudGuard", 8.0f }, { "duck", 3.0f }, { "lowCut", 150.0f } },
              "A hall that keeps its low mids out of a lead's way.", "lead hall clean"),
        make ("Leads", "Orchestra Stage", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 2.4f }, { "preDelay", 20.0f }, { "mix", 24.0f }, { "source", 2.0f }, { "width", 130.0f }, { "lowCut", 60.0f }, { "highCut", 10000.0f } },
              "A wide concert stage for a full orchestra.", "orchestra stage wide"),
        make ("Leads", "Lead Sanctuary", false, { { "space", 1.0f }, { "algo", 10.0f }, { "decay", 4.5f }, { "preDelay", 40.0f }, { "mix", 30.0f }, { "source", 2.0f }, { "duck", 3.0f }, { "lowCut", 200.0f }, { "highCut", 9000.0f } },
              "A soft, distant sanctuary behind a lead line.", "lead sanctuary distant"),
        make ("FX", "Endless Pad", true, { { "space", 2.0f }, { "algo", 10.0f }, { "decay", 8.0f }, { "preDelay", 120.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "feedback", 75.0f }, { "modDepth", 6.0f } },
              "A slow, endless cosmic drift.", "pad endless cosmic drift"),
        make ("FX", "Frozen Space", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 6.0f }, { "preDelay", 0.0f }, { "mix", 100.0f }, { "source", 3.0f }, { "freeze", 1.0f }, { "killDry", 1.0f } },
              "Holds whatever is in the tank forever.", "freeze hold drone"),
        make ("FX", "Infinite Shimmer", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 100.0f }, { "preDelay", 40.0f }, { "mix", 60.0f }, { "source", 3.0f }, { "shimmer", 2.0f } },
              "An infinite octave-climbing shimmer.", "shimmer infinite pad"),
        make ("FX", "Black Hole", false, { { "space", 2.0f }, { "algo", 11.0f }, { "decay", 20.0f }, { "preDelay", 300.0f }, { "mix", 60.0f }, { "source", 3.0f }, { "dark", 1.0f }, { "modDepth", 4.0f }, { "lowCut", 60.0f }, { "highCut", 5000.0f } },
              "A vast, dark tail that swallows everything and lets nothing out.", "dark vast space"),
        make ("FX", "Nebula Wash", false, { { "space", 2.0f }, { "algo", 0.0f }, { "decay", 5.0f }, { "preDelay", 200.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "feedback", 65.0f }, { "modDepth", 5.0f }, { "lowCut", 150.0f } },
              "A soft cosmic wash of blurred echoes.", "wash nebula cosmic"),
        make ("FX", "Pulsar Echoes", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 40.0f }, { "source", 3.0f }, { "sync", 1.0f }, { "feedback", 55.0f } },
              "Clear echoes on quarter notes melting into a wash.", "echo sync quarter cosmic"),
        make ("FX", "Quasar Cascade", false, { { "space", 2.0f }, { "algo", 2.0f }, { "decay", 3.0f }, { "preDelay", 250.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "feedback", 60.0f }, { "lowCut", 200.0f }, { "highCut", 10000.0f } },
              "Echoes that tumble over each other in a cascade.", "echo cascade cosmic"),
        make ("FX", "Comet Tail", false, { { "space", 2.0f }, { "algo", 3.0f }, { "decay", 4.0f }, { "preDelay", 150.0f }, { "mix", 40.0f }, { "source", 3.0f }, { "feedback", 60.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A long, fading tail that streaks behind the sound.", "tail comet cosmic"),
        make ("FX", "Aurora Curtain", false, { { "space", 2.0f }, { "algo", 4.0f }, { "decay", 5.0f }, { "preDelay", 120.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "modDepth", 7.0f }, { "width", 140.0f }, { "lowCut", 150.0f } },
              "A shimmering, slowly moving curtain of sound.", "aurora curtain wide"),
        make ("FX", "Halo Glow", false, { { "space", 2.0f }, { "algo", 5.0f }, { "decay", 4.0f }, { "preDelay", 100.0f }, { "mix", 40.0f }, { "source", 3.0f }, { "air", 1.0f }, { "modDepth", 5.0f }, { "lowCut", 200.0f } },
              "A bright glow that surrounds the source.", "halo glow bright"),
        make ("FX", "Eclipse Dub", false, { { "space", 2.0f }, { "algo", 6.0f }, { "decay", 2.5f }, { "preDelay", 0.0f }, { "mix", 35.0f }, { "source", 3.0f }, { "sync", 2.0f }, { "feedback", 65.0f }, { "lowCut", 300.0f }, { "highCut", 3500.0f } },
              "Dark eighth-note dub echoes trailing into space.", "dub echo dark"),
        make ("FX", "Zenith Expanse", false, { { "space", 2.0f }, { "algo", 7.0f }, { "decay", 4.0f }, { "preDelay", 200.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "width", 150.0f }, { "modDepth", 5.0f }, { "lowCut", 150.0f } },
              "A vast, wide expanse that stretches out forever.", "expanse vast wide"),
        make ("FX", "Orbit Ping", false, { { "space", 2.0f }, { "algo", 8.0f }, { "decay", 1.5f }, { "preDelay", 180.0f }, { "mix", 35.0f }, { "source", 3.0f }, { "feedback", 55.0f }, { "lowCut", 300.0f }, { "highCut", 9000.0f } },
              "Echoes that ping back and forth across the field.", "ping echo orbit"),
        make ("FX", "Vortex Spin", false, { { "space", 2.0f }, { "algo", 9.0f }, { "decay", 3.0f }, { "preDelay", 150.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "warp", 60.0f }, { "modDepth", 7.0f }, { "feedback", 60.0f } },
              "A spinning, warped vortex of echoes.", "vortex spin warp"),
        make ("FX", "Warp Drive", false, { { "space", 2.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 180.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "feedback", 55.0f }, { "warp", 100.0f }, { "modDepth", 6.0f } },
              "Full warp: smeared, pitch-wandering space.", "warp smear pitch"),
        make ("FX", "Reverse Swell", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 4.0f }, { "preDelay", 0.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "reverse", 1.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A long backwards swell into every note.", "reverse swell riser"),
        make ("FX", "Gated Explosion", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 5.0f }, { "preDelay", 0.0f }, { "mix", 28.0f }, { "source", 3.0f }, { "gate", 8.0f }, { "density", 10.0f }, { "width", 140.0f }, { "lowCut", 60.0f } },
              "A huge blast of reverb cut off the moment the sound stops.", "gated explosion huge"),
        make ("FX", "Riser Bloom", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 6.0f }, { "preDelay", 30.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "bloom", 1.0f }, { "shimmer", 1.0f }, { "lowCut", 200.0f }, { "highCut", 12000.0f } },
              "A slowly blooming tail that climbs in fifths.", "riser bloom fifth"),
        make ("FX", "Cinematic Hall", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 6.0f }, { "preDelay", 60.0f }, { "mix", 32.0f }, { "source", 3.0f }, { "width", 140.0f }, { "modDepth", 4.0f }, { "lowCut", 80.0f } },
              "A vast, wide hall for film scores and trailers.", "cinematic hall huge"),
        make ("FX", "Ghost Choir", false, { { "space", 0.0f }, { "algo", 10.0f }, { "decay", 8.0f }, { "preDelay", 80.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "shimmer", 1.0f }, { "modDepth", 7.0f }, { "lowCut", 300.0f }, { "highCut", 8000.0f } },
              "A cathedral haunted by a choir of fifths.", "ghost choir fifth"),
        make ("FX", "Lofi Tape Space", false, { { "space", 1.0f }, { "algo", 4.0f }, { "decay", 2.5f }, { "preDelay", 60.0f }, { "mix", 35.0f }, { "source", 3.0f }, { "modDepth", 8.0f }, { "lowCut", 200.0f }, { "highCut", 5000.0f } },
              "A wobbly, worn-out tape space.", "lofi tape wobble"),
        make ("FX", "Broken Converter", false, { { "space", 1.0f }, { "algo", 2.0f }, { "decay", 1.5f }, { "preDelay", 20.0f }, { "mix", 22.0f }, { "source", 3.0f }, { "density", 3.0f }, { "lowCut", 300.0f }, { "highCut", 6000.0f } },
              "A crunchy, aliased room from a failing early converter.", "lofi broken dirty"),
        make ("FX", "Sci-Fi Corridor", false, { { "space", 2.0f }, { "algo", 1.0f }, { "decay", 1.5f }, { "preDelay", 40.0f }, { "mix", 22.0f }, { "source", 3.0f }, { "feedback", 80.0f }, { "warp", 30.0f }, { "lowCut", 300.0f } },
              "A metallic corridor that rings like a spaceship hull.", "sci-fi corridor metallic"),
        make ("FX", "Underwater", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 3.0f }, { "preDelay", 20.0f }, { "mix", 40.0f }, { "source", 3.0f }, { "dark", 1.0f }, { "modDepth", 9.0f }, { "lowCut", 40.0f }, { "highCut", 1200.0f } },
              "A muffled, wobbling space as if heard from under water.", "underwater dark wobble"),
        make ("FX", "Telephone Ghost", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 3.0f }, { "preDelay", 0.0f }, { "mix", 35.0f }, { "source", 3.0f }, { "reverse", 1.0f }, { "modDepth", 6.0f }, { "lowCut", 600.0f }, { "highCut", 3000.0f } },
              "A thin, backwards voice from an old phone line.", "telephone ghost reverse"),
        make ("FX", "Drone Hold", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 10.0f }, { "preDelay", 0.0f }, { "mix", 70.0f }, { "source", 3.0f }, { "freeze", 1.0f }, { "modDepth", 6.0f }, { "lowCut", 60.0f }, { "highCut", 8000.0f } },
              "Holds the tank as a moving drone.", "drone freeze hold"),
        make ("FX", "Glass Shimmer", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 4.0f }, { "preDelay", 30.0f }, { "mix", 20.0f }, { "source", 3.0f }, { "shimmer", 2.0f }, { "air", 1.0f }, { "lowCut", 400.0f }, { "highCut", 16000.0f } },
              "A glassy, brittle octave shimmer.", "glass shimmer bright"),
        make ("FX", "Swell Pad", false, { { "space", 0.0f }, { "algo", 1.0f }, { "decay", 6.0f }, { "preDelay", 50.0f }, { "mix", 38.0f }, { "source", 3.0f }, { "bloom", 1.0f }, { "modDepth", 6.0f }, { "lowCut", 150.0f }, { "highCut", 8000.0f } },
              "A slow swell that turns any sound into a pad.", "pad swell slow"),
        make ("FX", "Tempo Echo Hall", false, { { "space", 2.0f }, { "algo", 3.0f }, { "decay", 2.5f }, { "preDelay", 0.0f }, { "mix", 35.0f }, { "source", 3.0f }, { "sync", 1.0f }, { "feedback", 55.0f }, { "lowCut", 200.0f }, { "highCut", 8000.0f } },
              "Quarter-note echoes that dissolve into a hall.", "echo hall tempo"),
        make ("FX", "Dark Matter", false, { { "space", 2.0f }, { "algo", 9.0f }, { "decay", 6.0f }, { "preDelay", 250.0f }, { "mix", 55.0f }, { "source", 3.0f }, { "dark", 1.0f }, { "warp", 40.0f }, { "feedback", 60.0f }, { "highCut", 3000.0f } },
              "A heavy, dark mass that bends everything around it.", "dark matter cosmic"),
        make ("FX", "Ice Cave", false, { { "space", 0.0f }, { "algo", 10.0f }, { "decay", 7.0f }, { "preDelay", 40.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "air", 1.0f }, { "density", 4.0f }, { "lowCut", 300.0f }, { "highCut", 16000.0f } },
              "A cold, glittering cave of hard reflections.", "cave ice bright"),
        make ("FX", "Metal Plate Hit", false, { { "space", 0.0f }, { "algo", 4.0f }, { "decay", 2.5f }, { "preDelay", 0.0f }, { "mix", 13.0f }, { "source", 3.0f }, { "density", 2.0f }, { "lowCut", 300.0f }, { "highCut", 16000.0f } },
              "A ringing, metallic plate for impacts and hits.", "metal plate metallic"),
        make ("FX", "Gated Reverse", false, { { "space", 0.0f }, { "algo", 0.0f }, { "decay", 2.0f }, { "preDelay", 0.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "reverse", 1.0f }, { "gate", 5.0f }, { "lowCut", 150.0f }, { "highCut", 10000.0f } },
              "A backwards swell chopped off when the sound stops.", "reverse gated swell"),
        make ("FX", "Space Station", false, { { "space", 2.0f }, { "algo", 7.0f }, { "decay", 3.0f }, { "preDelay", 60.0f }, { "mix", 21.0f }, { "source", 3.0f }, { "feedback", 60.0f }, { "modDepth", 6.0f }, { "lowCut", 200.0f }, { "highCut", 7000.0f } },
              "A humming, hollow station drifting in orbit.", "station orbit cosmic"),
        make ("FX", "Choir of Echoes", false, { { "space", 2.0f }, { "algo", 2.0f }, { "decay", 3.0f }, { "preDelay", 300.0f }, { "mix", 45.0f }, { "source", 3.0f }, { "feedback", 65.0f }, { "shimmer", 1.0f }, { "lowCut", 250.0f } },
              "Echoes that rise in fifths like a distant choir.", "choir echo fifth"),
        make ("FX", "Ducked Wash", false, { { "space", 2.0f }, { "algo", 0.0f }, { "decay", 5.0f }, { "preDelay", 150.0f }, { "mix", 50.0f }, { "source", 3.0f }, { "duck", 8.0f }, { "feedback", 65.0f }, { "lowCut", 150.0f } },
              "A huge wash that only rises when the source stops.", "wash ducked cosmic"),
        make ("FX", "Mono Abyss", false, { { "space", 2.0f }, { "algo", 11.0f }, { "decay", 10.0f }, { "preDelay", 200.0f }, { "mix", 55.0f }, { "source", 3.0f }, { "width", 0.0f }, { "dark", 1.0f }, { "lowCut", 40.0f } },
              "A bottomless, dark, mono abyss.", "abyss mono dark"),
        make ("FX", "Freeze Shimmer", false, { { "space", 0.0f }, { "algo", 2.0f }, { "decay", 8.0f }, { "preDelay", 30.0f }, { "mix", 60.0f }, { "source", 3.0f }, { "freeze", 1.0f }, { "shimmer", 2.0f }, { "lowCut", 200.0f } },
              "Freezes the tank and lets an octave shimmer ring over it.", "freeze shimmer drone"),
        };
    }
}

// Packs one preset row into a BankEntry. The pair list is taken by value so a braced list can be
// passed straight in and then moved into the preset rather than copied again. The tag text is
// split here, so every stored preset already holds lowercase tags in the form allFactoryTags
// relies on. The featured flag is kept outside the FactoryPreset, on the BankEntry, so code that
// only wants the preset, such as the Init row in factoryPresets, can drop it by taking .preset.
BankEntry makeFactoryPreset (const juce::String& category, const juce::String& name, bool featured,
                             std::vector<std::pair<const char*, float>> pairs,
                             const juce::String& description, const juce::String& tagsText)
{
    // The inner braces pass category, name, the moved pairs, description and the split tags to the
    // FactoryPreset in that order, and the outer braces pair it with the featured flag. Example: a
    // call with tagsText 'Snare Plate Bright' stores the tags 'snare', 'plate' and 'bright', while
    // the name and category are kept exactly as written, case included, because factoryIndex and
    // factoryPresets compare them exactly.
    return { { category, name, std::move (pairs), description, splitTags (tagsText) }, featured };
}

// Gives read access to the full factory table in row order, with the featured flags. Unlike
// factoryPresets it holds no Init entry and does no regrouping by category.
const std::vector<BankEntry>& factoryBank()
{
    // A function-local static is initialised once, and the language makes that first
    // initialisation thread-safe, so two threads calling at the same moment still see one fully
    // built table. The vector lives until the program ends, which keeps the returned reference
    // valid for any caller that holds on to it. The cost of building every row is paid on the
    // first call rather than at program start.
    static const auto bank = buildBank();
    // Returns a const reference, so callers read the shared table without copying it and cannot
    // modify it.
    return bank;
}

// Lists the category names factoryPresets walks, in the order it walks them.
const juce::StringArray& factoryCategories()
{
    // This order, not the bank's row order, decides how factoryPresets groups categories: every
    // Drums preset comes before any Vocals preset, then Leads, then FX. Categories are matched
    // with juce::String's exact, case-sensitive equality, so a row whose category is spelled
    // differently, or a new category not added here, would be left out of factoryPresets and
    // allFactoryTags while still appearing in factoryBank and, if featured, in featuredPresets.
    static const juce::StringArray categories { "Drums", "Vocals", "Leads", "FX" };
    // Static like the table, so the array is built once and the returned reference stays valid.
    return categories;
}

// Builds the list users pick from: an Init preset first, then the bank presets grouped by
// category. Positions in this list are what factoryIndex returns, and they differ from positions
// in factoryBank by the leading Init entry and by the regrouping.
const std::vector<FactoryPreset>& factoryPresets()
{
    // The lambda runs once, right away, as the initialiser of a const static, so the list is built
    // in one step, never rebuilt, and safely initialised even if several threads call at once. The
    // first call also triggers the builds of factoryBank and factoryCategories if they have not
    // run yet.
    static const auto list = []
    {
        // Holds copies of the presets, so this list and the bank own separate values; strings and
        // pair vectors are copied in by push_back from const references.
        std::vector<FactoryPreset> presets;
        // Init is pushed first so it always sits at index 0, and factoryIndex with 'Init' returns
        // 0. It has no parameter pairs, so factoryValues on it returns an empty set. Its featured
        // flag is dropped by taking .preset, and since featuredPresets reads only the bank it
        // never lists Init. Its category 'Init' is not in factoryCategories and Init is not a bank
        // row, so the loop below cannot add it a second time.
        presets.push_back (makeFactoryPreset ("Init", "Init", false, {}, "Every control at its default.", "default init").preset);
        // The outer loop walks categories and the inner loop scans the whole bank for each one, so
        // each row is visited once per category but copied only on the pass for its own category.
        // This keeps bank order inside a category: the first Drums row, Tight Kit Room, lands at
        // index 1, right after Init. The scan costs categories times rows comparisons, paid only
        // once because the result is cached.
        for (const auto& category : factoryCategories())
            for (const auto& entry : factoryBank())
                if (entry.preset.category == category)
                    presets.push_back (entry.preset);
        // The finished vector becomes the static's value; nothing appends to it afterwards.
        return presets;
    }();
    // Returned by const reference to the cached list, valid for the life of the program.
    return list;
}

// Finds a preset's position in factoryPresets by its name and returns -1 when nothing matches. The
// result indexes factoryPresets, not factoryBank, so using it against the bank would be off by at
// least the Init entry.
int factoryIndex (const juce::String& name)
{
    // Takes the cached list by reference, so a lookup copies nothing; if this is the first call
    // into the presets, it is the call that builds the list.
    const auto& list = factoryPresets();
    // A linear scan from the front, comparing with juce::String's exact equality, so case and
    // spacing must match. Tracing: 'Init' stops at i = 0 and 'Tight Kit Room' at i = 1, while
    // 'tight kit room' or an upper-case title from featuredPresets matches nothing. If two presets
    // ever shared a name, the earlier one in list order would always win. The size_t position is
    // cast to int for the return value.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;
    // -1 means not found, so callers must check for it before using the result as an index into
    // factoryPresets.
    return -1;
}

// Builds the short list of presets whose bank row is marked featured, each with a display title,
// its description and the name that loads it.
const std::vector<FeaturedPreset>& featuredPresets()
{
    // Built on first call and cached as a const static, like factoryPresets, so the list is made
    // once and the same object is returned afterwards.
    static const auto list = []
    {
        // Entries come out in bank row order, not through factoryCategories, so a featured row
        // whose category is missing from factoryCategories would still appear here.
        std::vector<FeaturedPreset> featured;
        // Only rows whose featured flag is true are kept; Tight Kit Room and Snare Plate are
        // examples. Each kept row becomes a FeaturedPreset of three parts: the name in upper case
        // as a title, the description, and the name unchanged. For example 'Snare Plate' gives the
        // title 'SNARE PLATE' and keeps 'Snare Plate'; only that unchanged third part matches in
        // factoryIndex, whose comparison is case-sensitive.
        for (const auto& entry : factoryBank())
            if (entry.featured)
                featured.push_back ({ entry.preset.name.toUpperCase(), entry.preset.description, entry.preset.name });
        // Moved into the static when the lambda returns; the list never changes afterwards.
        return featured;
    }();
    // The returned reference stays valid for the life of the program.
    return list;
}

// Collects every distinct tag used by factoryPresets and returns them sorted. Unlike the other
// list accessors it is not cached, so each call rescans every preset and returns a new array.
juce::StringArray allFactoryTags()
{
    // Starts empty; Init's tags 'default' and 'init' are gathered along with the bank's, because
    // the scan reads factoryPresets rather than factoryBank.
    juce::StringArray tags;
    // addIfNotAlreadyThere compares case-sensitively by default, which is enough because splitTags
    // already lowercased every tag. It searches the array linearly for each tag, so the loop's
    // cost grows with the number of tags read times the number of distinct tags. A tag shared by
    // many presets, such as 'vocal', is stored once.
    for (const auto& preset : factoryPresets())
        for (const auto& tag : preset.tags)
            tags.addIfNotAlreadyThere (tag);

    // Sorts with juce::String's operator<, which compares character by character, so the order is
    // not an alphabetical one in the everyday sense: digits come before letters, putting '70s' and
    // '80s' ahead of 'abyss' and 'acoustic', and punctuation such as the '&' in 'r&b' takes part
    // in the comparison. Because every tag is lowercase, case never separates a tag from its
    // alphabetical neighbours.
    std::sort (tags.begin(), tags.end(), [] (const juce::String& a, const juce::String& b) { return a < b; });
    // Returned by value, so each caller gets its own array to keep or change.
    return tags;
}

// Turns one preset's id and value pairs into a juce::NamedValueSet keyed by Identifier. Only ids
// the preset lists are included: the set for Init is empty, and Tight Kit Room lists no 'freeze'
// pair, so its set has no 'freeze' entry at all rather than one holding zero.
juce::NamedValueSet factoryValues (const FactoryPreset& preset)
{
    // A new set on each call; nothing here is cached, so each call builds and fills its own.
    juce::NamedValueSet values;
    // Each const char* id becomes a juce::Identifier, and set replaces any value already stored
    // under the same name, so if a preset listed one id twice the later pair would win. Each float
    // is widened to double before storage; widening is exact, so 1.6f arrives as
    // 1.60000002384185791015625 rather than the double nearest 1.6, which matters to anyone
    // comparing the stored value with a double literal.
    for (const auto& [id, value] : preset.values)
        values.set (juce::Identifier (id), (double) value);
    // Returned by value to the caller.
    return values;
}
}
