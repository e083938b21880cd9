// The preset metadata plate in a real window (xvfb-run): where the keyboard
// focus starts, and what typing, Tab, Escape and clicks do when they arrive
// as a window delivers them (focus moves before a click reaches the plate).
#include "kit/PresetMetaPlate.h"
#include "kit/Theme.h"

#include "DesktopTools.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

using zelk::PresetMetaPlate;

namespace
{
    struct Window : juce::Component
    {
        Window()
        {
            setBounds (0, 0, 912, 680);
            addToDesktop (0);
            setVisible (true);
            quarne::test::waitFor ([this] {
                if (auto* peer = getPeer())
                    peer->grabFocus();
                return juce::Process::isForegroundProcess() && isShowing();
            });
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff203048)); }
    };

    struct Scene
    {
        explicit Scene (bool isNew, PresetMetaPlate::Values v = { "Vocal Hall", "Vocals", { "hall" }, "Clear." })
        {
            PresetMetaPlate::Options options;
            options.categories = { "User", "Vocals" };
            options.knownTags = { "bright", "dark", "hall", "shimmer", "wide" };
            plate = PresetMetaPlate::open (*window, isNew ? "Save preset" : "Edit preset", isNew, v, options,
                                           [this] (const PresetMetaPlate::Values& r) { saved.push_back (r); }, 1.0f / 0.9f);
            overlaytest::runMessages (30);
        }

        ~Scene() { window.reset(); }

        juce::ComponentPeer& peer() { return *window->getPeer(); }

        void type (const juce::String& text)
        {
            for (auto c : text)
            {
                peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));
                overlaytest::runMessages (5);
            }
            overlaytest::runMessages (30);
        }

        // Keys that arrive faster than the message loop runs: the box gets
        // them all before it reports any change.
        void burst (const juce::String& text)
        {
            for (auto c : text)
                peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));
            overlaytest::runMessages (30);
        }

        void paste (const juce::String& text)
        {
            juce::SystemClipboard::copyTextToClipboard (text);
            peer().handleKeyPress (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
            overlaytest::runMessages (30);
        }

        void key (int code)
        {
            peer().handleKeyPress (juce::KeyPress (code));
            overlaytest::runMessages (30);
        }

        // A click at a point of the plate, as the window gets it.
        void click (juce::Point<float> onPlate)
        {
            const auto at = window->getLocalPoint (plate, onPlate);
            const auto now = juce::Time::currentTimeMillis();
            auto send = [&] (juce::ModifierKeys buttons, juce::int64 time) {
                peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                         juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            };
            send ({}, now);
            send (juce::ModifierKeys::leftButtonModifier, now + 1);
            send ({}, now + 2);
            overlaytest::runMessages (40);
        }

        void click (juce::Rectangle<int> r) { click (r.getCentre().toFloat()); }

        std::unique_ptr<Window> window = std::make_unique<Window>();
        PresetMetaPlate* plate = nullptr;
        std::vector<PresetMetaPlate::Values> saved;
    };
}

TEST (PlateWindow, FocusStartsInTheNameForANewPresetAndInTheDescriptionWhenEditing)
{
    {
        Scene scene (true);
        EXPECT_TRUE (scene.plate->getNameBox().hasKeyboardFocus (false));
        EXPECT_EQ (scene.plate->getNameBox().getHighlightedText(), "Vocal Hall");
    }
    {
        Scene scene (false);
        EXPECT_TRUE (scene.plate->getDescriptionBox().hasKeyboardFocus (false));
        // The focused field wears the accent ring.
        const auto image = scene.plate->createComponentSnapshot (scene.plate->getLocalBounds(), true, 1.0f);
        const auto field = scene.plate->descriptionField();
        const auto ring = image.getPixelAt (field.getCentreX(), field.getY());
        const auto nameEdge = image.getPixelAt (scene.plate->nameField().getCentreX(), scene.plate->nameField().getY());
        EXPECT_GT (ring.getRed() - ring.getBlue(), nameEdge.getRed() - nameEdge.getBlue() + 20)
            << overlaytest::hex (ring) << " " << overlaytest::hex (nameEdge);
    }
}

TEST (PlateWindow, AnEmptyNameKeepsTheNewPresetPlateOpenWithTheNameFocused)
{
    Scene scene (true, { "", "User", {}, "" });
    scene.click (scene.plate->descriptionField());
    ASSERT_TRUE (scene.plate->getDescriptionBox().hasKeyboardFocus (false));
    scene.click (scene.plate->saveKeyBounds());
    EXPECT_TRUE (scene.saved.empty());
    EXPECT_FALSE (scene.plate->isClosing());
    EXPECT_TRUE (scene.plate->getNameBox().hasKeyboardFocus (false));

    scene.type ("Night Room");
    scene.key (juce::KeyPress::returnKey);
    ASSERT_EQ (scene.saved.size(), 1u);
    EXPECT_EQ (scene.saved[0].name, "Night Room");
}

