// The end of the program, asked for from any thread. The first end claims it
// and wins; every later request waits for it. An ordinary end goes to the UI
// thread, which runs the exit routines and the clean-up; a fatal runtime
// error shows its box on the thread that met it and ends the process there.
#include "toolkit/program_end.h"

#include <atomic>

#include "platform/win32_api.h"
#include "toolkit/end_claim.h"
#include "toolkit/fatal_error_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"

namespace {
constexpr DWORD kPostRetryMs = 50;
}  // namespace

void EndProgram(int exitCode) {
    ClaimEnd(EndKind::Ordinary, exitCode);  // when an end came first, this one waits for it
    if (toolkit_internal::OnUiThread()) toolkit_internal::CarryOutEnd();
    for (;;) {
        HWND hidden = toolkit_internal::HiddenWindow();
        if (hidden == nullptr) {
            if (CleanUpBegun()) toolkit_internal::WaitForever();  // the end is under way
            ::ExitProcess(static_cast<UINT>(exitCode));           // no UI thread to hand it to
        }
        if (win32::PostMessageW(hidden, toolkit_internal::kMessageEndRequested, 0, 0)) {
            toolkit_internal::WaitForever();
        }
        ::Sleep(kPostRetryMs);  // the UI thread's queue is full: ask again
    }
}

void toolkit_internal::ShowFatalErrorAndEnd(int number, const char16_t* message) {
    static std::atomic<DWORD> boxThread{0};
    if (!ClaimEnd(EndKind::Fatal, -1)) {
        // The box itself failed: nothing more can be shown.
        if (boxThread.load() == ::GetCurrentThreadId()) TerminateNow(-1);
        // Another end came first and wins; the UI thread still carries it out.
        if (OnUiThread()) CarryOutEnd();
        WaitForever();
    }
    // From here on no event is raised and no other end can run.
    boxThread = ::GetCurrentThreadId();
    DropExitRoutines();                   // a fatal end runs no exit routine...
    KeepPlatformBindingsToProcessEnd();  // ...and other threads may still use the bound routines
    char16_t text[2048];
    FormatFatalErrorText(text, sizeof text / sizeof text[0], number, message);
    // Topmost, or the program's own topmost window hides it. System-modal is
    // what makes a box without owner topmost everywhere (Wine ignores
    // MB_TOPMOST there); without an owner it blocks nothing more.
    win32::MessageBoxW(nullptr, win32::Wide(text), win32::Wide(kFatalErrorTitle), MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    // Ended here, whatever other threads hold: the UI thread may be the one
    // that can no longer go on.
    TerminateNow(-1);
}
