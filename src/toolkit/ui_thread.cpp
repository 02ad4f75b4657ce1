// The UI thread and everything it owns: its hidden window, through which
// other threads reach it, the message loop, the captions other threads set,
// the waits that keep answering other threads, and the end of the program
// as this thread carries it out.
#include "toolkit/ui_thread.h"

#include <atomic>

#include "platform/fatal_error.h"
#include "platform/routine_binding.h"
#include "platform/win32_api.h"
#include "support/test_hooks.h"
#include "toolkit/caption_slots.h"
#include "toolkit/end_claim.h"
#include "toolkit/window_builder.h"

// ExitProcess, TerminateProcess, GetCurrentProcess, GetCurrentThreadId and
// Sleep are imported when the program loads: the end must work even when the
// bound routines are released or cannot be bound at all.

namespace {

const char16_t* const kHiddenClassName = u"QorinSPY.Toolkit";

DWORD g_uiThreadId = 0;
std::atomic<HWND> g_hiddenWindow{nullptr};

// The UI thread, when another thread ends the process: it keeps answering
// (the toolkit raises no events now) until the process is gone.
[[noreturn]] void ServeUntilTheEnd() {
    MSG message;
    for (;;) {
        const BOOL got = win32::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) toolkit_internal::WaitForever();
        if (got == 0) continue;  // a WM_QUIT: nothing to leave
        win32::TranslateMessage(&message);
        win32::DispatchMessageW(&message);
    }
}

// The exit routines, then the toolkit's own resources.
[[noreturn]] void CleanUpAndEnd(int exitCode) {
    RunExitRoutines();
    HWND hidden = g_hiddenWindow.exchange(nullptr);
    if (hidden != nullptr) win32::DestroyWindow(hidden);
    if (!PlatformBindingsKept()) ReleaseBoundLibraries();
    ::ExitProcess(static_cast<UINT>(exitCode));
}

// The request says only "look": an ordinary end that this program claimed
// and that is not under way yet is carried out; nothing else.
void CarryOutRequestedEnd() {
    if (CurrentEnd().kind == EndKind::Ordinary && !CleanUpBegun()) toolkit_internal::CarryOutEnd();
}

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case toolkit_internal::kMessageCaptionsWaiting:
        NotificationReceived();  // a caption stored from here on asks again
        toolkit_internal::ApplyWaitingCaptions();
        return 0;
    case toolkit_internal::kMessageEndRequested:
        CarryOutRequestedEnd();
        return 0;
    case WM_CLOSE:
        return 0;  // only the program's own end destroys this window
    default:
        return win32::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

namespace toolkit_internal {

bool OnUiThread() { return ::GetCurrentThreadId() == g_uiThreadId; }
HWND HiddenWindow() { return g_hiddenWindow.load(); }

void StartUiThread() {
    g_uiThreadId = ::GetCurrentThreadId();
    HINSTANCE instance = win32::GetModuleHandleA(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = win32::Wide(kHiddenClassName);
    win32::RegisterClassExW(&windowClass);
    // A message-only window: never shown, never in the window list.
    if (!TestFailsHiddenWindow()) {
        g_hiddenWindow = win32::CreateWindowExW(0, win32::Wide(kHiddenClassName), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                nullptr, instance, nullptr);
    }
    // Without it no worker can reach this thread and the clipboard has no
    // owner: the program cannot run, as when its main window cannot be made.
    if (g_hiddenWindow.load() == nullptr) FatalRuntimeError(u"载入启动窗口失败");
}

void CarryOutEnd() {
    const ClaimedEnd end = CurrentEnd();
    if (end.kind == EndKind::Fatal) ServeUntilTheEnd();  // its box's thread ends the process
    // Reached again only from inside the clean-up itself, which then cannot go on.
    if (!BeginCleanUp()) TerminateNow(end.exitCode);
    CleanUpAndEnd(end.exitCode);
}

}  // namespace toolkit_internal

void SetLabelCaption(ControlId label, const char16_t* text) {
    if (EndClaimed() || label == 0) return;
    if (toolkit_internal::OnUiThread()) {
        // Captions another thread stored earlier go first: applied after
        // this one, they would put an older text back.
        toolkit_internal::ApplyWaitingCaptions();
        toolkit_internal::ApplyLabelCaption(label, text);
        return;
    }
    if (!StoreCaption(label, text)) return;  // the UI thread has been told already
    HWND hidden = g_hiddenWindow.load();
    if (hidden == nullptr || !win32::PostMessageW(hidden, toolkit_internal::kMessageCaptionsWaiting, 0, 0)) {
        NotificationLost();  // the loop's look after each message finds it
    }
}

void RunMessageLoop() {
    if (toolkit_internal::MainWindow() == nullptr) return;
    MSG message;
    for (;;) {
        const BOOL got = win32::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            // Only the window's going ends the loop: a WM_QUIT that another
            // program posts to this thread orders nothing.
            if (toolkit_internal::MainWindow() == nullptr) return;
            continue;
        }
        if (!toolkit_internal::HandleWindowKey(message)) {
            win32::TranslateMessage(&message);
            win32::DispatchMessageW(&message);
        }
        // Captions whose notification is stuck behind a long queue, or found
        // it full, show after the next message all the same.
        toolkit_internal::ApplyWaitingCaptions();
    }
}
