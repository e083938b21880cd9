#pragma once

#include "HangGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs a call first in a child process of the test: a crash there (a parser
// whose stack overflows on a hostile document) fails the case by name, where
// in the test's own process it would end the whole run without saying which
// case it was. A hang ends the child as timedCall ends a process. Only that
// the call came back is learnt there; what it did is checked when the caller,
// told that it came back, makes the call again in its own process.
namespace quarne::test
{
    template <typename Fn>
    bool survivesInChild (Fn&& fn, const std::string& what, std::chrono::milliseconds hangLimit = kHangLimit)
    {
        std::fflush (nullptr);
        const auto child = fork();
        if (child == 0)
        {
            timedCall (fn, what, hangLimit);
            std::_Exit (0);
        }

        int status = 0;
        auto waited = child;
        while (child > 0 && (waited = waitpid (child, &status, 0)) < 0 && errno == EINTR)
        {
        }

        if (child < 0 || waited != child)
        {
            ADD_FAILURE() << what << ": no child process to try it in";
            return false;
        }
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            return true;

        ADD_FAILURE() << what << (WIFSIGNALED (status) ? ": crashed, signal " + std::to_string (WTERMSIG (status))
                                                       : ": its process ended with code " + std::to_string (WEXITSTATUS (status)));
        return false;
    }
}
