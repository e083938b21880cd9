// The VST3 editor opened as a DAW opens it, on a screen of the test's own.

#include "EditorHarness.h"

namespace
{
    using namespace quarne::test;

}

TEST (Vst3Editor, OpensInTheHostWindowAtItsOwnSize)
{
    x11::PrivateDisplay screen (1280, 1024);
    auto plugin = loadQuarne();
    ASSERT_NE (plugin, nullptr);
    HostedEditor editor (*plugin, screen, { 20, 10 });
    ASSERT_TRUE (usesScreen (screen));
    ASSERT_TRUE (editor.isOpen());

    // The plug-in's window fills the host's editor, at the host's place.
    const auto bounds = editor.screenBounds();
    EXPECT_EQ (bounds.getPosition(), juce::Point (20, 10));
    EXPECT_EQ (bounds.getWidth(), editor.hostEditor()->getWidth());
    EXPECT_EQ (bounds.getHeight(), editor.hostEditor()->getHeight());
    EXPECT_GT (bounds.getWidth(), 100);
    EXPECT_GT (bounds.getHeight(), 100);
    EXPECT_TRUE (x11::geometry (screen.display(), editor.pluginWindow()).viewable);

    const auto pixels = editor.screenshot();
    EXPECT_GT (pixels.varied(), 0.05) << "the plug-in has drawn its editor";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor").empty());
}

TEST (Vst3Editor, HostResizeReachesThePluginWindow)
{
    QuarneOnScreen s;
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    const auto before = editor.size();
    for (auto grow : { juce::Point (200, 150), juce::Point (-60, 300) })
    {
        editor.hostResize (before.x + grow.x, before.y + grow.y);
        // The plug-in may constrain the size; host and plug-in agree on it.
        EXPECT_EQ (editor.size(), juce::Point (editor.hostEditor()->getWidth(), editor.hostEditor()->getHeight()));
        EXPECT_NE (editor.size(), before);
    }
    EXPECT_TRUE (pumpUntil ([&] { return editor.screenshot().varied() > 0.05; })) << "drawn at its new size";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-resized").empty());
}

// A project's state is restored before the editor opens, and the editor's
// size travels with it.
TEST (Vst3Editor, OpensOverARestoredState)
{
    QuarneOnScreen s (1280, 1024, [] (juce::XmlElement& state) {
        state.setAttribute ("uiSize", 1.5);
        state.setAttribute ("presetName", "Restored");
    });
    ASSERT_TRUE (s.ready());

    const auto xml = stateXml (*s.plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("uiSize"), 1.5);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Restored");
}

// Fitting depends on the screen the editor opens on: each of these runs on a
// screen of the size it names.
class Vst3EditorOnScreen : public ::testing::TestWithParam<juce::Point<int>> {};

TEST_P (Vst3EditorOnScreen, EditorFitsTheScreen)
{
    const auto wanted = GetParam();
    QuarneOnScreen s (wanted.x, wanted.y);
    ASSERT_TRUE (s.ready());

    EXPECT_TRUE (juce::Rectangle (0, 0, wanted.x, wanted.y).contains (s.editor->screenBounds()));
    const auto name = "vst3-screen-" + std::to_string (wanted.x) + "x" + std::to_string (wanted.y);
    EXPECT_FALSE (x11::saveScreenshot (x11::captureScreen (s.screen.display()), name).empty());
}

INSTANTIATE_TEST_SUITE_P (Screens, Vst3EditorOnScreen,
                          ::testing::Values (juce::Point (1366, 768), juce::Point (3840, 2160)),
                          [] (const auto& info) {
                              return std::to_string (info.param.x) + "x" + std::to_string (info.param.y);
                          });

// A person's clicks and keys reach the plug-in through the window. The place
// is the generic parameter editor's first row: the switch of "Active".
TEST (Vst3Editor, ClicksAndKeysReachTheGenericEditor)
{
    QuarneOnScreen s;
    ASSERT_TRUE (s.ready());
    auto& editor = *s.editor;

    auto* active = findParameter (*s.plugin, "Active");
    ASSERT_NE (active, nullptr);
    const auto wasActive = active->getValue();
    editor.click (140, 20);
    EXPECT_TRUE (pumpUntil ([&] { return active->getValue() != wasActive; })) << "the click switched Active";
    EXPECT_FALSE (editor.saveScreenshot ("vst3-editor-clicked").empty());

    // The clicked switch has the keyboard focus: Return switches it back.
    editor.key ("Return");
    EXPECT_TRUE (pumpUntil ([&] { return active->getValue() == wasActive; })) << "the key reached the focused switch";
}

// A host may close the editor at any moment, with the plug-in's paints and
// posted messages still waiting.
TEST (Vst3Editor, ClosingWithWorkPendingIsClean)
{
    x11::PrivateDisplay screen (1280, 1024);
    ASSERT_TRUE (usesScreen (screen));
    auto plugin = loadQuarne();
    ASSERT_NE (plugin, nullptr);

    for (int round = 0; round < 3; ++round)
    {
        {
            HostedEditor editor (*plugin, screen);
            ASSERT_TRUE (editor.isOpen());
            if (editor.hostEditor()->isResizable())
                editor.hostEditor()->setSize (editor.size().x + 40, editor.size().y + 40);
            findParameter (*plugin, "Decay")->setValueNotifyingHost (0.1f * (float) (round + 1));
        }
        pumpMessages (200);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    // The instance still processes after its editors went.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->prepareToPlay (48000.0, 512);
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();
}
