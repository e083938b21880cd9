// Another copy of the settings and log code in the test process, as the VST3
// and the CLAP plug-in are in one host: the test loads this library twice,
// from copies under different names, and runs writers in each.
#include "SharedFileWriter.h"

extern "C" __attribute__ ((visibility ("default"))) int quarneRunSharedFileWriter (int argc, const char* const* argv)
{
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return servicestest::runSharedFileWriter (args);
}
