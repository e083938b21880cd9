/*
 * Replaces malloc, calloc, realloc, free, pthread_mutex_lock and the global new and delete
 * operators. The replacements forward to glibc's internal allocator functions or to the next
 * pthread_mutex_lock. While the calling thread's probe is armed, they count allocations and locks
 * in thread-local counters. A probe zeroes the counts and arms when it is built, and disarms when
 * it is destroyed; counts() returns a copy. Under sanitizers, none of this is replaced and the
 * probe reports zeros.
 */
#include "AudioThreadProbe.h"

#include <cstdlib>
#include <new>
#include <dlfcn.h>
#include <pthread.h>

#if ! (defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__))

extern "C"
{
    // glibc's internal entry points reach the real allocator without going through the
    // replacements below.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
}

namespace
{
    using MutexLock = int (*) (pthread_mutex_t*);

    // Resolved before main, so that the lookup never runs on a probed thread.
    const MutexLock realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    // Being thread-local, both the flag and the counts cover only the thread that built the probe.
    thread_local bool armed = false;
    thread_local quarne::test::ProbeCounts current;

    void noteAllocation() noexcept
    {
        if (armed)
            ++current.allocations;
    }
}

namespace quarne::test
{
    AudioThreadProbe::AudioThreadProbe() { current = {}; armed = true; }
    AudioThreadProbe::~AudioThreadProbe() { armed = false; }
    ProbeCounts AudioThreadProbe::counts() const { return current; }
}

extern "C"
{
    void* malloc (size_t n) { noteAllocation(); return __libc_malloc (n); }
    void* calloc (size_t n, size_t s) { noteAllocation(); return __libc_calloc (n, s); }
    void* realloc (void* p, size_t n) { noteAllocation(); return __libc_realloc (p, n); }
    // Freeing is not counted; only allocations are.
    void free (void* p) { __libc_free (p); }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (armed)
            ++current.locks;
        // Looks the function up on the spot if a lock is taken before the static initializer above
        // has run.
        auto lock = realMutexLock != nullptr ? realMutexLock
                                             : reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return lock (m);
    }
}

void* operator new (std::size_t n)
{
    noteAllocation();
    // A zero-size request asks for one byte. Failure throws bad_alloc, as a replaceable operator
    // new must.
    if (auto* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

// Goes through operator new, so an array allocation counts once.
void* operator new[] (std::size_t n) { return operator new (n); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }

#else

namespace quarne::test
{
    AudioThreadProbe::AudioThreadProbe() {}
    AudioThreadProbe::~AudioThreadProbe() {}
    ProbeCounts AudioThreadProbe::counts() const { return {}; }
}

#endif
