#include "program_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ui/main_window_controls.h"

ProgramUnderTest::ProgramUnderTest() {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    GetTempFileNameA(directory, "qst", 0, path);  // creates it empty
    tracePath_ = path;
}

ProgramUnderTest::~ProgramUnderTest() {
    process_.Kill();
    DeleteFileA(tracePath_.c_str());
}

bool ProgramUnderTest::Start(const std::string& extraEnvironment) {
    std::string environment = "QORINSPY_TEST_TRACE=" + tracePath_;
    if (!extraEnvironment.empty()) environment += "\n" + extraEnvironment;
    return process_.Start("\"" + ExeDirectory() + "QorinSPY_test.exe\"", environment);
}

ULONGLONG NowMs() { return GetTickCount64(); }

ULONGLONG ProgramUnderTest::MsToExitSince(ULONGLONG since, DWORD timeoutMs) {
    const ULONGLONG deadline = NowMs() + timeoutMs;
    HANDLE process = process_.Handle();
    for (;;) {
        PumpMessages();
        const ULONGLONG now = NowMs();
        if (now >= deadline) return kNeverEnded;
        const DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(deadline - now),
                                                       QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) return NowMs() - since;
    }
}

HWND ProgramUnderTest::Hidden() const {
    for (HWND window = nullptr; (window = FindWindowExA(HWND_MESSAGE, window, "QorinSPY.Toolkit", nullptr));) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == Id()) return window;
    }
    return nullptr;
}

DWORD ProgramUnderTest::UiThreadId() const { return GetWindowThreadProcessId(main_, nullptr); }

bool ProgramUnderTest::WaitForPostedMessagesHandled(DWORD timeoutMs) const {
    const HWND button = Control(按钮1);
    if (!PostMessageA(button, BM_SETSTATE, TRUE, 0)) return false;
    const bool handled = WaitUntil(
        [&] { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }, timeoutMs);
    SendMessageA(button, BM_SETSTATE, FALSE, 0);
    return handled;
}

void ExpectEndedCleanly(const ProgramUnderTest& program, ULONGLONG msToExit, const char* from) {
    ASSERT_NE(msToExit, kNeverEnded) << "the program did not end after " << from;
    EXPECT_LE(msToExit, kEndBoundMs) << "ms from " << from << " to the end";
    EXPECT_EQ(program.ExitCode(), 0u);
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
    HWND box = PressAndWaitForBox(program, "复制完成");
    ASSERT_NE(box, nullptr) << "a press no longer copies";
    const ULONGLONG dismissed = NowMs();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ExpectCleanEndSince(program, dismissed, "the dismissal");
    if (testing::Test::HasFatalFailure()) return;

    std::string text;
    ASSERT_TRUE(ReadClipboardText(text));
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitClipboardLines(text, lines)) << text;
    ASSERT_FALSE(lines.empty());
    ClipboardLine last;
    ASSERT_TRUE(ParseLine(lines.back(), last)) << lines.back();
    EXPECT_EQ(last.handle, HandleText(window.Handle()));
    EXPECT_EQ(last.title, title);
}

bool ProgramUnderTest::WaitForWindow(DWORD timeoutMs) {
    return WaitUntil([this] { return (main_ = FindProcessWindow(Id(), "QorinSPY", nullptr)) != nullptr; },
                     timeoutMs);
}

bool ProgramUnderTest::WaitForLabelsShowing(HWND window, const std::string& expectedTitle,
                                            DWORD timeoutMs) const {
    const std::string handle = HandleText(window);
    const std::string className = ClassName(window);
    const std::string path = OwnExePath();
    return WaitUntil(
        [&] {
            return Label(标签_句柄) == handle && Label(标签_类名) == className &&
                   Label(标签_名称) == expectedTitle && lstrcmpiA(Label(标签_路径).c_str(), path.c_str()) == 0;
        },
        timeoutMs);
}

std::vector<std::string> ProgramUnderTest::Trace() const {
    std::vector<std::string> lines;
    std::ifstream file(tracePath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

int ProgramUnderTest::TraceCount(const std::string& event) const {
    int count = 0;
    for (const std::string& line : Trace()) count += line == event ? 1 : 0;
    return count;
}

std::string HandleText(HWND window) {
    return std::to_string(static_cast<int>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu));
}

std::string OwnExePath() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

bool ClearForeground() {
    if (GetForegroundWindow() == nullptr) return true;
    // The foreground goes to nothing once the last window that held it is gone.
    {
        TestWindow window("clearing the foreground");
        if (!window.Activate()) return false;
    }
    return WaitUntil([] { return GetForegroundWindow() == nullptr; }, 5000);
}

HWND PressAndWaitForBox(const ProgramUnderTest& program, const char* caption, DWORD timeoutMs) {
    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindMessageBox(program.Id(), caption)) != nullptr; }, timeoutMs);
    return box;
}

bool ParseLine(const std::string& line, ClipboardLine& parsed) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
        fields.push_back(line.substr(start, bar - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 5 || fields[0].empty() || fields[1].empty()) return false;
    char* end = nullptr;
    parsed.time = std::strtoll(fields[0].c_str(), &end, 10);
    if (*end != '\0') return false;
    std::strtol(fields[1].c_str(), &end, 10);
    if (*end != '\0') return false;
    parsed.handle = fields[1];
    parsed.className = fields[2];
    parsed.title = fields[3];
    parsed.path = fields[4];
    return true;
}

bool SplitClipboardLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos || end == start) return false;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return true;
}
