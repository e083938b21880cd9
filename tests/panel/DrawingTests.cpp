// What the panel draws and animates: screen texts, the tick's arithmetic and
// pixels of the fallback drawing probed at 1x and 2x.
#include "PanelRig.h"
#include "TinySkin.h"

#include "editor/PanelStyle.h"
#include "kit/Compat.h"

using namespace panel_test;
using namespace sotrand::ui;

TEST (PanelScreen, Texts)
{
    // Each case pairs a call's result with the text the screen must show, so one loop checks them
    // all and a failure prints both strings.
    struct Case { juce::String actual, expected; };
    // Hold wins over any decay, and 99.9 already reads INF. 12.0 and 12.4 both show 12, while 2.5
    // and 0.1 keep one decimal. Indices are zero-based but shown one-based, two digits wide, and
    // active and prev have no caption.
    const Case cases[] {
        { decayReadoutText (true, 2.5f), "HOLD" },
        { decayReadoutText (false, 99.9f), "INF" },
        { decayReadoutText (false, 100.0f), "INF" },
        { decayReadoutText (false, 2.5f), "2.5" },
        { decayReadoutText (false, 0.1f), "0.1" },
        { decayReadoutText (false, 12.0f), "12" },
        { decayReadoutText (false, 12.4f), "12" },
        { familyAndIndexText (0, 0), "CLASSIC  01 / 12" },
        { familyAndIndexText (1, 9), "VINTAGE  10 / 12" },
        { familyAndIndexText (2, 11), "COSMIC  12 / 12" },
        { sotrand::ui::algorithmName (0, 1), "LARGE HALL" },
        { sotrand::ui::algorithmName (1, 0), "VINTAGE HALL" },
        { sotrand::ui::algorithmName (0, 40), "AMBIENCE" },
        { lampCaption ("sync3"), "1/16" },
        { lampCaption ("killdry"), "KILL DRY" },
        { lampCaption ("snap3"), "D" },
        { lampCaption ("active"), "" },
        { lampCaption ("prev"), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST (PanelScreen, TickTimesGlowAndMeters)
{
    PanelRig rig;
    auto& panel = *rig.panel;

    // tickAt takes an absolute time in seconds and returns the step since its last call. 1000.05
    // after 1000.0 gives 0.05. A 2 s jump to 1002.05 is cut to 0.1. Going back to 1001.0 gives 0
    // rather than a negative step.
    EXPECT_NEAR (panel.tickAt (1000.0), 1.0 / 30.0, 1e-12) << "the first tick takes a thirtieth";
    EXPECT_NEAR (panel.tickAt (1000.05), 0.05, 1e-9);
    EXPECT_NEAR (panel.tickAt (1002.05), 0.1, 1e-12) << "a stall counts as a tenth";
    EXPECT_NEAR (panel.tickAt (1001.0), 0.0, 1e-12) << "time never runs back";
    // All four calls count as ticks, the clamped one and the zero-length one included.
    EXPECT_EQ (panel.animation().tickCount, 4);

    // Bypass: the glow falls toward 0.15, 63 % of the way in 60 ms.
    rig.setPlain ("bypass", 1.0f);
    panel.tick (0.06);
    // One 60 ms step is one time constant, so the glow moves from 1 toward 0.15 by 1 - e^-1 of the
    // 0.85 gap. That is about 0.537, leaving it near 0.463.
    EXPECT_NEAR (panel.animation().lampGlow, 1.0f - 0.85f * (1.0f - std::exp (-1.0f)), 1e-5f);
    // Thirty more ticks of 33 ms add about 1 s, some sixteen time constants, so the glow settles
    // on 0.15.
    for (int i = 0; i < 30; ++i)
        panel.tick (0.033);
    EXPECT_NEAR (panel.animation().lampGlow, 0.15f, 1e-3f);
    rig.setPlain ("bypass", 0.0f);
    rig.setPlain ("active", 0.0f);
    // The glow already sits at 0.15; clearing bypass while active is off must not let it rise
    // again.
    panel.tick (0.06);
    EXPECT_NEAR (panel.animation().lampGlow, 0.15f, 1e-3f) << "off glows as little as bypassed";
    // Active is restored before the meter checks.
    rig.setPlain ("active", 1.0f);

    // A meter jumps up at once and falls 24 dB a second.
    rig.processor.meterPeaks[2] = 0.5f;
    panel.tick (0.033);
    // A peak of 0.5 shows at once in dB, about -6.02, with no rise time.
    EXPECT_NEAR (panel.animation().meterLevels[2], 20.0f * std::log10 (0.5f), 1e-4f);
    // Reading the peak zeroes the processor's slot, so the next tick sees silence and the fall
    // begins.
    EXPECT_EQ (rig.processor.meterPeaks[2].load(), 0.0f) << "the peak is taken";
    // Ten ticks of 0.1 s make 1 s, so the level drops exactly 24 dB, to about -30.02.
    for (int i = 0; i < 10; ++i)
        panel.tick (0.1);
    EXPECT_NEAR (panel.animation().meterLevels[2], 20.0f * std::log10 (0.5f) - 24.0f, 1e-3f);
    // Five more seconds would reach about -150 dB; the level stops at the -90 floor instead.
    for (int i = 0; i < 50; ++i)
        panel.tick (0.1);
    EXPECT_EQ (panel.animation().meterLevels[2], -90.0f) << "and rests at -90";

    // Level glow follows the louder output over 250 ms.
    const auto glowBefore = panel.animation().levelGlow;
    rig.processor.meterPeaks[3] = 1.0f;
    panel.tick (0.25);
    // 48/42 exceeds 1, so the glow's target is 1. One 250 ms tick, one time constant, moves it 1 -
    // e^-1, about 63 %, of the way there from its previous value.
    EXPECT_NEAR (panel.animation().levelGlow, glowBefore + (48.0f / 42.0f > 1.0f ? 1.0f - glowBefore : 0.0f) * (1.0f - std::exp (-1.0f)), 1e-4f);
}

TEST (PanelScreen, PeaksThatAreNoNumberNeverStickAMeter)
{
    struct Case { float peak; float firstLevel; };
    // An infinite peak starts the meter at 0 dB. NaN, minus infinity, negative and zero peaks all
    // start it on the -90 floor instead of giving a non-finite level.
    const Case cases[] {
        { std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), -90.0f },
        { -std::numeric_limits<float>::infinity(), -90.0f },
        { -0.5f, -90.0f },
        { 0.0f, -90.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh rig per case keeps one case's meter state out of the next.
        PanelRig rig;
            rig.processor.meterPeaks[0] = c.peak;
        rig.panel->tick (0.033);
        const auto level = rig.panel->animation().meterLevels[0];
        EXPECT_TRUE (std::isfinite (level)) << c.peak;
        EXPECT_NEAR (level, c.firstLevel, 1e-3f) << c.peak;
        // Forty ticks make 4 s. From 0 dB at 24 dB a second the floor is reached after 3.75 s, so
        // every case must end at -90.
        for (int i = 0; i < 40; ++i)
            rig.panel->tick (0.1);
        EXPECT_EQ (rig.panel->animation().meterLevels[0], -90.0f) << c.peak;
        // The glow must stay finite as well, whatever peak fed the meter.
        EXPECT_TRUE (std::isfinite (rig.panel->animation().levelGlow));
    }
}

TEST (PanelDrawing, FallbackPixelsAtOneAndTwoTimes)
{
    PanelRig rig;
    rig.setPlain ("active", 1.0f);
    rig.setPlain ("freeze", 0.0f);
    // A full-scale peak in slot 2, after one tick of a thirtieth of a second, lights the top
    // output segment probed below.
    rig.processor.meterPeaks[2] = 1.0f;
    rig.panel->tick (1.0 / 30.0);

    // The top output segment: pitch (179 - 43) / 24, segment 24 from the top.
    const auto pitch = (179.0f - 43.0f) / 24.0f;
    // With pitch about 5.667 this is 43 + 0.7 + 2.13, about 45.83, a row inside the top segment.
    const auto topSegmentY = 179.0f - 24.0f * pitch + 0.7f + (pitch - 1.4f) * 0.5f;

    struct Probe { const char* what; float x, y; juce::uint32 argb; };
    const Probe probes[] {
        { "bare plate", 20, 400, 0xff1a1c20 },
        { "screen glass", 104, 215, 0xff07090b },
        { "active lamp, on", 108, 380, 0xfff2d27a },
        { "freeze lamp, off", 224, 567, 0xff16171a },
        { "top output meter segment at full scale", 788 + 50 + 3, topSegmentY, 0xffff4a36 },
        { "top input meter segment, silent", 788 + 3, topSegmentY, juce::Colour (0xffff4a36).withAlpha ((juce::uint8) 20).getARGB() },
    };
    // Probes are in panel units and pixelAt multiplies them by the scale, so one list checks both
    // snapshot sizes.
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = rig.render (scale);
        // A width of 1000 or 2000 pixels confirms the snapshot used the scale before any probe is
        // read.
        ASSERT_EQ (image.getWidth(), (int) (1000 * scale));
        for (const auto& p : probes)
        {
            const auto actual = pixelAt (image, p.x, p.y, scale);
            // The silent segment is blended over the glass, so it is judged by its red channel
            // within 2 instead of by exact ARGB.
            if (std::string (p.what).find ("silent") != std::string::npos)
            {
                // A dim segment over the glass: the glass tinted a little.
                const auto expected = juce::Colour (0xff07090b).overlaidWith (juce::Colour (p.argb));
                EXPECT_LE (std::abs ((int) juce::Colour (actual).getRed() - (int) expected.getRed()), 2) << p.what << " @" << scale;
            }
            else
            {
                EXPECT_EQ (actual, p.argb) << p.what << " @" << scale << " got " << std::hex << actual;
            }
        }
    }

    rig.setPlain ("freeze", 1.0f);
    // Turning freeze on lights the lamp probed unlit above, in the same colour as the lit active
    // lamp.
    EXPECT_EQ (pixelAt (rig.render(), 224, 567), 0xfff2d27au) << "freeze on";
}

TEST (PanelDrawing, TheSameStateDrawsTheSamePixels)
{
    PanelRig rig;
    for (float scale : { 1.0f, 2.0f })
        EXPECT_EQ (hashOf (rig.render (scale)), hashOf (rig.render (scale))) << scale;

    const auto before = hashOf (rig.render());
    rig.setPlain ("decay", 7.0f);
    EXPECT_NE (hashOf (rig.render()), before) << "a new decay draws a new curve";
}

TEST (PanelDrawing, TheScreenShowsThePreDelayTheEngineUses)
{
    // Synced to a quarter note at 120 bpm the engine waits 500 ms, whatever
    // the knob says; the screen must look as it does for 500 ms unsynced.
    PanelRig synced;
    // At 120 bpm a quarter note lasts 60000 / 120 = 500 ms, and with sync on this replaces the
    // knob's 10 ms.
    synced.processor.tempoBpm = 120.0;
    synced.setPlain ("preDelay", 10.0f);
    synced.setPlain ("sync", 1.0f);

    PanelRig free;
    free.setPlain ("preDelay", 500.0f);
    free.setPlain ("sync", 0.0f);

    // The screen only: the sync lamps below differ, as they should.
    const juce::Rectangle<int> screen (102, 21, 796, 198);
    const auto a = synced.render().getClippedImage (screen);
    const auto b = free.render().getClippedImage (screen);
    EXPECT_EQ (hashOf (a), hashOf (b));
    // The engine's block parameters confirm the 500 ms that the screen was compared against.
    EXPECT_NEAR (synced.processor.makeBlockParams().preDelayMs, 500.0f, 1e-3f);
}

TEST (PanelDrawing, LearnMarksAndControllerLabels)
{
    PanelRig rig;
    const auto plain = rig.render();

    // Arms decay for learning and reports two mappings: controller 7 to decay and controller 9 to
    // algo.
    rig.panel->setMidiLearnState ("decay", { { 7, "decay" }, { 9, "algo" } });
    const auto marked = rig.render();

    // The armed knob's circle (inset by 4) crosses its left edge; the label
    // sits under the knob, in gold.
    const auto knob = rig.control ("decay").getBounds().toFloat();
    // Four pixels in from the knob's left edge, at mid-height, lies on the armed circle.
    const auto edge = juce::Point<float> (knob.getX() + 4.0f, knob.getCentreY());
    EXPECT_NE (pixelAt (marked, edge.x, edge.y), pixelAt (plain, edge.x, edge.y));

    // A strip 11 pixels tall, starting 6 above the knob's bottom, holds the controller label.
    const auto below = juce::Rectangle<int> ((int) knob.getX(), (int) knob.getBottom() - 6, (int) knob.getWidth(), 11);
    EXPECT_NE (hashOf (marked.getClippedImage (below)), hashOf (plain.getClippedImage (below))) << "CC 7 under decay";

    const auto algo = rig.control ("algo").getBounds();
    const auto algoBelow = juce::Rectangle<int> (algo.getX(), algo.getBottom() - 6, algo.getWidth(), 11);
    // algo is mapped too, yet its strip must stay unchanged.
    EXPECT_EQ (hashOf (marked.getClippedImage (algoBelow)), hashOf (plain.getClippedImage (algoBelow))) << "no CC label on the stepped knob";
}

TEST (PanelDrawing, HoveredKnobsShowTheirValueInABubble)
{
    PanelRig rig;
    const auto quiet = rig.render();
    auto& mix = rig.control ("mix");
    // Setting hovered directly, with no mouse event, is enough for the next render to draw the
    // bubble.
    mix.hovered = true;
    const auto shown = rig.render();

    const auto r = mix.getBounds();
    // The row starting 4 above the knob's top, 15 tall, holds the bubble.
    const juce::Rectangle<int> bubbleRow (r.getX(), r.getY() - 4, r.getWidth(), 15);
    EXPECT_NE (hashOf (shown.getClippedImage (bubbleRow)), hashOf (quiet.getClippedImage (bubbleRow)));
    // The bubble's well colour at its centre row, left of the text.
    const auto textWidth = zelk::compat::textWidth (panelFont (1, 11.0f, 0.04f), rig.param ("mix").getCurrentValueAsText());
    // The bubble is the text width plus 12, centred on the knob. 3 pixels in from its left edge
    // and 3.5 below the knob's top lies the well, not the text.
    const auto x = (float) r.getCentreX() - (textWidth + 12.0f) * 0.5f + 3.0f;
    const auto y = (float) r.getY() + 3.5f;
    // The expected colour is the unhovered pixel with the well colour laid over it at alpha 230;
    // the summed channel error may reach 6.
    const auto expected = juce::Colour (pixelAt (quiet, x, y)).overlaidWith (juce::Colour (0xff0c1325).withAlpha ((juce::uint8) 230));
    const juce::Colour actual (pixelAt (shown, x, y));
    EXPECT_LE (std::abs (actual.getRed() - expected.getRed()) + std::abs (actual.getGreen() - expected.getGreen())
                 + std::abs (actual.getBlue() - expected.getBlue()), 6)
        << std::hex << actual.getARGB() << " vs " << expected.getARGB();
}

namespace
{
    // Pixels of the plot's column at x (panel units) that are bright and warm:
    // the RT60 marker's glow colour, not the grid or the glass.
    int glowPixelsInColumn (const juce::Image& image, int x)
    {
        int n = 0;
        // Only rows 165 to 191 of the column are scanned.
        for (int y = 165; y < 192; ++y)
        {
            const auto c = image.getPixelAt (x, y);
            n += (c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 140) ? 1 : 0;
        }
        return n;
    }

    // Near-white pixels at the plot's start: the early reflections.
    int reflectionPixels (const juce::Image& image)
    {
        int n = 0;
        // A block 24 wide from x 126 and 75 tall from y 120 is scanned, and any near-white pixel
        // counts.
        for (int x = 126; x < 150; ++x)
            for (int y = 120; y < 195; ++y)
            {
                const auto c = image.getPixelAt (x, y);
                n += (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200) ? 1 : 0;
            }
        return n;
    }
}

TEST (PanelDrawing, TheRT60MarkerStandsWhereTheTailHasFallen60dB)
{
    struct Case { float decay; bool freeze; int column; bool marker; };
    // 2 s is a third of 6 s and 3.03 s just over half, so those two markers' columns are 80 pixels
    // apart. A 6 s decay gives no marker even near the plot's right end.
    const Case cases[] {
        { 2.0f, false, 280, true },  // one third across the 6 s plot
        { 2.0f, true, 280, false },  // frozen: no end to mark
        { 6.0f, false, 589, false }, // 6 s or more: off the plot
        { 3.03f, false, 360, true },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        // Pre-delay is zeroed so that only decay and freeze differ between cases.
        rig.setPlain ("preDelay", 0.0f);
        rig.setPlain ("decay", c.decay);
        rig.setPlain ("freeze", c.freeze ? 1.0f : 0.0f);
        // More than 10 warm, bright pixels in the band count as a drawn marker.
        EXPECT_EQ (glowPixelsInColumn (rig.render(), c.column) > 10, c.marker) << c.decay << (c.freeze ? " frozen" : "");
    }
}

TEST (PanelDrawing, CosmicDrawsNoEarlyReflections)
{
    PanelRig rig;
    rig.setPlain ("preDelay", 0.0f);
    for (int family : { 0, 1, 2 })
    {
        // space selects families 0, 1 and 2; only family 2 must leave the scanned block free of
        // near-white pixels.
        rig.setPlain ("space", (float) family);
        EXPECT_EQ (reflectionPixels (rig.render()) > 0, family != 2) << family;
    }
}

// The current preset's name between the screen's arrows: a label, in the
// arrows' colour, on one line whatever it holds.
TEST (PanelDrawing, ThePresetNameIsALabelOnOneLine)
{
    PanelRig rig;
    rig.setPlain ("active", 1.0f);
    rig.setPlain ("bypass", 0.0f);
    const auto prev = varToRect (layout()["screen"]["prev"]);
    const auto next = varToRect (layout()["screen"]["next"]);
    // The name's area spans the gap between the arrows, less 2 units on each side, at the arrows'
    // height.
    const auto nameArea = juce::Rectangle<float> (prev.getRight() + 2.0f, prev.getY(), next.getX() - prev.getRight() - 4.0f,
                                                  prev.getHeight()).toNearestInt();

    const auto render = [&] (const juce::String& name)
    {
        // setIdentity changes the preset name the panel shows. Every render here is at 2x, so the
        // scans below double panel coordinates.
        rig.processor.platform.setIdentity ({ name, sotrand::file, 0 }, false);
        return rig.render (2.0f);
    };

    // The most strongly inked pixel of the name is the label colour.
    const auto image = render ("HALL");
    // A default colour has brightness 0, so the first inked pixel replaces it and the scan ends
    // holding the brightest.
    juce::Colour strongest;
    for (int y = nameArea.getY() * 2; y < nameArea.getBottom() * 2; ++y)
        for (int x = nameArea.getX() * 2; x < nameArea.getRight() * 2; ++x)
            if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > strongest.getPerceivedBrightness())
                strongest = c;
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    // Antialiased text may miss the label colour slightly, so each channel may be off by up to 8.
    EXPECT_LE (juce::jmax (off (strongest.getRed(), kPanelLabel.getRed()), off (strongest.getGreen(), kPanelLabel.getGreen()),
                           off (strongest.getBlue(), kPanelLabel.getBlue())), 8)
        << strongest.toDisplayString (true);

    // Line breaks and control characters draw as spaces would.
    EXPECT_EQ (hashOf (render ("One\nTwo\r\nThree\tFour\x01")), hashOf (render ("One Two  Three Four ")));
}
