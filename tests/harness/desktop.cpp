/*
 * Helpers for the test harness: UTF-8 and UTF-16 conversion, a message pump and a wait that keeps
 * pumping, a child process started with extra environment pairs, lookup of a process's visible
 * top-level windows and message boxes, clipboard reads and writes, exact short holds, and parsing
 * of the program's copied lines. Every wait here pumps this thread's messages while it waits, so
 * windows of this process keep answering. Each clipboard access retries OpenClipboard for up to 3
 * s through WaitUntil. ParseClipboardText splits text into CR LF lines with SplitClipboardLines,
 * then each line into five fields with ParseLine.
 */
#include "desktop.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Filters for FindInProcess: a null className or caption matches any; found stays null when no
// window matches.
struct FindRequest {
    DWORD processId;
    const char* className;
    const char* caption;
    HWND found;
};

// Skips hidden windows and those of other processes; returning FALSE stops EnumWindows at the
// first match.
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

// Two passes: the first only counts UTF-16 units, the second converts into a string of that size;
// a count of 0 gives an empty string.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

// A length of -1 means zero-terminated, and the count then includes the zero, which is dropped:
// L"ab" with -1 gives 3 bytes, "ab\0", then "ab". A failed conversion gives an empty string.
std::string Utf8(const wchar_t* text, int length) {
    if (text == nullptr || length == 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &utf8[0], bytes, nullptr, nullptr);
    if (length < 0 && !utf8.empty()) utf8.pop_back();  // the zero it counted
    return utf8;
}

// Dispatches what is already queued for this thread and returns once the queue is empty; it never
// blocks.
void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// done is tested after each pump, so that effects of just-dispatched messages count, and at least
// once even with a zero timeout; between tests it sleeps up to stepMs or until input arrives.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, stepMs, QS_ALLINPUT);
    }
}

std::string OwnExePath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Utf8(path, static_cast<int>(n));
}

// Keeps the trailing backslash; with none, find_last_of gives npos, and npos + 1 wraps to 0, so
// the result is empty.
std::string ExeDirectory() {
    const std::string path = OwnExePath();
    return path.substr(0, path.find_last_of('\\') + 1);
}

// ntdll exports wine_get_version only under Wine.
bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// A child still running when the object goes is killed with 99 before its handles close.
ChildProcess::~ChildProcess() {
    if (info_.hProcess != nullptr) {
        Kill();
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

// extraEnvironment holds NAME=value pairs separated by '\n'; when it is empty the child inherits
// ours unchanged. A name already in ours is not replaced: both entries end up in the block.
bool ChildProcess::Start(const std::string& commandLine, const std::string& extraEnvironment,
                         SECURITY_ATTRIBUTES* processSecurity, bool inheritHandles) {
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
        // One zero ends the last pair, the second ends the block.
        environment.push_back('\0');
        environment.push_back('\0');
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets a writable, zero-terminated copy.
    std::wstring line = Wide(commandLine);
    line.push_back(L'\0');
    // The environment stays ANSI: its names and values are ASCII.
    return CreateProcessW(nullptr, &line[0], processSecurity, nullptr, inheritHandles ? TRUE : FALSE, 0,
                          environment.empty() ? nullptr : environment.data(), nullptr, &startup,
                          &info_) != FALSE;
}

// Returns true as soon as the process handle is signalled; the wait wakes on the end or on input,
// so messages are pumped until then. A zero timeout pumps once and checks once.
bool ChildProcess::WaitForExit(DWORD timeoutMs) {
    // Woken by the end itself, so that the benchmark can time it.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        MsgWaitForMultipleObjects(1, &info_.hProcess, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    }
}

// STILL_ACTIVE stays if the process is running or the call fails.
DWORD ChildProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

// Only a child not yet ended is terminated, with exit code 99; a child that ended by itself keeps
// its own code.
void ChildProcess::Kill() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
}

// Opens the thread's current desktop by name with the listed rights, which leave out
// DESKTOP_HOOKCONTROL. The handle is inheritable, so a child started with inheritHandles can
// receive it. If the name can't be read, nothing is opened.
DesktopWithoutHookRights::DesktopWithoutHookRights() {
    wchar_t name[256] = {};
    DWORD length = 0;
    if (!GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name, sizeof name, &length)) {
        return;
    }
    const ACCESS_MASK everyRightButHooks = (STANDARD_RIGHTS_REQUIRED | DESKTOP_READOBJECTS | DESKTOP_CREATEWINDOW |
                                            DESKTOP_CREATEMENU | DESKTOP_JOURNALRECORD | DESKTOP_JOURNALPLAYBACK |
                                            DESKTOP_ENUMERATE | DESKTOP_WRITEOBJECTS | DESKTOP_SWITCHDESKTOP);
    desktop_ = OpenDesktopW(name, 0, TRUE, everyRightButHooks);
}

