/*
 * Builds the plugin window: a design-sized view holding the top bar and the panel, scaled as one
 * by a transform so that the window's size and the stored UI size follow each other. The
 * constructor wires top bar and panel callbacks to the processor's platform and listens to the
 * platform, the undo manager and the MIDI-learn map. A timer refreshes the bar, repaints during
 * learning and rechecks preset files. Browser, about card and quick start share a single glass
 * overlay, opened one at a time. Deferred work goes through act, so it is dropped once the editor
 * is deleted.
 */
#include "editor/QuarneEditor.h"

#include "editor/AboutInformation.h"
#include "editor/HelpTexts.h"
#include "editor/PanelStyle.h"
#include "kit/AboutCard.h"
#include "kit/Compat.h"
#include "kit/Dialogs.h"
#include "kit/Drawing.h"
#include "kit/MenuItems.h"
#include "kit/PresetBrowser.h"
#include "kit/Theme.h"
#include "kit/WindowEvents.h"
#include "processor/QuarneProcessor.h"
#include "services/Settings.h"
#include "services/SystemReport.h"

#include <cmath>

namespace
{
    constexpr const char* kProductName = "QUARNE";
}

bool QuarneEditor::readSetting (const char* key, bool fallback)
{
    // With no settings store available, the fallback is returned.
    auto* settings = zelk::settings::get();
    return settings != nullptr ? settings->getBoolValue (key, fallback) : fallback;
}

void QuarneEditor::writeSetting (const char* key, bool value)
{
    // The key is copied into a String so the lambda owns its text rather than relying on the
    // caller's pointer.
    zelk::settings::modify ([key = juce::String (key), value] (juce::PropertiesFile& file) { file.setValue (key, value); });
}

std::function<void()> act (QuarneEditor& editor, std::function<void (QuarneEditor&)> f)
{
    // The SafePointer turns a call made after the editor is deleted into nothing. This is why
    // dialog answers and callAsync work are wrapped in act.
    return [safe = juce::Component::SafePointer<QuarneEditor> (&editor), f = std::move (f)] {
        if (auto* e = safe.getComponent())
            f (*e);
    };
}

//==============================================================================
QuarneEditor::View::View()
{
    // paint fills the whole area, so JUCE need not draw what lies behind the view.
    setOpaque (true);
}

void QuarneEditor::View::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

