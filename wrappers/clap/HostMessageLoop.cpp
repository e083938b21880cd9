#include "HostMessageLoop.h"

#include "kit/WindowEvents.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace juce
{
// Defined by JUCE's Linux message loop; no public header declares it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace quarne::clap
{
namespace
{
    // Fast enough for JUCE's 33 ms timers and the 2 ms waits of a fade; the
    // host may round it up.
    constexpr std::uint32_t kTimerOnlyPeriodMs = 10;
    // With descriptors the host wakes us at once; the timer only catches
    // descriptors that JUCE opened after we registered ours.
    constexpr std::uint32_t kFdResyncPeriodMs = 100;

    template <typename Ext>
    const Ext* hostExtension (const clapabi::Host& host, const char* id)
    {
        return host.get_extension != nullptr ? static_cast<const Ext*> (host.get_extension (&host, id)) : nullptr;
    }
}

HostMessageLoop::HostMessageLoop (const clapabi::Host& h)
    : host (h)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    hostFds = hostExtension<clapabi::HostPosixFdSupport> (host, clapabi::kExtPosixFdSupport);
    if (hostFds != nullptr && (hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr))
        hostFds = nullptr;

    hostTimers = hostExtension<clapabi::HostTimerSupport> (host, clapabi::kExtTimerSupport);
    if (hostTimers != nullptr && (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;

    if (hostFds != nullptr)
        syncFds();

    if (hostTimers != nullptr)
    {
        clapabi::Id id = clapabi::kInvalidId;
        if (hostTimers->register_timer (&host, hostFds != nullptr ? kFdResyncPeriodMs : kTimerOnlyPeriodMs, &id))
            timerId = id;
    }

    if (hostFds == nullptr && timerId == clapabi::kInvalidId && host.request_callback != nullptr)
        watcher = std::thread ([this] { watch(); });
}

HostMessageLoop::~HostMessageLoop()
{
    if (watcher.joinable())
    {
        {
            const std::lock_guard lock (watchLock);
            stopWatching = true;
        }
        watchWake.notify_all();
        watcher.join();
    }

    if (timerId != clapabi::kInvalidId)
        hostTimers->unregister_timer (&host, timerId);

    if (hostFds != nullptr)
        for (auto fd : registeredFds)
            hostFds->unregister_fd (&host, fd);
}

void HostMessageLoop::dispatchPending()
{
    // A message callback may call back into the host, which may call us again.
    static bool dispatching = false;

    if (dispatching)
        return;

    dispatching = true;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Bounded, so that a message that keeps posting itself cannot hang the host.
    for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }

    // A repaint may have read the display's events into its client library's
    // queue: the connection then stays quiet, and no descriptor says they wait.
    zelk::handleQueuedWindowEvents();

    dispatching = false;
}

void HostMessageLoop::onTimer (clapabi::Id id)
{
    if (id != timerId)
        return;

    if (hostFds != nullptr)
        syncFds();

    dispatchPending();
}

void HostMessageLoop::onFd (int fd, std::uint32_t)
{
    if (std::find (registeredFds.begin(), registeredFds.end(), fd) == registeredFds.end())
        return;

    dispatchPending();
    syncFds();
}

void HostMessageLoop::onMainThread()
{
    if (! watcher.joinable())
        return;

    {
        const std::lock_guard lock (watchLock);
        callbackPending = false;
    }

    dispatchPending();
    watchWake.notify_all();
}

void HostMessageLoop::syncFds()
{
    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (wanted.begin(), wanted.end());

    if (wanted == registeredFds)
        return;

    for (auto fd : registeredFds)
        if (! std::binary_search (wanted.begin(), wanted.end(), fd))
            hostFds->unregister_fd (&host, fd);

    std::vector<int> kept;
    for (auto fd : wanted)
    {
        const bool known = std::binary_search (registeredFds.begin(), registeredFds.end(), fd);
        if (known || hostFds->register_fd (&host, fd, clapabi::kFdRead | clapabi::kFdError))
            kept.push_back (fd);
    }

    registeredFds = std::move (kept);
}

void HostMessageLoop::watch()
{
    using namespace std::chrono_literals;
    std::vector<pollfd> fds;

    for (;;)
    {
        {
            // One request at a time: wait until the main thread has dispatched.
            std::unique_lock lock (watchLock);
            watchWake.wait_for (lock, 200ms, [this] { return stopWatching || ! callbackPending; });

            if (stopWatching)
                return;

            if (callbackPending)
                continue;
        }

        fds.clear();
        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back ({ fd, POLLIN, 0 });

        if (fds.empty() || ::poll (fds.data(), static_cast<nfds_t> (fds.size()), 50) <= 0)
        {
            // Nothing to watch yet, or nothing ready: look again shortly.
            std::unique_lock lock (watchLock);
            if (watchWake.wait_for (lock, fds.empty() ? 50ms : 0ms, [this] { return stopWatching; }))
                return;
            continue;
        }

        {
            const std::lock_guard lock (watchLock);
            if (stopWatching)
                return;
            callbackPending = true;
        }

        host.request_callback (&host);
    }
}
} // namespace quarne::clap