DesktopWithoutHookRights::~DesktopWithoutHookRights() {
    if (desktop_ != nullptr) CloseDesktop(desktop_);
}

// If this module already has the class, it stays as it is, so a later call with another windowProc
// changes nothing.
void RegisterWindowClassOnce(const char* className, WNDPROC windowProc) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = Wide(className);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, name.c_str(), &windowClass)) return;
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
}

// The first match in EnumWindows order, or null.
HWND FindProcessWindow(DWORD processId, const char* className, const char* caption) {
    FindRequest request{processId, className, caption, nullptr};
    EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&request));
    return request.found;
}

// "#32770" is the dialog class message boxes use; the caption must match exactly.
HWND FindMessageBox(DWORD processId, const char* caption) {
    return FindProcessWindow(processId, "#32770", caption);
}

// The static control with id 0xFFFF holds the box's message text.
std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

// Null when neither id names a visible control, as in a box shown without an icon.
HICON MessageBoxIcon(HWND box) {
    // The icon's static control: 20 on Windows, 0x440 under Wine.
    for (const int id : {20, 0x440}) {
        HWND icon = GetDlgItem(box, id);
        if (icon != nullptr && IsWindowVisible(icon)) return reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    }
    return nullptr;
}

// A title longer than 4095 units comes back cut to that length.
std::string WindowText(HWND window) {
    wchar_t text[4096];
    const int n = GetWindowTextW(window, text, 4096);
    return Utf8(text, n > 0 ? n : 0);
}

std::string ClassName(HWND window) {
    wchar_t name[256];
    const int n = GetClassNameW(window, name, 256);
    return Utf8(name, n > 0 ? n : 0);
}

namespace {
// Reads one clipboard format's block with read(); false when there is none.
bool ReadClipboardFormat(UINT format, const std::function<void(const void*, SIZE_T)>& read) {
    bool opened = false;
    // OpenClipboard fails while another window holds the clipboard, so it is retried for 3 s.
    WaitUntil([&opened] { return opened = OpenClipboard(nullptr) != FALSE; }, 3000);
    if (!opened) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* block = GlobalLock(data)) {
            // GlobalSize may exceed the data written, so the readers below stop at the first
            // terminator, or at the block's end if there is none.
            read(block, GlobalSize(data));
            ok = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}
}  // namespace

bool ReadClipboardText(std::string& text) {
    return ReadClipboardFormat(CF_UNICODETEXT, [&text](const void* block, SIZE_T size) {
        const auto* units = static_cast<const wchar_t*>(block);
        std::size_t length = 0;
        while (length < size / sizeof(wchar_t) && units[length] != L'\0') ++length;
        text = Utf8(units, static_cast<int>(length));
    });
}

bool ReadClipboardAnsi(std::string& bytes) {
    return ReadClipboardFormat(CF_TEXT, [&bytes](const void* block, SIZE_T size) {
        const auto* text = static_cast<const char*>(block);
        std::size_t length = 0;
        while (length < size && text[length] != '\0') ++length;
        bytes.assign(text, length);
    });
}

bool ReadClipboardLocale(LCID& locale) {
    return ReadClipboardFormat(CF_LOCALE, [&locale](const void* block, SIZE_T size) {
        // A block shorter than an LCID reads as 0.
        locale = size >= sizeof(LCID) ? *static_cast<const LCID*>(block) : 0;
    });
}

