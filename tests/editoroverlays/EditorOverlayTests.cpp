// The editor's overlays over a real processor, in a host window on the
// display: how each is scaled over the view, which replaces which, what
// their callbacks do to the Platform and the settings, and what happens to
// close requests and status texts that arrive late. Also run under
// AddressSanitizer.

#include <gtest/gtest.h>

#include "DesktopTools.h"
#include "EditorInWindow.h"
#include "MessageLoop.h"
#include "editor/QuarneEditor.h"
#include "editor/QuickStartPanel.h"
#include "editor/UserPresetRowCache.h"
#include "kit/AboutCard.h"
#include "kit/PresetBrowser.h"
#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"

#include <cmath>

namespace
{
    // Runs the message loop for the given time so that posted messages, async updates and repaints
    // are handled before the next check; the 100 ms default is used after setup, and shorter runs
    // follow actions that only post.
    void pump (int milliseconds = 100)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // One processor, its editor and a window that holds the editor. The processor is declared
    // first, so it is destroyed after the editor and the window.
    struct Rig
    {
        Rig()
        {
            // The quiet settings are written before the editor is made, so the editor reads
            // settings that open no quick start and run no update check at start-up.
            quarne::test::quietSettings();
            // The editor is owned here rather than by the processor, which is why the destructor
            // resets it explicitly.
            editor.reset (dynamic_cast<QuarneEditor*> (processor.createEditorIfNeeded()));
            window = std::make_unique<quarne::test::EditorWindow> (*editor);
            pump();
        }

        ~Rig()
        {
            // The editor goes first, while the window that holds it still exists. Then the window
            // goes. Message boxes are dismissed last, so that none left by one case is still open
            // in the next.
            editor.reset();
            window.reset();
            dismissMessageBoxes();
        }

        // Counts down from the last modal component, because exitModalState may take a component
        // out of the list. Counting up could then skip one.
        static void dismissMessageBoxes()
        {
            auto& modal = *juce::ModalComponentManager::getInstance();
            for (int i = modal.getNumModalComponents(); --i >= 0;)
                if (auto* c = modal.getModalComponent (i))
                    c->exitModalState (0);
            // Lets the dismissals be handled before the rig is gone.
            pump (50);
        }

        QuarneEditor& e() { return *editor; }

        QuarneProcessor processor;
        std::unique_ptr<QuarneEditor> editor;
        std::unique_ptr<quarne::test::EditorWindow> window;
    };

    // Returns the first modal component that is an AlertWindow, or nullptr. The tests use it to
    // see whether a status ended up in a message box.
    juce::AlertWindow* openMessageBox()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;
        return nullptr;
    }

    // Which content the editor says is open.
    juce::String openKind (QuarneEditor& e)
    {
        // Each pointer test counts as 0 or 1. For example, a browser and an about card both set
        // gives 2, which is reported as "several".
        const int set = (e.browser != nullptr) + (e.aboutCard != nullptr) + (e.quickStart != nullptr);
        if (set > 1)
            return "several";
        // A set pointer with no overlay reports a mismatch. An overlay with none of the three
        // pointers set falls through to "other". Neither text matches any kind a test expects.
        if (e.overlay == nullptr)
            return set == 0 ? "none" : "pointer without overlay";
        return e.browser != nullptr ? "browser" : e.aboutCard != nullptr ? "about" : e.quickStart != nullptr ? "quick start" : "other";
    }
}

