/*
 * Tests of a platform's undo history, its four sound slots A to D and its preset stepping, each
 * driven through a Rig that holds a processor and its platform. The helper turn moves a knob the
 * way the editor does, and undoNames reads the history back as step descriptions. writeUserPreset
 * saves a user preset that the stepping test then reads back. Tests that step, load or name
 * presets call resetPresets before making their Rig.
 */
#include "Rig.h"

#include "presets/FactoryBank.h"
#include "presets/PresetLists.h"
#include "presets/UserPresets.h"

using platform_test::Rig;
using platform_test::waitFor;

namespace
{
    // A knob move as the editor makes it: one gesture.
    void turn (Rig& rig, const char* id, float plain)
    {
        auto& p = rig.param (id);
        p.beginChangeGesture();
        // setValueNotifyingHost takes a normalised value, so the plain value is first mapped into
        // 0..1 through the parameter's own range.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }

    juce::StringArray undoNames (juce::UndoManager& undo)
    {
        juce::StringArray names;
        // The descriptions come newest first, which is the order the expected lists in the tests
        // are written in.
        for (const auto& n : undo.getUndoDescriptions())
            names.add (n);
        return names;
    }

    void writeUserPreset (const juce::String& name, float decay)
    {
        sotrand::presets::Preset preset;
        preset.name = name;
        // Only decay is stored; the stepping test reads it back to tell which user preset actually
        // loaded.
        preset.values.set ("decay", decay);
        juce::String saved;
        ASSERT_EQ (sotrand::presets::savePreset (preset, true, saved), sotrand::presets::saved);
    }

    // Index 0 of this list is Init, so index 1 is the preset that one step forward from Init
    // reaches.
    const auto& factoryList() { return sotrand::presets::factoryPresets(); }
}

TEST (PlatformUndo, StepsAreNamedAfterPresetsAndSlotsAndKnobStepsAreUnnamed)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    auto& undo = rig.processor.undoManager;

    // From Init, one step forward loads index 1 and records the named step "Preset: Tight Kit
    // Room".
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "Tight Kit Room");
    turn (rig, "size", 2.0f);
    platform.selectSlot (2);
    turn (rig, "size", 8.0f);
    // Closes the open knob step, so the second size move is counted as a step of its own before
    // the history is read.
    platform.beginUndoStep();

    // Newest first: the size move to 8, the switch to C, the size move to 2, then the preset load.
    EXPECT_EQ (undoNames (undo), (juce::StringArray { "", "A/B: C", "", "Preset: Tight Kit Room" }));

    // Undo walks back through all of it, identity included.
    platform.undo();
    EXPECT_EQ (rig.plain ("size"), 2.0f);
    platform.undo();
    EXPECT_EQ (platform.currentSlot(), 0);
    platform.undo();
    // Two undos: the first takes back the size move to 2, the second the preset load.
    platform.undo();
    EXPECT_EQ (platform.currentName(), "Init");
    // 5 is the size Init leaves, which is also what the earlier size check after one undo compared
    // against.
    EXPECT_EQ (rig.plain ("size"), 5.0f);
    EXPECT_FALSE (undo.canUndo());

    platform.redo();
    EXPECT_EQ (platform.currentName(), "Tight Kit Room");
    EXPECT_EQ (platform.currentProgram(), 1);
    // The second redo re-applies the size move to 2; the switch to C and the move to 8 remain to
    // be redone.
    platform.redo();
    EXPECT_EQ (rig.plain ("size"), 2.0f);
    EXPECT_TRUE (undo.canRedo()) << "a redo must not cut off the rest of the redo history";
}

TEST (PlatformUndo, UndoOfPresetStepsFadesAndOfKnobStepsDoesNot)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    // The preset step is applied at once because nothing has played yet.
    platform.step (1); // no audio yet: at once
    const auto loadedSize = rig.plain ("size");
    turn (rig, "size", 1.0f);
    // Audio has now run, so a later preset change must go through the fade.
    rig.play (20);

    platform.undo();
    EXPECT_EQ (platform.numQueuedActions(), 0) << "a knob step is undone at once";
    EXPECT_EQ (rig.plain ("size"), loadedSize);

    // The fade-request counter is read before the preset undo, so exactly one new request can be
    // checked.
    const auto requests = platform.fadeGate.request.load();
    platform.undo();
    EXPECT_EQ (platform.currentName(), "Tight Kit Room") << "a preset step waits for the fade";
    EXPECT_EQ (platform.fadeGate.request.load(), requests + 1);
    ASSERT_TRUE (rig.playUntil ([&] { return platform.currentName() == "Init"; }));
    EXPECT_EQ (platform.currentSource(), sotrand::factory);
}

