// The editor through clap.gui, as a host embeds it: the host makes an X11
// window on a display of the test's own, hands it to the plug-in, and looks
// at what appears in it.

#include "EmbeddedGui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

using namespace clap_test;

namespace
{
    using namespace std::chrono_literals;

    constexpr const char* kZamVerb = "/usr/lib/clap/ZamVerb.clap";

    void expectCleanHost (Host& host)
    {
        host.destroy();
        for (auto& v : host.violations())
            ADD_FAILURE() << v;
    }
}

TEST (ClapGui, OffersEmbeddedX11Only)
{
    Library library (QUARNE_CLAP_PATH);
    ASSERT_TRUE (library.loaded()) << library.error();
    Host host;
    ASSERT_TRUE (host.create (library));

    const auto* gui = host.extension<clapabi::PluginGui> (clapabi::kExtGui);
    ASSERT_NE (gui, nullptr);

    const struct { const char* api; bool floating; bool supported; } cases[] {
        { "x11", false, true },
        { "x11", true, false },
        { "wayland", false, false },
        { "win32", false, false },
        { "cocoa", false, false },
        { "", false, false },
        { nullptr, false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.api != nullptr ? c.api : "(null)");
        EXPECT_EQ (gui->is_api_supported (host.plugin, c.api, c.floating), c.supported);
        EXPECT_FALSE (! c.supported && gui->create (host.plugin, c.api, c.floating));
    }

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (host.plugin, &api, &floating));
    EXPECT_STREQ (api, "x11");
    EXPECT_FALSE (floating);

    // Before create there is no editor to ask.
    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->get_size (host.plugin, &w, &h));
    EXPECT_FALSE (gui->show (host.plugin));
    EXPECT_FALSE (gui->set_scale (host.plugin, 2.0)) << "X11 takes its scale from the editor";

    expectCleanHost (host);
}

TEST (ClapGui, EditorAppearsInTheHostWindowAndFollowsItsSize)
{
    GuiScreen s;
    ASSERT_TRUE (s.ready());
    auto& screen = s.display;
    Host host;
    ASSERT_TRUE (host.create (s.library));

    EmbeddedEditor editor (host, screen);
    ASSERT_TRUE (editor.open());
    EXPECT_FALSE (editor.gui->create (host.plugin, "x11", false)) << "one editor per instance";

    const auto child = editor.child();
    ASSERT_NE (child, 0u) << "the editor is a child window of the host's window";
    auto g = x11::geometry (screen.display(), child);
    EXPECT_EQ (g.x, 0);
    EXPECT_EQ (g.y, 0);
    EXPECT_EQ (g.width, static_cast<int> (editor.width));
    EXPECT_EQ (g.height, static_cast<int> (editor.height));
    EXPECT_TRUE (g.viewable);

    const auto pixels = editor.screenshot();
    EXPECT_GT (pixels.varied(), 0.05) << "the editor has drawn itself";
    EXPECT_FALSE (x11::saveScreenshot (pixels, "clap-editor").empty());

    // hide and show map and unmap the editor's window.
    const auto viewable = [&] { return x11::geometry (screen.display(), child).viewable; };
    ASSERT_TRUE (editor.gui->hide (host.plugin));
    EXPECT_TRUE (host.pumpUntil ([&] { return ! viewable(); }));
    ASSERT_TRUE (editor.gui->show (host.plugin));
    EXPECT_TRUE (host.pumpUntil (viewable));

    // A size that adjust_size returned is taken as it is.
    if (editor.gui->can_resize (host.plugin))
    {
        for (auto [askW, askH] : { std::pair { editor.width + 240, editor.height + 130 },
                                   std::pair { editor.width + 40, editor.height + 300 } })
        {
            std::uint32_t w = askW, h = askH;
            ASSERT_TRUE (editor.gui->adjust_size (host.plugin, &w, &h));
            x11::resizeWindow (screen.display(), editor.parent, static_cast<int> (w), static_cast<int> (h));
            ASSERT_TRUE (editor.gui->set_size (host.plugin, w, h)) << w << " x " << h;
            host.pumpUntil ([&] {
                const auto now = x11::geometry (screen.display(), child);
                return now.width == static_cast<int> (w) && now.height == static_cast<int> (h);
            });

            std::uint32_t gotW = 0, gotH = 0;
            ASSERT_TRUE (editor.gui->get_size (host.plugin, &gotW, &gotH));
            EXPECT_EQ (gotW, w);
            EXPECT_EQ (gotH, h);
            g = x11::geometry (screen.display(), child);
            EXPECT_EQ (g.width, static_cast<int> (w));
            EXPECT_EQ (g.height, static_cast<int> (h));
        }
        EXPECT_TRUE (host.resizeRequests.empty()) << "a size the host gave is not asked for again";
        EXPECT_TRUE (host.pumpUntil ([&] { return editor.screenshot().varied() > 0.05; })) << "drawn at its new size";
        EXPECT_FALSE (editor.saveScreenshot ("clap-editor-resized").empty());
    }

    // destroy with the editor open and showing.
    editor.gui->destroy (host.plugin);
    EXPECT_TRUE (host.pumpUntil ([&] { return x11::childrenOf (screen.display(), editor.parent).empty(); }))
        << "the editor's window is gone";

    // And a second editor can be made after it.
    ASSERT_TRUE (editor.gui->create (host.plugin, "x11", false));
    editor.gui->destroy (host.plugin);

    expectCleanHost (host);
}

