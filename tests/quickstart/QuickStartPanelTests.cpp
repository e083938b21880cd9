// The quick-start panel as the user meets it: which tile is lit, what keys
// and clicks do, what START, BROWSE ALL and the check box call, and what its
// pixels show.
#include "editor/PanelStyle.h"
#include "editor/QuickStartPanel.h"
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "Pixels.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

using sotrand::ui::QuickStartPanel;

namespace
{
    // The fourth string of each tile is what onPick receives, as the "pick Tile 4" log shows.
    std::vector<QuickStartPanel::Tile> someTiles (int count)
    {
        std::vector<QuickStartPanel::Tile> tiles;
        for (int i = 0; i < count; ++i)
            tiles.push_back ({ "TILE " + juce::String (i), "Description " + juce::String (i),
                               "HALL " + juce::String (i), "Tile " + juce::String (i) });
        return tiles;
    }

    // What the panel called, in order.
    struct Calls
    {
        // log records callback calls in order, and showAtStartup is what the getter returns.
        juce::StringArray log;
        bool showAtStartup = false;

        // Passing false leaves getShowAtStartup empty, so the panel's default for the check box
        // can be tested.
        QuickStartPanel::Callbacks callbacks (bool withShowAtStartup = true)
        {
            QuickStartPanel::Callbacks c;
            c.onPick = [this] (const juce::String& name) { log.add ("pick " + name); };
            c.onBrowseAll = [this] { log.add ("browse"); };
            c.onClose = [this] { log.add ("close"); };
            if (withShowAtStartup)
                c.getShowAtStartup = [this] { return showAtStartup; };
            c.setShowAtStartup = [this] (bool on) { log.add (on ? "show on" : "show off"); };
            return c;
        }
    };

    juce::Image snapshot (QuickStartPanel& panel, float scale = 1.0f)
    {
        return panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
    }

    // triggerClick delivers the click through the message loop, so messages are pumped before the
    // log is checked.
    void click (juce::Button& button)
    {
        button.triggerClick();
        overlaytest::runMessages (30);
    }
}

// The current index is clamped: 9 of 6 becomes 5, -1 becomes 0, and with no tiles the selection is
// 0.
TEST (QuickStart, TheCurrentTileIsClampedToTheTiles)
{
    struct Case { int tiles, current, selected; };
    const Case cases[] = {
        { 6, 9, 5 },
        { 6, -1, 0 },
        { 6, 3, 3 },
        { 0, 2, 0 },
        { 1, 1, 0 },
    };
    for (const auto& c : cases)
    {
        QuickStartPanel panel (someTiles (c.tiles), c.current, {}, nullptr);
        EXPECT_EQ (panel.getSelected(), c.selected) << c.tiles << " tiles, current " << c.current;
        // The panel's size is fixed at 1100 x 470 whatever the tile count.
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1100, 470));
    }
}

TEST (QuickStart, ArrowsAndReturnMoveAndPickOnlyWithoutModifiers)
{
    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier,
               alt = juce::ModifierKeys::altModifier;
    struct Case { int tiles, start, key, mods; bool consumed; int selected; };
    // Left and right wrap, so 0 goes left to 5 and 5 goes right to 0. With six tiles, up and down
    // both take 4 to 1. With five, up from 4 gives 2 and down from 1 gives 4. Any modifier, an
    // unrelated key or an empty panel leaves the key unconsumed.
    const Case cases[] = {
        { 6, 0, K::leftKey, 0, true, 5 },
        { 6, 5, K::rightKey, 0, true, 0 },
        { 6, 2, K::rightKey, 0, true, 3 },
        { 6, 4, K::upKey, 0, true, 1 },
        { 6, 4, K::downKey, 0, true, 1 },
        { 5, 4, K::upKey, 0, true, 2 },
        { 5, 1, K::downKey, 0, true, 4 },
        { 6, 2, K::leftKey, shift, false, 2 },
        { 6, 2, K::rightKey, alt, false, 2 },
        { 6, 2, K::returnKey, ctrl, false, 2 },
        { 6, 2, 'A', 0, false, 2 },
        { 6, 2, K::tabKey, 0, false, 2 },
        { 0, 0, K::leftKey, 0, false, 0 },
        { 0, 0, K::returnKey, 0, false, 0 },
    };
    for (const auto& c : cases)
    {
        Calls calls;
        QuickStartPanel panel (someTiles (c.tiles), c.start, calls.callbacks(), nullptr);
        SCOPED_TRACE (testing::Message() << c.tiles << " tiles from " << c.start << ", key " << c.key << " mods " << c.mods);
        EXPECT_EQ (panel.keyPressed (K (c.key, c.mods, 0)), c.consumed);
        EXPECT_EQ (panel.getSelected(), c.selected);
        // Moving the selection never calls a callback.
        EXPECT_TRUE (calls.log.isEmpty()) << calls.log.joinIntoString (", ");
    }
}

