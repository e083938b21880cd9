// QUARNE.clap as a CLAP host sees it: loaded with dlopen, driven only
// through clap_entry and the CLAP extensions.

#include "AudioThreadProbe.h"
#include "CrashGuard.h"
#include "HangGuard.h"
#include "HostileXml.h"
#include "StatePadding.h"
#include "StrayBytes.h"
#include "TailCases.h"
#include "TestHost.h"

#include "services/HostStateLimit.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cstring>
#include <memory>
#include <set>

using namespace clap_test;
using namespace std::chrono_literals;

namespace
{
    // Loaded for the whole run and released before exit, as a host does: a
    // deinit from an exit handler would run after the plug-in's own statics
    // made after the load are gone.
    std::unique_ptr<Library> loadedLibrary;

    // A gtest global environment: its TearDown runs once, after the last test and while the binary
    // is still inside main. That is when the shared Library is released, so whatever its
    // destructor does happens before static destruction begins.
    struct LibraryEnvironment : ::testing::Environment
    {
        void TearDown() override { loadedLibrary.reset(); }
    };

    // Registered during static initialisation, so it exists before any test runs. gtest takes
    // ownership of the environment object. The returned pointer is never read, hence maybe_unused.
    [[maybe_unused]] auto* const libraryEnvironment = ::testing::AddGlobalTestEnvironment (new LibraryEnvironment);

    // The first call builds the Library from QUARNE_CLAP_PATH, and every later call returns that
    // same object until the environment resets it. A load that fails still leaves an object
    // behind, so it is never retried; instead each test's SetUp checks loaded().
    const Library& quarneLibrary()
    {
        if (loadedLibrary == nullptr)
            loadedLibrary = std::make_unique<Library> (QUARNE_CLAP_PATH);
        return *loadedLibrary;
    }

    // Deterministic test signals.
    float noise (int channel, std::uint32_t frame)
    {
        // Both terms are offset by one, so frame 0 and channel 0 still feed a non-zero multiplier
        // into the mix. The same channel and frame always give the same value, which lets tests
        // rebuild an expected input bit for bit.
        std::uint32_t x = (frame + 1) * 2654435761u ^ static_cast<std::uint32_t> (channel + 1) * 40503u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        // Keeps the low 16 bits and maps them to [-1, 1). For example, 0 gives -1.0, 32768 gives
        // 0.0, and 65535 gives about 0.99997.
        return static_cast<float> (x & 0xffff) / 32768.0f - 1.0f;
    }

    float tone (int channel, std::uint32_t frame)
    {
        // Amplitude 0.5, stepping 0.01 radians per frame times (channel + 1). At 48 kHz that is
        // about 76.4 Hz on channel 0 and 152.8 Hz on channel 1. Because the channels differ, a
        // swapped channel route would show up.
        return 0.5f * std::sin (0.01f * static_cast<float> (frame) * static_cast<float> (channel + 1));
    }

    // One block on the audio thread: noise at the main input, a tone at the
    // sidechain (where the block has one).
    void processNoiseWithToneKey (Host& host, AudioBlock& block, EventList* events = nullptr)
    {
        // Everything happens inside onAudioThread, so the host's per-callback thread checks see
        // these calls on its audio thread. Unlike run, the result of start_processing is not
        // checked here, and events go to the single process call.
        host.onAudioThread ([&] {
            host.plugin->start_processing (host.plugin);
            block.fillInput (noise);
            for (int ch = 0; ch < 2; ++ch)
                for (std::uint32_t i = 0; i < block.frames; ++i)
                    block.sidechain (ch)[i] = tone (ch, i);
            // The sidechain is written after fillInput and before process. So block.sidechain()
            // still holds exactly what the plug-in was handed when a test compares the output with
            // it afterwards.
            host.plugin->process (host.plugin, block.process (events));
            host.plugin->stop_processing (host.plugin);
        });
    }

    bool allFinite (const std::vector<float>& v)
    {
        // True for an empty vector. Any NaN or infinity makes it false.
        return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); });
    }

    // Each test's hosts live in `hosts` and are torn down in creation order. Whatever a host
    // recorded in violations() becomes a test failure, so protocol or thread complaints collected
    // during the test fail it even when every EXPECT passed.
    class QuarneClap : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // An ASSERT in SetUp skips the test body when the library never loaded, and it carries
            // the loader's error text into the report.
            ASSERT_TRUE (quarneLibrary().loaded()) << quarneLibrary().error();
        }

        void TearDown() override
        {
            for (auto& host : hosts)
            {
                // destroy runs before violations() is read, so complaints raised during
                // destruction are reported too.
                host->destroy();
                for (auto& v : host->violations())
                    ADD_FAILURE() << v;
            }
        }

        // The host joins `hosts` before create is tried, so even a failed create is destroyed in
        // TearDown. EXPECT rather than ASSERT records the failure but still returns the reference;
        // callers that need the plug-in then hit their own checks on host.plugin.
        Host& make (HostOptions options = {})
        {
            auto& host = *hosts.emplace_back (std::make_unique<Host> (options));
            EXPECT_TRUE (host.create (quarneLibrary()));
            return host;
        }

        // Sets plain values through the params extension while inactive.
        static void set (Host& host, const std::vector<std::pair<std::string, double>>& values)
        {
            // Ids are looked up by display name on each call. All values go at frame 0 into one
            // flush, and the output events are discarded. An ASSERT inside this void helper
            // returns from the helper, so one unknown name skips the whole flush while the test
            // carries on with a failure recorded.
            ParamTable table (host);
            EventList events;
            for (auto& [name, value] : values)
            {
                const auto id = table.id (name);
                ASSERT_NE (id, clapabi::kInvalidId) << name;
                events.param (0, id, value);
            }
            OutputEventList out;
            table.params->flush (host.plugin, events.input(), out.output());
        }

        static double value (Host& host, const std::string& name)
        {
            ParamTable table (host);
            // A sentinel: if get_value fails without writing, the failure message shows -12345
            // rather than a plausible value.
            double v = -12345.0;
            EXPECT_TRUE (table.params->get_value (host.plugin, table.id (name), &v)) << name;
            return v;
        }

        // start_processing, the given number of process calls, stop_processing,
        // all on the host's audio thread.
        static void run (Host& host, AudioBlock& block, int calls, EventList* events = nullptr,
                         OutputEventList* out = nullptr)
        {
            // Events are passed to the first process call only (i == 0), while `out` collects from
            // every call. Each call refills the same noise frames, so all blocks get identical
            // input. If start_processing fails, the ASSERT leaves only this lambda and no process
            // call is made.
            host.onAudioThread ([&] {
                ASSERT_TRUE (host.plugin->start_processing (host.plugin));
                for (int i = 0; i < calls; ++i)
                {
                    block.fillInput (noise);
                    EXPECT_EQ (host.plugin->process (host.plugin, block.process (i == 0 ? events : nullptr, out)),
                               clapabi::kProcessContinue);
                }
                host.plugin->stop_processing (host.plugin);
            });
        }

        // Held by unique_ptr so the references that make returns stay valid when the vector grows.
        std::vector<std::unique_ptr<Host>> hosts;
    };

    // `chunk` limits how many bytes the memory stream takes per write; SIZE_MAX lets the plug-in
    // write everything at once. The state extension pointer is used without a null check.
    std::vector<std::uint8_t> save (Host& host, std::size_t chunk = SIZE_MAX)
    {
        const auto* state = host.extension<clapabi::PluginState> (clapabi::kExtState);
        MemoryOutputStream out (chunk);
        EXPECT_TRUE (state->save (host.plugin, out.stream()));
        return out.data;
    }

    // A saved state with its XML text edited. The state is a JUCE binary XML
    // container: "VC2!", the text's length, the text and a terminating zero.
    std::vector<std::uint8_t> edited (const std::vector<std::uint8_t>& saved, const std::function<void (std::string&)>& edit)
    {
        // Skips the 8-byte header (4 magic bytes and the old 4-byte length) and the trailing zero.
        // `saved` must therefore hold at least 9 bytes, or these iterators cross. The old length
        // field is never read.
        std::string xml (saved.begin() + 8, saved.end() - 1);
        edit (xml);

        // The first four bytes are copied unchanged, so the magic stays whatever the plug-in
        // wrote. The length is then written least significant byte first; a 300-byte text becomes
        // 2C 01 00 00.
        std::vector<std::uint8_t> result (saved.begin(), saved.begin() + 4);
        const auto length = static_cast<std::uint32_t> (xml.size());
        for (int i = 0; i < 4; ++i)
            result.push_back (static_cast<std::uint8_t> (length >> (8 * i)));
        result.insert (result.end(), xml.begin(), xml.end());
        result.push_back (0);
        return result;
    }

    // The plug-in's host-state byte limit, converted to size_t so it compares directly with vector
    // sizes.
    constexpr auto kLimit = static_cast<std::size_t> (zelk::support::kMaxHostStateBytes);

    // A saved state grown to `bytes` bytes with elements that no state defines.
    std::vector<std::uint8_t> grownTo (const std::vector<std::uint8_t>& saved, std::size_t bytes)
    {
        // The padding goes before the last closing tag, the root's, so the new elements sit inside
        // the root. The header and terminator keep their size, so n added characters grow the
        // total by n. For example, a 2000-byte state grown to kLimit gets kLimit - 2000
        // characters, as long as emptyElements returns exactly that count. `bytes` must not be
        // smaller than saved.size(), or the unsigned difference wraps.
        return edited (saved, [&] (std::string& xml) { xml.insert (xml.rfind ("</"), quarne::test::emptyElements (bytes - saved.size())); });
    }

    // The whole vector is offered in one read. Returns the plug-in's own answer to load.
    bool load (Host& host, const std::vector<std::uint8_t>& bytes)
    {
        const auto* state = host.extension<clapabi::PluginState> (clapabi::kExtState);
        MemoryInputStream in (bytes);
        return state->load (host.plugin, in.stream());
    }

    // The lines the support log took since the watch began: the plug-in
    // keeps it beside its settings in the home folder, shared with every
    // other process, and may have rotated it meanwhile.
    class LogWatch
    {
    public:
        LogWatch() : start (sizeOf (folder() / "quarne.log")) {}

        std::string written() const
        {
            const auto log = folder() / "quarne.log";
            if (sizeOf (log) >= start)
                return readFrom (log, start);
            return readFrom (folder() / "quarne.1.log", start) + readFrom (log, 0);
        }

    private:
        static std::filesystem::path folder()
        {
            // With HOME unset, the path becomes relative to the working directory.
            const char* home = std::getenv ("HOME");
            return std::filesystem::path (home != nullptr ? home : "") / "Zelk DSP" / "QUARNE" / "logs";
        }

        static std::uintmax_t sizeOf (const std::filesystem::path& file)
        {
            std::error_code error;
            const auto size = std::filesystem::file_size (file, error);
            // A missing or unreadable file counts as size 0 instead of throwing. A log that does
            // not exist yet therefore starts the watch at offset 0.
            return error ? 0 : size;
        }

        static std::string readFrom (const std::filesystem::path& file, std::uintmax_t offset)
        {
            std::ifstream in (file, std::ios::binary);
            // A file that cannot be opened, or an offset at or past its end, yields an empty
            // string.
            in.seekg (static_cast<std::streamoff> (offset));
            return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        }

        std::uintmax_t start;
    };

    // Whether `log` holds a line of exactly this message (after its time stamp).
    bool hasLine (const std::string& log, const std::string& message)
    {
        // Needs a space before the message and a newline right after it. A message only matches as
        // the whole rest of a line, not as the start of a longer one; for example, "...: too
        // short" does not match a line reading "...: too short, retried".
        return log.find (" " + message + "\n") != std::string::npos;
    }
}

