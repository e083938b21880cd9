#include "services/SharedFiles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace zelk::support
{
bool makeFolder (const juce::File& folder)
{
    // The standard library takes a folder that appears meanwhile as made.
    std::error_code error;
    std::filesystem::create_directories (std::filesystem::path (folder.getFullPathName().toWideCharPointer()), error);
    return folder.isDirectory();
}

#if JUCE_WINDOWS
ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
    : lock (std::make_unique<juce::InterProcessLock> ("ZelkDSP-QUARNE-"
                                                      + juce::String::toHexString (lockFile.getFullPathName().hashCode64())))
{
    locked = lock->enter (std::max (0, timeoutMs));
}

ScopedFileLock::~ScopedFileLock()
{
    if (locked)
        lock->exit();
}
#else
ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
{
    // flock belongs to this open file description, so every holder opens the
    // file on its own.
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    // flock cannot wait with a time-out: try, then pause a little longer each time.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds (std::max (0, timeoutMs));
    auto pause = microseconds (50);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }

        if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() >= deadline)
            return;

        std::this_thread::sleep_for (pause);
        pause = std::min (pause * 2, microseconds (2000));
    }
}

ScopedFileLock::~ScopedFileLock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}
#endif
}
