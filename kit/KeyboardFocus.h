#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup menu takes its window's keyboard focus, and JUCE then has no
// focused component. When the window hears that the focus is back (which
// may be as late as the next key), JUCE hands it to the component that had
// it before the menu opened, without telling one that took it meanwhile:
// what a menu's action gave the focus to (a value box, an overlay, a text
// box) would lose it unseen, and the typing with it.
namespace zelk
{
    // Mixed into a window's root component. The root, and the components
    // JUCE may hand the focus back to (through focusArrivedIn), report each
    // arrival of the focus at once, from focusGained and
    // focusOfChildComponentChanged: when it is the hand-back, the component
    // that asked for the focus meanwhile (takeKeyboardFocus) takes it.
    class FocusKeeper
    {
    public:
        virtual ~FocusKeeper() = default;

        void focusArrived();

    private:
        friend void takeKeyboardFocus (juce::Component&);

        juce::Component::SafePointer<juce::Component> asker;
    };

    // Gives the component the keyboard focus, and keeps it there when its
    // window hands the focus back to another component later.
    void takeKeyboardFocus (juce::Component& component);

    // For a component inside a FocusKeeper's window that had the focus when a
    // menu opened; see FocusKeeper.
    void focusArrivedIn (juce::Component& component);
}
