#include "kit/KeyboardFocus.h"

namespace zelk
{
    namespace
    {
        bool isWithin (const juce::Component& outer, const juce::Component* c)
        {
            return c == &outer || outer.isParentOf (c);
        }
    }

    void FocusKeeper::focusArrived()
    {
        auto* waiting = asker.getComponent();
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        if (waiting == nullptr || now == nullptr || isWithin (*waiting, now))
            return; // nothing waits, or the hand-back has not come yet

        asker = nullptr;
        if (waiting->isShowing())
            waiting->grabKeyboardFocus();
    }

    void takeKeyboardFocus (juce::Component& component)
    {
        auto* keeper = component.findParentComponentOfClass<FocusKeeper>();
        if (keeper == nullptr)
        {
            component.grabKeyboardFocus();
            return;
        }

        // While the window is away JUCE has no focused component, and the
        // window knows which one it will hand the focus back to. One asked
        // for earlier still waits for the hand-back: this one takes its place.
        auto* peer = component.getPeer();
        auto* before = peer != nullptr && juce::Component::getCurrentlyFocusedComponent() == nullptr
                         ? peer->getLastFocusedSubcomponent()
                         : nullptr;
        const bool waiting = keeper->asker != nullptr;

        // Asking already, so that the grab's own notices hand nothing on.
        keeper->asker = &component;
        component.grabKeyboardFocus();

        const bool handedBackElsewhere = waiting
            || (before != nullptr
                && (! component.hasKeyboardFocus (true) || (! isWithin (component, before) && before->getWantsKeyboardFocus())));
        if (! handedBackElsewhere)
            keeper->asker = nullptr;
    }

    void focusArrivedIn (juce::Component& component)
    {
        if (auto* keeper = component.findParentComponentOfClass<FocusKeeper>())
            keeper->focusArrived();
    }
}
