#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

// Documents, folders and web addresses go to the desktop's default
// application through an opener program (xdg-open) that gets the path or
// address as its one argument, with no shell in between. The message thread never waits for it: each opener is
// watched from a timer, which never blocks, until it ends, so that none is
// left behind as a zombie. Message thread only.
namespace zelk
{
    // The opener program and how long it has to answer. Process-wide, so
    // that tests can put in a stand-in.
    struct DesktopOpenerSettings
    {
        juce::String program { "xdg-open" };

        // An opener still running this long after it started counts as
        // showing the document: some stay for as long as the viewer does.
        int answerMs = 3000;
    };

    DesktopOpenerSettings& desktopOpenerSettings();

    // Whether the desktop opened the document; called on the message thread.
    using DesktopOpened = std::function<void (bool opened)>;

    // Whether an opener taken as opened, because it still ran at the answer
    // time, is heard once more when it then ends with a failure after all
    // (xdg-open with nothing to show a document gives up only after seconds).
    enum class LateFailure { ignored, heard };

    class DesktopOpeners : private juce::Timer
    {
    public:
        DesktopOpeners();

        // Openers that are still running are ended (what they started stays
        // open) and reaped; their answers are dropped.
        ~DesktopOpeners() override;

        // Starts the opener for a path or address and returns at once. done
        // hears true when the opener ends with code 0 or is still running
        // after the answer time, false when it ends with another code or
        // cannot start (then before open returns). With late failures heard,
        // one that answered true by running on and then ends with another
        // code than 0 is heard again, false. The opener is watched until it
        // ends either way.
        void open (const juce::String& target, DesktopOpened done = {}, LateFailure late = LateFailure::ignored);

        // Openers started and not yet ended.
        int running() const noexcept { return (int) openers.size(); }

    private:
        struct Opener;

        void timerCallback() override;
        void schedule();

        std::vector<std::unique_ptr<Opener>> openers;

        JUCE_DECLARE_NON_COPYABLE (DesktopOpeners)
    };

    // Open through the process-wide watcher, which lives until JUCE shuts
    // down (when the plug-in is unloaded).
    void openWithDesktop (const juce::File& file, DesktopOpened done = {}, LateFailure late = LateFailure::ignored);
    void openWithDesktop (const juce::URL& address, DesktopOpened done = {});
}
