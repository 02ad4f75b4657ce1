// The benchmark's two references, built from this one file:
//  - bench_bare_window.exe: a window of the program's size, shown the same
//    way (topmost, without activation), that does nothing;
//  - bench_floor_window.exe (FLOOR_THREADS): the same window and the least a
//    50 ms watcher can cost: two threads that each wake every 50 ms on a
//    relative one-shot waitable timer with a message wait, one of them asking
//    for the foreground window. Each thread keeps one timer and re-arms it.
// Both end when their window is closed.
#include <windows.h>

namespace {

const char* const kClassName = "QorinSPY.BenchReference";
constexpr int kWidth = 380;  // the program's outer size
constexpr int kHeight = 213;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

#ifdef FLOOR_THREADS
constexpr LONGLONG kPace = -50 * 10000LL;  // 50 ms, relative
constexpr DWORD kWakeMask = 0xFF;          // the program's mask

DWORD WINAPI Wakeups(void* asksForeground) {
    // Held for the life of the process, which ends with its window.
    HANDLE timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
    if (timer == nullptr) return 1;
    for (;;) {
        if (asksForeground != nullptr) GetForegroundWindow();
        LARGE_INTEGER due;
        due.QuadPart = kPace;
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        while (MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, kWakeMask) != WAIT_OBJECT_0) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
    }
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExA(&windowClass) == 0) return 1;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND window = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_APPWINDOW, kClassName, "reference",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, left, top, kWidth,
                                  kHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
#ifdef FLOOR_THREADS
    CloseHandle(CreateThread(nullptr, 0, Wakeups, window, 0, nullptr));
    CloseHandle(CreateThread(nullptr, 0, Wakeups, nullptr, 0, nullptr));
#endif
    ShowWindow(window, SW_SHOWNA);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
