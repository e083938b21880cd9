// QUARNE's own editor window through clap.gui: its designed size and
// proportions, a size it picks itself reaching the host, closing it with its
// posted work still waiting, and keys typed at a person's pace into its
// overlays.

#include "EditorSettings.h"
#include "EmbeddedGui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace clap_test;

namespace
{
    using namespace std::chrono_literals;

    void expectCleanHost (Host& host)
    {
        host.destroy();
        for (auto& v : host.violations())
            ADD_FAILURE() << v;
    }
}

TEST (ClapEditorWindow, EmbedsAtItsDesignedSizeAndKeepsItsProportions)
{
    GuiScreen s (1920, 1200);
    ASSERT_TRUE (s.ready());
    Host host;
    ASSERT_TRUE (host.create (s.library));
    EmbeddedEditor editor (host, s.display);
    ASSERT_TRUE (editor.open());

    // 912 x 680 design pixels at 100 % x 0.95.
    EXPECT_EQ (editor.width, 866u);
    EXPECT_EQ (editor.height, 646u);
    EXPECT_EQ (editor.size(), std::make_pair (866, 646));
    editor.settle (500);
    const auto atStart = editor.screenshot();
    EXPECT_GT (atStart.varied(), 0.05) << "the editor has drawn itself";
    EXPECT_FALSE (x11::saveScreenshot (atStart, "clap-editor-100").empty());

    ASSERT_TRUE (editor.gui->can_resize (host.plugin));
    clapabi::GuiResizeHints hints {};
    ASSERT_TRUE (editor.gui->get_resize_hints (host.plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 114u);  // 912 : 680
    EXPECT_EQ (hints.aspect_ratio_height, 85u);

    // Sizes the host asks for come back inside 650 x 484 .. 1733 x 1292, in
    // the design's proportions.
    const struct { std::uint32_t w, h, adjustedW, adjustedH; } asks[] {
        { 1300, 2000, 1300, 969 },
        { 2000, 969, 1300, 969 },
        { 4000, 4000, 1733, 1292 },
        { 100, 100, 650, 485 },
        { 866, 646, 866, 646 },
    };
    for (const auto& a : asks)
    {
        std::uint32_t w = a.w, h = a.h;
        ASSERT_TRUE (editor.gui->adjust_size (host.plugin, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (a.adjustedW, a.adjustedH)) << a.w << " x " << a.h;
    }

    // The UI size menu, through the window: MENU, then UI size (the seventh
    // item) > 150 %. The editor's new size reaches the host as a resize request.
    editor.click (841, 19);
    for (const char* key : { "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Down", "Down", "Return" })
        editor.key (key);
    editor.settle (300);
    ASSERT_FALSE (host.resizeRequests.empty()) << "the editor asked the host for its new size";
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (1300u, 969u));
    EXPECT_EQ (editor.size(), std::make_pair (1300, 969));
    editor.settle (300);
    const auto larger = editor.screenshot();
    EXPECT_GT (larger.varied(), 0.05);
    EXPECT_FALSE (x11::saveScreenshot (larger, "clap-editor-150").empty());

    // And the host sizes it back to a size adjust_size gave.
    std::uint32_t w = 1000, h = 1000;
    ASSERT_TRUE (editor.gui->adjust_size (host.plugin, &w, &h));
    x11::resizeWindow (s.display.display(), editor.parent, static_cast<int> (w), static_cast<int> (h));
    ASSERT_TRUE (editor.gui->set_size (host.plugin, w, h));
    host.pump (200ms);
    EXPECT_EQ (editor.size(), std::make_pair (static_cast<int> (w), static_cast<int> (h)));

    editor.gui->destroy (host.plugin);
    expectCleanHost (host);
}

// The first editor ever posts its quick start, and every editor posts the
// fit to its display once it has a window: closed before they arrive, they
// do nothing, and a later editor opens as usual.
TEST (ClapEditorWindow, DestroyedWithItsPostedWorkPending)
{
    ASSERT_TRUE (writeEditorSettings (false));
    GuiScreen s;
    ASSERT_TRUE (s.ready());
    Host host;
    ASSERT_TRUE (host.create (s.library));

    for (int round = 0; round < 2; ++round)
    {
        const auto* gui = host.extension<clapabi::PluginGui> (clapabi::kExtGui);
        ASSERT_NE (gui, nullptr);
        ASSERT_TRUE (gui->create (host.plugin, "x11", false));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE (gui->get_size (host.plugin, &w, &h));
        const auto parent = x11::createWindow (s.display.display(), 0, 0, static_cast<int> (w), static_cast<int> (h));
        clapabi::Window window {};
        window.api = "x11";
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (host.plugin, &window));
        ASSERT_TRUE (gui->show (host.plugin));
        gui->destroy (host.plugin);

        host.pump (300ms);
        EXPECT_TRUE (x11::childrenOf (s.display.display(), parent).empty());
        x11::destroyWindow (s.display.display(), parent);
    }

    expectCleanHost (host);
}

