#pragma once

#include "services/UpdateChecker.h"

// One per open editor: hears every finished update check and turns it into
// the editor's callbacks, on the message thread.
namespace zelk::online
{
    class EditorLink : public juce::ChangeListener
    {
    public:
        explicit EditorLink (UpdateChecker& checker = UpdateChecker::instance());
        ~EditorLink() override;

        std::function<void()> onUpdateChanged;                       // a check finished
        std::function<void (const UpdateInfo&)> onUpdateAvailable;   // announce this update
        std::function<void (const juce::String&)> onStatus;          // outcome of a manual check without update

        // The editor is open: starts the daily check when it is due.
        void opened();

        // The user asked: the outcome of the next check is shown here.
        void checkNow();

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    private:
        UpdateChecker& checker;
        bool manualCheck = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLink)
    };

    juce::String updateStatusText (UpdateState state);

    // "UPDATE 1.0.10" while an update is available, else empty.
    juce::String badgeText (bool available, const juce::String& latest);
    juce::String updateBadgeText (const UpdateChecker& checker = UpdateChecker::instance());

    // 3 for an update badge, 0 for none.
    int badgeKind (const juce::String& text);
}
