#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Runs several writers of the shared files at once (see SharedFileWriter.h):
// as other processes, or on threads in two copies of the code loaded into
// this process (writer i in copy i % 2), as two plug-in formats in one host.
namespace servicestest
{
    enum class WriterPlace { processes, copies };

    const char* toString (WriterPlace place);

    // Each writer gets its arguments and the start file; all start together
    // when every one is ready. Adds a test failure when one fails.
    void runWritersTogether (WriterPlace place, const std::vector<juce::StringArray>& writers);
}