//==============================================================================
QuarneEditor::QuarneEditor (QuarneProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      topBar (kProductName),
      panel (p, [] (const juce::String& parameterId) { return sotrand::ui::helpText (parameterId); })
{
    tooltipLook.setColour (juce::TooltipWindow::backgroundColourId, zelk::kThemeCream);
    tooltipLook.setColour (juce::TooltipWindow::textColourId, zelk::kThemeUmber);
    // A transparent outline means tooltips are drawn without a border.
    tooltipLook.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);

    zelk::theme::setAccent (sotrand::ui::kPanelGold);
    zelk::theme::setGlassOpacity (0.86f);

    setLookAndFeel (&menuLook);
    // As the default look it also reaches popups without a parent. The destructor resets the
    // default only while it is still this one.
    juce::LookAndFeel::setDefaultLookAndFeel (&menuLook);

    // Tooltips default to on until the user turns them off.
    enableTooltipWindow (readSetting ("tooltips", true));

    topBar.setLogos (sotrand::ui::svgDrawable ("monogram-cream.svg"), sotrand::ui::svgDrawable ("wordmark-cream.svg"));
    topBar.repaint();

    // The top bar and the panel belong to the editor: their callbacks may hold it plainly.
    auto& platform = processor.platform;
    topBar.onPrev = [&platform] { platform.step (-1); };
    topBar.onNext = [&platform] { platform.step (1); };
    // This loads factory preset 0, the first entry of the bank.
    topBar.onLoadDefault = [&platform] { platform.loadFactoryPreset (0, false); };
    topBar.onSave = [this] { saveCurrentPreset(); };
    topBar.onSaveAs = [this] { showSaveAs(); };
    topBar.onUndo = [&platform] { platform.undo(); };
    topBar.onRedo = [&platform] { platform.redo(); };
    topBar.onCopy = [this] { copySlot(); };
    topBar.onMenu = [this] { showMainMenu(); };
    // true is passed only while no browser is open at that moment.
    topBar.onPresets = [this] { showPresetBrowser (browser == nullptr); };
    topBar.onBadge = [this] { onBadgeClicked(); };
    topBar.onSlot = [&platform] (int slot) { platform.selectSlot (slot); };
    panel.onControlMenu = [this] (const juce::String& parameterId) { showControlMenu (parameterId); };
    panel.onLogoClick = [this] { showQuickStart (true); };
    // The panel's frames (meters, lamps) leave out what an overlay hides.
    panel.coveredArea = [this] { return panelAreaCovered(); };

    view.addAndMakeVisible (topBar);
    view.addAndMakeVisible (panel);
    addAndMakeVisible (view);

    // The same three sources are removed again in the destructor.
    platform.broadcaster.addChangeListener (this);
    processor.undoManager.addChangeListener (this);
    platform.midiLearn.addChangeListener (this);

    // Update-check changes reach the bar and any open about card.
    link.onUpdateChanged = [this] {
        refreshTopBar();
        if (aboutCard != nullptr)
        {
            aboutCard->checkEnded();
            aboutCard->refresh();
        }
    };
    link.onUpdateAvailable = [this] (const zelk::online::UpdateInfo& info) { showUpdateNotice (info); };
    // A status text goes to the receiver waiting for it, if any; otherwise it appears as a message
    // box.
    link.onStatus = [this] (const juce::String& text) {
        if (! passPendingStatus (text))
            showMessage (text);
    };

    setWantsKeyboardFocus (true);
    setResizable (true, true);

    layoutChildren();
    // The stored size is applied and fitted to the screen before the first paint.
    setUiScale (platform.uiSize.load(), true);
    refreshTopBar();
    pushMidiLearnState();
    link.opened();
    startTimer (kTimerMs);

    // The very first editor ever opened shows the quick start, later ones
    // only when the user asked for it at start-up.
    bool showAtStart = quickStartAtStartup();
    // The flag is written before showing, so only the first editor ever opened forces the quick
    // start.
    if (! readSetting ("quickStartShown", false))
    {
        writeSetting ("quickStartShown", true);
        showAtStart = true;
    }

    if (showAtStart)
        juce::MessageManager::callAsync (act (*this, [] (QuarneEditor& e) {
            if (e.overlay == nullptr)
                e.showQuickStart (true);
        }));
}

QuarneEditor::~QuarneEditor()
{
    // The timer and listeners go first, so no callback reaches an editor being torn down.
    stopTimer();
    processor.platform.broadcaster.removeChangeListener (this);
    processor.undoManager.removeChangeListener (this);
    processor.platform.midiLearn.removeChangeListener (this);

    // What this editor opened goes first, while the components it belongs to
    // and the looks it is drawn in are still there; another instance's
    // dialogs and menus stay open.
    closePopups();
    closeOverlay();
    enableTooltipWindow (false);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &menuLook)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void QuarneEditor::closePopups()
{
    // Resetting fileChooser drops its pending dialog, whose result then never reaches the editor.
    zelk::closeDialogsOf (*this);
    menuLook.closeMenus();
    fileChooser.reset();
    if (tooltipWindow != nullptr)
        tooltipWindow->hideTip();
}

void QuarneEditor::visibilityChanged()
{
    // A host hiding the window hides the editor: nothing it opened may stay
    // on screen, or work, without it.
    if (! isVisible())
        closePopups();
}

