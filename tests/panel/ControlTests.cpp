// The panel's controls as a person meets them: presses, drags, wheel turns
// and right-clicks on the component, with what the host hears counted.
#include "PanelRig.h"

#include "editor/PanelLayout.h"
#include "services/Settings.h"

using namespace panel_test;

TEST (PanelControls, SixtyThreeControlsInTheirPlaces)
{
    PanelRig rig;
    const auto& controls = rig.panel->getControls();
    // ASSERT rather than EXPECT, because the loop below indexes the 63-entry order array by the
    // list's size, so a longer list would read past the array.
    ASSERT_EQ (controls.size(), 63u);

    const char* const order[] {
        "algo", "decay", "predelay", "size", "density", "modrate", "moddepth", "warp", "feedback", "lowcut", "highcut",
        "lowmult", "mudguard", "duck", "gate", "mix", "width", "active", "freeze", "reverse", "modsync", "bloom", "dark",
        "air", "listen", "killdry", "mixlock", "clear", "sync0", "sync1", "sync2", "sync3", "shimmer0", "shimmer1",
        "shimmer2", "eqpos0", "eqpos1", "dkey0", "dkey1", "layers0", "layers1", "layers2", "quality0", "quality1",
        "input0", "input1", "source0", "source1", "source2", "source3", "space0", "space1", "space2", "morph0", "morph1",
        "snap0", "snap1", "snap2", "snap3", "undo0", "undo1", "prev", "next"
    };
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (controls[i]->key, juce::String (order[i])) << i;
        // JUCE paints and hit-tests later children above earlier ones, so a control's place in
        // this list decides which of two overlapping controls takes the mouse.
        EXPECT_EQ (rig.panel->getIndexOfChildComponent (controls[i].get()), (int) i) << "later controls lie on top";
        // Both directions hold: an action control never has a parameter, and every other kind has
        // one.
        EXPECT_EQ (controls[i]->parameter == nullptr, controls[i]->kind == Control::action) << order[i];
    }

    // decay's knob square (303.7, 319.7, 80.6, 80.6), as whole units around it.
    EXPECT_EQ (rig.control ("decay").getBounds(), juce::Rectangle<int> (303, 319, 82, 82));
    // prev and next share a row and a 20-unit square, 68 units apart.
    EXPECT_EQ (rig.control ("prev").getBounds(), juce::Rectangle<int> (292, 44, 20, 20));
    EXPECT_EQ (rig.control ("next").getBounds(), juce::Rectangle<int> (360, 44, 20, 20));
    EXPECT_EQ (rig.control ("freeze").getBounds(), juce::Rectangle<int> (209, 558, 30, 18));
    EXPECT_EQ (rig.control ("source2").getBounds(), juce::Rectangle<int> (235, 228, 38, 17));

    // Keys with a parameter expect a tip: string rather than finished text, and the keys of a
    // group share one (listen expects tip:duckListen, sync2 the shared tip:sync); action keys
    // expect full text, built with fromUTF8 so the non-ASCII separator compares as one character.
    struct Tip { const char* key; juce::String text; };
    const Tip tips[] {
        { "decay", "tip:decay" }, { "listen", "tip:duckListen" }, { "sync2", "tip:sync" }, { "source1", "tip:source" },
        { "clear", juce::String::fromUTF8 ("CLEAR \xc2\xb7 empties the tank: the tail stops at once") },
        { "undo1", juce::String::fromUTF8 ("REDO \xc2\xb7 the change you undid") },
        { "next", juce::String::fromUTF8 ("PRESET \xc2\xb7 the next preset") },
    };
    for (const auto& t : tips)
        EXPECT_EQ (rig.control (t.key).getTooltip(), t.text) << t.key;

    // A group name finds the group's first key, a full key finds itself, and an unknown name gives
    // nullptr rather than some other control.
    EXPECT_EQ (rig.panel->findControl ("sync"), &rig.control ("sync0"));
    EXPECT_EQ (rig.panel->findControl ("decay"), &rig.control ("decay"));
    EXPECT_EQ (rig.panel->findControl ("bypass"), nullptr);
}