//==============================================================================
TEST (EditorOverlays, EachPanelIsFittedIntoTheViewAtItsScale)
{
    // For each kind: how to open it, the scale the overlay must get, and the content size the view
    // should show. For the browser the scale is 888/1180, about 0.7525. The overlay's bounds are
    // then 1212 by 904 (912/0.7525 rounded, 680/0.7525 rounded), which fill 912 by 680 of the
    // view.
    const struct { const char* kind; std::function<void (QuarneEditor&)> open; float scale; juce::Point<int> shown; } cases[] {
        { "browser", [] (QuarneEditor& e) { e.showPresetBrowser (true); }, 888.0f / 1180.0f, { 888, 421 } },
        { "about", [] (QuarneEditor& e) { e.showAbout(); }, 0.8228571f, { 790, 346 } },
        { "quick start", [] (QuarneEditor& e) { e.showQuickStart (true); }, 888.0f / 1100.0f, { 888, 379 } },
    };

    Rig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        c.open (rig.e());
        ASSERT_EQ (openKind (rig.e()), c.kind);
        auto& overlay = *rig.e().overlay;
        // The overlay is a child of the view, not of the editor itself, so it is scaled and placed
        // in the view's coordinates.
        EXPECT_EQ (overlay.getParentComponent(), &rig.e().view);
        EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, juce::roundToInt (912.0f / c.scale), juce::roundToInt (680.0f / c.scale)));
        const auto t = overlay.getTransform();
        // A pure scale: no shear and no translation, so the overlay's origin stays at the view's
        // top-left.
        EXPECT_TRUE (t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat02 == 0.0f && t.mat12 == 0.0f);
        EXPECT_NEAR (t.mat00, c.scale, 1.0e-5f);
        EXPECT_NEAR (t.mat11, c.scale, 1.0e-5f);

        // The content as the view shows it.
        const auto content = rig.e().view.getLocalArea (&overlay, overlay.getContentArea());
        // Allows one pixel for rounding through the scale. The browser's content shows 888 wide
        // centred at 456, half of 912, which leaves 12 pixels on each side.
        EXPECT_NEAR (content.getWidth(), c.shown.x, 1);
        EXPECT_NEAR (content.getHeight(), c.shown.y, 1);
        EXPECT_NEAR (content.getCentreX(), 456, 1);
        // Passing true counts focus held by any child of the overlay.
        EXPECT_TRUE (overlay.hasKeyboardFocus (true)) << "the overlay takes the focus";
    }

    // The last case left the quick start open, and closing must clear every pointer as well as the
    // overlay.
    rig.e().closeOverlay();
    EXPECT_EQ (openKind (rig.e()), "none");
}

TEST (EditorOverlays, ASecondRequestToShowKeepsTheOpenPanel)
{
    Rig rig;
    // Each kind is shown twice in a row. Shows of a different kind replace the open one, so the
    // loop ends with the quick start open.
    for (auto show : { std::function<void (QuarneEditor&)> ([] (QuarneEditor& e) { e.showPresetBrowser (true); }),
                       std::function<void (QuarneEditor&)> ([] (QuarneEditor& e) { e.showAbout(); }),
                       std::function<void (QuarneEditor&)> ([] (QuarneEditor& e) { e.showQuickStart (true); }) })
    {
        show (rig.e());
        auto* first = rig.e().overlay.get();
        show (rig.e());
        // The same object must remain: a second show neither rebuilds the panel nor closes it.
        EXPECT_EQ (rig.e().overlay.get(), first);
    }

    // Hiding what is not open changes nothing.
    rig.e().showPresetBrowser (false);
    // The browser is not open, so hiding it must leave the quick start from the loop in place.
    EXPECT_EQ (openKind (rig.e()), "quick start");
    rig.e().showQuickStart (false);
    EXPECT_EQ (openKind (rig.e()), "none");
}

TEST (EditorOverlays, TheNameWellTogglesTheBrowser)
{
    Rig rig;
    rig.e().topBar.onPresets();
    EXPECT_EQ (openKind (rig.e()), "browser");
    // Passing false means the browser itself holds the focus, not only a child of it.
    EXPECT_TRUE (rig.e().browser->hasKeyboardFocus (false));
    rig.e().topBar.onPresets();
    EXPECT_EQ (openKind (rig.e()), "none");
}

