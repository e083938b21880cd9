#include "services/Settings.h"

#include "services/BoundedXml.h"
#include "services/Log.h"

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

        // The inter-process lock lets every thread of its own process in at
        // once, so writers of this process also queue here.
        juce::CriticalSection& writerLock()
        {
            static juce::CriticalSection l;
            return l;
        }

        // Named after the file, so that processes using other settings files
        // (test runs with their own home folders) don't wait on each other.
        juce::InterProcessLock& processLock()
        {
            static juce::InterProcessLock l ("ZelkDSP-QUARNE-settings-"
                                             + juce::String::toHexString (file().getFullPathName().hashCode64()));
            return l;
        }

        struct ProcessLockGuard
        {
            ProcessLockGuard() : locked (processLock().enter (kProcessLockWaitMs))
            {
                if (! locked)
                    support::writeLogLine ("Settings: another process kept the settings lock; writing without it");
            }

            ~ProcessLockGuard()
            {
                if (locked)
                    processLock().exit();
            }

            const bool locked;
        };

        // Keeps an unreadable settings file beside the new one instead of
        // letting the next save overwrite what it held. An empty file holds
        // nothing worth keeping.
        bool setAside (const juce::File& bad)
        {
            if (! bad.exists() || bad.getSize() == 0)
                return true;

            const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
            const auto kept = bad.getSiblingFile (bad.getFileNameWithoutExtension() + ".bad-" + stamp
                                                  + bad.getFileExtension())
                                 .getNonexistentSibling (false);

            if (bad.moveFileTo (kept))
            {
                support::writeLogLine ("Settings: " + bad.getFileName() + " could not be read; kept as "
                                       + kept.getFileName() + ", starting from defaults");
                return true;
            }

            support::writeLogLine ("Settings: " + bad.getFileName()
                                   + " could not be read nor moved aside; settings stay in memory only");
            return false;
        }

        // The framework reads the file itself: it gets to only when the bytes
        // pass the bounded reader's checks (malformed UTF-8 can hang it).
        bool isSafeToRead (const juce::File& f)
        {
            juce::MemoryBlock bytes;
            if (! f.existsAsFile() || ! f.loadFileAsData (bytes))
                return true; // nothing there, or unreadable: the framework copes

            return support::checkXmlBytes (bytes.getData(), bytes.getSize()).isEmpty();
        }

        std::unique_ptr<juce::PropertiesFile> makeFile()
        {
            const ProcessLockGuard ipl;
            auto opts = options();
            const auto path = opts.getDefaultFile();

            std::unique_ptr<juce::PropertiesFile> f;
            if (isSafeToRead (path))
                f = std::make_unique<juce::PropertiesFile> (opts);

            if (f == nullptr || ! f->isValidFile())
            {
                // Never write over a file we could not read.
                if (setAside (path))
                    return std::make_unique<juce::PropertiesFile> (opts);

                // The bad file is still there: start empty, in memory only.
                opts.doNotSave = true;
                f = std::make_unique<juce::PropertiesFile> (juce::File(), opts);
            }

            return f;
        }

        // Picks up what other processes wrote since we last looked.
        void reloadFromDisk (juce::PropertiesFile& f)
        {
            // A change that could not be written lives only in memory, as do
            // the settings of a process that could not move a bad file aside;
            // a reload would lose them.
            if (f.needsToBeSaved() || f.getFile() == juce::File())
                return;

            const juce::ScopedLock values (f.getLock());
            const auto before = f.getAllProperties();
            f.getAllProperties().clear();

            if (isSafeToRead (f.getFile()) && f.reload())
                return;

            // Someone left a broken file: keep it aside and write back what we had.
            setAside (f.getFile());
            f.getAllProperties() = before;
            f.setNeedsToBeSaved (true);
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
        o.processLock = nullptr; // modify() takes it around the whole read-modify-write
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
        const ProcessLockGuard ipl;

        reloadFromDisk (*f);

        if (change)
            change (*f);

        return f->saveIfNeeded();
    }

    void release()
    {
        const juce::ScopedLock writer (writerLock());
        auto& s = store();
        const juce::ScopedLock sl (s.lock);
        s.file.reset(); // writes pending changes
    }
}
