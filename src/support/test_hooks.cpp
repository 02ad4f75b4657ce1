// The test build's hooks, driven by environment variables that only the
// end-to-end tests set:
//   QORINSPY_TEST_TRACE=path             events appended to that file
//   QORINSPY_TEST_FAIL_LOAD=1            the window cannot be loaded
//   QORINSPY_TEST_FAIL_HIDDEN_WINDOW=1   the toolkit's hidden window cannot be made
//   QORINSPY_TEST_FAIL_THREAD=n          the n-th worker thread cannot be created
//   QORINSPY_TEST_FAIL_LOG_LINE=1        the log line's copy fails once the join has begun
//   QORINSPY_TEST_FAIL_CLIPBOARD_FORMAT=n the n-th clipboard format fails at the first copy
//   QORINSPY_TEST_MONITOR_DPI=dpi        the window's first move takes it onto a monitor of that DPI
//   QORINSPY_TEST_NO_DPI_FOR_WINDOW=1    GetDpiForWindow reads as missing
//   QORINSPY_TEST_WORKER_END=exit-routine|after-loop|fatal-during-exit-routine
//   QORINSPY_TEST_FAIL_RECORD_COPY=1     the queue's copy of a record fails once an end is claimed
//   QORINSPY_TEST_LATE_WORKER=n          the n-th worker starts only once the shared objects are released
//   QORINSPY_TEST_HOLD_PRESENTER=n       the presenter shows n records by itself, then no more
#include "support/test_hooks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/fatal_error.h"
#include "platform/win32_api.h"

