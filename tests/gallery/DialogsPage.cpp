// The kit's three dialogs in the editor's menu look, drawn without being
// shown: what the user reads and which keys they get.
#include "GalleryPage.h"

#include "kit/Dialogs.h"
#include "kit/Looks.h"

#include <iostream>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace
{
    void write (juce::AlertWindow& alert, const juce::File& folder, const juce::String& name)
    {
        alert.setSize (alert.getWidth(), alert.getHeight()); // laid out by addButton
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (alert, folder, name, scale);
    }

    quarne::gallery::GalleryPage page ("dialogs", [] (const juce::File& folder) {
        // An alert window puts itself on the desktop as it is made.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cout << "dialogs: no display, page left out (run the gallery under xvfb-run)\n";
            return;
        }
       #if JUCE_LINUX
        // With no window manager JUCE may send requests that fail; Xlib's
        // default handler would end the program.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
       #endif

        zelk::MenuLook look;

        auto message = zelk::makeAlert (nullptr, &look, "Preset saved", "\"Cathedral Wash\" is now in your user presets.");
        message->addButton ("OK", 0);
        write (*message, folder, "dialog-message");

        auto question = zelk::makeAlert (nullptr, &look, "Delete preset?", "\"Cathedral Wash\" will be moved to the trash.");
        question->addButton ("DELETE", 1);
        question->addButton ("KEEP", 0);
        write (*question, folder, "dialog-question");

        zelk::online::UpdateInfo info;
        info.latest = "1.0.10";
        info.released = "2026-11-16";
        info.notes = { "Faster HQ tank", "New COSMIC presets" };
        auto update = zelk::makeAlert (nullptr, &look, "Update available", zelk::online::updateLine (info));
        update->addButton ("DOWNLOAD", 1);
        update->addButton ("LATER", 0);
        write (*update, folder, "dialog-update");
    });
}
