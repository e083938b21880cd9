// The preset browser at the size the editor shows it: factory rows with their
// chips, a favourite, the current preset selected, and a user row.
#include "GalleryPage.h"

#include "BrowserSamples.h"
#include "kit/Theme.h"

namespace
{
    // The browser over the tinted glass it sits on in the editor.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kCardInk);
            g.fillAll (zelk::kThemeGlass.withAlpha (0.86f));
        }
    };

    void writeBrowser (const juce::File& folder, const juce::String& name, quarne::test::BrowserRecorder& rec,
                       const std::function<void (zelk::PresetBrowser&)>& prepare = {})
    {
        Backdrop backdrop;
        backdrop.setSize (1180, 560);
        zelk::PresetBrowser browser (rec.callbacks());
        backdrop.addAndMakeVisible (browser);
        browser.setBounds (backdrop.getLocalBounds());
        if (prepare)
            prepare (browser);
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (backdrop, folder, name, scale);
    }

    quarne::gallery::GalleryPage page ("preset-browser", [] (const juce::File& folder) {
        const auto& bank = sotrand::presets::factoryPresets();
        const auto search = [] (const char* text)
        {
            return [text] (zelk::PresetBrowser& b)
            {
                b.searchBox().setText (text, false);
                b.textEditorTextChanged (b.searchBox());
            };
        };

        // The user row is the current preset: the list opens at the end of
        // the factory rows, the footer shows its description and tags.
        quarne::test::BrowserRecorder rec;
        rec.favourites = { "F:" + bank[148].name, "U:My Vocal Hall" };
        rec.current = "U:My Vocal Hall";
        rec.keepOpen = true;
        writeBrowser (folder, "preset-browser", rec);

        // A factory preset selected, KEEP OPEN off, a search.
        quarne::test::BrowserRecorder factory;
        factory.current = "F:" + bank[12].name;
        factory.favourites = { "F:" + bank[13].name };
        writeBrowser (folder, "preset-browser-search", factory, search ("drum"));

        // Nothing matches.
        quarne::test::BrowserRecorder none;
        writeBrowser (folder, "preset-browser-empty", none, search ("nothing at all like this"));
    });
}
