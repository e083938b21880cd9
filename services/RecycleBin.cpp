#include "services/RecycleBin.h"

#include "services/SharedFiles.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace zelk::support
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The freedesktop.org trash, as file managers read and restore it.
    constexpr const char* kInfoExtension = ".trashinfo";
    constexpr int kMaxFileNameBytes = 255;

    // Names tried in the bin: "Name.ext", "Name (2).ext" and so on.
    constexpr int kMaxNameTries = 10000;

    juce::File trashFolder()
    {
        // A relative path in the variable does not count.
        const auto* dataHome = std::getenv ("XDG_DATA_HOME");
        const auto path = dataHome != nullptr ? juce::String::fromUTF8 (dataHome) : juce::String();
        const auto data = path.startsWithChar ('/') ? juce::File (path) : juce::File ("~/.local/share");
        return data.getChildFile ("Trash");
    }

    // The bin's folders are the user's own.
    bool makePrivateFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;
        if (! makeFolder (folder.getParentDirectory()))
            return false;
        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
    }

    int utf8Bytes (const juce::String& s) { return (int) s.getNumBytesAsUTF8(); }

    // The n-th name tried for a file, short enough that its info file's name
    // fits too.
    juce::String binName (const juce::String& fileName, int n)
    {
        const auto dot = fileName.lastIndexOfChar ('.');
        const bool hasExtension = dot > 0 && fileName.length() - dot <= 16;
        auto stem = hasExtension ? fileName.substring (0, dot) : fileName;
        const auto tail = (n > 1 ? " (" + juce::String (n) + ")" : juce::String())
                          + (hasExtension ? fileName.substring (dot) : juce::String());

        const auto room = kMaxFileNameBytes - utf8Bytes (tail + kInfoExtension);
        while (utf8Bytes (stem) > room)
            stem = stem.dropLastCharacters (1);
        return stem + tail;
    }

    juce::String infoText (const juce::File& file)
    {
        juce::StringArray parts;
        parts.addTokens (file.getFullPathName(), "/", {});
        for (auto& part : parts)
            part = juce::URL::addEscapeChars (part, true);

        return "[Trash Info]\nPath=" + parts.joinIntoString ("/")
               + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    }

    bool writeAndClose (int fd, const juce::String& text)
    {
        auto* out = ::fdopen (fd, "w");
        if (out == nullptr)
        {
            ::close (fd);
            return false;
        }
        const bool written = std::fputs (text.toRawUTF8(), out) >= 0;
        return ::fclose (out) == 0 && written;
    }

    bool moveToTrash (const juce::File& file)
    {
        const auto trash = trashFolder();
        const auto files = trash.getChildFile ("files");
        const auto info = trash.getChildFile ("info");
        if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
            return false;

        const auto text = infoText (file);
        for (int n = 1; n <= kMaxNameTries; ++n)
        {
            const auto name = binName (file.getFileName(), n);
            const auto infoPath = info.getFullPathName() + "/" + name + kInfoExtension;
            const auto target = files.getFullPathName() + "/" + name;

            // The info file, made only where none is, holds the name against
            // every other program that trashes by the same rules.
            const auto fd = ::open (infoPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
            {
                if (errno == EEXIST)
                    continue;
                return false;
            }

            struct stat existing;
            const auto lookedUp = ::lstat (target.toRawUTF8(), &existing);
            if (lookedUp == 0 || errno != ENOENT)
            {
                const bool taken = lookedUp == 0;
                ::close (fd);
                ::unlink (infoPath.toRawUTF8());
                if (taken)
                    continue;
                return false;
            }

            // A plain rename: across file systems it fails rather than copy,
            // and the file stays where it was.
            if (! writeAndClose (fd, text) || ::rename (file.getFullPathName().toRawUTF8(), target.toRawUTF8()) != 0)
            {
                ::unlink (infoPath.toRawUTF8());
                return false;
            }
            return true;
        }
        return false;
    }
}
#endif

bool moveToRecycleBin (const juce::File& file)
{
    if (! file.exists())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return moveToTrash (file);
   #else
    return file.moveToTrash() && ! file.exists();
   #endif
}
}
