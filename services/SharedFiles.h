#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <memory>

// For files that other processes, and another copy of this code in the same
// process, write too: the VST3 and the CLAP plug-in in one host each carry
// their own copy.
namespace zelk::support
{
    // The file's path as the standard library takes it, whatever characters
    // its name holds.
    std::filesystem::path pathOf (const juce::File& file);

    // Makes the folder and its parents. True when the folder is there, also
    // when another writer made it at the same moment (which fails
    // juce::File::createDirectory).
    bool makeFolder (const juce::File& folder);

    enum class MoveResult
    {
        moved,
        targetExists, // something is there under the new name: nothing moved
        failed        // nothing moved
    };

    // Gives a file a new path in one step, never replacing anything there,
    // not even a file that appears there meanwhile, and never by copying: a
    // move the file system cannot make so (to another drive, say) fails, and
    // the file stays where it was. Where names ignore case, a change of case
    // only moves the file onto itself and succeeds.
    MoveResult moveWithoutReplacing (const juce::File& from, const juce::File& to);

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
