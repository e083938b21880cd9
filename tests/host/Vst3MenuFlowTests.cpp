// The control menu and the save-as flow through the VST3 editor, driven as a
// person drives it: mouse and keys through the host's window.

#include "EditorHarness.h"
#include "ScratchHome.h"

namespace
{
    using namespace quarne::test;

    juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    void typeText (HostedEditor& editor, const juce::String& text)
    {
        for (auto c : text)
        {
            if (c == ' ')
                editor.key ("space");
            else if (c == '.')
                editor.key ("period");
            else if (juce::CharacterFunctions::isUpperCase (c))
                editor.key (juce::String::charToString (c).toRawUTF8(), { "Shift_L" });
            else
                editor.key (juce::String::charToString (c).toRawUTF8());
        }
    }
}

// Right-click the decay knob, "Type a value…", 3.5 and Return: the host reads
// 3.5 s.
TEST (Vst3MenuFlows, TypeAValueFromTheControlMenu)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;
    auto* decay = hostParameter (*s.plugin, "Decay");
    ASSERT_NE (decay, nullptr);
    ASSERT_EQ (decay->getCurrentValueAsText(), "2.50 s");

    // The decay knob's centre at panel (344, 360), at 100 %.
    editor.click (juce::roundToInt ((344.0f - 44.0f) * 0.95f), juce::roundToInt ((360.0f + 40.0f) * 0.95f), 3);
    pumpMessages (300);
    EXPECT_FALSE (x11::saveScreenshot (x11::capture (s.screen.display(), s.screen.root(), 0, 0, 1000, 700), "vst3-control-menu").empty());

    // Past the header: Default, then "Type a value…".
    for (const char* key : { "Down", "Down", "Return" })
        editor.key (key);
    pumpMessages (300);

    typeText (editor, "3.5");
    editor.key ("Return");
    pumpUntil ([decay] { return decay->getCurrentValueAsText() == "3.50 s"; });
    EXPECT_EQ (decay->getCurrentValueAsText(), "3.50 s");
}

// SAVE AS in the top bar, "My Hall" on the plate, Return: a fresh instance
// given the host state comes back with the user preset "My Hall".
TEST (Vst3MenuFlows, SaveAsThroughTheTopBarSurvivesTheHostState)
{
    QuarneOnScreen s (1366, 768);
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    // The SAVE AS key at (528, 8, 54, 23) of the top bar, at 100 %.
    editor.click (juce::roundToInt (555.0f * 0.95f), juce::roundToInt (19.5f * 0.95f));
    pumpMessages (400);
    typeText (editor, "My Hall");
    EXPECT_FALSE (editor.saveScreenshot ("vst3-save-as-plate").empty());
    editor.key ("Return");

    const auto file = scratchHome().getChildFile ("Zelk DSP/QUARNE/Presets/My Hall.quarne");
    pumpUntil ([&file] { return file.existsAsFile(); });
    ASSERT_TRUE (file.existsAsFile());

    const auto state = stateBytes (*s.plugin);
    auto fresh = loadQuarne();
    ASSERT_NE (fresh, nullptr);
    restoreBytes (*fresh, state);
    pumpMessages (100);

    const auto restored = stateXml (*fresh);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "My Hall");
    EXPECT_EQ (restored->getStringAttribute ("presetBank"), "user");
}
