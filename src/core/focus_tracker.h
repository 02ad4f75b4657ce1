// The worker that watches the foreground window. Each turn asks which window
// holds the foreground; when its handle differs from CurrentFocus's, the
// record is refreshed and a deep copy of it is queued for the presenter. The
// class and title are the window's own; the path is its program's, or for a
// Store app's frame the app's own program. A
// turn comes every 50 ms, and at once when the system reports that the focus
// moved (its foreground and focus events), so that a window that holds the
// foreground for a few milliseconds is recorded too.
#pragma once

#include "platform/desktop_platform.h"
#include "support/owned_memory.h"

void FocusTracker();      // the thread's body; loops until the program ends
void FocusTrackerTurn();  // one poll, without the wait

// Probes of a window, as UTF-16. Title and class name come from buffers
// pre-filled with 255 spaces, cut at the first zero: at most 254 units, one
// less when the 254th would be the first half of a character outside the
// BMP. A failed probe is not reported.
Text ReadWindowTitle(platform::WindowHandle window);
Text ReadWindowClass(platform::WindowHandle window);
Text ReadProgramPath(platform::WindowHandle window);  // empty when not to be had

// The window whose program is named for a window that holds the foreground,
// given its class. A Store app's frame (class ApplicationFrameWindow) belongs
// to ApplicationFrameHost.exe, whatever the app; the app itself is a direct
// child window of another process: that child. Any other window, and a frame
// without such a child (a suspended or minimised app has none), is named by
// its own program.
platform::WindowHandle ProgramWindow(platform::WindowHandle window, const Text& className);
