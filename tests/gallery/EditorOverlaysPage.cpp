// The editor at 100 % with each of its overlays open over the panel: the
// preset browser (alone and under the SAVE AS plate), the about card, the
// quick start, and the metadata plate.
#include "GalleryPage.h"

#include "editor/QuarneEditor.h"
#include "kit/PresetMetaPlate.h"
#include "presets/FactoryBank.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"

namespace quarne::gallery
{
    namespace
    {
        // Writes the whole editor at 1x and 2x under one name.
        void shoot (QuarneEditor& editor, const juce::File& folder, const juce::String& name)
        {
            for (float scale : { 1.0f, 2.0f })
                writeSnapshot (editor, folder, name, scale);
        }

        const GalleryPage editorOverlaysPage ("editor-overlays", [] (const juce::File& folder)
        {
            QuarneProcessor processor;
            // Looks up the third featured preset's index by its name and loads it, so every
            // overlay opens over that sound.
            processor.platform.loadFactoryPreset (sotrand::presets::factoryIndex (sotrand::presets::featuredPresets()[2].name), false);
            // The editor comes back as a raw pointer and is owned here; the cast reaches
            // QuarneEditor's overlay calls.
            std::unique_ptr<juce::AudioProcessorEditor> owned (processor.createEditorIfNeeded());
            auto& editor = dynamic_cast<QuarneEditor&> (*owned);

            editor.showPresetBrowser (true);
            shoot (editor, folder, "editor-browser");
            editor.showSaveAs();
            shoot (editor, folder, "editor-browser-plate");
            // The plate is the view's top child, and belongs to itself.
            delete dynamic_cast<zelk::PresetMetaPlate*> (editor.view.getChildComponent (editor.view.getNumChildComponents() - 1));
            // Each overlay is opened after the previous shot; closeOverlay then leaves the bare
            // panel for the plate shot.
            editor.showAbout();
            shoot (editor, folder, "editor-about");
            editor.showQuickStart (true);
            shoot (editor, folder, "editor-quick-start");
            editor.closeOverlay();

            // The category list starts with User and then adds the factory categories, with the
            // factory tags known for completion.
            zelk::PresetMetaPlate::Options options;
            options.categories.add ("User");
            options.categories.addArray (sotrand::presets::factoryCategories());
            options.parseTags = sotrand::presets::parseTags;
            options.knownTags = sotrand::presets::allFactoryTags();
            // Finds the loaded preset by the processor's current identity name and fills the plate
            // with its name, category, tags and description.
            const auto& preset = sotrand::presets::factoryPresets()[(size_t) sotrand::presets::factoryIndex (processor.platform.identity().name)];
            // The plate is opened straight on the editor's view; the returned pointer is deleted
            // once the shot is written.
            auto* plate = zelk::PresetMetaPlate::open (editor.view, "Save preset", true,
                                                       { preset.name, preset.category, preset.tags, preset.description },
                                                       options, nullptr, 1.0f / 0.9f);
            shoot (editor, folder, "editor-plate");
            delete plate;
        });
    }
}
