// The program end to end under Wine, driven from this process: its window and
// controls as laid out, labels that follow the foreground, a window that never
// takes the activation, and each way of closing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "checks.h"
#include "program_driver.h"
#include "wine_test_support.h"
#include "ui/main_window_controls.h"

namespace {

struct ControlCase {
    int id;
    const char* className;
    int left, top, width, height;
    const char* text;
};

const ControlCase kControls[] = {
    {标签1, "QorinSPY.Label", 16, 8, 64, 24, "窗口句柄："},
    {标签_句柄, "QorinSPY.Label", 96, 8, 250, 24, ""},
    {标签4, "QorinSPY.Label", 16, 35, 64, 24, "窗体类名："},
    {标签_类名, "QorinSPY.Label", 96, 35, 250, 24, ""},
    {标签2, "QorinSPY.Label", 16, 65, 64, 24, "窗口名称："},
    {标签_名称, "QorinSPY.Label", 96, 65, 250, 24, ""},
    {标签3, "QorinSPY.Label", 16, 98, 64, 24, "程序路径："},
    {标签_路径, "QorinSPY.Label", 96, 98, 250, 24, ""},
    {按钮1, "Button", 19, 136, 336, 40, "复制信息"},
};

RECT ClientRectOf(HWND control, HWND parent) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Every test starts the program with nothing in the foreground, so that the
// value labels keep their texts at start until a window of the test is activated.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClearForeground()) << "a window of the test kept the foreground";
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForWindow()) << "the program's window did not show";
    }

    // The close was asked for at closedAt (NowMs()).
    void ExpectCleanEnd(ULONGLONG closedAt) {
        ExpectCleanEndSince(program, closedAt, "the close");
        if (program.HasTestHooks()) {
            EXPECT_EQ(program.TraceCount("window-still-open"), 0) << "closing destroys the window first";
        }
    }

    ProgramUnderTest program;
};

}  // namespace

TEST_F(ProgramTest, WindowIsCentredTopmostAndStyledAsLaidOut) {
    HWND main = program.Main();
    EXPECT_EQ(ClassName(main), "QorinSPY");
    EXPECT_EQ(WindowText(main), " Qorin - 焦点窗口跟踪检测");

    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.right - outer.left, 380);
    EXPECT_EQ(outer.bottom - outer.top, 213);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 380) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 213) / 2);
    EXPECT_EQ(outer.left, 322) << "on the 1024 x 768 desktop";
    EXPECT_EQ(outer.top, 277);

    const DWORD style = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE));
    EXPECT_EQ(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), 0x02CA0000u) << std::hex << style;
    EXPECT_TRUE(style & WS_VISIBLE);
    const DWORD extended = static_cast<DWORD>(GetWindowLongA(main, GWL_EXSTYLE));
    const DWORD expectedExtended = WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_APPWINDOW;
    EXPECT_EQ(extended & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), expectedExtended) << std::hex << extended;
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_EQ(GetParent(main), nullptr);
}

TEST_F(ProgramTest, NineControlsAtTheirPlacesWithTheirTextsAtStart) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(testing::Message() << "control " << c.id);
        HWND control = program.Control(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassName(control), c.className);
        const RECT r = ClientRectOf(control, program.Main());
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(WindowText(control), c.text);
        EXPECT_TRUE(IsWindowVisible(control));
    }
    const DWORD buttonStyle = static_cast<DWORD>(GetWindowLongA(program.Control(按钮1), GWL_STYLE));
    EXPECT_EQ(buttonStyle & ~static_cast<DWORD>(WS_VISIBLE), 0x44012F00u) << std::hex << buttonStyle;
}

// Started while the user works in a window: that window keeps the
// foreground, and the history holds it alone (the program's own window,
// had it taken the foreground even for a moment, would have a line).
TEST(ProgramStartUp, LeavesTheUsersWindowInTheForeground) {
    TestWindow user("启动时的用户窗口");
    ASSERT_TRUE(user.Activate());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForWindow());
    ASSERT_TRUE(program.WaitForLabelsShowing(user.Handle(), "启动时的用户窗口"));
    EXPECT_EQ(GetForegroundWindow(), user.Handle()) << "the start moved the foreground to "
                                                    << HandleText(GetForegroundWindow());
    ExpectCopiedHistoryOf(program, {user.Handle()});
}

