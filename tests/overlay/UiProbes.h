#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

// What the user-interface tests use to act as a person and to look: mouse
// events, the message loop, pixel comparisons.
namespace overlaytest
{
    // Red, green and blue each within tolerance; alpha is not compared.
    inline bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    inline std::string hex (juce::Colour c) { return c.toDisplayString (true).toStdString(); }

    // A mouse event at a point of the component, as its own handlers get it.
    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {}, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, pos, now, 1, dragged);
    }

    inline void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}
