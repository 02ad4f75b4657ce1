// Start-up and shut-down: the shared objects, the exit routine, the window
// and the message loop, in that order.
#pragma once

// Runs on the UI thread from the program's entry; returns 0 once the message
// loop has ended.
int ProgramMain();
