#pragma once

#include "services/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The kit's modal dialogs. Each returns at once; the window deletes itself
// when dismissed. parent (may be null) is the component the window belongs
// to: a result that arrives after it has been deleted does nothing. look
// (may be null for the default look) must outlive the window.
namespace zelk
{
    // A new alert window with no icon, in the given look.
    std::unique_ptr<juce::AlertWindow> makeAlert (juce::Component* parent, juce::LookAndFeel* look,
                                                  const juce::String& title, const juce::String& message);

    // One "OK" key, closed by Return and Escape.
    void showMessage (juce::Component* parent, juce::LookAndFeel* look,
                      const juce::String& title, const juce::String& message);

    // yesText (Return) and noText (Escape); onYes runs after the window has
    // closed with yes, and never otherwise.
    void askYesNo (juce::Component* parent, juce::LookAndFeel* look,
                   const juce::String& title, const juce::String& message,
                   const juce::String& yesText, const juce::String& noText,
                   std::function<void()> onYes);

    // "Update available": "DOWNLOAD" (Return) opens the download address in
    // the browser, only when it is a safe one; "LATER" (Escape) closes.
    void showUpdateAlert (juce::Component* parent, juce::LookAndFeel* look, const online::UpdateInfo& info);
}
