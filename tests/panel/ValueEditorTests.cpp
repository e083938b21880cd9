// Typing a value: what the text sets, what it leaves alone, and which editor
// a late close may remove.
#include "PanelRig.h"

using namespace panel_test;

TEST (PanelValueEditor, OpensCentredOverItsControlWithTheValueSelected)
{
    PanelRig rig;
    rig.setPlain ("mix", 40.0f);
    rig.panel->showValueEditor ("mix");
    auto* editor = rig.panel->getValueEditor();
    ASSERT_NE (editor, nullptr);

    // The editor is 80 x 22 and centred on the knob by integer halves; a 60 x 60 knob at (100,
    // 200) gives (100+30-40, 200+30-11) = (90, 219).
    const auto knob = rig.control ("mix").getBounds();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (knob.getX() + knob.getWidth() / 2 - 40, knob.getY() + knob.getHeight() / 2 - 11, 80, 22));
    EXPECT_EQ (editor->getText(), rig.param ("mix").getCurrentValueAsText());
    // The whole text is selected, so the first key typed replaces it.
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), editor->getText().length());
    EXPECT_EQ (editor->getParentComponent(), rig.panel.get());

    rig.panel->showValueEditor ("noSuchParameter");
    EXPECT_EQ (rig.panel->getValueEditor(), editor) << "an unknown id opens nothing and keeps the editor";
}

TEST (PanelValueEditor, TextSetsTheValueTheParameterReadsFromIt)
{
    // plain is the expected value in the parameter's own units and is checked only when sets is
    // true.
    struct Case { const char* id; const char* text; bool sets; float plain; };
    // Out-of-range text is clamped rather than refused: "-5" gives MIX 0, "250" gives 100, and
    // "inf" gives DECAY its top value of 100.
    const Case cases[] {
        { "decay", "2.5", true, 2.5f },
        { "decay", " 12 s ", true, 12.0f },
        { "decay", "inf", true, 100.0f },
        { "mix", "33", true, 33.0f },
        { "mix", "-5", true, 0.0f },
        { "mix", "250", true, 100.0f },
        { "lowCut", "1k", true, 1000.0f },
        { "quality", "ECO", true, 0.0f },
        // Text that names no value changes nothing (it would read as 0:
        // MIX 0 %, LOW CUT 10 Hz).
        { "mix", "abc", false, 0.0f },
        { "lowCut", "abc", false, 0.0f },
        { "mix", "", false, 0.0f },
        { "mix", "   ", false, 0.0f },
        { "decay", "nan", false, 0.0f },
        { "quality", "medium", false, 0.0f },
        { "noSuchParameter", "1", false, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so the gesture counts start at zero.
        PanelRig rig;
        // The value before is read only when the id is one of the processor's parameters, because
        // unknown ids are also tested.
        const bool known = rig.processor.parameters.getParameter (c.id) != nullptr;
        const auto before = known ? rig.param (c.id).getValue() : 0.0f;

        EXPECT_EQ (rig.panel->setParameterFromText (c.id, c.text), c.sets) << c.id << " '" << c.text << "'";
        if (! known)
            continue;
        if (c.sets)
        {
            EXPECT_NEAR (rig.plain (c.id), c.plain, 0.01f) << c.id << " '" << c.text << "'";
            // A set from text is expected as exactly one gesture: one begin and one end.
            EXPECT_EQ (rig.heard (c.id).begins, 1);
            EXPECT_EQ (rig.heard (c.id).ends, 1);
        }
        else
        {
            // Exact equality: a refused text must not move the value at all, not even by rounding.
            EXPECT_EQ (rig.param (c.id).getValue(), before) << c.id << " '" << c.text << "'";
            EXPECT_EQ (rig.heard (c.id).changes, 0);
        }
    }
}

TEST (PanelValueEditor, ReturnCommitsAndEveryWayOutClosesLater)
{
    PanelRig rig;
    rig.setPlain ("mix", 40.0f);

    rig.panel->showValueEditor ("mix");
    rig.panel->getValueEditor()->setText ("75", false);
    // Return sets the value at once, but the editor is removed only later.
    rig.panel->getValueEditor()->onReturnKey();
    EXPECT_NEAR (rig.plain ("mix"), 75.0f, 0.01f);
    EXPECT_NE (rig.panel->getValueEditor(), nullptr) << "never deleted inside its own callback";
    // Runs the message loop so the posted close can happen.
    runLoop (20);
    EXPECT_EQ (rig.panel->getValueEditor(), nullptr);

    rig.panel->showValueEditor ("mix");
    // An empty entry with Return still closes the editor.
    rig.panel->getValueEditor()->setText ("", false);
    rig.panel->getValueEditor()->onReturnKey();
    runLoop (20);
    EXPECT_NEAR (rig.plain ("mix"), 75.0f, 0.01f) << "an empty entry changes nothing";
    EXPECT_EQ (rig.panel->getValueEditor(), nullptr);

    rig.panel->showValueEditor ("mix");
    rig.panel->getValueEditor()->setText ("10", false);
    rig.panel->getValueEditor()->onEscapeKey();
    runLoop (20);
    EXPECT_NEAR (rig.plain ("mix"), 75.0f, 0.01f) << "Escape closes without setting";
    EXPECT_EQ (rig.panel->getValueEditor(), nullptr);

    // A close still waiting when the panel goes does nothing.
    rig.panel->showValueEditor ("mix");
    // Escape posts a close, and then the panel is destroyed before the loop runs; the test passes
    // if that posted close does nothing when it arrives.
    rig.panel->getValueEditor()->onEscapeKey();
    rig.panel.reset();
    runLoop (20);
}

TEST (PanelValueEditor, ALateCloseOfTheOldEditorNeverRemovesTheNewOne)
{
    // Each case closes the old editor in a different way, and each of them has to leave the next
    // editor alone.
    struct Case { const char* how; std::function<void (juce::TextEditor&)> close; };
    const Case cases[] {
        { "Return", [] (juce::TextEditor& e) { e.setText ("3", false); e.onReturnKey(); } },
        { "empty Return", [] (juce::TextEditor& e) { e.setText ("", false); e.onReturnKey(); } },
        { "Escape", [] (juce::TextEditor& e) { e.onEscapeKey(); } },
        { "focus lost", [] (juce::TextEditor& e) { e.onFocusLost(); } },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.panel->showValueEditor ("decay");
        // The old editor's close is still waiting when the new one opens.
        c.close (*rig.panel->getValueEditor());
        rig.panel->showValueEditor ("mix");
        // A SafePointer turns null if its editor is deleted, so the checks after the loop can see
        // whether the late close hit the new editor.
        juce::Component::SafePointer<juce::TextEditor> fresh (rig.panel->getValueEditor());
        ASSERT_NE (fresh, nullptr);
        runLoop (30);

        ASSERT_NE (fresh, nullptr) << c.how << ": the new editor was deleted";
        EXPECT_EQ (rig.panel->getValueEditor(), fresh.getComponent()) << c.how;
        // The text is mix's value, so the editor that survived is the one opened for mix.
        EXPECT_EQ (fresh->getText(), rig.param ("mix").getCurrentValueAsText()) << c.how;
    }
}