// With the preset browser open, its SAVE AS key opens the plate over it; a
// name and two tags typed at 60 ms a key, then Return (the last tag) and
// Return (save), save the preset under that name with those tags, in every
// round, with nothing sent after the last Return.
TEST (ClapEditorWindow, KeysTypedIntoThePlateOverTheBrowserAreAllHandled)
{
    GuiScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    Host host;
    ASSERT_TRUE (host.create (s.library));
    EmbeddedEditor editor (host, s.display);
    ASSERT_TRUE (editor.open());
    ASSERT_EQ (editor.size(), std::make_pair (866, 646));

    // Editor pixels at 100 %: the view is shown at 0.95; the browser's
    // content sits at (16, 172) of the overlay, shown at 888 / 1180 of the
    // view; the plate is laid out at 0.9 of the view.
    const auto view = [] (double x, double y) { return std::make_pair ((int) std::lround (x * 0.95), (int) std::lround (y * 0.95)); };
    const double e = 888.0 / 1180.0;
    const auto well = view (280.0, 19.0);
    const auto saveAs = view ((16.0 + 970.0) * e, (172.0 + 528.0) * e);   // the browser's SAVE AS key
    const auto tagField = view ((171.0 + 444.0) / 0.9, (158.0 + 154.0) / 0.9);
    const auto presets = std::filesystem::path (std::getenv ("HOME")) / "Zelk DSP" / "QUARNE" / "Presets";

    const auto typeAtPace = [&] (const std::string& text) {
        for (char c : text)
        {
            const std::string key = c == ' ' ? "space" : c == ',' ? "comma" : std::string (1, c);
            x11::pressKey (s.display.display(), key.c_str());
            host.pump (60ms);
        }
    };

    // Whether the browser or the plate is open is read from the screen: the
    // middle of the view, and the plate's title row, the same in every round.
    using Area = std::pair<std::pair<int, int>, std::pair<int, int>>;
    const Area middle { view (200.0, 250.0), view (700.0, 450.0) };
    const Area plateTitle { view ((171.0 + 20.0) / 0.9, (158.0 + 10.0) / 0.9), view ((171.0 + 460.0) / 0.9, (158.0 + 60.0) / 0.9) };
    const auto changedFrom = [&] (const x11::Pixels& before, const Area& a) {
        const auto [from, to] = a;
        return host.pumpUntil ([&] {
            return x11::meanDifference (before, editor.screenshot(), from.first, from.second, to.first - from.first, to.second - from.second) > 10.0;
        });
    };

    const auto panel = editor.screenshot();
    editor.click (well.first, well.second);
    ASSERT_TRUE (changedFrom (panel, middle)) << "the browser opened";
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto name = "clap take " + std::to_string (round);
        const auto file = presets / (name + ".quarne");

        const auto browser = editor.screenshot();
        editor.click (saveAs.first, saveAs.second);
        ASSERT_TRUE (changedFrom (browser, plateTitle)) << "the plate opened";
        const auto plateOpen = editor.screenshot();
        x11::focus (s.display.display(), editor.child());
        typeAtPace (name);
        editor.click (tagField.first, tagField.second);
        typeAtPace ("night, wide");
        x11::pressKey (s.display.display(), "Return");
        host.pump (60ms);
        x11::pressKey (s.display.display(), "Return");

        ASSERT_TRUE (host.pumpUntil ([&file] { return std::filesystem::exists (file); }))
            << "no preset \"" << name << "\"";
        std::ifstream in (file);
        const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        EXPECT_NE (text.find ("night, wide\""), std::string::npos) << text.substr (0, 400);
        ASSERT_TRUE (changedFrom (plateOpen, plateTitle)) << "the plate closed";
    }
    EXPECT_FALSE (editor.saveScreenshot ("clap-editor-browser-after-saves").empty());

    editor.gui->destroy (host.plugin);
    expectCleanHost (host);
}
