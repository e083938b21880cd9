// The top bar as a person meets it: where its keys sit at the editor's width
// and wider, what each click does, what it draws.
#include "kit/TopBar.h"
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "DesktopTools.h"
#include "MessageLoop.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

using overlaytest::hex;
using overlaytest::mouseAt;
using overlaytest::near;
using overlaytest::runMessages;

namespace
{
    // Separator placed between a tooltip's header and its help text; the tooltip checks build
    // their expected strings from it.
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

    // Scale sets the snapshot's pixel density, so a scale of 2 gives a 1824 x 80 image of a 912 x
    // 40 bar.
    juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }


    // Pixels in an area that differ clearly from the colour at its left edge.
    int inkIn (const juce::Image& image, juce::Rectangle<int> area, float scale = 1.0f)
    {
        // The area is given in bar coordinates and scaled here into snapshot pixels.
        area = (area.toFloat() * scale).toNearestInt();
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // Each row is compared with its own left-edge pixel, so a vertical background gradient
            // does not count as ink; only differences beyond 40 count.
            const auto ground = image.getPixelAt (area.getX(), y);
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += ! near (image.getPixelAt (x, y), ground, 40);
        }
        return count;
    }

    juce::Colour bottomLine()
    {
        // The colour the bottom line is expected to show: kTopBarBottom with each channel
        // multiplied by 0.625 and full alpha.
        return juce::Colour::fromFloatRGBA (zelk::kTopBarBottom.getFloatRed() * 0.625f, zelk::kTopBarBottom.getFloatGreen() * 0.625f,
                                            zelk::kTopBarBottom.getFloatBlue() * 0.625f, 1.0f);
    }

    std::vector<zelk::parts::ToolKey*> keysOf (zelk::TopBar& bar)
    {
        // Listed in the bar's child order, left to right, which the other tests index into.
        return { &bar.prevKey, &bar.nextKey, &bar.defaultKey, &bar.saveKey, &bar.saveAsKey, &bar.undoKey,
                 &bar.redoKey, &bar.slotAKey, &bar.slotBKey, &bar.copyKey, &bar.menuKey };
    }
}

