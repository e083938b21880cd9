// The mouse rests on the rows of a browser on the display, with a tooltip
// window as the editor has one: each row's tooltip is its description. Also
// run under AddressSanitizer, which sees any row text read after the list it
// came from has gone.
#include "BrowserDriver.h"
#include "DesktopTools.h"

#include "kit/Looks.h"

using namespace browser_test;

namespace
{
    // The tooltip look, noting the text it was last asked to draw.
    struct NotingTooltipLook : zelk::TooltipLook
    {
        void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
        {
            drawn = text;
            zelk::TooltipLook::drawTooltip (g, text, width, height);
        }

        juce::String drawn;
    };

    // A browser in a window of its own on the display.
    struct ShownBrowser
    {
        explicit ShownBrowser (zelk::PresetBrowserCallbacks callbacks) : browser (std::move (callbacks))
        {
            browser.setBounds (60, 60, 1180, 560);
            browser.addToDesktop (0);
            browser.setVisible (true);
            quarne::test::waitFor ([this] { return browser.isShowing(); });
        }

        ~ShownBrowser() { browser.removeFromDesktop(); }

        // Moves the pointer of the display onto a point of the browser.
        void restOn (juce::Point<int> local) { juce::Desktop::setMousePosition (browser.localPointToGlobal (local)); }

        // A press and a release at a point, as the browser's window gets them.
        void clickAt (juce::Point<int> local)
        {
            auto* peer = browser.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto at = peer->getComponent().getLocalPoint (&browser, local).toFloat();
            for (const auto buttons : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        }

        zelk::PresetBrowser browser;
    };

    void writeShot (const juce::Image& image, const juce::String& name)
    {
        const auto shots = juce::File (QUARNE_SCREENSHOT_DIR);
        shots.createDirectory();
        const auto file = shots.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// As a user met it: 433 user presets, the list open on them, a click on the
// first row, then the mouse resting on one row after another.
TEST (BrowserHover, RestingOnRowsShowsEachRowsDescription)
{
    quarne::test::ForegroundWindow foreground;
    ASSERT_TRUE (juce::Process::isForegroundProcess());

    // Each preset's description as made here, in the order of their names:
    // what the rows' tooltips must show.
    juce::StringArray descriptions;
    quarne::test::BrowserRecorder rec;
    rec.items = quarne::test::sampleBrowserItems (false);
    for (int i = 0; i < 433; ++i)
    {
        sotrand::ui::PresetRow row;
        row.user = true;
        row.index = i;
        row.name = "User preset " + juce::String (i).paddedLeft ('0', 3);
        row.category = "User";
        row.description = "Preset " + juce::String (i) + ": " + juce::String::repeatedString ("a hall for long vocal lines, ", 12);
        row.values.set ("decay", 1.0 + i % 20);
        descriptions.add (row.description);
        rec.items.push_back (sotrand::ui::toBrowserItem (row));
    }
    rec.keepOpen = true;   // a click loads and the list stays

    ShownBrowser shown (rec.callbacks());
    auto& b = shown.browser;
    shown.clickAt (categoryPoint (b.state().categories.indexOf ("User")));
    ASSERT_EQ (b.state().category, "User");
    ASSERT_EQ (b.visibleItems().size(), 433u);

    NotingTooltipLook look;
    juce::TooltipWindow tips (nullptr, 100);
    tips.setLookAndFeel (&look);

    shown.restOn (rowPoint (0));
    ASSERT_TRUE (quarne::test::waitFor ([&] { return b.rowAt (b.getMouseXYRelative()) == 0; }));
    shown.clickAt (rowPoint (0));
    ASSERT_EQ (rec.loads.joinIntoString ("|"), "U:User preset 000");

    for (const int r : { 1, 2, 3, 7, 5, 0 })
    {
        SCOPED_TRACE ("row " + juce::String (r));
        // Not where the click was: there the tooltip window shows nothing.
        shown.restOn (rowPoint (r) + juce::Point<int> (40, 0));
        const auto expected = descriptions[r];
        EXPECT_TRUE (quarne::test::waitFor ([&] { return tips.isVisible() && look.drawn == expected; }))
            << "shown: " << look.drawn << (juce::Process::isForegroundProcess() ? "" : " (another window took the focus)");
        EXPECT_EQ (b.getTooltip(), expected);
    }

    writeShot (b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f), "browser-hover-rows");
    writeShot (tips.createComponentSnapshot (tips.getLocalBounds(), true, 2.0f), "browser-hover-tooltip-2x");

    // Off the rows there is no tooltip.
    shown.restOn ({ 600, 30 });
    EXPECT_TRUE (quarne::test::waitFor ([&] { return b.getTooltip().isEmpty(); }));
    tips.setLookAndFeel (nullptr);
}