TEST (QuickStart, ReturnStartAndADoubleClickPickTheLitTileThenClose)
{
    for (int way = 0; way < 3; ++way)
    {
        Calls calls;
        QuickStartPanel panel (someTiles (6), 4, calls.callbacks(), nullptr);
        SCOPED_TRACE (way);
        // Way 0 is Return, way 1 is START and way 2 is a double click on tile 4's centre; each
        // must log the pick before the close.
        if (way == 0)
            EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        else if (way == 1)
            click (panel.getStartButton());
        else
            panel.mouseDoubleClick (overlaytest::mouseAt (panel, QuickStartPanel::tileBounds (4).getCentre().toFloat()));

        EXPECT_EQ (calls.log.joinIntoString (", "), "pick Tile 4, close");
    }
}

// With no tiles, START has nothing to pick and only closes.
TEST (QuickStart, WithNoTilesStartOnlyCloses)
{
    Calls calls;
    QuickStartPanel panel ({}, 0, calls.callbacks(), nullptr);
    click (panel.getStartButton());
    EXPECT_EQ (calls.log.joinIntoString (", "), "close");

    QuickStartPanel bare ({}, 0, {}, nullptr); // no callbacks at all: nothing to call, nothing breaks
    click (bare.getStartButton());
}

TEST (QuickStart, BrowseAllCallsOnlyItsCallback)
{
    Calls calls;
    QuickStartPanel panel (someTiles (6), 0, calls.callbacks(), nullptr);
    click (panel.getBrowseButton());
    EXPECT_EQ (calls.log.joinIntoString (", "), "browse");
}

TEST (QuickStart, TilesTakeTheirLeftAndTopEdgesButNotTheirRightAndBottom)
{
    struct Case { int tiles, x, y, tile; };
    // Bounds are half-open: tile 0 covers x 30 to 363 and y 112 to 239, the gap runs to x 381 and
    // from y 240, and three tiles make a row, so y 258 starts tile 3.
    const Case cases[] = {
        { 6, 30, 112, 0 },
        { 6, 363, 239, 0 },
        { 6, 364, 150, -1 }, // right edge of tile 0, and tile 1 starts at 382
        { 6, 381, 150, -1 },
        { 6, 382, 150, 1 },
        { 6, 30, 240, -1 },  // bottom edge of tile 0
        { 6, 30, 258, 3 },
        { 6, 1050, 300, 5 },
        { 5, 1050, 300, -1 }, // no sixth tile
        { 6, 29, 112, -1 },
    };
    for (const auto& c : cases)
    {
        QuickStartPanel panel (someTiles (c.tiles), 0, {}, nullptr);
        EXPECT_EQ (panel.tileAt ({ c.x, c.y }), c.tile) << c.x << ", " << c.y << " of " << c.tiles;
    }
}

TEST (QuickStart, TheMouseLightsTilesItMovesOverOrPresses)
{
    Calls calls;
    QuickStartPanel panel (someTiles (6), 0, calls.callbacks(), nullptr);
    // Builds a mouse event at panel coordinates.
    const auto at = [&panel] (int x, int y) { return overlaytest::mouseAt (panel, { (float) x, (float) y }); };

    // Hovering at x 1000 lights the third tile of the first row.
    panel.mouseMove (at (1000, 150));
    EXPECT_EQ (panel.getSelected(), 2);
    panel.mouseMove (at (370, 150)); // the gap between tiles keeps the lit one
    EXPECT_EQ (panel.getSelected(), 2);
    // A press lights the tile under it; a press outside every tile keeps the lit one.
    panel.mouseDown (at (400, 300));
    EXPECT_EQ (panel.getSelected(), 4);
    panel.mouseDown (at (10, 10));
    EXPECT_EQ (panel.getSelected(), 4);
    panel.mouseDoubleClick (at (10, 10)); // outside the tiles: no pick
    EXPECT_TRUE (calls.log.isEmpty());
}

TEST (QuickStart, TheCheckBoxStartsFromTheSettingAndReportsClicks)
{
    struct Case { bool hasGetter, stored, ticked; };
    // Without a getter the box starts ticked; with one it shows the stored setting.
    const Case cases[] = { { false, false, true }, { true, false, false }, { true, true, true } };
    for (const auto& c : cases)
    {
        Calls calls;
        calls.showAtStartup = c.stored;
        QuickStartPanel panel (someTiles (6), 0, calls.callbacks (c.hasGetter), nullptr);
        auto& box = panel.getShowAtStartupBox();
        EXPECT_EQ (box.getToggleState(), c.ticked);
        EXPECT_TRUE (calls.log.isEmpty()) << "the start state is set without notification";
        click (box);
        // A click reports the new state, the opposite of the starting tick.
        EXPECT_EQ (calls.log.joinIntoString (", "), c.ticked ? "show off" : "show on");
        EXPECT_EQ (box.getButtonText(), "Show at start-up");
        EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (26, 418, 200, 26));
    }
}

