// The editor's preset-file flows: SAVE, SAVE AS with its replace question,
// editing a user preset's metadata, saving to and loading from a file
// anywhere, and the message boxes and update notices that report back. Every
// result that arrives later (plate, question, file dialog) holds a weak
// reference to the editor and is dropped when the editor has gone.

#include "editor/QuarneEditor.h"

#include "kit/Dialogs.h"
#include "kit/PresetBrowser.h"
#include "presets/FactoryBank.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

namespace
{
    constexpr const char* kProductName = "QUARNE";
    constexpr float kPlateScale = 10.0f / 9.0f;

    using SafeEditor = juce::Component::SafePointer<QuarneEditor>;

    // The presets folder when it is there, else the documents folder.
    juce::File startFolder()
    {
        const auto folder = sotrand::presets::presetFolder();
        if (folder != juce::File() && folder.isDirectory())
            return folder;
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    // A save that failed although the presets folder takes files failed on
    // the preset's own file (a folder of that name in the way, say).
    juce::String saveFailedText()
    {
        const auto folder = sotrand::presets::presetFolder();
        return folder.isDirectory() && folder.hasWriteAccess()
                   ? "The preset file could not be written."
                   : "The preset could not be saved: the presets folder is not writable.";
    }

    // A new preset-file dialog in place of the last one; its result reaches
    // the editor only while the editor exists.
    void launchFileDialog (QuarneEditor& editor, const char* title, const juce::File& start, int flags,
                           void (QuarneEditor::*onResult) (const juce::File&))
    {
        const auto pattern = juce::String ("*") + sotrand::presets::kPresetExtension;
        editor.fileChooser = std::make_unique<juce::FileChooser> (title, start, pattern, QuarneEditor::useSystemFileDialogs);
        editor.fileChooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                         [safe = SafeEditor (&editor), onResult] (const juce::FileChooser& chooser) {
                                             if (auto* e = safe.getComponent())
                                                 (e->*onResult) (chooser.getResult());
                                         });
    }
}

bool QuarneEditor::useSystemFileDialogs = true;

zelk::PresetMetaPlate::Options plateOptions (const juce::String& ownCategory)
{
    zelk::PresetMetaPlate::Options options;
    options.categories.add ("User");
    options.categories.addArray (sotrand::presets::factoryCategories());
    if (ownCategory.trim().isNotEmpty())
        options.categories.addIfNotAlreadyThere (ownCategory.trim());
    options.parseTags = [] (const juce::String& text) { return sotrand::presets::parseTags (text); };

    for (const auto& entry : sotrand::presets::factoryPresets())
        for (const auto& tag : entry.tags)
            options.knownTags.addIfNotAlreadyThere (tag);
    options.knownTags.sort (true);
    return options;
}

//==============================================================================
void QuarneEditor::refreshBrowser()
{
    if (browser != nullptr)
        browser->refresh();
}

void QuarneEditor::saveCurrentPreset()
{
    auto& platform = processor.platform;
    const auto current = platform.identity();
    if (current.source != sotrand::user)
    {
        showSaveAs();
        return;
    }

    // A preset whose file has vanished or cannot be read is saved as a new one.
    const auto stored = sotrand::presets::readPresetFile (sotrand::presets::fileForName (current.name));
    if (! stored)
    {
        showSaveAs();
        return;
    }

    // Straight back into the preset's own file, with its stored metadata: a
    // save under the name would clean it first ("Hall #2" becomes "Hall 2")
    // and write a second file beside the user's preset.
    switch (platform.resaveCurrentUserPreset())
    {
        case sotrand::presets::saved: refreshBrowser(); break;
        case sotrand::presets::noLegalName: showSaveAs(); break;
        case sotrand::presets::writeFailed: showMessage (saveFailedText()); break;
        case sotrand::presets::exists: break; // an overwrite never meets an existing file
    }
}

void QuarneEditor::showSaveAs()
{
    const auto preset = processor.platform.currentPreset();
    const zelk::PresetMetaPlate::Values values { preset.name, preset.meta.category, preset.meta.tags, preset.meta.description };

    zelk::PresetMetaPlate::open (view, "Save preset", true, values, plateOptions (preset.meta.category),
                                 [safe = SafeEditor (this)] (const zelk::PresetMetaPlate::Values& v) {
                                     if (auto* e = safe.getComponent())
                                         e->saveAsWith (v.name, v.category, v.tags, v.description, false);
                                 },
                                 kPlateScale);
}

