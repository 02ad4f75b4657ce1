// Stopping the workers on a real message queue: a worker whose last turn
// waits on the stopping thread (reading a title of one of its windows sends
// that thread a message) is answered, so the stop ends at once instead of
// running into its bound with the worker still stuck.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
