#include "services/Log.h"

#include "services/ControlCharacters.h"
#include "services/Settings.h"

#include <mutex>
#include <string>

namespace zelk::support
{
    namespace
    {
        const char* const kLogName = "quarne.log";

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
        if (! folder.createDirectory().wasOk())
            return;

        const auto log = folder.getChildFile (kLogName);
        const auto size = log.existsAsFile() ? log.getSize() : (juce::int64) 0;

        // A log that cannot be rotated stops taking lines rather than grow
        // without bound.
        if (size > 0 && size + (juce::int64) line.size() > kLogRotateBytes && ! rotate (log))
            return;

        juce::FileOutputStream out (log, 16384);
        if (out.openedOk())
            out.write (line.data(), line.size());
    }
}