std::vector<UINT> ClipboardFormats() {
    std::vector<UINT> formats;
    bool opened = false;
    WaitUntil([&opened] { return opened = OpenClipboard(nullptr) != FALSE; }, 3000);
    if (!opened) return formats;
    // Starting from 0, each call gives the next format, and 0 at the end.
    for (UINT format = 0; (format = EnumClipboardFormats(format)) != 0;) formats.push_back(format);
    CloseClipboard();
    return formats;
}

// False when no block can be had, the clipboard stays held for 3 s, or SetClipboardData refuses.
// Once SetClipboardData takes the block it belongs to the system, so the block is freed only when
// it was not put.
bool WriteClipboardText(const std::string& text) {
    const std::wstring wide = Wide(text);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (block == nullptr) return false;
    std::memcpy(GlobalLock(block), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    // Opened with a window: Windows refuses SetClipboardData after
    // EmptyClipboard on a clipboard opened without an owner.
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
    bool opened = false;
    WaitUntil([&] { return opened = OpenClipboard(owner) != FALSE; }, 3000);
    bool put = false;
    if (opened) {
        EmptyClipboard();
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
    }
    if (!put) GlobalFree(block);
    DestroyWindow(owner);
    return put;
}

void LearnOfNewHooks() {
    // Posts a WM_NULL to this thread and pumps it, so at least one message passes through this
    // thread's queue before the return.
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    PumpMessages();
}

// Sleeps for all but the last millisecond, then spins on the performance counter until ms have
// passed since start. At 5 ms: Sleep(4), then a spin up to 5.0 ms; below 1.5 ms it only spins.
void HoldFor(double ms) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (ms > 1.5) Sleep(static_cast<DWORD>(ms - 1.0));
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart < ms);
}

// The same clock as the deadlines of WaitUntil and WaitForExit.
ULONGLONG NowMs() { return GetTickCount64(); }

// The handle's low 32 bits as a signed decimal: 0x00010A2C gives "68140", and values from
// 0x80000000 come out negative.
std::string HandleText(HWND window) {
    return std::to_string(static_cast<int>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu));
}

// Example: "12|3456|Edit|a|b|C:\x.exe" gives time 12, handle "3456", class "Edit", title "a|b"
// between the third and the last bar, and path "C:\x.exe". time and handle must each be non-empty
// and read as a whole number; the handle's value is only tested, and kept as text.
bool ParseLine(const std::string& line, ClipboardLine& parsed) {
    // time|handle|class|title|path: the title may itself hold '|', the others not.
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    const std::size_t bar3 = bar2 == std::string::npos ? bar2 : line.find('|', bar2 + 1);
    const std::size_t barLast = line.rfind('|');
    if (bar3 == std::string::npos || barLast < bar3) return false;
    char* end = nullptr;
    const std::string time = line.substr(0, bar1);
    parsed.time = std::strtoll(time.c_str(), &end, 10);
    if (time.empty() || *end != '\0') return false;
    const std::string handle = line.substr(bar1 + 1, bar2 - bar1 - 1);
    std::strtol(handle.c_str(), &end, 10);
    if (handle.empty() || *end != '\0') return false;
    parsed.handle = handle;
    parsed.className = line.substr(bar2 + 1, bar3 - bar2 - 1);
    parsed.title = line.substr(bar3 + 1, barLast - bar3 - 1);
    parsed.path = line.substr(barLast + 1);
    return true;
}

// Each line must be non-empty and end in CR LF: "a\r\nb" fails, and so does "a\r\n\r\n". Empty
// text succeeds with no lines.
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

// All or nothing: the first bad line returns false, but parsed keeps the lines parsed before it.
bool ParseClipboardText(const std::string& text, std::vector<ClipboardLine>& parsed) {
    parsed.clear();
    std::vector<std::string> lines;
    if (!SplitClipboardLines(text, lines)) return false;
    for (const std::string& line : lines) {
        ClipboardLine fields;
        if (!ParseLine(line, fields)) return false;
        parsed.push_back(fields);
    }
    return true;
}
