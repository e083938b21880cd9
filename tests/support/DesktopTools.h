#pragma once

#include "Patience.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// For tests that put components on a real (virtual) display: waiting on the
// message loop, finding what JUCE put on the desktop, mouse events sent
// through a window's peer, and the focus JUCE wants before it shows tooltips
// or keeps menus open. Tests that take the focus share the ctest resource lock
// "display_focus", so that they never run at the same time.
namespace quarne::test
{
    // Runs the message loop until the condition holds or the time is up.
    inline bool waitFor (const std::function<bool()>& condition, int milliseconds = kStallMs)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    // The first component of that type on the desktop, searching every window.
    template <typename Type>
    Type* findOnDesktop()
    {
        std::function<Type* (juce::Component&)> search = [&] (juce::Component& c) -> Type* {
            if (auto* found = dynamic_cast<Type*> (&c))
                return found;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = search (*desktop.getComponent (i)))
                return found;
        return nullptr;
    }

    // A mouse event at the centre of the target, as its window would get it.
    inline bool sendMouse (juce::Component& target, juce::ModifierKeys buttons)
    {
        auto* peer = target.getPeer();
        if (peer == nullptr)
            return false;
        auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        return true;
    }

    // A click that JUCE's menus see: they poll the button state, so the press
    // is held for a moment.
    inline bool click (juce::Component& target)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
        auto sent = sendMouse (target, juce::ModifierKeys::leftButtonModifier);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        juce::ModifierKeys::currentModifiers = {};
        return sendMouse (target, {}) && sent;
    }

    // With no window manager nothing has the focus, so JUCE takes the process
    // for a background one: it shows no tooltips and closes menus at once. A
    // small window that takes the focus makes the process the foreground one.
    struct ForegroundWindow : juce::Component
    {
        ForegroundWindow()
        {
            setBounds (0, 0, 40, 40);
            addToDesktop (0);
            setVisible (true);
            waitFor ([this] {
                if (auto* peer = getPeer())
                    peer->grabFocus();
                return juce::Process::isForegroundProcess();
            });
        }
    };
}
