// What another program can do to ours by posting it messages: any program on
// the desktop can find its windows, the toolkit's message-only window among
// them, and post them anything. None of it may crash the program, end it,
// freeze it or make it act: afterwards it still follows the foreground, and a
// press still copies and ends with 0.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "program_driver.h"
#include "wine_test_support.h"

#include <tlhelp32.h>  // after windows.h, which program_driver.h brings
#include "ui/main_window_controls.h"

namespace {

class OutsideMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow());
        ASSERT_NE(program.Hidden(), nullptr) << "the toolkit's window was not found";
    }

    // Every window of the program: the main window, its nine controls and the
    // toolkit's message-only window.
    std::vector<HWND> ProgramWindows() const {
        std::vector<HWND> windows = {program.Main(), program.Hidden()};
        for (int id = 标签1; id <= 按钮1; ++id) windows.push_back(program.Control(id));
        return windows;
    }

    void ExpectStillRunning() {
        EXPECT_FALSE(WaitUntil([&] { return !program.Running(); }, 1000))
            << "the program ended, exit code " << program.ExitCode();
    }

    ProgramUnderTest program;
};

// A post to a full queue fails: wait until the program has made room.
bool PostPatiently(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(window, message, wParam, lParam) ||
           WaitUntil([&] { return PostMessageA(window, message, wParam, lParam) != FALSE; }, 10000);
}

}  // namespace

TEST_F(OutsideMessagesTest, EveryApplicationMessageToEveryWindowChangesNothing) {
    // Values a receiver might take for a count, an id, or a pointer (wild ones).
    const struct {
        WPARAM wParam;
        LPARAM lParam;
    } values[] = {
        {0, 0},
        {1, static_cast<LPARAM>(0x12345678ABCDull)},
        {~static_cast<WPARAM>(0), static_cast<LPARAM>(~0xFull)},
    };
    const std::vector<HWND> windows = ProgramWindows();
    for (UINT message = WM_APP; message <= 0xBFFF; ++message) {
        for (HWND window : windows) {
            for (const auto& v : values) {
                ASSERT_TRUE(PostPatiently(window, message, v.wParam, v.lParam))
                    << "could not post " << std::hex << message;
            }
        }
        if (!program.Running()) break;
    }
    ExpectStillRunning();
    // Once it has worked through all of it and waits for input again, it
    // follows, copies and ends as before.
    ASSERT_TRUE(program.WaitForPostedMessagesHandled()) << "the messages were never worked through";
    ExpectFollowsCopiesAndEnds(program, "应用消息之后");
}

// Another program floods the UI thread's queue with messages that take it
// time to handle while the foreground changes: the captions' notification
// then waits behind all of them (or, where a queue has a limit, cannot be
// posted at all). The labels must still show the change in time.
TEST_F(OutsideMessagesTest, AFloodHoldsNoCaptionBack) {
    TestWindow window("洪水之中");
    std::atomic<bool> flooding{true};
    std::atomic<long> posted{0};
    auto flood = [&] {
        while (flooding.load()) {
            if (PostMessageA(program.Control(标签1), WM_PAINT, 0, 0)) ++posted;
        }
    };
    std::thread flooders[] = {std::thread(flood), std::thread(flood)};
    // A backlog first: more than the UI thread handles in the bound.
    const bool backlog = WaitUntil([&] { return posted.load() >= 10000; }, 60000);
    const bool activated = backlog && window.Activate();
    const ULONGLONG since = NowMs();
    const bool shown = activated && program.WaitForLabelsShowing(window.Handle(), "洪水之中", 3000);
    const ULONGLONG msToShow = NowMs() - since;
    flooding = false;
    for (std::thread& flooder : flooders) flooder.join();
    ASSERT_TRUE(backlog) << "only " << posted.load() << " posts in 60 s";
    ASSERT_TRUE(activated);
    EXPECT_TRUE(shown) << "the labels showed no change within 3 s of it (" << msToShow << " ms)";
    // It works through the backlog, then carries on as before.
    ASSERT_TRUE(program.WaitForPostedMessagesHandled()) << "the backlog was never worked through";
    ExpectFollowsCopiesAndEnds(program, "洪水之后");
}

struct ForgedMessage {
    const char* name;
    void (*post)(const ProgramUnderTest&);
};

class ForgedMessageTest : public OutsideMessagesTest, public testing::WithParamInterface<ForgedMessage> {};

TEST_P(ForgedMessageTest, NeitherEndsNorFreezesTheProgram) {
    TestWindow before("伪造之前");
    ASSERT_TRUE(before.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(before.Handle(), "伪造之前"));
    GetParam().post(program);
    ExpectStillRunning();
    ExpectFollowsCopiesAndEnds(program, "伪造之后");
}

// Posts a message to every thread of the program: its UI thread and its workers.
void PostToEveryThread(const ProgramUnderTest& program, UINT message, WPARAM wParam, LPARAM lParam) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == program.Id()) PostThreadMessageA(entry.th32ThreadID, message, wParam, lParam);
    }
    CloseHandle(snapshot);
}

// A timer message whose lParam would be a callback to call, at no code at all.
void PostWildTimers(const ProgramUnderTest& p) {
    const LPARAM wild = static_cast<LPARAM>(0x12345678ABCDull);
    for (UINT message : {static_cast<UINT>(WM_TIMER), 0x0118u /* WM_SYSTIMER */}) {
        PostToEveryThread(p, message, 1, wild);
        PostMessageA(p.Main(), message, 1, wild);
        PostMessageA(p.Hidden(), message, 1, wild);
    }
}

const ForgedMessage kForgedMessages[] = {
    {"TimersWithWildCallbacks", PostWildTimers},
    {"CloseToTheToolkitWindow", [](const ProgramUnderTest& p) { PostMessageA(p.Hidden(), WM_CLOSE, 0, 0); }},
    {"DestroyToTheToolkitWindow", [](const ProgramUnderTest& p) { PostMessageA(p.Hidden(), WM_DESTROY, 0, 0); }},
    {"DestroyToTheMainWindow", [](const ProgramUnderTest& p) { PostMessageA(p.Main(), WM_DESTROY, 0, 0); }},
    {"QuitToTheUiThread", [](const ProgramUnderTest& p) { PostThreadMessageA(p.UiThreadId(), WM_QUIT, 77, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Messages, ForgedMessageTest, testing::ValuesIn(kForgedMessages),
                         [](const testing::TestParamInfo<ForgedMessage>& info) {
                             return std::string(info.param.name);
                         });