TEST (TopBar, KeysSitFromTheLeftAndFromTheRightEdge)
{
    struct Case { int width; int a, b, copy, menu; };
    // The right-hand keys are anchored to the right edge. menu sits at width - 41, copy 60 px
    // before it, and B and A 30 px apart before that; at 912, 912 - 41 = 871 and 871 - 60 = 811.
    const Case cases[] = { { 912, 751, 781, 811, 871 }, { 1000, 839, 869, 899, 959 }, { 900, 739, 769, 799, 859 }, { 700, 539, 569, 599, 659 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        zelk::TopBar bar ("QUARNE");
        bar.setSize (c.width, 40);

        // The left-hand keys keep the same bounds at every width, from 700 up to 1000.
        const juce::Rectangle<int> expected[] = {
            { 114, 8, 22, 23 }, { 424, 8, 22, 23 }, { 452, 8, 24, 23 }, { 482, 8, 40, 23 }, { 528, 8, 54, 23 },
            { 588, 8, 28, 24 }, { 622, 8, 28, 24 }, { c.a, 8, 24, 23 }, { c.b, 8, 24, 23 }, { c.copy, 8, 52, 23 },
            { c.menu, 7, 29, 25 },
        };
        const auto keys = keysOf (bar);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ (keys[i]->getBounds(), expected[i]) << keys[i]->getName();
    }
}

TEST (TopBar, KeysAreBuiltInOrderWithTheirTooltips)
{
    zelk::TopBar bar ("QUARNE");
    // A newly built bar is 1000 x 40 before any setSize.
    EXPECT_EQ (bar.getWidth(), 1000);
    EXPECT_EQ (bar.getHeight(), 40);

    struct Case { const char* name; const char* header; const char* glyph; float glyphSize; bool lights; };
    const Case cases[] = {
        { "prev", "PRESETS", "\xe2\x80\xb9", 17, false }, { "next", "PRESETS", "\xe2\x80\xba", 17, false },
        { "default", "LOAD DEFAULT", "\xe2\x9f\xb2", 14, false }, { "SAVE", "SAVE", nullptr, 15, false },
        { "SAVE AS", "SAVE AS", nullptr, 15, false }, { "undo", "UNDO", "\xe2\x86\xb6", 15, false },
        { "redo", "REDO", "\xe2\x86\xb7", 15, false }, { "A", "A", nullptr, 15, true }, { "B", "B", nullptr, 15, true },
        { "A > B", "COPY", nullptr, 15, false }, { "menu", "MENU", "\xe2\x98\xb0", 15, false },
    };

    ASSERT_EQ (bar.getNumChildComponents(), 11);
    for (int i = 0; i < 11; ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        auto* key = dynamic_cast<zelk::parts::ToolKey*> (bar.getChildComponent (i));
        ASSERT_NE (key, nullptr);
        EXPECT_EQ (key->getName(), c.name);
        EXPECT_TRUE (key->isVisible());
        // Every tooltip opens with its header and the separator, followed by help text of at least
        // ten characters.
        EXPECT_TRUE (key->getTooltip().startsWith (juce::String (c.header) + dot)) << key->getTooltip();
        EXPECT_GT (key->getTooltip().length(), (int) strlen (c.header) + 10);
        // A null glyph is compared as an empty string, so keys that show text rather than a glyph
        // match a null case entry.
        EXPECT_EQ (juce::String::fromUTF8 (key->glyph != nullptr ? key->glyph : ""), juce::String::fromUTF8 (c.glyph != nullptr ? c.glyph : ""));
        EXPECT_EQ (key->glyphSize, c.glyphSize);
        EXPECT_EQ (key->lightsWhenOn, c.lights);
    }

    EXPECT_EQ (bar.prevKey.getTooltip(), "PRESETS" + dot + "Click the name for the list; the arrows step through.");
    EXPECT_EQ (bar.copyKey.getButtonText(), juce::String::fromUTF8 ("A \xe2\x86\x92 B"));
}

TEST (TopBar, EachKeyCallsItsOwnCallback)
{
    zelk::TopBar bar ("QUARNE");
    std::map<juce::String, int> calls;
    // count makes one callback per name; each callback bumps its own entry in calls.
    const auto count = [&calls] (const char* what) { return [&calls, what] { ++calls[what]; }; };
    bar.onPrev = count ("prev");
    bar.onNext = count ("next");
    bar.onLoadDefault = count ("default");
    bar.onSave = count ("save");
    bar.onSaveAs = count ("saveAs");
    bar.onUndo = count ("undo");
    bar.onRedo = count ("redo");
    bar.onCopy = count ("copy");
    bar.onMenu = count ("menu");
    bar.onSlot = [&calls] (int s) { ++calls["slot" + juce::String (s)]; };
    bar.onPresets = count ("presets");
    bar.onBadge = count ("badge");

    const char* expected[] = { "prev", "next", "default", "save", "saveAs", "undo", "redo", "slot0", "slot1", "copy", "menu" };
    const auto keys = keysOf (bar);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        calls.clear();
        keys[i]->triggerClick();
        // The click reaches its callback through a posted message, which is delivered here before
        // counting.
        ASSERT_TRUE (quarne::test::deliverPosted());
        // The map must hold exactly one entry, so a click that also fired another callback fails
        // the case.
        EXPECT_EQ (calls, (std::map<juce::String, int> { { expected[i], 1 } })) << keys[i]->getName();
    }

    // Empty callbacks are skipped.
    zelk::TopBar bare ("QUARNE");
    for (auto* key : keysOf (bare))
        key->triggerClick();
    runMessages (20);
}