//==============================================================================
TEST (EditorOverlays, TheBrowserReplacesTheAboutCardAndDropsItsWaitingStatus)
{
    Rig rig;
    rig.e().showAbout();
    ASSERT_EQ (openKind (rig.e()), "about");
    // The key's own action, run at once: a posted click could let the refused
    // check report back before the card is seen waiting.
    rig.e().aboutCard->getCheckKey().onClick();
    // The check key's action leaves a callback waiting for the outcome, and the card shows it.
    ASSERT_TRUE (rig.e().pendingStatus != nullptr) << "the card waits for its check";

    rig.e().showPresetBrowser (true);
    EXPECT_EQ (openKind (rig.e()), "browser");
    // Replacing the card drops the callback, so a late outcome cannot reach a card that no longer
    // exists.
    EXPECT_TRUE (rig.e().pendingStatus == nullptr);

    // The check's outcome, when it comes, is a message box over the editor.
    pump (50);
    // The check asks the address that quietSettings wrote. It fails, and with no card left the
    // outcome opens a message box.
    ASSERT_TRUE (quarne::test::waitFor ([] { return openMessageBox() != nullptr; }));
    EXPECT_EQ (openMessageBox()->getName(), "QUARNE");
}

TEST (EditorOverlays, AStatusAfterTheCardClosedShowsInAMessageBox)
{
    Rig rig;
    rig.e().showAbout();
    juce::String shownOnCard;
    // Stands in for the card's wait callback, recording what it would show.
    rig.e().pendingStatus = [&shownOnCard] (const juce::String& text) { shownOnCard = text; };

    rig.e().link.onStatus ("First status");
    EXPECT_EQ (shownOnCard, "First status") << "while the card waits, it takes the text";
    EXPECT_EQ (openMessageBox(), nullptr);

    // Set again, so that if closing the card kept the callback, the second status would overwrite
    // shownOnCard and the check below would fail.
    rig.e().pendingStatus = [&shownOnCard] (const juce::String& text) { shownOnCard = text; };
    rig.e().overlay->onClose(); // the close key
    pump (50);
    ASSERT_EQ (openKind (rig.e()), "none");

    // With the card closed, the status goes to a message box instead.
    rig.e().link.onStatus ("QUARNE is up to date.");
    EXPECT_EQ (shownOnCard, "First status");
    auto* box = openMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "QUARNE");
}

//==============================================================================
TEST (EditorOverlays, TwoCloseRequestsCloseOnce)
{
    Rig rig;
    rig.e().showPresetBrowser (true);
    auto* browser = rig.e().browser;
    // The close key and the browser's own Escape close both ask to close the same browser.
    rig.e().overlay->onClose();                                             // the close key
    browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));       // the browser's own close
    pump (50);
    // After both are handled, one close has happened and the second found nothing left to close.
    EXPECT_EQ (openKind (rig.e()), "none");

    // A browser close still on its way finds the about card: it leaves it.
    rig.e().showPresetBrowser (true);
    // Escape's close is still queued when the about card replaces the browser. When it arrives it
    // must leave the card open.
    rig.e().browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    rig.e().showAbout();
    pump (50);
    EXPECT_EQ (openKind (rig.e()), "about");
}