TEST (QuickStart, KeysSitWhereTheyShould)
{
    QuickStartPanel panel (someTiles (6), 0, {}, nullptr);
    // BROWSE ALL sits to the left of START on the same row, and only START is primary.
    EXPECT_EQ (panel.getStartButton().getBounds(), juce::Rectangle<int> (960, 412, 110, 38));
    EXPECT_EQ (panel.getBrowseButton().getBounds(), juce::Rectangle<int> (796, 412, 152, 38));
    EXPECT_TRUE (panel.getStartButton().primary);
    EXPECT_FALSE (panel.getBrowseButton().primary);
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
}

// The check box draws with a look the panel owns; that look must still be
// there while the box goes away (a look deleted under a component that uses it
// leaves the component pointing at nothing).
TEST (QuickStart, TheCheckLookOutlivesTheCheckBox)
{
    // Records, as the box is being deleted, whether it still reports the look captured beforehand.
    struct Watch : juce::ComponentListener
    {
        juce::LookAndFeel* expected = nullptr;
        bool stillThere = false, seen = false;
        void componentBeingDeleted (juce::Component& c) override
        {
            seen = true;
            stillThere = &c.getLookAndFeel() == expected;
        }
    } watch;

    {
        QuickStartPanel panel (someTiles (6), 0, {}, nullptr);
        auto& box = panel.getShowAtStartupBox();
        watch.expected = &box.getLookAndFeel();
        // The box's look must differ from the panel's, or this test would not cover the owned
        // look.
        EXPECT_NE (watch.expected, &panel.getLookAndFeel()) << "the box has a look of its own";
        box.addComponentListener (&watch);
    }
    EXPECT_TRUE (watch.seen);
    EXPECT_TRUE (watch.stillThere);
}

TEST (QuickStart, TilesCheckAndGlowShowTheirColours)
{
    using kittest::near;
    Calls calls;
    calls.showAtStartup = true;
    QuickStartPanel panel (someTiles (6), 1, calls.callbacks(), nullptr);
    const auto image = snapshot (panel);

    // The glow fades from gold at the top to nothing 60 px down.
    const auto top = image.getPixelAt (550, 0);
    // Gold at alpha 41 at the top edge, within a per-channel tolerance of 8.
    EXPECT_TRUE (near (top, sotrand::ui::kPanelGold.withAlpha ((juce::uint8) 41), 8)) << overlaytest::hex (top);
    // By y 61 the glow is at most alpha 1.
    EXPECT_LE (image.getPixelAt (550, 61).getAlpha(), 1);

    // Lit tile 1: its fill and a gold outline; tile 0: the darker fill and a faint one.
    const auto lit = QuickStartPanel::tileBounds (1), plain = QuickStartPanel::tileBounds (0);
    // Fills are sampled near each tile's bottom-right corner, away from its text.
    EXPECT_TRUE (near (image.getPixelAt (lit.getRight() - 12, lit.getBottom() - 6), juce::Colour (0xe0263049), 3));
    EXPECT_TRUE (near (image.getPixelAt (plain.getRight() - 12, plain.getBottom() - 6), juce::Colour (0xd00c1120), 3));
    const auto litEdge = image.getPixelAt (lit.getCentreX(), lit.getY());
    EXPECT_TRUE (overlaytest::near (litEdge, sotrand::ui::kPanelGold, 40)) << overlaytest::hex (litEdge);
    const auto plainEdge = image.getPixelAt (plain.getCentreX(), plain.getY());
    // The plain tile's top edge must not pass even the looser tolerance of 60 against gold.
    EXPECT_FALSE (overlaytest::near (plainEdge, sotrand::ui::kPanelGold, 60)) << overlaytest::hex (plainEdge);

    // The lit tile's summary stands out in gold on its navy.
    EXPECT_TRUE (kittest::anyPixelNear (image, { lit.getX() + 22, lit.getY() + 86, 294, 20 }, sotrand::ui::kPanelGold, 12));
    EXPECT_FALSE (kittest::anyPixelNear (image, { plain.getX() + 22, plain.getY() + 86, 294, 20 }, sotrand::ui::kPanelGold, 40));

    // Each tile's title, description and summary rows hold ink of their own.
    for (int i = 0; i < 6; ++i)
    {
        const auto r = QuickStartPanel::tileBounds (i);
        // Each tile's own fill colour is the background against which ink is counted in its rows.
        const auto fill = image.getPixelAt (r.getRight() - 12, r.getBottom() - 6);
        for (auto row : { juce::Rectangle<int> (r.getX() + 22, r.getY() + 18, 200, 30),
                          juce::Rectangle<int> (r.getX() + 22, r.getY() + 52, 294, 22),
                          juce::Rectangle<int> (r.getX() + 22, r.getY() + 86, 294, 20) })
            EXPECT_GT (kittest::inkedPixels (image, row, fill), 20) << "tile " << i;
    }

    // The ticked box is gold; the empty box is a faint white well.
    auto boxCentre = [] (QuickStartPanel& p) {
        auto b = p.getShowAtStartupBox().getBounds();
        return juce::Point<int> (b.getX() + 4 + 8, b.getCentreY());
    };
    // Probes a point inside the ticked square, offset from the centre the lambda returns.
    EXPECT_TRUE (overlaytest::near (image.getPixelAt (boxCentre (panel).x - 5, boxCentre (panel).y + 4),
                                    sotrand::ui::kPanelGold, 12));
    // A second panel built after the stored setting changes to false starts unticked.
    calls.showAtStartup = false;
    QuickStartPanel unticked (someTiles (6), 1, calls.callbacks(), nullptr);
    const auto well = snapshot (unticked).getPixelAt (boxCentre (unticked).x, boxCentre (unticked).y);
    EXPECT_TRUE (near (well, juce::Colours::white.withAlpha (0.1f), 3)) << overlaytest::hex (well);
}