TEST (TopBar, SlotsLightAOrBAndSetTheCopyLabel)
{
    zelk::TopBar bar ("QUARNE");
    struct Case { int slot; bool a, b; const char* label; };
    // Slot 0 lights A, slot 1 lights B, and slots 2 and 3 light neither. The copy key shows
    // whatever label was passed in, whatever the slot.
    const Case cases[] = { { 1, false, true, "B \xe2\x86\x92 A" }, { 2, false, false, "C \xe2\x86\x92 D" },
                           { 3, false, false, "D \xe2\x86\x92 C" }, { 0, true, false, "A \xe2\x86\x92 B" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        bar.setSlot (c.slot, juce::String::fromUTF8 (c.label));
        EXPECT_EQ (bar.slotAKey.getToggleState(), c.a);
        EXPECT_EQ (bar.slotBKey.getToggleState(), c.b);
        EXPECT_EQ (bar.getSlot(), c.slot);
        EXPECT_EQ (bar.copyKey.getButtonText(), juce::String::fromUTF8 (c.label));
    }

    // Neither key lit draws the lit fill; A lit does.
    bar.setSize (912, 40);
    bar.setSlot (2, "C");
    auto unlit = snapshot (bar);
    EXPECT_FALSE (near (unlit.getPixelAt (751 + 3, 8 + 3), zelk::kToolKeyLit, 30));
    EXPECT_FALSE (near (unlit.getPixelAt (781 + 3, 8 + 3), zelk::kToolKeyLit, 30));
    bar.setSlot (0, "A");
    auto lit = snapshot (bar);
    EXPECT_TRUE (near (lit.getPixelAt (751 + 3, 8 + 3), zelk::kToolKeyLit, 2)) << hex (lit.getPixelAt (754, 11));
}

TEST (TopBar, ClicksInTheNameAreaAndOnTheBadge)
{
    zelk::TopBar bar ("QUARNE");
    bar.setSize (912, 40);
    int presets = 0, badge = 0;
    bar.onPresets = [&] { ++presets; };
    bar.onBadge = [&] { ++badge; };
    bar.setBadge ("UPDATE 1.0.10");
    const auto b = bar.badgeBounds();
    ASSERT_FALSE (b.isEmpty());
    // At width 912 the badge ends at x 412.9 and is 16 px tall from y 11.5. Its width is the text
    // width plus 8 px padding on each side.
    EXPECT_FLOAT_EQ (b.getRight(), 412.9f);
    EXPECT_FLOAT_EQ (b.getY(), 11.5f);
    EXPECT_FLOAT_EQ (b.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (b.getWidth(), zelk::compat::textWidth (zelk::typeface (2, 10, 0.12f), "UPDATE 1.0.10") + 16.0f);

    struct Case { const char* name; juce::Point<float> at; juce::ModifierKeys mods; bool dragged; int presets, badge; };
    // The name area starts at x 141.9 and y 6.5 and ends above y 32.5. A right-button release or
    // the end of a drag opens nothing.
    const Case cases[] = {
        { "name", { 200, 20 }, {}, false, 1, 0 },
        { "badge", b.getCentre(), {}, false, 0, 1 },
        { "name's left edge", { 141.9f, 6.5f }, {}, false, 1, 0 },
        { "just past the name's right edge", { 417.9f, 20 }, {}, false, 0, 0 },
        { "below the name", { 200, 32.5f }, {}, false, 0, 0 },
        { "logo", { 20, 20 }, {}, false, 0, 0 },
        { "right button on the name", { 200, 20 }, juce::ModifierKeys::rightButtonModifier, false, 0, 0 },
        { "right button on the badge", b.getCentre(), juce::ModifierKeys::rightButtonModifier, false, 0, 0 },
        { "drag ending on the name", { 200, 20 }, juce::ModifierKeys::leftButtonModifier, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presets = badge = 0;
        // Clicks act on release, so each case sends only a mouseUp built with the case's modifiers
        // and drag flag.
        bar.mouseUp (mouseAt (bar, c.at, c.mods, c.dragged));
        EXPECT_EQ (presets, c.presets);
        EXPECT_EQ (badge, c.badge);
    }

    // Without a badge the whole name area opens the list.
    bar.setBadge ({});
    EXPECT_TRUE (bar.badgeBounds().isEmpty());
    presets = badge = 0;
    bar.mouseUp (mouseAt (bar, b.getCentre()));
    EXPECT_EQ (presets, 1);
    EXPECT_EQ (badge, 0);
}

TEST (TopBar, HoverAndTooltipsFollowThePointer)
{
    zelk::TopBar bar ("QUARNE");
    bar.setBadge ("UPDATE 1.0.10");
    const auto b = bar.badgeBounds();

    EXPECT_EQ (bar.tooltipAt (b.getCentre()), "UPDATE" + dot + "A newer version is available: what is new, and the download link.");
    EXPECT_EQ (bar.tooltipAt ({ 200, 20 }), "PRESETS" + dot + "Click the name for the list; the arrows step through.");
    // Away from the name and the badge, such as over the logo or between keys, there is no
    // tooltip.
    EXPECT_EQ (bar.tooltipAt ({ 20, 20 }), "");
    EXPECT_EQ (bar.tooltipAt ({ 500, 20 }), "");

    // Hovering the name switches to a pointing-hand cursor and brightens the edge of the well
    // drawn around the name. Leaving restores both.
    bar.mouseMove (mouseAt (bar, { 200, 20 }));
    EXPECT_TRUE (bar.isNameHovered());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    const auto hovered = snapshot (bar);
    bar.mouseExit (mouseAt (bar, { 200, 20 }));
    EXPECT_FALSE (bar.isNameHovered());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    const auto plain = snapshot (bar);

    // The well's edge brightens from kTopBarWellEdge to kTopBarWellEdgeHover
    // while hovered (its left edge covers nine tenths of pixel column 142).
    EXPECT_TRUE (near (hovered.getPixelAt (142, 20), zelk::kTopBarWellEdgeHover, 12)) << hex (hovered.getPixelAt (142, 20));
    EXPECT_TRUE (near (plain.getPixelAt (142, 20), zelk::kTopBarWellEdge, 12)) << hex (plain.getPixelAt (142, 20));
}

TEST (TopBar, CopiedShowsFor900MillisecondsAndOutlivesNothing)
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // runUntil pumps messages in 10 ms slices until the hi-res millisecond counter reaches t.
    const auto runUntil = [&now] (double t) { while (now() < t) runMessages (10); };

    // A step that needs its moment is tried again when a busy machine woke
    // the test too late for it; each try takes a second or two.
    constexpr int kTries = 20;

    auto bar = std::make_unique<zelk::TopBar> ("QUARNE");
    bool sawItHalfway = false;
    for (int tries = 0; tries < kTries && ! sawItHalfway; ++tries)
    {
        // The label last given by setSlot is what the copy key returns to when COPIED ends.
        bar->setSlot (0, "A to B");
        const auto shown = now();
        bar->showCopied();
        EXPECT_EQ (bar->copyKey.getButtonText(), "COPIED");

        // A slot change meanwhile is kept for later.
        bar->setSlot (1, "B to A");
        EXPECT_EQ (bar->copyKey.getButtonText(), "COPIED");
        runUntil (shown + 500);
        const auto halfway = bar->copyKey.getButtonText();
        if (now() < shown + 750) // JUCE's timers may fire a little early
        {
            EXPECT_EQ (halfway, "COPIED");
            sawItHalfway = true;
        }
        // runTimers must run until the 900 ms restore fires; B to A is the label set while COPIED
        // was showing.
        ASSERT_TRUE (quarne::test::runTimers (900));
        EXPECT_EQ (bar->copyKey.getButtonText(), "B to A");
    }
    EXPECT_TRUE (sawItHalfway) << "the machine never let the test look halfway";

    // Twice within 900 ms: each restore puts the label back. The label is
    // set by hand between the two restores.
    bool betweenTheRestores = false;
    for (int tries = 0; tries < kTries && ! betweenTheRestores; ++tries)
    {
        const auto first = now();
        bar->showCopied();
        runUntil (first + 400);
        const auto second = now();
        bar->showCopied();
        ASSERT_TRUE (quarne::test::waitFor ([&] { return bar->copyKey.getButtonText() == "B to A"; })) << "the first restore";
        // The hand-set label is placed only while the second restore, due about 900 ms after
        // second, is still pending. That restore must then overwrite it with B to A.
        if (second < first + 800 && now() < second + 800)
        {
            bar->copyKey.setButtonText ("COPIED");
            betweenTheRestores = true;
        }
        ASSERT_TRUE (quarne::test::runTimers (900));
        EXPECT_EQ (bar->copyKey.getButtonText(), "B to A");
    }
    EXPECT_TRUE (betweenTheRestores) << "the machine never let the test act between the restores";

    // The bar goes while the restore is pending.
    bar->showCopied();
    // The bar is deleted with its restore still due; running the timers afterwards must not reach
    // it.
    bar.reset();
    ASSERT_TRUE (quarne::test::runTimers (900));
}

TEST (TopBar, BackgroundHasItsBottomLineAndFollowsTheSize)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        zelk::TopBar bar ("QUARNE");
        bar.setSize (912, 40);
        auto image = snapshot (bar, scale);
        // The snapshot height is the bar height times the scale, rounded.
        ASSERT_EQ (image.getHeight(), juce::roundToInt (40 * scale));

        // The 1-px bottom line: kTopBarBottom with its colour scaled by 0.625.
        for (int x : { 2, 500, 700 })
            EXPECT_TRUE (near (image.getPixelAt (juce::roundToInt ((float) x * scale), image.getHeight() - 1), bottomLine(), 1))
                << x << ": " << hex (image.getPixelAt (juce::roundToInt ((float) x * scale), image.getHeight() - 1));

        // Above it the gradient from kTopBarTop reaches kTopBarBottom.
        EXPECT_TRUE (near (image.getPixelAt (2, 0), zelk::kTopBarTop, 3)) << hex (image.getPixelAt (2, 0));
        EXPECT_TRUE (near (image.getPixelAt (2, juce::roundToInt (38.5f * scale)), zelk::kTopBarBottom, 3));
        // The background cache is kept in physical pixels, so its width follows the scale, as in
        // 912 * 2 = 1824.
        EXPECT_EQ (bar.getBackgroundCache().getWidth(), juce::roundToInt (912 * scale));

        // Taller, shorter, wider: the cache is made again each time.
        for (auto size : { juce::Point<int> { 912, 60 }, { 912, 30 }, { 1000, 40 } })
        {
            SCOPED_TRACE (testing::Message() << size.x << "x" << size.y);
            bar.setSize (size.x, size.y);
            image = snapshot (bar, scale);
            // After each resize the cache is rebuilt at the new size times the scale.
            EXPECT_EQ (bar.getBackgroundCache().getBounds(), juce::Rectangle<int> (juce::roundToInt (size.x * scale), juce::roundToInt (size.y * scale)));
            if (size.y > 40)
            {
                EXPECT_TRUE (near (image.getPixelAt (2, juce::roundToInt (50 * scale)), bottomLine(), 1)) << hex (image.getPixelAt (2, juce::roundToInt (50 * scale)));
            }
        }
    }
}

