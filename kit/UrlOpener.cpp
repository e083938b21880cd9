#include "kit/UrlOpener.h"

#include "kit/DesktopOpener.h"

namespace zelk
{
    UrlOpener& urlOpener()
    {
        static UrlOpener opener = [] (const juce::URL& url)
        {
           #if JUCE_LINUX || JUCE_BSD
            // Through the desktop's opener, which is never waited for and is
            // reaped when it ends; JUCE's own launch (which leaves its shell
            // unreaped but tries further browsers) only when that fails.
            openWithDesktop (url, [url] (bool opened) {
                if (! opened)
                    url.launchInDefaultBrowser();
            });
            return true;
           #else
            return url.launchInDefaultBrowser();
           #endif
        };
        return opener;
    }

    bool openUrl (const juce::String& address)
    {
        const auto& opener = urlOpener();
        return opener != nullptr && opener (juce::URL (address));
    }
}