// JUCE's own X connection is serviced through whichever main-thread service
// the host offers; the editor paints and answers clicks and keys in each.
TEST (ClapGui, ClicksAndKeysReachTheEditorThroughEachHostService)
{
    const struct { const char* name; HostOptions options; } hosts[] {
        { "fds and timers", { true, true, true } },
        { "timers only", { true, false, true } },
        { "fds only", { false, true, true } },
        { "callbacks only", { false, false, true } },
    };

    for (auto& c : hosts)
    {
        SCOPED_TRACE (c.name);
        GuiScreen s;
        ASSERT_TRUE (s.ready());
        auto& screen = s.display;
        Host host (c.options);
        ASSERT_TRUE (host.create (s.library));
        ParamTable table (host);
        const auto active = table.id ("Active");
        ASSERT_NE (active, clapabi::kInvalidId);
        const auto before = table.values (host).at (active);

        const auto fdsBefore = host.fds().size();
        EmbeddedEditor editor (host, screen);
        ASSERT_TRUE (editor.open (40, 30));
        EXPECT_GT (editor.screenshot().varied(), 0.05);
        if (c.options.fds)
        {
            EXPECT_GT (host.fds().size(), fdsBefore) << "the display connection is watched by the host";
        }

        // The panel's ACTIVE lamp, at panel (108, 380): editor pixel
        // ((108 - 44) x 0.95, (380 + 40) x 0.95) at 100 %.
        editor.click (61, 399);
        EXPECT_TRUE (host.pumpUntil ([&] { return table.values (host).at (active) != before; }))
            << "the click switched Active";
        EXPECT_GT (host.flushRequests.load(), 0) << "the change is announced to the host";

        // The editor has the keyboard focus: Ctrl+Z undoes the click.
        editor.key ("z", { "Control_L" });
        EXPECT_TRUE (host.pumpUntil ([&] { return table.values (host).at (active) == before; }))
            << "the key reached the editor";

        editor.gui->destroy (host.plugin);
        expectCleanHost (host);
    }
}

// Hosts close editors at any moment: with messages still queued, through the
// plug-in's destroy, and in any order of hide and destroy.
TEST (ClapGui, DestroyWithWorkPendingIsClean)
{
    GuiScreen s;
    ASSERT_TRUE (s.ready());
    auto& screen = s.display;

    enum class Close { guiDestroyAtOnce, guiDestroyAfterResize, hiddenThenDestroyed, pluginDestroyed };

    for (auto how : { Close::guiDestroyAtOnce, Close::guiDestroyAfterResize, Close::hiddenThenDestroyed, Close::pluginDestroyed })
    {
        SCOPED_TRACE (static_cast<int> (how));
        Host host;
        ASSERT_TRUE (host.create (s.library));
        const auto* gui = host.extension<clapabi::PluginGui> (clapabi::kExtGui);
        ASSERT_NE (gui, nullptr);
        ASSERT_TRUE (gui->create (host.plugin, "x11", false));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE (gui->get_size (host.plugin, &w, &h));
        const auto parent = x11::createWindow (screen.display(), 0, 0, static_cast<int> (w), static_cast<int> (h));
        clapabi::Window window {};
        window.api = "x11";
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (host.plugin, &window));
        ASSERT_TRUE (gui->show (host.plugin));

        // No pump: paints, exposes and the editor's own posted messages wait.
        switch (how)
        {
            case Close::guiDestroyAtOnce:
                gui->destroy (host.plugin);
                break;
            case Close::guiDestroyAfterResize:
                gui->set_size (host.plugin, w + 50, h + 50);
                gui->destroy (host.plugin);
                break;
            case Close::hiddenThenDestroyed:
                host.pump (50ms);
                gui->hide (host.plugin);
                gui->destroy (host.plugin);
                break;
            case Close::pluginDestroyed:
                break;
        }

        if (how == Close::pluginDestroyed)
        {
            expectCleanHost (host);
        }
        else
        {
            EXPECT_TRUE (host.pumpUntil ([&] { return x11::childrenOf (screen.display(), parent).empty(); }));
            // The instance still works after its editor went.
            ParamTable table (host);
            EXPECT_FALSE (table.values (host).empty());
            expectCleanHost (host);
        }

        x11::destroyWindow (screen.display(), parent);
    }
}