//==============================================================================
// Entry and factory

TEST_F (QuarneClap, EntryFactoryAndDescriptor)
{
    const auto& lib = quarneLibrary();
    EXPECT_EQ (lib.entry->clap_version.major, 1u);
    // Any minor version from 2 up passes; the major version must be exactly 1.
    EXPECT_GE (lib.entry->clap_version.minor, 2u);
    EXPECT_EQ (lib.entry->get_factory ("clap.no-such-factory"), nullptr);

    ASSERT_EQ (lib.factory->get_plugin_count (lib.factory), 1u);
    // Index 1 is one past the single plug-in, so it must be refused rather than read out of
    // bounds.
    EXPECT_EQ (lib.factory->get_plugin_descriptor (lib.factory, 1), nullptr);

    const auto* d = lib.factory->get_plugin_descriptor (lib.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clapabi::isCompatible (d->clap_version));
    EXPECT_STREQ (d->id, "com.zelkdsp.quarne");
    EXPECT_STREQ (d->name, "QUARNE");
    EXPECT_STREQ (d->vendor, "Zelk DSP");
    EXPECT_STREQ (d->version, "1.0.2");
    EXPECT_STREQ (d->description, "Algorithmic Space Reverb");
    // These fields only need to exist; an empty string would pass.
    for (auto* text : { d->url, d->manual_url, d->support_url })
        EXPECT_NE (text, nullptr);

    std::vector<std::string> features;
    // The features array is null-terminated. The loop also copes with a null array, which then
    // yields no features and fails the comparison below.
    for (auto* const* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);
    // Both order and content must match.
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "reverb", "stereo" }));
}

TEST_F (QuarneClap, FactoryRefusesUnknownIdsAndIncompatibleHosts)
{
    const auto& lib = quarneLibrary();
    Host host;
    // An id the factory does not offer gives no instance, so create reports failure.
    EXPECT_FALSE (host.create (lib, "com.zelkdsp.other"));

    // A host struct that claims CLAP 0.x.
    clapabi::Host old {};
    // Every callback is filled in, so a refusal can only come from the version, not from a null
    // function pointer.
    old.clap_version = { 0, 9, 0 };
    old.name = old.vendor = old.url = old.version = "";
    old.get_extension = [] (const clapabi::Host*, const char*) -> const void* { return nullptr; };
    old.request_restart = old.request_process = old.request_callback = [] (const clapabi::Host*) {};
    EXPECT_EQ (lib.factory->create_plugin (lib.factory, &old, "com.zelkdsp.quarne"), nullptr);
}

TEST_F (QuarneClap, EntryInitAndDeinitAreCounted)
{
    const auto& lib = quarneLibrary();
    // A second, balanced init/deinit pair must leave the library usable.
    ASSERT_TRUE (lib.entry->init (QUARNE_CLAP_PATH));
    lib.entry->deinit();

    auto& host = make();
    ASSERT_NE (host.plugin, nullptr);
    EXPECT_EQ (ParamTable (host).infos.size(), 38u);
}

//==============================================================================
// Life cycle

TEST_F (QuarneClap, CreateInitDestroyManyTimes)
{
    // Twenty full create/init/destroy rounds. The 2 ms pump lets queued main-thread messages run
    // between create and destroy, so each round also covers teardown with work in flight.
    for (int i = 0; i < 20; ++i)
    {
        Host host;
        ASSERT_TRUE (host.create (quarneLibrary())) << "round " << i;
        host.pump (2ms);
        host.destroy();
        EXPECT_TRUE (host.violations().empty()) << "round " << i;
    }

    // Destroyed without init.
    {
        Host host;
        // The false argument creates the plug-in without calling init, as the comment above says.
        ASSERT_TRUE (host.create (quarneLibrary(), nullptr, false));
        host.destroy();
    }

    // Several at once, destroyed out of order.
    std::vector<std::unique_ptr<Host>> alive;
    for (int i = 0; i < 4; ++i)
    {
        alive.push_back (std::make_unique<Host>());
        ASSERT_TRUE (alive.back()->create (quarneLibrary()));
    }
    // Instances 2 and 0 are destroyed explicitly while 1 and 3 stay alive. clear() then releases
    // all four Host objects.
    alive[2]->destroy();
    alive[0]->destroy();
    alive.clear();
}

TEST_F (QuarneClap, ActivatesAtCommonRatesAndBlockSizes)
{
    auto& host = make();

    // 3 rates × 4 maximum sizes gives 12 activate/deactivate cycles on one instance.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (std::uint32_t maxFrames : { 1u, 64u, 480u, 4096u })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, up to " << maxFrames << " frames");
            ASSERT_TRUE (host.plugin->activate (host.plugin, rate, 1, maxFrames));

            // Full, odd and single-frame blocks.
            for (std::uint32_t frames : { maxFrames, maxFrames / 2 + 1, 1u })
            {
                AudioBlock block (frames);
                run (host, block, 3);
                // Only the last of the three blocks is checked, since each call overwrites the
                // output buffers.
                EXPECT_TRUE (allFinite (block.output (0)) && allFinite (block.output (1)));
            }

            // CLAP needs a deactivate before the next activate at new settings.
            host.plugin->deactivate (host.plugin);
        }

    // Reactivation after a reset in the middle of processing.
    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 32, 512));
    AudioBlock block (512);
    host.onAudioThread ([&] {
        host.plugin->start_processing (host.plugin);
        host.plugin->process (host.plugin, block.process());
        // reset lands between two process calls inside one start/stop pair. The results are not
        // checked: the test needs only that no violation is recorded and that reactivation at a
        // new rate succeeds.
        host.plugin->reset (host.plugin);
        host.plugin->process (host.plugin, block.process());
        host.plugin->stop_processing (host.plugin);
    });
    host.plugin->deactivate (host.plugin);
    EXPECT_TRUE (host.plugin->activate (host.plugin, 44100.0, 32, 256));
    host.plugin->deactivate (host.plugin);
}