//==============================================================================
void QuarneEditor::refreshTopBar()
{
    auto& platform = processor.platform;
    const auto identity = platform.identity();

    // A source that is neither user nor file is shown as FACTORY.
    const char* label = identity.source == sotrand::user ? "USER"
                      : identity.source == sotrand::file ? "FILE"
                                                         : "FACTORY";
    topBar.setPreset (identity.name, label);
    topBar.setUndoRedoEnabled (processor.undoManager.canUndo(), processor.undoManager.canRedo());

    const auto letter = [] (int slot) { return juce::String::charToString ((juce::juce_wchar) ('A' + slot)); };
    // XOR with 1 gives the other slot: slot 0 shows A before the separator and B after it, and
    // slot 1 the reverse.
    topBar.setSlot (identity.slot, letter (identity.slot) + juce::String::fromUTF8 (" \xe2\x86\x92 ") + letter (identity.slot ^ 1));

    // The bar repaints its name area only when the text changed.
    topBar.setBadge (zelk::online::updateBadgeText());
}

void QuarneEditor::pushMidiLearnState()
{
    auto& map = processor.platform.midiLearn;
    panel.setMidiLearnState (map.learningParameterId(), map.getMappings());
}

void QuarneEditor::copySlot()
{
    processor.platform.copySlotToOther();
    topBar.showCopied();
}

void QuarneEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // MIDI-learn changes only need the panel's learn state, so the top bar is not refreshed for
    // them.
    if (source == &processor.platform.midiLearn)
    {
        pushMidiLearnState();
        return;
    }

    refreshTopBar();

    // An open browser shows the Platform's presets as they are now; a repaint
    // is enough, its rows are read again only when it is refreshed.
    if (source == &processor.platform.broadcaster && browser != nullptr)
        browser->repaint();
}

void QuarneEditor::timerCallback()
{
    ++tick;

    // During learning the panel is repainted on every tick.
    if (processor.platform.midiLearn.learningParameterId().isNotEmpty())
        panel.repaint();

    // The bar is refreshed every eighth tick, whether or not anything changed.
    if (tick % 8 == 0)
        refreshTopBar();

    // By the clock: ticks come late while the message thread is busy.
    if (const auto now = juce::Time::getMillisecondCounter(); now - presetFilesCheckedAt >= kPresetFileCheckMs)
    {
        // The check time is stored before the refresh, so a slow refresh does not cause another
        // check on the next tick.
        presetFilesCheckedAt = now;
        refreshBrowserWhenPresetFilesChanged();
    }

    // Last, as a key handled here may close what the editor shows: keys the
    // window system read while a repaint waited for the screen would
    // otherwise wait for the next event to arrive.
    zelk::handleQueuedWindowEvents();
}

//==============================================================================
bool QuarneEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys without command are declined, so they reach the host or child components.
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown())
        return false;

    // The code is upper-cased, so lower-case key codes match the letters below.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    const bool shift = modifiers.isShiftDown();
    auto& platform = processor.platform;

    // Cmd+Z undoes and Cmd+Shift+Z redoes. Cmd+Y redoes only without shift. Cmd+Shift+C copies the
    // slot.
    if (code == 'Z')
    {
        if (shift)
            platform.redo();
        else
            platform.undo();
        return true;
    }

    if (code == 'Y' && ! shift)
    {
        platform.redo();
        return true;
    }

    if (code == 'C' && shift)
    {
        copySlot();
        return true;
    }

    return false;
}

// After a menu, the window hands the focus back to the editor (or a child)
// that had it; what the menu's action opened takes it instead.
void QuarneEditor::focusGained (FocusChangeType) { focusArrived(); }
void QuarneEditor::focusOfChildComponentChanged (FocusChangeType) { focusArrived(); }

void QuarneEditor::paint (juce::Graphics& g)
{
    g.fillAll (menuLook.findColour (juce::ResizableWindow::backgroundColourId));
}

//==============================================================================
float QuarneEditor::fitScaleToDisplay (juce::Rectangle<int> area, float scale)
{
    // The scaled design must leave 40 px of width and 120 px of height free in the area.
    const auto fits = [area] (float s) {
        return (float) area.getWidth() - 40.0f >= s * kBaseScale * (float) kDesignWidth
            && (float) area.getHeight() - 120.0f >= s * kBaseScale * (float) kDesignHeight;
    };

    if (fits (scale))
        return scale;

    // kUiSizes is walked from its last entry backwards, returning the first size at or below scale
    // (within 1e-4) that fits. When none fits, kMinScale is returned.
    for (auto it = kUiSizes.rbegin(); it != kUiSizes.rend(); ++it)
        if (*it <= scale + 1.0e-4f && fits (*it))
            return *it;

    return kMinScale;
}

