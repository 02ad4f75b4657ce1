// The UI thread: the toolkit's initialisation with its hidden window, the
// message loop, and the waits that keep answering other threads.
#include <atomic>

#include "platform/fatal_error.h"
#include "platform/win32_api.h"
#include "support/test_hooks.h"
#include "toolkit/toolkit_internal.h"

namespace {

const char* const kHiddenClassName = "QorinSPY.Toolkit";
constexpr DWORD kServingSliceMs = 2;  // how often a serving wait looks at its condition

DWORD g_uiThreadId = 0;
HINSTANCE g_instance = nullptr;
std::atomic<HWND> g_hiddenWindow{nullptr};
bool g_loopStarted = false;
bool g_quitRequested = false;  // the toolkit posted the quit itself

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kMessageCaptionsWaiting:
        toolkit_internal::ApplyWaitingCaptions();
        return 0;
    case kMessageEndRequested:
        toolkit_internal::CarryOutRequestedEnd();
        return 0;
    case WM_CLOSE:
        return 0;  // only the program's own end destroys this window
    default:
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

namespace toolkit_internal {

bool OnUiThread() { return ::GetCurrentThreadId() == g_uiThreadId; }
HWND HiddenWindow() { return g_hiddenWindow.load(); }
HINSTANCE Instance() { return g_instance; }

void DestroyHiddenWindow() {
    HWND hidden = g_hiddenWindow.exchange(nullptr);
    if (hidden != nullptr) win32::DestroyWindow(hidden);
}

void OnMainWindowGone() {
    if (!g_loopStarted) return;
    g_quitRequested = true;
    win32::PostQuitMessage(0);
}

}  // namespace toolkit_internal

void InitialiseToolkit() {
    SetFatalErrorHandler(toolkit_internal::ShowFatalErrorAndEnd);  // first: binding a routine may fail
    g_uiThreadId = ::GetCurrentThreadId();
    g_instance = win32::GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = g_instance;
    windowClass.lpszClassName = kHiddenClassName;
    win32::RegisterClassExA(&windowClass);
    // A message-only window: never shown, never in the window list.
    if (!TestFailsHiddenWindow()) {
        g_hiddenWindow = win32::CreateWindowExA(0, kHiddenClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                g_instance, nullptr);
    }
    // Without it no worker can reach this thread and the clipboard has no
    // owner: the program cannot run, as when its main window cannot be made.
    if (g_hiddenWindow.load() == nullptr) FatalRuntimeError("载入启动窗口失败");
}

void RunMessageLoop() {
    g_loopStarted = true;
    if (toolkit_internal::MainWindow() == nullptr) return;
    MSG message;
    for (;;) {
        const BOOL got = win32::GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            // Only the toolkit's own quit ends the loop: a WM_QUIT that
            // another program posts to this thread orders nothing.
            if (g_quitRequested) return;
            continue;
        }
        if (!toolkit_internal::HandleWindowKey(message)) {
            win32::TranslateMessage(&message);
            win32::DispatchMessageA(&message);
        }
        toolkit_internal::ApplyCaptionsLeftWaiting();
    }
}

void DispatchPendingMessages() {
    MSG message;
    while (win32::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;  // left for whoever ends this thread's loop
        if (!win32::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
        if (message.message == WM_QUIT) {  // came in between the two looks: put it back
            win32::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        win32::TranslateMessage(&message);
        win32::DispatchMessageA(&message);
    }
}

bool WaitServingSentMessages(bool (*done)(), int boundMs) {
    const DWORD bound = boundMs > 0 ? static_cast<DWORD>(boundMs) : 0;
    const DWORD started = win32::GetTickCount();
    for (;;) {
        if (done != nullptr && done()) return true;
        const DWORD elapsed = win32::GetTickCount() - started;
        if (elapsed >= bound) return done == nullptr;
        const DWORD left = bound - elapsed;
        win32::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kServingSliceMs ? left : kServingSliceMs,
                                         QS_SENDMESSAGE);
        MSG message;
        // Answers what other threads sent; posted messages and input stay queued.
        win32::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
