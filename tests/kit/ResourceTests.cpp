/*
 * Checks the packed resource tables. It covers the name hash, which multiplies by 31 and treats
 * bytes as signed. It checks lookup by name in the general and font tables, and uses a hand-built
 * hash collision to show the lookups compare hashes alone. It also covers the font table's order
 * and file names, finding logos by exact file name, and the rule that turns a file name into a
 * resource name. Every failed lookup is expected to return nullptr and set its size to 0.
 */
#include <gtest/gtest.h>

#include "kit/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace
{
    // The hash starts at 0 and takes h × 31 + byte for each byte, so "ab" gives 97 × 31 + 98 =
    // 3105; empty and null names both give 0.
    TEST (Resources, NameHashIsThirtyOneTimesWithSignedBytes)
    {
        const std::pair<const char*, std::uint32_t> cases[] = {
            { "active_1x_png", 1380976554u },
            { "BarlowBold_ttf", 636283597u },
            { "", 0u },
            { nullptr, 0u },
            // 0xc3 0xa9 count as -61 and -87: 31 x -61 - 87 = -1978.
            { "\xc3\xa9", (std::uint32_t) -1978 },
        };
        for (auto& [name, hash] : cases)
            EXPECT_EQ (zelk::resourceNameHash (name), hash) << (name == nullptr ? "null" : name);
    }

    // Another name with the same hash: +1 on the first byte, -31 on the second.
    std::string collidingName (const char* name)
    {
        // The first two bytes add b0 × 31 + b1 to the hash, and (b0 + 1) × 31 + (b1 − 31) is the
        // same sum, so "ab" becomes "bC" (98 × 31 + 67 = 3105); later bytes are untouched, and the
        // name needs at least two bytes.
        std::string other (name);
        other[0] = (char) (other[0] + 1);
        other[1] = (char) (other[1] - 31);
        return other;
    }

    TEST (Resources, BothTablesFindEveryEntryThroughTheNameHash)
    {
        struct Table
        {
            // A table's names and its lookup function, so both tables run through one loop.
            std::span<const char* const> names;
            const char* (*find) (const char*, int&);
        };
        for (auto& table : { Table { zelk::resourceNames, zelk::findResource },
                             Table { zelk::fontResourceNames, zelk::findFontResource } })
        {
            // An empty table would let the loop below pass without checking anything.
            ASSERT_FALSE (table.names.empty());
            for (auto* name : table.names)
            {
                int size = 0;
                auto* bytes = table.find (name, size);
                ASSERT_NE (bytes, nullptr) << name;
                EXPECT_GT (size, 0) << name;

                // The tables compare hashes only, so a name built to share the
                // hash finds the same entry: proof that they use this hash.
                auto other = collidingName (name);
                ASSERT_EQ (zelk::resourceNameHash (other.c_str()), zelk::resourceNameHash (name));
                int otherSize = 0;
                // The colliding name must return the very same pointer and size as the real one.
                EXPECT_EQ (table.find (other.c_str(), otherSize), bytes) << other;
                EXPECT_EQ (otherSize, size);
            }
        }
    }

    TEST (Resources, NamesNotInATableFindNothingWithSizeZero)
    {
        // Null, empty, a name with a trailing space, a lower-case name and a file name in place of
        // a resource name all miss, so matching is exact; size starts at 123 to show that a miss
        // writes 0.
        for (auto* name : { (const char*) nullptr, "", "bg_1x_jpg", "BarlowBold_ttf ", "barlowbold_ttf", "Barlow-Bold.ttf" })
        {
            int size = 123;
            EXPECT_EQ (zelk::findResource (name, size), nullptr);
            EXPECT_EQ (size, 0);
        }
        // The font table misses on the same kinds of names, including one shaped like a general
        // resource name.
        for (auto* name : { (const char*) nullptr, "", "lockupcream_svg", "Barlow-Bold.ttf" })
        {
            int size = 123;
            EXPECT_EQ (zelk::findFontResource (name, size), nullptr);
            EXPECT_EQ (size, 0);
        }
    }

    TEST (Resources, FontTableHoldsTheSevenFacesInNameOrder)
    {
        const std::pair<const char*, const char*> expected[] = {
            { "BarlowBold_ttf", "Barlow-Bold.ttf" },
            { "BarlowRegular_ttf", "Barlow-Regular.ttf" },
            { "BarlowSemiBold_ttf", "Barlow-SemiBold.ttf" },
            { "BarlowCondensedBlack_ttf", "BarlowCondensed-Black.ttf" },
            { "BarlowCondensedBold_ttf", "BarlowCondensed-Bold.ttf" },
            { "BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf" },
            { "BarlowCondensedSemiBold_ttf", "BarlowCondensed-SemiBold.ttf" },
        };
        // Both arrays must hold exactly seven entries, entry i of one naming the file of entry i
        // of the other.
        ASSERT_EQ (zelk::fontResourceNames.size(), std::size (expected));
        ASSERT_EQ (zelk::fontFileNames.size(), std::size (expected));
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            EXPECT_STREQ (zelk::fontResourceNames[i], expected[i].first);
            EXPECT_STREQ (zelk::fontFileNames[i], expected[i].second);
        }
    }

    TEST (Resources, FontFileNameIsFoundByResourceNameOnly)
    {
        const std::pair<const char*, const char*> cases[] = {
            { "BarlowCondensedBold_ttf", "BarlowCondensed-Bold.ttf" },
            { "BarlowBold_ttf", "Barlow-Bold.ttf" },
            { "Barlow-Bold.ttf", nullptr },
            { "barlowbold_ttf", nullptr },
            { "", nullptr },
            { nullptr, nullptr },
        };
        for (auto& [name, file] : cases)
        {
            auto* found = zelk::fontResourceFileName (name);
            // A null result is checked with EXPECT_EQ, because EXPECT_STREQ compares strings.
            if (file == nullptr)
                EXPECT_EQ (found, nullptr) << (name == nullptr ? "null" : name);
            else
                EXPECT_STREQ (found, file);
        }
    }

    TEST (Resources, LogosAreFoundByTheirExactFileNameAndDraw)
    {
        const char* logos[] = { "lockup-cream.svg", "lockup-dark.svg", "monogram-cream.svg", "monogram-dark.svg",
                                "zelk-horizontal-reversed.svg", "wordmark-cream.svg", "wordmark-dark.svg" };
        for (auto* file : logos)
        {
            int size = 0;
            // The bytes must parse as a drawable larger than 20 units each way, so the entry holds
            // real artwork and not just any data.
            auto* bytes = zelk::findResourceByFileName (file, size);
            ASSERT_NE (bytes, nullptr) << file;
            auto drawable = juce::Drawable::createFromImageData (bytes, (size_t) size);
            ASSERT_NE (drawable, nullptr) << file;
            auto bounds = drawable->getDrawableBounds();
            EXPECT_GT (bounds.getWidth(), 20.0f) << file;
            EXPECT_GT (bounds.getHeight(), 20.0f) << file;

            int other = 7;
            // The same name in upper case misses and clears other from 7 to 0: lookup by file name
            // is case sensitive.
            EXPECT_EQ (zelk::findResourceByFileName (juce::String (file).toUpperCase(), other), nullptr) << file;
            EXPECT_EQ (other, 0);
        }
        int size = 7;
        EXPECT_EQ (zelk::findResourceByFileName ("bg_1x.jpg", size), nullptr); // no skin images are shipped
        EXPECT_EQ (zelk::findResourceByFileName ({}, size), nullptr);
        // The size is 0 after the last miss, the lookup with an empty name.
        EXPECT_EQ (size, 0);
    }

    TEST (Resources, FileAndResourceNamesFollowTheNamingRule)
    {
        ASSERT_EQ (zelk::resourceNames.size(), zelk::resourceFileNames.size());
        for (size_t i = 0; i < zelk::resourceNames.size(); ++i)
        {
            auto file = juce::String (zelk::resourceFileNames[i]);
            auto dot = file.lastIndexOfChar ('.');
            // Only hyphens are dropped and the last dot splits: "lockup-cream.svg" gives
            // "lockupcream" + "_" + "svg" = "lockupcream_svg".
            auto expected = file.substring (0, dot).removeCharacters ("-") + "_" + file.substring (dot + 1);
            EXPECT_EQ (juce::String (zelk::resourceNames[i]), expected);
        }
    }
}