TEST (EditorOverlays, ClosingTheEditorWithACloseOnItsWayIsClean)
{
    // Each action leaves a close, a load or a posted click under way. The rig is destroyed before
    // any of it is delivered. The browse case pumps 20 ms so the posted click runs and starts its
    // own step.
    const std::function<void (QuarneEditor&)> pending[] = {
        [] (QuarneEditor& e) { e.showPresetBrowser (true); e.browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [] (QuarneEditor& e) { e.showQuickStart (true); e.quickStart->pickSelected(); },
        [] (QuarneEditor& e) { e.showQuickStart (true); e.quickStart->getBrowseButton().triggerClick(); pump (20); },
        [] (QuarneEditor& e) { e.showAbout(); e.overlay->onClose(); },
    };
    for (const auto& pend : pending)
    {
        {
            Rig rig;
            pend (rig.e());
        }
        // Delivers what was posted and runs the timers after the editor is gone, so any late step
        // would touch a destroyed editor; the AddressSanitizer run would report that.
        ASSERT_TRUE (quarne::test::deliverPosted (3));
        ASSERT_TRUE (quarne::test::runTimers (100));
        EXPECT_EQ (openMessageBox(), nullptr);
    }
}

//==============================================================================
TEST (EditorOverlays, QuickStartTilesAreTheFeaturedPresetsWithTheCurrentOneLit)
{
    const auto& featured = sotrand::presets::featuredPresets();
    // The quick start shows exactly six tiles, one per featured preset.
    ASSERT_EQ (featured.size(), 6u);

    // A factory preset that is not featured.
    juce::String plain;
    // Keeps the last factory preset that is neither Init nor featured.
    for (const auto& p : sotrand::presets::factoryPresets())
        if (p.name != "Init" && std::none_of (featured.begin(), featured.end(), [&p] (const auto& f) { return f.name == p.name; }))
            plain = p.name;

    // The lit tile matches the current preset when it is featured; otherwise tile 0 is lit.
    const struct { juce::String current; int lit; } cases[] {
        { featured[3].name, 3 },
        { featured[5].name, 5 },
        { plain, 0 },
        { "Init", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        Rig rig;
        ASSERT_TRUE (rig.processor.platform.loadFactoryPreset (sotrand::presets::factoryIndex (c.current), false));
        rig.e().showQuickStart (true);
        ASSERT_NE (rig.e().quickStart, nullptr);
        EXPECT_EQ (rig.e().quickStart->getSelected(), c.lit);
        const auto& tiles = rig.e().quickStart->getTiles();
        ASSERT_EQ (tiles.size(), 6u);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            EXPECT_EQ (tiles[i].presetName, featured[i].name);
            // The title is the preset name in upper case, and the description is taken from the
            // featured list.
            EXPECT_EQ (tiles[i].title, featured[i].name.toUpperCase());
            EXPECT_EQ (tiles[i].description, featured[i].description);
            EXPECT_TRUE (tiles[i].summary.isNotEmpty());
        }
    }
}

TEST (EditorOverlays, AHiddenFeaturedPresetHasNoSummary)
{
    const auto& featured = sotrand::presets::featuredPresets();
    Rig rig;
    // Changes shared state that later tests read, so the end of this test undoes it.
    sotrand::presets::setHidden (featured[2].name, true);
    rig.e().showQuickStart (true);
    const auto& tiles = rig.e().quickStart->getTiles();
    ASSERT_EQ (tiles.size(), 6u);
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ (tiles[i].summary.isEmpty(), i == 2) << tiles[i].presetName;
    EXPECT_EQ (tiles[2].presetName, featured[2].name) << "the tile stays";

    // With hidden presets shown, the row and so the summary come back.
    rig.e().closeOverlay();
    // Reopened after a close, so the tiles are built again with hidden presets shown.
    sotrand::presets::setShowHidden (true);
    rig.e().showQuickStart (true);
    EXPECT_TRUE (rig.e().quickStart->getTiles()[2].summary.isNotEmpty());
    sotrand::presets::setShowHidden (false);
    sotrand::presets::setHidden (featured[2].name, false);
}

TEST (EditorOverlays, APickLoadsThePresetOnceAndClosesTheQuickStart)
{
    const auto& featured = sotrand::presets::featuredPresets();
    Rig rig;
    auto& undo = rig.processor.undoManager;
    rig.e().showQuickStart (true);
    // From tile 0, lit for Init, Right moves to tile 1, and Return picks it.
    rig.e().quickStart->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    rig.e().quickStart->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (rig.processor.platform.identity().name, featured[1].name);
    // The pick is placed at the front of the recent list.
    EXPECT_EQ (sotrand::presets::recent()[0], sotrand::presets::presetKey (false, featured[1].name)) << "a pick enters the recent list";
    pump (50);
    // The quick start closes on a posted step, so the loop is pumped before checking.
    EXPECT_EQ (openKind (rig.e()), "none");

    ASSERT_TRUE (undo.canUndo());
    rig.processor.platform.undo();
    // A single undo goes back to Init, so the whole pick was recorded as one undo step.
    EXPECT_EQ (rig.processor.platform.identity().name, "Init") << "one undo step undoes the pick";
}

TEST (EditorOverlays, BrowseAllEndsWithTheBrowserOpen)
{
    Rig rig;
    rig.e().showQuickStart (true);
    // The click is posted, and its handler closes the quick start and opens the browser in posted
    // steps as well.
    rig.e().quickStart->getBrowseButton().triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted (3));
    EXPECT_EQ (openKind (rig.e()), "browser");
}

