#pragma once

#include <juce_core/juce_core.h>

// What another writer of the shared files does: another process (the writer
// executable) or another copy of the code in this process (the writer
// library, loaded twice). Arguments:
//   settings TAG COUNT [GO]      appends TAG-0, TAG-1 ... to "favourites", one change at a time
//   log TAG COUNT BYTES [GO]     writes COUNT log lines "TAG #i ..." of BYTES bytes each
// With GO, it starts when that file exists, so that writers start together.
// Returns 0 when it did its work.
namespace servicestest
{
    int runSharedFileWriter (const juce::StringArray& args);

    // The message of a log writer's line i: with the time stamp (20 bytes)
    // and the line feed, a line of lineBytes bytes.
    juce::String writerLogMessage (const juce::String& tag, int i, int lineBytes);
}
