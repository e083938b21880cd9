#pragma once

#include "services/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The kit's modal dialogs. Each returns at once; the window deletes itself
// when dismissed. parent (may be null) is the component the window belongs
// to: the window is centred over it when shown and never points at it, and a
// result that arrives after it has been deleted does nothing. look (may be
// null for the default look) must outlive the window: an owner that goes
// first closes its dialogs (closeDialogsOf).
namespace zelk
{
    // A new alert window with no icon, in the given look, at the scale its
    // parent is shown at.
    std::unique_ptr<juce::AlertWindow> makeAlert (juce::Component* parent, juce::LookAndFeel* look,
                                                  const juce::String& title, const juce::String& message);

    // Shows an alert made by makeAlert, centred once over its parent, modal
    // without blocking; it deletes itself when dismissed and then calls the
    // callback (may be null) with the result. The keyboard focus starts in
    // its first text box, if it has one, with the text selected.
    void showAlert (std::unique_ptr<juce::AlertWindow> alert, juce::ModalComponentManager::Callback* callback);

    // Deletes at once every dialog of the kit, open or dismissed and not yet
    // deleted, whose parent is owner or a component inside it; an open one
    // reports the result 0.
    void closeDialogsOf (juce::Component& owner);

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
