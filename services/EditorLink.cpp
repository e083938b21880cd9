/*
 * Connects one editor to the shared update checker. It turns each change message into the editor's
 * callbacks: a critical update not yet announced goes first, and otherwise only a check the user
 * started reports its outcome. Free helpers turn a state or result into the status line and badge
 * text.
 */
#include "services/EditorLink.h"

#include <utility>

namespace zelk::online
{
    EditorLink::EditorLink (UpdateChecker& c) : checker (c)
    {
        // A result that is still on its way reaches the links that were
        // there when the check started, not this new one.
        checker.dispatchPendingMessages();
        checker.addChangeListener (this);
    }

    EditorLink::~EditorLink()
    {
        checker.removeChangeListener (this);
    }

    void EditorLink::opened()
    {
        checker.checkIfDue();
    }

    void EditorLink::checkNow()
    {
        manualCheck = true;
        checker.checkNow();
    }

    void EditorLink::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        if (source != &checker)
            return;

        if (onUpdateChanged)
            onUpdateChanged();

        // Cleared on every callback, so a manual request answers only the first check that
        // finishes after it.
        const bool manual = std::exchange (manualCheck, false);

        // A critical update counts as announced only once an editor has
        // actually been given it.
        if (onUpdateAvailable && checker.criticalToAnnounce())
        {
            const auto info = checker.result();
            checker.markCriticalAnnounced (info);
            onUpdateAvailable (info);
            return;
        }

        // An automatic check with no critical update calls nothing beyond onUpdateChanged.
        if (! manual)
            return;

        // Any state but kUpdateFound becomes status text: the fixed version message for kUpToDate,
        // the failure message for the rest.
        if (const auto state = checker.state(); state != kUpdateFound)
        {
            if (onStatus)
                onStatus (updateStatusText (state));
            return;
        }

        if (onUpdateAvailable)
            onUpdateAvailable (checker.result());
    }

    juce::String updateStatusText (UpdateState state)
    {
        if (state == kUpToDate)
            return juce::String ("You're up to date: ") + "QUARNE" + " 1.0.2 is the latest version.";
        if (state == kUpdateFound)
            return {};
        return "Could not check for updates. Check the connection and try again later.";
    }

    juce::String badgeText (bool available, const juce::String& latest)
    {
        return available && latest.isNotEmpty() ? "UPDATE " + latest : juce::String();
    }

    juce::String updateBadgeText (const UpdateChecker& checker)
    {
        UpdateInfo info;
        const bool available = checker.readResult (info);
        return badgeText (available, info.latest);
    }

    int badgeKind (const juce::String& text)
    {
        // Matches any text beginning "UPDATE", which is how badgeText starts every badge.
        return text.startsWith ("UPDATE") ? 3 : 0;
    }
}
