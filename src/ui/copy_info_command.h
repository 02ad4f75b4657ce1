// The button's command: the history onto the clipboard, a confirmation box
// owned by the main window, then the end of the program with exit code 0.
// When the clipboard cannot take the history, the button itself says so and
// the program keeps running with its history, so that the next press can
// succeed: no box, nothing that takes the foreground or makes a line. Once
// an end of the program has been claimed, a press does nothing.
#pragma once

#include <windows.h>

void CopyInfoCommand();

// A modal box with MB_TOPMOST always added; the button's identifier - 1
// (0 for OK), or -1 when no box was shown.
int ShowMessage(const char16_t* text, UINT style, const char16_t* title, HWND owner);
