#pragma once

#include "kit/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelk
{
    // The update state as the about card shows it.
    struct AboutUpdate
    {
        int state = 0;          // 0 no result yet, 1 up to date, 2 update available, 3 the check failed
        juce::String version;   // the available version when state is 2
    };

    // Everything the about card shows or does; the product fills it.
    struct AboutInfo
    {
        juce::String product;                     // drawn when there is no word mark
        juce::String tagline;
        std::shared_ptr<juce::Drawable> monogram; // each may be null
        std::shared_ptr<juce::Drawable> wordmark;
        std::shared_ptr<juce::Drawable> makerLogo;
        juce::String version;
        int build = 0;                            // shown only when above 0
        juce::String trademark;
        juce::String manualUrl;
        juce::String website;                     // no trailing "/"
        juce::Colour accent { kThemeAccent };     // fill of the CHECK FOR UPDATES key
        std::function<AboutUpdate()> update;      // empty: state 0
        std::function<void()> openManual;         // empty: manualUrl in the browser
        // Starts a check; the inner function receives a status text when it is over.
        std::function<void (std::function<void (const juce::String&)>)> checkForUpdates;
    };

    // The about panel: logos, name and tagline on a tinted left column; the
    // version and update rows, three keys and the small print on the right.
    // Shown in a GlassOverlay at 960 x 420.
    class AboutCard : public juce::Component
    {
    public:
        // A check that has not ended after this long (no completion and no
        // finished check reported) gives the key back.
        static constexpr int kCheckTimeoutMs = 15000;

        struct Row
        {
            juce::String label, value;
            bool highlight = false;
        };

        class Key : public juce::Button
        {
        public:
            Key (const juce::String& keyText, const juce::Colour* accentColour);
            void paintButton (juce::Graphics& g, bool over, bool down) override;

            const juce::Colour* accent = nullptr; // null for a plain glass key
        };

        explicit AboutCard (AboutInfo info);
        ~AboutCard() override;

        // Reads the update state again and redraws.
        void refresh();

        // An update check has finished, whoever started it: the card's own
        // check is over even when its completion never comes (a refused
        // check). The editor calls it from its link's onUpdateChanged.
        void checkEnded();

        void paint (juce::Graphics& g) override;
        void resized() override;

        const std::vector<Row>& getRows() const noexcept { return rows; }
        bool isChecking() const noexcept { return checking; }
        Key& getCheckKey() noexcept { return checkKey; }
        Key& getManualKey() noexcept { return manualKey; }
        Key& getSiteKey() noexcept { return siteKey; }

        // How long a check may run before the key comes back; tests shorten it.
        int checkTimeoutMs = kCheckTimeoutMs;

    private:
        void startCheck();
        void endCheck (const juce::String& status);
        int rowsTop() const;

        AboutInfo info;
        AboutUpdate update;
        bool checking = false;
        juce::String statusText;
        std::vector<Row> rows;
        Key checkKey, manualKey, siteKey;
        int checkNumber = 0; // tells a time-out which check it was set for

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutCard)
    };

    // The host name of a web address in capitals, as the site key shows it.
    juce::String siteKeyText (const juce::String& website);
}