TEST (TopBar, FallbackMarkAndTitleShowWithoutLogos)
{
    zelk::TopBar bar ("QUARNE");
    bar.setSize (912, 40);
    const auto bare = snapshot (bar);

    // Inside the mark's first polygon: (100, 20) of its 256 box.
    const auto markPixel = juce::Point<int> (juce::roundToInt (14 + 100 * 0.078125f), juce::roundToInt (9.5f + 20 * 0.078125f));
    EXPECT_TRUE (near (bare.getPixelAt (markPixel.x, markPixel.y), zelk::kTopBarText, 10)) << hex (bare.getPixelAt (markPixel.x, markPixel.y));
    // The gap between the two polygons stays background.
    EXPECT_FALSE (near (bare.getPixelAt (juce::roundToInt (14 + 40 * 0.078125f), juce::roundToInt (9.5f + 150 * 0.078125f)), zelk::kTopBarText, 60));
    // The product name is written where the word mark would be.
    EXPECT_GT (inkIn (bare, { 44, 8, 64, 23 }), 20);

    // With logos the mark gives way to the monogram.
    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0, 0, 10, 10);
    square->setPath (p);
    square->setFill (juce::Colours::red);
    auto word = std::make_unique<juce::DrawablePath>();
    juce::Path wp;
    wp.addRectangle (0, 0, 40, 10);
    word->setPath (wp);
    word->setFill (juce::Colours::blue);
    // setLogos takes both drawables. The square replaces the fallback mark and the word replaces
    // the written name, so their fill colours show at (24, 19) and (46, 19).
    bar.setLogos (std::move (square), std::move (word));
    const auto logos = snapshot (bar);
    EXPECT_EQ (logos.getPixelAt (24, 19), juce::Colours::red);
    EXPECT_EQ (logos.getPixelAt (46, 19), juce::Colours::blue);
}

