// The ends of the program under load: many runs of start, rapid foreground
// flipping, then the end (closing the window, or the button) while the
// flipping goes on. Every run must end with 0 within 500 ms of the close or
// the box's dismissal, with one exit routine that found both workers at rest;
// the copied text must be well-formed.
// QORINSPY_STRESS_RUNS sets the number of runs (default 50).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

int Runs() {
    char value[16];
    const DWORD n = GetEnvironmentVariableA("QORINSPY_STRESS_RUNS", value, sizeof value);
    const int runs = n > 0 && n < sizeof value ? std::atoi(value) : 0;
    return runs > 0 ? runs : 50;
}

// Flips the foreground between the two windows until the program has ended or
// the flips run out; the end is asked for after the first endAfter flips. A
// box with the caption boxToDismiss (if given) is dismissed as soon as it
// shows, and the end counts from its dismissal. Returns the milliseconds from
// the close or the dismissal to the end (kNeverEnded if it never came).
ULONGLONG FlipUntilEnded(ProgramUnderTest& program, TestWindow& a, TestWindow& b, int endAfter,
                         void (*askForEnd)(ProgramUnderTest&), const char* boxToDismiss = nullptr) {
    ULONGLONG endAskedAt = kNeverEnded;
    for (int flip = 0; flip < 400 && program.Running(); ++flip) {
        TestWindow& next = flip % 2 == 0 ? a : b;
        SetForegroundWindow(next.Handle());
        PumpMessages();
        if (flip == endAfter) {
            askForEnd(program);
            if (boxToDismiss == nullptr) endAskedAt = NowMs();
        }
        if (boxToDismiss != nullptr && endAskedAt == kNeverEnded) {
            if (HWND box = FindMessageBox(program.Id(), boxToDismiss)) {
                endAskedAt = NowMs();
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        // About one tracker turn per flip: quicker changes are not seen at all.
        const std::string shown = HandleText(next.Handle());
        WaitUntil([&] { return program.Label(标签_句柄) == shown || !program.Running(); }, 150);
    }
    if (endAskedAt == kNeverEnded) return kNeverEnded;
    return program.MsToExitSince(endAskedAt);
}

}  // namespace

TEST(ProgramUnderLoad, ClosingWhileTheForegroundFlipsEndsCleanlyEveryTime) {
    TestWindow a("flip A");
    TestWindow b("flip B | 切换");
    ASSERT_TRUE(a.Activate());
    ASSERT_TRUE(b.Activate());
    const int runs = Runs();
    ULONGLONG slowest = 0;
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << " of " << runs);
        ProgramUnderTest program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow());
        const ULONGLONG msToExit = FlipUntilEnded(program, a, b, 10 + run % 7, [](ProgramUnderTest& p) {
            PostMessageA(p.Main(), WM_CLOSE, 0, 0);
        });
        ExpectEndedCleanly(program, msToExit, "the close");
        if (HasFatalFailure()) break;
        slowest = std::max(slowest, msToExit);
        if (HasFailure()) break;
    }
    std::printf("%d runs, the slowest end %llu ms after the close\n", runs, slowest);
}

TEST(ProgramUnderLoad, PressingTheButtonWhileTheForegroundFlipsCopiesWellFormedText) {
    TestWindow a("press A");
    TestWindow b("press B");
    ASSERT_TRUE(a.Activate());
    const int runs = Runs();
    ULONGLONG slowest = 0;
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << " of " << runs);
        ProgramUnderTest program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow());
        // The press does not wait: the flipping goes on through the join and the box.
        const ULONGLONG msToExit = FlipUntilEnded(
            program, a, b, 15 + run % 11,
            [](ProgramUnderTest& p) { PostMessageA(p.Control(按钮1), BM_CLICK, 0, 0); }, "复制完成");
        ExpectEndedCleanly(program, msToExit, "the box's dismissal");
        if (HasFatalFailure()) break;
        slowest = std::max(slowest, msToExit);

        std::string text;
        ASSERT_TRUE(ReadClipboardText(text));
        std::vector<std::string> lines;
        ASSERT_TRUE(SplitClipboardLines(text, lines)) << text;
        EXPECT_GE(lines.size(), 1u);
        EXPECT_LE(lines.size(), 20u);
        for (const std::string& line : lines) {
            ClipboardLine parsed;
            EXPECT_TRUE(ParseLine(line, parsed)) << line;
        }
        if (HasFailure()) break;
    }
    std::printf("%d runs, the slowest end %llu ms after the box's dismissal\n", runs, slowest);
}