// The engine is built for 8 kHz to 384 kHz: outside that the plug-in is not
// activated (at once, with nothing allocated), inside it every sample stays
// finite, the Low Cut at its top included.
TEST_F (QuarneClap, ActivatesOnlyAtTheRatesTheEngineIsBuiltFor)
{
    auto& host = make();
    ParamTable table (host);

    // The pairs straddle each end: 7999 Hz is refused and 8000 Hz accepted, 384000 Hz accepted and
    // 384001 Hz refused. An infinite rate must be refused as well.
    const struct { double rate; bool activates; } cases[] {
        { 100.0, false }, { 155.0, false }, { 3900.0, false }, { 7999.0, false },
        { 8000.0, true }, { 22050.0, true }, { 384000.0, true },
        { 384001.0, false }, { 1.0e7, false }, { std::numeric_limits<double>::infinity(), false },
    };

    // An activation at a common rate, in this run: what a refused one is measured against.
    bool active = false;
    // The reference cost is measured now on this machine, from three timed activations at 48 kHz.
    // Each is preceded by a deactivate when the one before succeeded, so every timed activate
    // starts inactive.
    const auto plainMs = quarne::test::leastCostMs (3, [&] {
        if (active)
            host.plugin->deactivate (host.plugin);
    }, [&] { active = host.plugin->activate (host.plugin, 48000.0, 1, 512); }, "activate at 48 kHz");
    ASSERT_TRUE (active);
    host.plugin->deactivate (host.plugin);

    for (const auto& c : cases)
        for (double lowCut : { 80.0, 2000.0 })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, Low Cut " << lowCut << " Hz");
            // Set while inactive; each earlier case ended with a deactivate or never activated.
            set (host, { { "Low Cut", lowCut }, { "Mix", 100.0 } });

            bool activated = false;
            double grewMb = 0.0;
            // Time and peak memory are measured around the activate alone. A refused rate must
            // cost under ten plain activations and grow memory by less than 20 MB, which shows the
            // refusal comes before any allocation.
            const auto took = quarne::test::timedCall ([&] {
                grewMb = quarne::test::peakMemoryRiseMb ([&] { activated = host.plugin->activate (host.plugin, c.rate, 1, 512); });
            }, "activate");
            ASSERT_EQ (activated, c.activates);
            if (! activated)
            {
                EXPECT_LT (took.count(), 10.0 * plainMs) << "processor time in ms against " << plainMs << " at 48 kHz";
                EXPECT_LT (grewMb, 20.0);
                // A refused activation leaves nothing to deactivate.
                continue;
            }

            AudioBlock block (512);
            double level = 0.0;
            // 40 blocks of 512 frames is 20480 frames: about 0.43 s at 48 kHz and 2.56 s at 8 kHz.
            // With Mix at 100, the left channel's peak must pass 0.01.
            for (int i = 0; i < 40; ++i)
            {
                run (host, block, 1);
                ASSERT_TRUE (allFinite (block.output (0)) && allFinite (block.output (1))) << "block " << i;
                for (float x : block.output (0))
                    level = std::max (level, static_cast<double> (std::abs (x)));
            }
            EXPECT_GT (level, 0.01) << "the reverb sounds";
            host.plugin->deactivate (host.plugin);
        }
}

//==============================================================================
// Ports

TEST_F (QuarneClap, AudioAndNotePorts)
{
    auto& host = make();
    const auto* ports = host.extension<clapabi::PluginAudioPorts> (clapabi::kExtAudioPorts);
    ASSERT_NE (ports, nullptr);
    // Two inputs, main and sidechain, and one output.
    ASSERT_EQ (ports->count (host.plugin, true), 2u);
    ASSERT_EQ (ports->count (host.plugin, false), 1u);

    struct Expected { bool input; std::uint32_t index; std::uint32_t flags; clapabi::Id pair; };
    // The main input and output name each other (id 0) as in-place pairs, and the sidechain has no
    // pair. Each id equals its index.
    for (auto e : { Expected { true, 0, clapabi::kAudioPortIsMain, 0 },
                    Expected { true, 1, 0, clapabi::kInvalidId },
                    Expected { false, 0, clapabi::kAudioPortIsMain, 0 } })
    {
        SCOPED_TRACE (testing::Message() << (e.input ? "input " : "output ") << e.index);
        clapabi::AudioPortInfo info {};
        ASSERT_TRUE (ports->get (host.plugin, e.index, e.input, &info));
        EXPECT_EQ (info.id, e.index);
        EXPECT_EQ (info.flags, e.flags);
        EXPECT_EQ (info.channel_count, 2u);
        ASSERT_NE (info.port_type, nullptr);
        EXPECT_STREQ (info.port_type, clapabi::kPortStereo);
        EXPECT_EQ (info.in_place_pair, e.pair);
        EXPECT_GT (std::strlen (info.name), 0u);
    }

    clapabi::AudioPortInfo none {};
    // Both indices are one past the last port of their direction.
    EXPECT_FALSE (ports->get (host.plugin, 2, true, &none));
    EXPECT_FALSE (ports->get (host.plugin, 1, false, &none));

    const auto* notes = host.extension<clapabi::PluginNotePorts> (clapabi::kExtNotePorts);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (host.plugin, true), 1u);
    EXPECT_EQ (notes->count (host.plugin, false), 0u);
    clapabi::NotePortInfo note {};
    ASSERT_TRUE (notes->get (host.plugin, 0, true, &note));
    // MIDI must be among the supported dialects, and also the preferred one.
    EXPECT_NE (note.supported_dialects & clapabi::kNoteDialectMidi, 0u);
    EXPECT_EQ (note.preferred_dialect, clapabi::kNoteDialectMidi);
}

//==============================================================================
// Audio

// Mix 0 is the dry signal exactly, so the routing can be checked bit for bit.
TEST_F (QuarneClap, DryPathIsExactInPlaceAndOutOfPlace)
{
    for (bool inPlace : { false, true })
    {
        SCOPED_TRACE (inPlace ? "in place" : "out of place");
        auto& host = make();
        // A fresh instance per mode, with Mix set to 0 before activation so the very first block
        // is already dry.
        set (host, { { "Mix", 0.0 } });
        ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 256));

        AudioBlock block (256, AudioBlock::Sidechain::connected, inPlace);
        host.onAudioThread ([&] {
            host.plugin->start_processing (host.plugin);
            for (int i = 0; i < 8; ++i)
            {
                // Each block continues the noise stream at frame 256 × i, so the blocks differ;
                // block 2 uses frames 512 to 767.
                block.fillInput ([i] (int c, std::uint32_t f) { return noise (c, f + 256u * static_cast<std::uint32_t> (i)); });
                // Copied before process: in place, the plug-in writes its output into the same
                // buffers the input came from.
                const auto expected = std::array { block.input (0), block.input (1) };
                host.plugin->process (host.plugin, block.process());
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ (block.output (c), expected[static_cast<std::size_t> (c)]) << "block " << i << ", channel " << c;
            }
            host.plugin->stop_processing (host.plugin);
        });
        host.plugin->deactivate (host.plugin);
    }
}

// "Duck Listen" plays the ducking key, so the output shows which key the
// processor received for each way a host can hand over (or not) the sidechain.
TEST_F (QuarneClap, SidechainReachesTheProcessorOnlyWhenConnected)
{
    enum class Key { sidechain, mainInput };
    struct Case { const char* name; AudioBlock::Sidechain mode; bool deactivatePort; Key expected; };

    for (auto c : { Case { "connected", AudioBlock::Sidechain::connected, false, Key::sidechain },
                    Case { "port not passed", AudioBlock::Sidechain::none, false, Key::mainInput },
                    Case { "port without buffers", AudioBlock::Sidechain::nullData, false, Key::mainInput },
                    Case { "port deactivated", AudioBlock::Sidechain::connected, true, Key::mainInput } })
    {
        SCOPED_TRACE (c.name);
        auto& host = make();
        // Mix 0 removes the reverb and Duck Listen puts the key on the output, so the output is
        // the key itself. Duck Key is set to 1 in every case.
        set (host, { { "Mix", 0.0 }, { "Duck Listen", 1.0 }, { "Duck Key", 1.0 } });

        if (c.deactivatePort)
        {
            const auto* activation = host.extension<clapabi::PluginAudioPortsActivation> (clapabi::kExtAudioPortsActivation);
            ASSERT_NE (activation, nullptr);
            // The main input must refuse deactivation. The final 32 is the sample size in bits the
            // host would use for the port.
            EXPECT_FALSE (activation->set_active (host.plugin, true, 0, false, 32)) << "the main input stays on";
            // Done before activate, so the port's off state is in place when processing starts.
            ASSERT_TRUE (activation->set_active (host.plugin, true, 1, false, 32));
        }

        ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 512));
        AudioBlock block (512, c.mode);
        processNoiseWithToneKey (host, block);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (block.output (ch), c.expected == Key::sidechain ? block.sidechain (ch) : block.input (ch)) << "channel " << ch;

        host.plugin->deactivate (host.plugin);
    }
}

