// The preset metadata plate over a window like the editor's (top bar and
// panel), as SAVE AS opens it and while a tag is being typed with a known
// tag to complete it, and with more tags than the row holds.
#include "GalleryPage.h"

#include "editor/AboutInformation.h"
#include "editor/QuarnePanel.h"
#include "kit/PresetMetaPlate.h"
#include "kit/TopBar.h"
#include "presets/FactoryBank.h"
#include "processor/QuarneProcessor.h"

namespace quarne::gallery
{
    namespace
    {
        struct EditorLikeView : juce::Component
        {
            explicit EditorLikeView (QuarneProcessor& processor)
                : panel (processor, [] (const juce::String&) { return juce::String(); })
            {
                bar.setLogos (sotrand::ui::svgDrawable ("monogram-cream.svg"), sotrand::ui::svgDrawable ("wordmark-cream.svg"));
                bar.setPreset ("Vocal Hall", "FACTORY");
                addAndMakeVisible (bar);
                addAndMakeVisible (panel);
                setSize (912, 680);
                bar.setBounds (0, 0, 912, 40);
                // The panel keeps its own size but is shifted 44 px left, so its edges fall
                // outside the view.
                panel.setBounds (-44, 40, sotrand::ui::QuarnePanel::panelWidth, sotrand::ui::QuarnePanel::panelHeight);
            }

            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

            zelk::TopBar bar { "QUARNE" };
            sotrand::ui::QuarnePanel panel;
        };

        // Categories start with User, then the factory ones, with every factory tag known for
        // completion; unlike the editor overlay page, no tag parser is set.
        zelk::PresetMetaPlate::Options productOptions()
        {
            zelk::PresetMetaPlate::Options options;
            options.categories.add ("User");
            options.categories.addArray (sotrand::presets::factoryCategories());
            options.knownTags = sotrand::presets::allFactoryTags();
            return options;
        }

        // Writes the whole view at 1x and 2x under one name.
        void shoot (juce::Component& view, const juce::File& folder, const juce::String& name)
        {
            for (float scale : { 1.0f, 2.0f })
                writeSnapshot (view, folder, name, scale);
        }

        const GalleryPage platePage ("preset-plate", [] (const juce::File& folder)
        {
            QuarneProcessor processor;
            EditorLikeView view (processor);

            // open returns the plate, which is owned here and deleted after the second shot.
            auto* plate = zelk::PresetMetaPlate::open (view, "Save preset", true,
                                                       { "Vocal Hall", "Vocals", { "vocal", "hall", "clear" }, "A clear hall that stays out of the words." },
                                                       productOptions(), nullptr, 1.0f / 0.9f);
            shoot (view, folder, "plate-save-as");

            // Typing a tag that a known one completes, with the SAVE key under the mouse.
            plate->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                plate->tagField().getCentre().toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                plate, plate, juce::Time(), {}, juce::Time(), 1, false));
            // After the synthetic click at the tag field's centre, the text is set without a
            // change message, and a mouse move to the SAVE key's centre follows.
            plate->getTagBox().setText ("shim", false);
            plate->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                plate->saveKeyBounds().getCentre().toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                plate, plate, juce::Time(), {}, juce::Time(), 1, false));
            shoot (view, folder, "plate-adding-tag");
            delete plate;

            // A second plate in edit mode, with eight tags and an empty description, drawn over
            // the same view.
            zelk::PresetMetaPlate::open (view, "Edit preset", false,
                                         { "My Long Vocal Plate", "User",
                                           { "vocal", "plate", "bright", "long", "smooth", "wide", "shimmer", "dark" }, "" },
                                         productOptions(), nullptr, 1.0f / 0.9f);
            shoot (view, folder, "plate-edit-many-tags");
        });
    }
}
