// The plug-in's editor as a VST3 host opens it: the panel's size, opened and
// closed again while audio runs.
#include "HostRig.h"

using namespace quarne::test;

TEST (Vst3Editor, OpensAtThePanelsSizeAndClosesCleanly)
{
    auto plugin = loadQuarne();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 640);

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        plugin->prepareToPlay (48000.0, 512);
        audio.clear();
        plugin->processBlock (audio, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);

        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }
}