// A parameter event takes effect at its own frame: before it the block is
// dry, from it the listened key, and dry again after the event that ends it.
TEST_F (QuarneClap, ParameterEventsLandOnTheirFrame)
{
    struct Case { std::uint32_t on; std::uint32_t off; };

    // {0,512} sends no off event and listens for the whole block; {1,2} listens at frame 1 only;
    // {100,511} turns off at the last frame.
    for (auto c : { Case { 0, 512 }, Case { 1, 2 }, Case { 300, 400 }, Case { 100, 511 } })
    {
        SCOPED_TRACE (testing::Message() << "listen from " << c.on << " to " << c.off);
        auto& host = make();
        set (host, { { "Mix", 0.0 }, { "Duck Key", 1.0 } });
        const auto listen = ParamTable (host).id ("Duck Listen");
        ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 512));

        AudioBlock block (512, AudioBlock::Sidechain::connected);
        EventList events;
        events.param (c.on, listen, 1.0);
        // An off frame at or beyond the block length is not sent, which is why the value stays 1
        // at the end.
        if (c.off < block.frames)
            events.param (c.off, listen, 0.0);

        processNoiseWithToneKey (host, block, &events);

        for (int ch = 0; ch < 2; ++ch)
            for (std::uint32_t i = 0; i < block.frames; ++i)
            {
                // A half-open interval: listening starts at the on frame and stops at the off
                // frame itself.
                const bool listening = i >= c.on && i < c.off;
                const float expected = listening ? block.sidechain (ch)[i] : block.input (ch)[i];
                ASSERT_EQ (block.output (ch)[i], expected) << "channel " << ch << ", frame " << i;
            }

        // The parameter ends the block at the last value its events set.
        EXPECT_EQ (value (host, "Duck Listen"), c.off < block.frames ? 0.0 : 1.0);
        host.plugin->deactivate (host.plugin);
    }
}

TEST_F (QuarneClap, ProcessNeitherAllocatesNorLocks)
{
    auto& host = make();
    ParamTable table (host);
    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 512));

    AudioBlock block (512, AudioBlock::Sidechain::connected);
    EventList midiOnly, withParams;
    for (std::uint32_t t = 0; t < 512; t += 64)
    {
        // Controller 7 every 64 frames, valued t/8: 0, 8, up to 56 at frame 448.
        midiOnly.midi (t, 0xb0, 7, static_cast<std::uint8_t> (t / 8));
        withParams.midi (t, 0xb0, 7, static_cast<std::uint8_t> (t / 8));
        // Decay runs from 1.0 at frame 0 to 5.48 at frame 448.
        withParams.param (t, table.id ("Decay"), 1.0 + t / 100.0);
    }
    OutputEventList out;

    host.onAudioThread ([&] {
        host.plugin->start_processing (host.plugin);
        // Warm up: the first blocks may settle lazily-built state.
        for (int i = 0; i < 4; ++i)
            host.plugin->process (host.plugin, block.process());

        for (auto* events : { &midiOnly, &withParams })
        {
            // The process struct is built before the probe starts, so the test's own setup is not
            // counted. The same struct is then processed eight times.
            const auto* proc = block.process (events, &out);
            quarne::test::ProbeCounts counts;
            {
                quarne::test::AudioThreadProbe probe;
                for (int i = 0; i < 8; ++i)
                    host.plugin->process (host.plugin, proc);
                // Counts are read while the probe is still in scope.
                counts = probe.counts();
            }
            EXPECT_EQ (counts.allocations, 0u);
            // Parameter changes go through JUCE's listener lists, which lock.
            if (events == &midiOnly)
            {
                // Only the MIDI-only pass must be free of locks.
                EXPECT_EQ (counts.locks, 0u);
            }
        }
        host.plugin->stop_processing (host.plugin);
    });

    // Host changes are never echoed back as if the user had made them.
    EXPECT_TRUE (out.records().empty());
    host.plugin->deactivate (host.plugin);
}

//==============================================================================
// Parameters

TEST_F (QuarneClap, ParameterInfoIsCompleteAndConsistent)
{
    auto& host = make();
    ParamTable table (host);
    ASSERT_NE (table.params, nullptr);
    ASSERT_EQ (table.params->count (host.plugin), 38u);
    ASSERT_EQ (table.infos.size(), 38u);

    // Sets catch duplicate ids or names, since their sizes must still be 38 at the end.
    std::set<clapabi::Id> ids;
    std::set<std::string> names;
    int bypassCount = 0;

    for (auto& info : table.infos)
    {
        SCOPED_TRACE (info.name);
        EXPECT_NE (info.id, clapabi::kInvalidId);
        ids.insert (info.id);
        names.insert (info.name);
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_LT (info.min_value, info.max_value);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);
        EXPECT_NE (info.flags & clapabi::kParamIsAutomatable, 0u);
        EXPECT_EQ (info.flags & (clapabi::kParamIsReadonly | clapabi::kParamIsHidden), 0u);

        if ((info.flags & clapabi::kParamIsEnum) != 0)
        {
            // An enum must also be stepped, and a stepped range must start and end on whole
            // numbers.
            EXPECT_NE (info.flags & clapabi::kParamIsStepped, 0u);
        }

        if ((info.flags & clapabi::kParamIsStepped) != 0)
        {
            EXPECT_EQ (info.min_value, std::round (info.min_value));
            EXPECT_EQ (info.max_value, std::round (info.max_value));
        }

        if ((info.flags & clapabi::kParamIsBypass) != 0)
        {
            ++bypassCount;
            EXPECT_STREQ (info.name, "Bypass");
            EXPECT_NE (info.flags & clapabi::kParamIsStepped, 0u);
            EXPECT_EQ (info.min_value, 0.0);
            EXPECT_EQ (info.max_value, 1.0);
        }

        // A fresh instance stands at its defaults.
        double v = -1.0;
        ASSERT_TRUE (table.params->get_value (host.plugin, info.id, &v));
        // Tolerance is a millionth of the range; for 0..100 that is 1e-4.
        EXPECT_NEAR (v, info.default_value, 1e-6 * (info.max_value - info.min_value));
    }

    EXPECT_EQ (ids.size(), 38u);
    EXPECT_EQ (names.size(), 38u);
    EXPECT_EQ (bypassCount, 1);

    clapabi::ParamInfo none {};
    // Index 38 is one past the last parameter.
    EXPECT_FALSE (table.params->get_info (host.plugin, 38, &none));

    // Ids that are not ours.
    double v = 0.0;
    char text[64];
    EXPECT_FALSE (table.params->get_value (host.plugin, clapabi::kInvalidId, &v));
    // 12345 is an id no parameter uses, in both directions of conversion.
    EXPECT_FALSE (table.params->value_to_text (host.plugin, 12345u, 0.0, text, sizeof (text)));
    EXPECT_FALSE (table.params->text_to_value (host.plugin, 12345u, "1", &v));
}

// Automation and saved projects refer to these numbers: they must never change.
TEST_F (QuarneClap, ParameterIdsAreStable)
{
    auto& host = make();
    ParamTable table (host);

    const std::vector<std::pair<const char*, clapabi::Id>> expected {
        { "Active", 1500879151u },      { "Bypass", 1573592237u },      { "Quality", 450187302u },
        { "Input", 2044227451u },       { "Mix Lock", 1360579726u },    { "Source", 466561496u },
        { "Space", 894689925u },        { "Morph", 1416239749u },       { "Algorithm", 1319719486u },
        { "Decay", 1393943901u },       { "Pre-Delay", 617071753u },    { "Size", 597743964u },
        { "Density", 1924728219u },     { "Freeze", 818349986u },       { "Reverse", 558918661u },
        { "Pre-Delay Sync", 159043482u }, { "Mod Rate", 1612592425u },  { "Mod Depth", 588026988u },
        { "Warp", 251296431u },         { "Feedback", 914662914u },     { "Mod Sync", 2113252788u },
        { "Bloom", 1693359836u },       { "Shimmer", 304355316u },      { "Low Cut", 1912456487u },
        { "High Cut", 945552491u },     { "Low Multiply", 207193835u }, { "Mud Guard", 87276434u },
        { "Dark", 1584884037u },        { "Air", 858933783u },          { "EQ Position", 788812819u },
        { "Duck", 993145720u },         { "Gate", 375450386u },         { "Duck Listen", 1854145763u },
        { "Duck Key", 1980481543u },    { "Mix", 1469012833u },         { "Width", 361197087u },
        { "Kill Dry", 1846963010u },    { "Layers", 263688543u },
    };

    ASSERT_EQ (table.infos.size(), expected.size());
    // Order matters too: the info at each index must carry the expected name and id.
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_STREQ (table.infos[i].name, expected[i].first);
        EXPECT_EQ (table.infos[i].id, expected[i].second) << expected[i].first;
    }
}