void QuarneEditor::setUiScale (float scale, bool fitToScreen)
{
    // A zero or negative scale means 1. Any other is clamped to the allowed range.
    float s = scale <= 0.0f ? 1.0f : juce::jlimit (kMinScale, kMaxScale, scale);

    // Fitting only shrinks scales above 1, and never below 1.
    if (fitToScreen && s > 1.0f)
    {
        // This area is used when no display is found.
        auto area = juce::Rectangle<int> (0, 0, 1920, 1040);
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        // This is the display the window is on while it shows, else the primary one.
        const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
        if (display != nullptr)
            area = display->userArea;
        s = std::max (1.0f, fitScaleToDisplay (area, s));
    }

    uiScale = s;
    view.setTransform (juce::AffineTransform::scale (s * kBaseScale));

    {
        // While this is set, resized does not store the new size as a user change.
        const juce::ScopedValueSetter<bool> ownSize (settingSize, true);
        setSize (juce::roundToInt ((float) kDesignWidth * kBaseScale * s), juce::roundToInt ((float) kDesignHeight * kBaseScale * s));
    }

    view.repaint();
}

void QuarneEditor::resized()
{
    const int w = getWidth();
    if (w <= 0)
        return;

    const float s = (float) w / kWidthPerScale;
    // The view's transform follows the actual width, so it fills the window even when the host
    // sets the size.
    view.setTransform (juce::AffineTransform::scale ((float) w / (float) kDesignWidth));

    // Only a size change coming from outside setUiScale updates the stored UI size, and only when
    // it differs by more than 1e-4.
    if (! settingSize && std::abs (s - uiScale) > 1.0e-4f)
    {
        uiScale = s;
        processor.platform.setUiSize (s);
    }
}

void QuarneEditor::layoutChildren()
{
    view.setBounds (0, 0, kDesignWidth, kDesignHeight);
    topBar.setBounds (0, 0, kDesignWidth, 40);
    // The panel's artwork is wider than the view: 44 px of it are cut off on each side.
    panel.setBounds (-44, 40, sotrand::ui::QuarnePanel::panelWidth, sotrand::ui::QuarnePanel::panelHeight);

    const juce::ScopedValueSetter<bool> ownSize (settingSize, true);
    // The limits are 650×484 to 1733×1292, with the aspect ratio fixed to the design's.
    setResizeLimits (650, 484, 1733, 1292);
    if (auto* aspect = getConstrainer())
        aspect->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);

    // The corner (made again with the limits) only resizes: the keyboard
    // focus stays in the box the user is typing in.
    if (resizableCorner != nullptr)
        resizableCorner->setMouseClickGrabsKeyboardFocus (false);
}

void QuarneEditor::parentHierarchyChanged()
{
    // The first time a peer exists, the scale is refitted later on that window's display;
    // scaleApplied keeps this to once.
    if (! scaleApplied && getPeer() != nullptr)
    {
        // Fitted again once the window is on the display it actually opened on.
        scaleApplied = true;
        juce::MessageManager::callAsync (act (*this, [] (QuarneEditor& e) {
            if (e.isShowing())
                e.setUiScale (e.uiScale, true);
        }));
    }

    // Under CLAP the platform scale is left as the host sets it.
    if (zelk::support::formatName (processor.wrapperType) == "CLAP")
        return;

    auto* top = getTopLevelComponent();
    // Only when the editor sits inside another top-level component is that component's peer
    // pinned.
    if (top != this)
        if (auto* peer = top->getPeer())
            zelk::compat::pinPlatformScaleToOne (*peer, *top);
}

//==============================================================================
void QuarneEditor::enableTooltipWindow (bool on)
{
    if (on && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, kTooltipDelayMs);
        tooltipWindow->setLookAndFeel (&tooltipLook);
        tooltipWindow->setAlwaysOnTop (true);
    }
    else if (! on && tooltipWindow != nullptr)
    {
        // The look is detached before the window is destroyed.
        tooltipWindow->setLookAndFeel (nullptr);
        tooltipWindow.reset();
    }
}