TEST_F(ProgramTest, WithNothingInTheForegroundAtStartItRecordsNothing) {
    EXPECT_NE(GetForegroundWindow(), program.Main());
    // Nothing held the foreground, so nothing was recorded: the labels stay empty.
    EXPECT_EQ(program.Label(标签_名称), "");
}

TEST_F(ProgramTest, ValueLabelsFollowTheForegroundWindow) {
    const std::string longTitle(300, 'x');
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {
        {"记事本 - 焦点测试窗口", "记事本 - 焦点测试窗口"},
        {"a|b|c", "a|b|c"},
        {longTitle, longTitle.substr(0, 254)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.substr(0, 40));
        TestWindow window(c.title);
        ASSERT_TRUE(window.Activate());
        EXPECT_TRUE(program.WaitForLabelsShowing(window.Handle(), c.shown))
            << "labels: " << program.Label(标签_句柄) << " / " << program.Label(标签_类名) << " / "
            << program.Label(标签_名称) << " / " << program.Label(标签_路径);
    }
}

// The window never takes the activation: each step as the check kit runs it.
TEST_F(ProgramTest, ARealClickOnTheWindowLeavesTheForegroundWhereItWas) {
    TestWindow window("焦点在这里");
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), "焦点在这里"));
    ExpectPasses(ClickOnALabel(program, window.Handle()));
    // Not even for a moment: the history holds the window alone.
    ExpectCopiedHistoryOf(program, {window.Handle()});
}

TEST_F(ProgramTest, TheButtonHeldThenReleasedCopiesWithoutTakingTheForeground) {
    TestWindow window("按住按钮");
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), "按住按钮"));
    ExpectPasses(HoldTheButtonThenRelease(program, window.Handle()));
}

// Each way of closing, as the check kit runs it (in time, with 0, copying
// nothing), and here also its trace:
// the exit routine ran once, the workers came to rest, and the window was
// destroyed before the end.
TEST(ProgramEnds, EachWayOfClosingEndsWithZeroInTime) {
    ASSERT_TRUE(ClearForeground());
    ExpectPasses(CheckCloseEnds(ProgramExeUnderTest(), [](const ProgramUnderTest& program, const char* way) {
        if (!program.HasTestHooks()) return;
        SCOPED_TRACE(way);
        EXPECT_EQ(program.TraceCount("exit-routine"), 1);
        EXPECT_EQ(program.TraceCount("released"), 1) << "a worker did not come to rest";
        EXPECT_EQ(program.TraceCount("window-still-open"), 0) << "closing destroys the window first";
    }));
}

