#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// For files that other processes, and another copy of this code in the same
// process, write too: the VST3 and the CLAP plug-in in one host each carry
// their own copy.
namespace zelk::support
{
    // Makes the folder and its parents. True when the folder is there, also
    // when another writer made it at the same moment (which fails
    // juce::File::createDirectory).
    bool makeFolder (const juce::File& folder);

    // An exclusive lock on a lock file, held for the object's lifetime. It
    // excludes other processes, other threads and, unlike
    // juce::InterProcessLock (whose POSIX record locks belong to the whole
    // process), another copy of this code in the same process.
    class ScopedFileLock
    {
    public:
        // Waits up to timeoutMs (0: one try). Makes the file when it is
        // missing, but not its folder.
        ScopedFileLock (const juce::File& lockFile, int timeoutMs);
        ~ScopedFileLock();

        // False when the wait ran out or the file could not be opened.
        bool isLocked() const noexcept { return locked; }

    private:
       #if JUCE_WINDOWS
        // A named mutex there, which threads hold: it excludes the other copy too.
        std::unique_ptr<juce::InterProcessLock> lock;
       #else
        int fd = -1;
       #endif
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
    };
}
