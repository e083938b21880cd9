// gtest main for tests that need JUCE's message manager.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

int main (int argc, char** argv)
{
   #if JUCE_LINUX
    // With no window manager JUCE may send requests that fail; Xlib's default
    // handler would end the process.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