TEST (EditorOverlays, TheStartUpCheckWritesTheSetting)
{
    Rig rig;
    rig.e().showQuickStart (true);
    auto& box = rig.e().quickStart->getShowAtStartupBox();
    EXPECT_FALSE (box.getToggleState()) << "the setting is off by default";
    box.triggerClick();
    // triggerClick only posts the click, so it is delivered before the setting is read.
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_TRUE (zelk::settings::get()->getBoolValue ("quickStartAtStartup", false));
    box.triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted());
    // The fallback is true here, so false proves a value was written rather than missing.
    EXPECT_FALSE (zelk::settings::get()->getBoolValue ("quickStartAtStartup", true));
}

TEST (EditorOverlays, TheBrowsersKeepOpenKeyWritesTheSetting)
{
    Rig rig;
    rig.e().showPresetBrowser (true);
    rig.e().browser->keepOpenKey().triggerClick();
    ASSERT_TRUE (quarne::test::deliverPosted());
    EXPECT_TRUE (zelk::settings::get()->getBoolValue ("presetKeepOpen", false));
    EXPECT_TRUE (rig.e().browser->keepOpenKey().selected);
}

// A change the Platform announces (as after rewriting preset files, with
// nothing else on the screen changing) repaints the open browser.
TEST (EditorOverlays, APlatformChangeRepaintsTheOpenBrowser)
{
    // Invisible to the mouse, it counts each repaint of the area it covers inside the browser.
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    Rig rig;
    rig.e().panel.setVisible (false);   // its meters would repaint the area under the list
    rig.e().showPresetBrowser (true);
    auto& b = *rig.e().browser;
    PaintCounter counter;
    b.addAndMakeVisible (counter);
    counter.setBounds (b.getLocalBounds().reduced (300, 200));
    // Opening may take a while to settle on a busy machine; then the list
    // stands still by itself: no paint while every timer that might repaint
    // it fires, and the repaints asked for meanwhile are done.
    for (int tries = 0; tries < 10; ++tries)
    {
        // Up to ten rounds of 350 ms of timers. A round with no paint means the list has settled.
        counter.paints = 0;
        ASSERT_TRUE (quarne::test::runTimers (300));
        ASSERT_TRUE (quarne::test::runTimers (50));
        if (counter.paints == 0)
            break;
    }
    ASSERT_EQ (counter.paints, 0) << "the list stands still by itself";

    // The change message is delivered asynchronously, so the test waits for a paint instead of
    // checking at once.
    rig.processor.platform.broadcaster.sendChangeMessage();
    EXPECT_TRUE (quarne::test::waitFor ([&] { return counter.paints > 0; }));
    b.removeChildComponent (&counter);
}

