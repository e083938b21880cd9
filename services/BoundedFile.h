#pragma once

#include <juce_core/juce_core.h>

// Files from outside (preset files chosen from anywhere, the settings file
// that any program may have replaced) are read through here. Only a regular
// file is read, and no further than a cap: a pipe blocks its reader until
// someone writes to it, a device such as /dev/zero never ends, and a file may
// grow, or be swapped for either, while it is read. The file is judged as it
// was opened (without waiting, so that a pipe swapped in cannot block), not
// by its name beforehand.
namespace zelk::support
{
    struct FileBytes
    {
        // Something is at the path (a link that leads nowhere is nothing).
        bool found = false;

        // Why the bytes were not read ("no regular file", "larger than N
        // bytes", "could not be read"); empty when they were, or when
        // nothing was found.
        juce::String failure;

        juce::MemoryBlock bytes;

        bool wasRead() const noexcept { return found && failure.isEmpty(); }
    };

    // The bytes of the file (links followed) when it is a regular file of at
    // most maxBytes bytes.
    FileBytes readBoundedFile (const juce::File& file, juce::int64 maxBytes);
}