// decay is 82 units wide, so half is 41: the centre and the top-edge midpoint lie on or inside the
// circle, while (2, 2) is about 55 units from the centre, beyond the radius of 41; the rectangular
// lamp does take its corner.
TEST (PanelControls, KnobsHitOnlyInsideTheirCircle)
{
    PanelRig rig;
    auto& knob = rig.control ("decay");
    const auto half = knob.getWidth() / 2;
    EXPECT_TRUE (knob.hitTest (half, half));
    EXPECT_TRUE (knob.hitTest (half, 0));
    EXPECT_FALSE (knob.hitTest (2, 2)) << "the square's corner lies outside the circle";
    EXPECT_TRUE (rig.control ("freeze").hitTest (0, 0));
}

TEST (PanelControls, KnobDragCovers200UnitsOrWithShift1000)
{
    // expected is the normalized value after release: 200 units of vertical travel span the whole
    // range, 1000 with shift, upward drags raise it and the result clamps to 0..1.
    struct Case { float start, dy; bool fine; float expected; };
    const Case cases[] {
        { 0.25f, -100.0f, false, 0.75f },
        { 0.25f, -100.0f, true, 0.35f },
        { 0.25f, 100.0f, false, 0.0f },
        { 0.9f, -100.0f, false, 1.0f },
        { 0.5f, -0.5f, false, 0.5f },  // half a unit rounds to even: no move
        { 0.5f, -1.5f, false, 0.51f }, // and one and a half to two
    };
    // A fresh rig for each case, so gesture counts and the starting value do not carry over.
    for (const auto& c : cases)
    {
        PanelRig rig;
        auto& knob = rig.control ("mix");
        rig.param ("mix").setValueNotifyingHost (c.start);
        const auto mods = c.fine ? shift : left;
        rig.press (knob, mods);
        // Two moves, the first half way and 7 units sideways; the expected values fit only if the
        // knob follows the total offset from the press, so -100 gives 0.25 + 100 / 200 = 0.75 and
        // the sideways part has no effect.
        rig.dragBy (knob, 7.0f, c.dy * 0.5f, mods);
        rig.dragBy (knob, 0.0f, c.dy, mods);
        // Both moves and the release must add up to exactly one begin and one end for the host.
        EXPECT_TRUE (knob.dragging);
        rig.release (knob, mods);
        EXPECT_NEAR (rig.param ("mix").getValue(), c.expected, 1e-6f) << c.start << " " << c.dy;
        EXPECT_FALSE (knob.dragging);
        EXPECT_EQ (rig.heard ("mix").begins, 1);
        EXPECT_EQ (rig.heard ("mix").ends, 1);
    }
}

TEST (PanelControls, AlgorithmStepsEvery16UnitsAndWraps)
{
    // Each 16 units of upward travel is one step up, rounded to even, and the twelve positions 0
    // to 11 wrap: 11 plus 2 steps gives 13, which wraps to 1.
    struct Case { int start; float dy; int expected; };
    const Case cases[] {
        { 11, -40.0f, 1 },  // 2.5 steps round to 2
        { 0, 16.0f, 11 },
        { 5, -8.0f, 5 },    // half a step rounds to even: none
        { 5, -24.0f, 7 },   // one and a half to two
        { 3, -200.0f, 3 },  // 12.5 steps: 12, once round
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        auto& knob = rig.control ("algo");
        rig.setPlain ("algo", (float) c.start);
        rig.press (knob);
        rig.dragBy (knob, 0.0f, c.dy);
        rig.release (knob);
        EXPECT_EQ (juce::roundToInt (rig.plain ("algo")), c.expected) << c.start << " " << c.dy;
    }
}

