#pragma once

#include <chrono>

// The test machine may be small and busy (two cores shared with busy loops)
// and a sanitizer may run the code several times slower: a test waits for the
// work it needs, never for a time. These are the bounds such waits use.
namespace quarne::test
{
    // How long a wait for something the code does in its own time (a window,
    // a file, a callback, a thread's work) may take before the test calls it
    // stalled. Far above what it takes even there: it ends only a real stall.
    constexpr int kStallMs = 120'000;
    constexpr std::chrono::milliseconds kStall { kStallMs };

    // How long one call may run before a hang guard ends the process.
    constexpr std::chrono::seconds kHangLimit { 120 };
}
