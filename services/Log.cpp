#include "services/Log.h"

#include "services/ControlCharacters.h"
#include "services/Settings.h"
#include "services/SharedFiles.h"

#include <mutex>
#include <optional>
#include <string>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace zelk::support
{
    namespace
    {
        const char* const kLogName = "quarne.log";

        // Long enough for another writer's rotation; past it the line goes
        // in anyway rather than be lost.
        constexpr int kRotationLockWaitMs = 2000;

        // Where the system appends each write whole at the end of the file,
        // lines of other processes and of another copy of this code can't
        // cut into each other; elsewhere every line is written under the lock.
       #if JUCE_WINDOWS
        constexpr bool kAppendIsWhole = false;
       #else
        constexpr bool kAppendIsWhole = true;
       #endif

        std::mutex& logMutex()
        {
            static std::mutex m;
            return m;
        }

        std::string makeLine (const juce::String& message)
        {
            const auto text = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S ") + controlsAsSpaces (message);
            auto line = text.toStdString();

            // Cut on a character boundary so that the line stays valid UTF-8.
            if (line.size() + 1 > (size_t) kMaxLogLineBytes)
            {
                auto cut = (size_t) kMaxLogLineBytes - 1;
                while (cut > 0 && (static_cast<unsigned char> (line[cut]) & 0xc0) == 0x80)
                    --cut;
                line.resize (cut);
            }

            line += '\n';
            return line;
        }

        // One write of the whole line in append mode (see kAppendIsWhole).
        void appendLine (const juce::File& log, const std::string& line)
        {
           #if JUCE_WINDOWS
            juce::FileOutputStream out (log, 16384);
            if (out.openedOk())
                out.write (line.data(), line.size());
           #else
            const auto fd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return;

            while (::write (fd, line.data(), line.size()) < 0 && errno == EINTR)
            {
            }
            ::close (fd);
           #endif
        }

        // Copy 2 is dropped, copy 1 becomes copy 2 and the log copy 1. Each
        // step goes only as far as the one before succeeded, so the log is
        // never lost: when it cannot move, nothing more is dropped, and the
        // next try shifts nothing, so the history is not eaten line by line.
        bool rotate (const juce::File& log)
        {
            const auto copy1 = log.getSiblingFile (rotatedLogName (1));
            const auto copy2 = log.getSiblingFile (rotatedLogName (2));

            if (copy1.existsAsFile())
                return copy1.moveFileTo (copy2) && log.moveFileTo (copy1); // the move replaces copy 2

            // No copy 1 to take its place: the old copy 2 goes once the log has moved.
            if (! log.moveFileTo (copy1))
                return false;
            copy2.deleteFile();
            return true;
        }
    }

    juce::File logFolder()
    {
        return settings::folder().getChildFile ("logs");
    }

    juce::File logFile()
    {
        return logFolder().getChildFile (kLogName);
    }

    juce::String rotatedLogName (int copy)
    {
        const juce::String name (kLogName);
        return name.upToLastOccurrenceOf (".", false, false) + "." + juce::String (copy) + "."
             + name.fromLastOccurrenceOf (".", false, false);
    }

    void writeLogLine (const juce::String& message)
    {
        const auto line = makeLine (message);

        const std::lock_guard<std::mutex> guard (logMutex());

        const auto folder = logFolder();
        if (! makeFolder (folder))
            return;

        const auto log = folder.getChildFile (kLogName);
        const auto passesLimit = [&log, &line]
        {
            const auto size = log.existsAsFile() ? log.getSize() : (juce::int64) 0;
            return size > 0 && size + (juce::int64) line.size() > kLogRotateBytes;
        };

        // Other processes decide to rotate at the same moment: only the
        // holder of the lock rotates, and the others find the new, short log
        // when they look again inside it. A lock that can't be had leaves it
        // to this process.
        std::optional<ScopedFileLock> lock;
        if (! kAppendIsWhole || passesLimit())
        {
            lock.emplace (folder.getSiblingFile (".logs.lock"), kRotationLockWaitMs);

            // A log that cannot be rotated stops taking lines rather than
            // grow without bound.
            if (passesLimit() && ! rotate (log))
                return;
        }

        appendLine (log, line);
    }
}