// JUCE moves the focus before the click reaches the plate: the typed prefix
// must not be committed on the way, the click takes the whole known tag.
TEST (PlateWindow, AClickOnTheSuggestionAddsTheKnownTagNotThePrefix)
{
    Scene scene (true);
    scene.click (scene.plate->tagField());
    ASSERT_TRUE (scene.plate->getTagBox().hasKeyboardFocus (false));
    scene.type ("shi");
    ASSERT_EQ (scene.plate->tagSuggestion(), "shimmer");

    const auto trailing = scene.plate->currentTagRow().trailing;
    scene.click (juce::Point<float> (trailing.getRight() + 30.0f, trailing.getCentreY()));
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "shimmer" }));
    EXPECT_TRUE (scene.plate->isAddingTag());
    EXPECT_TRUE (scene.plate->getTagBox().hasKeyboardFocus (false)) << "typing can go on";
}

TEST (PlateWindow, TypedTagsCommitOnCommaTabReturnAndFocusLoss)
{
    Scene scene (true);
    scene.click (scene.plate->tagField());
    scene.type ("Wide, da");
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide" })) << "the comma commits";
    scene.key (juce::KeyPress::tabKey);
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide", "dark" })) << "Tab completes";
    scene.type ("airy");
    scene.key (juce::KeyPress::returnKey);
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide", "dark", "airy" }));
    scene.type ("soft");
    scene.click (scene.plate->nameField()); // the tag box loses the focus
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide", "dark", "airy", "soft" }));
    EXPECT_FALSE (scene.plate->isAddingTag());
    EXPECT_FALSE (scene.plate->getTagBox().isVisible());
    EXPECT_TRUE (scene.saved.empty());
}

TEST (PlateWindow, EscapeClearsTheTagBoxThenClosesThePlate)
{
    Scene scene (true);
    juce::Component::SafePointer<PresetMetaPlate> plate (scene.plate);
    scene.click (scene.plate->tagField());
    scene.type ("dar");
    scene.key (juce::KeyPress::escapeKey);
    ASSERT_NE (plate, nullptr);
    EXPECT_TRUE (scene.plate->getTagBox().isEmpty());
    EXPECT_FALSE (scene.plate->isClosing());
    scene.key (juce::KeyPress::escapeKey);
    overlaytest::runMessages (30);
    EXPECT_EQ (plate, nullptr);
    EXPECT_TRUE (scene.saved.empty());
}

// A list pasted or typed in one burst reaches the tag box whole, before the
// box reports its change and the commas split it: every tag is kept, each
// cut to 32 characters, and SAVE reports them all. The last one, with no
// comma after it, waits in the box until then.
TEST (PlateWindow, APastedOrQuicklyTypedListKeepsEveryTag)
{
    const auto longTag = juce::String::repeatedString ("a", 40), cut = juce::String::repeatedString ("a", 32);
    const juce::String list ("vocal, plate, bright, shimmer, long tail, ballad, " + longTag);
    const juce::StringArray committed { "hall", "vocal", "plate", "bright", "shimmer", "long tail", "ballad" };
    auto expected = committed;
    expected.add (cut);

    for (const bool pasted : { true, false })
    {
        SCOPED_TRACE (pasted ? "pasted" : "typed in one burst");
        Scene scene (true);
        scene.click (scene.plate->tagField());
        ASSERT_TRUE (scene.plate->getTagBox().hasKeyboardFocus (false));
        if (pasted)
            scene.paste (list);
        else
            scene.burst (list);

        EXPECT_EQ (scene.plate->getTags().joinIntoString ("|"), committed.joinIntoString ("|"));
        EXPECT_EQ (scene.plate->getTagBox().getText(), cut);

        // For a person to look at: the chips, and the count of those hidden.
        const juce::File shots (QUARNE_SCREENSHOT_DIR);
        shots.createDirectory();
        for (const int scale : { 1, 2 })
        {
            const auto name = juce::String ("plate-tags-") + (pasted ? "pasted-" : "typed-") + juce::String (scale) + "x.png";
            juce::FileOutputStream out (shots.getChildFile (name));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (scene.plate->createComponentSnapshot (scene.plate->getLocalBounds(), true, (float) scale), out);
        }

        scene.click (scene.plate->saveKeyBounds());
        ASSERT_EQ (scene.saved.size(), 1u);
        EXPECT_EQ (scene.saved[0].tags.joinIntoString ("|"), expected.joinIntoString ("|"));
    }
}
