#pragma once

// A stand-in for the desktop's opener program (xdg-open): a tiny shell script
// in the scratch home that notes its process id and its arguments, waits until
// the test lets it go, then ends with the code it was made with. Nothing real
// opens. While it lives it is the process-wide opener program.

#include "Patience.h"
#include "ScratchHome.h"
#include "kit/DesktopOpener.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace quarne::test
{
    // Runs the message loop until done() holds or ms have passed.
    inline bool pumpUntil (const std::function<bool()>& done, int ms = kStallMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }

    // The state letter of a process from /proc ('Z' for a zombie), 0 when
    // there is no such process (it has ended and been reaped).
    inline char processState (int pid)
    {
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (") ", false, false);
        return afterName.isEmpty() ? 0 : (char) afterName[0];
    }

    class StandInOpener
    {
    public:
        // held: it waits for release(); otherwise it ends at once.
        StandInOpener (int exitCode, bool held, int answerMs = 3600 * 1000)
            : previous (zelk::desktopOpenerSettings())
        {
            folder = scratchHome().getChildFile ("opener-" + juce::Uuid().toString());
            folder.createDirectory();
            const auto d = folder.getFullPathName();
            script = folder.getChildFile ("opener");
            script.replaceWithText ("#!/bin/sh\n"
                                    "echo $$ >> '" + d + "/pids'\n"
                                    "printf '%s\\n' \"$#:$1\" >> '" + d + "/args'\n"
                                    "while [ ! -e '" + d + "/go' ]; do sleep 0.01; done\n"
                                    "exit " + juce::String (exitCode) + "\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
            if (! held)
                release();

            zelk::desktopOpenerSettings().program = script.getFullPathName();
            zelk::desktopOpenerSettings().answerMs = answerMs;
        }

        // Lets every stand-in go and waits until each has been reaped.
        ~StandInOpener()
        {
            release();
            pumpUntil ([this] { return ! anyLeft(); });
            zelk::desktopOpenerSettings() = previous;
            folder.deleteRecursively();
        }

        void release() { folder.getChildFile ("go").create(); }

        juce::Array<int> pids() const
        {
            juce::Array<int> out;
            for (const auto& line : juce::StringArray::fromLines (folder.getChildFile ("pids").loadFileAsString()))
                if (line.isNotEmpty())
                    out.add (line.getIntValue());
            return out;
        }

        // "argument count:first argument" of each start.
        juce::StringArray arguments() const
        {
            auto lines = juce::StringArray::fromLines (folder.getChildFile ("args").loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

        bool waitForStarts (int count, int ms = kStallMs)
        {
            return pumpUntil ([this, count] { return pids().size() >= count; }, ms);
        }

        // A stand-in that is still there, running or as a zombie.
        bool anyLeft() const
        {
            for (auto pid : pids())
                if (processState (pid) != 0)
                    return true;
            return false;
        }

        bool anyZombie() const
        {
            for (auto pid : pids())
                if (processState (pid) == 'Z')
                    return true;
            return false;
        }

        juce::File folder, script;

    private:
        zelk::DesktopOpenerSettings previous;
    };
}