TEST (QuickStart, HeadingsAndFooterSitWhereTheyShould)
{
    QuickStartPanel panel (someTiles (6), 0, {}, nullptr);
    const auto image = snapshot (panel);

    // Without a word mark the product name stands in its place, in cream.
    EXPECT_TRUE (kittest::anyPixelNear (image, { 30, 22, 120, 40 }, sotrand::ui::kPanelCream, 8));

    // The heading is measured with the same typeface settings, so the probe rectangle fits its
    // text width.
    const auto headingFont = zelk::typeface (1, 22.0f, 0.18f);
    const int headingWidth = (int) zelk::compat::textWidth (headingFont, "QUICK START");
    EXPECT_GT (kittest::inkedPixels (image, { 176, 26, headingWidth + 4, 32 }, {}), 50);
    EXPECT_TRUE (kittest::anyPixelNear (image, { 176, 26, headingWidth + 4, 32 }, zelk::kThemeText, 8));

    // The footer is centred on x 490.
    const juce::String footer ("Click the QUARNE logo to open this again");
    const auto footerWidth = zelk::compat::textWidth (zelk::typeface (5, 12.0f, 0.02f), footer);
    // Scans x 250 to 759 and y 419 to 442 for pixels with alpha above 40 to find the footer's left
    // and right ink edges.
    int left = 1100, right = 0;
    for (int y = 419; y < 443; ++y)
        for (int x = 250; x < 760; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    // The ink's midpoint must fall within 3 px of 490, and its span within 4 px of the measured
    // text width.
    EXPECT_NEAR ((left + right) / 2.0, 490.0, 3.0);
    EXPECT_NEAR (right - left, footerWidth, 4.0);
}

TEST (QuickStart, AWordMarkTakesThePlaceOfTheName)
{
    // A red 244 x 49 rectangle fitted into 122 x 49 scales by one half to 122 x 24.5, centred
    // between y 28.25 and 52.75.
    auto mark = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 244.0f, 49.0f);
    mark->setPath (p);
    mark->setFill (juce::Colours::red);
    QuickStartPanel panel (someTiles (6), 0, {}, std::move (mark));
    const auto image = snapshot (panel);

    // Fitted into (30, 16, 122, 49) at the left, centred in height: 122 x 24.5.
    EXPECT_TRUE (kittest::near (image.getPixelAt (31, 40), juce::Colours::red, 3));
    // Points 31 and 150 across at y 40 fall inside the mark; y 20 lies above it and x 154 beyond
    // its right end at 152.
    EXPECT_TRUE (kittest::near (image.getPixelAt (150, 40), juce::Colours::red, 3));
    EXPECT_FALSE (kittest::near (image.getPixelAt (31, 20), juce::Colours::red, 30));
    EXPECT_FALSE (kittest::near (image.getPixelAt (154, 40), juce::Colours::red, 30));
    // The cream product name must be gone once a mark is given.
    EXPECT_FALSE (kittest::anyPixelNear (image, { 30, 22, 120, 40 }, sotrand::ui::kPanelCream, 8));
}