TEST_F(ProgramTest, EnterDoesNothing) {
    PostMessageA(program.Control(按钮1), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(program.Control(按钮1), WM_KEYUP, VK_RETURN, 0xC01C0001);
    EXPECT_FALSE(WaitUntil(
        [&] { return FindMessageBox(program.Id(), "复制完成") != nullptr || !program.Running(); }, 1000))
        << "Enter pressed the button or ended the program";
    const ULONGLONG closedAt = NowMs();
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    ExpectCleanEnd(closedAt);
}

class StartUpFailureTest : public testing::TestWithParam<const char*> {};

// The main window, or the toolkit's own hidden one through which the workers
// reach the UI thread: without either the program cannot run.
TEST_P(StartUpFailureTest, AWindowThatCannotBeMadeIsAFatalErrorAndNoWorkerStarts) {
    if (ProductUnderTest()) GTEST_SKIP() << "needs the test build's hooks";
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start(GetParam()));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(program.Id(), "错误")) != nullptr; }, 20000));
    EXPECT_EQ(MessageBoxText(box), "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    EXPECT_EQ(FindProcessWindow(program.Id(), "QorinSPY", nullptr), nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(program.TraceCount("tracker-started"), 0);
    EXPECT_EQ(program.TraceCount("presenter-started"), 0);
    EXPECT_EQ(program.TraceCount("exit-routine"), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, StartUpFailureTest,
                         testing::Values("QORINSPY_TEST_FAIL_LOAD=1", "QORINSPY_TEST_FAIL_HIDDEN_WINDOW=1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "MainWindow" : "HiddenWindow");
                         });

namespace {

RECT WindowRectOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

}  // namespace

TEST_F(ProgramTest, ClickingAndDraggingTheTitleBarMovesItWithoutTakingTheForeground) {
    TestWindow user("焦点在用户窗口");
    ASSERT_TRUE(user.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(user.Handle(), "焦点在用户窗口"));
    ExpectPasses(DragByTheTitleBar(program, user.Handle()));
    EXPECT_EQ(program.Label(标签_句柄), HandleText(user.Handle())) << "the program recorded itself";
    ExpectFollowsCopiesAndEnds(program, "拖动之后");
}

TEST_F(ProgramTest, APressThatNoButtonMadeStartsNoDrag) {
    TestWindow user("伪造的按下");
    ASSERT_TRUE(user.Activate());
    POINT grab;
    ASSERT_TRUE(TitleBarPoint(program.Main(), grab));
    ASSERT_TRUE(MoveCursorTo(grab));
    const RECT before = WindowRectOf(program.Main());

    // Another program posts the press; the real mouse then moves with no button down.
    PostMessageA(program.Main(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grab.x, grab.y));
    ASSERT_TRUE(program.WaitForPostedMessagesHandled());
    for (int step = 1; step <= 4; ++step) ASSERT_TRUE(MoveCursorTo({grab.x + 25 * step, grab.y + 15 * step}));
    ASSERT_TRUE(program.WaitForPostedMessagesHandled());

    const RECT after = WindowRectOf(program.Main());
    EXPECT_EQ(after.left, before.left) << "the window followed a cursor with no button down";
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(CaptureOf(program.UiThreadId()), nullptr) << "the program kept the mouse captured";
    EXPECT_EQ(GetForegroundWindow(), user.Handle());
    ExpectFollowsCopiesAndEnds(program, "伪造按下之后");
}

TEST_F(ProgramTest, TheSystemMenuAndItsCommandsLeaveTheForegroundWhereItWas) {
    TestWindow user("系统菜单时的用户窗口");
    ASSERT_TRUE(user.Activate());
    ExpectPasses(SystemMenuAndItsCommands(program, user.Handle()));
    const ULONGLONG closedAt = NowMs();
    PostMessageA(program.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectCleanEnd(closedAt);
    EXPECT_EQ(GetForegroundWindow(), user.Handle());
}

TEST_F(ProgramTest, MinimisedAndRestoredWithoutTakingTheForeground) {
    TestWindow user("最小化时的用户窗口");
    ASSERT_TRUE(user.Activate());
    ExpectPasses(MinimiseAndRestore(program, user.Handle()));
    ExpectFollowsCopiesAndEnds(program, "还原之后");
}

TEST_F(ProgramTest, NoForegroundWindowShowsTheDesktopRecord) {
    {
        TestWindow window("桌面之前");
        ASSERT_TRUE(window.Activate());
        ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), "桌面之前"));
        // Wine hands the activation to a no-activate window, even a minimised
        // one, when the foreground window goes (real Windows skips it): out of
        // sight for this step, the program's window is no candidate.
        ShowWindow(program.Main(), SW_HIDE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(program.Main()); }, 5000));
    }
    ASSERT_TRUE(ClearForeground());
    EXPECT_TRUE(WaitUntil(
        [&] {
            return program.Label(标签_句柄) == "0" && program.Label(标签_类名).empty() &&
                   program.Label(标签_名称) == "系统桌面" && program.Label(标签_路径).empty();
        },
        10000))
        << "labels: " << program.Label(标签_句柄) << " / " << program.Label(标签_类名) << " / "
        << program.Label(标签_名称) << " / " << program.Label(标签_路径);
    ShowWindow(program.Main(), SW_SHOWNA);
}

namespace {

// A window in a process that no one may open: its process was created with an
// access list that grants nothing. It takes the foreground and waits.
const char* const kGuardedTitle = "无法打开的进程";

int GuardedWindowChild() {
    TestWindow window(kGuardedTitle);
    if (!window.Activate()) return 2;
    WaitUntil([] { return false; }, 60000);  // until the test kills it
    return 0;
}
ChildRegistration g_guardedChild("guarded-window", GuardedWindowChild);

}  // namespace

TEST_F(ProgramTest, AWindowWhoseProcessCannotBeOpenedShowsAnEmptyPath) {
    SECURITY_DESCRIPTOR descriptor;
    ACL noAccess;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeAcl(&noAccess, sizeof noAccess, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &noAccess, FALSE));
    SECURITY_ATTRIBUTES guarded{sizeof guarded, &descriptor, FALSE};
    ChildProcess child;
    ASSERT_TRUE(child.Start(ChildCommandLine("guarded-window"), "", &guarded));
    ASSERT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.Id()), nullptr)
        << "the child's process can be opened: the case needs one that cannot";

    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = FindProcessWindow(child.Id(), kTestWindowClass, kGuardedTitle)); },
                          10000));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10000));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return program.Label(标签_句柄) == HandleText(window) && program.Label(标签_类名) == kTestWindowClass &&
                   program.Label(标签_名称) == kGuardedTitle;
        },
        10000));
    EXPECT_EQ(program.Label(标签_路径), "");
}

