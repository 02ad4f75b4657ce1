// The wall clock in whole milliseconds, and the paced wait that sets the beat
// of both workers. Both run on the worker threads.
#pragma once

#include <cstdint>

#include "platform/desktop_platform.h"

// Milliseconds since 1970-01-01 00:00:00 UTC, from the system clock.
std::int64_t EpochMillis();

// The system clock as a file time (100-ns units since 1601): the precise
// routine where the system has it, else the one that moves by clock ticks.
std::int64_t SystemFileTime();

// The conversion EpochMillis applies to a file time (100-ns units since 1601),
// in double arithmetic with truncation toward zero at each integer step.
std::int64_t EpochMillisFromFileTime(std::int64_t fileTime);

// The paced wait of a worker's loop: one waitable timer for the thread's
// whole loop, armed afresh for each wait (making one per wait would cost a
// trip to the system's server each time).
class PaceTimer {
public:
    PaceTimer();  // without a timer, each wait sleeps instead
    PaceTimer(const PaceTimer&) = delete;
    PaceTimer& operator=(const PaceTimer&) = delete;

    // Blocks for ms milliseconds while dispatching the calling thread's
    // messages as they arrive; the deadline is fixed when the wait starts.
    // WM_QUIT is left in the queue. With a wake event, the wait also ends as
    // soon as that event is signalled.
    void Wait(std::int32_t ms, platform::Handle wake = nullptr);

private:
    platform::OwnedHandle timer_;
};

// Milliseconds from now to the next turn on a grid of the wall clock: turns
// fall offsetMs after each multiple of paceMs. Never less than a fifth of a
// pace, so that a turn that woke a little early or late is not followed at
// once by another. Threads on the same grid keep their turns in a fixed
// order, however long each turn takes.
std::int32_t MillisToNextTurn(std::int32_t paceMs, std::int32_t offsetMs);