namespace
{
    // PATH at a folder of the test's own while it lives, so that the file
    // dialog's probe for the desktop's dialog programs finds none and starts
    // nothing: JUCE's own dialog opens.
    struct NoProgramsOnPath
    {
        NoProgramsOnPath()
        {
            if (const char* path = std::getenv ("PATH"))
                previous = path;
            std::string pattern = (std::filesystem::temp_directory_path() / "quarne-no-programs-XXXXXX").string();
            if (mkdtemp (pattern.data()) != nullptr)
                folder = pattern;
            setenv ("PATH", folder.c_str(), 1);
        }

        ~NoProgramsOnPath()
        {
            setenv ("PATH", previous.c_str(), 1);
            std::error_code ignored;
            std::filesystem::remove_all (folder, ignored);
        }

        std::string previous, folder;
    };

    // The screen's top-level windows that can be seen.
    std::set<x11::Window> viewableTopLevels (x11::PrivateDisplay& screen)
    {
        std::set<x11::Window> result;
        for (auto w : x11::childrenOf (screen.display(), screen.root()))
            if (x11::geometry (screen.display(), w).viewable)
                result.insert (w);
        return result;
    }
}

// A host hiding the editor hides what the editor opened beside it too: its
// menus and its file dialog close, and a click where one was runs nothing.
TEST (ClapGui, HideClosesTheEditorsMenusAndDialogs)
{
    const NoProgramsOnPath noPrograms;
    GuiScreen s;
    ASSERT_TRUE (s.ready());
    auto& screen = s.display;
    Host host;
    ASSERT_TRUE (host.create (s.library));

    // Decay away from its default, so that "Init preset" would show.
    ParamTable table (host);
    const auto decay = table.id ("Decay");
    const auto active = table.id ("Active");
    ASSERT_NE (decay, clapabi::kInvalidId);
    EventList events;
    events.param (0, decay, 7.5);
    OutputEventList out;
    table.params->flush (host.plugin, events.input(), out.output());
    const auto before = table.values (host);

    EmbeddedEditor editor (host, screen);
    ASSERT_TRUE (editor.open());
    const auto withoutPopups = viewableTopLevels (screen);

    // What opens it, through the window; where a click in it would run an
    // entry (the main menu's first item, "Init preset"; the ACTIVE lamp's
    // menu's first item after its heading, "Off").
    const struct { const char* name; const char* shot; std::function<void()> open; int clickX, clickY; } popups[] {
        { "main menu", "main-menu", [&] { editor.click (841, 19); }, 60, 19 },
        { "control menu", "control-menu", [&] { editor.click (61, 399, 3); }, 60, 47 },
        { "file dialog", "file-dialog", [&] {
              editor.click (841, 19);
              for (const char* key : { "Down", "Down", "Return" })
                  editor.key (key);
          }, 0, 0 },
    };

    for (const auto& popup : popups)
    {
        SCOPED_TRACE (popup.name);
        popup.open();

        const auto opened = [&] {
            std::set<x11::Window> added;
            for (auto w : viewableTopLevels (screen))
                if (withoutPopups.count (w) == 0)
                    added.insert (w);
            return added;
        };
        ASSERT_TRUE (host.pumpUntil ([&] { return ! opened().empty(); })) << "nothing opened";
        editor.settle (200);

        // The largest new window is the popup (a tooltip may show beside it).
        x11::Geometry where;
        for (auto w : opened())
            if (const auto g = x11::geometry (screen.display(), w); g.width * g.height > where.width * where.height)
                where = g;
        EXPECT_FALSE (x11::saveScreenshot (x11::captureScreen (screen.display()), std::string ("clap-hide-open-") + popup.shot).empty());

        const auto values = table.values (host);
        ASSERT_TRUE (editor.gui->hide (host.plugin));
        EXPECT_TRUE (host.pumpUntil ([&] { return opened().empty(); })) << opened().size() << " window(s) still on screen";
        EXPECT_FALSE (x11::saveScreenshot (x11::captureScreen (screen.display()), std::string ("clap-hide-hidden-") + popup.shot).empty());

        if (popup.clickX > 0)
        {
            x11::click (screen.display(), where.screenX + popup.clickX, where.screenY + popup.clickY);
            host.pump (300ms);
            EXPECT_EQ (table.values (host), values) << "a click where it was ran an entry";
            EXPECT_TRUE (opened().empty());
        }

        ASSERT_TRUE (editor.gui->show (host.plugin));
        EXPECT_TRUE (host.pumpUntil ([&] { return x11::geometry (screen.display(), editor.child()).viewable; }));
        editor.settle (200);
    }

    // Shown again, it works as before.
    editor.click (61, 399);
    EXPECT_TRUE (host.pumpUntil ([&] { return table.values (host).at (active) != before.at (active); }));

    editor.gui->destroy (host.plugin);
    expectCleanHost (host);
}

