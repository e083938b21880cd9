#include "services/SharedFiles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace zelk::support
{
std::filesystem::path pathOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.getFullPathName().toWideCharPointer();
   #else
    return file.getFullPathName().toStdString();   // the bytes of the name, UTF-8
   #endif
}

bool makeFolder (const juce::File& folder)
{
    // The standard library takes a folder that appears meanwhile as made.
    std::error_code error;
    std::filesystem::create_directories (pathOf (folder), error);
    return folder.isDirectory();
}

#if JUCE_WINDOWS
MoveResult moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    // Without MOVEFILE_REPLACE_EXISTING nothing is replaced, and without
    // MOVEFILE_COPY_ALLOWED nothing is copied. A change of case only is a
    // rename of the file itself there.
    if (::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0))
        return MoveResult::moved;

    const auto error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::targetExists : MoveResult::failed;
}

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
namespace
{
    // A rename that fails with EEXIST rather than replace; -1 with EINVAL or
    // ENOSYS where the file system or the kernel cannot.
    int renameNoReplace (const char* from, const char* to)
    {
       #if JUCE_LINUX && defined (RENAME_NOREPLACE)
        return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
       #elif JUCE_LINUX && defined (SYS_renameat2)
        return (int) ::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */);
       #else
        juce::ignoreUnused (from, to);
        errno = ENOSYS;
        return -1;
       #endif
    }

    bool isSameFile (const char* a, const char* b)
    {
        struct stat first {}, second {};
        return ::lstat (a, &first) == 0 && ::lstat (b, &second) == 0
            && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
}

MoveResult moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName();
    const auto target = to.getFullPathName();
    const auto* s = source.toRawUTF8();
    const auto* t = target.toRawUTF8();

    if (renameNoReplace (s, t) == 0)
        return MoveResult::moved;

    // Where that is refused, a second name, which is made only where no
    // other is, and then the old name goes.
    if (errno == EINVAL || errno == ENOSYS)
    {
        if (::link (s, t) == 0)
        {
            if (::unlink (s) == 0)
                return MoveResult::moved;
            ::unlink (t);
            return MoveResult::failed;
        }
    }

    if (errno != EEXIST)
        return MoveResult::failed;

    // Where names ignore case, what holds a name that differs only in case
    // is the file itself.
    if (from.getParentDirectory() == to.getParentDirectory() && from.getFileName().equalsIgnoreCase (to.getFileName())
        && isSameFile (s, t))
        return ::rename (s, t) == 0 ? MoveResult::moved : MoveResult::failed;

    return MoveResult::targetExists;
}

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