TEST (PlatformUndo, LongUnnamedStepsAreSplitButNotDuringAGesture)
{
    Rig rig;
    auto& undo = rig.processor.undoManager;

    // Automation of two parameters in turn: 300 recorded changes.
    auto automate = [&] (int changes)
    {
        // Each round sets two parameters, so 300 changes take 150 rounds; values cycle through ten
        // steps so each set differs from the last.
        for (int i = 0; i < changes / 2; ++i)
        {
            rig.set ("size", (float) (i % 10) + 0.5f);
            rig.set ("density", (float) (i % 10) + 0.25f);
            // The copy is discarded; only the call itself is wanted each round.
            [[maybe_unused]] auto flushed = rig.processor.parameters.copyState();
        }
    };

    auto& held = rig.param ("warp");
    // A gesture on an unrelated parameter stays open across the whole first burst.
    held.beginChangeGesture();
    automate (300);
    ASSERT_TRUE (quarne::test::runTimers (100));
    EXPECT_GE (undo.getNumActionsInCurrentTransaction(), 256) << "not split while a gesture is open";
    held.endChangeGesture();

    // With the gesture closed, the same burst again fills the current transaction past 256 before
    // the timer runs.
    automate (300);
    ASSERT_GE (undo.getNumActionsInCurrentTransaction(), 256);
    ASSERT_TRUE (quarne::test::runTimers (100));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0) << "split by the timer";
    // After the split, new changes start a fresh transaction that counts from zero.
    automate (10);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 10);
}

TEST (PlatformUndo, TheLastHundredStepsAreKept)
{
    Rig rig;
    // Values alternate between 1 and 6, so each of the 150 turns changes the parameter and records
    // a step.
    for (int i = 0; i < 150; ++i)
        turn (rig, "size", (float) (i % 2) * 5.0f + 1.0f);
    rig.platform.beginUndoStep();

    int steps = 0;
    // undo returns false once nothing is left, so the loop counts exactly the steps kept: 100 of
    // the 150.
    while (rig.processor.undoManager.undo())
        ++steps;
    EXPECT_EQ (steps, 100);
}

TEST (PlatformSlots, SwitchingCopyingAndWhatFades)
{
    Rig rig;
    auto& platform = rig.platform;
    rig.play (20);
    // Counts fade requests so each switch can be checked for whether it asked for one.
    const auto requests = [&] { return platform.fadeGate.request.load(); };

    platform.selectSlot (0); // the current slot: nothing
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "");

    platform.selectSlot (1); // empty: a copy of A, no fade
    EXPECT_EQ (platform.currentSlot(), 1);
    EXPECT_EQ (requests(), 0);
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "A/B: B");
    EXPECT_TRUE (platform.slotAt (1).valid);

    turn (rig, "decay", 7.0f);
    // B now differs from A in decay, so the switch back to A asks for a fade and lands only once
    // audio plays.
    platform.selectSlot (0); // filled and different: fades
    EXPECT_EQ (requests(), 1);
    ASSERT_TRUE (rig.playUntil ([&] { return platform.currentSlot() == 0; }));
    // 2.5 is the decay A held before B's knob move.
    EXPECT_NEAR (rig.plain ("decay"), 2.5f, 1e-4f);

    platform.copySlotToOther(); // A into B, never faded, no step
    EXPECT_EQ (requests(), 1);
    EXPECT_NEAR ((double) platform.slotAt (1).values["decay"], 2.5, 1e-4);

    // Slots are numbered 0 to 3; 9 is clamped to D.
    platform.selectSlot (9); // clamped to D
    EXPECT_EQ (platform.currentSlot(), 3);
    turn (rig, "size", 9.0f);
    // The slots pair up as A with B and C with D, so copying from D writes into C.
    platform.copySlotToOther(); // D into C
    EXPECT_EQ ((float) (double) platform.slotAt (2).values["size"], 9.0f);
    EXPECT_FALSE (platform.slotAt (2).values.contains ("bypass")) << "globals are no part of a sound";
}

TEST (PlatformSlots, ASwitchKeepsTheGlobalsAndCarriesTheSlotsIdentity)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    // Stepping in A and then, after B is filled from A, stepping in B leaves A on index 1 and B on
    // index 2.
    platform.step (1);
    platform.selectSlot (1);
    platform.step (1);
    EXPECT_EQ (platform.currentName(), factoryList()[2].name);

    // quality is changed while B is current; switching slots must not carry it back to A's value.
    rig.set ("quality", 0.0f);
    platform.selectSlot (0);
    EXPECT_EQ (platform.currentName(), "Tight Kit Room");
    EXPECT_EQ (rig.plain ("quality"), 0.0f) << "quality is the project's";
    platform.selectSlot (1);
    EXPECT_EQ (platform.currentName(), factoryList()[2].name);
}