// value -> text -> value -> text is stable for every parameter, across its range.
TEST_F (QuarneClap, ValueTextRoundTrip)
{
    auto& host = make();
    ParamTable table (host);

    for (auto& info : table.infos)
    {
        SCOPED_TRACE (info.name);
        const bool stepped = (info.flags & clapabi::kParamIsStepped) != 0;

        std::vector<double> probes;
        // Stepped parameters are tried at every whole value. Continuous ones are tried at nine
        // evenly spaced points; for 0..100 those are 0, 12.5, …, 100.
        if (stepped)
            for (double v = info.min_value; v <= info.max_value; v += 1.0)
                probes.push_back (v);
        else
            for (int i = 0; i <= 8; ++i)
                probes.push_back (info.min_value + (info.max_value - info.min_value) * i / 8.0);
        probes.push_back (info.default_value);

        for (double v : probes)
        {
            char first[256] {}, second[256] {};
            ASSERT_TRUE (table.params->value_to_text (host.plugin, info.id, v, first, sizeof (first))) << v;
            EXPECT_GT (std::strlen (first), 0u) << v;

            double parsed = -1.0;
            ASSERT_TRUE (table.params->text_to_value (host.plugin, info.id, first, &parsed)) << first;
            EXPECT_GE (parsed, info.min_value);
            EXPECT_LE (parsed, info.max_value);
            if (stepped)
            {
                // Stepped values must come back exactly. Continuous ones only need text that is
                // stable after one round, since the text may round the value.
                EXPECT_EQ (parsed, v) << first;
            }

            ASSERT_TRUE (table.params->value_to_text (host.plugin, info.id, parsed, second, sizeof (second)));
            EXPECT_STREQ (first, second) << "from " << v << " back " << parsed;
        }

        // A small buffer gets a shortened, terminated text.
        char tiny[4];
        // Filled with 'x', so only a terminator the plug-in writes can end the text within the
        // four bytes.
        std::memset (tiny, 'x', sizeof (tiny));
        ASSERT_TRUE (table.params->value_to_text (host.plugin, info.id, info.default_value, tiny, sizeof (tiny)));
        EXPECT_LT (std::strlen (tiny), sizeof (tiny));
    }
}

// Text that is not UTF-8 is refused before anything reads it, on every
// parameter, and the value asked for is left as it was.
TEST_F (QuarneClap, TextThatIsNotUtf8IsRefused)
{
    auto& host = make();
    ParamTable table (host);

    const struct { const char* name; const char* text; } bad[] {
        { "a lead byte alone", "\xc3" },
        { "a sequence cut off", "12\xe2\x82" },
        { "a four-byte sequence cut off", "5 \xf0\x9f\x98" },
        { "a stray continuation byte", "\x80" "5" },
        { "a byte that is never UTF-8", "5\xff" },
        { "an overlong form", "\xc0\xaf" },
        { "a surrogate", "1\xed\xa0\x80" },
        { "above U+10FFFF", "\xf4\x90\x80\x80" },
    };

    // Every case is tried on every parameter.
    for (const auto& info : table.infos)
        for (const auto& c : bad)
        {
            double v = -12345.0;
            EXPECT_FALSE (table.params->text_to_value (host.plugin, info.id, c.text, &v)) << info.name << ", " << c.name;
            // Refusal must leave the output value untouched.
            EXPECT_EQ (v, -12345.0) << info.name << ", " << c.name;
        }

    // Text in UTF-8 beyond ASCII is still read.
    double v = 0.0;
    // A valid multi-byte sequence sits between the number and the unit. The unit scales 1.5 to
    // 1500 Hz.
    ASSERT_TRUE (table.params->text_to_value (host.plugin, table.id ("Low Cut"), "1.5\xc2\xa0kHz", &v));
    EXPECT_NEAR (v, 1500.0, 1e-3);
}

// NaN is no value: the parameter keeps the one it had. An infinity, like a
// huge number, takes the nearer end of the range. The same on every way a
// value comes in: flush, events in process, and value_to_text.
TEST_F (QuarneClap, NonFiniteHostValuesKeepTheValueOrTakeTheEnd)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct { const char* name; double before; } params[] {
        { "Decay", 7.5 }, { "Mix", 55.0 }, { "Low Cut", 300.0 }, { "Freeze", 1.0 }, { "Algorithm", 4.0 },
    };
    enum class Expect { kept, top, bottom };
    const struct { double value; Expect expect; } values[] {
        { nan, Expect::kept }, { -nan, Expect::kept }, { inf, Expect::top }, { -inf, Expect::bottom },
        { 1e300, Expect::top }, { -1e300, Expect::bottom },
    };

    auto& host = make();
    ParamTable table (host);
    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 256));
    AudioBlock block (256);

    // 2 paths × 5 parameters × 6 values gives 60 cases on one instance.
    for (bool inProcess : { false, true })
        for (const auto& p : params)
            for (const auto& v : values)
            {
                SCOPED_TRACE (testing::Message() << p.name << " = " << v.value << (inProcess ? " in process" : " in flush"));
                const auto* info = table.byName (p.name);
                ASSERT_NE (info, nullptr);

                EventList events;
                // A known value at frame 0, then the tested one at frame 10. "Kept" thus means the
                // frame-0 value, whatever an earlier case left.
                events.param (0, info->id, p.before);
                events.param (10, info->id, v.value);
                if (inProcess)
                {
                    // In process, the events go to the single block's call, and its output must
                    // stay finite as well.
                    run (host, block, 1, &events);
                    EXPECT_TRUE (allFinite (block.output (0)) && allFinite (block.output (1)));
                }
                else
                {
                    OutputEventList out;
                    // The instance is active here, so flush is called on the audio thread.
                    host.onAudioThread ([&] { table.params->flush (host.plugin, events.input(), out.output()); });
                }

                const double expected = v.expect == Expect::kept ? p.before : v.expect == Expect::top ? info->max_value : info->min_value;
                // Tolerance is 1e-4 of the range.
                EXPECT_NEAR (value (host, p.name), expected, 1e-4 * (info->max_value - info->min_value));
            }

    host.plugin->deactivate (host.plugin);

    for (const auto& p : params)
    {
        SCOPED_TRACE (p.name);
        const auto* info = table.byName (p.name);
        ASSERT_NE (info, nullptr);
        const auto textOf = [&] (double plain) {
            char text[64] {};
            EXPECT_TRUE (table.params->value_to_text (host.plugin, info->id, plain, text, sizeof (text))) << plain;
            return std::string (text);
        };

        char text[64] = "untouched";
        // NaN has no text: the call fails and the buffer keeps its old contents.
        EXPECT_FALSE (table.params->value_to_text (host.plugin, info->id, nan, text, sizeof (text)));
        EXPECT_STREQ (text, "untouched");
        // An infinity reads like the matching end of the range.
        EXPECT_EQ (textOf (inf), textOf (info->max_value));
        EXPECT_EQ (textOf (-inf), textOf (info->min_value));
    }
}

TEST_F (QuarneClap, FlushAppliesHostValuesWithoutEchoingThem)
{
    auto& host = make();
    ParamTable table (host);

    EventList events;
    events.param (0, table.id ("Decay"), 7.5);
    events.param (0, table.id ("Algorithm"), 4.0);
    events.param (0, table.id ("Freeze"), 1.0);
    // Clamped to Width's top, 150.
    events.param (0, table.id ("Width"), 1000.0);                   // clamped to the range
    // Mix stays at its default of 30.
    events.param (0, table.id ("Mix"), 55.0, 1234);                  // another event space: ignored
    events.param (0, 777u, 1.0);                                    // not ours: ignored

    OutputEventList out;
    table.params->flush (host.plugin, events.input(), out.output());

    EXPECT_NEAR (value (host, "Decay"), 7.5, 1e-4);
    EXPECT_EQ (value (host, "Algorithm"), 4.0);
    EXPECT_EQ (value (host, "Freeze"), 1.0);
    EXPECT_EQ (value (host, "Width"), 150.0);
    EXPECT_NEAR (value (host, "Mix"), 30.0, 1e-4);

    // Lets any deferred main-thread work run before checking that nothing was echoed and no rescan
    // was asked for.
    host.pump (100ms);
    OutputEventList later;
    EventList nothing;
    table.params->flush (host.plugin, nothing.input(), later.output());
    EXPECT_TRUE (out.records().empty());
    EXPECT_TRUE (later.records().empty());
    EXPECT_EQ (host.rescans, 0);
}

