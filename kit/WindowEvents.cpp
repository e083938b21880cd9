// Xlib's declarations, and with them JUCE's X11 window system, are visible
// only to a file that asks for them before JUCE's header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "kit/WindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zelk
{
    namespace
    {
        // The events in the client library's queue and the display's
        // connection, under the display's lock as JUCE takes it.
        std::pair<int, int> queueAndConnection()
        {
           #if JUCE_LINUX || JUCE_BSD
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
            if (display == nullptr)
                return { 0, -1 };

            const juce::XWindowSystemUtilities::ScopedXLock lock;
            auto* x11 = juce::X11Symbols::getInstance();
            return { x11->xEventsQueued (display, QueuedAlready), x11->xConnectionNumber (display) };
           #else
            return { 0, -1 };
           #endif
        }
    }

    int queuedWindowEvents()
    {
        return queueAndConnection().first;
    }

    void handleQueuedWindowEvents()
    {
       #if JUCE_LINUX || JUCE_BSD
        // The display's own callback, as the loop runs it when the connection
        // is readable: it takes the lock itself and handles every queued event.
        if (const auto [queued, connection] = queueAndConnection(); queued > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
       #endif
    }
}
