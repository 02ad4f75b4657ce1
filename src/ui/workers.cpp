#include "ui/workers.h"

#include <cstdint>

#include "core/focus_tracker.h"
#include "core/worker_loop.h"
#include "platform/win32_api.h"
#include "support/test_hooks.h"

namespace {

// How long the end waits for both workers to leave their loops: a turn and a
// 50 ms wait take far less, unless the machine stalls.
constexpr int kWorkerRestBoundMs = 2000;

// The tracker runs above every thread of normal and above-normal priority: a
// window that holds the foreground for a few milliseconds is seen only if
// the tracker's look runs while it holds it, and a busy machine (an
// installer starting, CPU-bound at above-normal priority on every core)
// would keep a normal tracker waiting for a core past the hold. It waits
// nearly all the time; what it does per event is little, and a flood of
// events is cut off at each turn. The presenter, whose work can wait a
// moment, stays at normal priority.
constexpr int kTrackerPriority = THREAD_PRIORITY_TIME_CRITICAL;

// Named where the system can (Windows 10 1607 and later), so that a debugger
// or a crash dump tells the workers apart; under Wine the name becomes the
// Linux thread's too, by which the benchmark finds the tracker.
const wchar_t* const kTrackerName = L"focus tracker";
const wchar_t* const kPresenterName = L"focus presenter";

void NameThread(HANDLE thread, const wchar_t* name) {
    if (auto* describe = win32::SetThreadDescription.Get()) describe(thread, name);
}

// A worker's thread handle as it was started; closed once, the value kept.
struct WorkerThread {
    HANDLE handle = nullptr;
    bool closed = false;
};
WorkerThread g_tracker;
WorkerThread g_presenter;

DWORD WINAPI TrackerThreadBody(void*) {
    TestHoldWorkerStart(1);
    FocusTracker();
    TestWorkerBodyDone(1);
    return 0;
}

DWORD WINAPI PresenterThreadBody(void*) {
    TestHoldWorkerStart(2);
    FocusPresenter();
    TestWorkerBodyDone(2);
    return 0;
}

void ReleaseOnce(WorkerThread& worker) {
    if (worker.closed || worker.handle == nullptr) return;
    worker.closed = ReleaseThreadHandle(worker.handle);
}

}  // namespace

bool StartWorker(LPTHREAD_START_ROUTINE routine, void* parameter, HANDLE& handle, bool keep,
                 bool suspended, SIZE_T stackSize) {
    static int ordinal = 0;
    handle = nullptr;
    DWORD threadId = 0;
    HANDLE created = TestFailsThreadCreation(++ordinal)
                         ? nullptr
                         : win32::CreateThread(nullptr, stackSize, routine, parameter,
                                               suspended ? CREATE_SUSPENDED : 0, &threadId);
    if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(created)) <= 0) return false;
    if (keep) {
        handle = created;
    } else {
        win32::CloseHandle(created);
    }
    return true;
}

bool ReleaseThreadHandle(HANDLE thread) {
    DWORD exitCode = 0;
    if (!win32::GetExitCodeThread(thread, &exitCode)) return false;
    return win32::CloseHandle(thread) != FALSE;
}

void StartWorkers(const FocusValueLabels& labels) {
    SetFocusLabels(labels);  // before the presenter's thread exists
    if (StartWorker(TrackerThreadBody, nullptr, g_tracker.handle, true, false, 0)) {
        NameThread(g_tracker.handle, kTrackerName);
        win32::SetThreadPriority(g_tracker.handle, kTrackerPriority);
        TestTrace("tracker-started");
    }
    if (StartWorker(PresenterThreadBody, nullptr, g_presenter.handle, true, false, 0)) {
        NameThread(g_presenter.handle, kPresenterName);
        TestTrace("presenter-started");
    }
}

void ReleaseWorkerHandles() {
    ReleaseOnce(g_tracker);
    ReleaseOnce(g_presenter);
}

bool BringWorkersToRest() { return StopWorkers(kWorkerRestBoundMs); }
