// The editor's overlays while the host's message loop runs: keys typed at a
// person's pace into the SAVE AS plate over the preset browser, and what an
// open overlay costs the host's process.

#include "EditorHarness.h"
#include "ScratchHome.h"

#include <ctime>

namespace
{
    using namespace quarne::test;

    juce::File userPresetFile (const juce::String& name)
    {
        return scratchHome().getChildFile ("Zelk DSP/QUARNE/Presets/" + name + ".quarne");
    }

    // Editor pixel of a point of the 912 x 680 view at 100 %.
    juce::Point<int> viewPixel (float x, float y)
    {
        return { juce::roundToInt (x * 0.95f), juce::roundToInt (y * 0.95f) };
    }

    // Editor pixel of a point of the browser's 1180 x 560 content, which sits
    // at (16, 172) in the overlay, shown at 888 / 1180 of the view.
    juce::Point<int> browserPixel (float x, float y)
    {
        const float e = 888.0f / 1180.0f;
        return viewPixel ((16.0f + x) * e, (172.0f + y) * e);
    }

    // Editor pixel of a point of the metadata plate, laid out at 0.9 of the view.
    juce::Point<int> platePixel (float x, float y) { return viewPixel (x / 0.9f, y / 0.9f); }

    // The host's own work on the message thread it shares with the plug-in
    // (drawing its tracks, say): most of every turn of the loop.
    struct BusyHost : juce::Timer
    {
        explicit BusyHost (int busyMs) : busy (busyMs) { startTimer (1); }
        ~BusyHost() override { stopTimer(); }

        void timerCallback() override
        {
            const auto until = juce::Time::getMillisecondCounterHiRes() + busy;
            while (juce::Time::getMillisecondCounterHiRes() < until)
            {
            }
        }

        const double busy;
    };

    // Key by key to the window with the keyboard focus, the loop running
    // for the given time after each, as a person types.
    void typeAtPace (const x11::PrivateDisplay& screen, const juce::String& text, int millisecondsPerKey)
    {
        for (auto c : text)
        {
            const auto key = c == ' ' ? juce::String ("space") : c == ',' ? juce::String ("comma") : juce::String::charToString (c);
            x11::pressKey (screen.display(), key.toRawUTF8());
            pumpMessages (millisecondsPerKey);
        }
    }

    double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // The process's CPU time while the host's loop runs for the given time.
    double cpuWhileRunning (int milliseconds)
    {
        const auto before = processCpuSeconds();
        pumpMessages (milliseconds);
        return processCpuSeconds() - before;
    }

    juce::StringArray storedTags (const juce::File& file)
    {
        const auto xml = juce::XmlDocument::parse (file);
        auto tags = juce::StringArray::fromTokens (xml != nullptr ? xml->getStringAttribute ("presetTags") : juce::String(), ",", "");
        tags.trim();
        return tags;
    }
}

// The process's CPU time over the same time with the editor alone, with the
// preset browser open and with the SAVE AS plate open: the panel behind keeps
// moving (meters, lamps, 30 times a second), and an overlay over it costs
// about what the editor alone does. A comparison in one run, with room to
// spare for a busy machine.
TEST (Vst3Overlays, AnOpenOverlayCostsAboutWhatTheEditorAloneCosts)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    constexpr int measureMs = 10000;

    pumpMessages (1000);
    const auto alone = cpuWhileRunning (measureMs);

    const auto well = viewPixel (280.0f, 19.0f);
    editor.click (well.x, well.y);
    pumpMessages (1000);
    EXPECT_FALSE (editor.saveScreenshot ("vst3-overlays-browser-measured").empty());
    const auto browser = cpuWhileRunning (measureMs);

    editor.key ("Escape");
    pumpMessages (500);
    const auto saveAs = viewPixel (555.0f, 19.5f);
    editor.click (saveAs.x, saveAs.y);
    pumpMessages (1000);
    EXPECT_FALSE (editor.saveScreenshot ("vst3-overlays-plate-measured").empty());
    const auto plate = cpuWhileRunning (measureMs);

    const auto share = [] (double cpu) { return juce::String (100.0 * cpu / (measureMs / 1000.0), 1) + " %"; };
    std::cout << "CPU of the host process over " << measureMs / 1000 << " s: editor alone " << share (alone)
              << ", browser open " << share (browser) << " (" << juce::String (browser / alone, 2) << "x)"
              << ", plate open " << share (plate) << " (" << juce::String (plate / alone, 2) << "x)" << std::endl;

    EXPECT_LT (browser, 2.0 * alone);
    EXPECT_LT (plate, 2.0 * alone);
}