// In a host window that no window manager hands the focus on from, a press
// outside the open value box on a part that takes no keyboard focus closes
// the box: the value stays and the keys typed next set nothing.
TEST (ClapGui, ValueBoxClosesAtAPressOutsideIt)
{
    GuiScreen s;
    ASSERT_TRUE (s.ready());
    auto& screen = s.display;
    Host host;
    ASSERT_TRUE (host.create (s.library));
    ParamTable table (host);
    const auto decay = table.id ("Decay");
    const auto active = table.id ("Active");
    ASSERT_NE (decay, clapabi::kInvalidId);
    ASSERT_NE (active, clapabi::kInvalidId);

    EmbeddedEditor editor (host, screen);
    ASSERT_TRUE (editor.open());

    // The decay knob's centre at panel (344, 360) is editor pixel
    // ((344 - 44) x 0.95, (360 + 40) x 0.95) at 100 %, and the box (80 x 22)
    // over it; the knob's menu opens at the mouse, "Type a value…" its
    // second item, past the header and Default. Once the box is asked for,
    // the mouse stays over the editor, where the keyboard focus goes back to
    // when the menu closes.
    const int knobX = 285, knobY = 380;
    const auto boxShown = [&] (const x11::Pixels& closed) {
        editor.settle (50);
        return x11::meanDifference (closed, editor.screenshot(), knobX - 36, knobY - 9, 72, 18) > 10.0;
    };

    x11::moveTo (screen.display(), 1200, 900);
    editor.settle (100);
    const auto closed = editor.screenshot();
    const auto before = table.values (host);
    const auto windows = viewableTopLevels (screen);

    // The menu gone first, so that its pixels never pass for the box's.
    const auto openBox = [&] (const x11::Pixels& without) {
        editor.click (knobX, knobY, 3);
        editor.settle (300);
        editor.click (knobX + 60, knobY + 60);
        return host.pumpUntil ([&] { return viewableTopLevels (screen) == windows && boxShown (without); });
    };
    ASSERT_TRUE (openBox (closed)) << "the box opened";

    // The panel's plain background, left of the MIX LOCK lamp's legend.
    editor.click (95, 545);
    EXPECT_TRUE (host.pumpUntil ([&] { return ! boxShown (closed); })) << "the box closed";
    EXPECT_FALSE (editor.saveScreenshot ("clap-value-box-pressed-outside").empty());

    // All selected, a value and Return; then the ACTIVE lamp, whose switch
    // says that the keys before it have been handled.
    editor.keyToFocus ("a", { "Control_L" });
    editor.keyToFocus ("9");
    editor.keyToFocus ("Return");
    editor.click (61, 399);
    ASSERT_TRUE (host.pumpUntil ([&] { return table.values (host).at (active) != before.at (active); }, 30s)) << "the lamp's click";
    EXPECT_EQ (table.values (host).at (decay), before.at (decay)) << "the typing reached a closed box";

    // Open again, the box goes with the editor, and its watch with it.
    x11::moveTo (screen.display(), 1200, 900);
    editor.settle (300);
    ASSERT_TRUE (openBox (editor.screenshot())) << "the box opened again";
    editor.gui->destroy (host.plugin);
    host.pump (200ms);
    expectCleanHost (host);
}

// The same host code embeds a GUI that is not ours.
TEST (ClapGui, HostEmbedsAThirdPartyEditor)
{
    if (! std::filesystem::exists (kZamVerb))
        GTEST_SKIP() << kZamVerb << " is missing: install the Debian package zam-plugins to run this test";

    GuiScreen s (kZamVerb);
    ASSERT_TRUE (s.ready());
    auto& screen = s.display;
    Host host;
    ASSERT_TRUE (host.create (s.library));

    EmbeddedEditor editor (host, screen);
    ASSERT_NE (editor.gui, nullptr);
    EXPECT_TRUE (editor.gui->is_api_supported (host.plugin, "x11", false));
    ASSERT_TRUE (editor.open());
    EXPECT_EQ (editor.width, 313u);
    EXPECT_EQ (editor.height, 163u);

    const auto child = editor.child();
    ASSERT_NE (child, 0u);
    const auto g = x11::geometry (screen.display(), child);
    EXPECT_EQ (g.width, 313);
    EXPECT_EQ (g.height, 163);
    EXPECT_TRUE (g.viewable);

    const auto pixels = editor.screenshot();
    EXPECT_GT (pixels.varied(), 0.05);
    EXPECT_FALSE (x11::saveScreenshot (pixels, "clap-third-party-editor").empty());

    editor.gui->destroy (host.plugin);
    host.pump (100ms);
    expectCleanHost (host);
}
