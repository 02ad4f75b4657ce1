// What the toolkit's own files share: the UI thread's state and the private
// messages through which other threads reach it. Windows only.
#pragma once

#include <windows.h>

#include "toolkit/toolkit.h"

// Private messages of the toolkit's hidden window, all in one place. They
// carry nothing: each only tells the UI thread to look at state the toolkit
// keeps, so a forged or repeated one finds nothing to do.
enum ToolkitMessage : UINT {
    kMessageCaptionsWaiting = WM_APP + 1,  // captions wait in their slots
    kMessageEndRequested = WM_APP + 2,     // another thread has claimed the end
};

namespace toolkit_internal {

// UI thread (ui_thread.cpp).
bool OnUiThread();
HWND HiddenWindow();
void DestroyHiddenWindow();
HINSTANCE Instance();

// Window side (window_builder.cpp), UI thread only.
HWND MainWindow();
void ApplyLabelCaption(ControlId label, const char* text);
bool HandleWindowKey(const MSG& message);  // true when the key was the window's own (Esc)
void OnMainWindowGone();                   // ui_thread.cpp: the loop's quit

// Captions from other threads (label_captions.cpp), UI thread only: on their
// notification, and after every message the loop handles, so that captions
// whose notification is stuck behind a long queue, or found it full, still show.
void ApplyWaitingCaptions();
void ApplyCaptionsLeftWaiting();

// The end (program_end.cpp).
bool EndUnderway();  // an end has been claimed: the toolkit raises no more events
void CarryOutRequestedEnd();
// The fatal error handler, registered by InitialiseToolkit: the box on the
// failing thread, then the end with -1. Never returns.
[[noreturn]] void ShowFatalErrorAndEnd(int number, const char* message);

}  // namespace toolkit_internal
