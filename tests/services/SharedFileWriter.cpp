/*
 * Parses one writer's arguments and performs COUNT writes to the shared settings or log file. It
 * can first wait for a start file so that several writers begin together. A settings writer does a
 * read-modify-write of the "favourites" list through settings::modify for each step, and a log
 * writer emits lines of a fixed length. It returns 2 on bad arguments, 3 when the start file never
 * appears, and 0 otherwise.
 */
#include "SharedFileWriter.h"
#include "StartFile.h"

#include "services/Log.h"
#include "services/Settings.h"

namespace servicestest
{
    juce::String writerLogMessage (const juce::String& tag, int i, int lineBytes)
    {
        const auto head = tag + " #" + juce::String (i) + " ";
        // The 21 is the 20-byte time stamp plus the line feed. For tag "a", i 3 and lineBytes 100,
        // head is "a #3 " (5), so 74 x's follow. jmax stops the count going negative when
        // lineBytes is too small.
        return head + juce::String::repeatedString ("x", juce::jmax (0, lineBytes - 21 - head.length()));
    }

    int runSharedFileWriter (const juce::StringArray& args)
    {
        const auto what = args[0];
        const auto tag = args[1];
        const int count = args[2].getIntValue();
        const auto settings = what == "settings";
        // A settings writer needs what, tag and count; a log writer also needs bytes. An optional
        // start-file path sits at index goArgument.
        const auto goArgument = settings ? 3 : 4;

        // args[0..2] are read before this check, but a JUCE StringArray returns an empty string
        // for an index out of range, so short argument lists reach this line and return 2.
        if ((! settings && what != "log") || args.size() < goArgument || args.size() > goArgument + 1)
            return 2;

        // The first use of the folders costs more than a write: it is paid before the start.
        zelk::support::logFile().exists();

        if (args.size() > goArgument && ! quarne::test::waitForStartFile (juce::File (args[goArgument])))
            return 3;

        for (int i = 0; i < count; ++i)
        {
            if (settings)
                zelk::settings::modify ([tag, i] (juce::PropertiesFile& f) {
                    auto list = juce::StringArray::fromLines (f.getValue ("favourites"));
                    list.removeEmptyStrings();
                    list.add (tag + "-" + juce::String (i));
                    f.setValue ("favourites", list.joinIntoString ("\n"));
                });
            else
                zelk::support::writeLogLine (writerLogMessage (tag, i, args[3].getIntValue()));
        }

        zelk::settings::release();
        return 0;
    }
}
