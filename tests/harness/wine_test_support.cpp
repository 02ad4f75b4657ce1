#include "wine_test_support.h"

#include <vector>

namespace {

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}



}  // namespace

const char* const kTestWindowClass = "QorinSPY.TestWindow";














// A Unicode window: its title is kept exactly, whatever the code page.
TestWindow::TestWindow(const std::string& title) {
    RegisterWindowClassOnce(kTestWindowClass, TestWindowProc);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = Wide(kTestWindowClass);
    window_ = CreateWindowExW(0, className.c_str(), Wide(title).c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 300, 200,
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

bool TestWindow::ShowWithoutActivating() {
    ShowWindow(window_, SW_SHOWNA);
    return IsWindowVisible(window_) != FALSE;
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

bool PressLeftButtonAt(POINT point) { return MoveCursorTo(point) && Send(MouseInput(point, MOUSEEVENTF_LEFTDOWN)); }

bool ReleaseLeftButtonAt(POINT point) { return Send(MouseInput(point, MOUSEEVENTF_LEFTUP)); }

// Under Wine the thread also reads what the X display sent it before it
// looks for a message to handle: that comes before the paint too.
bool WaitForInputHandled(HWND window, DWORD timeoutMs) {
    if (!InvalidateRect(window, nullptr, FALSE)) return false;
    return WaitUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); }, timeoutMs, 1);
}

namespace {

// xdotool, on the X display Wine draws on. Wine starts a Unix program without
// a process to wait for: the caller waits for what it does.
bool StartXdotool(const std::string& arguments) {
    std::string commandLine = "/usr/bin/xdotool " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return false;
    }
    if (started.hThread != nullptr) CloseHandle(started.hThread);
    if (started.hProcess != nullptr) CloseHandle(started.hProcess);
    return true;
}

bool XPointerTo(POINT at) {
    return StartXdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)) && CursorArrives(at);
}

bool XLeftButton(bool down) {
    return StartXdotool(down ? "mousedown 1" : "mouseup 1") &&
           WaitUntil([&] { return (GetAsyncKeyState(VK_LBUTTON) < 0) == down; }, 5000);
}

// Under Wine, SendInput moves the X display's pointer only later, and Wine
// also turns what that pointer does into moves of its own: where the X
// pointer still is (a step behind, or where an earlier test left it), and
// placed against the window as Wine has it when it reads them, not as it was
// when they happened (off by the window's last move). In a drag the window
// moves between the two, so such a move can take it from under the cursor;
// Wine then gives the rest of the drag, the release included, to the window
// under the cursor, not to the one that captured the mouse (which never takes
// the activation here), and the drag never ends. So under Wine the drag is
// made on the X display, as a user's mouse makes it there: the X server gives
// every move and the release to the window pressed on, and each step is taken
// once that window has handled the one before, so that Wine places every move
// against the window where it is.
bool DragOnTheXDisplay(POINT from, POINT to, int steps) {
    if (!XPointerTo(from)) return false;
    HWND window = GetAncestor(WindowFromPoint(from), GA_ROOT);
    if (window == nullptr || !WaitForInputHandled(window) || !XLeftButton(true)) return false;
    bool moved = WaitForInputHandled(window);
    for (int step = 1; step <= steps && moved; ++step) {
        moved = XPointerTo({from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps}) &&
                WaitForInputHandled(window);
    }
    return XLeftButton(false) && WaitForInputHandled(window) && moved;
}

}  // namespace

bool DragWithLeftButton(POINT from, POINT to, int steps) {
    if (UnderWine()) return DragOnTheXDisplay(from, to, steps);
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

namespace {

void ListFiles(const std::wstring& folder, bool recurse, FilesAndSettings& listing) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            listing[Utf8(path)] = "folder";
            // Not into links: Wine links the profile's shell folders to the
            // Unix home, which is no place of the program's.
            if (recurse && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListFiles(path, recurse, listing);
        } else {
            listing[Utf8(path)] = std::to_string(found.nFileSizeLow) + " " +
                                  std::to_string(found.ftLastWriteTime.dwLowDateTime);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void ListKeys(HKEY parent, const std::wstring& path, FilesAndSettings& listing) {
    HKEY key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    listing["HKCU\\" + Utf8(path)] = "key";
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        BYTE data[4096];
        DWORD nameLength = 16384, dataLength = sizeof data, type = 0;
        const LONG result = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) continue;
        listing["HKCU\\" + Utf8(path) + " : " + Utf8(name, static_cast<int>(nameLength))] =
            std::to_string(type) + " " + std::string(reinterpret_cast<const char*>(data), result == ERROR_SUCCESS ? dataLength : 0);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::wstring subkey = path + L"\\" + name;
        if (subkey == L"Software\\Wine") continue;  // Wine's own, which it writes as it likes
        ListKeys(parent, subkey, listing);
    }
    RegCloseKey(key);
}

std::wstring Folder(const wchar_t* variable) {
    wchar_t value[MAX_PATH] = L"";
    GetEnvironmentVariableW(variable, value, MAX_PATH);
    return value;
}

}  // namespace

FilesAndSettings FilesAndSettingsNow() {
    FilesAndSettings listing;
    ListFiles(Folder(L"APPDATA"), true, listing);
    ListFiles(Folder(L"LOCALAPPDATA"), true, listing);
    ListFiles(Folder(L"TEMP"), true, listing);
    ListFiles(Folder(L"ProgramData"), true, listing);
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    ListFiles(current, false, listing);
    std::wstring exeFolder = Wide(ExeDirectory());
    exeFolder.pop_back();  // its trailing backslash
    ListFiles(exeFolder, false, listing);
    ListKeys(HKEY_CURRENT_USER, L"Software", listing);
    return listing;
}

std::string Differences(const FilesAndSettings& before, const FilesAndSettings& after) {
    std::string differences;
    for (const auto& entry : after) {
        const auto earlier = before.find(entry.first);
        if (earlier == before.end()) differences += "new: " + entry.first + "\n";
        else if (earlier->second != entry.second) differences += "changed: " + entry.first + "\n";
    }
    for (const auto& entry : before) {
        if (after.find(entry.first) == after.end()) differences += "gone: " + entry.first + "\n";
    }
    return differences;
}