// A change the plug-in makes itself (here a learnt MIDI controller, applied
// on the message thread inside a gesture) reaches the host as output events.
TEST_F (QuarneClap, PluginMadeChangesReachTheHostAsEvents)
{
    // Bind controller 7 to "mix"; controller 120 cannot be learnt and must
    // not survive a restore.
    auto& source = make();
    const auto plain = save (source);
    // edited needs the 8-byte header and a terminator, so at least 9 bytes.
    ASSERT_GT (plain.size(), 9u);
    const auto learnt = edited (plain, [] (std::string& xml)
    {
        const std::string map = "<MIDI><CC cc=\"7\" param=\"mix\"/><CC cc=\"120\" param=\"decay\"/></MIDI>";
        // Replaces an empty MIDI element if one exists; otherwise the map is added just before the
        // root's closing tag.
        if (const auto empty = xml.find ("<MIDI/>"); empty != std::string::npos)
            xml.replace (empty, 7, map);
        else
            xml.insert (xml.rfind ("</QUARNE>"), map);
    });

    auto& host = make();
    ASSERT_TRUE (load (host, learnt));

    const auto kept = save (host);
    const std::string keptText (kept.begin(), kept.end());
    // The re-saved state keeps controller 7 and drops 120.
    EXPECT_NE (keptText.find ("cc=\"7\""), std::string::npos);
    EXPECT_EQ (keptText.find ("cc=\"120\""), std::string::npos) << "controller 120 cannot be learnt";

    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 256));
    const auto mix = ParamTable (host).id ("Mix");
    // The request count before the controller, so only a new request counts.
    const int flushesBefore = host.flushRequests;

    EventList controller;
    // CC 7 at 127, the top of the controller's range, which should drive Mix to its maximum of
    // 100.
    controller.midi (10, 0xb0, 7, 127);
    AudioBlock block (256);
    run (host, block, 1, &controller);

    // The message thread applies it; the plug-in asks the host to flush.
    EXPECT_TRUE (host.pumpUntil ([&] { return host.flushRequests > flushesBefore; }));

    OutputEventList out;
    // This second block collects what the plug-in sends for the change it made.
    run (host, block, 1, nullptr, &out);

    std::vector<std::uint16_t> types;
    for (auto& r : out.records())
        if (r.param == mix)
            types.push_back (r.type);
    // Exactly one gesture-begin, value, gesture-end sequence for Mix, in that order.
    EXPECT_EQ (types, (std::vector<std::uint16_t> { clapabi::kEventParamGestureBegin, clapabi::kEventParamValue,
                                                    clapabi::kEventParamGestureEnd }));
    for (auto& r : out.records())
    {
        if (r.type == clapabi::kEventParamValue)
        {
            EXPECT_EQ (r.value, 100.0);
        }
    }

    EXPECT_EQ (value (host, "Mix"), 100.0);
    host.plugin->deactivate (host.plugin);
}

//==============================================================================
// State

// Save, load into a fresh instance, save again: the same bytes and values,
// whether the streams move everything at once or one byte at a time.
TEST_F (QuarneClap, StateRoundTripIsExact)
{
    // Whole writes, one byte at a time, and an odd chunk of 7. Both streams use the same chunk.
    for (std::size_t chunk : { SIZE_MAX, std::size_t (1), std::size_t (7) })
    {
        SCOPED_TRACE (testing::Message() << "chunk " << chunk);
        auto& a = make();
        set (a, { { "Decay", 12.25 }, { "Space", 2.0 }, { "Algorithm", 11.0 }, { "Mix", 64.0 },
                  { "Low Cut", 250.0 }, { "Shimmer", 2.0 }, { "Duck Key", 1.0 }, { "Bypass", 1.0 } });
        const auto saved = save (a, chunk);
        ASSERT_FALSE (saved.empty());

        auto& b = make();
        const auto* state = b.extension<clapabi::PluginState> (clapabi::kExtState);
        MemoryInputStream in (saved, chunk);
        ASSERT_TRUE (state->load (b.plugin, in.stream()));
        // A load must ask the host to re-read values.
        EXPECT_GE (b.rescans, 1);
        EXPECT_NE (b.rescanFlags & clapabi::kParamRescanValues, 0u);

        // The bytes must be identical, not just equivalent.
        EXPECT_EQ (save (b, chunk), saved);
        EXPECT_EQ (ParamTable (b).values (b), ParamTable (a).values (a));
    }
}

// A damaged stream is refused and the instance keeps everything it had.
// A state from another version or a damaged project: unknown parameters ride
// along untouched, values that are not numbers fall back to the defaults.
TEST_F (QuarneClap, ForeignAndDirtyStatesAreKeptAndCleaned)
{
    auto& source = make();
    set (source, { { "Decay", 6.0 }, { "Width", 120.0 } });
    const auto clean = save (source);
    const auto dirty = edited (clean, [] (std::string& xml)
    {
        // The saved decay's value becomes "nan", and an unknown parameter is added before the
        // first PARAM element. If the ASSERT fails, it leaves only this lambda.
        const auto decay = xml.find ("id=\"decay\"");
        ASSERT_NE (decay, std::string::npos);
        // +7 skips past value=".
        const auto value = xml.find ("value=\"", decay) + 7;
        xml.replace (value, xml.find ('"', value) - value, "nan");
        xml.insert (xml.find ("<PARAM"), "<PARAM id=\"future\" value=\"0.25\"/>");
    });

    // Grown to the limit with elements no state defines: still a state, read
    // at once, and what it does not define is not kept.
    const auto atLimit = grownTo (dirty, kLimit);
    ASSERT_EQ (atLimit.size(), kLimit);

    // No dearer per byte than the plain state it was grown from, in this run.
    auto& host = make();
    // The reference: what loading the clean state costs right now.
    const auto plainMs = quarne::test::plainCostMs ([&] { load (host, clean); }, "the plain state");
    bool loaded = false;
    const auto took = quarne::test::timedCall ([&] { loaded = load (host, atLimit); }, "state at the limit");
    ASSERT_TRUE (loaded);
    // Budget is the plain cost scaled by the size ratio, with a factor of 2.
    EXPECT_LT (took.count(), quarne::test::costLimitMs (plainMs, clean.size(), atLimit.size(), 2.0))
        << "processor time in ms against " << plainMs << " for " << clean.size() << " plain bytes";
    // 2.5 is Decay's default, the one the NaN falls back to.
    EXPECT_NEAR (value (host, "Decay"), 2.5, 1e-4) << "NaN takes the default";
    EXPECT_NEAR (value (host, "Width"), 120.0, 1e-3);

    const auto again = save (host);
    const std::string text (again.begin(), again.end());
    EXPECT_NE (text.find ("id=\"future\""), std::string::npos) << "an unknown parameter survives";
    EXPECT_EQ (text.find ("nan"), std::string::npos);
    // The padding elements are dropped on load and not written back.
    EXPECT_EQ (text.find ("<x/>"), std::string::npos);

    auto& fresh = make();
    ASSERT_TRUE (load (fresh, again));
    // A second round gives the same bytes, so the cleaned state is stable.
    EXPECT_EQ (save (fresh), again);
}

