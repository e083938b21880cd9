#pragma once

#include "editor/QuarnePanel.h"
#include "kit/GlassOverlay.h"
#include "kit/KeyboardFocus.h"
#include "kit/Looks.h"
#include "kit/PresetMetaPlate.h"
#include "kit/TopBar.h"
#include "services/EditorLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QuarneProcessor;

namespace zelk
{
    class AboutCard;
    class PresetBrowser;
}

namespace sotrand::ui
{
    class QuickStartPanel;
}

// The plug-in's one editor window: a fixed 912 x 680 design surface (the
// view) holding the top bar and the panel, shown through one transform at
// the UI scale x 0.95, and the one overlay open over it. It changes presets,
// slots and undo state only through the Platform. Message thread only.
class QuarneEditor : public juce::AudioProcessorEditor,
                     public juce::ChangeListener,
                     public zelk::FocusKeeper,
                     private juce::Timer
{
public:
    explicit QuarneEditor (QuarneProcessor& processor);
    ~QuarneEditor() override;

    // The design surface every child is laid out in.
    class View : public juce::Component
    {
    public:
        View();
        void paint (juce::Graphics& g) override;
    };

    static constexpr int kDesignWidth = 912;
    static constexpr int kDesignHeight = 680;
    static constexpr float kBaseScale = 0.95f;
    static constexpr float kWidthPerScale = 866.4f; // kDesignWidth x kBaseScale
    static constexpr float kMinScale = 0.75f, kMaxScale = 2.0f;
    static constexpr std::array<float, 5> kUiSizes { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
    static constexpr int kTimerMs = 33;
    static constexpr int kTooltipDelayMs = 700;
    // Time between looks at the user preset files while the browser is open.
    static constexpr juce::uint32 kPresetFileCheckMs = 1000;

    // The largest scale up to the asked one whose window fits the area (40 px
    // of width and 120 px of height kept free); the asked one when it fits.
    static float fitScaleToDisplay (juce::Rectangle<int> area, float scale);

    void refreshTopBar();
    void pushMidiLearnState();
    void setUiScale (float scale, bool fitToScreen);
    void layoutChildren();
    void enableTooltipWindow (bool on);
    void setTooltips (bool on);
    void setPresetKeepOpen (bool keepOpen);
    void setQuickStartAtStartup (bool atStartup);
    bool presetKeepOpen() const;
    bool quickStartAtStartup() const;

    float getUiScale() const noexcept { return uiScale; }

    // A setting of the process-wide settings file; a write is saved at once.
    static bool readSetting (const char* key, bool fallback);
    static void writeSetting (const char* key, bool value);

    // Menus, overlays and preset-file flows.
    juce::PopupMenu buildMainMenu();
    void showMainMenu();
    // Empty for an id that names no parameter; then nothing is shown.
    juce::PopupMenu buildControlMenu (const juce::String& parameterId);
    void showControlMenu (const juce::String& parameterId);
    void showPresetBrowser (bool show);
    void showQuickStart (bool show);
    void showAbout();
    void openOverlay (std::unique_ptr<juce::Component> content, juce::Point<int> contentSize);
    void closeOverlay();
    // Closes the windows the editor opened beside its own (dialogs, menus, the
    // file dialog, a showing tooltip): when it goes, and when it is hidden.
    void closePopups();
    // Runs f with the editor from a posted message, unless the editor is gone by then.
    void closeLater (std::function<void (QuarneEditor&)> f);
    void saveCurrentPreset();
    void showSaveAs();
    void saveAsWith (const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                     const juce::String& description, bool replace);
    void showEditMeta (const juce::String& presetName);
    void applyEditedMeta (const juce::String& presetName, const zelk::PresetMetaPlate::Values& values);
    void savePresetFile();
    void writeChosenPresetFile (const juce::File& chosen);
    void loadPresetFile();
    void readChosenPresetFile (const juce::File& chosen);
    void onBadgeClicked();
    void showUpdateNotice (const zelk::online::UpdateInfo& info);
    void showMessage (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    QuarneProcessor& processor;

private:
    void timerCallback() override;
    void copySlot();
    void refreshBrowser();
    // An open browser shows again the rows whose preset files another
    // program changed, added or removed.
    void refreshBrowserWhenPresetFilesChanged();
    // Gives the text to the one-shot status receiver; false when none waits.
    bool passPendingStatus (const juce::String& text);
    // What the open overlay and plates hide of the panel, in its coordinates.
    juce::RectangleList<int> panelAreaCovered() const;

public:
    zelk::MenuLook menuLook;
    zelk::TooltipLook tooltipLook;
    zelk::online::EditorLink link;
    View view;
    zelk::TopBar topBar;
    sotrand::ui::QuarnePanel panel;
    std::unique_ptr<zelk::GlassOverlay> overlay;
    zelk::PresetBrowser* browser = nullptr;
    zelk::AboutCard* aboutCard = nullptr;
    sotrand::ui::QuickStartPanel* quickStart = nullptr;
    std::function<void (const juce::String&)> pendingStatus;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<juce::FileChooser> fileChooser;

    // The desktop's own file dialog where it has one; tests turn it off so
    // that no dialog program is started and JUCE's own dialog is used.
    static bool useSystemFileDialogs;

private:
    float uiScale = 1.0f;
    bool settingSize = false;
    bool scaleApplied = false;
    int tick = 0;
    juce::uint32 presetFilesCheckedAt = 0;
    std::uint64_t browserRowChanges = 0;   // the row cache's count when the browser last got its rows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarneEditor)
};

// A function that calls f with the editor, only while the editor still exists.
std::function<void()> act (QuarneEditor& editor, std::function<void (QuarneEditor&)> f);

// The metadata plate's choices: "User" and the factory categories, then the
// preset's own category when it is another (so that a SAVE keeps it), the
// presets' tag parser, and every factory tag once, sorted without regard to case.
zelk::PresetMetaPlate::Options plateOptions (const juce::String& ownCategory = {});