TEST (PanelControls, WheelMovesKnobsAndStepsTheAlgorithm)
{
    // An expectedStep of -1 marks a case compared as a normalized value; otherwise the stepped
    // plain value is compared.
    struct Case { const char* key; float startPlain; float dy, dx; bool fine, reversed; float expectedNorm; int expectedStep; };
    // Any nonzero vertical delta moves mix by 0.02, even -0.3; shift makes the step 0.004,
    // reversed flips its sign, a horizontal delta counts when the vertical one is zero, and the
    // value clamps at 1; the algorithm steps by one and wraps both ways.
    const Case cases[] {
        { "mix", 50.0f, 1.0f, 0.0f, false, false, 0.52f, -1 },
        { "mix", 50.0f, -0.3f, 0.0f, false, false, 0.48f, -1 },
        { "mix", 50.0f, 1.0f, 0.0f, true, false, 0.504f, -1 },
        { "mix", 50.0f, 1.0f, 0.0f, false, true, 0.48f, -1 },
        { "mix", 50.0f, 0.0f, 0.5f, false, false, 0.52f, -1 },
        { "mix", 100.0f, 1.0f, 0.0f, false, false, 1.0f, -1 },
        { "algo", 0.0f, -1.0f, 0.0f, false, false, 0.0f, 11 },
        { "algo", 11.0f, 1.0f, 0.0f, false, false, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        // The rig takes parameter IDs while controls are found by key, so the ID is read from the
        // control's own parameter.
        rig.setPlain (rig.control (c.key).parameter->getParameterID().toRawUTF8(), c.startPlain);
        rig.wheel (rig.control (c.key), c.dy, c.fine ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys(), c.reversed, c.dx);
        const auto id = rig.control (c.key).parameter->getParameterID();
        if (c.expectedStep >= 0)
            EXPECT_EQ (juce::roundToInt (rig.plain (id.toRawUTF8())), c.expectedStep) << c.key;
        else
            EXPECT_NEAR (rig.param (id.toRawUTF8()).getValue(), c.expectedNorm, 1e-6f) << c.key << " " << c.dy;
        // Each wheel event makes one complete gesture, never nested and never left open.
        EXPECT_EQ (rig.ears.deepestAnywhere(), 1);
        EXPECT_EQ (rig.ears.openAnywhere(), 0);
    }

    PanelRig rig;
    // A zero delta opens no gesture at all.
    rig.wheel (rig.control ("mix"), 0.0f);
    EXPECT_EQ (rig.heard ("mix").begins, 0) << "no wheel movement, no gesture";
    rig.wheel (rig.control ("freeze"), 1.0f);
    EXPECT_EQ (rig.heard ("freeze").changes, 0) << "lamps ignore the wheel";
}

TEST (PanelControls, AltClickAndDoubleClickResetKnobsToTheirDefault)
{
    PanelRig rig;
    auto& mix = rig.param ("mix");
    auto& algo = rig.param ("algo");

    mix.setValueNotifyingHost (0.9f);
    // Alt-click resets both the continuous knob and the stepped one.
    rig.click (rig.control ("mix"), alt);
    EXPECT_FLOAT_EQ (mix.getValue(), mix.getDefaultValue());

    algo.setValueNotifyingHost (algo.convertTo0to1 (7.0f));
    rig.click (rig.control ("algo"), alt);
    EXPECT_FLOAT_EQ (algo.getValue(), algo.getDefaultValue());

    mix.setValueNotifyingHost (0.1f);
    rig.doubleClick (rig.control ("mix"));
    EXPECT_FLOAT_EQ (mix.getValue(), mix.getDefaultValue());

    algo.setValueNotifyingHost (algo.convertTo0to1 (7.0f));
    rig.doubleClick (rig.control ("algo"));
    // A double-click resets mix but leaves the algorithm at 7.
    EXPECT_EQ (juce::roundToInt (rig.plain ("algo")), 7) << "the stepped knob ignores double-clicks";

    // Four resets leave no gesture open and none nested inside another.
    EXPECT_EQ (rig.ears.deepestAnywhere(), 1);
    EXPECT_EQ (rig.ears.openAnywhere(), 0);
}

TEST (PanelControls, LampsFlipAndSelectOnPressEvenWithAlt)
{
    PanelRig rig;
    rig.setPlain ("freeze", 0.0f);
    rig.press (rig.control ("freeze"));
    EXPECT_EQ (rig.plain ("freeze"), 1.0f) << "a toggle changes on the press";
    EXPECT_EQ (rig.heard ("freeze").open, 1) << "and holds the gesture until the release";
    rig.release (rig.control ("freeze"));
    EXPECT_EQ (rig.heard ("freeze").open, 0);

    // Alt does not reset a lamp: it flips it back, here from 1 to 0.
    rig.click (rig.control ("freeze"), alt);
    EXPECT_EQ (rig.plain ("freeze"), 0.0f);

    // Group keys select their index in one shared parameter, and only the selected key lights.
    rig.click (rig.control ("sync2"));
    EXPECT_EQ (rig.plain ("sync"), 2.0f);
    rig.click (rig.control ("sync3"), alt);
    EXPECT_EQ (rig.plain ("sync"), 3.0f);
    EXPECT_TRUE (rig.control ("sync3").isLit());
    EXPECT_FALSE (rig.control ("sync2").isLit());
}

TEST (PanelControls, CtrlClickTypesAValueOnKnobsOnly)
{
    PanelRig rig;
    // Ctrl on the stepped knob is an ordinary press, which opens a gesture; on decay it opens a
    // value editor and starts no gesture.
    rig.click (rig.control ("algo"), ctrl);
    EXPECT_EQ (rig.panel->getValueEditor(), nullptr) << "the algorithm knob is pressed as usual";
    EXPECT_EQ (rig.heard ("algo").begins, 1);

    rig.click (rig.control ("decay"), ctrl);
    ASSERT_NE (rig.panel->getValueEditor(), nullptr);
    EXPECT_EQ (rig.heard ("decay").begins, 0) << "typing opens no gesture until a value is set";
}

TEST (PanelControls, RightClicksAskForTheMenuAndNeverFireAnAction)
{
    PanelRig rig;
    juce::StringArray asked;
    rig.panel->onControlMenu = [&asked] (const juce::String& id) { asked.add (id); };

    // Right-clicks report the parameter ID, so sync1 reports the group's sync, and they change
    // nothing.
    rig.click (rig.control ("sync1"), right);
    rig.click (rig.control ("decay"), right);
    EXPECT_EQ (asked, juce::StringArray ({ "sync", "decay" }));
    EXPECT_EQ (rig.plain ("sync"), 0.0f) << "the right-click selects nothing";
    // counts is empty, so not even a gesture begin reached the host.
    EXPECT_EQ (rig.ears.counts.size(), 0u) << "and the host hears nothing";

    // CLEAR fires only on a left click, seen through the processor's request flag.
    rig.click (rig.control ("clear"), right);
    EXPECT_FALSE (rig.processor.clearTankRequested.load()) << "a right-click on CLEAR must not empty the tank";
    rig.click (rig.control ("clear"));
    EXPECT_TRUE (rig.processor.clearTankRequested.load());

    // A knob change, then UNDO: a right-click leaves it, a click takes it back.
    const auto before = rig.param ("mix").getValue();
    // A 40-unit upward drag moves mix by 0.2, giving UNDO a change to take back.
    rig.press (rig.control ("mix"));
    rig.dragBy (rig.control ("mix"), 0.0f, -40.0f);
    rig.release (rig.control ("mix"));
    const auto after = rig.param ("mix").getValue();
    ASSERT_NE (after, before);

    rig.click (rig.control ("undo0"), right);
    EXPECT_EQ (rig.param ("mix").getValue(), after);
    rig.click (rig.control ("undo0"));
    EXPECT_EQ (rig.param ("mix").getValue(), before);

    // With no menu function set, a right-click does nothing and the old function is not called.
    rig.panel->onControlMenu = nullptr;
    rig.click (rig.control ("decay"), right);
    EXPECT_EQ (asked.size(), 2) << "no menu function, nothing happens";
}

TEST (PanelControls, SourceSnapshotAndMorphKeysCallTheProcessor)
{
    PanelRig rig;
    // A source key sets the source parameter and loads that preset's values, here the pre-delay
    // from row 2 of kSourcePresets.
    rig.click (rig.control ("source2"));
    EXPECT_EQ (rig.plain ("source"), 2.0f);
    EXPECT_NEAR (rig.plain ("preDelay"), QuarneProcessor::kSourcePresets[2][0], 1e-3f);
    EXPECT_TRUE (rig.control ("source2").isLit());
    EXPECT_FALSE (rig.control ("source0").isLit());

    // Morph keys set the processor's edit slot and snapshot keys its platform slot; each lights
    // when selected, while CLEAR never does.
    rig.click (rig.control ("morph1"));
    EXPECT_EQ (rig.processor.editSlot.load(), 1);
    EXPECT_TRUE (rig.control ("morph1").isLit());

    rig.click (rig.control ("snap2"));
    EXPECT_EQ (rig.processor.platform.currentSlot(), 2);
    EXPECT_TRUE (rig.control ("snap2").isLit());
    EXPECT_FALSE (rig.control ("clear").isLit()) << "CLEAR is never lit";
}

TEST (PanelControls, MorphKeysBlendWhenDraggedPastThreeUnits)
{
    struct Case { float dx; bool blends; };
    // A horizontal drag of more than 3 units turns a morph key into a blend: 3 stays a click, 4
    // blends.
    const Case cases[] { { 2.0f, false }, { 3.0f, false }, { 4.0f, true }, { -30.0f, true }, { 60.0f, true } };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.setPlain ("morph", 50.0f);
        auto& key = rig.control ("morph1");
        rig.press (key);
        rig.dragBy (key, c.dx, 1.0f);
        if (c.blends)
            EXPECT_EQ (rig.heard ("morph").open, 1) << "the blend's gesture spans the drag";
        rig.release (key);

        if (c.blends)
        {
            // The blend adds dx / 120 to the 0.5 start and clamps: -30 gives 0.25, and 60 would
            // give 1.0 and stays at 1.
            EXPECT_NEAR (rig.param ("morph").getValue(), juce::jlimit (0.0f, 1.0f, 0.5f + c.dx / 120.0f), 1e-5f) << c.dx;
            // A blend leaves the edit slot at 0, where a new rig has it; a still click selects
            // slot 1.
            EXPECT_EQ (rig.processor.editSlot.load(), 0) << "a blend selects no snapshot";
            EXPECT_EQ (rig.heard ("morph").begins, 1);
        }
        else
        {
            EXPECT_EQ (rig.processor.editSlot.load(), 1) << c.dx;
        }
        EXPECT_EQ (rig.heard ("morph").open, 0);
    }
}

