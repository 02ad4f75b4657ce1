#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFlipWindowClass = "QorinSPY.BenchFlip";
const char* const kConfirmationCaption = "复制完成";
constexpr int kHandleLabelId = 2;  // the value label next to "窗口句柄："
constexpr int kCopyButtonId = 9;   // 复制信息

struct FindRequest {
    DWORD processId;
    const char* className;
    const char* caption;
    HWND found;
};

std::string ClassOf(HWND window) {
    char name[256];
    const int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

BOOL CALLBACK FindInProcess(HWND window, LPARAM parameter) {
    auto* request = reinterpret_cast<FindRequest*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != request->processId || !IsWindowVisible(window)) return TRUE;
    if (request->className != nullptr && ClassOf(window) != request->className) return TRUE;
    if (request->caption != nullptr && WindowText(window) != request->caption) return TRUE;
    request->found = window;
    return FALSE;
}

LRESULT CALLBACK FlipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

double EpochMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG units = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(units - 116444736000000000ULL) / 10000.0;
}

double MonotonicMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs) {
    const double deadline = MonotonicMs() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (MonotonicMs() >= deadline) return false;
        Sleep(stepMs);
    }
}

void PumpUntil(double monotonicMs) {
    while (MonotonicMs() < monotonicMs) {
        PumpMessages();
        Sleep(1);
    }
}

void LearnOfNewHooks() {
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    PumpMessages();
}

void HoldFor(double ms) {
    const double start = MonotonicMs();
    if (ms > 1.5) Sleep(static_cast<DWORD>(ms - 1.0));
    while (MonotonicMs() - start < ms) {
    }
}

std::string BinDirectory() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, n);
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

std::string DriverExePath() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

Process::~Process() {
    if (info_.hProcess == nullptr) return;
    Kill();
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
}

bool Process::Start(const std::string& exePath) {
    std::string line = "\"" + exePath + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_) !=
           FALSE;
}

bool Process::Ended(DWORD timeoutMs) const {
    return info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

void Process::Kill() {
    if (info_.hProcess != nullptr && !Ended()) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
}

HWND FindProcessWindow(DWORD processId, const char* className, const char* caption) {
    FindRequest request{processId, className, caption, nullptr};
    EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&request));
    return request.found;
}

std::string WindowText(HWND window) {
    char text[1024];
    const int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string HandleText(HWND window) {
    return std::to_string(static_cast<int>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu));
}

bool ProgramUnderTest::Start() { return process_.Start(BinDirectory() + exe_); }

bool ProgramUnderTest::WaitForWindow(DWORD timeoutMs) {
    const bool shown = WaitFor(
        [this] { return (main_ = FindProcessWindow(process_.Id(), "QorinSPY", nullptr)) != nullptr; }, timeoutMs);
    if (shown) handleLabel_ = GetDlgItem(main_, kHandleLabelId);
    return shown && handleLabel_ != nullptr;
}

std::string ProgramUnderTest::HandleLabel() const { return WindowText(handleLabel_); }

bool ProgramUnderTest::WaitForHandleLabel(HWND window, DWORD timeoutMs) const {
    const std::string expected = HandleText(window);
    return WaitFor([&] { return HandleLabel() == expected; }, timeoutMs);
}

HWND ProgramUnderTest::PressAndWaitForBox(DWORD timeoutMs) const {
    PostMessageA(GetDlgItem(main_, kCopyButtonId), BM_CLICK, 0, 0);
    HWND box = nullptr;
    WaitFor([&] { return (box = FindProcessWindow(process_.Id(), "#32770", kConfirmationCaption)) != nullptr; },
            timeoutMs);
    return box;
}

bool CopyAndEnd(ProgramUnderTest& program, std::vector<CopiedLine>& lines) {
    HWND box = program.PressAndWaitForBox();
    if (box == nullptr) {
        Note("the box 复制完成 did not come");
        return false;
    }
    std::string text;
    const bool read = ReadClipboardText(text) && ParseCopiedText(text, lines);
    ProgramUnderTest::DismissBox(box);
    program.process().Ended(5000);
    if (!read) Note("the copied text could not be read or parsed");
    return read;
}