void QuarneEditor::setTooltips (bool on)
{
    writeSetting ("tooltips", on);
    enableTooltipWindow (on);
}

void QuarneEditor::setPresetKeepOpen (bool keepOpen) { writeSetting ("presetKeepOpen", keepOpen); }
void QuarneEditor::setQuickStartAtStartup (bool atStartup) { writeSetting ("quickStartAtStartup", atStartup); }
bool QuarneEditor::presetKeepOpen() const { return readSetting ("presetKeepOpen", false); }
bool QuarneEditor::quickStartAtStartup() const { return readSetting ("quickStartAtStartup", false); }

void QuarneEditor::openOverlay (std::unique_ptr<juce::Component> content, juce::Point<int> contentSize)
{
    // Closing first also clears the browser, about card, quick-start and status pointers of the
    // previous overlay.
    closeOverlay();

    overlay = std::make_unique<zelk::GlassOverlay> (view, std::move (content), contentSize, [this] {
        // Closing is deferred, so the overlay is not deleted while its own close callback is still
        // running.
        closeLater ([] (QuarneEditor& e) {
            e.closeOverlay();
            if (e.isShowing())
                e.grabKeyboardFocus();
        });
    });
    view.addAndMakeVisible (*overlay);

    // Content 1000×600 gives min(0.888, 1.113, 0.8228571) = 0.8228571. The overlay is then sized
    // at the design size divided by e, so after scaling it covers the whole view.
    const float e = std::min ({ 888.0f / (float) contentSize.x, 668.0f / (float) contentSize.y, 0.8228571f });
    overlay->setBounds (0, 0, juce::roundToInt ((float) kDesignWidth / e), juce::roundToInt ((float) kDesignHeight / e));
    overlay->setTransform (juce::AffineTransform::scale (e));
    overlay->toFront (false);
    // Focus is taken only while the overlay is on screen.
    if (overlay->isShowing())
        zelk::takeKeyboardFocus (*overlay);
}

void QuarneEditor::closeOverlay()
{
    if (overlay != nullptr)
    {
        view.removeChildComponent (overlay.get());
        overlay.reset();
    }

    // All four are cleared on every close, whether or not an overlay existed.
    browser = nullptr;
    aboutCard = nullptr;
    quickStart = nullptr;
    pendingStatus = nullptr;
}

void QuarneEditor::closeLater (std::function<void (QuarneEditor&)> f)
{
    juce::MessageManager::callAsync (act (*this, std::move (f)));
}

juce::RectangleList<int> QuarneEditor::panelAreaCovered() const
{
    juce::RectangleList<int> covered;
    const auto add = [this, &covered] (const juce::Component& c, juce::Rectangle<int> area) {
        covered.add (zelk::wholePixelsInside (panel.getLocalArea (&c, area.toFloat())));
    };

    // Only visible children above the panel are counted, and only glass overlays and meta plates.
    // Their opaque areas are converted into panel coordinates and trimmed to whole pixels.
    for (int i = view.getIndexOfChildComponent (&panel) + 1; i < view.getNumChildComponents(); ++i)
    {
        const auto* c = view.getChildComponent (i);
        if (! c->isVisible())
            continue;

        if (const auto* glass = dynamic_cast<const zelk::GlassOverlay*> (c))
            for (const auto r : glass->getOpaqueArea())
                add (*glass, r);
        else if (const auto* plate = dynamic_cast<const zelk::PresetMetaPlate*> (c))
            add (*plate, plate->getOpaqueArea());
    }
    return covered;
}

bool QuarneEditor::passPendingStatus (const juce::String& text)
{
    // false tells the caller that nothing was waiting, so it must show the text itself.
    if (! pendingStatus)
        return false;

    // Taken out first: the receiver may set a new one.
    auto receiver = std::move (pendingStatus);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
    // before the call.
    pendingStatus = nullptr;
    receiver (text);
    return true;
}
