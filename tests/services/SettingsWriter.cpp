// Another process sharing the settings file and the log: see SharedFileWriter.h.
//
// Or, with "first-read [READY GO]", a new process meeting the settings file:
// it reads the settings and adds "U:New" to "favourites"; with READY and GO
// it makes READY after the read and waits for GO before the change, so that
// a test can replace the file for the change's fresh read. It prints
//   values=N favourites=A,B read-us=T change-us=T saved=0|1
// (what the read found; the processor time the read and the change took).
// Its memory is bounded: a reader that never stops fails rather than fill
// the machine.
#include "HangGuard.h"
#include "SharedFileWriter.h"
#include "StartFile.h"

#include "services/Settings.h"

#include <cstdio>
#include <sys/resource.h>

namespace
{
    int firstRead (const juce::StringArray& args)
    {
        // The sanitizers reserve far more for themselves up front.
       #if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
        constexpr rlim_t kMemoryBytes = rlim_t (1) << 30;
        const rlimit limit { kMemoryBytes, kMemoryBytes };
        if (::setrlimit (RLIMIT_DATA, &limit) != 0)
            return 4;
       #endif

        using quarne::test::threadCpuMs;
        auto start = threadCpuMs();
        auto* settings = zelk::settings::get();
        const auto read = 1.0e3 * (threadCpuMs() - start);
        const auto values = settings->getAllProperties().size();
        const auto favourites = juce::StringArray::fromLines (settings->getValue ("favourites")).joinIntoString (",");

        if (args.size() == 3)
        {
            juce::File (args[1]).create();
            if (! quarne::test::waitForStartFile (juce::File (args[2]), std::chrono::milliseconds (5)))
                return 3;
        }

        start = threadCpuMs();
        const auto saved = zelk::settings::modify ([] (juce::PropertiesFile& f) {
            auto list = juce::StringArray::fromLines (f.getValue ("favourites"));
            list.removeEmptyStrings();
            list.add ("U:New");
            f.setValue ("favourites", list.joinIntoString ("\n"));
        });
        const auto change = 1.0e3 * (threadCpuMs() - start);

        std::printf ("values=%d favourites=%s read-us=%.0f change-us=%.0f saved=%d\n", values,
                     favourites.toRawUTF8(), read, change, saved ? 1 : 0);
        std::fflush (stdout);
        zelk::settings::release();
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args[0] == "first-read" && (args.size() == 1 || args.size() == 3))
        return firstRead (args);
    return servicestest::runSharedFileWriter (args);
}
