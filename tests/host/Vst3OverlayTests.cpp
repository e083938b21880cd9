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

    // A person typing while the host runs: one key every interval to the
    // window with the keyboard focus, sent from the host's own loop, so that
    // keys arrive whatever the loop is doing then.
    struct Typist : juce::Timer
    {
        Typist (const x11::PrivateDisplay& s, const juce::String& text, int millisecondsPerKey) : screen (s)
        {
            for (auto c : text)
                keys.add (c == ' ' ? juce::String ("space") : c == ',' ? juce::String ("comma") : juce::String::charToString (c));
            startTimer (millisecondsPerKey);
        }

        ~Typist() override { stopTimer(); }

        void timerCallback() override
        {
            if (sent < keys.size())
                x11::pressKey (screen.display(), keys[sent++].toRawUTF8());
        }

        const x11::PrivateDisplay& screen;
        juce::StringArray keys;
        int sent = 0;
    };

    // Runs the host's loop until a typist has sent the whole text.
    void typeWhileRunning (const x11::PrivateDisplay& screen, const juce::String& text)
    {
        Typist typist (screen, text, 60);
        pumpUntil ([&typist] { return typist.sent == typist.keys.size(); });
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

// With the preset browser open, its SAVE AS key opens the plate over it; a
// name and two tags typed at 60 ms a key, then Return (the last tag) and
// Return (save), save the preset under that name with those tags, in every
// round, with nothing sent after the last Return. In half of the rounds the
// host keeps the shared message thread busy most of the time, as a host
// drawing its own window does, so that keys arrive while the plug-in's
// callbacks run and repaints wait for the screen.
TEST (Vst3Overlays, KeysTypedIntoThePlateOverTheBrowserAreAllHandled)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    // The name well opens the browser; its SAVE AS key at (908, 510, 124, 36).
    const auto well = viewPixel (280.0f, 19.0f);
    const auto panel = editor.screenshot();
    const juce::Rectangle<int> middle (viewPixel (200.0f, 250.0f), viewPixel (700.0f, 450.0f));
    editor.click (well.x, well.y);
    ASSERT_TRUE (pumpUntil ([&] { return difference (panel, editor.screenshot(), middle) > 10.0; })) << "the browser opened";
    const auto saveAs = browserPixel (970.0f, 528.0f);
    // The plate's tag field (34, 139, 412, 30) of the card at (171, 158),
    // taken at its right end, where no chip is; its title row, the same in
    // every round, shows whether it is open.
    const auto tagField = platePixel (171.0f + 444.0f, 158.0f + 154.0f);
    const juce::Rectangle<int> plateTitle (platePixel (171.0f + 20.0f, 158.0f + 10.0f), platePixel (171.0f + 460.0f, 158.0f + 60.0f));

    for (int round = 1; round <= 6; ++round)
    {
        const bool busyHost = round % 2 == 0;
        SCOPED_TRACE ("round " + juce::String (round).toStdString() + (busyHost ? ", busy host" : ", quiet host"));
        const auto name = "paced take " + juce::String (round);
        const auto file = userPresetFile (name);

        const auto browser = editor.screenshot();
        editor.click (saveAs.x, saveAs.y);
        ASSERT_TRUE (pumpUntil ([&] { return difference (browser, editor.screenshot(), plateTitle) > 10.0; })) << "the plate opened";
        const auto plateOpen = editor.screenshot();
        EXPECT_FALSE (x11::saveScreenshot (plateOpen, "vst3-overlays-plate-over-browser").empty());

        {
            std::unique_ptr<BusyHost> busy;
            if (busyHost)
                busy = std::make_unique<BusyHost> (25);

            // The name box has the focus, the current name selected.
            typeWhileRunning (s.screen, name);
            editor.click (tagField.x, tagField.y);
            typeWhileRunning (s.screen, "night, wide");
            for (const char* key : { "Return", "Return" })
            {
                x11::pressKey (s.screen.display(), key);
                pumpMessages (60);
            }

            // Nothing more is sent: the keys already sent must save the file.
            ASSERT_TRUE (pumpUntil ([&file] { return file.existsAsFile(); }))
                << "no preset \"" << name << "\"; presets there: "
                << file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size();
        }

        auto tags = storedTags (file);
        ASSERT_GE (tags.size(), 2);
        tags.removeRange (0, tags.size() - 2);   // the current preset's own tags come first
        EXPECT_EQ (tags, juce::StringArray ({ "night", "wide" }));
        ASSERT_TRUE (pumpUntil ([&] { return difference (plateOpen, editor.screenshot(), plateTitle) > 10.0; })) << "the plate closed";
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
