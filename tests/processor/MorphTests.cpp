/*
 * Exercises the snapshot morph of QuarneProcessor: two rows of normalised parameter values, A and
 * B, with an edit slot choosing which row live edits write into, and a morph parameter from 0 to
 * 100 blending between them. Each test drives the processor through setParameterPlain and
 * selectSnapshot, then reads getMorphedValue, getRawValue and the snapshots array directly. Other
 * tests cover the mix lock, source presets, saving and loading the MORPH child of the state tree,
 * and the reset after a preset load.
 */
#include <gtest/gtest.h>

#include "processor/QuarneProcessor.h"

namespace
{
    // Converts a plain value through the parameter's own range, so expectations match what the
    // snapshot rows store; the lookup result is dereferenced, so the id must exist.
    float normalised (QuarneProcessor& p, const char* id, float plain)
    {
        auto* param = p.parameters.getParameter (id);
        return param->convertTo0to1 (plain);
    }

    // Position of a parameter within each snapshot row, used to index snapshots[0] and
    // snapshots[1].
    int morphSlot (const char* id)
    {
        return morphParameterIndex (id);
    }
}

TEST (Morph, EditedSnapshotAtItsEndIsHeardLiveAndStored)
{
    QuarneProcessor p;
    p.setParameterPlain ("decay", 6.0f);
    EXPECT_NEAR (p.getMorphedValue ("decay"), 6.0f, 1e-4f);
    // With morph at 0 and A being edited, the edit lands in row A and is heard at once, while row
    // B keeps decay's default of 2.5.
    EXPECT_NEAR (p.snapshots[0][(size_t) morphSlot ("decay")].load(), normalised (p, "decay", 6.0f), 1e-6f);
    EXPECT_NEAR (p.snapshots[1][(size_t) morphSlot ("decay")].load(), normalised (p, "decay", 2.5f), 1e-6f);
}

TEST (Morph, HalfwayBlendsInTheNormalisedDomain)
{
    QuarneProcessor p;
    p.setParameterPlain ("lowCut", 80.0f);
    // Selecting B makes it the edit slot and moves morph to 100, so the row being edited is the
    // one heard.
    p.selectSnapshot (1);
    EXPECT_EQ (p.editSlot.load(), 1);
    EXPECT_NEAR (p.getRawValue ("morph"), 100.0f, 1e-4f);
    p.setParameterPlain ("lowCut", 2000.0f);
    // At 50 the blend is taken midway between normalised values, so on lowCut's range the result
    // is the geometric mean, not the plain midpoint of 1040.
    p.setParameterPlain ("morph", 50.0f);
    EXPECT_NEAR (p.getMorphedValue ("lowCut"), 400.0f, 0.05f); // sqrt (80 * 2000)

    // Back to A: A's stored values return to the knobs.
    p.selectSnapshot (0);
    EXPECT_NEAR (p.getRawValue ("lowCut"), 80.0f, 0.01f);
    EXPECT_NEAR (p.getRawValue ("morph"), 0.0f, 1e-4f);
}

TEST (Morph, EditingAWhileMorphSitsAtBKeepsSoundingB)
{
    QuarneProcessor p;
    p.setParameterPlain ("size", 2.0f);
    p.setParameterPlain ("morph", 100.0f); // A edited, B still holds the default 5
    p.setParameterPlain ("size", 9.0f);
    // Morph sits fully on B, so editing A changes the stored row but not the sound.
    EXPECT_NEAR (p.getMorphedValue ("size"), 5.0f, 1e-4f);
    EXPECT_NEAR (p.snapshots[0][(size_t) morphSlot ("size")].load(), 0.9f, 1e-6f);
    p.setParameterPlain ("morph", 0.0f);
    EXPECT_NEAR (p.getMorphedValue ("size"), 9.0f, 1e-4f);
}

TEST (Morph, MixLockKeepsTheLiveMix)
{
    QuarneProcessor p;
    // With the lock on, mix stays out of snapshot switching: selecting A keeps the 80 set while on
    // B, and morphing leaves it alone.
    p.setParameterPlain ("mixLock", 1.0f);
    p.setParameterPlain ("mix", 40.0f);
    p.selectSnapshot (1);
    p.setParameterPlain ("mix", 80.0f);
    p.selectSnapshot (0);
    EXPECT_NEAR (p.getRawValue ("mix"), 80.0f, 1e-3f);
    p.setParameterPlain ("morph", 50.0f);
    EXPECT_NEAR (p.getMorphedValue ("mix"), 80.0f, 1e-3f);

    juce::NamedValueSet values;
    values.set ("mix", 10.0);
    // Values applied from outside are rewritten so mix keeps the live 80 instead of the incoming
    // 10.
    p.platform.onBeforeApply (values);
    EXPECT_NEAR ((double) values["mix"], 80.0, 1e-3);
}

