// The window dragged by its title bar, here rather than in the system's move
// loop, which activates the window it moves. A drag follows only a left
// button that is really down: another program can post the press. The
// cursor keeps its hold on the title bar, also when the window is laid out
// at another DPI under the drag (window_placement.h says where it goes). UI
// thread only.
#pragma once

#include <windows.h>

#include "toolkit/window_placement.h"

void StartTitleBarDrag(HWND window);  // a press on the title bar
bool TitleBarDragActive();
// Where the window goes for the cursor of the message being handled, and the
// DPI to lay it out at there; false when no drag is under way. layoutWidth,
// layoutHeight: the outer size at 96 DPI.
bool TitleBarDragPlace(HWND window, int layoutWidth, int layoutHeight, DragPlace& place);
void EndTitleBarDrag();   // the release: lets the capture go
void DropTitleBarDrag();  // the capture was taken away
