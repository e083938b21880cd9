// What preset metadata of any size costs the browser and the kit: a browser
// paint with an ordinary row selected, with one that carries 20,000 tags and
// with one whose category and description are 200,000 characters long; one
// line of kit text of 200,000 characters; and reading 20,000 tags.
#include <benchmark/benchmark.h>

#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/PresetBrowser.h"
#include "presets/UserPresets.h"

namespace
{
    // Builds 150 ordinary factory rows in two alternating categories, followed by one user row
    // named Mine. Kind 1 or 2 changes Mine, and any other kind leaves it ordinary.
    std::vector<zelk::PresetBrowserItem> rows (int kind)
    {
        std::vector<zelk::PresetBrowserItem> items;
        for (int i = 0; i < 150; ++i)
        {
            zelk::PresetBrowserItem item;
            item.index = i;
            item.name = "Factory preset " + juce::String (i);
            item.category = i % 2 == 0 ? "Drums" : "Vocals";
            item.description = "A factory preset for the benchmark.";
            item.tags = { "bench", "hall" };
            item.summary = juce::String::fromUTF8 ("PLATE \xc2\xb7 1.8 S \xc2\xb7 PRE 12 MS \xc2\xb7 MIX 25%");
            item.family = "CLASSIC";
            items.push_back (item);
        }

        zelk::PresetBrowserItem mine;
        mine.user = true;
        mine.name = "Mine";
        mine.category = "User";
        mine.description = "An ordinary user preset.";
        mine.tags = { "vocal", "hall" };
        mine.summary = items.front().summary;
        mine.family = "CLASSIC";
        if (kind == 1)
        {
            mine.tags.clear();
            // Replaces Mine's two tags with 20,000 distinct ones, tag0 to tag19999.
            for (int i = 0; i < 20000; ++i)
                mine.tags.add ("tag" + juce::String (i));
        }
        else if (kind == 2)
        {
            // 15 characters repeated 14,000 times give 210,000 characters, used as both the
            // category and the description.
            mine.category = mine.description = juce::String::repeatedString ("Very long text ", 14000);
        }
        items.push_back (mine);
        return items;
    }
}

// Arg: 0 an ordinary row selected, 1 a row with 20,000 tags, 2 a row with
// 200,000-character category and description.
static void browserPaintWithSelectedRow (benchmark::State& state)
{
    const auto items = rows ((int) state.range (0));
    zelk::PresetBrowser::Callbacks callbacks;
    // Each call returns a copy of all 151 rows.
    callbacks.getItems = [&items] { return items; };
    callbacks.chipHeader = "SPACE";
    // The key refers to the row named Mine, which is the row each Arg varies.
    callbacks.currentKey = [] { return juce::String ("U:Mine"); };
    zelk::PresetBrowser browser (callbacks);
    browser.setSize (1180, 560);

    // Cleared once. Each iteration paints the whole browser again over the previous paint, through
    // a new Graphics.
    juce::Image image (juce::Image::ARGB, 1180, 560, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        browser.paintEntireComponent (g, false);
    }
}
BENCHMARK (browserPaintWithSelectedRow)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void oneLineOf200000Characters (benchmark::State& state)
{
    // 10 characters repeated 20,000 times give 200,000 characters, drawn into a 400 by 30 box.
    const auto text = juce::String::repeatedString ("Long name ", 20000);
    juce::Image image (juce::Image::ARGB, 400, 30, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The font and colour are set on every iteration because each one starts from a fresh
        // Graphics context.
        g.setFont (zelk::typeface (1, 16.0f, 0.03f));
        g.setColour (juce::Colours::white);
        zelk::compat::drawText (g, text, { 0.0f, 0.0f, 400.0f, 30.0f }, juce::Justification::centredLeft, true);
    }
}
BENCHMARK (oneLineOf200000Characters)->Unit (benchmark::kMicrosecond);

static void parse20000Tags (benchmark::State& state)
{
    juce::StringArray typed;
    // The tags run from #Tag0 to #Tag19999, joined by a comma and a space, so each iteration
    // parses one string of 20,000 entries. Keeping the count stops the result from being
    // discarded.
    for (int i = 0; i < 20000; ++i)
        typed.add ("#Tag" + juce::String (i));
    const auto text = typed.joinIntoString (", ");
    for (auto _ : state)
        benchmark::DoNotOptimize (sotrand::presets::parseTags (text).size());
}
BENCHMARK (parse20000Tags)->Unit (benchmark::kMillisecond);