TEST_F (QuarneClap, DamagedStateIsRefusedAndChangesNothing)
{
    auto& source = make();
    set (source, { { "Decay", 40.0 }, { "Mix", 80.0 } });
    const auto good = save (source);
    ASSERT_GT (good.size(), 16u);

    // Each refusal leaves its reason in the log, as the other format's does.
    const auto ignored = [] (const std::string& size, const std::string& reason)
    {
        // The exact wording hasLine must find after the time stamp.
        return "Host state ignored (" + size + "): " + reason;
    };
    const auto overTheLimit = ignored ("over " + std::to_string (kLimit) + " bytes", "larger than any state");
    const auto failAfter = good.size() / 3;
    // The stream hands out 64 bytes per read, so the failure is seen at the next multiple of 64.
    // For example, a 1000-byte state fails after 333, and 384 bytes read is logged.
    const auto readBeforeFailing = (failAfter + 63) / 64 * 64; // read 64 bytes at a time

    struct Case { const char* name; std::vector<std::uint8_t> bytes; std::int64_t failAfter; std::string logged; };
    // Each case carries the bytes, a byte count after which the stream fails (-1 for none), and
    // the log line it must produce.
    std::vector<Case> cases {
        { "empty", {}, -1, ignored ("0 bytes", "too short") },
        { "not a state", std::vector<std::uint8_t> (300, 0x5a), -1, ignored ("300 bytes", "not a state of this plug-in") },
        { "truncated", std::vector<std::uint8_t> (good.begin(), good.begin() + static_cast<long> (good.size() / 2)), -1,
          ignored (std::to_string (good.size() / 2) + " bytes", "no XML") },
        { "read error", good, static_cast<std::int64_t> (failAfter),
          ignored (std::to_string (readBeforeFailing) + " bytes read", "the host's stream failed") },
        // Larger than any state: the stream is read no further than one byte
        // past the limit, and nothing is parsed.
        { "one byte over the limit", grownTo (good, kLimit + 1), -1, overTheLimit },
        { "60 MB of empty elements", grownTo (good, 60'000'000), -1, overTheLimit },
        { "a 60 MB attribute value", edited (good, [] (std::string& xml) { xml.insert (xml.rfind ("</"), "<x v=\"" + std::string (60'000'000, 'a') + "\"/>"); }), -1,
          overTheLimit },
        // A binary attribute claiming a block larger than memory.
        { "a binary attribute", edited (good, [] (std::string& xml) { xml.insert (xml.rfind ("</"), "<PARAM id=\"decay\" base64:v=\"-1.\"/>"); }), -1,
          "Host state ignored: <PARAM> has binary or too many attributes" },
        { "another plug-in's state", edited (good, [] (std::string& xml) {
              // Renames the root element's closing and opening tags to OTHER. 9 and 7 are the
              // lengths of the tags replaced.
              xml.replace (xml.rfind ("</QUARNE>"), 9, "</OTHER>");
              xml.replace (xml.find ("<QUARNE"), 7, "<OTHER");
          }), -1,
          "Host state ignored: root element <OTHER>" },
    };

    // A good state at the limit, loaded in this run: what a refusal is
    // measured against (the host may hand over every byte up to it first).
    auto& plainTarget = make();
    const auto goodAtLimit = grownTo (good, kLimit);
    // The host may hand over every byte up to the limit before a refusal is possible. So the
    // reference is a good state that size, timed three times.
    const auto plainMs = quarne::test::plainCostMs ([&] { EXPECT_TRUE (load (plainTarget, goodAtLimit)); }, "a good state at the limit", 3);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& target = make();
        set (target, { { "Decay", 3.0 }, { "Width", 50.0 } });
        const auto before = save (target);
        const auto valuesBefore = ParamTable (target).values (target);

        const auto* state = target.extension<clapabi::PluginState> (clapabi::kExtState);
        // 64-byte reads, failing after c.failAfter bytes when that is not -1.
        MemoryInputStream in (c.bytes, 64, c.failAfter);
        bool loaded = true;
        std::chrono::duration<double, std::milli> took {};
        // Built before the load, so only the lines this load writes are examined.
        const LogWatch log;
        const auto memory = quarne::test::peakMemoryRiseMb ([&]
        {
            took = quarne::test::timedCall ([&] { loaded = state->load (target.plugin, in.stream()); }, c.name);
        });
        EXPECT_FALSE (loaded);
        EXPECT_TRUE (hasLine (log.written(), c.logged)) << "no line \"" << c.logged << "\" in what the log took:\n"
                                                        << log.written().substr (0, 2000);
        EXPECT_LT (took.count(), 20.0 * plainMs) << "processor time in ms against " << plainMs << " for a good state at the limit";
        // The 60 MB cases must not be buffered whole.
        EXPECT_LT (memory, 32.0) << "peak memory growth in MB";
        // Reading stops at most one byte past the limit, the byte that proves the state is too
        // large.
        EXPECT_LE (in.bytesRead(), kLimit + 1);
        // Deferred work runs before the instance is inspected, so a late change would show.
        target.pump (50ms);

        EXPECT_EQ (ParamTable (target).values (target), valuesBefore);
        EXPECT_EQ (save (target), before);
        EXPECT_EQ (target.rescans, 0);
    }

    // A stream that stops accepting bytes makes save fail.
    const auto* state = source.extension<clapabi::PluginState> (clapabi::kExtState);
    // A stream that stops accepting bytes partway through; save must report failure.
    MemoryOutputStream broken (64, 100);
    EXPECT_FALSE (state->save (source.plugin, broken.stream()));
}

// Bytes that are no UTF-8 anywhere in a saved state: the load is refused at
// once and the instance keeps everything it had.
TEST_F (QuarneClap, StrayBytesInAStateAreRefusedAtOnce)
{
    auto& source = make();
    set (source, { { "Decay", 40.0 }, { "Mix", 80.0 }, { "Morph", 30.0 } });
    const auto good = save (source);

    auto& plainTarget = make();
    const auto plainMs = quarne::test::plainCostMs ([&] { load (plainTarget, good); }, "the good state");

    auto& target = make();
    set (target, { { "Decay", 3.0 }, { "Width", 50.0 } });
    const auto before = save (target);
    const auto valuesBefore = ParamTable (target).values (target);

    int loads = 0;
    // Every stray byte sequence is tried at every insertion point, each on the same target.
    for (const auto& at : quarne::test::stateInsertionPoints())
        for (const auto& stray : quarne::test::strayByteTable())
        {
            const auto what = std::string (stray.what) + ", " + at.what;
            const auto damaged = edited (good, [&] (std::string& xml)
            {
                xml = quarne::test::insertStrayBytes (xml, at, stray.bytes);
                // An empty result from the helper fails this case but the load is still attempted.
                ASSERT_FALSE (xml.empty()) << what;
            });

            bool loaded = true;
            const auto took = quarne::test::timedCall ([&] { loaded = load (target, damaged); }, what);
            EXPECT_FALSE (loaded) << what;
            EXPECT_LT (took.count(), 20.0 * plainMs) << what << ": processor time in ms against " << plainMs << " for the good state";
            ++loads;
        }

    target.pump (50ms);
    EXPECT_EQ (ParamTable (target).values (target), valuesBefore);
    EXPECT_EQ (save (target), before);
    EXPECT_EQ (target.rescans, 0);
    // More than 80 loads shows both tables were populated.
    EXPECT_GT (loads, 80);
}

// XML that the framework's parser reads otherwise than the plug-in's gate (a
// document type ended at its first '>', entities that expand forever,
// references to no character, markup hidden inside tags): refused at once,
// and the instance keeps everything it had.
TEST_F (QuarneClap, HostileXmlStatesAreRefusedAtOnce)
{
    auto& target = make();
    set (target, { { "Decay", 3.0 }, { "Width", 50.0 } });
    const auto good = save (target);
    const auto valuesBefore = ParamTable (target).values (target);
    auto& plainTarget = make();
    const auto plainMs = quarne::test::plainCostMs ([&] { load (plainTarget, good); }, "the good state");

    for (const auto& h : quarne::test::hostileXmlTable ("QUARNE"))
    {
        // The whole text is replaced, and edited writes the new length into the header.
        const auto hostile = edited (good, [&] (std::string& xml) { xml = h.text; });
        // The load is first tried in a child process with a hang limit. A case that crashes or
        // hangs there is never loaded here, so it cannot take down the test run.
        if (! quarne::test::survivesInChild ([&] { load (target, hostile); }, h.what, quarne::test::kHangLimit))
            continue;

        bool loaded = true;
        // Three timed loads with no preparation between them.
        const auto took = quarne::test::leastCostMs (3, [] {}, [&] { loaded = load (target, hostile); }, h.what);
        EXPECT_FALSE (loaded) << h.what;
        EXPECT_LT (took, quarne::test::costLimitMs (plainMs, good.size(), hostile.size(), 10.0))
            << h.what << ": processor time in ms against " << plainMs << " for the good state";
    }

    target.pump (50ms);
    EXPECT_EQ (ParamTable (target).values (target), valuesBefore);
    // The target was saved before any hostile load, so its bytes must be unchanged.
    EXPECT_EQ (save (target), good);
    EXPECT_EQ (target.rescans, 0);
}

// After a load the host is told to read the values again; afterwards nothing
// changes behind its back.
TEST_F (QuarneClap, NoValueChangesAfterLoadWithoutTellingTheHost)
{
    auto& a = make();
    set (a, { { "Decay", 20.0 }, { "Size", 9.0 }, { "Morph", 50.0 }, { "Mix", 10.0 } });
    const auto saved = save (a);

    auto& b = make();
    ParamTable table (b);
    // Active during the load, so the load happens while processing is possible.
    ASSERT_TRUE (b.plugin->activate (b.plugin, 48000.0, 1, 256));

    const auto before = table.values (b);
    const auto* state = b.extension<clapabi::PluginState> (clapabi::kExtState);
    MemoryInputStream in (saved);
    ASSERT_TRUE (state->load (b.plugin, in.stream()));
    const auto afterLoad = table.values (b);
    EXPECT_NE (afterLoad, before);
    EXPECT_GE (b.rescans, 1);

    // Let the instance run: audio, main-thread timers, flushes.
    const int rescansAfterLoad = b.rescans;
    OutputEventList out;
    AudioBlock block (256);
    // Ten rounds of four blocks and a 20 ms pump let audio, timers and flushes all run.
    for (int round = 0; round < 10; ++round)
    {
        run (b, block, 4, nullptr, &out);
        b.pump (20ms);
    }

    // If the host was told, by a rescan or by output events, the values may legitimately change.
    // So the comparison is made only when it was not told.
    const bool toldHost = b.rescans > rescansAfterLoad || ! out.records().empty();
    if (! toldHost)
    {
        EXPECT_EQ (table.values (b), afterLoad);
    }
    b.plugin->deactivate (b.plugin);
}

