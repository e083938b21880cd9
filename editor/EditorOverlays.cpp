// The editor's three overlays: the preset browser, the about card and the
// quick start, and what the editor puts into their callbacks.
#include "editor/QuarneEditor.h"

#include "editor/AboutInformation.h"
#include "editor/PresetCallbacks.h"
#include "editor/PresetRows.h"
#include "editor/QuickStartPanel.h"
#include "editor/QuickStartTiles.h"
#include "editor/UserPresetRowCache.h"
#include "kit/AboutCard.h"
#include "kit/KeyboardFocus.h"
#include "kit/PresetBrowser.h"
#include "presets/FactoryBank.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

// With show false, closeOverlay runs only while browser is set. With show true, an open browser is
// kept, so repeated calls never stack two browsers.
void QuarneEditor::showPresetBrowser (bool show)
{
    if (! show)
    {
        if (browser != nullptr)
            closeOverlay();
        return;
    }

    if (browser != nullptr)
        return;

    auto callbacks = sotrand::ui::presetCallbacks (processor);
    auto& platform = processor.platform;

    // Wraps the row source so that each time the browser reads its rows, the editor records the
    // cache's change count. refreshBrowserWhenPresetFilesChanged compares against that count.
    callbacks.getItems = [this, rows = std::move (callbacks.getItems)] {
        auto items = rows();
        browserRowChanges = sotrand::ui::UserPresetRowCache::instance().changes();
        return items;
    };

    // A user row loads the file for its name, and an empty name loads nothing. A factory row loads
    // the index that factoryIndex gives for its name.
    callbacks.load = [&platform] (const zelk::PresetBrowserItem& row) {
        if (row.user)
        {
            if (row.name.isNotEmpty())
                platform.loadFile (sotrand::presets::fileForName (row.name));
        }
        else
        {
            platform.loadFactoryPreset (sotrand::presets::factoryIndex (row.name), true);
        }
    };
    callbacks.editMeta = [this] (const zelk::PresetBrowserItem& row) { showEditMeta (row.name); };
    callbacks.saveAs = [this] { showSaveAs(); };
    // The browser asks from inside its own handlers: it goes later.
    callbacks.close = [this] {
        closeLater ([] (QuarneEditor& e) {
            if (e.browser != nullptr)
                e.closeOverlay();
        });
    };
    callbacks.getKeepOpen = [this] { return presetKeepOpen(); };
    callbacks.setKeepOpen = [this] (bool keepOpen) { setPresetKeepOpen (keepOpen); };

    auto content = std::make_unique<zelk::PresetBrowser> (std::move (callbacks));
    // The raw pointer is taken before ownership moves into openOverlay. browser is set only
    // afterwards, so it names the overlay that is now open.
    auto* opened = content.get();
    openOverlay (std::move (content), { 1180, 560 });
    browser = opened;

    // Keyboard focus is taken only when the browser is actually on screen.
    if (browser->isShowing())
        zelk::takeKeyboardFocus (*browser);
}

void QuarneEditor::refreshBrowserWhenPresetFilesChanged()
{
    // There is nothing to compare while no browser is open.
    if (browser == nullptr)
        return;

    // Reads only the files whose time or size changed since they were read.
    auto& cache = sotrand::ui::UserPresetRowCache::instance();
    // Visiting with an empty visitor only brings the cache up to date. A change count that differs
    // from the one recorded at the browser's last read makes the browser read its rows again.
    cache.visit (processor.parameters, [] (const sotrand::ui::PresetRow&) {});
    if (cache.changes() != browserRowChanges)
        browser->refresh();
}

void QuarneEditor::showAbout()
{
    // Only one about card is open at a time.
    if (aboutCard != nullptr)
        return;

    auto info = sotrand::ui::aboutInfo();
    // The card's receiver is stored in pendingStatus before link starts the check, so the status
    // can be given to that card later.
    info.checkForUpdates = [this] (std::function<void (const juce::String&)> receiver) {
        pendingStatus = std::move (receiver);
        link.checkNow();
    };

    auto content = std::make_unique<zelk::AboutCard> (std::move (info));
    auto* opened = content.get();
    openOverlay (std::move (content), { 960, 420 });
    aboutCard = opened;
}

void QuarneEditor::showQuickStart (bool show)
{
    if (! show)
    {
        if (quickStart != nullptr)
            closeOverlay();
        return;
    }

    if (quickStart != nullptr)
        return;

    auto tiles = sotrand::ui::quickStartTiles (sotrand::ui::browserItems (processor.parameters));
    // The tile that matches the current preset's name is passed as the current tile.
    const int current = sotrand::ui::quickStartTileOf (tiles, processor.platform.identity().name);

    auto& platform = processor.platform;
    sotrand::ui::QuickStartPanel::Callbacks callbacks;
    // A pick loads the factory preset whose index factoryIndex gives for the tile's name.
    callbacks.onPick = [&platform] (const juce::String& name) {
        platform.loadFactoryPreset (sotrand::presets::factoryIndex (name), true);
    };
    callbacks.onBrowseAll = [this] {
        // Runs after the panel's own handler returns. It closes the quick start first, then opens
        // the browser, so one overlay replaces the other.
        closeLater ([] (QuarneEditor& e) {
            e.closeOverlay();
            e.showPresetBrowser (true);
        });
    };
    // A pick is followed by this, so a pick closes the quick start.
    callbacks.onClose = [this] {
        closeLater ([] (QuarneEditor& e) {
            if (e.quickStart != nullptr)
                e.closeOverlay();
        });
    };
    callbacks.getShowAtStartup = [this] { return quickStartAtStartup(); };
    callbacks.setShowAtStartup = [this] (bool atStartup) { setQuickStartAtStartup (atStartup); };

    auto content = std::make_unique<sotrand::ui::QuickStartPanel> (std::move (tiles), current, std::move (callbacks),
                                                                   sotrand::ui::svgDrawable ("wordmark-cream.svg"));
    auto* opened = content.get();
    openOverlay (std::move (content), { 1100, 470 });
    quickStart = opened;

    if (quickStart->isShowing())
        zelk::takeKeyboardFocus (*quickStart);
}
