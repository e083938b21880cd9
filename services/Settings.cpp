#include "services/Settings.h"

#include "services/BoundedFile.h"
#include "services/BoundedXml.h"
#include "services/Log.h"
#include "services/SharedFiles.h"

#include <deque>
#include <filesystem>
#include <map>
#include <optional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace zelk::settings
{
    namespace
    {
        // Long enough for any other writer's read-modify-write; past it we
        // write anyway rather than drop the user's change.
        constexpr int kProcessLockWaitMs = 5000;

        struct Store
        {
            juce::CriticalSection lock; // guards making and deleting the object
            std::unique_ptr<juce::PropertiesFile> file;
            bool releaserMade = false;
        };

        Store& store()
        {
            static Store s;
            return s;
        }

        // The file lock lets no two holders in at once, but a thread of this
        // copy that waits for it should not poll beside another: they queue here.
        juce::CriticalSection& writerLock()
        {
            static juce::CriticalSection l;
            return l;
        }

        // Beside the settings file, so that processes using other settings
        // files (test runs with their own home folders) don't wait on each
        // other, and every copy of this code finds the same one.
        juce::File lockFile()
        {
            return folder().getChildFile (".settings.lock");
        }

        struct ProcessLockGuard
        {
            ProcessLockGuard() : lock (lockFile(), kProcessLockWaitMs)
            {
                if (! lock.isLocked())
                    support::writeLogLine ("Settings: the settings lock could not be taken; writing without it");
            }

            const support::ScopedFileLock lock;
        };

        // What tells that someone wrote the file since we last read or wrote
        // it. Whole seconds miss a rewrite of the same size within one, so
        // the time is taken to the finest unit; and as that clock moves in
        // ticks of milliseconds, also the inode where there is one: every
        // save writes a new file and renames it over the old one.
        struct Stamp
        {
            bool exists = false;
            juce::int64 modified = 0; // in the file system's finest unit
            juce::int64 size = 0;
            juce::uint64 node = 0;

            bool operator== (const Stamp&) const = default;
        };

       #if JUCE_WINDOWS
        Stamp stampOf (const juce::File& f)
        {
            std::error_code error;
            const auto path = support::pathOf (f);
            if (! std::filesystem::is_regular_file (path, error))
                return {};
            return { true, (juce::int64) std::filesystem::last_write_time (path, error).time_since_epoch().count(),
                     (juce::int64) std::filesystem::file_size (path, error) };
        }
       #else
        Stamp stampOf (const juce::File& f)
        {
            struct stat info;
            if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return {};
            return { true, (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec,
                     (juce::int64) info.st_size, (juce::uint64) info.st_ino };
        }
       #endif

        // The file as this process last read or wrote it; guarded by writerLock.
        std::optional<Stamp>& knownStamp()
        {
            static std::optional<Stamp> s;
            return s;
        }

        using Change = std::function<void (juce::PropertiesFile&)>;

        // This process's changes that are not on disk (a save failed). Each
        // fresh read of the file makes them again, in order, so that they
        // land on what other processes saved meanwhile rather than a stale
        // copy of the whole file winning. Guarded by writerLock.
        class Unsaved
        {
        public:
            bool isEmpty() const { return settled.empty() && changes.empty(); }

            void clear()
            {
                settled.clear();
                changes.clear();
            }

            // The change and the values it changed, from before to after.
            void add (Change change, const juce::StringPairArray& before, const juce::StringPairArray& after)
            {
                changes.push_back ({ std::move (change), differences (before, after) });

                // The oldest is kept as the values it left: nothing of ours is
                // lost, only its keys no longer merge with others' changes.
                if (changes.size() > (size_t) kMaxUnsavedChanges)
                {
                    settle (changes.front().effect);
                    changes.pop_front();
                }
            }

            // All of these values are ours to write back (a file found broken
            // lost them on disk); the changes that made them are in them.
            void keepAll (const juce::StringPairArray& values)
            {
                clear();
                settle (differences ({}, values));
            }

            // Makes them again on what the file holds now. On a copy that
            // saves nothing, so that the result is saved once, not at each
            // change. True when that changed any value.
            bool replayOn (juce::PropertiesFile& f) const
            {
                if (isEmpty())
                    return false;

                auto opts = options();
                opts.doNotSave = true;
                opts.millisecondsBeforeSaving = -1;
                juce::PropertiesFile copy (juce::File(), opts);
                copy.getAllProperties() = f.getAllProperties();

                for (const auto& [key, value] : settled)
                {
                    if (value)
                        copy.setValue (key, *value);
                    else
                        copy.removeValue (key);
                }

                for (const auto& c : changes)
                    c.change (copy);

                if (copy.getAllProperties() == f.getAllProperties())
                    return false;

                f.getAllProperties() = copy.getAllProperties();
                f.setNeedsToBeSaved (true);
                return true;
            }

        private:
            // Each key's new value, or none when it was removed.
            using Values = std::map<juce::String, std::optional<juce::String>>;

            static Values differences (const juce::StringPairArray& before, const juce::StringPairArray& after)
            {
                Values changed;
                for (int i = 0; i < after.size(); ++i)
                {
                    const auto& key = after.getAllKeys()[i];
                    const auto& value = after.getAllValues()[i];
                    if (! before.containsKey (key) || before[key] != value)
                        changed[key] = value;
                }

                for (const auto& key : before.getAllKeys())
                    if (! after.containsKey (key))
                        changed[key] = std::nullopt;
                return changed;
            }

            void settle (const Values& values)
            {
                for (const auto& [key, value] : values)
                    settled[key] = value;
            }

            struct Entry
            {
                Change change;
                Values effect;
            };

            Values settled; // older than every change
            std::deque<Entry> changes;
        };

        Unsaved& unsaved()
        {
            static Unsaved u;
            return u;
        }

        // Keeps an unreadable settings file beside the new one instead of
        // letting the next save overwrite what it held. What is at the path is
        // moved, never read nor copied: a link goes aside, not what it leads
        // to, and a pipe or a device is never opened. An empty file holds
        // nothing worth keeping.
        bool setAside (const juce::File& bad, const juce::String& why)
        {
            std::error_code error;
            const auto path = support::pathOf (bad);
            const auto status = std::filesystem::symlink_status (path, error);
            if (! std::filesystem::exists (status)
                || (std::filesystem::is_regular_file (status) && std::filesystem::file_size (path, error) == 0))
                return true;

            const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
            const auto kept = bad.getSiblingFile (bad.getFileNameWithoutExtension() + ".bad-" + stamp
                                                  + bad.getFileExtension())
                                 .getNonexistentSibling (false);

            std::filesystem::rename (path, support::pathOf (kept), error);
            if (! error)
            {
                support::writeLogLine ("Settings: " + bad.getFileName() + " could not be read (" + why + "); kept as "
                                       + kept.getFileName() + ", starting from defaults");
                return true;
            }

            support::writeLogLine ("Settings: " + bad.getFileName() + " could not be read (" + why
                                   + ") nor moved aside; settings stay in memory only");
            return false;
        }

        // Far more values than are ever stored (a dozen keys, and one for
        // each critical update announced), each an element of the file.
        constexpr int kMaxSettingsElements = 1024;

        // Each value has its name and its text: far fewer attributes in all
        // than a file within the byte cap could crowd in, each with a name
        // the framework pools.
        constexpr int kMaxSettingsAttributes = 4 * kMaxSettingsElements;

        // The settings file as read, once, through the gate.
        struct Contents
        {
            juce::String failure; // why it was refused; empty when read or not there
            std::unique_ptr<juce::XmlElement> xml;

            bool refused() const { return failure.isNotEmpty(); }
        };

        // Only a regular file within the byte cap is read (a pipe would block
        // us, a device never end), and its bytes reach the parser only when
        // they pass the bounded reader's checks (malformed UTF-8 can hang it,
        // and a file crowded with values or attributes stalls it).
        Contents readContents (const juce::File& f)
        {
            auto file = support::readBoundedFile (f, kMaxFileBytes);
            if (! file.wasRead())
                return { file.failure, nullptr };

            Contents c;
            c.xml = support::parseBoundedXml (file.bytes.getData(), file.bytes.getSize(), &c.failure,
                                              { .attributes = support::kMaxXmlAttributes,
                                                .elements = kMaxSettingsElements,
                                                .allAttributes = kMaxSettingsAttributes });
            if (c.xml != nullptr && ! c.xml->hasTagName ("PROPERTIES"))
            {
                c.xml.reset();
                c.failure = "no settings";
            }
            return c;
        }

        // The values are always those read through the gate: the framework
        // reads only from the file's name, and what is there by then may no
        // longer be what passed (another program may swap it at any time).
        // Taken as the framework's own reader takes them.
        void takeValues (juce::PropertiesFile& f, const Contents& contents)
        {
            auto& values = f.getAllProperties();
            values.clear();
            if (contents.xml == nullptr)
                return;

            for (auto* e : contents.xml->getChildWithTagNameIterator ("VALUE"))
            {
                const auto name = e->getStringAttribute ("name");
                if (name.isNotEmpty())
                    values.set (name, e->getFirstChildElement() != nullptr
                                          ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : e->getStringAttribute ("val"));
            }
        }

        std::unique_ptr<juce::PropertiesFile> makeFile()
        {
            // With no folder there is nothing to read, and reading makes no folder.
            std::optional<ProcessLockGuard> ipl;
            if (folder().isDirectory())
                ipl.emplace();

            auto opts = options();
            const auto path = opts.getDefaultFile();
            const auto contents = readContents (path);

            // Never write over a file we could not read. When it is still
            // there, start empty, in memory only.
            if (contents.refused() && ! setAside (path, contents.failure))
            {
                opts.doNotSave = true;
                return std::make_unique<juce::PropertiesFile> (juce::File(), opts);
            }

            // The framework has no way to take the bytes: it reads the file
            // itself as it is made (under the lock, so no writer of ours has
            // changed it), and its values give way to those read above.
            auto f = std::make_unique<juce::PropertiesFile> (opts);
            takeValues (*f, contents);
            return f;
        }

        // Picks up what other processes wrote since we last looked, with our
        // unsaved changes made again on top.
        void reloadFromDisk (juce::PropertiesFile& f)
        {
            // The settings of a process that could not move a bad file aside
            // live only in memory, as does a value set without modify() that
            // could not be written; a reload would lose them.
            if (f.getFile() == juce::File() || (f.needsToBeSaved() && unsaved().isEmpty()))
                return;

            const juce::ScopedLock values (f.getLock());
            const auto before = f.getAllProperties();

            // Taken before reading: a change that slips in between is read again next time.
            const auto stamp = stampOf (f.getFile());
            const auto contents = readContents (f.getFile());
            if (! contents.refused())
            {
                takeValues (f, contents);
                knownStamp() = stamp;

                // Saved at once, as every change is; once it is on disk (or the
                // file held it already) there is nothing left to make again.
                f.setNeedsToBeSaved (false);
                if (! unsaved().replayOn (f) || f.saveIfNeeded())
                    unsaved().clear();
                return;
            }

            // Someone left a broken file: keep it aside and write back what we had.
            setAside (f.getFile(), contents.failure);
            f.getAllProperties() = before;
            f.setNeedsToBeSaved (true);
            unsaved().keepAll (before);
        }

        struct Releaser : juce::DeletedAtShutdown
        {
            ~Releaser() override
            {
                release();
                const juce::ScopedLock sl (store().lock);
                store().releaserMade = false;
            }
        };
    }

    juce::PropertiesFile::Options options()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "settings";
        o.filenameSuffix = ".xml";
        o.folderName = juce::String ("Zelk DSP") + "/" + "QUARNE";
        o.osxLibrarySubFolder = "Application Support";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = 0;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.processLock = nullptr; // modify() takes the lock file around the whole read-modify-write
        return o;
    }

    juce::File file()
    {
        return options().getDefaultFile();
    }

    juce::File folder()
    {
        return file().getParentDirectory();
    }

    juce::PropertiesFile* get()
    {
        auto& s = store();
        const juce::ScopedLock sl (s.lock);

        if (s.file == nullptr)
            s.file = makeFile();

        if (! s.releaserMade && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            s.releaserMade = true;
            new Releaser();
        }

        return s.file.get();
    }

    bool modify (const std::function<void (juce::PropertiesFile&)>& change)
    {
        const juce::ScopedLock writer (writerLock());
        auto* f = get();
        support::makeFolder (folder()); // for the lock file
        const ProcessLockGuard ipl;

        reloadFromDisk (*f);

        const auto before = f->getAllProperties();
        if (change)
            change (*f);

        if (! f->saveIfNeeded())
        {
            // Settings kept in memory only are never read again: nothing to make again.
            if (change && f->getFile() != juce::File())
                unsaved().add (change, before, f->getAllProperties());
            return false;
        }

        unsaved().clear();
        if (ipl.lock.isLocked())
            knownStamp() = stampOf (f->getFile());
        return true;
    }

    void reloadIfChanged()
    {
        // A writer of this process is at it, or one of another process: it
        // reloads anyway, or we look again at the next read. Readers never wait.
        const juce::ScopedTryLock writer (writerLock());
        if (! writer.isLocked())
            return;

        auto* f = get();
        if (knownStamp() == stampOf (f->getFile()))
            return;

        const support::ScopedFileLock ipl (lockFile(), 0);
        if (ipl.isLocked())
            reloadFromDisk (*f);
    }

    void release()
    {
        const juce::ScopedLock writer (writerLock());
        auto& s = store();
        const juce::ScopedLock sl (s.lock);

        // What could not be saved goes onto what others saved, rather than
        // the last stale copy over it.
        if (s.file != nullptr && ! unsaved().isEmpty())
        {
            const ProcessLockGuard ipl;
            reloadFromDisk (*s.file);
        }

        s.file.reset(); // writes pending changes
        knownStamp().reset();
        unsaved().clear();
    }
}
