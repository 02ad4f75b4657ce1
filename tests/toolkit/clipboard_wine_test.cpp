// The clipboard when another program holds it: the toolkit asks again for
// about a second, answering meanwhile what other threads send to the UI
// thread, and says so when it could not put the text there.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "toolkit/toolkit.h"
#include "wine_test_support.h"

TEST(PutTextOnClipboard, WhileTheClipboardIsHeldItAnswersOtherThreadsAndReportsFailure) {
    InitialiseToolkit();  // this thread is the UI thread; the toolkit's window opens the clipboard
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        TestWindow window("holding the clipboard");
        if (!OpenClipboard(window.Handle())) return;
        holding = true;
        while (!release) Sleep(1);
        CloseClipboard();
    });
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }, 5000));

    HWND uiWindow = CreateWindowExA(0, "STATIC", "of the UI thread", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    std::atomic<ULONGLONG> answeredAfterMs{0};
    std::atomic<bool> asking{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!asking) Sleep(1);
        const ULONGLONG sent = GetTickCount64();
        char title[64];
        GetWindowTextA(uiWindow, title, sizeof title);  // sent to the UI thread
        answeredAfterMs = GetTickCount64() - sent;
        done = true;
    });
    asking = true;
    const bool put = PutTextOnClipboard("text");
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, 5000));  // answers it here at the latest
    worker.join();
    release = true;
    holder.join();
    DestroyWindow(uiWindow);

    EXPECT_FALSE(put) << "a held clipboard must be reported";
    EXPECT_LT(answeredAfterMs.load(), 200u) << "the retries did not answer the other thread";
}