TEST (PanelControls, ValuesWithinATenMillionthAreNotSentToTheHost)
{
    PanelRig rig;
    auto& mix = rig.control ("mix");
    // Only a change of more than a ten-millionth reaches the host: 5e-8 is dropped, 1e-5 is sent.
    mix.setValue (0.3f);
    const auto heard = rig.heard ("mix").changes;
    mix.setValue (0.3f + 5.0e-8f);
    EXPECT_EQ (rig.heard ("mix").changes, heard);
    mix.setValue (0.3f + 1.0e-5f);
    EXPECT_EQ (rig.heard ("mix").changes, heard + 1);
}

TEST (PanelControls, GesturesNeverNest)
{
    {
        SCOPED_TRACE ("the wheel during a drag");
        PanelRig rig;
        auto& knob = rig.control ("decay");
        rig.press (knob);
        rig.dragBy (knob, 0.0f, -10.0f);
        // A wheel turn during the drag joins the drag's gesture instead of opening a second one.
        rig.wheel (knob, 1.0f);
        rig.dragBy (knob, 0.0f, -20.0f);
        rig.release (knob);
        EXPECT_EQ (rig.heard ("decay").deepest, 1);
        EXPECT_EQ (rig.heard ("decay").begins, 1);
        EXPECT_EQ (rig.heard ("decay").ends, 1);
    }
    {
        SCOPED_TRACE ("a learnt controller during a drag");
        PanelRig rig;
        // processBlock runs only after prepareToPlay, and the buffer is cleared before each block
        // because processing writes into it.
        rig.processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> audio (2, 256);
        const auto play = [&] (int value)
        {
            juce::MidiBuffer midi;
            // Controller 7 on MIDI channel 1, at sample 0 of the block.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, value), 0);
            audio.clear();
            rig.processor.processBlock (audio, midi);
        };

        // Arming learn and sending one controller binds controller 7 to decay once the pending
        // work is applied.
        rig.processor.platform.midiLearn.armLearn ("decay");
        play (100);
        rig.processor.platform.midiLearn.applyPending();
        ASSERT_EQ (rig.processor.platform.midiLearn.ccForParameter ("decay"), 7);
        // Later counts are compared against this copy, since learning itself may already have sent
        // gestures.
        const auto before = rig.heard ("decay");

        auto& knob = rig.control ("decay");
        rig.press (knob);
        rig.dragBy (knob, 0.0f, -10.0f);
        play (20);
        // The one pending value lands during the drag, near 20 / 127, under the drag's gesture
        // rather than a new one.
        EXPECT_EQ (rig.processor.platform.midiLearn.applyPending(), 1);
        EXPECT_NEAR (rig.param ("decay").getValue(), 20.0f / 127.0f, 0.01f) << "the value still lands";
        rig.release (knob);

        EXPECT_EQ (rig.heard ("decay").deepest, 1);
        EXPECT_EQ (rig.heard ("decay").begins - before.begins, 1);
        EXPECT_EQ (rig.heard ("decay").open, 0);

        // After the release the next learnt value opens a gesture of its own.
        play (90);
        rig.processor.platform.midiLearn.applyPending();
        EXPECT_EQ (rig.heard ("decay").begins - before.begins, 2) << "away from a drag a learnt value has its own gesture";
    }
}

