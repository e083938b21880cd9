#pragma once

// A CLAP plug-in's editor embedded by the test host, on a screen of the
// test's own, and driven there as a person does it:
//
//     GuiScreen s (1366, 768);                   // the screen, then the library
//     ASSERT_TRUE (s.ready());
//     Host host;
//     ASSERT_TRUE (host.create (s.library));     // a state may be loaded here
//     EmbeddedEditor editor (host, s.display);
//     ASSERT_TRUE (editor.open());               // create, get_size, set_parent, show
//     editor.size();                             // what the plug-in's window measures
//     editor.click (631, 263);                   // at an editor pixel
//     editor.key ("z", { "Control_L" });
//     editor.saveScreenshot ("clap-editor-100"); // build-tests/screenshots/
//
// After each input the host's main thread runs (Host::pump), which is where
// the plug-in's X events are served; a size the editor then asked for
// (request_resize) is given to the host's window, as a host does.

#include "TestHost.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

namespace clap_test
{
namespace x11 = quarne::test::x11;

// A screen of the test's own, then the plug-in library, in this order: the
// plug-in's JUCE keeps the display it opens first.
struct GuiScreen
{
    explicit GuiScreen (const char* path = QUARNE_CLAP_PATH, int width = 1280, int height = 1024)
        : display (width, height), library (path) {}

    GuiScreen (int width, int height) : GuiScreen (QUARNE_CLAP_PATH, width, height) {}

    ::testing::AssertionResult ready() const
    {
        if (! display.started())
            return ::testing::AssertionFailure() << display.error();
        if (! library.loaded())
            return ::testing::AssertionFailure() << library.error();
        return ::testing::AssertionSuccess();
    }

    x11::PrivateDisplay display;
    Library library;
};

// A host window holding the plug-in's editor.
struct EmbeddedEditor
{
    EmbeddedEditor (Host& h, x11::PrivateDisplay& s) : host (h), screen (s)
    {
        gui = host.extension<clapabi::PluginGui> (clapabi::kExtGui);
    }

    ~EmbeddedEditor()
    {
        if (parent != 0)
            x11::destroyWindow (screen.display(), parent);
    }

    // create, get_size, a host window of that size at (x, y), set_parent, show.
    ::testing::AssertionResult open (int x = 0, int y = 0)
    {
        using namespace std::chrono_literals;

        if (gui == nullptr)
            return ::testing::AssertionFailure() << "no clap.gui";
        if (! gui->create (host.plugin, clapabi::kWindowApiX11, false))
            return ::testing::AssertionFailure() << "create failed";
        if (! gui->get_size (host.plugin, &width, &height) || width == 0 || height == 0)
            return ::testing::AssertionFailure() << "no size";

        parent = x11::createWindow (screen.display(), x, y, static_cast<int> (width), static_cast<int> (height));

        clapabi::Window window {};
        window.api = clapabi::kWindowApiX11;
        window.x11 = parent;
        if (! gui->set_parent (host.plugin, &window))
            return ::testing::AssertionFailure() << "set_parent failed";
        if (! gui->show (host.plugin))
            return ::testing::AssertionFailure() << "show failed";

        // Until the plug-in's window is up and has drawn itself.
        if (! host.pumpUntil ([this] { return child() != 0 && x11::geometry (screen.display(), child()).viewable
                                              && screenshot().varied() > 0.05; }))
            return ::testing::AssertionFailure() << "the editor did not show in the host's window";
        host.pump (100ms);
        return ::testing::AssertionSuccess();
    }

    // The plug-in's own window: the one child of the host's window.
    x11::Window child() const
    {
        const auto children = x11::childrenOf (screen.display(), parent);
        return children.size() == 1 ? children.front() : 0;
    }

    // The plug-in window's size in pixels.
    std::pair<int, int> size() const
    {
        const auto g = x11::geometry (screen.display(), child());
        return { g.width, g.height };
    }

    // Input at editor pixels (0, 0 = the editor's top left corner).
    void click (int x, int y, unsigned button = 1)
    {
        const auto g = x11::geometry (screen.display(), child());
        x11::click (screen.display(), g.screenX + x, g.screenY + y, button);
        settle (150);
    }

    void drag (int fromX, int fromY, int toX, int toY)
    {
        const auto g = x11::geometry (screen.display(), child());
        x11::drag (screen.display(), g.screenX + fromX, g.screenY + fromY, g.screenX + toX, g.screenY + toY);
        settle (300);
    }

    // A key with modifiers ("Control_L", "Shift_L", "Alt_L"), with the
    // keyboard focus given to the editor's window first.
    void key (const char* key, std::initializer_list<const char*> modifiers = {})
    {
        x11::focus (screen.display(), child());
        x11::pressKey (screen.display(), key, modifiers);
        settle (150);
    }

    // A key as a keyboard sends it: to whichever window has the keyboard
    // focus now, none focused first.
    void keyToFocus (const char* key, std::initializer_list<const char*> modifiers = {})
    {
        x11::pressKey (screen.display(), key, modifiers);
        settle (150);
    }

    // Runs the host's main thread, then gives the host's window the last
    // size the editor asked for.
    void settle (int milliseconds)
    {
        host.pump (std::chrono::milliseconds (milliseconds));
        if (host.resizeRequests.size() > requestsSeen)
        {
            requestsSeen = host.resizeRequests.size();
            const auto [w, h] = host.resizeRequests.back();
            x11::resizeWindow (screen.display(), parent, static_cast<int> (w), static_cast<int> (h));
            host.pump (std::chrono::milliseconds (100));
        }
    }

    // What the screen shows in the host's window.
    x11::Pixels screenshot() const
    {
        const auto g = x11::geometry (screen.display(), parent);
        return x11::capture (screen.display(), screen.root(), g.screenX, g.screenY, g.width, g.height);
    }

    std::string saveScreenshot (const std::string& name) const { return x11::saveScreenshot (screenshot(), name); }

    Host& host;
    x11::PrivateDisplay& screen;
    const clapabi::PluginGui* gui = nullptr;
    x11::Window parent = 0;
    std::uint32_t width = 0, height = 0;
    std::size_t requestsSeen = 0;
};
} // namespace clap_test
