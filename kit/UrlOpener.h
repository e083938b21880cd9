#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Every web address the kit opens goes through one replaceable function, so
// that a host without a browser, or a test counting what would have been
// opened, can stand in for the default browser. Message thread only.
namespace zelk
{
    using UrlOpener = std::function<bool (const juce::URL&)>;

    // The process-wide opener; the default browser until replaced (on Linux
    // by way of the desktop's opener, see DesktopOpener.h).
    UrlOpener& urlOpener();

    // Opens an address with the current opener; false when there is none or
    // it failed at once.
    bool openUrl (const juce::String& address);
}
