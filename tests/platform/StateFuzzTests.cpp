// Mutated host states and preset files: whatever a damaged project or file
// hands back, a load returns at once, never crashes, leaves every parameter
// finite and in range, and touches no file. Also run under AddressSanitizer
// with UndefinedBehaviorSanitizer.
#include "HangGuard.h"
#include "Rig.h"
#include "ScratchHome.h"

#include "presets/UserPresets.h"

#include <random>

using platform_test::Rig;

namespace
{
    // Serialises the processor's current state through the host call, giving the same bytes a
    // project would store.
    juce::MemoryBlock save (QuarneProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Checks every parameter's raw value against its own range, and both MORPH rows against 0 to
    // 1. The checks are fatal asserts, so a failure ends only this helper, and callers must test
    // HasFatalFailure afterwards.
    void expectSane (QuarneProcessor& p, const char* what)
    {
        for (size_t i = 0; i < kParameterIds.size(); ++i)
        {
            const auto& range = p.parameters.getParameter (kParameterIds[i])->getNormalisableRange();
            // rawValues is read at the same index as kParameterIds, so the two are taken to run in
            // the same order.
            const auto v = p.rawValues[i]->load();
            ASSERT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << what << ": " << kParameterIds[i] << " = " << v;
        }
        for (int row = 0; row < 2; ++row)
            for (auto& v : p.snapshots[(size_t) row])
                ASSERT_TRUE (std::isfinite (v.load()) && v.load() >= 0.0f && v.load() <= 1.0f) << what << ": MORPH row " << row;
    }

    // A state with every part: values, a scale, mappings, other versions' parameters, MORPH rows.
    juce::MemoryBlock richState (QuarneProcessor& p)
    {
        // Starts from the processor's own saved state parsed back into XML, so every parameter and
        // the MIDI child are already present.
        auto xml = juce::AudioProcessor::getXmlFromBinary (save (p).getData(), (int) save (p).getSize());
        xml->setAttribute ("uiSize", 1.25);
        // The name contains parent-folder steps, and the preset operations in the mutation test
        // are expected to keep it inside the preset folder.
        xml->setAttribute ("presetName", "../../fuzzed");
        xml->setAttribute ("presetBank", "user");
        for (int cc : { 1, 7, 64 })
        {
            auto* mapping = xml->getChildByName ("MIDI")->createNewChildElement ("CC");
            mapping->setAttribute ("cc", cc);
            // Each mapping targets the parameter at index cc modulo the parameter count, so the
            // three mappings bind to ids spread over the list.
            mapping->setAttribute ("param", kParameterIds[(size_t) cc % kParameterIds.size()]);
        }
        // A PARAM with the extra id "later"; insertChildElement hands ownership of the new element
        // to xml.
        auto* future = new juce::XmlElement ("PARAM");
        future->setAttribute ("id", "later");
        future->setAttribute ("value", "0.5");
        xml->insertChildElement (future, 38);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // Fragments that mutate inserts as they are or puts into quoted values: non-finite and
    // out-of-range numbers, bare markup, entity forms and broken UTF-8 leads.
    const char* const tokens[] = {
        "nan", "-inf", "inf", "1e999", "-1e999", "1e-999", "abc", "", " ", "\"", "<", ">", "/>", "&amp;", "&#0;", "&#xD800;",
        "PARAM", "MIDI", "MORPH", "id=\"decay\"", "value=\"nan\"", "<PARAM id=\"mix\" value=\"inf\"/>", "cc=\"-5\"",
        "\xff\xfe", "\xc3", "\xf0\x9f", "99999999999999999999999", "-0", "0x10", "base64:AAAA", "<![CDATA[", "<!--", "\0",
        // What the framework's parser reads otherwise than a byte scanner.
        "<!DOCTYPE x [>", "<!DOCTYPE x [<!ENTITY e \"ab;&\">]>", "&e;", "&#x110000;", "&#99999999999;", "<a<!--/>-->>",
        "<a<?/>?>>", "<<!--/>-->a>", "&</x>;", "'", "<a>",
    };

    // A hang ends the process (HangGuard); a load that costs far more than
    // the undamaged input's load in the same run fails.
    constexpr double kLoadBoundRatio = 500.0;

    // At least this many rounds, however slow the machine; more while there
    // is time. What share of the damage gets through is counted over these
    // first rounds alone, which every machine runs alike.
    constexpr int kMinRounds = 300;

    template <typename Fn>
    void boundedLoad (Fn&& load, const juce::MemoryBlock& input, double plainMs)
    {
        // timedCall gets the hang limit and a label carrying the whole input in base64. The
        // returned duration is then held to 500 times the undamaged cost, so 0.2 ms undamaged
        // allows anything under 100 ms.
        const auto took = quarne::test::timedCall (load, "load of " + input.toBase64Encoding().toStdString(), quarne::test::kHangLimit);
        EXPECT_LT (took.count(), kLoadBoundRatio * plainMs) << "processor time in ms against " << plainMs << " undamaged: "
                                                            << input.toBase64Encoding();
    }

    // Applies one to six random edits to a copy of the bytes. With isContainer, the input is read
    // as the framework's binary XML block, whose length field may be rewritten afterwards so the
    // parser still reaches the damaged text.
    juce::MemoryBlock mutate (const juce::MemoryBlock& original, std::mt19937& rng, bool isContainer = true)
    {
        std::vector<char> bytes (static_cast<const char*> (original.getData()), static_cast<const char*> (original.getData()) + original.getSize());
        const auto mutations = 1 + (int) (rng() % 6);
        const bool keepLength = isContainer && rng() % 2 == 0; // let most damage reach the XML parser
        // The loop stops once erasing has emptied the buffer, since every edit needs a position
        // inside it.
        for (int m = 0; m < mutations && ! bytes.empty(); ++m)
        {
            const auto at = (size_t) (rng() % bytes.size());
            switch (rng() % 7)
            {
                // Flips one bit of the chosen byte.
                case 0: bytes[at] = (char) (bytes[at] ^ (1 << (rng() % 8))); break;
                case 1: bytes[at] = (char) (rng() % 256); break;
                // Erases 1 to 16 bytes starting at at, clipped at the end: at 995 in 1000 bytes
                // with a draw of 15, only the last 5 bytes are removed.
                case 2: bytes.erase (bytes.begin() + (long) at, bytes.begin() + (long) std::min (bytes.size(), at + 1 + rng() % 16)); break;
                case 3:
                {
                    const std::string token = tokens[rng() % std::size (tokens)];
                    bytes.insert (bytes.begin() + (long) at, token.begin(), token.end());
                    break;
                }
                case 4:
                {
                    // Replace a quoted value with a token.
                    auto quote = std::find (bytes.begin() + (long) at, bytes.end(), '"');
                    // Needs both an opening and a closing quote at or after at; with no closing
                    // quote the bytes stay as they are.
                    auto end = quote == bytes.end() ? bytes.end() : std::find (quote + 1, bytes.end(), '"');
                    if (end != bytes.end())
                    {
                        const std::string token = tokens[rng() % std::size (tokens)];
                        bytes.erase (quote + 1, end);
                        bytes.insert (quote + 1, token.begin(), token.end());
                    }
                    break;
                }
                case 5:
                {
                    // Random high bytes (stray continuations, bad leads, cut
                    // sequences) inside an attribute value, often after a byte
                    // that the framework's decoder reads as '&': its entity
                    // reader then looped forever.
                    const auto quote = std::find (bytes.begin() + (long) at, bytes.end(), '"');
                    // With no quote after the position, the bytes go in at the position itself;
                    // otherwise they go just past the quote.
                    auto where = quote == bytes.end() ? at : (size_t) (quote - bytes.begin()) + 1;
                    if (rng() % 2 == 0)
                        bytes.insert (bytes.begin() + (long) where++, rng() % 2 == 0 ? '&' : (char) 0xa6);
                    const auto count = 1 + rng() % 8;
                    for (size_t k = 0; k < count; ++k)
                        bytes.insert (bytes.begin() + (long) where++, (char) (0x80 + rng() % 128));
                    break;
                }
                default:
                {
                    // Copy a stretch of the state elsewhere (duplicated children, attributes).
                    const auto from = (size_t) (rng() % bytes.size());
                    // The length is capped at what remains after from, so the copied piece never
                    // reads past the end.
                    const auto length = std::min ((size_t) (rng() % 200), bytes.size() - from);
                    std::vector<char> piece (bytes.begin() + (long) from, bytes.begin() + (long) (from + length));
                    bytes.insert (bytes.begin() + (long) at, piece.begin(), piece.end());
                    break;
                }
            }
        }

        // Rewrites the length field at offset 4 as the size less the 8 header bytes and the
        // trailing zero, little-endian as the framework stores it: 1000 bytes give 991. Under 9
        // bytes there is no whole header to patch.
        if (keepLength && bytes.size() >= 9)
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (bytes.size() - 9));
            std::memcpy (bytes.data() + 4, &length, 4);
        }
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }

    juce::StringArray filesUnder (const juce::File& folder)
    {
        juce::StringArray names;
        // Searches recursively without following symbolic links, then sorts so that lists compare
        // in a fixed order.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFullPathName());
        names.sort (false);
        return names;
    }
}

TEST (HostStateFuzz, TruncationAtEveryOffsetNeverHurts)
{
    Rig rig;
    auto& p = rig.processor;
    const auto state = richState (p);

    // Tries every prefix from empty to whole, the last one being the undamaged state itself.
    for (size_t size = 0; size <= state.getSize(); ++size)
    {
        p.setStateInformation (state.getData(), (int) size);
        expectSane (p, "truncated");
        // An assert failing inside expectSane returns only from there, so the test stops here
        // instead of piling up failures.
        if (HasFatalFailure())
            return;
    }

    // The whole state still restores after all that.
    p.setStateInformation (state.getData(), (int) state.getSize());
    // Three, matching the mappings richState added.
    EXPECT_EQ (p.platform.midiLearn.getMappings().size(), 3u);
    EXPECT_EQ (p.platform.currentName(), "../../fuzzed");
}

TEST (HostStateFuzz, MutatedStatesRestoreToSaneValuesAndSaveAgain)
{
    Rig rig;
    auto& p = rig.processor;
    const auto state = richState (p);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    sotrand::presets::presetFolder().createDirectory();
    // This listing of the scratch home is what every later file is measured against. The preset
    // folder is created first so it exists here, and its entry is removed from both lists below.
    const auto filesBefore = filesUnder (home);

    // Cost of one undamaged load, the base that boundedLoad's ratio multiplies.
    const auto plainMs = quarne::test::plainCostMs ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); }, "undamaged state");

    std::mt19937 rng (20241213);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 15000.0;
    int rounds = 0, accepted = 0;
    // At most 4000 rounds. At least kMinRounds run whatever the clock says, and more run only
    // while the 15 s budget lasts.
    for (; rounds < 4000 && (rounds < kMinRounds || juce::Time::getMillisecondCounterHiRes() < end); ++rounds)
    {
        const auto mutated = mutate (state, rng);
        // The save taken before the load, so a changed save afterwards shows the mutated input was
        // taken in rather than refused.
        const auto before = save (p);
        boundedLoad ([&] { p.setStateInformation (mutated.getData(), (int) mutated.getSize()); }, mutated, plainMs);
        expectSane (p, "mutated");
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "state: " << mutated.toBase64Encoding();
            return;
        }

        // Whatever was accepted saves, and the save restores to the same save.
        const auto after = save (p);
        // Counted over the first kMinRounds only, so the share checked at the end does not depend
        // on machine speed.
        accepted += after != before && rounds < kMinRounds ? 1 : 0;
        boundedLoad ([&] { p.setStateInformation (after.getData(), (int) after.getSize()); }, after, plainMs);
        const auto again = save (p);
        // Printed from offset 8 with 9 bytes less, which leaves the XML text without the header
        // and the trailing zero.
        ASSERT_EQ (again, after) << "state: " << mutated.toBase64Encoding() << "\nfirst:  " << juce::String::fromUTF8 ((const char*) after.getData() + 8, (int) after.getSize() - 9)
                                   << "\nsecond: " << juce::String::fromUTF8 ((const char*) again.getData() + 8, (int) again.getSize() - 9);

        // Runs every 50th round, starting with round 0.
        if (rounds % 50 == 0)
        {
            // Preset operations on whatever name the state left never reach outside the folder.
            p.platform.currentPreset();
            p.platform.resaveCurrentUserPreset();
            // Loads by whatever name the state left, which may be one with parent-folder steps.
            p.platform.loadUserPreset (p.platform.currentName());
        }
    }

    EXPECT_GE (rounds, kMinRounds);
    EXPECT_GT (accepted, kMinRounds / 20) << "most damage is rejected, but some must get through to be cleaned";

    auto filesAfter = filesUnder (home);
    // The preset folder's entry is dropped from both lists so this check covers only other files;
    // the folder's emptiness is checked separately.
    filesAfter.removeString (sotrand::presets::presetFolder().getFullPathName()); // stays empty
    auto expected = filesBefore;
    expected.removeString (sotrand::presets::presetFolder().getFullPathName());
    for (const auto& f : filesAfter)
        EXPECT_TRUE (expected.contains (f) || f.contains ("/logs/") || f.endsWith ("settings.xml") || f.contains (".lock"))
            << "a new file: " << f;
    EXPECT_TRUE (sotrand::presets::presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST (PresetFileFuzz, MutatedPresetFilesLoadToSaneValuesOrAreRefused)
{
    Rig rig;
    auto& p = rig.processor;
    ASSERT_TRUE (sotrand::presets::presetFolder().createDirectory().wasOk());

    sotrand::presets::Preset preset;
    // The name, category, tags and description carry non-ASCII text, quotes, an ampersand and
    // angle brackets, so the file's escaping is part of what gets damaged.
    preset.name = juce::String::fromUTF8 ("Fuzz \xe2\x86\x92 Hall");
    preset.meta.category = "Vocals";
    preset.meta.tags = { "hall", juce::String::fromUTF8 ("s\xc3\xbc\xc3\x9f") };
    preset.meta.description = "A long description with \"quotes\" & <marks>.";
    for (const auto* id : kParameterIds)
        preset.values.set (id, p.parameters.getParameter (id)->convertFrom0to1 (0.37f));

    const auto original = sotrand::presets::fileForName ("Original");
    ASSERT_TRUE (sotrand::presets::writePresetFile (original, preset));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (original.loadFileAsData (bytes));

    const auto damaged = sotrand::presets::fileForName ("Damaged");
    // A file with the same name outside the preset folder, in the scratch home.
    const auto outside = quarne::test::scratchHome().getChildFile ("Damaged.quarne");

    const auto plainMs = quarne::test::plainCostMs ([&] { p.platform.loadFile (original); }, "undamaged file");

    std::mt19937 rng (20261213);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    int rounds = 0, loaded = 0;
    for (; rounds < 2000 && (rounds < kMinRounds || juce::Time::getMillisecondCounterHiRes() < end); ++rounds)
    {
        // isContainer is false because a preset file has no length header to patch.
        const auto mutated = mutate (bytes, rng, false);
        // Even rounds write inside the preset folder and odd rounds write outside it.
        const auto& file = rounds % 2 == 0 ? damaged : outside;
        ASSERT_TRUE (file.replaceWithData (mutated.getData(), mutated.getSize()));

        bool ok = false;
        boundedLoad ([&] { ok = p.platform.loadFile (file); }, mutated, plainMs);
        loaded += ok && rounds < kMinRounds ? 1 : 0;
        expectSane (p, "preset file");
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "file: " << mutated.toBase64Encoding();
            return;
        }
    }

    EXPECT_GE (rounds, kMinRounds);
    EXPECT_GT (loaded, kMinRounds / 20) << "most damage is refused, but some must get through to be cleaned";
    // Not all of the first kMinRounds may load either: some of the damage has to be refused.
    EXPECT_LT (loaded, kMinRounds);
}
