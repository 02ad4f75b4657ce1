// The window dragged by its title bar, here rather than in the system's move
// loop, which activates the window it moves. A drag follows only a left
// button that is really down: another program can post the press. UI thread
// only.
#pragma once

#include <windows.h>

void StartTitleBarDrag(HWND window);  // a press on the title bar
bool TitleBarDragActive();
void FollowTitleBarDrag(HWND window, WPARAM keys);  // a move; ends the drag when the left button is up
void FinishTitleBarDrag(HWND window);               // the release: the last move, then the end
void DropTitleBarDrag();                            // the capture was taken away
// The window changed its size under the drag (another DPI): the cursor keeps
// its place on the title bar, in the window's new pixels.
void ScaleTitleBarDragGrip(int fromDpi, int toDpi);
