// The hard ends, end to end: a fatal runtime error on a worker is seen above
// the window, stops every other end, copies nothing and ends with -1; a fatal
// error claimed while a press is under way leaves the clipboard as it was,
// shows no confirmation and ends in time; of two ends at once, the first wins.
#include <gtest/gtest.h>

#include <string>

#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

// Turns a system library off for one program through Wine's per-program DLL
// overrides (read when that program starts), and back on at the end.
class DisabledLibrary {
public:
    DisabledLibrary(const char* program, const char* library)
        : key_(std::string("Software\\Wine\\AppDefaults\\") + program + "\\DllOverrides"), library_(library) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            set_ = RegSetValueExA(key, library_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1) ==
                   ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    ~DisabledLibrary() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, library_.c_str());
            RegCloseKey(key);
        }
    }
    bool IsSet() const { return set_; }

private:
    std::string key_;
    std::string library_;
    bool set_ = false;
};

bool ConfirmationShown(const ProgramUnderTest& program) {
    return FindMessageBox(program.Id(), "复制完成") != nullptr;
}

// The program started without psapi.dll: the tracker's first program-path
// probe binds its routine from it, and meets a fatal error there.
class WithoutPsapi : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(psapi.IsSet());
        ASSERT_TRUE(ClearForeground());
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow());
    }
    DisabledLibrary psapi{"QorinSPY_test.exe", "psapi"};
    ProgramUnderTest program;
};

}  // namespace

TEST_F(WithoutPsapi, AFatalErrorIsSeenAboveTheWindowStopsEveryOtherEndAndEndsWithMinusOne) {
    const std::string before = "致命错误之前用户复制的文字";
    ASSERT_TRUE(WriteClipboardText(before));
    TestWindow window("引起致命错误");
    // Taking the foreground is what makes the tracker probe the window, and
    // the fatal box may take the foreground at once: wait for the box, not
    // for the window to keep the foreground.
    ShowWindow(window.Handle(), SW_SHOW);
    ASSERT_TRUE(SetForegroundWindow(window.Handle()));

    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(program.Id(), "错误")) != nullptr; }, 10000))
        << "no fatal error box";
    EXPECT_EQ(MessageBoxText(box),
              "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“psapi.dll”中的输出命令“GetModuleFileNameExW”\r\n");
    EXPECT_NE(MessageBoxIcon(box), nullptr) << "the box shows no stop icon";
    EXPECT_NE(GetWindowThreadProcessId(box, nullptr), program.UiThreadId()) << "the box is not on the worker";
    RECT r;
    GetWindowRect(box, &r);
    HWND atCentre = WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(atCentre == box || IsChild(box, atCentre)) << "the box is covered at its centre by "
                                                           << ClassName(atCentre) << " " << WindowText(atCentre);

    // Neither the button nor the close may end the program meanwhile.
    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(WaitUntil([&] { return !program.Running() || ConfirmationShown(program); }, 1500))
        << "another end went ahead while the fatal error box was up";

    const ULONGLONG dismissed = NowMs();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    const ULONGLONG msToExit = program.MsToExitSince(dismissed);
    ASSERT_NE(msToExit, kNeverEnded) << "still running after the fatal error box";
    EXPECT_LE(msToExit, kEndBoundMs);
    EXPECT_EQ(program.ExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(program.TraceCount("exit-routine"), 0);
    std::string after;
    EXPECT_TRUE(ReadClipboardText(after) && after == before) << "the clipboard now holds: " << after;
}

// The press's confirmation is up when a worker meets a fatal error (the
// tracker probes the box, which took the foreground, with psapi.dll turned
// off). Dismissing the confirmation asks for the ordinary end, which must
// wait: the fatal box's message is still unread, and its end comes with -1.
TEST_F(WithoutPsapi, AFatalErrorHoldsOffTheConfirmationsEndUntilItsBoxIsRead) {
    HWND confirmation = PressAndWaitForBox(program, "复制完成");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(MessageBoxIcon(confirmation), nullptr) << "the confirmation has no icon: the icon check cannot tell";
    HWND fatalBox = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (fatalBox = FindMessageBox(program.Id(), "错误")) != nullptr; }, 10000))
        << "no fatal error box: the confirmation did not take the foreground to be probed";

    DismissBox(confirmation);
    EXPECT_FALSE(WaitUntil([&] { return !program.Running(); }, 1500))
        << "the confirmation's end went ahead while the fatal error box was unread";
    EXPECT_TRUE(IsWindowVisible(fatalBox));
    DismissBox(fatalBox);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(program.TraceCount("exit-routine"), 0);
}

