// Every Win32 routine the program calls, each bound by library file name and
// routine name on its first call (routine_binding.h). Call them as win32::Name.
// Windows only; the platform-free code goes through desktop_platform.h instead.
#pragma once

#include <windows.h>
#include <psapi.h>

#include "platform/routine_binding.h"

namespace win32 {

// The program's texts are char16_t, which is WCHAR's size and encoding here:
// passed to the ...W routines as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "WCHAR must be a 16-bit unit");
// Only the pointer type changes: no unit is copied or converted, so the text must outlive the
// call, and null stays null. This form serves texts the routine reads, such as a caption.
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
// This form serves buffers the routine writes, such as GetWindowTextW's; their capacity is given
// in units, not bytes, so a buffer of 256 char16_t is passed as 256.
inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// RtlMoveMemory is a macro in the headers; bound under a name of its own.
using MoveMemoryFn = VOID WINAPI(PVOID destination, const VOID* source, SIZE_T length);
// Called as win32::MoveBytes(destination, source, byteCount): the length counts bytes, so 10
// char16_t units move as 20. Like every Routine, it takes its arguments by value and hands them on
// unchanged.
extern Routine<MoveMemoryFn> MoveBytes;

// user32.dll
extern Routine<decltype(::GetForegroundWindow)> GetForegroundWindow;
// The global qualifier matters: once this header has declared win32::GetWindowTextW, a bare name
// inside namespace win32, as in the matching definition, means the object and no longer the SDK
// function.
extern Routine<decltype(::GetWindowTextW)> GetWindowTextW;
extern Routine<decltype(::GetClassNameW)> GetClassNameW;
extern Routine<decltype(::GetWindowThreadProcessId)> GetWindowThreadProcessId;
extern Routine<decltype(::FindWindowExW)> FindWindowExW;
extern Routine<decltype(::MsgWaitForMultipleObjects)> MsgWaitForMultipleObjects;
extern Routine<decltype(::GetWindowLongW)> GetWindowLongW;
// The value is a LONG on every build: 32 bits, whatever the pointer size.
extern Routine<decltype(::SetWindowLongW)> SetWindowLongW;
extern Routine<decltype(::MessageBoxW)> MessageBoxW;
extern Routine<decltype(::RegisterClassExW)> RegisterClassExW;
extern Routine<decltype(::GetClassInfoExW)> GetClassInfoExW;
extern Routine<decltype(::CreateWindowExW)> CreateWindowExW;
extern Routine<decltype(::DestroyWindow)> DestroyWindow;
extern Routine<decltype(::DefWindowProcW)> DefWindowProcW;
extern Routine<decltype(::ShowWindow)> ShowWindow;
extern Routine<decltype(::SetWindowPos)> SetWindowPos;
extern Routine<decltype(::GetWindowRect)> GetWindowRect;
extern Routine<decltype(::MoveWindow)> MoveWindow;
extern Routine<decltype(::GetSystemMetrics)> GetSystemMetrics;
extern Routine<decltype(::IsWindowEnabled)> IsWindowEnabled;
extern Routine<decltype(::GetMessagePos)> GetMessagePos;
extern Routine<decltype(::SetCapture)> SetCapture;
extern Routine<decltype(::ReleaseCapture)> ReleaseCapture;
extern Routine<decltype(::IsIconic)> IsIconic;
extern Routine<decltype(::LoadImageW)> LoadImageW;
extern Routine<decltype(::LoadCursorA)> LoadCursorA;
extern Routine<decltype(::SendMessageW)> SendMessageW;
extern Routine<decltype(::PostMessageW)> PostMessageW;
extern Routine<decltype(::PeekMessageW)> PeekMessageW;
extern Routine<decltype(::GetMessageW)> GetMessageW;
extern Routine<decltype(::TranslateMessage)> TranslateMessage;
extern Routine<decltype(::DispatchMessageW)> DispatchMessageW;
extern Routine<decltype(::PostQuitMessage)> PostQuitMessage;
extern Routine<decltype(::BeginPaint)> BeginPaint;
extern Routine<decltype(::EndPaint)> EndPaint;
extern Routine<decltype(::GetClientRect)> GetClientRect;
extern Routine<decltype(::FillRect)> FillRect;
extern Routine<decltype(::GetSysColorBrush)> GetSysColorBrush;
extern Routine<decltype(::DrawTextW)> DrawTextW;
extern Routine<decltype(::InvalidateRect)> InvalidateRect;
extern Routine<decltype(::SetWindowTextW)> SetWindowTextW;
extern Routine<decltype(::IsChild)> IsChild;
extern Routine<decltype(::OpenClipboard)> OpenClipboard;
extern Routine<decltype(::EmptyClipboard)> EmptyClipboard;
extern Routine<decltype(::SetClipboardData)> SetClipboardData;
extern Routine<decltype(::CloseClipboard)> CloseClipboard;
extern Routine<decltype(::GetDlgItem)> GetDlgItem;
extern Routine<decltype(::GetKeyState)> GetKeyState;
extern Routine<decltype(::IsWindowVisible)> IsWindowVisible;
extern Routine<decltype(::GetSystemMenu)> GetSystemMenu;
extern Routine<decltype(::DeleteMenu)> DeleteMenu;
extern OptionalRoutine<decltype(::SetWinEventHook)> SetWinEventHook;  // the tracker polls alone without
extern OptionalRoutine<decltype(::UnhookWinEvent)> UnhookWinEvent;
extern Routine<decltype(::GetDC)> GetDC;
extern Routine<decltype(::ReleaseDC)> ReleaseDC;
extern Routine<decltype(::DestroyIcon)> DestroyIcon;
extern Routine<decltype(::ClientToScreen)> ClientToScreen;
extern Routine<decltype(::MonitorFromRect)> MonitorFromRect;
extern Routine<decltype(::MonitorFromPoint)> MonitorFromPoint;
extern Routine<decltype(::GetMonitorInfoW)> GetMonitorInfoW;
extern Routine<decltype(::EnumDisplayMonitors)> EnumDisplayMonitors;
// Windows 10 1607 and later only: optional (declared here, the headers
// target Windows 7).
using GetDpiForWindowFn = UINT WINAPI(HWND window);
// 96 stands for a scale of 100 percent; a result of 144 means 144 / 96 = 1.5, so 10 logical pixels
// become 15.
extern OptionalRoutine<GetDpiForWindowFn> GetDpiForWindow;

// gdi32.dll
extern Routine<decltype(::GetStockObject)> GetStockObject;
extern Routine<decltype(::SelectObject)> SelectObject;
extern Routine<decltype(::SetBkMode)> SetBkMode;
extern Routine<decltype(::SetTextColor)> SetTextColor;
extern Routine<decltype(::GetDeviceCaps)> GetDeviceCaps;
extern Routine<decltype(::GetObjectW)> GetObjectW;
extern Routine<decltype(::CreateFontIndirectW)> CreateFontIndirectW;
// Overloaded in the C++ headers: its type spelt out.
using DeleteObjectFn = BOOL WINAPI(HGDIOBJ object);
// GDI handles go through this qualified object: outside namespace win32, an unqualified
// DeleteObject(font) with a strict HFONT matches the owned_memory.h template exactly, with T as
// the handle's struct type, so overload resolution picks it over the SDK function, which needs a
// conversion to HGDIOBJ.
extern Routine<DeleteObjectFn> DeleteObject;

// kernel32.dll
extern Routine<decltype(::OpenProcess)> OpenProcess;
extern Routine<decltype(::QueryFullProcessImageNameW)> QueryFullProcessImageNameW;
extern Routine<decltype(::CloseHandle)> CloseHandle;
extern Routine<decltype(::GetSystemTimeAsFileTime)> GetSystemTimeAsFileTime;
// Windows 8 and later only: optional (declared here, the headers target Windows 7).
using GetSystemTimePreciseAsFileTimeFn = VOID WINAPI(LPFILETIME time);
// The FILETIME it fills counts 100-nanosecond units since 1601 in UTC, like
// GetSystemTimeAsFileTime's, so one second is 10,000,000 and values from either compare directly.
extern OptionalRoutine<GetSystemTimePreciseAsFileTimeFn> GetSystemTimePreciseAsFileTime;
extern Routine<decltype(::CreateWaitableTimerA)> CreateWaitableTimerA;
// The due time counts 100-nanosecond units and a negative value is relative, so -10,000 means one
// millisecond from now.
extern Routine<decltype(::SetWaitableTimer)> SetWaitableTimer;
extern Routine<decltype(::CreateEventA)> CreateEventA;
extern Routine<decltype(::SetEvent)> SetEvent;
extern Routine<decltype(::VirtualAlloc)> VirtualAlloc;
extern Routine<decltype(::VirtualFree)> VirtualFree;
extern Routine<decltype(::CreateThread)> CreateThread;
extern Routine<decltype(::SetThreadPriority)> SetThreadPriority;
// Windows 10 1607 and later only: optional (declared here, the headers target Windows 7).
using SetThreadDescriptionFn = HRESULT WINAPI(HANDLE thread, PCWSTR description);
// Success is an HRESULT: it is tested with SUCCEEDED, not as a nonzero value, since S_OK is 0.
extern OptionalRoutine<SetThreadDescriptionFn> SetThreadDescription;
extern Routine<decltype(::GetExitCodeThread)> GetExitCodeThread;
extern Routine<decltype(::GetCurrentThreadId)> GetCurrentThreadId;
extern Routine<decltype(::GetCurrentProcessId)> GetCurrentProcessId;
extern Routine<decltype(::GetModuleHandleA)> GetModuleHandleA;
extern Routine<decltype(::ExitProcess)> ExitProcess;
// Memory for SetClipboardData comes from here with GMEM_MOVEABLE and is filled between GlobalLock
// and GlobalUnlock; once SetClipboardData accepts it, the system owns it, and GlobalFree is only
// for a block it refused.
extern Routine<decltype(::GlobalAlloc)> GlobalAlloc;
extern Routine<decltype(::GlobalLock)> GlobalLock;
extern Routine<decltype(::GlobalUnlock)> GlobalUnlock;
extern Routine<decltype(::GlobalFree)> GlobalFree;
extern Routine<decltype(::Sleep)> Sleep;
extern Routine<decltype(::GetTickCount)> GetTickCount;
extern Routine<decltype(::GetACP)> GetACP;
extern Routine<decltype(::GetUserDefaultLCID)> GetUserDefaultLCID;
extern Routine<decltype(::GetSystemDefaultLCID)> GetSystemDefaultLCID;
extern Routine<decltype(::GetLocaleInfoA)> GetLocaleInfoA;
extern Routine<decltype(::WideCharToMultiByte)> WideCharToMultiByte;

// psapi.dll
extern Routine<decltype(::GetModuleFileNameExW)> GetModuleFileNameExW;

}  // namespace win32
