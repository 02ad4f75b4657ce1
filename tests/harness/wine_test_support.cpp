#include "wine_test_support.h"

#include <vector>

namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

struct FindRequest {
    DWORD processId;
    const char* className;
    const char* caption;
    HWND found;
};

BOOL CALLBACK FindInProcess(HWND window, LPARAM parameter) {
    auto* request = reinterpret_cast<FindRequest*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != request->processId || !IsWindowVisible(window)) return TRUE;
    if (request->className != nullptr && ClassName(window) != request->className) return TRUE;
    if (request->caption != nullptr && WindowText(window) != request->caption) return TRUE;
    request->found = window;
    return FALSE;
}

}  // namespace

const char* const kTestWindowClass = "QorinSPY.TestWindow";

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::string ExeDirectory() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, n);
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

ChildProcess::~ChildProcess() {
    if (info_.hProcess != nullptr) {
        Kill();
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool ChildProcess::Start(const std::string& commandLine, const std::string& extraEnvironment,
                         SECURITY_ATTRIBUTES* processSecurity) {
    // The child's environment: ours, plus the extra pairs.
    std::vector<char> environment;
    if (!extraEnvironment.empty()) {
        char* own = GetEnvironmentStringsA();
        for (const char* entry = own; *entry != '\0'; entry += strlen(entry) + 1) {
            environment.insert(environment.end(), entry, entry + strlen(entry) + 1);
        }
        FreeEnvironmentStringsA(own);
        std::string pairs = extraEnvironment;
        for (char& c : pairs) {
            if (c == '\n') c = '\0';
        }
        environment.insert(environment.end(), pairs.begin(), pairs.end());
        environment.push_back('\0');
        environment.push_back('\0');
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return CreateProcessA(nullptr, line.data(), processSecurity, nullptr, FALSE, 0,
                          environment.empty() ? nullptr : environment.data(), nullptr, &startup,
                          &info_) != FALSE;
}

bool ChildProcess::WaitForExit(DWORD timeoutMs) {
    return WaitUntil([this] { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

DWORD ChildProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

void ChildProcess::Kill() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
}

HWND FindProcessWindow(DWORD processId, const char* className, const char* caption) {
    FindRequest request{processId, className, caption, nullptr};
    EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&request));
    return request.found;
}

HWND FindMessageBox(DWORD processId, const char* caption) {
    return FindProcessWindow(processId, "#32770", caption);
}

std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

std::string WindowText(HWND window) {
    char text[4096];
    const int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string ClassName(HWND window) {
    char name[256];
    const int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TestWindow::TestWindow(const std::string& title) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!GetClassInfoExA(instance, kTestWindowClass, &windowClass)) {
        windowClass = WNDCLASSEXA{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kTestWindowClass;
        RegisterClassExA(&windowClass);
    }
    window_ = CreateWindowExA(0, kTestWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 300, 200,
                              nullptr, nullptr, instance, nullptr);
}

TestWindow::~TestWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

bool TestWindow::Activate() {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    return WaitUntil([this] { return GetForegroundWindow() == window_; }, 5000);
}

namespace {

// A mouse event at a point of the primary screen, in SendInput's 0..65535 scale.
INPUT MouseInput(POINT point, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

bool Send(INPUT input) {
    const bool sent = SendInput(1, &input, sizeof input) == 1;
    PumpMessages();
    return sent;
}

}  // namespace

bool ClickAt(POINT point) {
    return Send(MouseInput(point, 0)) && Send(MouseInput(point, MOUSEEVENTF_LEFTDOWN)) &&
           Send(MouseInput(point, MOUSEEVENTF_LEFTUP));
}

bool RightClickAt(POINT point) {
    return Send(MouseInput(point, 0)) && Send(MouseInput(point, MOUSEEVENTF_RIGHTDOWN)) &&
           Send(MouseInput(point, MOUSEEVENTF_RIGHTUP));
}

// Each event carries its own place: a cursor moved by SetCursorPos may not
// have arrived yet when the button goes down.
bool ClickMiddleOf(HWND window) {
    RECT r;
    return GetWindowRect(window, &r) && ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Under Wine the X pointer follows injected input late: each step of a drag
// waits until the system's cursor is where the step before put it.
bool CursorArrives(POINT at) {
    return WaitUntil(
        [&] {
            PumpMessages();
            POINT now;
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        3000);
}

bool MoveCursorTo(POINT to) { return Send(MouseInput(to, 0)) && CursorArrives(to); }

bool DragWithLeftButton(POINT from, POINT to, int steps) {
    if (!Send(MouseInput(from, 0)) || !CursorArrives(from) || !Send(MouseInput(from, MOUSEEVENTF_LEFTDOWN))) {
        return false;
    }
    bool moved = true;
    POINT at = from;
    for (int step = 1; step <= steps && moved; ++step) {
        at = {from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps};
        moved = Send(MouseInput(at, 0)) && CursorArrives(at);
    }
    return Send(MouseInput(at, MOUSEEVENTF_LEFTUP)) && moved;
}

ULONGLONG ThreadCpuTime(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
    const auto value = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

bool ReadClipboardText(std::string& text) {
    bool opened = false;
    WaitUntil([&opened] { return opened = OpenClipboard(nullptr) != FALSE; }, 3000);
    if (!opened) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            text.assign(bytes);
            ok = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}