TEST (PanelControls, ClosingThePanelMidDragClosesEveryGesture)
{
    // One control of each kind: knob, stepped knob, lamp, group key and morph key, where the
    // 20-unit horizontal drag also starts a blend.
    for (auto key : { "decay", "algo", "freeze", "sync1", "morph0" })
    {
        PanelRig rig;
        auto& c = rig.control (key);
        rig.press (c);
        rig.dragBy (c, 20.0f, -20.0f);
        EXPECT_EQ (rig.ears.openAnywhere(), 1) << key;
        // Destroying the panel mid-drag must end the open gesture exactly once.
        rig.panel.reset();
        EXPECT_EQ (rig.ears.openAnywhere(), 0) << key;
        EXPECT_EQ (rig.ears.deepestAnywhere(), 1) << key;
    }
}

TEST (PanelControls, TheLogoOpensTheQuickStartOnAStillClick)
{
    struct Case { juce::Point<float> down, up; juce::ModifierKeys mods; bool opens; };
    // Only a left click that starts and ends on the same point inside the logo opens the quick
    // start; a 4-unit move, the right button, the point on its right edge at 190 or a point far
    // outside all give nothing.
    const Case cases[] {
        { { 100, 300 }, { 100, 300 }, left, true },
        { { 60, 288 }, { 60, 288 }, left, true },
        { { 190, 300 }, { 190, 300 }, left, false }, // the right edge is outside
        { { 100, 300 }, { 104, 300 }, left, false },
        { { 100, 300 }, { 100, 300 }, right, false },
        { { 300, 300 }, { 300, 300 }, left, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        int opened = 0;
        rig.panel->onLogoClick = [&opened] { ++opened; };
        rig.clickPanel (c.down, c.up, c.mods);
        EXPECT_EQ (opened, c.opens ? 1 : 0) << c.down.toString() << " -> " << c.up.toString();
    }
}

TEST (PanelControls, TheProcessorsEditorShowsThePanel)
{
    // The first editor of a process would start the update check.
    zelk::settings::modify ([] (juce::PropertiesFile& f) { f.setValue ("checkForUpdates", false); });
    QuarneProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 866, 646));

    // Drawn at the design size (912 x 680), the panel sits at (-44, 40).
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 912.0f / 866.0f);
    EXPECT_EQ (pixelAt (image, 104.0f - 44.0f, 215.0f + 40.0f), 0xff07090bu);
}
