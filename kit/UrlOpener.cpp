#include "kit/UrlOpener.h"

namespace zelk
{
    UrlOpener& urlOpener()
    {
        static UrlOpener opener = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
        return opener;
    }

    bool openUrl (const juce::String& address)
    {
        const auto& opener = urlOpener();
        return opener != nullptr && opener (juce::URL (address));
    }
}
