// The layout document, its compiled-in default and the readers of its values.
#include "PanelRig.h"
#include "TinySkin.h"

using namespace sotrand::ui;

namespace
{
    juce::var arrayOf (std::initializer_list<double> values)
    {
        // Builds a var holding an array of numbers, the form the layout document uses for points
        // and boxes.
        juce::Array<juce::var> a;
        for (auto v : values)
            a.add (v);
        return a;
    }
}

TEST (PanelLayout, ReadersTurnArraysIntoPointsAndRectangles)
{
    struct Case { juce::var value; juce::Rectangle<float> rect; juce::Point<float> point; };
    // Four numbers are two corners, so 10, 20, 30, 60 is a 20 x 40 box at (10, 20). Three numbers
    // give only a point and one gives neither. A void or a string gives empty results for both.
    const Case cases[] {
        { arrayOf ({ 10, 20, 30, 60 }), { 10, 20, 20, 40 }, { 10, 20 } },
        { arrayOf ({ 1, 2, 3 }), {}, { 1, 2 } },
        { arrayOf ({ 5 }), {}, {} },
        { arrayOf ({ 163, 228, 201, 245.5 }), { 163, 228, 38, 17.5f }, { 163, 228 } },
        { juce::var(), {}, {} },
        { juce::var ("10, 20, 30, 40"), {}, {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (varToRect (c.value), c.rect) << c.value.toString();
        EXPECT_EQ (varToPoint (c.value), c.point) << c.value.toString();
    }
}

TEST (PanelLayout, KnobBoundsAreASquareOf2point6Radii)
{
    const auto& parts = layout()["parts"];
    // 80.6 is 2.6 times a radius of 31. With the corner 40.3 up and left of the centre, decay's
    // centre is (344, 360).
    const auto decay = knobBoundsFromPart (parts, "decay");
    EXPECT_NEAR (decay.getX(), 303.7f, 1e-4f);
    EXPECT_NEAR (decay.getY(), 319.7f, 1e-4f);
    EXPECT_NEAR (decay.getWidth(), 80.6f, 1e-4f);
    EXPECT_NEAR (decay.getHeight(), 80.6f, 1e-4f);
    // An unknown part gives an empty box at the origin.
    EXPECT_EQ (knobBoundsFromPart (parts, "nothing"), juce::Rectangle<float> (0, 0, 0, 0));
}

TEST (PanelLayout, DefaultTextIsTheDocumentWithLampsInset)
{
    const auto doc = juce::JSON::parse (panel_test::documentText());
    const auto def = juce::JSON::parse (juce::String::fromUTF8 (defaultLayoutText()));
    ASSERT_TRUE (doc.isObject());
    ASSERT_TRUE (def.isObject());

    // These top-level entries must match exactly when written back out as JSON text.
    for (auto key : { "size", "door", "logo", "screen" })
        EXPECT_TRUE (juce::JSON::toString (doc[key]) == juce::JSON::toString (def[key])) << key;

    const auto& docParts = doc["parts"].getDynamicObject()->getProperties();
    const auto& defParts = def["parts"].getDynamicObject()->getProperties();
    // Both hold the same 61 parts, counted below as 17 knobs and 44 lamps.
    ASSERT_EQ (docParts.size(), 61);
    ASSERT_EQ (defParts.size(), 61);

    const juce::StringArray toggles { "mixlock", "freeze", "reverse", "clear", "modsync", "bloom", "air", "listen", "killdry", "dark" };
    int knobs = 0, lamps = 0;
    for (int i = 0; i < docParts.size(); ++i)
    {
        const auto key = docParts.getName (i).toString();
        const auto& part = docParts.getValueAt (i);
        const auto& fallback = def["parts"][docParts.getName (i)];
        ASSERT_TRUE (fallback.isObject()) << key;
        // The default carries no kind, frames or shadowBox for any part.
        EXPECT_FALSE (fallback.hasProperty ("kind") || fallback.hasProperty ("frames") || fallback.hasProperty ("shadowBox")) << key;

        if (part["kind"].toString() == "knob")
        {
            ++knobs;
            EXPECT_EQ (varToPoint (fallback["centre"]), varToPoint (part["centre"])) << key;
            EXPECT_EQ ((double) fallback["radius"], (double) part["radius"]) << key;
            EXPECT_FALSE (fallback.hasProperty ("box")) << key;
            continue;
        }

        ++lamps;
        const auto box = varToRect (part["box"]);
        juce::Rectangle<float> expected;
        // The default shrinks lamps. Active keeps its box, toggles lose 2 on every side, and the
        // rest lose 1 across and 2 top and bottom. Freeze's 30 x 18 at (209, 558) becomes 26 x 14
        // at (211, 560).
        if (key == "active")
            expected = box;
        else if (toggles.contains (key))
            expected = box.reduced (2.0f);
        else
            expected = box.reduced (1.0f, 2.0f);
        EXPECT_EQ (varToRect (fallback["box"]), expected) << key;
        // A lamp's centre is the centre of its box.
        EXPECT_EQ (varToPoint (part["centre"]), box.getCentre()) << key;
    }
    EXPECT_EQ (knobs, 17);
    EXPECT_EQ (lamps, 44);
}

TEST (PanelLayout, WithNoDocumentEmbeddedTheDefaultTextServes)
{
    // While this skin with no files is in place no document is found, so layout() reads the
    // default text.
    panel_test::TinySkin nothing;
    const auto& parts = layout()["parts"];
    EXPECT_EQ (partBox (parts, "freeze"), juce::Rectangle<float> (211, 560, 26, 14));
    EXPECT_TRUE (parts["decay"]["frames"].isVoid());
    // The default text has no frames for decay, so it counts as one frame.
    EXPECT_EQ (partFrames (parts, "decay"), 1);
    EXPECT_FALSE (skinAvailable());
}

TEST (PanelLayout, FramesBelowTwoCountAsOne)
{
    const auto parts = juce::JSON::parse (R"({ "a": { "frames": 0 }, "b": { "frames": -5 }, "c": { "frames": 12 }, "d": {} })");
    // Zero, negative and absent counts all read as 1; a count of 12 is taken as given.
    EXPECT_EQ (partFrames (parts, "a"), 1);
    EXPECT_EQ (partFrames (parts, "b"), 1);
    EXPECT_EQ (partFrames (parts, "c"), 12);
    EXPECT_EQ (partFrames (parts, "d"), 1);
    EXPECT_EQ (partFrames (parts, "missing"), 1);
}

TEST (PanelLayout, AnEmptyOrBrokenDocumentStillBuildsThePanel)
{
    // Empty text and a cut-off object fail to parse, and [] parses to an array, so in all three
    // the parts entry is not an object.
    for (auto text : { "", "{ \"parts\": [1, 2", "[]" })
    {
        panel_test::TinySkin skin;
        skin.addText ("ui_layout.json", text);
        EXPECT_FALSE (layout()["parts"].isObject()) << text;

        panel_test::PanelRig rig;
        // All 63 controls are still created, but with nothing to place them their bounds stay
        // empty.
        EXPECT_EQ (rig.panel->getControls().size(), 63u) << text;
        EXPECT_TRUE (rig.control ("decay").getBounds().isEmpty()) << text;
        // Nothing to draw from: the fallback plate is still there.
        EXPECT_EQ (panel_test::pixelAt (rig.render(), 20, 400), 0xff1a1c20u) << text;
    }
}

TEST (PanelLayout, TheCheckedInDocumentIsTheOneCompiledIn)
{
    int size = 0;
    // findEmbeddedFile sets size to the file's length on a hit and to 0 on a miss.
    const auto* data = findEmbeddedFile ("ui_layout.json", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (juce::String::fromUTF8 (data, size), panel_test::documentText());
    EXPECT_EQ (findEmbeddedFile ("UI_LAYOUT.JSON", size), nullptr) << "names compare exactly";
    EXPECT_EQ (size, 0);

    // The process-wide copy is the document, with its frames and shadows.
    const auto& parts = layout()["parts"];
    // The document carries frame counts that the default lacks: 128 for decay and 12 for algo.
    EXPECT_EQ (partFrames (parts, "decay"), 128);
    EXPECT_EQ (partFrames (parts, "algo"), 12);
    EXPECT_EQ (varToRect (parts["mix"]["shadowBox"]), juce::Rectangle<float> (780, 279, 178, 178));
    EXPECT_EQ (varToRect (layout()["logo"]), juce::Rectangle<float> (60, 288, 130, 42));
    // No artwork is compiled in: the vector drawing serves.
    EXPECT_FALSE (skinAvailable());
}
