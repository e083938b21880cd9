#pragma once

#include "ClapAbi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quarne::clap
{
// Runs JUCE's message queue on the host's main thread.
//
// On Linux nothing dispatches JUCE's messages inside a plug-in unless someone
// asks: the host's main thread becomes JUCE's message thread and this class
// makes the host call us back there. It uses, in order of preference:
//  - the host's posix-fd support: JUCE's own descriptors (its message queue
//    among them) are watched by the host, which calls onFd when one is ready;
//  - the host's timer support: onTimer dispatches whatever is pending;
//  - neither: a small watcher thread polls JUCE's descriptors and asks the
//    host for a main-thread callback (request_callback) when one is ready.
// Every member except the watcher runs on the host's main thread.
class HostMessageLoop
{
public:
    explicit HostMessageLoop (const clapabi::Host& host);
    ~HostMessageLoop();

    // Plug-in callbacks, main thread.
    void onTimer (clapabi::Id timerId);
    void onFd (int fd, std::uint32_t flags);
    void onMainThread();

    // Dispatches every message waiting in JUCE's queue on the calling thread,
    // which must be the host's main thread.
    static void dispatchPending();

    HostMessageLoop (const HostMessageLoop&) = delete;
    HostMessageLoop& operator= (const HostMessageLoop&) = delete;

private:
    void syncFds();
    void watch();

    const clapabi::Host& host;
    const clapabi::HostTimerSupport* hostTimers = nullptr;
    const clapabi::HostPosixFdSupport* hostFds = nullptr;
    clapabi::Id timerId = clapabi::kInvalidId;
    std::vector<int> registeredFds;

    std::thread watcher;
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool callbackPending = false;
    bool stopWatching = false;
};
} // namespace quarne::clap
