// Another process sharing the settings file and the log: see SharedFileWriter.h.
#include "SharedFileWriter.h"

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return servicestest::runSharedFileWriter (args);
}