namespace {

// A Store app's shape, as on Windows 10 and 11: the frame, of class
// ApplicationFrameWindow, belongs to one program (ApplicationFrameHost.exe
// there, this test here), and the app's own window is a direct child of the
// frame in a process of another program: a copy of this exe under another
// name, so that its path differs.
const char* const kFrameClass = "ApplicationFrameWindow";
const char* const kAppWindowClass = "Windows.UI.Core.CoreWindow";
const char* const kFrameVariable = "QORINSPY_TEST_STORE_APP_FRAME";

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

ATOM RegisterPlainClass(const char* name) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    const std::wstring className = Wide(name);
    windowClass.lpszClassName = className.c_str();
    return RegisterClassExW(&windowClass);
}

// The app: its window inside the frame named by the environment, until killed.
int StoreAppChild() {
    char frameText[32] = {};
    GetEnvironmentVariableA(kFrameVariable, frameText, sizeof frameText);
    HWND frame = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(frameText, nullptr, 10)));
    RegisterPlainClass(kAppWindowClass);
    HWND app = CreateWindowExW(0, Wide(kAppWindowClass).c_str(), L"计算器", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150,
                               frame, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (app == nullptr) return 2;
    WaitUntil([] { return false; }, 60000);  // until the test kills it
    return 0;
}
ChildRegistration g_storeAppChild("store-app", StoreAppChild);

}  // namespace

TEST_F(ProgramTest, AStoreAppsFrameIsNamedByTheAppsOwnProgram) {
    char temporary[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temporary), 0u);
    const std::string appExe = std::string(temporary) + "qorinspy_store_app.exe";
    ASSERT_TRUE(CopyFileW(Wide(OwnExePath()).c_str(), Wide(appExe).c_str(), FALSE)) << "the app's program: " << appExe;
    ASSERT_NE(RegisterPlainClass(kFrameClass), 0);
    const std::string title = "计算器";
    HWND frame = CreateWindowExW(0, Wide(kFrameClass).c_str(), Wide(title).c_str(), WS_OVERLAPPEDWINDOW, 60, 60, 300,
                                 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    {
        ChildProcess app;
        ASSERT_TRUE(app.Start("\"" + appExe + "\" --child=store-app",
                              std::string(kFrameVariable) + "=" + std::to_string(reinterpret_cast<std::uintptr_t>(frame))));
        HWND child = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (child = FindWindowExW(frame, nullptr, nullptr, nullptr)) != nullptr; }, 10000))
            << "the app's window did not come inside the frame";
        DWORD childProcess = 0;
        GetWindowThreadProcessId(child, &childProcess);
        ASSERT_EQ(childProcess, app.Id()) << "the frame's child belongs to the app's process";

        ShowWindow(frame, SW_SHOW);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000));
        EXPECT_TRUE(WaitUntil(
            [&] {
                return program.Label(标签_句柄) == HandleText(frame) && program.Label(标签_类名) == kFrameClass &&
                       program.Label(标签_名称) == title &&
                       lstrcmpiA(program.Label(标签_路径).c_str(), appExe.c_str()) == 0;
            },
            10000))
            << "labels: " << program.Label(标签_句柄) << " | " << program.Label(标签_类名) << " | "
            << program.Label(标签_名称) << " | " << program.Label(标签_路径) << "; the app is " << appExe;

        HWND box = PressAndWaitForBox(program, "复制完成");
        ASSERT_NE(box, nullptr);
        std::string text;
        EXPECT_TRUE(ReadClipboardText(text));
        DismissBox(box);
        ASSERT_TRUE(program.WaitForExit());
        std::vector<ClipboardLine> lines;
        ASSERT_TRUE(ParseClipboardText(text, lines)) << text;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().handle, HandleText(frame));
        EXPECT_EQ(lines.back().className, kFrameClass);
        EXPECT_EQ(lines.back().title, title);
        EXPECT_EQ(lstrcmpiA(lines.back().path.c_str(), appExe.c_str()), 0) << lines.back().path;
    }  // the app ends here
    DestroyWindow(frame);
    EXPECT_TRUE(DeleteFileW(Wide(appExe).c_str()));
}