// A preset file that another program changes, replaces, adds or removes while
// the browser is open: within about a second the list shows the files as they
// are, without a click. While nothing changes, no file is read.
TEST (EditorOverlays, TheOpenBrowserFollowsPresetFilesChangedElsewhere)
{
    namespace presets = sotrand::presets;
    const auto folder = presets::presetFolder();
    // The files and the folder are dated an hour back, so a change made during the case gives them
    // a newer modification time, even within the same second.
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    const auto write = [] (const juce::String& name, const char* decay) {
        presets::Preset p;
        p.name = name;
        p.values.set ("decay", juce::String (decay).getDoubleValue());
        juce::String saved;
        ASSERT_EQ (presets::savePreset (p, true, saved), presets::saved);
    };
    // Truncates and rewrites the same file in place, unlike the replaced case, which puts a new
    // file where the old one was.
    const auto rewriteInPlace = [] (const juce::File& file, const juce::String& text) {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText (text, false, false, nullptr);
    };

    // Each case changes the file for Outside, then searches for a name and expects a summary part.
    // A null part means the row must disappear.
    const struct { const char* what; std::function<void (const juce::File&)> change; const char* search; const char* summaryPart; } cases[] {
        { "rewritten in place, same size", [&] (const juce::File& f) { rewriteInPlace (f, f.loadFileAsString().replace ("decay=\"1.5\"", "decay=\"8.5\"")); },
          "Outside", "8.5 S" },
        { "rewritten in place, longer", [&] (const juce::File& f) { rewriteInPlace (f, f.loadFileAsString().replace ("decay=\"1.5\"", "decay=\"12.5\"")); },
          "Outside", "12.5 S" },
        { "replaced by another file", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (f.loadFileAsString().replace ("decay=\"1.5\"", "decay=\"3.5\""))); },
          "Outside", "3.5 S" },
        { "a new file beside it", [&] (const juce::File&) { write ("Newcomer", "6.5"); }, "Newcomer", "6.5 S" },
        { "removed", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); }, "Outside", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same two presets.
        folder.deleteRecursively();
        write ("Outside", "1.5");
        write ("Other", "2.0");
        for (const auto& f : presets::userPresetFiles())
            ASSERT_TRUE (f.setLastModificationTime (longAgo));
        ASSERT_TRUE (folder.setLastModificationTime (longAgo));

        Rig rig;
        rig.e().showPresetBrowser (true);
        ASSERT_NE (rig.e().browser, nullptr);
        auto& b = *rig.e().browser;
        b.searchBox().setText (c.search);
        const auto summaryOf = [&b] (const juce::String& name) -> juce::String {
            for (const auto& row : b.state().items)
                if (row.user && row.name == name)
                    return row.summary;
            return "(no row)";
        };
        ASSERT_TRUE (summaryOf ("Outside").contains ("1.5 S"));

        // Idle, the files are looked at but not read again.
        if (&c == &cases[0])
        {
            auto& cache = sotrand::ui::UserPresetRowCache::instance();
            const auto reads = cache.fileReads();
            pump (1500);
            EXPECT_EQ (cache.fileReads(), reads);
        }

        // A fixed area of the browser, compared before and after the change.
        const juce::Rectangle<int> firstRow (262, 140, 880, 38);
        const auto before = b.createComponentSnapshot (firstRow);
        c.change (presets::fileForName ("Outside"));
        const auto name = juce::String (c.search);
        const auto expected = c.summaryPart != nullptr ? juce::String (c.summaryPart) : juce::String();
        // Up to 6 s for the list to pick up the change.
        EXPECT_TRUE (quarne::test::waitFor ([&] {
            return expected.isEmpty() ? summaryOf (name) == "(no row)" : summaryOf (name).contains (expected);
        }, 6000)) << "the row says " << summaryOf (name);

        // The row drawn first under the search shows it.
        pump (50);
        const auto after = b.createComponentSnapshot (firstRow);
        int differing = 0;
        for (int y = 0; y < firstRow.getHeight(); ++y)
            for (int x = 0; x < firstRow.getWidth(); ++x)
                differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        // More than 20 changed pixels show the row was redrawn, not only its data updated.
        EXPECT_GT (differing, 20);
        // The untouched preset keeps its summary.
        EXPECT_TRUE (summaryOf ("Other").contains ("2.0 S"));
    }
    folder.deleteRecursively();
}