// The press's join waits (test build) until the presenter's fatal error has
// claimed the end: the end is claimed while the press is under way, before it
// reaches the clipboard. The user's clipboard stays as it was, no
// confirmation shows, and the program ends with -1 in time.
TEST(FatalErrorOnAWorker, ClaimedWhileAPressIsUnderWayCopiesNothingAndEndsWithMinusOneInTime) {
    ASSERT_TRUE(ClearForeground());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_FAIL_LOG_LINE=1"));
    ASSERT_TRUE(program.WaitForWindow());
    TestWindow first("联接之前");
    ASSERT_TRUE(first.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(first.Handle(), "联接之前"));
    const std::string before = "按下之前用户复制的文字";
    ASSERT_TRUE(WriteClipboardText(before));

    // The join begins and waits for the presenter, whose next line cannot be copied.
    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return program.TraceCount("join-begun") == 1; }, 10000));
    TestWindow second("联接之中");
    ASSERT_TRUE(second.Activate());
    HWND box = nullptr;
    bool confirmed = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            confirmed = confirmed || ConfirmationShown(program);
            return (box = FindMessageBox(program.Id(), "错误")) != nullptr;
        },
        10000))
        << "no fatal error box";
    EXPECT_NE(MessageBoxText(box).find("字节内存失败!"), std::string::npos) << MessageBoxText(box);
    // The presenter failed where its line's memory is had: holding the log's
    // lock there would leave the join, and the whole UI thread, waiting.
    DWORD_PTR ignored = 0;
    EXPECT_NE(SendMessageTimeoutA(program.Main(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored), 0)
        << "the UI thread no longer answers: it waits on a lock the failing presenter holds";
    // The press goes on after the claim; whatever it would show comes now.
    EXPECT_TRUE(WaitUntil([&] { return program.TraceCount("join-goes-on-after-the-claim") == 1; }, 10000))
        << "the end was not claimed while the press was under way";
    confirmed = confirmed || WaitUntil([&] { return ConfirmationShown(program); }, 1000);
    EXPECT_FALSE(confirmed) << "a confirmation after the fatal error";
    std::string during;
    EXPECT_TRUE(ReadClipboardText(during) && during == before) << "the clipboard now holds: " << during;

    const ULONGLONG dismissed = NowMs();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    const ULONGLONG msToExit = program.MsToExitSince(dismissed, 10000);
    ASSERT_NE(msToExit, kNeverEnded) << "the process hung after the fatal error";
    EXPECT_LE(msToExit, kEndBoundMs);
    EXPECT_EQ(program.ExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(program.TraceCount("exit-routine"), 0);
    std::string after;
    EXPECT_TRUE(ReadClipboardText(after) && after == before) << "the clipboard now holds: " << after;
}

// A second thread asks for the end with 77 while the close's end is already
// running its exit routine, or after the message loop has ended but before
// the close's end is asked for, or meets a fatal error while the close's end
// runs. The first end wins, and its exit routine runs whole; the fatal error
// that came second shows no box.
TEST(TwoEndsAtOnce, TheFirstWinsAndItsCleanUpRunsWhole) {
    const struct {
        const char* when;
        DWORD expectedCode;
    } cases[] = {{"exit-routine", 0u}, {"after-loop", 77u}, {"fatal-during-exit-routine", 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ProgramUnderTest program;
        ASSERT_TRUE(program.Start(std::string("QORINSPY_TEST_WORKER_END=") + c.when));
        ASSERT_TRUE(program.WaitForWindow());
        PostMessageA(program.Main(), WM_CLOSE, 0, 0);
        bool boxShown = false;  // a fatal error raised while the ordinary end runs shows nothing
        ASSERT_TRUE(WaitUntil([&] { return (boxShown = boxShown || FindMessageBox(program.Id(), "错误")) || !program.Running(); }, 20000));
        ASSERT_TRUE(program.WaitForExit());
        EXPECT_FALSE(boxShown);
        EXPECT_EQ(program.ExitCode(), c.expectedCode);
        EXPECT_EQ(program.TraceCount("exit-routine"), 1);
        EXPECT_EQ(program.TraceCount("released"), 1) << "the exit routine was cut short";
    }
}

// The tracker's copy of a record fails for want of memory just after the
// close claimed the end: the fatal error goes nowhere (the close came first),
// and the failing thread waits for the end. It must not hold a lock that the
// exit routine takes (the queue's): the end still comes, with 0 and no box,
// leaving the release to the process's end since that worker cannot rest.
TEST(FatalErrorOnAWorker, AfterTheCloseClaimedTheEndHoldsNoLockTheEndNeeds) {
    TestWindow window("记录复制失败");
    ASSERT_TRUE(window.Activate());  // a record to copy at the first look
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_FAIL_RECORD_COPY=1"));
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_TRUE(WaitUntil([&] { return program.TraceCount("record-copy-waiting") > 0; }, 10000));
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    bool boxShown = false;
    const bool ended = WaitUntil(
        [&] { return (boxShown = boxShown || FindMessageBox(program.Id(), "错误")) || !program.Running(); }, 10000);
    ASSERT_TRUE(ended && program.WaitForExit(10000)) << "the end waited on a lock the failing worker holds";
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_EQ(program.TraceCount("record-copy-failing"), 1);
    EXPECT_EQ(program.TraceCount("exit-routine"), 1);
    EXPECT_EQ(program.TraceCount("release-skipped"), 1) << "the stuck worker cannot have come to rest";
}

// A worker whose thread first runs after the close has released everything
// (a close within moments of the start, on a loaded machine) must touch
// nothing: it is never admitted into its loop.
class LateWorkerTest : public testing::TestWithParam<int> {};

TEST_P(LateWorkerTest, StartingAfterTheReleaseTouchesNothing) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_LATE_WORKER=" + std::to_string(GetParam())));
    ASSERT_TRUE(program.WaitForWindow());
    const ULONGLONG closedAt = NowMs();
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    ASSERT_NE(program.MsToExitSince(closedAt), kNeverEnded) << "the program did not end";
    EXPECT_EQ(program.ExitCode(), 0u) << std::hex << program.ExitCode();
    EXPECT_EQ(program.TraceCount("released"), 1);
    EXPECT_EQ(program.TraceCount("late-worker-done"), 1) << "the late worker did not come to its end";
}

INSTANTIATE_TEST_SUITE_P(Workers, LateWorkerTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Tracker" : "Presenter");
                         });
