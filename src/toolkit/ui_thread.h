// The UI thread, for the toolkit's other files: whether a caller is on it,
// the hidden window through which other threads reach it, and the end of
// the program as the UI thread carries it out.
#pragma once

#include <windows.h>

namespace toolkit_internal {

// Private messages of the hidden window, all in one place. They carry
// nothing: each only tells the UI thread to look at state the toolkit keeps
// (caption_slots.h, end_claim.h), so a forged or repeated one finds nothing.
enum ToolkitMessage : UINT {
    kMessageCaptionsWaiting = WM_APP + 1,  // captions wait in their slots
    kMessageEndRequested = WM_APP + 2,     // another thread has claimed the end
};

void StartUiThread();  // the calling thread becomes the UI thread; makes the hidden window
bool OnUiThread();
HWND HiddenWindow();  // null before the start and once the end has released it

// UI thread: carries out the claimed end. An ordinary end runs the exit
// routines and the clean-up and ends the process; during a fatal one the
// thread goes on answering until the box's thread ends the process.
[[noreturn]] void CarryOutEnd();

[[noreturn]] inline void WaitForever() {
    for (;;) ::Sleep(INFINITE);
}

// Ends the process now, whatever other threads hold.
[[noreturn]] inline void TerminateNow(int exitCode) {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    WaitForever();
}

}  // namespace toolkit_internal