namespace {

bool EnvironmentIs(const char* name, const char* value) {
    const char* actual = std::getenv(name);
    return actual != nullptr && std::strcmp(actual, value) == 0;
}

// Waits for a flag another thread raises, at most boundMs.
bool WaitForFlag(const std::atomic<bool>& flag, int boundMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::atomic<bool> g_joinBegun{false};

// Starts a thread that asks for the end with 77, and waits until it has asked
// and a little longer, so that an end that does not wait for the first one
// would end the process here.
void StartWorkerEnd(void (*endProgram)(int)) {
    static std::atomic<bool> asked{false};
    std::thread([endProgram] {
        asked = true;
        endProgram(77);
    }).detach();
    WaitForFlag(asked, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

void TestTrace(const char* event) {
    const char* path = std::getenv("QORINSPY_TEST_TRACE");
    if (path == nullptr || path[0] == '\0') return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(event, file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

void TestTraceFontHeight(const void* font) {
    LOGFONTW described{};
    if (win32::GetObjectW(const_cast<void*>(font), sizeof described, &described) != sizeof described) return;
    char event[40];
    std::snprintf(event, sizeof event, "font-height=%ld", static_cast<long>(described.lfHeight));
    TestTrace(event);
}

bool TestForcesWindowLoadFailure() { return EnvironmentIs("QORINSPY_TEST_FAIL_LOAD", "1"); }

bool TestFailsHiddenWindow() { return EnvironmentIs("QORINSPY_TEST_FAIL_HIDDEN_WINDOW", "1"); }

bool TestFailsThreadCreation(int ordinal) {
    const char* value = std::getenv("QORINSPY_TEST_FAIL_THREAD");
    return value != nullptr && std::atoi(value) == ordinal;
}

bool TestFailsLogLineCopy() {
    if (!g_joinBegun.load() || !EnvironmentIs("QORINSPY_TEST_FAIL_LOG_LINE", "1")) return false;
    TestTrace("log-line-copy-failing");
    return true;
}

void TestJoinBeginning(bool (*endClaimed)()) {
    if (!EnvironmentIs("QORINSPY_TEST_FAIL_LOG_LINE", "1")) return;
    TestTrace("join-begun");
    g_joinBegun = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!endClaimed() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TestTrace(endClaimed() ? "join-goes-on-after-the-claim" : "join-goes-on-unclaimed");
}

bool TestFailsClipboardFormat(int ordinal) {
    static std::atomic<bool> failed{false};
    const char* value = std::getenv("QORINSPY_TEST_FAIL_CLIPBOARD_FORMAT");
    if (value == nullptr || std::atoi(value) != ordinal || failed.exchange(true)) return false;
    TestTrace("clipboard-format-failing");
    return true;
}

namespace {
int g_monitorDpi = 0;             // the test's monitor's DPI, once the window is on it (UI thread)
POINT g_firstPlace{};             // where the window first showed
bool g_firstPlaceKnown = false;
}  // namespace

void TestMoveOntoOtherMonitor(void* window) {
    const char* value = std::getenv("QORINSPY_TEST_MONITOR_DPI");
    HWND hwnd = static_cast<HWND>(window);
    if (value == nullptr || g_monitorDpi != 0 || !win32::IsWindowVisible(hwnd)) return;
    RECT now;
    if (!win32::GetWindowRect(hwnd, &now)) return;
    if (!g_firstPlaceKnown) {
        g_firstPlace = {now.left, now.top};
        g_firstPlaceKnown = true;
        return;
    }
    if (now.left == g_firstPlace.x && now.top == g_firstPlace.y) return;
    HDC screen = win32::GetDC(nullptr);
    const int fromDpi = screen != nullptr ? win32::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) win32::ReleaseDC(nullptr, screen);
    g_monitorDpi = std::atoi(value);
    // Windows suggests the rectangle that suits the new DPI; here the top
    // left stays and the size scales, which is not what resizing about the
    // centre (the way without a suggestion) gives.
    const auto scaled = [fromDpi](long pixels) { return (pixels * g_monitorDpi + fromDpi / 2) / fromDpi; };
    RECT suggested = {now.left, now.top, now.left + scaled(now.right - now.left),
                      now.top + scaled(now.bottom - now.top)};
    char event[80];
    std::snprintf(event, sizeof event, "dpi-suggested=%ld,%ld,%ld,%ld", static_cast<long>(suggested.left),
                  static_cast<long>(suggested.top), static_cast<long>(suggested.right),
                  static_cast<long>(suggested.bottom));
    TestTrace(event);
    win32::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(g_monitorDpi, g_monitorDpi),
                        reinterpret_cast<LPARAM>(&suggested));
}

int TestMonitorDpi(int systemDpi) { return g_monitorDpi != 0 ? g_monitorDpi : systemDpi; }

bool TestHidesDpiForWindow() { return EnvironmentIs("QORINSPY_TEST_NO_DPI_FOR_WINDOW", "1"); }

void TestTraceDragHold(int x, int y) {
    char event[40];
    std::snprintf(event, sizeof event, "drag-hold=%d,%d", x, y);
    TestTrace(event);
}

void TestWorkerEndDuringExitRoutine(void (*endProgram)(int)) {
    if (EnvironmentIs("QORINSPY_TEST_WORKER_END", "exit-routine")) StartWorkerEnd(endProgram);
    if (EnvironmentIs("QORINSPY_TEST_WORKER_END", "fatal-during-exit-routine")) {
        StartWorkerEnd([](int) { FatalRuntimeError(u"测试：结束时的致命错误"); });
    }
}

void TestWorkerEndAfterMessageLoop(void (*endProgram)(int)) {
    if (EnvironmentIs("QORINSPY_TEST_WORKER_END", "after-loop")) StartWorkerEnd(endProgram);
}

namespace {
std::atomic<bool> g_heldWorkerMayRun{false};
std::atomic<bool> g_heldWorkerDone{false};

bool IsHeldWorker(int ordinal) {
    const char* value = std::getenv("QORINSPY_TEST_LATE_WORKER");
    return value != nullptr && std::atoi(value) == ordinal;
}
}  // namespace

void TestHoldWorkerStart(int ordinal) {
    if (IsHeldWorker(ordinal)) WaitForFlag(g_heldWorkerMayRun, 20000);
}

void TestWorkerBodyDone(int ordinal) {
    if (!IsHeldWorker(ordinal)) return;
    TestTrace("late-worker-done");
    g_heldWorkerDone = true;
}

void TestLetHeldWorkerRun() {
    if (std::getenv("QORINSPY_TEST_LATE_WORKER") == nullptr) return;
    g_heldWorkerMayRun = true;
    WaitForFlag(g_heldWorkerDone, 5000);
}

bool TestFailsRecordCopy(bool (*endClaimed)()) {
    if (!EnvironmentIs("QORINSPY_TEST_FAIL_RECORD_COPY", "1")) return false;
    TestTrace("record-copy-waiting");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!endClaimed()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TestTrace("record-copy-failing");
    return true;
}

bool TestHoldsPresenterBack(std::size_t waiting) {
    static const char* const limit = std::getenv("QORINSPY_TEST_HOLD_PRESENTER");
    static std::size_t shown = 0;       // the presenter's thread only
    static std::size_t heldBack = 0;
    if (limit == nullptr) return false;
    if (shown < static_cast<std::size_t>(std::atoi(limit))) {
        ++shown;
        return false;
    }
    if (waiting > heldBack) {
        heldBack = waiting;
        char event[48];
        std::snprintf(event, sizeof event, "records-held-back=%lu", static_cast<unsigned long>(waiting));
        TestTrace(event);
    }
    return true;
}