// The tracker alone runs above normal priority, above every thread of a
// normal or above-normal program (a busy machine must not keep it from its
// look while a window holds the foreground for a few milliseconds); the UI
// thread and the presenter stay normal. Wine keeps the priorities a program
// sets and tells them, though it gives them no effect on its Linux threads.
TEST_F(ProgramTest, TheTrackerAloneRunsAboveTheNormalAndAboveNormalPriorities) {
    const DWORD uiThread = program.UiThreadId();
    int trackers = 0, presenters = 0, uiThreads = 0;
    for (const ProgramUnderTest::Thread& thread : program.Threads()) {
        SCOPED_TRACE(testing::Message() << "thread " << thread.id << " \"" << thread.name << "\"");
        if (thread.name == "focus tracker") {
            ++trackers;
            EXPECT_EQ(thread.priority, THREAD_PRIORITY_TIME_CRITICAL);
        } else if (thread.name == "focus presenter") {
            ++presenters;
            EXPECT_EQ(thread.priority, THREAD_PRIORITY_NORMAL);
        } else if (thread.id == uiThread) {
            ++uiThreads;
            EXPECT_EQ(thread.priority, THREAD_PRIORITY_NORMAL);
        }
    }
    EXPECT_EQ(trackers, 1) << "the tracker's thread, by its name";
    EXPECT_EQ(presenters, 1) << "the presenter's thread, by its name";
    EXPECT_EQ(uiThreads, 1);
    DWORD priorityClass = 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program.Id());
    ASSERT_NE(process, nullptr);
    priorityClass = GetPriorityClass(process);
    CloseHandle(process);
    EXPECT_EQ(priorityClass, static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "the program itself stays normal";
}

TEST(ProgramStartUp, WithoutThePresenterThreadTheWindowOpensAndTheTrackerRuns) {
    if (ProductUnderTest()) GTEST_SKIP() << "needs the test build's hooks";
    ASSERT_TRUE(ClearForeground());
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start("QORINSPY_TEST_FAIL_THREAD=2"));
    ASSERT_TRUE(program.WaitForWindow()) << "the window did not open";
    TestWindow window("没有展示线程");
    ASSERT_TRUE(window.Activate());
    EXPECT_FALSE(WaitUntil([&] { return FindProcessWindow(program.Id(), "#32770", nullptr) != nullptr; }, 1000))
        << "a message was shown";
    EXPECT_EQ(program.Label(标签_句柄), "") << "nothing presents, so the labels stay as they started";
    const ULONGLONG closedAt = NowMs();
    PostMessageA(program.Main(), WM_CLOSE, 0, 0);
    ASSERT_LE(program.MsToExitSince(closedAt), kEndBoundMs);
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_EQ(program.TraceCount("tracker-started"), 1);
    EXPECT_EQ(program.TraceCount("presenter-started"), 0);
    EXPECT_EQ(program.TraceCount("records-pending"), 1) << "the tracker recorded nothing";
    EXPECT_EQ(program.TraceCount("released"), 1);
}

// The shipped program itself (the test build writes its trace): arguments on
// its command line change nothing, and a whole run, to the copy and its end,
// leaves no file and no setting anywhere a program keeps them.
TEST(ProgramStartUp, TheProductReadsNoCommandLineWritesNoFilesKeepsNoSettings) {
    ASSERT_TRUE(ClearForeground());
    ProgramUnderTest program("QorinSPY.exe");
    const FilesAndSettings before = FilesAndSettingsNow();
    ASSERT_TRUE(program.Start("", ProgramUnderTest::Hooks::Allowed, "/copy --help -settings=C:\\qorinspy.ini C:\\qorinspy.log"));
    ASSERT_TRUE(program.WaitForWindow()) << "arguments kept the window from showing";
    EXPECT_FALSE(WaitUntil([&] { return FindProcessWindow(program.Id(), "#32770", nullptr) != nullptr; }, 500))
        << "a box answered the arguments";
    TestWindow window("命令行之后");
    ASSERT_TRUE(window.Activate());
    ASSERT_TRUE(program.WaitForLabelsShowing(window.Handle(), "命令行之后"));
    ExpectCopiedHistoryOf(program, {window.Handle()});
    EXPECT_EQ(Differences(before, FilesAndSettingsNow()), "");
}
