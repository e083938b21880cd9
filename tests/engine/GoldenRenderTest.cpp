// Fixed renders of a table of settings, compared bit for bit with stored
// checksums: a restructuring or a speed-up that claims to keep the sound must
// leave every one of them unchanged.
//
// To regenerate after a deliberate change of the sound (say so in the commit):
//   QUARNE_UPDATE_GOLDEN=1 ./quarne_engine_tests --gtest_filter='GoldenRenders.*'
// rewrites tests/engine/golden_renders.txt in the source tree.

#include "GoldenSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#ifndef QUARNE_GOLDEN_FILE
#error "QUARNE_GOLDEN_FILE must name tests/engine/golden_renders.txt"
#endif

namespace
{
    // 64-bit FNV-1a over the bit patterns of both channels.
    std::uint64_t checksum (const render::Stereo& s)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const auto* channel : { &s.left, &s.right })
            for (float v : *channel)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &v, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    h ^= (bits >> (8 * byte)) & 0xFFu;
                    h *= 1099511628211ull;
                }
            }
        return h;
    }

    double energy (const render::Stereo& s)
    {
        double e = 0.0;
        for (const auto* channel : { &s.left, &s.right })
            for (float v : *channel)
                e += double (v) * v;
        return e;
    }

    struct Stored
    {
        std::uint64_t hash = 0;
        double energy = 0.0;
    };

    std::map<std::string, Stored> readGolden()
    {
        std::map<std::string, Stored> rows;
        std::ifstream f (QUARNE_GOLDEN_FILE);
        std::string line;
        while (std::getline (f, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            // name | hash | energy
            const auto a = line.find (" | "), b = line.rfind (" | ");
            if (a == std::string::npos || a == b)
                continue;
            Stored s;
            s.hash = std::stoull (line.substr (a + 3, b - a - 3), nullptr, 16);
            s.energy = std::stod (line.substr (b + 3));
            rows[line.substr (0, a)] = s;
        }
        return rows;
    }
}

TEST (GoldenRenders, EverySettingRendersBitForBitAsStored)
{
    const auto& cases = golden::cases();
    if (std::getenv ("QUARNE_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream f (QUARNE_GOLDEN_FILE);
        f << "# Checksums of the engine's golden renders (GoldenSettings.h): name | FNV-1a of the output bits | energy.\n"
             "# Regenerate with QUARNE_UPDATE_GOLDEN=1 ./quarne_engine_tests --gtest_filter='GoldenRenders.*'\n";
        for (const auto& c : cases)
        {
            const auto out = golden::renderCase (c);
            char row[256];
            std::snprintf (row, sizeof row, "%s | %016llx | %.17g\n", c.name.c_str(),
                           static_cast<unsigned long long> (checksum (out)), energy (out));
            f << row;
        }
        GTEST_SKIP() << "rewrote " << QUARNE_GOLDEN_FILE;
    }

    const auto stored = readGolden();
    ASSERT_EQ (stored.size(), cases.size()) << "golden file out of step with the table: regenerate it";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto it = stored.find (c.name);
        ASSERT_NE (it, stored.end());
        const auto out = golden::renderCase (c);
        EXPECT_EQ (render::countNonFinite (out), 0u);
        EXPECT_EQ (checksum (out), it->second.hash)
            << "energy " << energy (out) << ", stored " << it->second.energy;
    }
}
