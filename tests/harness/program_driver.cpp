/*
 * Starts the program as a child process with a fresh temp trace file, then drives and observes it
 * from outside: finding its main and message-only windows, polling its labels, pressing its
 * button, listing its threads and reading back its trace. Start must come first, and WaitForWindow
 * then fills main_, which Control, Label, Close and UiThreadId rely on. The waits poll with
 * WaitUntil, and the wait for the end pumps this process's own messages so its windows keep
 * responding meanwhile.
 */
#include "program_driver.h"
#include "wine_test_support.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ui/main_window_controls.h"

const char* ProgramExeUnderTest() {
    const char* exe = std::getenv("QORINSPY_PROGRAM");
    // An unset or empty variable picks the test build.
    return exe != nullptr && exe[0] != '\0' ? exe : "QorinSPY_test.exe";
}

// Only the exe name as given is compared, so any other name counts as having no hooks.
bool ProgramUnderTest::HasTestHooks() const { return std::string(exe_) == "QorinSPY_test.exe"; }

bool ProductUnderTest() { return std::string(ProgramExeUnderTest()) != "QorinSPY_test.exe"; }

ProgramUnderTest::ProgramUnderTest(const char* exe) : exe_(exe) {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    // With a unique number of 0 the system picks the name and creates the file, so the path exists
    // before the program writes to it; the destructor deletes it.
    GetTempFileNameA(directory, "qst", 0, path);  // creates it empty
    tracePath_ = path;
}

ProgramUnderTest::~ProgramUnderTest() {
    process_.Kill();
    DeleteFileA(tracePath_.c_str());
}

bool ProgramUnderTest::Start(const std::string& extraEnvironment, Hooks hooks, const std::string& arguments) {
    std::string environment = "QORINSPY_TEST_TRACE=" + tracePath_;
    // Extra variables follow the trace variable, one per line.
    if (!extraEnvironment.empty()) environment += "\n" + extraEnvironment;
    const std::string commandLine = "\"" + ExeDirectory() + exe_ + "\"" + (arguments.empty() ? "" : " " + arguments);
    if (hooks == Hooks::Allowed) return process_.Start(commandLine, environment);
    const DesktopWithoutHookRights desktop;  // the child keeps its own handle to it
    // With hooks refused, the start fails when that desktop could not be opened.
    return desktop.Opened() && process_.Start(commandLine, environment, nullptr, true);
}

ULONGLONG ProgramUnderTest::MsToExitSince(ULONGLONG since, DWORD timeoutMs) {
    const ULONGLONG deadline = NowMs() + timeoutMs;
    HANDLE process = process_.Handle();
    for (;;) {
        // Messages are pumped before each wait and the wait also wakes on input, so this process's
        // windows are served; a wake that is not the end loops back with the time left.
        PumpMessages();
        const ULONGLONG now = NowMs();
        if (now >= deadline) return kNeverEnded;
        const DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(deadline - now),
                                                       QS_ALLINPUT);
        // Counted from since, not from this call, so time spent before the wait is included.
        if (result == WAIT_OBJECT_0) return NowMs() - since;
    }
}

HWND ProgramUnderTest::Hidden() const {
    // Walks every message-only window of the toolkit's class and keeps the first whose owner is
    // the program's process.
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
    // The posted state change queues behind every message already posted; once the sent
    // BM_GETSTATE reports it pushed, all earlier posts have been handled. The state is set back
    // either way.
    if (!PostMessageA(button, BM_SETSTATE, TRUE, 0)) return false;
    const bool handled = WaitUntil(
        [&] { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }, timeoutMs);
    SendMessageA(button, BM_SETSTATE, FALSE, 0);
    return handled;
}




bool ProgramUnderTest::WaitForWindow(DWORD timeoutMs) {
    // Each lookup is stored in main_, so a timeout leaves it null.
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
            // The path is compared without regard to letter case, the other three labels exactly;
            // the window is this process's, so its path is the driver's own exe.
            return Label(标签_句柄) == handle && Label(标签_类名) == className &&
                   Label(标签_名称) == expectedTitle && lstrcmpiA(Label(标签_路径).c_str(), path.c_str()) == 0;
        },
        timeoutMs);
}

std::vector<ProgramUnderTest::Thread> ProgramUnderTest::Threads() const {
    // Windows 10 1607 and later: looked up, the headers target Windows 7.
    using DescriptionReader = HRESULT WINAPI(HANDLE, PWSTR*);
    // Looked up once and kept in a static; where the system lacks it, every name stays empty.
    static auto* const readDescription = reinterpret_cast<DescriptionReader*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetThreadDescription")));
    std::vector<Thread> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot holds the threads of every process; only the program's are kept, and one
        // that cannot be opened is left out.
        if (entry.th32OwnerProcessID != Id()) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        Thread found{entry.th32ThreadID, std::string(), GetThreadPriority(thread)};
        PWSTR description = nullptr;
        if (readDescription != nullptr && SUCCEEDED(readDescription(thread, &description)) && description != nullptr) {
            found.name = Utf8(description);
            // The system allocates the description; it is freed with LocalFree once copied.
            LocalFree(description);
        }
        CloseHandle(thread);
        threads.push_back(found);
    }
    CloseHandle(snapshot);
    return threads;
}

std::vector<std::string> ProgramUnderTest::Trace() const {
    std::vector<std::string> lines;
    // A file that cannot be opened gives an empty list.
    std::ifstream file(tracePath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

int ProgramUnderTest::TraceCount(const std::string& event) const {
    int count = 0;
    // A line counts only when it equals the event exactly.
    for (const std::string& line : Trace()) count += line == event ? 1 : 0;
    return count;
}




HWND PressAndWaitForBox(const ProgramUnderTest& program, const char* title, DWORD timeoutMs) {
    // The click is posted, not sent, so this call is not held while the program shows its box; the
    // box is then looked for by the program's id and the title.
    PostMessageA(program.Control(按钮1), BM_CLICK, 0, 0);
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindMessageBox(program.Id(), title)) != nullptr; }, timeoutMs);
    return box;
}

void DismissBox(HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }

bool ProgramUnderTest::WaitForHandleLabel(HWND window, DWORD timeoutMs) const {
    const std::string expected = HandleText(window);
    return WaitUntil([&] { return Label(标签_句柄) == expected; }, timeoutMs, 1);
}

bool ClearForeground() {
    // Nothing to do when there is already no foreground window.
    if (GetForegroundWindow() == nullptr) return true;
    // The foreground goes to nothing once the last window that held it is gone.
    {
        TestWindow window("clearing the foreground");
        if (!window.Activate()) return false;
    }
    // The test window is already destroyed at this point, since its block has ended.
    return WaitUntil([] { return GetForegroundWindow() == nullptr; }, 5000);
}
