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

