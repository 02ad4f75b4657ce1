// The seam between the program's logic and the operating system: every system
// routine that the platform-free code (tracker, clock, text builder) calls.
// On Windows each is bound by library file name and routine name on its first
// call (desktop_platform_win32.cpp); the host build links a scripted fake.
// Types are plain integers and pointers so that this header builds anywhere.
// Texts cross it as UTF-16 (char16_t, the system's WCHAR), never in the
// system's code page, so that nothing is lost whatever that code page is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using WindowHandle = std::uintptr_t;  // HWND; 0 = none
using Handle = void*;                 // kernel object handle; null = none

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;
constexpr std::uint32_t kMemCommit = 0x1000;
constexpr std::uint32_t kMemRelease = 0x8000;
constexpr std::uint32_t kPageReadWrite = 0x04;

// user32
WindowHandle GetForegroundWindow();
int GetWindowTextW(WindowHandle window, char16_t* buffer, int capacity);
int GetClassNameW(WindowHandle window, char16_t* buffer, int capacity);
std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId);
// The next direct child window of parent after childAfter (0: the first), of
// any class and title when those are null; 0 when there is none.
WindowHandle FindWindowExW(WindowHandle parent, WindowHandle childAfter, const char16_t* className,
                           const char16_t* windowName);
std::uint32_t MsgWaitForMultipleObjects(std::uint32_t count, const Handle* handles, bool waitAll,
                                        std::uint32_t timeoutMs, std::uint32_t wakeMask);

// Dispatches the messages waiting in the calling thread's queue, leaving
// WM_QUIT in place. Never waits.
void DispatchPendingMessages();

// Waits until done() (polled; null: never) or boundMs have passed, answering
// the messages other threads send to the calling thread meanwhile, and
// nothing else. True when done() became true, or after the full pause when
// done is null. For a thread that must wait while another may be waiting on
// it (a window's title is read by a message sent to the window's thread).
bool WaitServingSentMessages(bool (*done)(), int boundMs);

// An out-of-context hook of the system's foreground and focus events of
// every process, this one included. The events reach the thread that set the
// hook while it waits for or dispatches messages, and onEvent runs there with
// the event and the window it names: for the foreground event the window
// that took the foreground, for the focus event the one given the keyboard
// focus (often a control inside it). Only a hint: any program can raise
// either event for any window. False when it cannot be set: the routine is
// missing or refused. One thread at a time holds it; it unhooks on that thread.
constexpr std::uint32_t kEventSystemForeground = 0x0003;  // EVENT_SYSTEM_FOREGROUND
constexpr std::uint32_t kEventObjectFocus = 0x8005;       // EVENT_OBJECT_FOCUS
using FocusEventHandler = void (*)(std::uint32_t event, WindowHandle window);
bool HookFocusEvents(FocusEventHandler onEvent);
void UnhookFocusEvents();

// kernel32
std::uint32_t GetCurrentProcessId();
Handle OpenProcess(std::uint32_t access, bool inheritHandle, std::uint32_t processId);
bool QueryFullProcessImageNameW(Handle process, std::uint32_t flags, char16_t* buffer,
                                std::uint32_t* size);
bool CloseHandle(Handle handle);
std::int64_t GetSystemTimeAsFileTime();  // 100-ns units since 1601-01-01 UTC, as of the last clock tick
// The same to the microsecond; false when the system has no such routine
// (Windows 7), and then fileTime is left as it was.
bool GetSystemTimePreciseAsFileTime(std::int64_t* fileTime);
Handle CreateWaitableTimerA(void* security, bool manualReset, const char* name);
bool SetWaitableTimer(Handle timer, std::int64_t dueTime, std::int32_t periodMs);
Handle CreateEventA(void* security, bool manualReset, bool initialState, const char* name);
bool SetEvent(Handle event);
void* VirtualAlloc(void* address, std::size_t size, std::uint32_t allocationType,
                   std::uint32_t protect);
bool VirtualFree(void* address, std::size_t size, std::uint32_t freeType);
void MoveBytes(void* destination, const void* source, std::size_t bytes);  // RtlMoveMemory
void Sleep(std::uint32_t ms);

// psapi
std::uint32_t GetModuleFileNameExW(Handle process, Handle module, char16_t* buffer,
                                   std::uint32_t capacity);

}  // namespace platform

namespace platform {

// Owns a kernel object handle and closes it once.
class OwnedHandle {
public:
    explicit OwnedHandle(Handle handle = nullptr) : handle_(handle) {}
    ~OwnedHandle() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset(Handle handle) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    Handle handle_;
};

}  // namespace platform
