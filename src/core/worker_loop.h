// The lifetime of a worker's loop. Workers turn until the program ends; at exit
// the UI thread asks them to stop and waits, within a bound, until each has
// left its loop, so that nothing is released while a worker still uses it.
#pragma once

#include <cstdint>

#include "platform/desktop_platform.h"

// Both workers turn on one 50 ms grid of the wall clock, the presenter 10 ms
// after the tracker, so that a record the tracker queues at its turn is
// shown at the presenter's next one; each also has a wake event that ends
// its wait at once (the system's focus events for the tracker, a queued
// record for the presenter).
constexpr std::int32_t kWorkerPaceMs = 50;
constexpr std::int32_t kTrackerTurnOffsetMs = 0;
constexpr std::int32_t kPresenterTurnOffsetMs = 10;

class WorkerLoop;

// A worker's turns, inside its admitted loop: turn() until the program asks
// workers to stop, each followed by a wait until the worker's next turn on
// the grid, dispatching its messages; a signalled wake event ends the wait
// early for one more turn.
void RunWorkerTurns(const WorkerLoop& loop, void (*turn)(), std::int32_t turnOffsetMs,
                    platform::Handle wake = nullptr);

// Held by a worker for as long as it loops. A worker touches nothing shared
// (the focus data, the window) before its loop has admitted it, nor after it
// has left: a worker that starts late, after the stop, is never admitted.
class WorkerLoop {
public:
    WorkerLoop();   // a worker that starts after the stop request never loops
    ~WorkerLoop();  // marks the worker as out of its loop
    WorkerLoop(const WorkerLoop&) = delete;
    WorkerLoop& operator=(const WorkerLoop&) = delete;

    bool Continue() const;  // false once the program has asked workers to stop

private:
    bool entered_;
};

// Asks every worker to leave its loop and waits up to boundMs for all to have
// left, answering messages sent to the calling thread meanwhile. True when
// none is left in a loop; false when one did not come to rest.
bool StopWorkers(int boundMs);
