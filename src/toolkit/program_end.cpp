// The end of the program, whichever way it comes. The first end claims it and
// wins; every later request, on any thread, waits for it. An ordinary end
// runs the exit routines and the clean-up on the UI thread; a fatal runtime
// error shows its box on the thread that met it and ends the process there.
#include <atomic>
#include <cstdint>

#include "platform/fatal_error.h"
#include "platform/routine_binding.h"
#include "platform/win32_api.h"
#include "toolkit/fatal_error_box.h"
#include "toolkit/toolkit_internal.h"

// ExitProcess, TerminateProcess, GetCurrentProcess, GetCurrentThreadId and
// Sleep are imported when the program loads: the end must work even when the
// bound routines are released or cannot be bound at all.

namespace {

constexpr int kMaxExitRoutines = 4;
constexpr DWORD kPostRetryMs = 50;

enum EndKind : std::uint32_t { kNoEnd = 0, kOrdinaryEnd = 1, kFatalEnd = 2 };

// The claimed end: its kind in the high half, its exit code in the low half.
std::atomic<std::uint64_t> g_end{0};
std::atomic<bool> g_cleanUpStarted{false};
std::atomic<bool> g_keepBindings{false};
std::atomic<int> g_exitRoutineCount{0};
void (*g_exitRoutines[kMaxExitRoutines])() = {};

EndKind KindOf(std::uint64_t end) { return static_cast<EndKind>(end >> 32); }
int CodeOf(std::uint64_t end) { return static_cast<int>(static_cast<std::uint32_t>(end)); }

// True when this call made the claim.
bool ClaimEnd(EndKind kind, int exitCode) {
    std::uint64_t none = 0;
    const std::uint64_t end = (static_cast<std::uint64_t>(kind) << 32) | static_cast<std::uint32_t>(exitCode);
    return g_end.compare_exchange_strong(none, end);
}

[[noreturn]] void WaitForever() {
    for (;;) ::Sleep(INFINITE);
}

[[noreturn]] void TerminateNow(int exitCode) {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    WaitForever();
}

// The UI thread, when another thread ends the process: it keeps answering
// (the toolkit raises no events now) until the process is gone.
[[noreturn]] void ServeUntilTheEnd() {
    MSG message;
    for (;;) {
        const BOOL got = win32::GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) WaitForever();
        if (got == 0) continue;  // a WM_QUIT: nothing to leave
        win32::TranslateMessage(&message);
        win32::DispatchMessageA(&message);
    }
}

// UI thread: the exit routines, then the toolkit's own resources.
[[noreturn]] void CleanUpAndEnd(int exitCode) {
    const int count = g_exitRoutineCount.load();
    for (int i = 0; i < count && i < g_exitRoutineCount.load(); ++i) g_exitRoutines[i]();
    toolkit_internal::DestroyHiddenWindow();
    if (!g_keepBindings.load()) ReleaseBoundLibraries();
    ::ExitProcess(static_cast<UINT>(exitCode));
}

// UI thread: carries out the claimed end.
[[noreturn]] void CarryOutEnd() {
    const std::uint64_t end = g_end.load();
    if (KindOf(end) == kFatalEnd) ServeUntilTheEnd();  // its box's thread ends the process
    // Reached again only from inside the clean-up itself, which then cannot go on.
    if (g_cleanUpStarted.exchange(true)) TerminateNow(CodeOf(end));
    CleanUpAndEnd(CodeOf(end));
}

}  // namespace

namespace toolkit_internal {

bool EndUnderway() { return g_end.load() != 0; }

void CarryOutRequestedEnd() {
    // The request says only "look": an ordinary end that this program
    // claimed and that is not under way yet is carried out; nothing else.
    if (KindOf(g_end.load()) == kOrdinaryEnd && !g_cleanUpStarted.load()) CarryOutEnd();
}

}  // namespace toolkit_internal

bool ProgramEnding() { return toolkit_internal::EndUnderway(); }

void RegisterExitRoutine(void (*routine)()) {
    const int count = g_exitRoutineCount.load();
    if (count >= kMaxExitRoutines) return;
    g_exitRoutines[count] = routine;
    g_exitRoutineCount.store(count + 1);
}

void KeepPlatformBindingsToProcessEnd() { g_keepBindings.store(true); }

void EndProgram(int exitCode) {
    ClaimEnd(kOrdinaryEnd, exitCode);  // when an end came first, this one waits for it
    if (toolkit_internal::OnUiThread()) CarryOutEnd();
    for (;;) {
        HWND hidden = toolkit_internal::HiddenWindow();
        if (hidden == nullptr) {
            if (g_cleanUpStarted.load()) WaitForever();  // the end is under way
            ::ExitProcess(static_cast<UINT>(exitCode));  // no UI thread to hand it to
        }
        if (win32::PostMessageA(hidden, kMessageEndRequested, 0, 0)) WaitForever();
        ::Sleep(kPostRetryMs);  // the UI thread's queue is full: ask again
    }
}

void toolkit_internal::ShowFatalErrorAndEnd(int number, const char* message) {
    static std::atomic<DWORD> boxThread{0};
    if (!ClaimEnd(kFatalEnd, -1)) {
        // The box itself failed: nothing more can be shown.
        if (boxThread.load() == ::GetCurrentThreadId()) TerminateNow(-1);
        // Another end came first and wins; the UI thread still carries it out.
        if (toolkit_internal::OnUiThread()) CarryOutEnd();
        WaitForever();
    }
    // From here on no event is raised and no other end can run.
    boxThread = ::GetCurrentThreadId();
    g_exitRoutineCount.store(0);  // a fatal end runs no exit routine...
    g_keepBindings.store(true);   // ...and other threads may still use the bound routines
    char text[2048];
    FormatFatalErrorText(text, sizeof text, number, message);
    // Topmost, or the program's own topmost window hides it. System-modal is
    // what makes a box without owner topmost everywhere (Wine ignores
    // MB_TOPMOST there); without an owner it blocks nothing more.
    win32::MessageBoxA(nullptr, text, kFatalErrorTitle, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    // Ended here, whatever other threads hold: the UI thread may be the one
    // that can no longer go on.
    TerminateNow(-1);
}
