#pragma once

#include <atomic>

namespace zelk::online
{
    // Live plug-in instances in this process; the last one to go stops the
    // background job threads.
    extern std::atomic<int> liveInstances;

    void releaseInstance();
}