TEST (PlatformSteps, TheCycleWrapsSkipsHiddenPresetsAndEndsWithUserPresets)
{
    platform_test::resetPresets();
    Rig rig;
    auto& platform = rig.platform;
    const auto& list = factoryList();

    // With no user presets the cycle is Init, the factory list in order, then back to Init, so one
    // step back from Init wraps to the last entry.
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), list.back().name) << "no user presets: the last factory preset";
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "Init");
    // After wrapping to Init, the recent list holds the last factory preset but not Init.
    EXPECT_FALSE (sotrand::presets::recent().contains ("F:Init"));
    EXPECT_TRUE (sotrand::presets::recent().contains ("F:" + list.back().name));

    sotrand::presets::setHidden (list[1].name, true);
    platform.step (1);
    EXPECT_EQ (platform.currentName(), list[2].name) << "a hidden preset is skipped";
    sotrand::presets::setShowHidden (true);
    // With hidden presets shown, one step back from index 2 reaches index 1 again.
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), list[1].name) << "unless hidden presets are shown";
    sotrand::presets::setShowHidden (false);

    writeUserPreset ("b user", 4.0f);
    writeUserPreset ("a user", 3.0f);
    platform.loadInit();
    // User presets follow the factory list in name order, "a user" before "b user", so one step
    // back from Init lands on "b user".
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), "b user");
    EXPECT_EQ (platform.currentSource(), sotrand::user);
    EXPECT_NEAR (rig.plain ("decay"), 4.0f, 1e-4f);
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), "a user");
    // Two steps back from "a user" pass over the last factory preset to the one before it.
    platform.step (-2);
    EXPECT_EQ (platform.currentName(), list[list.size() - 2].name);

    // Not in the list (hidden now): forward lands on the first entry, back on the last.
    platform.loadFactoryPresetNamed (list[1].name);
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "Init");
    platform.loadFactoryPresetNamed (list[1].name);
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), "b user");

    // Delta 0 changes nothing; an unreadable user preset is passed over
    // both ways, so it never blocks stepping.
    platform.step (0);
    EXPECT_EQ (platform.currentName(), "b user");
    // With "a user" unreadable, stepping back from "b user" jumps straight to the last factory
    // preset, and forward from there to "b user".
    sotrand::presets::fileForName ("a user").replaceWithText ("not a preset");
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), list.back().name);
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "b user");
    EXPECT_EQ (platform.currentSource(), sotrand::user);

    // With nothing else readable, a step stays where it is.
    sotrand::presets::setShowHidden (false);
    // Only Init stays visible, so the cycle is Init and the two user presets.
    for (const auto& entry : list)
        if (entry.name != "Init")
            sotrand::presets::setHidden (entry.name, true);
    platform.loadInit();
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "b user");
    platform.step (1);
    EXPECT_EQ (platform.currentName(), "Init");
    sotrand::presets::fileForName ("b user").replaceWithText ("not a preset");
    // Both user presets are now unreadable, so a step forward and a step back each end on Init.
    platform.step (1);
    platform.step (-1);
    EXPECT_EQ (platform.currentName(), "Init");
}

TEST (PlatformSteps, MixLockKeepsTheMixAcrossAStep)
{
    platform_test::resetPresets();
    for (const bool locked : { false, true })
    {
        Rig rig;
        // The loop runs once unlocked and once locked; mix is kept across the step only in the
        // locked run.
        rig.set ("mixLock", locked ? 1.0f : 0.0f);
        rig.set ("mix", 77.0f);
        rig.platform.step (1);
        EXPECT_EQ (rig.plain ("mix") == 77.0f, locked);
        // A step loads into the current slot, which for a new Rig is A.
        EXPECT_EQ (rig.processor.editSlot.load(), 0);
    }
}

TEST (PlatformSteps, ALoadApplyingValuesStartsNoStepsOfItsOwn)
{
    platform_test::resetPresets();
    Rig rig;
    rig.platform.step (1);
    rig.platform.step (1);
    rig.platform.beginUndoStep();
    // Newest first: the step to index 2, then the step to index 1, with no unnamed steps between
    // them from the values the loads applied.
    EXPECT_EQ (undoNames (rig.processor.undoManager), (juce::StringArray { "Preset: " + factoryList()[2].name, "Preset: Tight Kit Room" }));

    // A load that changes nothing but the name still records its step, without a fade.
    rig.play (20);
    const auto requests = rig.platform.fadeGate.request.load();
    // Audio has run, so this load of Init fades and is only finished once playUntil sees the name
    // change.
    rig.platform.loadFactoryPreset (0, false);
    ASSERT_TRUE (rig.playUntil ([&] { return rig.platform.currentName() == "Init"; }));
    // Only the identity is renamed; the values still equal Init's, so the following loadInit has
    // nothing to fade.
    rig.platform.setIdentity ({ "Something", sotrand::factory, 0 }, false);
    rig.platform.loadInit();
    EXPECT_EQ (rig.platform.currentName(), "Init") << "values equal: no fade, at once";
    // One request in total: the earlier load of index 0, none for loadInit.
    EXPECT_EQ (rig.platform.fadeGate.request.load(), requests + 1);
}
