// Keys that the X client library has already read into its own queue while
// nothing more arrives on the display's connection: the editor hands them on.
// Each test opens a screen of its own, so runs in a process of its own.

#include <gtest/gtest.h>

#include "DesktopTools.h"
#include "EditorInWindow.h"
#include "XDisplay.h"
#include "kit/PresetMetaPlate.h"
#include "kit/WindowEvents.h"
#include "processor/QuarneProcessor.h"

namespace
{
    using namespace quarne::test;
}

// The editor's plate has the keyboard focus. Keys arrive; before the loop
// sees the connection readable, a round trip of JUCE's own (asking where the
// mouse is, as its tooltips do; a repaint waiting for the screen reads them
// the same way) reads them into the client library's queue. The server makes
// no shared-memory images, so repaints bring nothing back: nothing more
// arrives on the connection, and the keys must reach the plate all the same.
TEST (EditorWindowEvents, KeysReadIntoTheClientQueueReachThePlate)
{
    x11::PrivateDisplay screen (1280, 1024, false);
    ASSERT_TRUE (screen.started()) << screen.error();

    quietSettings();
    QuarneProcessor processor;
    std::unique_ptr<QuarneEditor> editor (dynamic_cast<QuarneEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    EditorWindow window (*editor);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    ASSERT_EQ ((display->totalArea * display->scale).getWidth(), screen.width())
        << "JUCE draws on a screen opened earlier in this process; run this test alone";

    const auto windowId = (x11::Window) reinterpret_cast<std::uintptr_t> (window.getPeer()->getNativeHandle());
    ASSERT_TRUE (waitFor ([&] { return x11::geometry (screen.display(), windowId).viewable; }));
    x11::focus (screen.display(), windowId);
    ASSERT_TRUE (waitFor ([&] { return window.getPeer()->isFocused(); }));

    editor->showSaveAs();
    auto* plate = dynamic_cast<zelk::PresetMetaPlate*> (editor->view.getChildComponent (editor->view.getNumChildComponents() - 1));
    ASSERT_NE (plate, nullptr);
    ASSERT_TRUE (waitFor ([plate] { return plate->getNameBox().hasKeyboardFocus (false); }));
    waitFor ([] { return false; }, 300);   // whatever the opening sent is handled

    for (const char* key : { "q", "u", "i", "e", "t" })
        x11::pressKey (screen.display(), key);
    x11::sync (screen.display());

    juce::Desktop::getMousePosition();
    ASSERT_GT (zelk::queuedWindowEvents(), 0) << "the keys wait in the client library's queue";

    EXPECT_TRUE (waitFor ([plate] { return plate->getNameBox().getText() == "quiet"; }))
        << "the plate's name box shows \"" << plate->getNameBox().getText() << "\"";
    EXPECT_EQ (zelk::queuedWindowEvents(), 0);

    editor.reset();
}