TEST (TopBar, TheNameKeepsRoomBesideALongLabelAndBadge)
{
    struct Case { const char* label; const char* badge; };
    const Case cases[] = {
        { "FACTORY", "" },
        { "FACTORY", "UPDATE 1.0.10" },
        { "A VERY LONG SOURCE LABEL FROM SOMEWHERE", "UPDATE 1.0.10" },
        { "AN EVEN LONGER SOURCE LABEL THAN THAT ONE, FAR TOO LONG", "UPDATE 10.20.30" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        zelk::TopBar bar ("QUARNE");
        bar.setSize (912, 40);
        bar.setPreset ("Cathedral Wash", c.label);
        bar.setBadge (c.badge);

        const auto layout = bar.nameLayout();
        const auto badge = bar.badgeBounds();
        // The label must end 8 px before the badge, or at x 407.9 when there is no badge.
        const float limit = badge.isEmpty() ? 407.9f : badge.getX() - 8.0f;
        // The name starts 13 px into the name area at x 141.9, and keeps at least 64 px and a 4 px
        // gap before the label, however long the label is.
        EXPECT_FLOAT_EQ (layout.name.getX(), 154.9f);
        EXPECT_GE (layout.name.getWidth(), 64.0f);
        EXPECT_GE (layout.label.getWidth(), 0.0f);
        EXPECT_LE (layout.name.getRight() + 4.0f, layout.label.getX() + 0.01f);
        EXPECT_NEAR (layout.label.getRight(), limit, 0.01f);

        const auto image = snapshot (bar);
        EXPECT_GT (inkIn (image, layout.name.toNearestInt().withWidth (40)), 15) << "the name is drawn";
    }

    // With the usual label the name gets exactly what the label leaves.
    zelk::TopBar bar ("QUARNE");
    bar.setPreset ("Plate", "FACTORY");
    const float labelWidth = zelk::compat::textWidth (zelk::typeface (1, 10, 0.12f), "FACTORY") + 8.0f;
    // Without a badge the name gets 407.9 - 141.9 - 17 = 249 px, less the label's width. The
    // label's width is its text width plus 8, and 17 is the 13 px inset plus the 4 px gap.
    EXPECT_NEAR (bar.nameLayout().name.getWidth(), 407.9f - labelWidth - 141.9f - 17.0f, 0.01f);
    bar.setPreset ("Plate", "");
    EXPECT_NEAR (bar.nameLayout().name.getWidth(), 407.9f - 141.9f - 17.0f, 0.01f);
}
