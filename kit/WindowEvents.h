#pragma once

// The window system's events that its client library has already read but
// not yet handed on.
namespace zelk
{
    // Handles the window events waiting in the X client library's own queue.
    // JUCE 7's X11 code handles its display's events when the event loop sees
    // the display's connection readable; but while it waits for a repaint to
    // reach the screen it reads every pending event into that queue, and keys
    // read there wait until something else arrives on the connection. Called
    // regularly on the message thread (the editor's timer, the CLAP wrapper's
    // dispatch), this hands them on. Nothing happens elsewhere than on X11.
    void handleQueuedWindowEvents();

    // How many such events wait now; 0 where there is no X11 display.
    int queuedWindowEvents();
}
