/*
 * Defines each routine object the header declares, holding the library file name and export name
 * that the binder hands to LoadLibraryA and GetProcAddress on the object's first call. The
 * constructors are constexpr, so every object is constant-initialized: its names are set and its
 * address is null before any file's dynamic initializer runs, and a call from such an initializer
 * binds normally. A loaded library is reused by comparing its name with strcmp, so each library
 * keeps one spelling here; a differently cased spelling would take a second entry and a second
 * reference.
 */
#include "platform/win32_api.h"

namespace win32 {

// The string must be the export name exactly as GetProcAddress matches it; only the C++ object
// name may differ from it.
Routine<MoveMemoryFn> MoveBytes{"kernel32.dll", "RtlMoveMemory"};

// user32.dll
Routine<decltype(::GetForegroundWindow)> GetForegroundWindow{"user32.dll", "GetForegroundWindow"};
// Each string names the suffixed export: unsuffixed names such as GetWindowText are header macros
// with no export of their own, so GetProcAddress would find nothing and the first call would end
// the program. decltype(::GetWindowTextW) takes the SDK declaration's type, WINAPI convention
// included.
Routine<decltype(::GetWindowTextW)> GetWindowTextW{"user32.dll", "GetWindowTextW"};
Routine<decltype(::GetClassNameW)> GetClassNameW{"user32.dll", "GetClassNameW"};
Routine<decltype(::GetWindowThreadProcessId)> GetWindowThreadProcessId{"user32.dll", "GetWindowThreadProcessId"};
Routine<decltype(::FindWindowExW)> FindWindowExW{"user32.dll", "FindWindowExW"};
// Exported by user32.dll although it waits on kernel objects; the library string must name the
// exporting file, or the first call is fatal.
Routine<decltype(::MsgWaitForMultipleObjects)> MsgWaitForMultipleObjects{"user32.dll", "MsgWaitForMultipleObjects"};
Routine<decltype(::GetWindowLongW)> GetWindowLongW{"user32.dll", "GetWindowLongW"};
Routine<decltype(::SetWindowLongW)> SetWindowLongW{"user32.dll", "SetWindowLongW"};
Routine<decltype(::MessageBoxW)> MessageBoxW{"user32.dll", "MessageBoxW"};
Routine<decltype(::RegisterClassExW)> RegisterClassExW{"user32.dll", "RegisterClassExW"};
Routine<decltype(::GetClassInfoExW)> GetClassInfoExW{"user32.dll", "GetClassInfoExW"};
Routine<decltype(::CreateWindowExW)> CreateWindowExW{"user32.dll", "CreateWindowExW"};
Routine<decltype(::DestroyWindow)> DestroyWindow{"user32.dll", "DestroyWindow"};
Routine<decltype(::DefWindowProcW)> DefWindowProcW{"user32.dll", "DefWindowProcW"};
Routine<decltype(::ShowWindow)> ShowWindow{"user32.dll", "ShowWindow"};
Routine<decltype(::SetWindowPos)> SetWindowPos{"user32.dll", "SetWindowPos"};
Routine<decltype(::GetWindowRect)> GetWindowRect{"user32.dll", "GetWindowRect"};
Routine<decltype(::MoveWindow)> MoveWindow{"user32.dll", "MoveWindow"};
Routine<decltype(::GetSystemMetrics)> GetSystemMetrics{"user32.dll", "GetSystemMetrics"};
Routine<decltype(::IsWindowEnabled)> IsWindowEnabled{"user32.dll", "IsWindowEnabled"};
Routine<decltype(::GetMessagePos)> GetMessagePos{"user32.dll", "GetMessagePos"};
Routine<decltype(::SetCapture)> SetCapture{"user32.dll", "SetCapture"};
Routine<decltype(::ReleaseCapture)> ReleaseCapture{"user32.dll", "ReleaseCapture"};
Routine<decltype(::IsIconic)> IsIconic{"user32.dll", "IsIconic"};
Routine<decltype(::LoadImageW)> LoadImageW{"user32.dll", "LoadImageW"};
Routine<decltype(::LoadCursorA)> LoadCursorA{"user32.dll", "LoadCursorA"};
Routine<decltype(::SendMessageW)> SendMessageW{"user32.dll", "SendMessageW"};
Routine<decltype(::PostMessageW)> PostMessageW{"user32.dll", "PostMessageW"};
Routine<decltype(::PeekMessageW)> PeekMessageW{"user32.dll", "PeekMessageW"};
Routine<decltype(::GetMessageW)> GetMessageW{"user32.dll", "GetMessageW"};
Routine<decltype(::TranslateMessage)> TranslateMessage{"user32.dll", "TranslateMessage"};
Routine<decltype(::DispatchMessageW)> DispatchMessageW{"user32.dll", "DispatchMessageW"};
Routine<decltype(::PostQuitMessage)> PostQuitMessage{"user32.dll", "PostQuitMessage"};
Routine<decltype(::BeginPaint)> BeginPaint{"user32.dll", "BeginPaint"};
Routine<decltype(::EndPaint)> EndPaint{"user32.dll", "EndPaint"};
Routine<decltype(::GetClientRect)> GetClientRect{"user32.dll", "GetClientRect"};
Routine<decltype(::FillRect)> FillRect{"user32.dll", "FillRect"};
Routine<decltype(::GetSysColorBrush)> GetSysColorBrush{"user32.dll", "GetSysColorBrush"};
Routine<decltype(::DrawTextW)> DrawTextW{"user32.dll", "DrawTextW"};
Routine<decltype(::InvalidateRect)> InvalidateRect{"user32.dll", "InvalidateRect"};
Routine<decltype(::SetWindowTextW)> SetWindowTextW{"user32.dll", "SetWindowTextW"};
Routine<decltype(::IsChild)> IsChild{"user32.dll", "IsChild"};
Routine<decltype(::OpenClipboard)> OpenClipboard{"user32.dll", "OpenClipboard"};
Routine<decltype(::EmptyClipboard)> EmptyClipboard{"user32.dll", "EmptyClipboard"};
Routine<decltype(::SetClipboardData)> SetClipboardData{"user32.dll", "SetClipboardData"};
Routine<decltype(::CloseClipboard)> CloseClipboard{"user32.dll", "CloseClipboard"};
Routine<decltype(::GetDlgItem)> GetDlgItem{"user32.dll", "GetDlgItem"};
Routine<decltype(::GetKeyState)> GetKeyState{"user32.dll", "GetKeyState"};
Routine<decltype(::IsWindowVisible)> IsWindowVisible{"user32.dll", "IsWindowVisible"};
Routine<decltype(::GetSystemMenu)> GetSystemMenu{"user32.dll", "GetSystemMenu"};
Routine<decltype(::DeleteMenu)> DeleteMenu{"user32.dll", "DeleteMenu"};
// While the export is missing, Get() gives null on every call: only a found address is stored, so
// each call takes the binder's lock and repeats GetProcAddress, while the library itself is loaded
// only once.
OptionalRoutine<decltype(::SetWinEventHook)> SetWinEventHook{"user32.dll", "SetWinEventHook"};
// A slot of its own: a hook made through SetWinEventHook's Get() does not bind this one, so the
// unhooking side checks its own Get() as well.
OptionalRoutine<decltype(::UnhookWinEvent)> UnhookWinEvent{"user32.dll", "UnhookWinEvent"};
Routine<decltype(::GetDC)> GetDC{"user32.dll", "GetDC"};
Routine<decltype(::ReleaseDC)> ReleaseDC{"user32.dll", "ReleaseDC"};
Routine<decltype(::DestroyIcon)> DestroyIcon{"user32.dll", "DestroyIcon"};
Routine<decltype(::ClientToScreen)> ClientToScreen{"user32.dll", "ClientToScreen"};
Routine<decltype(::MonitorFromRect)> MonitorFromRect{"user32.dll", "MonitorFromRect"};
Routine<decltype(::MonitorFromPoint)> MonitorFromPoint{"user32.dll", "MonitorFromPoint"};
Routine<decltype(::GetMonitorInfoW)> GetMonitorInfoW{"user32.dll", "GetMonitorInfoW"};
Routine<decltype(::EnumDisplayMonitors)> EnumDisplayMonitors{"user32.dll", "EnumDisplayMonitors"};
// Where Get() gives null, the DPI comes another way, such as GetDeviceCaps with LOGPIXELSY on a
// screen DC, which the test hooks use when they scale a window.
OptionalRoutine<GetDpiForWindowFn> GetDpiForWindow{"user32.dll", "GetDpiForWindow"};

// gdi32.dll
Routine<decltype(::GetStockObject)> GetStockObject{"gdi32.dll", "GetStockObject"};
Routine<decltype(::SelectObject)> SelectObject{"gdi32.dll", "SelectObject"};
Routine<decltype(::SetBkMode)> SetBkMode{"gdi32.dll", "SetBkMode"};
Routine<decltype(::SetTextColor)> SetTextColor{"gdi32.dll", "SetTextColor"};
Routine<decltype(::GetDeviceCaps)> GetDeviceCaps{"gdi32.dll", "GetDeviceCaps"};
Routine<decltype(::GetObjectW)> GetObjectW{"gdi32.dll", "GetObjectW"};
Routine<decltype(::CreateFontIndirectW)> CreateFontIndirectW{"gdi32.dll", "CreateFontIndirectW"};
// Returns zero when the object is not deleted, as for an object still selected into a device
// context, so the object that SelectObject gave back is selected again first.
Routine<DeleteObjectFn> DeleteObject{"gdi32.dll", "DeleteObject"};

// kernel32.dll
Routine<decltype(::OpenProcess)> OpenProcess{"kernel32.dll", "OpenProcess"};
Routine<decltype(::QueryFullProcessImageNameW)> QueryFullProcessImageNameW{"kernel32.dll", "QueryFullProcessImageNameW"};
Routine<decltype(::CloseHandle)> CloseHandle{"kernel32.dll", "CloseHandle"};
Routine<decltype(::GetSystemTimeAsFileTime)> GetSystemTimeAsFileTime{"kernel32.dll", "GetSystemTimeAsFileTime"};
// Once found, the address is read with one acquire load and no lock; the lock is taken only while
// the slot is still null.
OptionalRoutine<GetSystemTimePreciseAsFileTimeFn> GetSystemTimePreciseAsFileTime{"kernel32.dll",
                                                                                  "GetSystemTimePreciseAsFileTime"};
Routine<decltype(::CreateWaitableTimerA)> CreateWaitableTimerA{"kernel32.dll", "CreateWaitableTimerA"};
Routine<decltype(::SetWaitableTimer)> SetWaitableTimer{"kernel32.dll", "SetWaitableTimer"};
Routine<decltype(::CreateEventA)> CreateEventA{"kernel32.dll", "CreateEventA"};
Routine<decltype(::SetEvent)> SetEvent{"kernel32.dll", "SetEvent"};
Routine<decltype(::VirtualAlloc)> VirtualAlloc{"kernel32.dll", "VirtualAlloc"};
Routine<decltype(::VirtualFree)> VirtualFree{"kernel32.dll", "VirtualFree"};
Routine<decltype(::CreateThread)> CreateThread{"kernel32.dll", "CreateThread"};
Routine<decltype(::SetThreadPriority)> SetThreadPriority{"kernel32.dll", "SetThreadPriority"};
OptionalRoutine<SetThreadDescriptionFn> SetThreadDescription{"kernel32.dll", "SetThreadDescription"};
Routine<decltype(::GetExitCodeThread)> GetExitCodeThread{"kernel32.dll", "GetExitCodeThread"};
Routine<decltype(::GetCurrentThreadId)> GetCurrentThreadId{"kernel32.dll", "GetCurrentThreadId"};
Routine<decltype(::GetCurrentProcessId)> GetCurrentProcessId{"kernel32.dll", "GetCurrentProcessId"};
Routine<decltype(::GetModuleHandleA)> GetModuleHandleA{"kernel32.dll", "GetModuleHandleA"};
// Bound like every routine; after ReleaseBoundLibraries its slot is null again, so a later call
// binds once more instead of jumping to a freed address.
Routine<decltype(::ExitProcess)> ExitProcess{"kernel32.dll", "ExitProcess"};
Routine<decltype(::GlobalAlloc)> GlobalAlloc{"kernel32.dll", "GlobalAlloc"};
Routine<decltype(::GlobalLock)> GlobalLock{"kernel32.dll", "GlobalLock"};
Routine<decltype(::GlobalUnlock)> GlobalUnlock{"kernel32.dll", "GlobalUnlock"};
Routine<decltype(::GlobalFree)> GlobalFree{"kernel32.dll", "GlobalFree"};
Routine<decltype(::Sleep)> Sleep{"kernel32.dll", "Sleep"};
// Counts milliseconds in a DWORD and wraps after 2^32 ms, about 49.7 days; a difference taken by
// unsigned DWORD subtraction stays right across one wrap, e.g. 5 - 0xFFFFFFF0 gives 21.
Routine<decltype(::GetTickCount)> GetTickCount{"kernel32.dll", "GetTickCount"};
Routine<decltype(::GetACP)> GetACP{"kernel32.dll", "GetACP"};
Routine<decltype(::GetUserDefaultLCID)> GetUserDefaultLCID{"kernel32.dll", "GetUserDefaultLCID"};
Routine<decltype(::GetSystemDefaultLCID)> GetSystemDefaultLCID{"kernel32.dll", "GetSystemDefaultLCID"};
Routine<decltype(::GetLocaleInfoA)> GetLocaleInfoA{"kernel32.dll", "GetLocaleInfoA"};
// Called with a zero output size, it returns the number of bytes needed, with the terminator
// counted when the input length is -1; a second call then converts into a buffer of that size.
Routine<decltype(::WideCharToMultiByte)> WideCharToMultiByte{"kernel32.dll", "WideCharToMultiByte"};

// psapi.dll
Routine<decltype(::GetModuleFileNameExW)> GetModuleFileNameExW{"psapi.dll", "GetModuleFileNameExW"};

}  // namespace win32
