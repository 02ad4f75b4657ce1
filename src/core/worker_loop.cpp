#include "core/worker_loop.h"

#include <atomic>
#include <mutex>

#include "core/clock.h"
#include "platform/desktop_platform.h"

namespace {
// Never destroyed before the workers: the process ends with them still alive.
std::mutex g_lock;
int g_inLoop = 0;
std::atomic<bool> g_stopRequested{false};

bool AllWorkersLeft() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_inLoop == 0;
}
}  // namespace

WorkerLoop::WorkerLoop() {
    std::lock_guard<std::mutex> hold(g_lock);
    entered_ = !g_stopRequested.load();
    if (entered_) ++g_inLoop;
}

WorkerLoop::~WorkerLoop() {
    if (!entered_) return;
    std::lock_guard<std::mutex> hold(g_lock);
    --g_inLoop;
}

bool WorkerLoop::Continue() const { return entered_ && !g_stopRequested.load(); }

bool StopWorkers(int boundMs) {
    g_stopRequested.store(true);
    // A worker's turn may be waiting on this thread (a window's title is read
    // by a message sent to the thread that owns the window): keep answering.
    return platform::WaitServingSentMessages(AllWorkersLeft, boundMs);
}

void RunWorkerTurns(const WorkerLoop& loop, void (*turn)(), std::int32_t turnOffsetMs, platform::Handle wake) {
    PaceTimer pace;
    while (loop.Continue()) {
        turn();
        pace.Wait(MillisToNextTurn(kWorkerPaceMs, turnOffsetMs), wake);
    }
}