void ProgramUnderTest::DismissBox(HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }

void ProgramUnderTest::Close() const { PostMessageA(main_, WM_CLOSE, 0, 0); }

FlipWindows::FlipWindows(int count) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(instance, kFlipWindowClass, &windowClass)) {
        windowClass = WNDCLASSEXA{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FlipWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kFlipWindowClass;
        RegisterClassExA(&windowClass);
    }
    for (int i = 0; i < count; ++i) {
        const std::string title = "bench window " + std::to_string(i + 1);
        HWND window = CreateWindowExA(0, kFlipWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                      10 + (i % 20) * 12, 10 + (i % 20) * 12, 240, 120, nullptr, nullptr, instance,
                                      nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        windows_.push_back(window);
    }
    PumpMessages();
}

FlipWindows::~FlipWindows() {
    for (HWND window : windows_) DestroyWindow(window);
}

bool FlipWindows::Activate(int i) const {
    SetForegroundWindow(At(i));
    return GetForegroundWindow() == At(i);
}

bool ReadClipboardText(std::string& text) {
    if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000, 5)) return false;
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

bool ParseCopiedText(const std::string& text, std::vector<CopiedLine>& lines) {
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos || end == start) return false;
        const std::string line = text.substr(start, end - start);
        start = end + 2;

        // time|handle|class|title|path: the title may itself hold '|', the others not.
        const std::size_t bar1 = line.find('|');
        const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
        const std::size_t bar3 = bar2 == std::string::npos ? bar2 : line.find('|', bar2 + 1);
        const std::size_t barLast = line.rfind('|');
        if (bar3 == std::string::npos || barLast < bar3) return false;
        CopiedLine parsed;
        char* numberEnd = nullptr;
        const std::string time = line.substr(0, bar1);
        parsed.time = std::strtoll(time.c_str(), &numberEnd, 10);
        if (time.empty() || *numberEnd != '\0') return false;
        const std::string handle = line.substr(bar1 + 1, bar2 - bar1 - 1);
        parsed.handle = std::strtoll(handle.c_str(), &numberEnd, 10);
        if (handle.empty() || *numberEnd != '\0') return false;
        parsed.className = line.substr(bar2 + 1, bar3 - bar2 - 1);
        parsed.title = line.substr(bar3 + 1, barLast - bar3 - 1);
        parsed.path = line.substr(barLast + 1);
        lines.push_back(parsed);
    }
    return true;
}

Summary Summarise(std::vector<double> values) {
    Summary summary;
    summary.count = static_cast<int>(values.size());
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        const std::size_t i = static_cast<std::size_t>(std::ceil(p * values.size()));
        return values[std::min(values.size(), std::max<std::size_t>(i, 1)) - 1];
    };
    summary.p50 = rank(0.50);
    summary.p90 = rank(0.90);
    summary.p99 = rank(0.99);
    summary.max = values.back();
    double sum = 0;
    for (double v : values) sum += v;
    summary.mean = sum / values.size();
    return summary;
}

void Result(const std::string& key, double value) {
    std::printf("R %s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

void ResultText(const std::string& key, const std::string& text) {
    std::printf("R %s %s\n", key.c_str(), text.c_str());
    std::fflush(stdout);
}

void ResultSummary(const std::string& key, const Summary& summary) {
    Result(key + ".p50", summary.p50);
    Result(key + ".p90", summary.p90);
    Result(key + ".p99", summary.p99);
    Result(key + ".max", summary.max);
    Result(key + ".mean", summary.mean);
    Result(key + ".n", summary.count);
}

void Note(const std::string& text) {
    std::fprintf(stderr, "  %s\n", text.c_str());
    std::fflush(stderr);
}
