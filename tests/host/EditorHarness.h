#pragma once

// A hosted plug-in's editor on a real screen, opened and driven the way a DAW
// and a person do it.
//
//     QuarneOnScreen s (1366, 768);                // the screen first, then QUARNE
//     ASSERT_TRUE (s.ready());
//     auto& editor = *s.editor;
//     editor.size();                               // the editor's pixels
//     editor.click (631, 263);                     // at an editor pixel
//     editor.key ("z", { "Control_L" });
//     editor.type ("My Hall");                     // key by key; burst() all at once
//     editor.typeToFocus ("12.5");                 // to the focused window, none focused first
//     editor.saveScreenshot ("editor-100");        // build-tests/screenshots/
//
// JUCE's VST3 hosting puts the plug-in's view into a native child window, so
// what the plug-in draws is read from the screen, not from the host's
// components; clicks and keys go through the X server (XTest) to whatever
// window is there. After each input the host's message loop runs, which is
// also where the plug-in's own X events are served.

#include "HostRig.h"
#include "Patience.h"
#include "XDisplay.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace quarne::test
{
namespace x11 = quarne::test::x11;

// True when JUCE in this process draws on the given screen. A process keeps
// the display it opened first: a test that needs a screen of its own size
// runs in its own process (ctest runs each test alone).
inline ::testing::AssertionResult usesScreen (const x11::PrivateDisplay& screen)
{
    if (! screen.started())
        return ::testing::AssertionFailure() << screen.error();

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return ::testing::AssertionFailure() << "no display";

    const auto area = display->totalArea * display->scale;
    if (area.getWidth() != screen.width() || area.getHeight() != screen.height())
        return ::testing::AssertionFailure() << "JUCE draws on a " << area.getWidth() << " x " << area.getHeight()
                                             << " screen opened earlier in this process; run this test alone";
    return ::testing::AssertionSuccess();
}

// Runs the host's message loop (and so the plug-in's) for a while.
inline void pumpMessages (int milliseconds = 150)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until done() holds or the limit passes; whether it
// held. For what the plug-in does in its own time, on a busy machine.
inline bool pumpUntil (const std::function<bool()>& done, int limitMilliseconds = kStallMs)
{
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (limitMilliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        pumpMessages (10);
    }
    return true;
}

// Mean difference per channel (0..255) of two screenshots inside an area.
inline double difference (const x11::Pixels& a, const x11::Pixels& b, juce::Rectangle<int> area)
{
    return x11::meanDifference (a, b, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

//==============================================================================
class HostedEditor
{
public:
    // Opens the plug-in's editor in a borderless host window at screen
    // position at, the way a host opens a plug-in window.
    HostedEditor (juce::AudioPluginInstance& plugin, const x11::PrivateDisplay& s, juce::Point<int> at = {})
        : screen (s)
    {
        if (auto* editor = plugin.createEditorIfNeeded())
        {
            window = std::make_unique<HostWindow> (editor);
            window->setTopLeftPosition (at);
            window->addToDesktop (0);
            window->setVisible (true);

            // Until the plug-in's window is up at the host's size and drawn.
            pumpUntil ([this] {
                const auto g = x11::geometry (screen.display(), pluginWindow());
                return g.viewable && g.width == window->getWidth() && g.height == window->getHeight()
                       && screenshot().varied() > 0.05;
            });
            pumpMessages (100);
        }
    }

    // Closes the editor as a host does: the window and the editor go at once.
    ~HostedEditor() { close(); }

    void close()
    {
        window.reset();
    }

    bool isOpen() const noexcept { return window != nullptr && window->getPeer() != nullptr; }

    // JUCE's host-side editor (its view is the plug-in's window).
    juce::AudioProcessorEditor* hostEditor() const noexcept { return window != nullptr ? window->editor.get() : nullptr; }

    // The plug-in's own X window: inside the host's window, the largest
    // child at each level (beside it sit 1 x 1 windows that take keys).
    x11::Window pluginWindow() const
    {
        if (! isOpen())
            return 0;

        auto w = static_cast<x11::Window> (reinterpret_cast<std::uintptr_t> (window->getPeer()->getNativeHandle()));
        for (;;)
        {
            x11::Window largest = 0;
            long largestArea = 1;
            for (auto child : x11::childrenOf (screen.display(), w))
            {
                const auto g = x11::geometry (screen.display(), child);
                if (const long area = long (g.width) * g.height; area > largestArea)
                {
                    largest = child;
                    largestArea = area;
                }
            }

            if (largest == 0)
                return w;
            w = largest;
        }
    }

    // Where the plug-in's window is on the screen, and its size in pixels.
    juce::Rectangle<int> screenBounds() const
    {
        const auto g = x11::geometry (screen.display(), pluginWindow());
        return { g.screenX, g.screenY, g.width, g.height };
    }

    juce::Point<int> size() const { return screenBounds().getBottomRight() - screenBounds().getPosition(); }

    // The host resizes its window (and so the editor), as a user dragging
    // the host window's border does.
    void hostResize (int width, int height)
    {
        if (auto* e = hostEditor())
            e->setSize (width, height);
        pumpMessages (100);
        pumpUntil ([this] { return size() == juce::Point (hostEditor()->getWidth(), hostEditor()->getHeight()); });
    }

    // Input at editor pixels (0, 0 = the editor's top left corner), with
    // modifier keys ("Control_L"...) held. A hand lets go of the modifiers
    // only after the plug-in has taken the click, and so the keyboard focus
    // where the click gives it: sent all at once, their release would go to
    // the window that had the focus before (none, after an editor with the
    // focus closed on this display with no window manager), and the
    // plug-in would go on seeing them held.
    void click (int x, int y, unsigned button = 1, std::initializer_list<const char*> modifiers = {})
    {
        const auto b = screenBounds();
        if (modifiers.size() == 0)
        {
            x11::click (screen.display(), b.getX() + x, b.getY() + y, button);
            pumpMessages();
            return;
        }

        x11::moveTo (screen.display(), b.getX() + x, b.getY() + y);
        x11::holdKeys (screen.display(), modifiers, true);
        x11::holdButton (screen.display(), button, true);
        pumpMessages();
        x11::holdButton (screen.display(), button, false);
        x11::holdKeys (screen.display(), modifiers, false);
        pumpMessages();
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        const auto b = screenBounds();
        x11::drag (screen.display(), b.getX() + from.x, b.getY() + from.y, b.getX() + to.x, b.getY() + to.y);
        pumpMessages (300);
    }

    // A key with modifiers ("Control_L", "Shift_L", "Alt_L"), sent to the
    // plug-in's window with the keyboard focus given to it first.
    void key (const char* key, std::initializer_list<const char*> modifiers = {})
    {
        x11::focus (screen.display(), pluginWindow());
        keyToFocus (key, modifiers);
    }

    // A key as a keyboard sends it: to whichever window has the keyboard
    // focus now (a menu, a dialog, the plug-in's window), none focused first.
    void keyToFocus (const char* key, std::initializer_list<const char*> modifiers = {})
    {
        x11::pressKey (screen.display(), key, modifiers);
        pumpMessages();
    }

    // Text typed key by key, the message loop running after each key.
    void type (const juce::String& text) { typeWith (text, &HostedEditor::key); }

    // The same, to whichever window has the keyboard focus (keyToFocus).
    void typeToFocus (const juce::String& text) { typeWith (text, &HostedEditor::keyToFocus); }

    // Text typed faster than the plug-in reads its window's events: every
    // key is there before it runs again.
    void burst (const juce::String& text)
    {
        x11::focus (screen.display(), pluginWindow());
        for (auto c : text)
        {
            const auto [name, shifted] = keyFor (c);
            if (shifted)
                x11::pressKey (screen.display(), name.toRawUTF8(), { "Shift_L" });
            else
                x11::pressKey (screen.display(), name.toRawUTF8());
        }
        pumpMessages();
    }

    // What the screen shows where the editor is.
    x11::Pixels screenshot() const
    {
        const auto b = screenBounds();
        return x11::capture (screen.display(), screen.root(), b.getX(), b.getY(), b.getWidth(), b.getHeight());
    }

    std::string saveScreenshot (const std::string& name) const
    {
        return x11::saveScreenshot (screenshot(), name);
    }

    HostedEditor (const HostedEditor&) = delete;
    HostedEditor& operator= (const HostedEditor&) = delete;

private:
    // A borderless top-level window that follows the editor's size.
    struct HostWindow final : juce::Component
    {
        explicit HostWindow (juce::AudioProcessorEditor* e) : editor (e)
        {
            setOpaque (true);
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }

        ~HostWindow() override { editor.reset(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child == editor.get())
                setSize (editor->getWidth(), editor->getHeight());
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    void typeWith (const juce::String& text, void (HostedEditor::*press) (const char*, std::initializer_list<const char*>))
    {
        for (auto c : text)
        {
            const auto [name, shifted] = keyFor (c);
            (this->*press) (name.toRawUTF8(), shifted ? std::initializer_list<const char*> { "Shift_L" } : std::initializer_list<const char*> {});
        }
    }

    // The key (an X keysym name) that types a character, and whether Shift is held.
    static std::pair<juce::String, bool> keyFor (juce::juce_wchar c)
    {
        switch (c)
        {
            case ' ': return { "space", false };
            case '.': return { "period", false };
            case ',': return { "comma", false };
            case '-': return { "minus", false };
            default: break;
        }
        const bool upper = juce::CharacterFunctions::isUpperCase (c);
        return { juce::String::charToString (juce::CharacterFunctions::toLowerCase (c)), upper };
    }

    const x11::PrivateDisplay& screen;
    std::unique_ptr<HostWindow> window;
};

//==============================================================================
// The start of most editor tests: a screen of the given size, QUARNE loaded
// from its built bundle, and its editor open in a host window at (0, 0).
// editState, when given, changes the instance's saved state before the editor
// opens, and the host restores it, as when a project is opened:
//
//     QuarneOnScreen s (1366, 768, [] (juce::XmlElement& state) { state.setAttribute ("uiSize", 2.0); });
//
// A second editor of the same instance: s.editor.reset(), then
// s.editor = std::make_unique<HostedEditor> (*s.plugin, s.screen).
struct QuarneOnScreen
{
    using StateEdit = std::function<void (juce::XmlElement&)>;

    explicit QuarneOnScreen (int width = 1280, int height = 1024, const StateEdit& editState = {})
        : screen (width, height)
    {
        if (! screen.started())
            return;

        plugin = loadQuarne();
        if (plugin == nullptr)
            return;

        if (editState)
        {
            if (auto xml = stateXml (*plugin))
            {
                editState (*xml);
                restore (*plugin, *xml);
            }
        }

        editor = std::make_unique<HostedEditor> (*plugin, screen);
    }

    ::testing::AssertionResult ready() const
    {
        if (auto onScreen = usesScreen (screen); ! onScreen)
            return onScreen;
        if (plugin == nullptr)
            return ::testing::AssertionFailure() << "QUARNE did not load";
        if (editor == nullptr || ! editor->isOpen())
            return ::testing::AssertionFailure() << "the editor did not open";
        return ::testing::AssertionSuccess();
    }

    x11::PrivateDisplay screen;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostedEditor> editor;
};
} // namespace quarne::test
