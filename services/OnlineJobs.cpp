#include "services/OnlineJobs.h"

namespace zelk::online
{
    std::atomic<int> liveInstances { 0 };

    void releaseInstance()
    {
        --liveInstances;
    }
}
