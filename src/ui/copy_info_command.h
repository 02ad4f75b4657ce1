// The button's command: the history onto the clipboard, a confirmation box
// owned by the main window, then the end of the program with exit code 0.
// When the clipboard cannot be written, an error box says so and the program
// keeps running with its history, so that the next press can succeed.
#pragma once

#include <windows.h>

void CopyInfoCommand();

// A modal box with MB_TOPMOST always added; the button's identifier - 1
// (0 for OK), or -1 when no box could be shown. When the box hands the
// foreground to the program's own window, it goes back to the last window of
// another program that held it.
int ShowMessage(const char16_t* text, UINT style, const char16_t* title, HWND owner);
