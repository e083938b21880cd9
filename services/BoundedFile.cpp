#include "services/BoundedFile.h"

#include "services/SharedFiles.h"

#if JUCE_WINDOWS
 #include <filesystem>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace zelk::support
{
namespace
{
    FileBytes refused (const juce::String& why) { return { true, why, {} }; }

    juce::String tooLarge (juce::int64 maxBytes) { return "larger than " + juce::String (maxBytes) + " bytes"; }
}

#if JUCE_WINDOWS
// No pipes or endless devices live among a folder's files there; the cap
// still holds while the file grows.
FileBytes readBoundedFile (const juce::File& file, juce::int64 maxBytes)
{
    std::error_code error;
    const auto path = pathOf (file);
    const auto status = std::filesystem::status (path, error);
    if (file == juce::File() || ! std::filesystem::exists (status))
        return {};
    if (! std::filesystem::is_regular_file (status))
        return refused ("no regular file");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return refused ("could not be read");

    FileBytes read { true, {}, {} };
    if (in.readIntoMemoryBlock (read.bytes, (juce::ssize_t) maxBytes + 1) > (size_t) maxBytes)
        return refused (tooLarge (maxBytes));
    return read;
}
#else
FileBytes readBoundedFile (const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File())
        return {};

    // Looked at before it is opened, so that no device is ever opened...
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;
    if (::stat (path, &info) != 0)
        return errno == ENOENT ? FileBytes() : refused ("could not be read");
    if (! S_ISREG (info.st_mode))
        return refused ("no regular file");

    // ...and again once it is open, in case it was swapped meanwhile: opened
    // without waiting, a pipe does not block.
    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileBytes() : refused ("could not be read");

    const struct Closer { int fd; ~Closer() { ::close (fd); } } closer { fd };
    if (::fstat (fd, &info) != 0)
        return refused ("could not be read");
    if (! S_ISREG (info.st_mode))
        return refused ("no regular file");
    if (info.st_size > maxBytes)
        return refused (tooLarge (maxBytes));

    // One byte past the cap tells a file that grew meanwhile.
    FileBytes read { true, {}, {} };
    read.bytes.setSize ((size_t) info.st_size + 1);
    size_t got = 0;
    for (;;)
    {
        if (got == read.bytes.getSize())
        {
            if ((juce::int64) got > maxBytes)
                return refused (tooLarge (maxBytes));
            read.bytes.setSize ((size_t) juce::jmin ((juce::int64) got * 2, maxBytes + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (read.bytes.getData()) + got, read.bytes.getSize() - got);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return refused ("could not be read");
        }
        got += (size_t) n;
    }

    if ((juce::int64) got > maxBytes)
        return refused (tooLarge (maxBytes));
    read.bytes.setSize (got);
    return read;
}
#endif
}
