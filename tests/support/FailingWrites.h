#pragma once

#include <csignal>
#include <sys/resource.h>

// For the object's lifetime every write into a file of this process fails, as
// on a full disk or in a folder turned read-only; unlike permissions this
// holds for root too. Reading, making files and renaming still work. Only for
// a test that runs nothing else meanwhile, and starts no other process (it
// would inherit the limit).
namespace quarne::test
{
    class ScopedFailingWrites
    {
    public:
        ScopedFailingWrites()
        {
            // Past the limit the write fails rather than the signal end the process.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            ::getrlimit (RLIMIT_FSIZE, &previous);
            auto none = previous;
            none.rlim_cur = 0; // any larger limit lets a write through in part
            ::setrlimit (RLIMIT_FSIZE, &none);
        }

        ~ScopedFailingWrites()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        ScopedFailingWrites (const ScopedFailingWrites&) = delete;
        ScopedFailingWrites& operator= (const ScopedFailingWrites&) = delete;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
}