//==============================================================================
namespace
{
    // The editor painted at the scale, whole or only where the panel's next
    // frame repaints (over what the image holds), as its window paints it.
    void paintEditor (QuarneEditor& e, juce::Image& image, float scale, bool onlyTheFrame)
    {
        juce::Graphics g (image);
        // Scales everything that follows, as a window at that scale would.
        g.addTransform (juce::AffineTransform::scale (scale));
        if (onlyTheFrame)
        {
            juce::RectangleList<int> frame;
            for (const auto& r : e.panel.frameArea())
                frame.add (e.getLocalArea (&e.panel, r.toFloat()).getSmallestIntegerContainer());
            // Outside the clip the image keeps what it held before, so it holds what a window
            // would show after painting only the frame.
            g.reduceClipRegion (frame);
        }
        e.paintEntireComponent (g, true);
    }

    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                // Compares only red, green and blue, taking the largest gap in any channel over
                // the whole image. Both images must be the same size.
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            }
        return largest;
    }
}

// The panel moves at 30 Hz behind an open overlay, and its frames leave out
// what the overlay's card (or the plate) hides. Whatever changes on the
// panel, the window painted only where a frame repaints shows what a paint
// of the whole shows: nothing left out could have changed.
TEST (EditorOverlays, WhatAnOverlayHidesNeedsNoRepaintWhenThePanelMoves)
{
    // Around a glass card the panel shows, dimmed; the plate shows only a
    // blurred picture of it, taken when it opened.
    const struct { const char* kind; std::function<void (QuarneEditor&)> open; bool panelShows; } cases[] {
        { "browser", [] (QuarneEditor& e) { e.showPresetBrowser (true); }, true },
        { "plate", [] (QuarneEditor& e) { e.showSaveAs(); }, false },
        { "plate over the browser", [] (QuarneEditor& e) { e.showPresetBrowser (true); e.showSaveAs(); }, false },
        { "about", [] (QuarneEditor& e) { e.showAbout(); }, true },
        { "quick start", [] (QuarneEditor& e) { e.showQuickStart (true); }, true },
    };

    for (const auto& c : cases)
    {
        // Scale 2 changes how the frame areas round to pixels.
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.kind) + " at " + juce::String (scale));
            Rig rig;
            c.open (rig.e());
            pump();
            juce::RectangleList<int> left (rig.e().panel.getLocalBounds());
            left.subtract (rig.e().panel.frameArea());
            // If the frames covered the whole panel, the test would prove nothing.
            EXPECT_FALSE (left.isEmpty()) << "the frames leave out what the overlay hides";

            // The image is sized to the editor times the scale and cleared first.
            juce::Image framed (juce::Image::RGB, juce::roundToInt ((float) rig.e().getWidth() * scale),
                                juce::roundToInt ((float) rig.e().getHeight() * scale), true, juce::SoftwareImageType());
            paintEditor (rig.e(), framed, scale, false);
            const auto before = framed.createCopy();

            // Lamps off, meters up, knobs elsewhere.
            for (const char* id : { "bypass", "decay", "mix", "size" })
                if (auto* p = rig.e().processor.parameters.getParameter (id))
                    p->setValueNotifyingHost (p->getValue() < 0.5f ? 1.0f : 0.0f);
            for (auto& peak : rig.e().processor.meterPeaks)
                peak = 1.0f;
            // Ten ticks of 1/30 s, a third of a second of panel motion.
            for (int i = 0; i < 10; ++i)
                rig.e().panel.tick (1.0 / 30.0);

            // Painted only where the frames repaint, over the picture from before the changes.
            paintEditor (rig.e(), framed, scale, true);
            auto whole = framed.createCopy();
            // The reference is a full paint of the editor after the changes.
            paintEditor (rig.e(), whole, scale, false);

            if (c.panelShows)
            {
                // Only where the panel shows around a card must the changes be visible. The plate
                // shows a picture taken when it opened.
                EXPECT_GT (largestDifference (before, whole), 40) << "the panel shows its changes around the card";
            }
            // Frame-only and full painting agree within one level per channel, so no left-out area
            // changed.
            EXPECT_LE (largestDifference (framed, whole), 1);
        }
    }
}