void QuarneEditor::saveAsWith (const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                               const juce::String& description, bool replace)
{
    sotrand::presets::PresetMeta meta;
    meta.category = category;
    meta.tags = tags;
    meta.description = description;

    switch (processor.platform.saveUserPreset (name, meta, replace))
    {
        case sotrand::presets::saved:
            refreshBrowser();
            break;

        case sotrand::presets::exists:
            zelk::askYesNo (this, &menuLook, "Save preset",
                            "A preset named \"" + sotrand::presets::safeFileName (name) + "\" exists. Replace it?",
                            "REPLACE", "CANCEL",
                            act (*this, [name, category, tags, description] (QuarneEditor& e) {
                                e.saveAsWith (name, category, tags, description, true);
                            }));
            break;

        case sotrand::presets::noLegalName:
            showMessage ("Please give the preset a name a file can have.");
            break;

        case sotrand::presets::writeFailed:
            showMessage (saveFailedText());
            break;
    }
}

void QuarneEditor::showEditMeta (const juce::String& presetName)
{
    const auto stored = sotrand::presets::readPresetFile (sotrand::presets::fileForName (presetName));
    if (! stored)
        return;

    const zelk::PresetMetaPlate::Values values { presetName, stored->meta.category, stored->meta.tags, stored->meta.description };
    zelk::PresetMetaPlate::open (view, "Edit preset", false, values, plateOptions (stored->meta.category),
                                 [safe = SafeEditor (this), presetName] (const zelk::PresetMetaPlate::Values& v) {
                                     if (auto* e = safe.getComponent())
                                         e->applyEditedMeta (presetName, v);
                                 },
                                 kPlateScale);
}

// The plate's name field is not used: renaming is the browser's own command.
void QuarneEditor::applyEditedMeta (const juce::String& presetName, const zelk::PresetMetaPlate::Values& values)
{
    sotrand::presets::PresetMeta meta;
    meta.category = values.category;
    meta.tags = values.tags;
    meta.description = values.description;

    processor.platform.updateUserPresetMeta (presetName, meta);
    refreshBrowser();
}

//==============================================================================
void QuarneEditor::savePresetFile()
{
    const auto folder = startFolder();
    const auto initial = sotrand::presets::childFile (folder, juce::File::createLegalFileName (processor.platform.currentName())
                                                                  + sotrand::presets::kPresetExtension);
    launchFileDialog (*this, "Save preset file", initial,
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                      &QuarneEditor::writeChosenPresetFile);
}

void QuarneEditor::writeChosenPresetFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // The dialog asked about the name as typed; the preset extension may
    // point the save at another file, which is not replaced unasked.
    const auto target = sotrand::presets::withPresetExtension (chosen);
    if (target != chosen && target.existsAsFile())
    {
        zelk::askYesNo (this, &menuLook, "Save preset",
                        "A preset named \"" + target.getFileNameWithoutExtension() + "\" exists. Replace it?",
                        "REPLACE", "CANCEL",
                        act (*this, [target] (QuarneEditor& e) { e.writeChosenPresetFile (target); }));
        return;
    }

    if (! processor.platform.saveToFile (chosen))
        showMessage ("The preset file could not be written.");
    refreshBrowser();
}

void QuarneEditor::loadPresetFile()
{
    launchFileDialog (*this, "Load preset file", startFolder(), juce::FileBrowserComponent::openMode,
                      &QuarneEditor::readChosenPresetFile);
}

void QuarneEditor::readChosenPresetFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    if (! processor.platform.loadFile (chosen))
        showMessage (juce::String ("This is not a ") + kProductName + " preset file.");
}

//==============================================================================
void QuarneEditor::showMessage (const juce::String& text)
{
    zelk::showMessage (this, &menuLook, kProductName, text);
}

void QuarneEditor::onBadgeClicked()
{
    const auto& checker = zelk::online::UpdateChecker::instance();
    if (zelk::online::updateBadgeText (checker).startsWith ("UPDATE"))
        zelk::showUpdateAlert (this, &menuLook, checker.result());
}

void QuarneEditor::showUpdateNotice (const zelk::online::UpdateInfo& info)
{
    passPendingStatus ("Version " + info.latest + " is available.");
    zelk::showUpdateAlert (this, &menuLook, info);
}
