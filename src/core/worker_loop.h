// The lifetime of a worker's loop. Workers turn until the program ends; at exit
// the UI thread asks them to stop and waits, within a bound, until each has
// left its loop, so that nothing is released while a worker still uses it.
#pragma once

#include <cstdint>

#include "platform/desktop_platform.h"

// Both workers turn on one 50 ms grid of the wall clock, the presenter 10 ms
// after the tracker. (Each waiting 50 ms after its own turn, their turns would
// keep whatever phase they started with, often the presenter's just before
// the tracker's.) The presenter is also woken by each record queued, since a
// tracker's turn that the machine delays would still miss its turn.
constexpr std::int32_t kWorkerPaceMs = 50;
constexpr std::int32_t kTrackerTurnOffsetMs = 0;
constexpr std::int32_t kPresenterTurnOffsetMs = 10;

// A worker's loop: turn() until the program asks workers to stop, then each
// wait until the worker's next turn on the grid, dispatching its messages;
// a signalled wake event ends the wait early for one more turn.
void RunWorkerTurns(void (*turn)(), std::int32_t turnOffsetMs, platform::Handle wake = nullptr);

// Held by a worker for as long as it loops.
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
