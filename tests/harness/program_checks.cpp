// The Wine tests' checks on the program, with the test framework.
#include <gtest/gtest.h>

#include "checks.h"
#include "program_driver.h"
#include "wine_test_support.h"

// A Fail and a Skip both fail the test, each shown with what the check saw; any other verdict
// passes.
void ExpectPasses(const CheckOutcome& outcome) {
    EXPECT_NE(outcome.verdict, Verdict::Fail) << outcome.seen;
    EXPECT_NE(outcome.verdict, Verdict::Skip) << "skipped: " << outcome.seen;
}

void ExpectEndedCleanly(const ProgramUnderTest& program, ULONGLONG msToExit, const char* from) {
    // The ASSERT leaves this function at once, so kNeverEnded is never compared with the bound or
    // followed by the exit code check.
    ASSERT_NE(msToExit, kNeverEnded) << "the program did not end after " << from;
    EXPECT_LE(msToExit, kEndBoundMs) << "ms from " << from << " to the end";
    EXPECT_EQ(program.ExitCode(), 0u);
    if (!program.HasTestHooks()) return;  // the product writes no trace
    // Each trace event must appear exactly once: none means that step never ran, two means it ran
    // twice.
    EXPECT_EQ(program.TraceCount("exit-routine"), 1);
    EXPECT_EQ(program.TraceCount("released"), 1) << "the shared objects were not released: a worker did not come to rest";
}

void ExpectCleanEndSince(ProgramUnderTest& program, ULONGLONG since, const char* from) {
    ExpectEndedCleanly(program, program.MsToExitSince(since), from);
}

void ExpectFollowsCopiesAndEnds(ProgramUnderTest& program, const std::string& title) {
    TestWindow window(title);
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), title)) << "the labels no longer follow the foreground";
    // The press copies the history and then shows a confirmation box with this title, which the
    // test looks for by the program's process id.
    HWND box = PressAndWaitForBox(program, "复制完成");
    ASSERT_NE(box, nullptr) << "a press no longer copies";
    const ULONGLONG dismissed = NowMs();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ExpectCleanEndSince(program, dismissed, "the dismissal");
    // An ASSERT inside the helper returns only from the helper, so its fatal failure is checked
    // here before the clipboard is read.
    if (testing::Test::HasFatalFailure()) return;

    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitClipboardLines(text, lines)) << text;
    ASSERT_FALSE(lines.empty());
    ClipboardLine last;
    // Only the last line is checked: the new window took the foreground last, so its line ends the
    // history.
    ASSERT_TRUE(ParseLine(lines.back(), last)) << lines.back();
    EXPECT_EQ(last.handle, HandleText(window.Handle()));
    EXPECT_EQ(last.title, title);
}


void ExpectCopiedHistoryOf(ProgramUnderTest& program, const std::vector<HWND>& windows) {
    HWND box = PressAndWaitForBox(program, "复制完成");
    ASSERT_NE(box, nullptr) << "a press no longer copies";
    const ULONGLONG dismissed = NowMs();
    DismissBox(box);
    ExpectCleanEndSince(program, dismissed, "the dismissal");
    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    std::vector<ClipboardLine> lines;
    ASSERT_TRUE(ParseClipboardText(text, lines)) << text;
    std::vector<std::string> copied;
    for (const ClipboardLine& line : lines) copied.push_back(line.handle);
    std::vector<std::string> expected;
    for (HWND window : windows) expected.push_back(HandleText(window));
    // The whole ordered list of handles is compared, so a line too many, a missing line or lines
    // in another order all fail.
    EXPECT_EQ(copied, expected) << "the history holds other windows: " << text;
}