TEST (Morph, SourcePresetsSetTheirSevenValues)
{
    const char* ids[] = { "preDelay", "decay", "lowCut", "highCut", "density", "duck", "mudGuard" };
    for (int row = 0; row < 4; ++row)
    {
        QuarneProcessor p;
        p.applySourcePreset (row);
        EXPECT_EQ (p.getRawValue ("source"), (float) row);
        // The tolerance is relative plus a small absolute part, so both large values and values
        // near zero are compared fairly.
        for (size_t c = 0; c < 7; ++c)
            EXPECT_NEAR (p.getRawValue (ids[c]), QuarneProcessor::kSourcePresets[row][c],
                         QuarneProcessor::kSourcePresets[row][c] * 1e-5f + 1e-4f) << row << " " << ids[c];
    }

    QuarneProcessor p;
    // Rows 4 and -1 lie outside the four preset rows and must leave the whole parameter state
    // unchanged, compared as XML.
    const auto before = p.parameters.copyState().createXml()->toString();
    p.applySourcePreset (4);
    p.applySourcePreset (-1);
    EXPECT_EQ (p.parameters.copyState().createXml()->toString(), before);
}

TEST (Morph, StateRoundTripAndMissingOrBadEntries)
{
    QuarneProcessor a;
    a.setParameterPlain ("decay", 4.0f);
    a.selectSnapshot (1);
    a.setParameterPlain ("decay", 9.0f);

    juce::ValueTree saved ("QUARNE");
    a.writeMorphState (saved);
    const auto morph = saved.getChildWithName ("MORPH");
    ASSERT_TRUE (morph.isValid());
    EXPECT_EQ ((int) morph["edit"], 1);
    // Properties alternate A then B for each slot (a0, b0, a1, b1 and so on), so 16 slots fill
    // indices 0 to 31 and edit lands at 32.
    EXPECT_EQ (morph.getPropertyName (0).toString(), "a0");
    EXPECT_EQ (morph.getPropertyName (1).toString(), "b0");
    EXPECT_EQ (morph.getPropertyName (32).toString(), "edit");

    QuarneProcessor b;
    b.readMorphState (saved);
    EXPECT_EQ (b.editSlot.load(), 1);
    for (size_t i = 0; i < 16; ++i)
        for (size_t row = 0; row < 2; ++row)
            EXPECT_EQ (b.snapshots[row][i].load(), a.snapshots[row][i].load());

    // Without a MORPH child both rows take the parameters and A is edited.
    QuarneProcessor c;
    c.setParameterPlain ("size", 8.0f);
    // Forcing B first shows that a missing MORPH child resets the edit slot to A.
    c.editSlot = 1;
    c.readMorphState (juce::ValueTree ("QUARNE"));
    EXPECT_EQ (c.editSlot.load(), 0);
    EXPECT_NEAR (c.snapshots[1][(size_t) morphSlot ("size")].load(), 0.8f, 1e-6f);

    // Bad entries: NaN takes the current value, out of range is clamped, a
    // missing one takes the current value, an odd edit index is clamped.
    juce::ValueTree bad ("QUARNE");
    juce::ValueTree m ("MORPH");
    m.setProperty ("a0", std::numeric_limits<double>::quiet_NaN(), nullptr);
    m.setProperty ("b0", std::numeric_limits<double>::infinity(), nullptr);
    m.setProperty ("a1", 7.5, nullptr);
    m.setProperty ("b1", -2.0, nullptr);
    m.setProperty ("a2", "abc", nullptr);
    m.setProperty ("edit", 7, nullptr);
    bad.appendChild (m, nullptr);

    QuarneProcessor d;
    d.setParameterPlain ("density", 3.0f);
    d.readMorphState (bad);
    const auto decayNow = d.parameters.getParameter ("decay")->getValue();
    // Slot 0 is decay: NaN in a0 and infinity in b0 both fall back to the live decay value rather
    // than being clamped.
    EXPECT_EQ (d.snapshots[0][0].load(), decayNow);
    EXPECT_EQ (d.snapshots[1][0].load(), decayNow);
    // 7.5 and -2 are clamped to the ends of the 0 to 1 range; the string in a2 reads as 0.
    EXPECT_EQ (d.snapshots[0][1].load(), 1.0f);
    EXPECT_EQ (d.snapshots[1][1].load(), 0.0f);
    EXPECT_EQ (d.snapshots[0][2].load(), 0.0f);
    // Density's B entry is absent, so it takes the live value set above.
    EXPECT_NEAR (d.snapshots[1][(size_t) morphSlot ("density")].load(), 0.3f, 1e-6f);
    // An edit index of 7 clamps to 1, the last row.
    EXPECT_EQ (d.editSlot.load(), 1);
    // After all the bad input, each morphed output must still be finite.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_TRUE (std::isfinite (d.getMorphedValue (kMorphParameterIds[i])));
}

TEST (Morph, PresetLoadResetsBothRowsAndEditsA)
{
    QuarneProcessor p;
    p.selectSnapshot (1);
    p.setParameterPlain ("decay", 9.0f);
    // A completed preset load copies the loaded values into both rows and returns editing to A,
    // discarding the earlier edit made on B.
    p.platform.onApplied();
    EXPECT_EQ (p.editSlot.load(), 0);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (p.snapshots[0][i].load(), p.snapshots[1][i].load());
}