//==============================================================================
// Tail and latency

TEST_F (QuarneClap, TailFollowsTheSoundAndLatencyIsZero)
{
    auto& host = make();
    const auto* latency = host.extension<clapabi::PluginLatency> (clapabi::kExtLatency);
    const auto* tail = host.extension<clapabi::PluginTail> (clapabi::kExtTail);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);

    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 256));
    // Latency must be 0 samples.
    EXPECT_EQ (latency->get (host.plugin), 0u);

    // Defaults: Hall's low band rings 1.18 times the 2.5 s decay, pre-delay
    // 20 ms: 2.95 * 1.5 + 0.04 + 0.5 = 4.965 s.
    EXPECT_NEAR (static_cast<double> (tail->get (host.plugin)), 4.965 * 48000.0, 1.0);

    EventList freeze;
    freeze.param (0, ParamTable (host).id ("Freeze"), 1.0);
    AudioBlock block (256);
    // Two blocks, with the Freeze event on the first.
    run (host, block, 2, &freeze);

    // 300 s is 14,400,000 frames.
    EXPECT_NEAR (static_cast<double> (tail->get (host.plugin)), 300.0 * 48000.0, 1.0);
    EXPECT_GE (host.tailChanges, 1) << "the host is told when the tail changes";
    host.plugin->deactivate (host.plugin);
}

// The tail the host is told about holds the whole sound: rendered from a loud
// input, the output falls below -90 dBFS within it; endless settings report
// 300 s and still ring long after any finite report.
TEST_F (QuarneClap, ReportedTailHoldsTheWholeSound)
{
    constexpr double rate = 48000.0;
    constexpr std::uint32_t frames = 512;

    for (const auto& c : quarne::test::tailCases())
    {
        SCOPED_TRACE (c.what);
        auto& host = make();
        std::vector<std::pair<std::string, double>> values;
        for (const auto& setting : c.settings)
            values.emplace_back (setting.name, setting.plain);
        set (host, values);

        const auto* tail = host.extension<clapabi::PluginTail> (clapabi::kExtTail);
        ASSERT_TRUE (host.plugin->activate (host.plugin, rate, 1, frames));
        // The reported tail in seconds, measured right after activation with the case's settings.
        const double reported = static_cast<double> (tail->get (host.plugin)) / rate;
        if (c.endless)
        {
            EXPECT_NEAR (reported, 300.0, 1e-3);
        }

        const auto inputFrames = static_cast<std::uint32_t> (quarne::test::kTailInputSeconds * rate);
        // Finite cases render the input, the reported tail and a 2 s margin; endless cases render
        // a fixed length.
        const auto totalFrames = static_cast<std::uint32_t> ((c.endless ? quarne::test::kEndlessRenderSeconds
                                                                         : quarne::test::kTailInputSeconds + reported + 2.0) * rate);
        double lastLoud = 0.0;
        AudioBlock block (frames);
        host.onAudioThread ([&] {
            ASSERT_TRUE (host.plugin->start_processing (host.plugin));
            // The last block may run up to 511 frames past totalFrames.
            for (std::uint32_t done = 0; done < totalFrames; done += frames)
            {
                // Noise until inputFrames, silence afterwards.
                block.fillInput ([&] (int ch, std::uint32_t f) { return done + f < inputFrames ? noise (ch, done + f) : 0.0f; });
                host.plugin->process (host.plugin, block.process());
                for (int ch = 0; ch < 2; ++ch)
                    for (std::uint32_t i = 0; i < frames; ++i)
                        if (std::abs (block.output (ch)[i]) > quarne::test::kTailFloor)
                            lastLoud = (done + i + 1) / rate;
            }
            host.plugin->stop_processing (host.plugin);
        });

        if (c.endless)
        {
            EXPECT_GT (lastLoud, quarne::test::kEndlessRenderSeconds - 1.0) << "still rings";
        }
        else
        {
            EXPECT_GT (lastLoud, quarne::test::kTailInputSeconds + 0.2) << "the reverb rang at all";
            // The ring after the input ends must fit within the reported tail.
            EXPECT_LE (lastLoud - quarne::test::kTailInputSeconds, reported) << "reported " << reported << " s";
        }
        host.plugin->deactivate (host.plugin);
    }
}

//==============================================================================
// Threads and the message loop

// JUCE's messages are dispatched on the host's main thread by whatever the
// host offers: descriptors, timers, or plain main-thread callbacks. JUCE's
// own timers (the parameter tree's among them) keep posting messages, so a
// working loop shows steady traffic that it drains, and a broken one floods.
TEST_F (QuarneClap, MessageLoopRunsThroughWhatTheHostOffers)
{
    struct Case { const char* name; HostOptions options; };

    // The fields are, in order, timers, descriptors and the thread check, going by the case names
    // and the checks below.
    for (auto c : { Case { "fds and timers", { true, true, true } },
                    Case { "timers only", { true, false, true } },
                    Case { "fds only", { false, true, true } },
                    Case { "neither", { false, false, true } },
                    Case { "no thread check", { true, true, false } } })
    {
        SCOPED_TRACE (c.name);
        auto& host = make (c.options);

        // The plug-in registers timers and descriptors only when the host offers them.
        EXPECT_EQ (host.timerCount() > 0, c.options.timers);
        EXPECT_EQ (! host.fds().empty(), c.options.fds);

        host.pump (100ms);
        // The traffic shows however slow the machine; then, in a window of
        // its own, the loop keeps up with it.
        const int requestsBefore = host.allCallbackRequests;
        // Timers must fire five times and descriptors more than twice. With neither offered, at
        // least 3 new main-thread requests must arrive.
        EXPECT_TRUE (host.pumpUntil ([&] {
            return (! c.options.timers || host.timerCalls >= 5) && (! c.options.fds || host.fdCalls > 2)
                   && (c.options.timers || c.options.fds || host.allCallbackRequests - requestsBefore >= 3);
        })) << "the plug-in asks for the main thread when messages wait";
        const int windowStart = host.allCallbackRequests;
        // A separate 600 ms window measures the steady state.
        host.pump (600ms);
        const int requests = host.allCallbackRequests - windowStart;

        if (c.options.timers)
        {
            EXPECT_GE (host.timerCalls, 5);
        }

        if (c.options.fds)
        {
            EXPECT_GT (host.fdCalls, 2);
            EXPECT_LE (host.fdsLeftReady, 2) << "on_fd drains JUCE's queue";
        }

        if (! c.options.timers && ! c.options.fds)
        {
            // At most 120 requests in 600 ms, about one every 5 ms on average.
            EXPECT_LE (requests, 120) << "and stops asking once they are dispatched";
        }

        host.destroy();
        // Destroying the plug-in must unregister every timer and descriptor.
        EXPECT_EQ (host.timerCount(), 0u);
        EXPECT_TRUE (host.fds().empty());
    }
}

// The audio thread runs while the main thread saves, loads, reads values and
// dispatches messages; the host checks every callback's thread.
TEST_F (QuarneClap, MainAndAudioThreadsWorkSideBySide)
{
    auto& host = make();
    ParamTable table (host);
    const auto* state = host.extension<clapabi::PluginState> (clapabi::kExtState);
    ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 128));

    std::atomic<bool> stop { false };
    // A real second thread, marked by onAudioThread. Each block gets a Decay event at frame i %
    // 128 valued 1 + i % 50; for i = 130 that is frame 2, value 31.
    std::thread audio ([&] {
        host.onAudioThread ([&] {
            AudioBlock block (128, AudioBlock::Sidechain::connected);
            EventList events;
            host.plugin->start_processing (host.plugin);
            for (int i = 0; ! stop; ++i)
            {
                events.clear();
                events.param (static_cast<std::uint32_t> (i % 128), table.id ("Decay"), 1.0 + (i % 50));
                block.fillInput (noise);
                host.plugin->process (host.plugin, block.process (&events));
            }
            host.plugin->stop_processing (host.plugin);
        });
    });

    // Meanwhile the main thread saves, loads, reads all values and pumps 5 ms, twenty times.
    for (int i = 0; i < 20; ++i)
    {
        const auto saved = save (host);
        MemoryInputStream in (saved);
        EXPECT_TRUE (state->load (host.plugin, in.stream()));
        table.values (host);
        host.pump (5ms);
    }

    stop = true;
    // The audio thread is joined before deactivate, so deactivate never overlaps processing.
    audio.join();
    host.plugin->deactivate (host.plugin);
}
