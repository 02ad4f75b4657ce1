// The platform seam on Windows: each routine passes straight to its bound
// Win32 routine, converting only the portable handle and time types.
#include "platform/desktop_platform.h"

#include <atomic>

#include "platform/win32_api.h"

namespace platform {

namespace {
HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

static_assert(kEventSystemForeground == EVENT_SYSTEM_FOREGROUND && kEventObjectFocus == EVENT_OBJECT_FOCUS,
              "the seam's event numbers are the system's");
constexpr int kFocusHookCount = 2;
HWINEVENTHOOK g_focusHooks[kFocusHookCount] = {};  // used by the hooking thread only
std::atomic<FocusEventHandler> g_onFocusEvent{nullptr};

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
    if (FocusEventHandler onEvent = g_onFocusEvent.load()) onEvent(event, reinterpret_cast<WindowHandle>(window));
}
}  // namespace

WindowHandle GetForegroundWindow() {
    return reinterpret_cast<WindowHandle>(win32::GetForegroundWindow());
}

int GetWindowTextW(WindowHandle window, char16_t* buffer, int capacity) {
    return win32::GetWindowTextW(ToHwnd(window), win32::Wide(buffer), capacity);
}

int GetClassNameW(WindowHandle window, char16_t* buffer, int capacity) {
    return win32::GetClassNameW(ToHwnd(window), win32::Wide(buffer), capacity);
}

std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId) {
    DWORD id = processId != nullptr ? *processId : 0;
    const DWORD thread = win32::GetWindowThreadProcessId(ToHwnd(window), &id);
    if (processId != nullptr) *processId = id;
    return thread;
}

std::uint32_t MsgWaitForMultipleObjects(std::uint32_t count, const Handle* handles, bool waitAll,
                                        std::uint32_t timeoutMs, std::uint32_t wakeMask) {
    return win32::MsgWaitForMultipleObjects(count, const_cast<HANDLE*>(handles), waitAll ? TRUE : FALSE,
                                            timeoutMs, wakeMask);
}

WindowHandle FindWindowExW(WindowHandle parent, WindowHandle childAfter, const char16_t* className,
                           const char16_t* windowName) {
    return reinterpret_cast<WindowHandle>(
        win32::FindWindowExW(ToHwnd(parent), ToHwnd(childAfter), win32::Wide(className), win32::Wide(windowName)));
}

bool HookFocusEvents(FocusEventHandler onEvent) {
    auto* setHook = win32::SetWinEventHook.Get();
    if (setHook == nullptr || win32::UnhookWinEvent.Get() == nullptr) return false;
    g_onFocusEvent.store(onEvent);
    // One hook per event: a range from one to the other would also take the
    // object events between them (every window made, shown or hidden anywhere).
    const DWORD events[kFocusHookCount] = {kEventSystemForeground, kEventObjectFocus};
    bool any = false;
    for (int i = 0; i < kFocusHookCount; ++i) {
        g_focusHooks[i] = setHook(events[i], events[i], nullptr, OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
        any = any || g_focusHooks[i] != nullptr;
    }
    return any;
}

void UnhookFocusEvents() {
    for (HWINEVENTHOOK& hook : g_focusHooks) {
        if (hook != nullptr) win32::UnhookWinEvent.Get()(hook);  // bound when the hook was set
        hook = nullptr;
    }
    g_onFocusEvent.store(nullptr);
}

std::uint32_t GetCurrentProcessId() { return win32::GetCurrentProcessId(); }

void DispatchPendingMessages() {
    MSG message;
    while (win32::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;  // left for whoever ends this thread's loop
        if (!win32::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        if (message.message == WM_QUIT) {  // came in between the two looks: put it back
            win32::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        win32::TranslateMessage(&message);
        win32::DispatchMessageW(&message);
    }
}

bool WaitServingSentMessages(bool (*done)(), int boundMs) {
    constexpr DWORD kServingSliceMs = 2;  // how often the wait looks at its condition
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
        win32::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

Handle OpenProcess(std::uint32_t access, bool inheritHandle, std::uint32_t processId) {
    return win32::OpenProcess(access, inheritHandle ? TRUE : FALSE, processId);
}

bool QueryFullProcessImageNameW(Handle process, std::uint32_t flags, char16_t* buffer,
                                std::uint32_t* size) {
    DWORD length = *size;
    const BOOL ok = win32::QueryFullProcessImageNameW(process, flags, win32::Wide(buffer), &length);
    *size = length;
    return ok != FALSE;
}

bool CloseHandle(Handle handle) { return win32::CloseHandle(handle) != FALSE; }

namespace {
std::int64_t FileTimeValue(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}
}  // namespace

std::int64_t GetSystemTimeAsFileTime() {
    FILETIME time{};
    win32::GetSystemTimeAsFileTime(&time);
    return FileTimeValue(time);
}

bool GetSystemTimePreciseAsFileTime(std::int64_t* fileTime) {
    auto* precise = win32::GetSystemTimePreciseAsFileTime.Get();
    if (precise == nullptr) return false;
    FILETIME time{};
    precise(&time);
    *fileTime = FileTimeValue(time);
    return true;
}

Handle CreateWaitableTimerA(void* security, bool manualReset, const char* name) {
    return win32::CreateWaitableTimerA(static_cast<SECURITY_ATTRIBUTES*>(security),
                                       manualReset ? TRUE : FALSE, name);
}

bool SetWaitableTimer(Handle timer, std::int64_t dueTime, std::int32_t periodMs) {
    LARGE_INTEGER due;
    due.QuadPart = dueTime;
    return win32::SetWaitableTimer(timer, &due, periodMs, nullptr, nullptr, FALSE) != FALSE;
}

Handle CreateEventA(void* security, bool manualReset, bool initialState, const char* name) {
    return win32::CreateEventA(static_cast<SECURITY_ATTRIBUTES*>(security), manualReset ? TRUE : FALSE,
                               initialState ? TRUE : FALSE, name);
}

bool SetEvent(Handle event) { return win32::SetEvent(event) != FALSE; }

void* VirtualAlloc(void* address, std::size_t size, std::uint32_t allocationType,
                   std::uint32_t protect) {
    return win32::VirtualAlloc(address, size, allocationType, protect);
}

bool VirtualFree(void* address, std::size_t size, std::uint32_t freeType) {
    return win32::VirtualFree(address, size, freeType) != FALSE;
}

void MoveBytes(void* destination, const void* source, std::size_t bytes) {
    win32::MoveBytes(destination, source, bytes);
}

void Sleep(std::uint32_t ms) { win32::Sleep(ms); }

std::uint32_t GetModuleFileNameExW(Handle process, Handle module, char16_t* buffer,
                                   std::uint32_t capacity) {
    return win32::GetModuleFileNameExW(process, static_cast<HMODULE>(module), win32::Wide(buffer), capacity);
}

}  // namespace platform
