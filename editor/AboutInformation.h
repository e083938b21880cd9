#pragma once

#include "kit/AboutCard.h"
#include "kit/DesktopOpener.h"
#include "services/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What the about card shows of this product, the user manual, and the
// embedded logos as drawables. Message thread only.
namespace sotrand::ui
{
    // The maker's web site (no trailing "/") and the web manual under it.
    juce::String makerWebsite();
    juce::String webManualUrl();

    // The about card's record; every call builds new drawables. Its
    // checkForUpdates is left for the editor to fill.
    zelk::AboutInfo aboutInfo();

    // The update state as the card shows it: an update found stays state 2
    // (with its version) even after a later check failed.
    zelk::AboutUpdate aboutUpdate (const zelk::online::UpdateChecker& checker);

    // Opens the installed PDF manual with the desktop's opener, looking in the
    // documents folder first and then the program-files folder; only a
    // regular, non-executable file that is a PDF is handed to the opener. When
    // none opens, the web manual goes to the browser (zelk::urlOpener).
    // Returns at once: the next place is tried when the desktop answers
    // that it did not open one, also after it first seemed to.
    void openManual();

    // Where openManual looks and how it opens a document, process-wide so
    // that tests can count what would have been opened.
    struct ManualAccess
    {
        std::function<juce::Array<juce::File>()> baseFolders; // searched in order

        // Hands a document or folder to the desktop and returns at once; the
        // callback (which may be empty) hears later whether it opened, and
        // after true may hear false when the desktop fails after all.
        std::function<void (const juce::File&, zelk::DesktopOpened)> openDocument;
    };

    ManualAccess& manualAccess();

    // Opens a folder with the desktop's opener (manualAccess's), making it
    // first when it is missing; nothing happens when it still is not there.
    void openFolder (const juce::File& folder);

    // The manual's place under one base folder.
    juce::File manualFileIn (const juce::File& baseFolder);

    // A regular file, executable by no one, that starts like a PDF.
    bool isOpenablePdf (const juce::File& file);

    // A drawable of an embedded SVG by file name; null when there is none or
    // it does not parse.
    std::unique_ptr<juce::Drawable> svgDrawable (const char* fileName);
}
