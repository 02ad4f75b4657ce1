// Stopping the workers on a real message queue: a worker whose last turn
// waits on the stopping thread (reading a title of one of its windows sends
// that thread a message) is answered, so the stop ends at once instead of
// running into its bound with the worker still stuck.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/worker_loop.h"
#include "wine_test_support.h"

TEST(StopWorkers, AnswersAWorkerThatWaitsOnTheStoppingThread) {
    HWND window = CreateWindowExA(0, "STATIC", "owned by the stopping thread", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    std::atomic<bool> inLoop{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        WorkerLoop loop;
        inLoop = true;
        while (loop.Continue()) Sleep(1);
        // A turn under way when the stop came: it still reads the window's title.
        char title[64];
        answered = GetWindowTextA(window, title, sizeof title) > 0;
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return inLoop.load(); }, 5000));

    const ULONGLONG started = GetTickCount64();
    const bool rested = StopWorkers(2000);
    const ULONGLONG tookMs = GetTickCount64() - started;
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 5000));  // answered here at the latest
    worker.join();
    DestroyWindow(window);

    EXPECT_TRUE(rested) << "the worker did not come to rest";
    EXPECT_TRUE(answered.load());
    EXPECT_LT(tookMs, 500u) << "the stop waited without answering the worker";
}

namespace {

// One stop in a process of its own (a stop is for good): a worker leaves its
// loop a while after the stop was asked for, as one in the wait of its last
// turn does; the exit code is how many milliseconds the stop came back after
// the worker had left.
int StopAfterTheLastTurnChild() {
    std::atomic<bool> inLoop{false};
    LARGE_INTEGER frequency, left{}, returned{};
    QueryPerformanceFrequency(&frequency);
    std::thread worker([&] {
        {
            WorkerLoop loop;
            inLoop = true;
            while (loop.Continue()) Sleep(1);
            Sleep(30);  // the rest of its last wait
            QueryPerformanceCounter(&left);
        }  // out of its loop here
    });
    while (!inLoop) Sleep(1);
    const bool rested = StopWorkers(2000);
    QueryPerformanceCounter(&returned);
    worker.join();
    if (!rested) return 255;
    const long long ms = (returned.QuadPart - left.QuadPart) * 1000 / frequency.QuadPart;
    return ms < 0 ? 0 : ms > 254 ? 254 : static_cast<int>(ms);
}
ChildRegistration g_stopChild("stop-after-the-last-turn", StopAfterTheLastTurnChild);

}  // namespace

// The end of the program follows the workers' last turn at once: the stop
// looks at its condition often, not a long slice after the last worker has
// left. The median of several stops, each in a fresh process, so that one
// stall of the machine cannot decide it.
TEST(StopWorkers, ComesBackAsSoonAsTheLastWorkerHasLeft) {
    std::vector<DWORD> lagsMs;
    for (int run = 0; run < 7; ++run) {
        ChildProcess child;
        ASSERT_TRUE(child.Start(ChildCommandLine("stop-after-the-last-turn")));
        ASSERT_TRUE(child.WaitForExit(20000));
        ASSERT_NE(child.ExitCode(), 255u) << "the worker did not come to rest";
        lagsMs.push_back(child.ExitCode());
    }
    std::sort(lagsMs.begin(), lagsMs.end());
    EXPECT_LE(lagsMs[lagsMs.size() / 2], 20u) << "ms from the last worker's leaving to the stop's return, median of "
                                              << lagsMs.size() << "; the largest " << lagsMs.back();
}
