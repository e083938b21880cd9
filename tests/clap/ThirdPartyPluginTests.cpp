// The test host against a CLAP plug-in that is not ours, so that the host is
// known to speak CLAP as others do and not only as QUARNE does.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace clap_test;

namespace
{
    // A fixed install path; the test skips rather than fails when the file is absent, so machines
    // without the package still pass.
    constexpr const char* kZamVerb = "/usr/lib/clap/ZamVerb.clap";
}

TEST (TestHost, RunsAThirdPartyPlugin)
{
    if (! std::filesystem::exists (kZamVerb))
        GTEST_SKIP() << kZamVerb << " is missing: install the Debian package zam-plugins to run this test";

    Library library (kZamVerb);
    ASSERT_TRUE (library.loaded()) << library.error();

    // Only the factory's first descriptor is checked. Its id and name must be non-null before they
    // are read, and a name containing "Verb" shows that the expected plug-in was found.
    ASSERT_GE (library.factory->get_plugin_count (library.factory), 1u);
    const auto* d = library.factory->get_plugin_descriptor (library.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clapabi::isCompatible (d->clap_version));
    ASSERT_NE (d->id, nullptr);
    EXPECT_GT (std::strlen (d->id), 0u);
    ASSERT_NE (d->name, nullptr);
    EXPECT_NE (std::string (d->name).find ("Verb"), std::string::npos) << d->name;

    std::vector<std::uint8_t> saved;
    std::map<clapabi::Id, double> savedValues;

    {
        Host host;
        ASSERT_TRUE (host.create (library));

        // The audio-ports extension is asked with is_input false, so port 0 here is the first
        // output port.
        const auto* ports = host.extension<clapabi::PluginAudioPorts> (clapabi::kExtAudioPorts);
        ASSERT_NE (ports, nullptr);
        ASSERT_GE (ports->count (host.plugin, false), 1u);
        clapabi::AudioPortInfo out {};
        ASSERT_TRUE (ports->get (host.plugin, 0, false, &out));
        EXPECT_GE (out.channel_count, 1u);

        ParamTable table (host);
        ASSERT_NE (table.params, nullptr);
        ASSERT_FALSE (table.infos.empty());
        for (auto& info : table.infos)
        {
            SCOPED_TRACE (info.name);
            // Each parameter's default must lie within [min, max], and value_to_text must succeed
            // for it; SCOPED_TRACE names the parameter in any failure.
            EXPECT_LE (info.min_value, info.default_value);
            EXPECT_LE (info.default_value, info.max_value);
            char text[256] {};
            EXPECT_TRUE (table.params->value_to_text (host.plugin, info.id, info.default_value, text, sizeof (text)));
        }

        // Move the first parameter off its default so that the state carries something.
        const auto& first = table.infos.front();
        EventList change;
        // The midpoint of the range, e.g. min 0 and max 1 gives 0.5. It is sent through the params
        // flush call, which changes values without process, before activate.
        change.param (0, first.id, (first.min_value + first.max_value) / 2.0);
        OutputEventList ignored;
        table.params->flush (host.plugin, change.input(), ignored.output());

        // Audio in two stereo layouts' worth of channels: ZamVerb is stereo.
        ASSERT_TRUE (host.plugin->activate (host.plugin, 48000.0, 1, 512));
        // Twenty blocks of 512 frames at 48 kHz, about 0.21 s. Only the first 64 frames of block 0
        // are non-zero (0.8 on channel 0, -0.6 on the others), so any energy after that is the
        // reverb's tail.
        AudioBlock block (512);
        double energy = 0.0;
        // start_processing, process and stop_processing run inside onAudioThread, while activate
        // and deactivate surround that block on this thread.
        host.onAudioThread ([&] {
            ASSERT_TRUE (host.plugin->start_processing (host.plugin));
            for (int i = 0; i < 20; ++i)
            {
                block.fillInput ([i] (int c, std::uint32_t f) {
                    return i == 0 && f < 64 ? (c == 0 ? 0.8f : -0.6f) : 0.0f;
                });
                EXPECT_NE (host.plugin->process (host.plugin, block.process()), clapabi::kProcessError);
                // Only channels 0 and 1 are read. Every sample must be finite, and their squares
                // add up to the energy.
                for (int c = 0; c < 2; ++c)
                    for (float x : block.output (c))
                    {
                        ASSERT_TRUE (std::isfinite (x));
                        energy += x * x;
                    }
            }
            host.plugin->stop_processing (host.plugin);
        });
        EXPECT_GT (energy, 0.0) << "a reverb answers an impulse";
        host.plugin->deactivate (host.plugin);

        // Not every plug-in keeps a state; ZamVerb's presets are its parameters.
        if (const auto* state = host.extension<clapabi::PluginState> (clapabi::kExtState))
        {
            MemoryOutputStream stream (3);
            ASSERT_TRUE (state->save (host.plugin, stream.stream()));
            saved = stream.data;
        }
        // Values are read on either path: they are checked after the reload and restored as
        // parameters when there is no state extension.
        savedValues = table.values (host);

        // Violations are read after destroy, so anything the host recorded during teardown fails
        // the test too.
        host.destroy();
        for (auto& v : host.violations())
            ADD_FAILURE() << v;
    }

    {
        // A fresh instance from the same library; only saved and savedValues carry over from the
        // first one.
        Host host;
        ASSERT_TRUE (host.create (library));
        ParamTable table (host);

        if (const auto* state = host.extension<clapabi::PluginState> (clapabi::kExtState))
        {
            MemoryInputStream in (saved, 5);
            ASSERT_TRUE (state->load (host.plugin, in.stream()));
            host.pump (std::chrono::milliseconds (20));

            MemoryOutputStream again;
            ASSERT_TRUE (state->save (host.plugin, again.stream()));
            // Saving right after loading must give back the same bytes.
            EXPECT_EQ (again.data, saved);
        }
        else
        {
            // Without a state the host restores a project through parameter values.
            EventList restore;
            for (auto& [id, v] : savedValues)
                restore.param (0, id, v);
            OutputEventList ignored;
            table.params->flush (host.plugin, restore.input(), ignored.output());
        }

        const auto values = table.values (host);
        // Both paths must end with the same parameter count and each value within 1e-4 of the
        // saved one; at() throws if an id is missing.
        ASSERT_EQ (values.size(), savedValues.size());
        for (auto& [id, v] : savedValues)
            EXPECT_NEAR (values.at (id), v, 1e-4) << "parameter " << id;

        host.destroy();
        for (auto& v : host.violations())
            ADD_FAILURE() << v;
    }
}
